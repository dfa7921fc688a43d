#!/usr/bin/env python3
"""Writes the drill size table of the HELP/CALC page's DRILL TABLE tab.

The rows are computed from the size definitions below: number-gauge drills
97 to 1, letter drills A to Z, fractional drills in 64ths up to 1 inch and a
metric drill series, with the tap each drill prepares (75 % thread, from the
standard tap-drill charts). Every row gives the decimal inch size, the drill's
own name (blank for metric drills, whose size is the millimetre column), the
size in millimetres and up to two taps; the rows are sorted by diameter.

Columns (0-based character positions of a row):
  3   decimal inch, ".dddd" below one inch, "d.ddd" from one inch
  12  drill name, numbers and letters right-aligned in two characters
  21  millimetres, three decimals, right-aligned in six characters
  29  taps, blank-separated

usage: drill_table.py [OUT]   (default: resources/texts/drill_table.txt)
The output is a text table of the language generator: reference_table 0 and 1
are the header lines, 2 .. 339 the rows, 340 stays empty.
"""
import os
import sys
from fractions import Fraction

# Number-gauge drills: (number, inch).
NUMBER_DRILLS = {
    1: "0.2280", 2: "0.2210", 3: "0.2130", 4: "0.2090", 5: "0.2055", 6: "0.2040", 7: "0.2010", 8: "0.1990",
    9: "0.1960", 10: "0.1935", 11: "0.1910", 12: "0.1890", 13: "0.1850", 14: "0.1820", 15: "0.1800",
    16: "0.1770", 17: "0.1730", 18: "0.1695", 19: "0.1660", 20: "0.1610", 21: "0.1590", 22: "0.1570",
    23: "0.1540", 24: "0.1520", 25: "0.1495", 26: "0.1470", 27: "0.1440", 28: "0.1405", 29: "0.1360",
    30: "0.1285", 31: "0.1200", 32: "0.1160", 33: "0.1130", 34: "0.1110", 35: "0.1100", 36: "0.1065",
    37: "0.1040", 38: "0.1015", 39: "0.0995", 40: "0.0980", 41: "0.0960", 42: "0.0935", 43: "0.0890",
    44: "0.0860", 45: "0.0820", 46: "0.0810", 47: "0.0785", 48: "0.0760", 49: "0.0730", 50: "0.0700",
    51: "0.0670", 52: "0.0635", 53: "0.0595", 54: "0.0550", 55: "0.0520", 56: "0.0465", 57: "0.0430",
    58: "0.0420", 59: "0.0410", 60: "0.0400", 61: "0.0390", 62: "0.0380", 63: "0.0370", 64: "0.0360",
    65: "0.0350", 66: "0.0330", 67: "0.0320", 68: "0.0310", 69: "0.0292", 70: "0.0280", 71: "0.0260",
    72: "0.0250", 73: "0.0240", 74: "0.0225", 75: "0.0210", 76: "0.0200", 77: "0.0180", 78: "0.0160",
    79: "0.0145", 80: "0.0135", 81: "0.0130", 82: "0.0125", 83: "0.0120", 84: "0.0115", 85: "0.0110",
    86: "0.0105", 87: "0.0100", 88: "0.0095", 89: "0.0091", 90: "0.0087", 91: "0.0083", 92: "0.0079",
    93: "0.0075", 94: "0.0071", 95: "0.0067", 96: "0.0063", 97: "0.0059",
}

# Letter drills: (letter, inch).
LETTER_DRILLS = {
    "A": "0.234", "B": "0.238", "C": "0.242", "D": "0.246", "E": "0.250", "F": "0.257", "G": "0.261",
    "H": "0.266", "I": "0.272", "J": "0.277", "K": "0.281", "L": "0.290", "M": "0.295", "N": "0.302",
    "O": "0.316", "P": "0.323", "Q": "0.332", "R": "0.339", "S": "0.348", "T": "0.358", "U": "0.368",
    "V": "0.377", "W": "0.386", "X": "0.397", "Y": "0.404", "Z": "0.413",
}

# Metric drills in millimetres: 0.10 to 2.95 by 0.05, 3.0 to 9.9 by 0.1,
# then the common larger sizes.
METRIC_DRILLS = (
    [Fraction(n, 100) for n in range(10, 300, 5)]
    + [Fraction(n, 10) for n in range(30, 100)]
    + [Fraction(s) for s in ("10.0", "10.2", "10.5", "11.0", "11.5", "12.0", "12.5", "13.0", "13.5", "14.0",
                             "14.5", "15.0", "15.5", "16.0", "16.5", "17.0", "17.5", "18.0", "18.5", "19.0",
                             "20.0", "21.0", "22.0")]
)

# Inch taps (UNC, UNF, UNEF, UN and NPT) by the drill that prepares them:
# drill number (int), letter or fraction (str) -> taps.
TAPS = {
    "3/64": ["0-80"],
    53: ["1-64", "1-72"],
    50: ["2-56", "2-64"],
    47: ["3-48"],
    45: ["3-56"],
    43: ["4-40"],
    42: ["4-48"],
    38: ["5-40"],
    37: ["5-44"],
    36: ["6-32"],
    33: ["6-40"],
    29: ["8-32", "8-36"],
    25: ["10-24"],
    21: ["10-32"],
    16: ["12-24"],
    14: ["12-28"],
    7: ["1/4-20"],
    3: ["1/4-28"],
    "7/32": ["1/4-32"],
    "F": ["5/16-18"],
    "I": ["5/16-24"],
    "9/32": ["5/16-32"],
    "5/16": ["3/8-16"],
    "Q": ["3/8-24"],
    "11/32": ["3/8-32"],
    "R": ["1/8-27 NPT"],
    "U": ["7/16-14"],
    "25/64": ["7/16-20"],
    "Y": ["7/16-28"],
    "7/16": ["1/4-18 NPT"],
    "27/64": ["1/2-13"],
    "29/64": ["1/2-20"],
    "15/32": ["1/2-28"],
    "31/64": ["9/16-12"],
    "33/64": ["9/16-18"],
    "17/32": ["5/8-11"],
    "37/64": ["5/8-18", "3/8-18 NPT"],
    "19/32": ["5/8-24"],
    "21/32": ["3/4-10"],
    "11/16": ["3/4-16"],
    "23/32": ["1/2-14 NPT"],
    "45/64": ["3/4-20"],
    "49/64": ["7/8-9"],
    "13/16": ["7/8-14"],
    "53/64": ["7/8-20"],
    "7/8": ["1-8"],
    "59/64": ["1-12", "3/4-14 NPT"],
    "15/16": ["1-14"],
    "61/64": ["1-20"],
    "63/64": ["1-1/8-7"],
    "1": ["1-1/16-16", "1-1/8-8"],
}

# Metric coarse and fine threads by their drill in mm: drill = diameter - pitch.
METRIC_TAPS = {
    Fraction("0.75"): ["M1x0.25"],
    Fraction("0.95"): ["M1.2x0.25"],
    Fraction("1.10"): ["M1.4x0.3"],
    Fraction("1.25"): ["M1.6x0.35"],
    Fraction("1.45"): ["M1.8x0.35"],
    Fraction("1.60"): ["M2x0.4"],
    Fraction("1.75"): ["M2.2x0.45"],
    Fraction("2.05"): ["M2.5x0.45"],
    Fraction("2.50"): ["M3x0.5"],
    Fraction("2.65"): ["M3x0.35"],
    Fraction("2.90"): ["M3.5x0.6"],
    Fraction("3.3"): ["M4x0.7"],
    Fraction("3.5"): ["M4x0.5"],
    Fraction("3.7"): ["M4.5x0.8"],
    Fraction("4.2"): ["M5x0.8"],
    Fraction("4.5"): ["M5x0.5"],
    Fraction("5.0"): ["M6x1"],
    Fraction("6.0"): ["M7x1"],
    Fraction("6.8"): ["M8x1.25"],
    Fraction("7.0"): ["M8x1"],
    Fraction("8.5"): ["M10x1.5"],
    Fraction("8.8"): ["M10x1.25"],
    Fraction("9.0"): ["M10x1"],
    Fraction("10.2"): ["M12x1.75"],
    Fraction("10.5"): ["M12x1.5"],
    Fraction("12.0"): ["M14x2"],
    Fraction("12.5"): ["M14x1.5"],
    Fraction("14.0"): ["M16x2"],
    Fraction("14.5"): ["M16x1.5"],
    Fraction("15.5"): ["M18x2.5"],
    Fraction("16.5"): ["M18x1.5"],
    Fraction("17.5"): ["M20x2.5"],
    Fraction("18.5"): ["M20x1.5"],
    Fraction("21.0"): ["M24x3"],
    Fraction("22.0"): ["M24x2"],
}

HEADER = ["   Decimal  Drill            Tap", "   Equiv.   Size       mm    Size"]
ROWS = 338
TAPPED_ROWS = 86
MM_PER_INCH = Fraction(254, 10)


def round_half_up(value, places):
    """value (a Fraction) rounded half away from zero to `places` decimals, as a Fraction."""
    scale = 10 ** places
    scaled = value * scale
    whole = scaled.numerator // scaled.denominator
    if scaled - whole >= Fraction(1, 2):
        whole += 1
    return Fraction(whole, scale)


def decimal_text(inch):
    if inch < 1:
        return "." + "%04d" % int(round_half_up(inch, 4) * 10000)
    v = round_half_up(inch, 3)
    return "%d.%03d" % (int(v), int((v - int(v)) * 1000))


def mm_text(mm):
    v = round_half_up(mm, 3)
    return "%d.%03d" % (int(v), int((v - int(v)) * 1000))


def fractions():
    for n in range(1, 65):
        f = Fraction(n, 64)
        name = "1" if f == 1 else "%d/%d" % (f.numerator, f.denominator)
        yield name, f


def drills():
    """(inch, order, name, mm, tap key) of every drill."""
    out = []
    for number, inch in NUMBER_DRILLS.items():
        i = Fraction(inch)
        out.append((i, 1, str(number), i * MM_PER_INCH, number))
    for letter, inch in LETTER_DRILLS.items():
        i = Fraction(inch)
        out.append((i, 2, letter, i * MM_PER_INCH, letter))
    for name, f in fractions():
        out.append((f, 3, name, f * MM_PER_INCH, name))
    for mm in METRIC_DRILLS:
        out.append((mm / MM_PER_INCH, 0, "", mm, ("mm", mm)))
    out.sort(key=lambda d: (d[0], d[1]))
    return out


def row_text(inch, name, mm, taps):
    line = [" "] * 80

    def put(col, text):
        line[col:col + len(text)] = list(text)

    put(3, decimal_text(inch))
    if name:
        put(14 - len(name) if len(name) <= 2 else 12, name)
    m = mm_text(mm)
    put(27 - len(m), m)
    if taps:
        put(29, " ".join(taps))
    return "".join(line).rstrip()


def table_lines():
    rows = []
    used = set()
    for inch, _, name, mm, key in drills():
        taps = METRIC_TAPS.get(key[1], []) if isinstance(key, tuple) else TAPS.get(key, [])
        if taps:
            used.add(key)
        rows.append(row_text(inch, name, mm, taps))
    unused = (set(TAPS) | {("mm", k) for k in METRIC_TAPS}) - used
    if unused:
        sys.exit("taps without a drill row: %s" % sorted(map(str, unused)))
    if len(rows) != ROWS:
        sys.exit("%d rows, expected %d" % (len(rows), ROWS))
    if len(used) != TAPPED_ROWS:
        sys.exit("%d rows with taps, expected %d" % (len(used), TAPPED_ROWS))
    return HEADER + rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "texts", "drill_table.txt")
    lines = table_lines()
    with open(out, "w") as f:
        f.write("# The drill size table of the HELP/CALC page (reference texts 0 and 1 the\n")
        f.write("# header, 2 .. 339 the rows by diameter; 340 stays empty). Written by\n")
        f.write("# tools/drill_table.py from its size definitions; do not edit by hand.\n")
        for n, text in enumerate(lines):
            f.write('reference_table %d "%s"\n' % (n, text))


if __name__ == "__main__":
    main()
