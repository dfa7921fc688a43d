#!/usr/bin/env python3
"""Writes a key-storm script: a program running, then COUNT random keys of the
editing, mode and display keys drawn from a generator seeded with SEED, then
the checks that program memory came through whole: no editor write was
refused for a place outside its program, and after RESET and a restart
of the control, whose start-up checks the program directory against the
memory, no directory or program-data alarm is listed and the programs are
all still in the list.

usage: key_storm.py SEED COUNT CONFIG > storm.zks    (CONFIG: mill or lathe)

The keys leave out what deletes or replaces programs on purpose (ERASE
PROG, the Y that confirms a question, LOAD, RECV), so every program that was
there before the storm must be there after it.
"""
import random
import sys

seed, count, config = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(seed)

# Keys by weight: the editing keys most, the mode and display changes that
# move the editor between programs often enough to meet every state.
editing = ["KWRITE", "KINSERT", "KALTER", "KDELETE", "KUNDO", "KCANCEL", "KUP", "KDOWN", "KLEFT",
           "KRIGHT", "KHOME", "KEND", "KPUP", "KPDOWN", "KFUN1", "KFUN2", "KFUN3", "KFUN4"]
modes = ["KEDIT", "KMDI", "KMEM", "KPROGF", "KJOG", "KPROG", "KPOSIT", "KOFSET", "KCCMD", "KALARM",
         "KSET", "KHELP", "KRESET", "KSTART", "KHOLD", "KSINGBK", "KPARAM", "KZEROR", "KDRYRUN", "KJOGH",
         "KSERVON", "KZSET", "KTLM"]
characters = list("OGXZNMFST0123456789.-;>< [](#=") + ["@@"]
# A typed word: a program name, a block, or a short run of characters.
words = ["O01234", "O00000", "O09876", "O5", "G01", "X1.5", "Z-2.", "M99", "N10", "F100.", "G04 P1.", ">", "(>)", "#1=2"]


def storm_key():
    r = rng.random()
    if r < 0.45:
        return "key " + rng.choice(editing)
    if r < 0.65:
        return "key " + rng.choice(modes)
    if r < 0.85:
        c = rng.choice(characters)
        return "type " + ("" if c == " " else c) if c not in (" ", "@@") else "key 32"
    return "type " + rng.choice(words)


lines = [
    f"# Key storm, seed {seed}, {count} keys ({config}); written by tests/fuzz/key_storm.py.",
    'wait-text "102" 300',
    "wait 20",
    "load-program storm_program.txt",
    "wait 5",
    "key KMEM",
    "wait 5",
    "key KSTART",
    "wait 5",
]
for i in range(count):
    lines.append(storm_key())
    lines.append(f"wait {rng.choice((0, 1, 1, 2))}")
    # Now and then the program is started again, so a run meets the keys.
    if i % 250 == 249:
        lines += ["key KRESET", "wait 2", "key KMEM", "wait 2", "key KSTART", "wait 2"]
# The checks: no editor write met a place outside the program it edits (the
# guard refused it, but the stale edit position behind it is the fault); a
# restart runs the start-up's directory check on what the
# storm left; the alarm list and the program list must show it whole.
lines += [
    "expect-no-refused-write",
    "key KRESET",
    "wait 5",
    "key KRESET",
    "wait 5",
    "restart",
    "wait 400",
    "key KALARM",
    "wait 10",
]
for text in ("PROGRAMS CRC ERROR", "PROG INTEGRITY ERROR", "PROG DATA", "FREE MEMORY PTR", "NO. OF PROGRAMS CHANGED", "ODD PROG BLOCK"):
    lines.append(f'expect-no-text "{text}"')
lines += ["key KRESET", "wait 5", "key KPROGF", "wait 20", "key KWRITE", "wait 20", "key KHOME", "wait 5"]
programs = ["O00000", "O01234"] + (["O09876"] if config == "mill" else [])
for p in programs:
    lines.append(f'expect-text "{p}"')
lines.append("exit")
print("\n".join(lines))
