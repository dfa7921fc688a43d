#!/usr/bin/env python3
"""Checks that every RAM word of the control joins its area's reset.

Reads the symbol tables of the control library's object files (objdump) and,
for each writable global or static object defined in a source file under
src/, looks for its name inside that file's reset_<area>_words() function.
A word is covered when the function names it: by storing its start value, or
by a comment saying why it keeps its value. Every such function must also be
called by reset_control_ram(). Host files (the emulator's own
state, its threads and images) and a short list of words that are written
before every read are left out below, each with its reason.

usage: check_ram_resets.py SOURCE_DIR OBJECT_DIR
Exits 1 and names every uncovered word.
"""
import os
import re
import subprocess
import sys

# Host state: threads, key queue, windows, file server, emulated hardware and
# the memory images. A CNC-thread restart leaves all of it as it is.
HOST_FILES = re.compile(r"^src/emulator/(?!date_time\.cpp$|clock_chip\.cpp$|hw_hooks\.cpp$)")

# Words that are not reset, with the reason.
KEPT = {
    # scratch buffers: filled completely before every read
    ("src/executive/alarm_pages.cpp", "joined"),
    ("src/conversational/template_screens_mill.cpp", "handoff_lines"),
    ("src/screen/dual_text.cpp", "widen_buffer"),
    ("src/screen/dual_text.cpp", "widen_scratch"),
    ("src/screen/dual_text.cpp", "widen_scratch_b"),
    ("src/screen/frame_buffer_driver.cpp", "single_char_text"),
    ("src/screen/draw_primitives.cpp", "line"),
    ("src/screen/draw_primitives.cpp", "units"),
    ("src/screen/popups.cpp", "title"),
    ("src/screen/popups.cpp", "units"),
    ("src/screen/text_utils.cpp", "result"),
    ("src/screen/window_widget.cpp", "cut"),
    ("src/screen/window_widget.cpp", "line"),
    ("src/screen/window_widget.cpp", "units"),
    # saved screen contents: read only through overlay_saves, which is reset
    ("src/screen/graphics_driver.cpp", "overlay_buffers"),
    # the start copy of a table, read by the reset itself
    ("src/screen/draw_primitives.cpp", "view_rects_at_start"),
    ("src/screen/page_tables.cpp", "initial_screen_windows"),
    ("src/screen/page_tables.cpp", "screen_windows_ready"),
    # glyphs kept back for one paint: painted and emptied before any other
    # drawing, sleep or tick, so a reset never finds owed paint to drop
    ("src/screen/frame_buffer_driver.cpp", "pending_glyph_count"),
    ("src/screen/frame_buffer_driver.cpp", "pending_glyphs"),
    ("src/screen/frame_buffer_driver.cpp", "pending_slots"),
    ("src/screen/frame_buffer_driver.cpp", "pending_x0"),
    ("src/screen/frame_buffer_driver.cpp", "pending_x1"),
    ("src/screen/frame_buffer_driver.cpp", "pending_y0"),
    ("src/screen/frame_buffer_driver.cpp", "pending_y1"),
    # the controller side's words, written on the hardware-emulation thread
    ("src/interpreter/block_executor_pending.cpp", "executor_busy"),
    ("src/interpreter/block_executor_pending.cpp", "executor_stop_request"),
    # a fixed table that nothing writes
    ("src/screen/page_tables.cpp", "window_desc_table"),
    ("src/screen/page_tables.cpp", "mill_screen_windows"),
    ("src/screen/page_tables.cpp", "lathe_screen_windows"),
}

WRITABLE = re.compile(r"^\.(bss|data)(\.|$)")
READ_ONLY = re.compile(r"^\.data\.rel\.ro")


def objects(object_dir):
    for root, _, files in os.walk(object_dir):
        for name in files:
            if name.endswith(".cpp.o"):
                yield os.path.join(root, name)


def words_by_object(paths):
    """Writable objects of each file, from one objdump run."""
    out = subprocess.run(["objdump", "-t", "-C"] + paths, capture_output=True, text=True, check=True).stdout
    found = {path: set() for path in paths}
    current = None
    for line in out.splitlines():
        if line.endswith(":     file format elf64-x86-64") or re.match(r"^\S+\.o:\s+file format", line):
            current = line.split(":")[0]
            continue
        parts = line.split(None, 5)
        # address, binding, 'O', section, size, name
        if current is None or len(parts) < 6 or parts[2] != "O":
            continue
        if parts[1] == "u":  # an inline variable of a header (a view into an image), in every file
            continue
        section, name = parts[3], parts[5]
        if not WRITABLE.match(section) or READ_ONLY.match(section):
            continue
        if name.startswith(("guard variable", "std::", "__", ".hidden")) or "::__" in name:
            continue
        found.setdefault(current, set()).add(name.split("::")[-1])
    return found


def reset_bodies(source):
    return " ".join(m.group(1) for m in re.finditer(r"void reset_\w+_words\(\) \{\n(.*?)\n\}", source, re.S))


def main():
    source_dir, object_dir = sys.argv[1], sys.argv[2]
    missing = []
    todo = {}
    for obj in sorted(objects(object_dir)):
        rel = os.path.relpath(obj, object_dir)[: -len(".o")]
        if not rel.startswith("src/") or HOST_FILES.match(rel):
            continue
        source_path = os.path.join(source_dir, rel)
        if os.path.exists(source_path):  # else the object of a source that no longer exists
            todo[obj] = (rel, source_path)
    found = words_by_object(list(todo))
    for obj, (rel, source_path) in todo.items():
        names = sorted(n for n in found.get(obj, ()) if (rel, n) not in KEPT)
        if not names:
            continue
        with open(source_path) as f:
            body = reset_bodies(f.read())
        for name in names:
            if not re.search(r"\b" + re.escape(name) + r"\b", body):
                missing.append(f"{rel}: {name}")
    # Every area's reset is called by reset_control_ram.
    with open(os.path.join(source_dir, "src/executive/control_ram.cpp")) as f:
        called = set(re.findall(r"\b(reset_\w+_words)\(\);", f.read()))
    for rel, _ in todo.values():
        with open(os.path.join(source_dir, rel)) as f:
            for fn in re.findall(r"^void (reset_\w+_words)\(\) \{", f.read(), re.M):
                if fn not in called:
                    missing.append(f"{rel}: {fn} is not called by reset_control_ram")
    for m in missing:
        print(f"not in its area's reset: {m}")
    print(f"{0 if missing else 1} passed, {1 if missing else 0} failed")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
