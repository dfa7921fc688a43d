// The trace line of a motion record. Every number is printed from its integer
// (no floating point), so the same record always gives the same text.
#include "interpreter/motion_trace.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"

namespace {

constexpr char axis_names[10] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W', 'T'};

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool rotary(int16_t axis) { return axis == AXIS_A || axis == AXIS_B || axis == AXIS_C || axis == AXIS_T; }
// LATHE: X and Z are printed in tenths of the axis unit, one decimal more, so
// a diameter (twice the radius target) and a tenths value stay exact.
bool lathe_tenths_axis(int16_t axis) { return is_lathe && (axis == AXIS_X || axis == AXIS_Z); }
// Decimals of an axis's units.
int16_t decimals_of(int16_t axis, bool in_mm) {
  return int16_t((rotary(axis) || in_mm ? 3 : 4) + (lathe_tenths_axis(axis) ? 1 : 0));
}
// The printed value of an axis position (axis unit): LATHE X and Z in tenths,
// X doubled where its axis is programmed on the diameter.
// x_diameter: X has DIAMETER PRG (read once a line).
int64_t shown_value(int64_t v, int16_t axis, bool x_diameter) {
  if (!lathe_tenths_axis(axis)) return v;
  if (axis == AXIS_X && x_diameter) v *= 2;
  return v * 10;
}

// The line being written: where the next character goes and the last
// place a character may take (the zero end goes after the text).
struct line_text {
  char* at;
  char* last;
};

// Appends text, as much of it as fits.
void put(line_text& t, const char* text) {
  while (*text && t.at < t.last) *t.at++ = *text++;
}

// Appends count characters of text, as many as fit.
void put_chars(line_text& t, const char* text, std::ptrdiff_t count) {
  const std::ptrdiff_t room = t.last - t.at;
  if (count > room) count = room;
  std::memcpy(t.at, text, size_t(count));
  t.at += count;
}

// Appends a word known when compiling: a fixed copy where it fits.
template <size_t N>
void put_word(line_text& t, const char (&text)[N]) {
  if (t.last - t.at >= std::ptrdiff_t(N - 1)) {
    std::memcpy(t.at, text, N - 1);
    t.at += N - 1;
  } else {
    put(t, text);
  }
}

// "00" .. "99": a trace line carries a dozen numbers and is written for
// every move of a run, so digits are taken two at a time.
constexpr struct digit_pairs_rec {
  char text[200];
  constexpr digit_pairs_rec() : text{} {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = char('0' + i / 10);
      text[2 * i + 1] = char('0' + i % 10);
    }
  }
} digit_pairs;

// Writes the decimal digits of m backwards so that they end just before
// end; the first digit's place.
[[gnu::always_inline]] inline char* digits_before(char* end, unsigned long long m) {
  while (m >= 100) {
    const unsigned pair = unsigned(m % 100) * 2;
    m /= 100;
    end -= 2;
    end[0] = digit_pairs.text[pair];
    end[1] = digit_pairs.text[pair + 1];
  }
  if (m >= 10) {
    end -= 2;
    end[0] = digit_pairs.text[m * 2];
    end[1] = digit_pairs.text[m * 2 + 1];
  } else {
    *--end = char('0' + m);
  }
  return end;
}

// Zeros before text down to width characters (at most limit of them).
char* pad_zeros(char* text, const char* end, int16_t width, int16_t limit) {
  int16_t pad = int16_t(width - (end - text));
  if (pad > limit) pad = limit;
  for (; pad > 0; --pad) *--text = '0';
  return text;
}

unsigned long long magnitude_of(long long value) {
  return value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}

constexpr unsigned long long powers_of_ten[] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull,
    10000000000000000000ull};

// The number of decimal digits of m.
int16_t digit_count(unsigned long long m) {
  int16_t n = 1;
  while (n < 20 && m >= powers_of_ten[n]) ++n;
  return n;
}

// Room for the longest number written straight into the line: a sign, 24
// zeros of padding, 20 digits and a point.
constexpr std::ptrdiff_t number_room = 48;

// The decimal digits of value, zero-padded as printf's %0*lld pads them
// (the sign counts in the width; at most 24 characters of sign and zeros).
// No formatted print: this runs a dozen times a line.
void put_integer(line_text& t, long long value, int16_t width = 0) {
  const bool negative = value < 0;
  const unsigned long long magnitude = magnitude_of(value);
  if (t.last - t.at >= number_room) {
    // Straight into the line.
    const int16_t count = digit_count(magnitude);
    int16_t pad = int16_t(width - count - (negative ? 1 : 0));
    if (pad > (negative ? 23 : 24)) pad = negative ? 23 : 24;
    if (negative) *t.at++ = '-';
    for (; pad > 0; --pad) *t.at++ = '0';
    t.at += count;
    digits_before(t.at, magnitude);
    return;
  }
  char text[48];
  char* const end = text + sizeof text;
  char* first = digits_before(end, magnitude);
  first = pad_zeros(first, end, int16_t(width - (negative ? 1 : 0)), int16_t(negative ? 23 : 24));
  if (negative) *--first = '-';
  put_chars(t, first, end - first);
}

// value / 10^decimals (0..10), exactly: the whole part, a point and decimals digits.
void put_fixed(line_text& t, int64_t value, int16_t decimals) {
  const unsigned long long scale = powers_of_ten[decimals];
  const bool negative = value < 0;
  const unsigned long long magnitude = magnitude_of(value);
  const unsigned long long whole = magnitude / scale, fraction = magnitude % scale;
  if (t.last - t.at >= number_room) {
    // Straight into the line: the fraction has no more digits than decimals.
    if (negative) *t.at++ = '-';
    t.at += digit_count(whole);
    digits_before(t.at, whole);
    *t.at++ = '.';
    if (decimals > 0) {
      char* const fraction_start = t.at;
      t.at += decimals;
      for (char* first = digits_before(t.at, fraction); first > fraction_start;) *--first = '0';
    }
    return;
  }
  char text[64];
  char* const end = text + sizeof text;
  char* first = end;
  if (decimals > 0) first = pad_zeros(digits_before(end, fraction), end, decimals, 24);
  *--first = '.';
  first = digits_before(first, whole);
  if (negative) *--first = '-';
  put_chars(t, first, end - first);
}

// Where each program's line count last stopped: a run traces its blocks in
// program order, so the next block's line is counted on from the last one
// instead of from the program start, and a long run costs the same per
// block as a short one. The cursor holds only while the program lies where
// it lay and program memory ends where it ended (an edit moves one or the
// other). A jump back (a P-Q cycle's profile, a local subprogram, a GOTO)
// counts back from the cursor through the length each block ends with.
struct line_cursor_rec {
  int32_t start = -1;     // program_offsets of the program when counted
  int32_t used_end = -1;  // memory_used_end when counted
  int32_t position = -1;  // a block start of the program
  int32_t line = 0;       // its line
};
line_cursor_rec line_cursors[directory_entries];

// Counts blocks from pos (line count) to target; 0 when target is no block start.
int32_t count_lines_to(int32_t pos, int32_t count, int32_t target) {
  for (; program_memory[pos] == '@'; ++count) {
    if (pos == target) return count;
    if (pos > target) return 0;
    const uint8_t length = program_memory[pos + 1];
    if (length < 4) return 0;
    pos += length;
  }
  return 0;
}

// Counts blocks back from the block at pos (line count) to target, each
// block found through the ';' and length that end the one before it; 0 when
// the chain breaks or passes lowest before reaching target.
int32_t count_lines_back(int32_t pos, int32_t count, int32_t target, int32_t lowest) {
  while (pos > target) {
    if (pos - 2 < lowest || program_memory[pos - 2] != ';') return 0;
    const uint8_t length = program_memory[pos - 1];
    const int32_t before = pos - length;
    if (length < 4 || before < lowest || program_memory[before] != '@' || program_memory[before + 1] != length)
      return 0;
    pos = before;
    --count;
  }
  return pos == target && count >= 1 ? count : 0;
}

// The line of the block at target in program index (the first block 1), 0 none.
int32_t line_of_block(int16_t index, int32_t target) {
  const int32_t start = program_offsets[index];
  if (start < 0) return 0;
  line_cursor_rec& c = line_cursors[index];
  int32_t line = 0;
  if (c.start == start && c.used_end == memory_used_end && c.position >= start) {
    if (c.position <= target) line = count_lines_to(c.position, c.line, target);
    else if (target >= start) line = count_lines_back(c.position, c.line, target, start);
  }
  if (line == 0) line = count_lines_to(start, 1, target);
  if (line != 0) c = line_cursor_rec{start, memory_used_end, target, line};
  return line;
}

// True for the codes whose letter (token_letter) is N: the letter codes
// 65..218 with N's low bits (the long F and E codes have other low bits).
bool is_n_item(uint8_t code) { return code >= 65 && code <= 218 && (code & 0x1F) == 'N' - 'A' + 1; }

// The N number of the block at position (-1 none).
int32_t n_number_of_block(int32_t position) {
  for (int32_t at = position; at >= 0 && program_memory[at] != ';' && program_memory[at] != 0;
       at = next_item(program_memory, at))
    if (is_n_item(program_memory[at])) return get_item_value(program_memory + at, program_memory[at]);
  return -1;
}

// The block's line in its program (the program's first block 1) and its N number (-1 none).
void block_identity(const motion_block_rec& r, int32_t* line, int32_t* n_number) {
  *line = 0;
  *n_number = -1;
  if (r.program_index < 0 || r.program_index >= directory_entries) return;
  *line = line_of_block(r.program_index, r.memory_position);
  if (*line == 0) return;
  *n_number = n_number_of_block(r.memory_position);
}

const char* move_name(const motion_block_rec& r) {
  if constexpr (is_lathe) {
    // The lathe's tap blocks: per revolution (17), per minute (18), and the cycle taps.
    if (r.code == 17 || r.code == 18 || r.code == 88 || r.code == 89) return "TAP";
  }
  switch (r.code) {
    case 0: return "RAPID";
    case 1: return (r.flags & BLOCK_TAP) ? "TAP" : "LINE";
    case 2: return r.letter == 3 ? "ARC-CCW" : "ARC-CW";
    case 17: return "MOVE-17";
    case 18: return "MOVE-18";
    case 85: return "AUX-FEED";
    case 86: return "AUX-RAPID";
    case 218: return "RAPID-FEED";
    default: return nullptr;
  }
}

// The axis with kind k in the record, -1 none.
int16_t axis_of_kind(const motion_block_rec& r, int16_t k) {
  for (int16_t a = 0; a < 10; ++a)
    if (r.kind[a] == k) return a;
  return -1;
}

const char* plane_of(int16_t first, int16_t second) {
  const int16_t lo = first < second ? first : second, hi = first < second ? second : first;
  if (lo == AXIS_X && hi == AXIS_Y) return "G17";
  if (lo == AXIS_X && hi == AXIS_Z) return "G18";
  return "G19";
}

// a / b rounded half away from zero (b > 0 or < 0).
int64_t rounded_quotient(int64_t a, int64_t b) {
  if (b < 0) a = -a, b = -b;
  return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// LATHE: a feed-per-revolution line or arc keeps no feed word, only its
// ratio (the tap blocks carry their spindle counts instead).
bool per_revolution_feed(const motion_block_rec& r) {
  if constexpr (is_lathe) {
#ifndef ZELK_MILL
    return (r.code == 1 || r.code == 2) && (r.marks & MARK_FEED_PER_REV) && r.feed == 0;
#endif
  }
  (void)r;
  return false;
}

// LATHE: F per revolution in hundredths of the F unit, from the 8.24 ratio of
// F to the spindle steps of a turn (parameter 79).
int64_t per_revolution_f(const motion_block_rec& r) {
#ifndef ZELK_MILL
  const int64_t steps = par<PAR_SPINDLE_STEPS_PER_REV>();
  return rounded_quotient(int64_t(r.feed_scale) * steps * 100, int64_t(1) << 24);
#else
  (void)r;
  return 0;
#endif
}

}  // namespace

int16_t format_motion_trace(char* out, int16_t size, const motion_block_rec& r, int32_t number,
                            const int32_t* start, const int32_t* offsets, int16_t tool, int32_t programmed_f,
                            int32_t dnc_program) {
  const char* name = r.letter == 'E' ? nullptr : move_name(r);
  if (size < 1) return -1;
  out[0] = 0;
  if (!name) return -1;
  line_text t{out, out + size - 1};
  const bool in_mm = metric();
  const bool x_diameter = is_lathe && (axis_switches(AXIS_X) & LSW_DIAMETER_PRG);
  int32_t line, n_number;
  put_integer(t, number);
  if ((r.source_flags & source_from_device_mask) == source_from_device) {
    // A block of a device file: the file offset of its line.
    put_word(t, " FILE@");
    put_integer(t, r.memory_position);
  } else {
    // A DNC block lies in the ring, which keeps no line count: line 0.
    const bool dnc = dnc_program != not_a_dnc_block;
    if (dnc) {
      line = 0;
      n_number = n_number_of_block(r.memory_position);
    } else {
      block_identity(r, &line, &n_number);
    }
    const int32_t program = dnc ? dnc_program
                            : r.program_index >= 0 && r.program_index < directory_entries ? program_numbers[r.program_index]
                                                                                           : -1;
    if (!dnc && r.program_index == 0 && program == mdi_program_number) put_word(t, " MDI");
    else if (program < 0) put_word(t, " O-");
    else {
      put_word(t, " O");
      put_integer(t, program, 5);
    }
    put_word(t, " L");
    put_integer(t, line);
    if (n_number >= 0) {
      put_word(t, " N");
      put_integer(t, n_number);
    }
  }
  put_word(t, " ");
  put(t, name);
  const int16_t first = r.code == 2 ? axis_of_kind(r, 4) : int16_t(-1);
  const int16_t second = r.code == 2 ? axis_of_kind(r, 5) : int16_t(-1);
  const bool arc = first >= 0 && second >= 0;
  if (arc) {
    put_word(t, " ");
    put(t, plane_of(first, second));
  }
  // Each moving axis: machine / work.
  for (int16_t a = 0; a < 10; ++a) {
    if (r.kind[a] <= 0) continue;
    const char axis_text[2] = {' ', axis_names[a]};
    put_chars(t, axis_text, 2);
    const int16_t decimals = decimals_of(a, in_mm);
    put_fixed(t, shown_value(r.target[a], a, x_diameter), decimals);
    put_word(t, "/");
    put_fixed(t, shown_value(int64_t(r.target[a]) + offsets[a], a, x_diameter), decimals);
  }
  if (arc) {
    // Centre and radius back from the count scale of the record.
    const int64_t larger = std::llabs(r.cos) > std::llabs(r.sin) ? std::llabs(r.cos) : std::llabs(r.sin);
    auto unscale = [&](int32_t v) -> int64_t {
      if (r.value == 0 || larger == 0) return v;
      const int64_t p = int64_t(v) * larger;
      return (p >= 0 ? p + r.value / 2 : p - r.value / 2) / r.value;
    };
    const int64_t cf = int64_t(start[first]) + unscale(r.centre_i);
    const int64_t cs = int64_t(start[second]) + unscale(r.centre_j);
    const int16_t lo = first < second ? first : second, hi = first < second ? second : first;
    put_word(t, " CENTRE");
    for (int16_t a : {lo, hi}) {
      const int64_t c = a == first ? cf : cs;
      const char axis_text[2] = {' ', axis_names[a]};
      put_chars(t, axis_text, 2);
      const int16_t decimals = decimals_of(a, in_mm);
      put_fixed(t, shown_value(c, a, x_diameter), decimals);
      put_word(t, "/");
      put_fixed(t, shown_value(c + offsets[a], a, x_diameter), decimals);
    }
    put_word(t, " R");
    // A radius is never a diameter: tenths only.
    const int64_t radius = unscale(r.radius);
    put_fixed(t, lathe_tenths_axis(first) ? radius * 10 : radius, decimals_of(first, in_mm));
    put(t, r.letter == 3 ? " CCW" : " CW");
  }
  // The feed word and the F it stands for, rounded to nearest: F10. is
  // printed F10.0000 however the feed word's counts fall.
  if (r.code != 0 && r.code != 86) {
    put_word(t, " FEED ");
    put_integer(t, r.feed);
    int64_t f = 0;
    int16_t decimals = in_mm ? 3 : 4;
    if (per_revolution_feed(r)) {
      // LATHE: the feed ratio is F per revolution over the spindle's steps a
      // turn (8.24 fixed point); printed with two decimals more, as the
      // finest F word (a thread lead, an E feed) is written.
      f = per_revolution_f(r);
      decimals = int16_t(decimals + 2);
    } else if (r.value != 0) {
      f = rounded_quotient(int64_t(r.feed) * r.length_2, r.value);
    } else {
      f = map_counts_to_units(MAP_INTERPRETER, r.feed, AXIS_X);
    }
    // The feed word is a whole number of counts a time step, so the rate it
    // stands for misses the programmed F by a hair (F20. gives 19.9999 or
    // 20.0016 by the move's length): within a thousandth of it, the
    // programmed F is the rate printed.
    if (!per_revolution_feed(r) && programmed_f > 0) {
      const int64_t miss = f > programmed_f ? f - programmed_f : programmed_f - f;
      if (miss * 1000 <= int64_t(programmed_f) + 1000) f = programmed_f;
    }
    put_word(t, " F");
    put_fixed(t, f, decimals);
  }
#ifndef ZELK_MILL
  // The lathe's marks: feed per revolution, a spindle-synchronised start with
  // its spindle travel (0.001 degree), a machine-coordinate move.
  if (r.marks & MARK_FEED_PER_REV) put_word(t, " PER-REV");
  if (r.marks & MARK_SPINDLE_SYNC_START) {
    put_word(t, " SYNC SPD");
    put_fixed(t, r.spindle_distance, 3);
  }
  if (r.flags & BLOCK_MACHINE) put_word(t, " MACHINE");
  // The turret tool and its offset, two digits each.
  put_word(t, " T");
  put_integer(t, tool / 100, 2);
  put_integer(t, tool % 100, 2);
#else
  put_word(t, " T");
  put_integer(t, tool);
#endif
  *t.at = 0;
  return int16_t(t.at - out);
}

void reset_motion_trace_line_words() {
  for (auto& c : line_cursors) c = line_cursor_rec{};  // line_cursors
}
