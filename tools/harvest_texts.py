#!/usr/bin/env python3
"""Collect the operator texts that the reference documents quote with their
numbers, and seed the English text tables from them.

usage: harvest_texts.py DOCS_DIR [--notes FILE] [--seed OUT_DIR]

DOCS_DIR holds the reference documents (*.md). Every quoted text that stands
beside a text number (a category accessor with its index, "message text 20",
"label 12", an alarm number, a setting number, ...) is collected with the
category it belongs to and the configuration it applies to (documents about the
lathe's own subsystems give LATHE numbers; the others MILL numbers, which the
LATHE table inherits unless it names its own).

--notes FILE   writes every finding, one per line, with where it was found
               (document file and line), for review; it is not committed.
--seed OUT_DIR writes english_seed.txt and english_lathe_seed.txt in the text
               table format of resources/texts/, for merging by hand.

Two different texts found for one number are reported on standard output as
conflicts for a decision; the decision is then written into the text tables.
Texts are kept exactly as quoted, blanks included.
"""
import collections
import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BASES_HEADER = os.path.join(HERE, "..", "src", "screen", "text_bases.h")


def read_categories():
    """name -> (mill_base, mill_size, lathe_base, lathe_size) from text_bases.h."""
    cats = collections.OrderedDict()
    row = re.compile(r'\{"(\w+)",\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\}')
    with open(BASES_HEADER) as f:
        for line in f:
            m = row.search(line)
            if m:
                cats[m.group(1)] = tuple(int(m.group(i)) for i in range(2, 6))
    return cats


CATS = read_categories()

# Accessor names of the documents -> category names of the tables.
ACCESSORS = {
    "get_one_hundreds_alarm_text": "alarm_100",
    "get_two_hundreds_alarm_text": "alarm_200",
    "get_three_hundreds_alarm_text": "alarm_300",
    "get_four_hundreds_alarm_text": "alarm_400",
    "get_five_hundreds_alarm_text": "alarm_500",
    "get_six_hundreds_alarm_text": "alarm_600",
    "get_seven_hundreds_alarm_text": "alarm_700",
    "get_eight_hundreds_alarm_text": "alarm_800",
    "get_nine_hundreds_alarm_text": "alarm_900",
}
for name in CATS:
    if not name.startswith("alarm_"):
        ACCESSORS["get_%s_text" % name] = name
ACCESSORS["get_rotary_pallet_tc_output_text"] = "rotary_pallet_tc_output"
ACCESSORS["get_lang_text"] = "text"

# Words that the documents put before "text N" -> category.
PHRASES = [
    (r"message(?:-line)?", "message"),
    (r"label", "label"),
    (r"heading", "heading"),
    (r"status", "status"),
    (r"setup[- ]page|setup", "setup_page"),
    (r"screen", "screen"),
    (r"prompt", "prompt"),
    (r"input[- ]prompt", "input_prompt"),
    (r"menu[- ]item|menu", "menu_item"),
    (r"help[- ]menu", "help_menu"),
    (r"help[- ]topic", "help_topic"),
    (r"key[- ]help", "key_help"),
    (r"help[- ]line", "help_line"),
    (r"function[- ]help", "function_help"),
    (r"G-code description", "gcode_description"),
    (r"M-code description", "mcode_description"),
    (r"G-code error", "gcode_error"),
    (r"address[- ]name", "address_name"),
    (r"reference[- ]table", "reference_table"),
    (r"(?:language|operator)", "text"),
]

QUOTE = r'"((?:[^"\\]|\\.)*)"'
# accessor call: `get_message_text`(20) "INVALID NUMBER" / (20) ("INVALID NUMBER")
RE_ACCESSOR = re.compile(r"`(get_\w+_text)`\s*\(\s*(-?\d+)\s*\)\)?\s*[,:]?\s*\(?" + QUOTE)
# "message text 20 "..."", "label texts 12 ("...")", "text 430 ("...")"
RE_PHRASE = re.compile(
    r"(?i:\b((?:LATHE\s+)?(?:%s)\s+|LATHE\s+)?)texts?\s+(\d{1,4})\s*[,:]?\s*\(?%s"
    % ("|".join("(?:%s)" % p for p, _ in PHRASES), QUOTE))
# a LATHE number given beside a MILL one: (LATHE 321), (lathe build: 403)
RE_LATHE_ALT = re.compile(r"\s*\((?:LATHE|lathe build:?|LATHE label|LATHE text)\s+(\d{1,4})\)")
# "label 12 "COMMON"", "message 20 "..."", "screen text 7" handled above
RE_SHORT = re.compile(r"\b(label)\s+(\d{1,4})\s*\(?" + QUOTE)
# alarm 107 "EMERGENCY OFF" / alarm 107 (EMERGENCY OFF) / alarm 107 ("EMERGENCY OFF")
RE_ALARM = re.compile(r"(?i:\balarms?)\s+(\d{3})\b\s*[,:]?\s*(?:\(\s*)?" + QUOTE)
RE_ALARM_CAPS = re.compile(r"(?i:\balarms?)\s+(\d{3})\s*\(([A-Z][A-Z0-9 .,/&#+:%'-]{2,40}[A-Z0-9.)])\)")
RE_POST_CAPS = re.compile(r"`post_alarm(?:_quietly)?`\s*\(\s*(\d{3})\s*\)\s*\(([A-Z][A-Z0-9 .,/&#+:%'-]{2,40}[A-Z0-9.])\)")
# setting 82 "LANGUAGE" / setting 82 (LANGUAGE)
RE_SETTING = re.compile(r"\b[Ss]etting\s+(\d{1,3})\s*\(?" + QUOTE)
RE_SETTING_CAPS = re.compile(r"\b[Ss]etting\s+(\d{1,3})\s*\(([A-Z][A-Z0-9 .,/&#+:%'-]{2,40}[A-Z0-9.])\)")
RE_PART = re.compile(r"^# Part (\d+)\.(\d+)")
LIST_WORDS = {"labels": "label", "headings": "heading", "messages": "message", "prompts": "prompt",
              "status texts": "status", "setup texts": "setup_page", "screen texts": "screen"}
RE_NUMBERED_LIST = re.compile(
    r"\b(labels|headings|messages|prompts|status texts|setup texts|screen texts|[Aa]larms|[Aa]larm texts|"
    r"[Aa]larm numbers)\b"
    r"(?:\s*\([^)]*\bbase\b[^)]*\)\s*|(?:[^\"\d;()]|\([^()\"]*\)){0,100}?:\s*)(\d{1,4}) " + QUOTE)
RE_FORMAT = re.compile(r"^%[-+ 0-9.]*l?[dsuxf]")
# more numbers of the same category after a match: , 154 "..." / and 154 ("...")
RE_MORE = re.compile(r"\)?\s*(?:,|;|and|or|then)\s*(?:\(\s*)?(\d{1,4})\s*\(?" + QUOTE)


def more_of_same(line, pos):
    """(number, text, end) of the further numbers that follow a match."""
    out = []
    while True:
        m = RE_MORE.match(line, pos)
        if not m:
            return out
        out.append((int(m.group(1)), m.group(2)))
        pos = m.end()


def phrase_category(words):
    """Category of the words before "text N"; None when they name none (a bare
    "text N" takes its category from the surrounding prose, which is left to
    the reviewer)."""
    if not words:
        return None
    words = words.strip()
    if words.upper().startswith("LATHE"):
        words = words[5:].strip()
        if not words:
            return "text"
    for pat, cat in PHRASES:
        if re.fullmatch(pat, words, re.I):
            return cat
    return None


def scope_of_part(subsystem, lathe_doc):
    """common, mill_only or lathe. The neighbouring-services summaries (part
    0.x) of a document that covers only lathe subsystems give LATHE numbers."""
    if subsystem == 0 and lathe_doc:
        return "lathe"
    if 13 <= subsystem <= 17:
        return "lathe"
    if subsystem in (11, 12):
        return "mill_only"
    return "common"


def to_category(cat, index, scope):
    """Turns an absolute text number into (category, index) in the numbering
    of its scope. A category with a number beyond its size but inside its
    absolute range ("heading text 1639") is taken as absolute too."""
    mill = scope != "lathe"
    if cat != "text":
        if cat not in CATS:
            return cat, index
        mb, ms, lb, ls = CATS[cat]
        base, size = (mb, ms) if mill else (lb, ls)
        if index >= size and base <= index < base + size:
            return cat, index - base
        return cat, index
    for name, (mb, ms, lb, ls) in CATS.items():
        base, size = (mb, ms) if mill else (lb, ls)
        if size and base <= index < base + size:
            return name, index - base
    return None, index


def alarm_category(n):
    h = n // 100
    names = {1: "alarm_100", 2: "alarm_200", 3: "alarm_300", 4: "alarm_400",
             5: "alarm_500", 6: "alarm_600", 7: "alarm_700", 8: "alarm_800",
             9: "alarm_900"}
    return names.get(h), n % 100


def harvest(docs_dir):
    findings = []  # (scope, category, index, text, where, kind)
    for path in sorted(glob.glob(os.path.join(docs_dir, "*.md"))):
        doc = os.path.basename(path)
        subsystem = 0
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        subs = {int(m.group(1)) for m in map(RE_PART.match, lines) if m and m.group(1) != "0"}
        lathe_doc = bool(subs) and min(subs) >= 13
        scope_at = {}
        sub = 0
        for n, l in enumerate(lines, 1):
            pm = RE_PART.match(l)
            if pm:
                sub = int(pm.group(1))
            scope_at[n] = scope_of_part(sub, lathe_doc)
        findings += harvest_lists(lines, doc, scope_at)
        for lineno, line in enumerate(lines, 1):
            m = RE_PART.match(line)
            if m:
                subsystem = int(m.group(1))
                continue
            scope = scope_of_part(subsystem, lathe_doc)
            where = "%s:%d" % (doc, lineno)
            for m in RE_ACCESSOR.finditer(line):
                cat = ACCESSORS.get(m.group(1))
                if cat is None:
                    continue
                findings.append((scope, cat, int(m.group(2)), m.group(3), where, "accessor"))
                alt = RE_LATHE_ALT.match(line, m.end())
                if alt and scope != "lathe":
                    findings.append(("lathe", cat, int(alt.group(1)), m.group(3), where, "lathe-alt"))
            last_cat = None  # category of the last "<category> text N" on the line
            for m in RE_PHRASE.finditer(line):
                cat = phrase_category(m.group(1))
                if cat is None:
                    n = int(m.group(2))
                    pre = line[max(0, m.start() - 12):m.start()].lower()
                    if "version" in pre or "board" in pre:
                        continue
                    if n >= CATS["message"][0]:
                        # numbers past the alarm texts are language text numbers;
                        # inside "(LATHE: ... texts 1648 ...)" they are the lathe's
                        open_at = line.rfind("(", 0, m.start())
                        inner = line[open_at:m.start()] if open_at >= 0 else ""
                        sc = "lathe" if "LATHE" in inner and ")" not in inner else scope
                        findings.append((sc, "text", n, m.group(3), where, "bare-absolute"))
                    elif last_cat is not None:
                        # "message text 162 ... else text 101": the same category
                        findings.append((scope, last_cat, n, m.group(3), where, "bare-same-line"))
                    else:
                        findings.append((scope, "?", n, m.group(3), where, "bare"))
                    continue
                last_cat = cat if cat != "text" else None
                # "version text (15)" and the like are not text numbers
                pre = line[max(0, m.start() - 12):m.start()].lower()
                if "version" in pre or "board" in pre:
                    continue
                sc = "lathe" if (m.group(1) or "").upper().startswith("LATHE") else scope
                findings.append((sc, cat, int(m.group(2)), m.group(3), where, "phrase"))
                for n, t in more_of_same(line, m.end()):
                    findings.append((sc, cat, n, t, where, "phrase-list"))
                alt = RE_LATHE_ALT.match(line, m.end())
                if alt and sc != "lathe":
                    findings.append(("lathe", cat, int(alt.group(1)), m.group(3), where, "lathe-alt"))
            for m in RE_SHORT.finditer(line):
                findings.append((scope, m.group(1), int(m.group(2)), m.group(3), where, "short"))
                alt = RE_LATHE_ALT.match(line, m.end())
                if alt and scope != "lathe":
                    findings.append(("lathe", m.group(1), int(alt.group(1)), m.group(3), where, "lathe-alt"))
            for rx in (RE_ALARM, RE_ALARM_CAPS, RE_POST_CAPS):
                for m in rx.finditer(line):
                    n = int(m.group(1))
                    cat, idx = alarm_category(n)
                    if cat:
                        findings.append((scope, cat, idx, m.group(2), where, "alarm"))
            # "labels (base 930) 82 "ALARM HISTORY:", 190 "ALARM"; headings ...",
            # "Alarms posted here, with their conditions above: 120 "LOW AIR PRESSURE", ..."
            for m in RE_NUMBERED_LIST.finditer(line):
                word = m.group(1).lower()
                found = [(int(m.group(2)), m.group(3))] + more_of_same(line, m.end())
                for n, t in found:
                    if word.startswith("alarm"):
                        cat, idx = alarm_category(n)
                        if cat and 101 <= n <= 999:
                            findings.append((scope, cat, idx, t, where, "numbered-list"))
                    else:
                        findings.append((scope, LIST_WORDS[word], n, t, where, "numbered-list"))
            for rx in (RE_SETTING, RE_SETTING_CAPS):
                for m in rx.finditer(line):
                    s = int(m.group(1))
                    if 1 <= s <= 200:
                        findings.append((scope, "setting_name", s - 1, m.group(2), where, "setting"))
    return findings


RE_LIST_HEAD = re.compile(r"\btext (\d{4}) \+ (?:k\b|\(s - (\d+)\))[^:]*:(.*)")
RE_BIT_ROW = re.compile(r"^\|[^|]*\|\s*(\d{4})\s*\|([^|]*)\|\s*$")
RE_SLOT_RUN = re.compile(r"(\d+)(?:-(\d+))? (?:are|is) (\d+)(?:-(\d+))?")


def expand_items(items):
    """Names of a semicolon list in order; None when a piece cannot be placed."""
    out = []
    for it in items:
        it = it.strip().rstrip(".")
        m = re.fullmatch(r"(.*?)\s*\((\d+)-(\d+)\)", it)
        if m and m.group(1) and not m.group(1).startswith("("):
            out += [m.group(1)] * (int(m.group(3)) - int(m.group(2)) + 1)
            continue
        if not it or it.startswith("(") or it.startswith("the "):
            return None
        out.append(it)
    return out


def harvest_lists(lines, doc, scope_at):
    """Numbered name lists: "text 4435 + k: 0 SWITCHES; 1 P GAIN; ...",
    bit-name table rows "| ... | 4563 | REV ENCODER; REV POWER; ... |", and
    common parameter names given by parameter number in slot order."""
    found = []
    slot_of_number = {}
    for lineno, line in enumerate(lines, 1):
        for m in RE_SLOT_RUN.finditer(line) if "Common numbers" in line else ():
            s0 = int(m.group(1))
            s1 = int(m.group(2) or m.group(1))
            n0 = int(m.group(3))
            for k in range(s1 - s0 + 1):
                slot_of_number[n0 + k] = s0 + k
    for lineno, line in enumerate(lines, 1):
        where = "%s:%d" % (doc, lineno)
        scope = scope_at[lineno]
        m = RE_LIST_HEAD.search(line)
        if m:
            base = int(m.group(1))
            first_slot = int(m.group(2)) if m.group(2) else None
            for item in m.group(3).split(";"):
                im = re.fullmatch(r"\s*(\d+) ([A-Za-z0-9(][^;]*?)\.?\s*", item)
                if not im or " to " in im.group(2) or im.group(2).endswith("blank"):
                    continue
                n = int(im.group(1))
                if first_slot is not None:
                    if n not in slot_of_number:
                        continue
                    n = slot_of_number[n] - first_slot
                found.append((scope, "text", base + n, im.group(2), where, "list"))
            continue
        m = RE_BIT_ROW.match(line)
        if m:
            names = expand_items(m.group(2).split(";"))
            if names and len(names) == 32:
                for b, name in enumerate(names):
                    found.append((scope, "text", int(m.group(1)) + b, name, where, "list"))
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    docs = argv[1]
    notes = None
    seed = None
    i = 2
    while i < len(argv):
        if argv[i] == "--notes":
            notes = argv[i + 1]
            i += 2
        elif argv[i] == "--seed":
            seed = argv[i + 1]
            i += 2
        else:
            print("unknown argument", argv[i])
            return 2
    raw = harvest(docs)
    # Resolve absolute numbers into categories and check ranges.
    table = {"mill": collections.OrderedDict(), "lathe": collections.OrderedDict()}
    rejected = []
    noted = []
    unresolved = []
    for scope, cat, idx, text, where, kind in raw:
        cfg = "lathe" if scope == "lathe" else "mill"
        if cat == "?":
            unresolved.append((cfg, cat, idx, text, where, kind))
            continue
        cat2, idx2 = to_category(cat, idx, scope)
        if cat2 is None or cat2 not in CATS:
            rejected.append((where, cat, idx, text, "no such text number"))
            continue
        mb, ms, lb, ls = CATS[cat2]
        size = ms if cfg == "mill" else ls
        if not (0 <= idx2 < size):
            rejected.append((where, cat2, idx2, text, "index outside its category"))
            continue
        text = text.replace('\\"', '"')
        if RE_FORMAT.match(text) and kind.startswith("phrase"):
            # "label text 197, "%2d " of the tool number": a format, not the text
            continue
        key = (cat2, idx2)
        table[cfg].setdefault(key, collections.OrderedDict()).setdefault(text, []).append(where)
        noted.append((cfg, cat2, idx2, text, where, kind))
    conflicts = 0
    for cfg in ("mill", "lathe"):
        for (cat, idx), texts in table[cfg].items():
            if len(texts) > 1:
                conflicts += 1
                print("CONFLICT %s %s %d:" % (cfg, cat, idx))
                for t, ws in texts.items():
                    print("    %-45s %s" % ('"%s"' % t, ", ".join(ws[:4])))
    for where, cat, idx, text, why in rejected:
        print("SKIPPED %s %s %d \"%s\": %s" % (where, cat, idx, text, why))
    print("%d bare \"text N\" findings left for review (in the notes, category ?)" % len(unresolved))
    print("%d findings, %d mill numbers, %d lathe numbers, %d conflicts, %d skipped" % (
        len(noted), len(table["mill"]), len(table["lathe"]), conflicts, len(rejected)))
    if notes:
        with open(notes, "w") as f:
            for cfg, cat, idx, text, where, kind in noted + unresolved:
                f.write('%s\t%s\t%d\t"%s"\t%s\t%s\n' % (cfg, cat, idx, text, where, kind))
    if seed:
        os.makedirs(seed, exist_ok=True)
        for cfg, name in (("mill", "english_seed.txt"), ("lathe", "english_lathe_seed.txt")):
            order = list(CATS.keys())
            with open(os.path.join(seed, name), "w") as f:
                for (cat, idx), texts in sorted(table[cfg].items(),
                                                key=lambda kv: (order.index(kv[0][0]), kv[0][1])):
                    # The most often quoted form first; others stay as comments.
                    ranked = sorted(texts.items(), key=lambda kv: -len(kv[1]))
                    f.write('%s %d "%s"\n' % (cat, idx, escape(ranked[0][0])))
                    for t, _ in ranked[1:]:
                        f.write('#   also quoted as "%s"\n' % escape(t))
    return 0


def escape(t):
    return t.replace("\\", "\\\\").replace('"', '\\"')


if __name__ == "__main__":
    sys.exit(main(sys.argv))
