#!/usr/bin/env python3
"""Gouge and coverage check of G71/G72 roughing from a LATHE motion trace.

    stock_removal_check.py PROGRAM.nc motion.trace [OFFSET_X OFFSET_Z]

PROGRAM is the program text the run loaded (only the trace lines of its O
number are read) (absolute X on the diameter and
Z, G00/G01/G02/G03 with R, G71/G72 blocks with P Q D and optional U W). For
each G71/G72 block it takes the profile P..Q from the point the tool stood
at, closes it back to the start point across the cut, and reads the trace:

- a move of the cycle's own block (its N) is a roughing move: every point of
  it must lie outside the finished part moved by (U, W);
- the first run of profile blocks after the cycle's moves is its profile
  (semi-finish) pass, held to the same allowance; later runs of the profile
  blocks (G70) are held to the finished part itself;
- every point of the finished profile moved by (U, W) must lie within
  D + a small margin of a roughing or profile-pass move, so no trough is
  left uncut.

Arcs of the trace are sampled from their centre and radius. Exits 1 with a
line per fault. Positions are the trace's machine positions less the work
offset (machine = work + offset).
"""
import math
import re
import sys

WORD = re.compile(r"([A-Z])(-?\d*\.?\d*)")


def parse_program(path):
    blocks = []
    for raw in open(path):
        line = re.sub(r"\(.*?\)", "", raw).strip().upper()
        if not line or line in ("%",) or line.startswith("O"):
            continue
        words = {}
        gs = []
        for letter, value in WORD.findall(line.replace(" ", "")):
            if value in ("", "-", "."):
                continue
            if letter == "G":
                gs.append(int(float(value)))
            else:
                words[letter] = float(value)
        blocks.append((gs, words))
    return blocks


def arc_centre(x0, z0, x1, z1, r, cw):
    """Centre (radius units for X) of the minor arc from (x0, z0) to (x1, z1),
    all X in radius units. Axes of the plane: Z first, X second."""
    mz, mx = (z0 + z1) / 2, (x0 + x1) / 2
    dz, dx = z1 - z0, x1 - x0
    chord = math.hypot(dz, dx)
    h = math.sqrt(max(r * r - chord * chord / 4, 0.0))
    # Unit normal to the chord, to the left of the travel in (Z, X).
    nz, nx = -dx / chord, dz / chord
    # Counter-clockwise (G03) minor arc: centre on the left of the travel.
    s = -1 if cw else 1
    if r < 0:
        s = -s
    return mx + s * h * nx, mz + s * h * nz


def build_cycles(blocks):
    cycles = []
    x = z = None
    motion = 0
    by_n = {}
    for i, (gs, w) in enumerate(blocks):
        if "N" in w:
            by_n[int(w["N"])] = i
    for i, (gs, w) in enumerate(blocks):
        for g in gs:
            if g in (0, 1, 2, 3):
                motion = g
        cyc = [g for g in gs if g in (71, 72)]
        if cyc and "P" in w and "Q" in w:
            c = dict(g=cyc[0], n=int(w["N"]), p=int(w["P"]), q=int(w["Q"]), u=w.get("U", 0.0) / 2,
                     w=w.get("W", 0.0), d=w.get("D", 0.0), sx=x / 2, sz=z)
            c["elements"], c["profile_ns"] = profile_elements(blocks, by_n, c)
            cycles.append(c)
            continue
        if gs and any(g in (70, 10) for g in gs):
            continue
        if "X" in w:
            x = w["X"]
        if "Z" in w:
            z = w["Z"]
    return cycles


def profile_elements(blocks, by_n, c):
    """Elements (radius X): ('L', x0, z0, x1, z1) or ('A', x0, z0, x1, z1, cx, cz, r, cw)."""
    els = []
    ns = set()
    x, z = c["sx"], c["sz"]
    motion = 0
    for gs, w in blocks[by_n[c["p"]]:by_n[c["q"]] + 1]:
        ns.add(int(w["N"]))
        for g in gs:
            if g in (0, 1, 2, 3):
                motion = g
        nx = w["X"] / 2 if "X" in w else x
        nz = w.get("Z", z)
        if motion in (2, 3) and "R" in w:
            cx, cz = arc_centre(x, z, nx, nz, w["R"], motion == 2)
            els.append(("A", x, z, nx, nz, cx, cz, abs(w["R"]), motion == 2))
        elif (nx, nz) != (x, z):
            els.append(("L", x, z, nx, nz))
        x, z = nx, nz
    # The approach from the start point along the across axis is no wall of the part.
    while els and els[0][0] == "L" and (els[0][2] == els[0][4] if c["g"] == 71 else els[0][1] == els[0][3]):
        els.pop(0)
    # The closing line back to the start across the cut.
    if c["g"] == 71 and x != c["sx"]:
        els.append(("L", x, z, c["sx"], z))
    if c["g"] == 72 and z != c["sz"]:
        els.append(("L", x, z, x, c["sz"]))
    return els, ns


def angle(z, x):
    return math.atan2(x, z)


def on_arc(e, x, z):
    _, x0, z0, x1, z1, cx, cz, r, cw = e
    a0, a1, a = angle(z0 - cz, x0 - cx), angle(z1 - cz, x1 - cx), angle(z - cz, x - cx)
    two = 2 * math.pi
    if cw:
        sweep, at = (a0 - a1) % two, (a0 - a) % two
    else:
        sweep, at = (a1 - a0) % two, (a - a0) % two
    return at <= sweep + 1e-9


def sample_element(e, n=80):
    if e[0] == "L":
        _, x0, z0, x1, z1 = e
        return [(x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n) for k in range(n + 1)]
    _, x0, z0, x1, z1, cx, cz, r, cw = e
    a0, a1 = angle(z0 - cz, x0 - cx), angle(z1 - cz, x1 - cx)
    two = 2 * math.pi
    sweep = -((a0 - a1) % two) if cw else (a1 - a0) % two
    return [(cx + r * math.sin(a0 + sweep * k / n), cz + r * math.cos(a0 + sweep * k / n)) for k in range(n + 1)]


def across_values(els, g, along):
    """The profile's values across the cut (X for G71, Z for G72) where its
    coordinate along the cut equals along."""
    out = []
    for e in els:
        if e[0] == "L":
            _, x0, z0, x1, z1 = e
            a0, a1, c0, c1 = (z0, z1, x0, x1) if g == 71 else (x0, x1, z0, z1)
            lo, hi = min(a0, a1), max(a0, a1)
            if along < lo or along > hi:
                continue
            if a0 == a1:
                out += [c0, c1]
            else:
                out.append(c0 + (c1 - c0) * (along - a0) / (a1 - a0))
        else:
            _, x0, z0, x1, z1, cx, cz, r, cw = e
            ca, cc = (cz, cx) if g == 71 else (cx, cz)
            d = along - ca
            if abs(d) > r:
                continue
            h = math.sqrt(max(r * r - d * d, 0.0))
            for c in (cc + h, cc - h):
                px, pz = (c, along) if g == 71 else (along, c)
                if on_arc(e, px, pz):
                    out.append(c)
    return out


def read_trace(path, off_x, off_z, program):
    """The moves, in work positions from the machine positions: the trace's
    work values carry the offset blocks a profile pass shifts its allowance
    with, the machine values do not."""
    moves = []
    for line in open(path):
        f = line.split()
        if len(f) < 5 or (program and f[1] != program):
            continue
        m = {"n": int(f[3][1:]) if f[3].startswith("N") else -1, "line": int(f[2][1:]), "kind": f[4]}
        rest = line.split(" CENTRE ")
        for ax in ("X", "Z"):
            mm = re.search(r" %s(-?[\d.]+)/-?[\d.]+" % ax, rest[0])
            if mm:
                m[ax] = float(mm.group(1)) - (off_x if ax == "X" else off_z)
        if len(rest) > 1:
            cx = re.search(r"X(-?[\d.]+)/-?[\d.]+", rest[1])
            cz = re.search(r"Z(-?[\d.]+)/-?[\d.]+", rest[1])
            r = re.search(r" R(-?[\d.]+)", rest[1])
            m["cx"], m["cz"] = (float(cx.group(1)) - off_x) / 2, float(cz.group(1)) - off_z
            m["r"] = float(r.group(1))
        moves.append(m)
    return moves


def main():
    program, trace = sys.argv[1], sys.argv[2]
    blocks = parse_program(program)
    cycles = build_cycles(blocks)
    # The work offset the program sets (G10 L2 P1), or the one given after the
    # file names for a program run under an offset set before.
    off_x = off_z = 0.0
    for gs, w in blocks:
        if 10 in gs and w.get("L") == 2 and w.get("P") == 1:
            off_x, off_z = w.get("X", 0.0), w.get("Z", 0.0)
    if len(sys.argv) > 4:
        off_x, off_z = float(sys.argv[3]), float(sys.argv[4])
    number = None
    for raw in open(program):
        m = re.match(r"\s*(O\d+)", raw)
        if m:
            number = m.group(1)
            break
    moves = read_trace(trace, off_x, off_z, number)
    metric = any(abs(c["sx"]) > 20 for c in cycles)
    eps = 0.005 if metric else 0.0003
    faults = []
    x = z = None
    cycle = None
    run = 0
    last_profile_line = None
    covered = {}
    for m in moves:
        nx = m["X"] / 2 if "X" in m else x
        nz = m.get("Z", z)
        owner = None
        for c in cycles:
            if m["n"] == c["n"]:
                owner = c
        if owner is not None:
            if owner is not cycle:
                cycle, run, last_profile_line = owner, 0, None
            allowance = (cycle["u"], cycle["w"])
        elif cycle is not None and m["n"] in cycle["profile_ns"]:
            if last_profile_line is None or m["line"] < last_profile_line:
                run += 1
            last_profile_line = m["line"]
            allowance = (cycle["u"], cycle["w"]) if run == 1 else (0.0, 0.0)
        else:
            if m["n"] >= 0 and cycle is not None and m["n"] not in cycle["profile_ns"]:
                last_profile_line = None
            x, z = nx, nz
            continue
        if x is None or z is None or nx is None or nz is None:
            x, z = nx, nz
            continue
        if "r" in m:
            e = ("A", x, z, nx, nz, m["cx"], m["cz"], m["r"], m["kind"] == "ARC-CW")
        else:
            e = ("L", x, z, nx, nz)
        g = cycle["g"]
        els = cycle["elements"]
        # The part lies on the side of the profile away from the start point.
        start_across = cycle["sx"] if g == 71 else cycle["sz"]
        # G71 leaves W on both sides of a trough (the Z allowance changes sides
        # where the profile turns across the cut) and U on the diameter; G72
        # the X allowance on both sides and W in Z. The part grown so is the
        # part moved by the constant allowance and swept by the other.
        shift, sweep = (allowance[0], abs(allowance[1])) if g == 71 else (allowance[1], abs(allowance[0]))
        for px, pz in sample_element(e):
            along, across = (pz, px - shift) if g == 71 else (px, pz - shift)
            values = []
            if sweep > 2 * eps:
                for k in range(41):
                    values += across_values(els, g, along - sweep + eps + (2 * sweep - 2 * eps) * k / 40)
                pick_low = False
            else:
                for da in (-eps, 0.0, eps):
                    values += across_values(els, g, along + da)
                pick_low = True
            if not values:
                continue
            part_below = start_across > max(values) - eps
            if part_below:
                inside = across < (min(values) if pick_low else max(values)) - eps
            else:
                inside = across > (max(values) if pick_low else min(values)) + eps
            if inside:
                faults.append("move %s N%d %s: point X%.5f Z%.5f lies inside the part grown by U%.5f W%.5f"
                              % (m["line"], m["n"], m["kind"], 2 * px, pz, 2 * allowance[0], allowance[1]))
                break
        if run <= 1:
            covered.setdefault(id(cycle), []).extend(sample_element(e, 40))
        x, z = nx, nz
    for c in cycles:
        pts = covered.get(id(c), [])
        if not pts:
            faults.append("N%d: no roughing move traced" % c["n"])
            continue
        for e in c["elements"]:
            for px, pz in sample_element(e, 20):
                near = min(math.hypot(px - a, pz - b) for a, b in pts)
                if near > c["d"] + 2 * eps + abs(c["u"]) + abs(c["w"]):
                    faults.append("N%d: profile point X%.5f Z%.5f left %.5f from every pass"
                                  % (c["n"], 2 * px, pz, near))
                    break
    for f in faults[:40]:
        print(f)
    if faults:
        sys.exit(1)
    print("%d cycles checked, no pass inside the part or its allowance" % len(cycles))


if __name__ == "__main__":
    main()
