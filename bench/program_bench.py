#!/usr/bin/env python3
"""Whole-program run: what a long program costs from load to PROGRAM END.

Generates a MILL program of N blocks (lines and G17 arcs with feeds, some S
and M words, no macros; fixed seed) as a plain program text that another
control can run unchanged, runs it headless on the virtual clock (servos
on, MEM, CYCLE START, --motion-trace, until PROGRAM END) in MEM (the machine
runs it) and in GRAPHICS (SETTING twice in MEM: the simulation draws it),
and prints one line per mode and length:

  program MODE blocks=N source=S user_us/block=U sys_us/block=S rss=R MB wall=W s trace=L [rs274_us/block=C ratio=X]

The program runs from program memory (source=memory: load-program puts it
there) or, as the control runs a program too long for its memory, from a
file on the hard drive (source=file: the device manager's SELECT PROG makes
it the FNC program, which the control reads from the file server as it
runs). The program memory holds about 3.0 MB of text, a little more than
100,000 of these blocks, so by default longer programs run from the file;
--source memory or file chooses one for every length.

user_us/block and sys_us/block are the child's CPU time (resource usage)
less that of the same run (same mode, same source) of a one-block program,
per block; rss is the peak resident memory of the N-block run; wall its
elapsed time; trace the lines of its motion trace (one per move completed).

--compare-rs274 also runs the standalone interpreter rs274 (Debian package
linuxcnc-uspace) with -g on the same program without its '%' and O lines,
net of a one-block run the same way, and prints its CPU per block and the
ratio of ours (user + sys) to it. Without rs274 the line says so.

--instructions also runs each program (the one-block runs too, and rs274's)
once under valgrind's callgrind and adds the user-space instructions a block,
net of the one-block run the same way: unlike CPU time that figure does not
move with the machine or its load, so two trees or two machines compare
exactly (the memory images' autosave, paced by the real clock, is left out). With rs274 the line gives its figure and the ratio beside it:

  ... instr/block=I [rs274_instr/block=J instr_ratio=Y]

--rs274 PATH names the rs274 to run (a wrapper that passes its own tool
table, say, for one unpacked from the package rather than installed).

With --repeat R every run (the one-block runs too, and rs274's) is made R
times and the median user and system time count: the per-block figures of 10,000 blocks
move by several µs from run to run on a busy machine, since a one-block run
itself varies by tens of milliseconds.

--config lathe runs the LATHE on the turning program (generate_lathe) instead.

usage: program_bench.py [--blocks N]... [--mode mem|graphics]... [--source auto|memory|file]
                        [--config mill|lathe] [--repeat R] [--compare-rs274] [--rs274 PATH] [--instructions]
                        [--keep DIR] BUILD_DIR
(default: 10000, 100000 and 300000 blocks in both modes, source auto)
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import types

SEED = 22


def fmt(v):
    return "%.4f" % v


def generate_lathe(blocks, end=None, rs274=False):
    """The turning program (LATHE): X on the diameter, inch. Every 100 blocks
    a G71 roughing cycle and a G70 finishing cycle of the same five-block
    profile (its own P and Q labels each time), between them lines and R arcs
    in the XZ plane whose whole circle stays inside X 1..3.5, Z -3..0, where
    the work offset keeps every move within the machine's travel (which the
    simulation checks point by point). rs274=True gives the same
    program for rs274 in lathe mode: the profile as an O-word subroutine
    that G71 and G70 name with Q."""
    rnd = random.Random(SEED)
    if rs274:
        lines = ["G7 G18 G20 G40 G90 G94", "G10 L2 P1 X-4. Z-1."]
    else:
        lines = ["%", "O01235 (TURNING BENCHMARK)", "G10 L2 P1 X-4. Z-1.", "G98 G00 G20 G40"]
    x, z = 3.0, 0.1
    n = 0
    cycle = 0
    while n < blocks:
        if n % 100 == 0:
            cycle += 1
            p, q = cycle * 10 + 1, cycle * 10 + 5
            profile = ["G00 X1.", "G01 Z-0.5", "G02 X2. Z-1. R0.5", "G01 Z-1.5", "X2.8 Z-1.8"]
            if rs274:
                lines.append("o%d sub" % p)
                lines += profile
                lines.append("o%d endsub" % p)
                lines += ["G00 X3. Z0.1", "G71 Q%d D0.25 F10." % p, "G70 Q%d" % p, "G00 X4. Z1."]
            else:
                lines += ["G00 X3. Z0.1", "G71 P%d Q%d U0.02 W0.01 D0.25 F10." % (p, q)]
                lines += ["N%d %s" % (p + i if i < 4 else q, b) for i, b in enumerate(profile)]
                lines += ["G70 P%d Q%d" % (p, q), "G00 X4. Z1."]
            x, z = 4.0, 1.0
            n += 9
            continue
        kind = rnd.random()
        if n % 97 == 0:
            lines.append("S%d" % rnd.choice([500, 1000, 1500]))
        elif n % 89 == 0:
            lines.append(rnd.choice(["M08", "M09"]))
        elif kind < 0.6 or z > 0.0:
            nx = round(rnd.uniform(1.0, 3.5), 4)
            nz = round(rnd.uniform(-3.0, 0.0), 4)
            lines.append("G01 X%s Z%s F%d." % (fmt(nx), fmt(nz), rnd.choice([5, 10, 20])))
            x, z = nx, nz
        else:
            # An R arc whose chord (on the radius) is shorter than its diameter
            # and whose circle, about either centre, stays inside the box.
            r = round(rnd.uniform(0.1, 0.6), 4)
            c = rnd.uniform(0.1, 1.8 * r)
            a = rnd.uniform(0, 2 * math.pi)
            nx, nz = round(x + 2 * c * math.cos(a), 4), round(z + c * math.sin(a), 4)
            mx, mz = (x + nx) / 4, (z + nz) / 2  # the chord's middle, X on the radius
            h = math.sqrt(max(r * r - c * c / 4, 0.0))
            inside = all(0.5 + r <= mx + s * h * math.sin(a) <= 1.75 - r and
                         -3.0 + r <= mz - s * h * math.cos(a) <= -r for s in (-1, 1))
            if not inside:
                lines.append("G01 X2. Z-1. F20.")
                x, z = 2.0, -1.0
                n += 1
                continue
            lines.append("%s X%s Z%s R%s F%d." % (rnd.choice(["G02", "G03"]), fmt(nx), fmt(nz), fmt(r),
                                                   rnd.choice([5, 10, 20])))
            x, z = nx, nz
        n += 1
    if end:
        lines.append(end)
    if not rs274:
        lines.append("%")
    return "\n".join(lines) + "\n"


def generate(blocks, end=None):
    """The program text: moves stay inside X -9..-1, Y -9..-1 (inch); end an
    optional last block."""
    rnd = random.Random(SEED)
    lines = ["%", "O01234 (PROGRAM BENCHMARK)", "G00 G17 G20 G40 G49 G80 G90 G94",
             "G00 X-5. Y-5.", "G01 Z-0.1 F20."]
    x, y = -5.0, -5.0
    n = 0
    while n < blocks:
        kind = rnd.random()
        if n % 97 == 0:
            lines.append("S%d" % rnd.choice([1000, 2000, 3000]))
        elif n % 89 == 0:
            lines.append(rnd.choice(["M08", "M09"]))
        elif kind < 0.6:
            nx = round(rnd.uniform(-9.0, -1.0), 4)
            ny = round(rnd.uniform(-9.0, -1.0), 4)
            lines.append("G01 X%s Y%s F%d." % (fmt(nx), fmt(ny), rnd.choice([10, 20, 40, 80])))
            x, y = nx, ny
        else:
            # An arc about a centre that keeps the whole circle in the box.
            r = round(rnd.uniform(0.1, 1.0), 4)
            room = [(-9 + r, -1 - r)]
            a = rnd.uniform(0, 2 * math.pi)
            cx, cy = x - r * math.cos(a), y - r * math.sin(a)
            if not (room[0][0] <= cx <= room[0][1] and room[0][0] <= cy <= room[0][1]):
                lines.append("G01 X-5. Y-5. F40.")
                x, y = -5.0, -5.0
                n += 1
                continue
            b = a + rnd.uniform(0.3, 2.5) * rnd.choice([-1, 1])
            nx, ny = round(cx + r * math.cos(b), 4), round(cy + r * math.sin(b), 4)
            code = "G03" if b > a else "G02"
            lines.append("%s X%s Y%s I%s J%s F%d." % (code, fmt(nx), fmt(ny), fmt(cx - x), fmt(cy - y),
                                                      rnd.choice([10, 20, 40])))
            x, y = nx, ny
        n += 1
    if end:
        lines.append(end)
    lines.append("%")
    return "\n".join(lines) + "\n"


SCRIPT = """wait-text "102" 300
key KSERVON
wait 100
%s
key KMEM
wait 20
%s
key KSTART
wait-text "%s" %d long
exit
"""
LOAD_MEMORY = "load-program program.nc"
# SELECT PROG on the hard drive's only file makes it the FNC program and
# goes to MEM. The file server publishes its network block (and the device
# manager its tabs) a few seconds after the start.
LOAD_FILE = """wait 400
key KPROGF
wait 20
key KRIGHT
key KRIGHT
wait 5
key KWRITE
wait 100
expect-text "(HARD DRIVE)"
key KDOWN
wait 50
key KLOAD
wait 100
expect-text "FNC PROGRAM - /PROGRAM.NC"
"""
# GRAPHICS: SETTING twice in MEM shows the simulation page. The simulation
# says nothing at a program's end without M30, so its program ends in M30.
GRAPHICS_KEYS = """key KSET
wait 20
key KSET
wait-text "F1:HELP F2:ZOOM F3:SLOWER F4:FASTER" 100"""

# The most ticks a key script's long wait-text may take (six hours of the
# virtual clock); a 300,000-block turning run stays well inside it.
LONG_WAIT_LIMIT = 1080000

# Blocks of the benchmark's program that the program memory still holds.
MEMORY_BLOCKS = 100000


# Work paced by the real clock, taken off the count (each routine's
# inclusive cost): the memory images' autosave looks at the images once a
# real second (and writes them on a thread of its own), so under valgrind,
# a run's elapsed time many times longer, it would count many times more
# often, by the machine's load.
UNCOUNTED = ["autosave_memory_images", "save_images_from"]


def callgrind(folder, name):
    """The valgrind prefix that counts a run's user-space instructions into
    folder/name.PID (a program started through a wrapper script counts with
    the shell that execs it), and the stem of those files."""
    out = os.path.join(folder, name)
    for old in os.listdir(folder):
        if old.startswith(name + "."):
            os.remove(os.path.join(folder, old))
    return ["valgrind", "--tool=callgrind", "--trace-children=yes", "--callgrind-out-file=" + out + ".%p",
            "--dump-instr=no", "--compress-strings=no"], out


def uncounted(path):
    """The inclusive instructions of the UNCOUNTED routines in one callgrind
    output file (an inlined routine is listed once a source file: the
    largest entry is the routine's whole cost)."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
                          capture_output=True, text=True).stdout
    most = {name: 0 for name in UNCOUNTED}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(\S+)", line)
        if not m:
            continue
        where = m.group(2).split(":", 1)[-1]
        for name in UNCOUNTED:
            if where.startswith(name + "("):
                most[name] = max(most[name], int(m.group(1).replace(",", "")))
    return sum(most.values())


def instructions(out):
    """The total of a run's callgrind output files (their 'totals:' or
    'summary:' lines), less the UNCOUNTED routines."""
    folder, stem = os.path.split(out)
    total, found = 0, False
    for name in os.listdir(folder):
        if not name.startswith(stem + "."):
            continue
        with open(os.path.join(folder, name)) as f:
            for line in f:
                if line.startswith("totals:") or line.startswith("summary:"):
                    total += int(line.split()[1])
                    found = True
                    break
        total -= uncounted(os.path.join(folder, name))
    if not found:
        sys.exit("program_bench: no instruction count in " + out + ".*")
    return total


def run(program_path, blocks, folder, mode, source, config="mill", count=False):
    os.makedirs(folder, exist_ok=True)
    make = generate_lathe if config == "lathe" else generate
    text = make(blocks, "M30" if mode == "graphics" else None)
    if source == "file":
        drive = os.path.join(folder, "data", "harddrive")
        os.makedirs(drive, exist_ok=True)
        path = os.path.join(drive, "PROGRAM.NC")
    else:
        path = os.path.join(folder, "program.nc")
    with open(path, "w") as f:
        f.write(text)
    # A tick (20 ms of the virtual clock) a block and then some: a run takes a
    # few milliseconds of virtual time a block. The turning program's cycles
    # make about twenty moves each and its feeds are slow, so the simulation
    # takes up to ten ticks a block.
    limit = min(30000 + blocks * (10 if config == "lathe" else 1), LONG_WAIT_LIMIT)
    script = SCRIPT % (LOAD_FILE if source == "file" else LOAD_MEMORY,
                       GRAPHICS_KEYS if mode == "graphics" else "",
                       "M30 FOUND" if mode == "graphics" else "PROGRAM END", limit)
    with open(os.path.join(folder, "run.zks"), "w") as f:
        f.write(script)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
    trace = os.path.join(folder, "motion.trace")
    prefix, out = callgrind(folder, "callgrind.out") if count else ([], None)
    start = time.monotonic()
    child = subprocess.Popen(prefix + [program_path, "--headless", "--data-dir", os.path.join(folder, "data"),
                              "--script", os.path.join(folder, "run.zks"), "--motion-trace", trace],
                             cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    err = child.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("program_bench: the %d-block run failed:\n%s" % (blocks, err))
    if count:
        return instructions(out)
    with open(trace) as f:
        trace_lines = sum(1 for _ in f)
    return usage, wall, trace_lines


def median_run(repeat, *args):
    """run() repeat times: the median user and system time (each on its
    own), the largest resident size, the median wall time."""
    runs = [run(*args) for _ in range(max(1, repeat))]
    mid = lambda values: sorted(values)[len(values) // 2]
    usage = types.SimpleNamespace(ru_utime=mid([r[0].ru_utime for r in runs]),
                                  ru_stime=mid([r[0].ru_stime for r in runs]),
                                  ru_maxrss=max(r[0].ru_maxrss for r in runs))
    return usage, mid([r[1] for r in runs]), runs[-1][2]


def rs274_cpu(rs274, blocks, folder, config="mill", repeat=1, count=False):
    """CPU seconds of rs274 -g on the program without its '%' and O lines
    (the turning program in its lathe-mode form): the median of repeat runs;
    with count, the user-space instructions of one run instead."""
    os.makedirs(folder, exist_ok=True)
    if config == "lathe":
        text = generate_lathe(blocks, "M30", rs274=True).splitlines()
    else:
        text = [l for l in generate(blocks, "M30").splitlines() if l != "%" and not l.startswith("O")]
    path = os.path.join(folder, "program.ngc")
    with open(path, "w") as f:
        f.write("\n".join(text) + "\n")
    if count:
        prefix, out = callgrind(folder, "callgrind.out")
        subprocess.run(prefix + [rs274, "-g", path], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return instructions(out)
    times = []
    for _ in range(max(1, repeat)):
        child = subprocess.Popen([rs274, "-g", path], cwd=folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        times.append(usage.ru_utime + usage.ru_stime)
    return sorted(times)[len(times) // 2]


def main():
    p = argparse.ArgumentParser(description="whole-program run benchmark")
    p.add_argument("--blocks", type=int, action="append")
    p.add_argument("--mode", choices=["mem", "graphics"], action="append")
    p.add_argument("--source", choices=["auto", "memory", "file"], default="auto")
    p.add_argument("--config", choices=["mill", "lathe"], default="mill",
                   help="mill: the MILL program; lathe: the turning program with G71/G70 on the LATHE")
    p.add_argument("--compare-rs274", action="store_true")
    p.add_argument("--rs274", help="the rs274 to run (default: rs274 on the PATH)")
    p.add_argument("--instructions", action="store_true",
                   help="also count user-space instructions a block under callgrind (one run each)")
    p.add_argument("--repeat", type=int, default=1,
                   help="runs of each program (the one-block runs too); the median CPU counts")
    p.add_argument("--keep", help="folder for the runs (default: a temporary one)")
    p.add_argument("build")
    a = p.parse_args()
    lengths = a.blocks or [10000, 100000, 300000]
    modes = a.mode or ["mem", "graphics"]
    program = os.path.abspath(os.path.join(a.build, a.config, "zelk4win"))
    top = a.keep or tempfile.mkdtemp(prefix="zelk-program-bench-")
    rs274 = (os.path.abspath(a.rs274) if a.rs274 else shutil.which("rs274")) if a.compare_rs274 else None
    if a.compare_rs274 and not rs274:
        print("program: rs274 not found (Debian package linuxcnc-uspace); no comparison")
    rs_base = rs274_cpu(rs274, 1, os.path.join(top, "rs274-one"), a.config, a.repeat) if rs274 else 0.0
    rs_base_count = (rs274_cpu(rs274, 1, os.path.join(top, "rs274-one-count"), a.config, count=True)
                     if rs274 and a.instructions else 0)
    counted_bases = {}
    for mode in modes:
        bases = {}
        for blocks in lengths:
            source = a.source if a.source != "auto" else ("file" if blocks > MEMORY_BLOCKS else "memory")
            if source not in bases:
                bases[source], _, _ = median_run(a.repeat, program, 1, os.path.join(top, mode, source, "one"),
                                                 mode, source, a.config)
            base = bases[source]
            usage, wall, lines = median_run(a.repeat, program, blocks, os.path.join(top, mode, source, str(blocks)),
                                            mode, source, a.config)
            n = max(1, blocks - 1)
            user = (usage.ru_utime - base.ru_utime) * 1e6 / n
            system = (usage.ru_stime - base.ru_stime) * 1e6 / n
            out = ("program %s%s blocks=%d source=%s user_us/block=%.1f sys_us/block=%.1f rss=%.1f MB wall=%.1f s "
                   "trace=%d" % ("lathe " if a.config == "lathe" else "", mode, blocks, source, user, system, usage.ru_maxrss / 1024.0, wall, lines))
            if rs274:
                theirs = (rs274_cpu(rs274, blocks, os.path.join(top, "rs274-%d" % blocks), a.config, a.repeat)
                          - rs_base) * 1e6 / n
                out += " rs274_us/block=%.1f ratio=%.1f" % (theirs, (user + system) / theirs if theirs > 0 else 0.0)
            if a.instructions:
                if (mode, source) not in counted_bases:
                    counted_bases[mode, source] = run(program, 1, os.path.join(top, mode, source, "one-count"), mode,
                                                source, a.config, True)
                ours = (run(program, blocks, os.path.join(top, mode, source, "%d-count" % blocks), mode, source,
                            a.config, True) - counted_bases[mode, source]) / n
                out += " instr/block=%.0f" % ours
                if rs274:
                    theirs = (rs274_cpu(rs274, blocks, os.path.join(top, "rs274-%d-count" % blocks), a.config,
                                        count=True) - rs_base_count) / n
                    out += " rs274_instr/block=%.0f instr_ratio=%.2f" % (theirs, ours / theirs if theirs > 0 else 0.0)
            print(out, flush=True)


if __name__ == "__main__":
    main()
