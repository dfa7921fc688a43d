#!/usr/bin/env python3
"""Writes one key script per row of the interrupted-change case tables.

Every `*.cases` file in this folder is a table; each row (blank lines and
lines starting with `#` are skipped) reads

    CONFIG NAME SETUP START INTERRUPT MOMENT WAYBACK CHECK

CONFIG is `mill` or `lathe`; NAME names the case (the script becomes
NAME.CONFIG.zks); SETUP, START, INTERRUPT, WAYBACK and CHECK name fragment
files `FRAGMENT.zkf` of this folder, joined in that order; MOMENT is the
number of ticks from the start of the action to the interruption, put in
wherever a fragment says `{MOMENT}`. A fragment `-` stands for nothing.

    generate.py OUTDIR

writes the scripts into OUTDIR/e2e/ and links OUTDIR/fixtures to the test
fixtures, as the scripts of tests/e2e reach them. It prints the names of
the scripts it wrote, one a line.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def fragment(name, moment, where):
    if name == "-":
        return ""
    path = os.path.join(HERE, name + ".zkf")
    if not os.path.isfile(path):
        sys.exit(f"{where}: no fragment {name}.zkf")
    with open(path, encoding="ascii") as f:
        text = f.read()
    if not text.endswith("\n"):
        text += "\n"
    return f"# --- {name} ---\n" + text.replace("{MOMENT}", str(moment))


def rows():
    for table in sorted(n for n in os.listdir(HERE) if n.endswith(".cases")):
        with open(os.path.join(HERE, table), encoding="ascii") as f:
            for number, line in enumerate(f, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                where = f"{table}:{number}"
                words = line.split()
                if len(words) != 8:
                    sys.exit(f"{where}: a row has 8 words, this one {len(words)}")
                yield where, words


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: generate.py OUTDIR")
    out = sys.argv[1]
    scripts = os.path.join(out, "e2e")
    os.makedirs(scripts, exist_ok=True)
    fixtures = os.path.join(out, "fixtures")
    if not os.path.islink(fixtures):
        os.symlink(os.path.join(HERE, "..", "..", "fixtures"), fixtures)
    seen = set()
    written = []
    for where, (config, name, setup, start, interrupt, moment, wayback, check) in rows():
        if config not in ("mill", "lathe"):
            sys.exit(f"{where}: configuration {config} is neither mill nor lathe")
        if not moment.isdigit():
            sys.exit(f"{where}: moment {moment} is not a tick count")
        if (config, name) in seen:
            sys.exit(f"{where}: case {name} ({config}) is there twice")
        seen.add((config, name))
        body = [f"# Generated from {where}: {' '.join([config, name, setup, start, interrupt, moment, wayback, check])}\n"]
        for part in (setup, start, interrupt, wayback, check):
            body.append(fragment(part, moment, where))
        body.append("exit\n")
        target = os.path.join(scripts, f"{name}.{config}.zks")
        text = "".join(body)
        old = None
        if os.path.exists(target):
            with open(target, encoding="ascii") as f:
                old = f.read()
        if old != text:
            with open(target, "w", encoding="ascii") as f:
                f.write(text)
        written.append(f"{name}.{config}.zks")
    print("\n".join(written))


if __name__ == "__main__":
    main()
