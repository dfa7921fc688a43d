// The trace line writer against the one it replaced (kept below as it was,
// with the line counted from the program start): the same bytes for records
// of every field form, in inch and metric, X on the radius and the diameter
// (LATHE), and cut short by small buffers.
#include "moves_support.h"

#include <cstdlib>
#include <string>

#include "config.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "interpreter/motion_trace.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"

namespace old_trace {

constexpr char axis_names[10] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W', 'T'};

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool rotary(int16_t axis) { return axis == AXIS_A || axis == AXIS_B || axis == AXIS_C || axis == AXIS_T; }
// LATHE: X and Z are printed in tenths of the axis unit, one decimal more, so
// a diameter (twice the radius target) and a tenths value stay exact.
bool lathe_tenths_axis(int16_t axis) { return is_lathe && (axis == AXIS_X || axis == AXIS_Z); }
// Decimals of an axis's units.
int16_t decimals_of(int16_t axis) {
  return int16_t((rotary(axis) || metric() ? 3 : 4) + (lathe_tenths_axis(axis) ? 1 : 0));
}
// The printed value of an axis position (axis unit): LATHE X and Z in tenths,
// X doubled where its axis is programmed on the diameter.
int64_t shown_value(int64_t v, int16_t axis) {
  if (!lathe_tenths_axis(axis)) return v;
  if (axis == AXIS_X && (axis_switches(AXIS_X) & LSW_DIAMETER_PRG)) v *= 2;
  return v * 10;
}

// Appends text at out[*n], keeping the zero end within size.
void put(char* out, int16_t size, int16_t* n, const char* text) {
  while (*text && *n < size - 1) out[(*n)++] = *text++;
  out[*n] = 0;
}

// The decimal digits of value, zero-padded as printf's %0*lld pads them
// (the sign counts in the width). A trace line carries a dozen numbers and
// is written for every move of a run: no formatted print here.
void put_integer(char* out, int16_t size, int16_t* n, long long value, int16_t width = 0) {
  char digits[24];
  int16_t count = 0;
  const bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char text[48];
  int16_t length = 0;
  if (negative) text[length++] = '-';
  for (int16_t pad = int16_t(width - count - (negative ? 1 : 0)); pad > 0 && length < 24; --pad) text[length++] = '0';
  while (count > 0) text[length++] = digits[--count];
  text[length] = 0;
  put(out, size, n, text);
}

// value / 10^decimals, exactly: the whole part, a point and decimals digits.
void put_fixed(char* out, int16_t size, int16_t* n, int64_t value, int16_t decimals) {
  unsigned long long scale = 1;
  for (int16_t i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = value < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  if (negative) put(out, size, n, "-");
  put_integer(out, size, n, static_cast<long long>(magnitude / scale));
  put(out, size, n, ".");
  if (decimals > 0) put_integer(out, size, n, static_cast<long long>(magnitude % scale), decimals);
}

// The line of the block at target, counted from the program start.
int32_t line_of_block(int16_t index, int32_t target) {
  const int32_t start = program_offsets[index];
  if (start < 0) return 0;
  int32_t count = 1;
  for (int32_t pos = start; program_memory[pos] == '@'; ++count) {
    if (pos == target) return count;
    if (pos > target) return 0;
    const uint8_t length = program_memory[pos + 1];
    if (length < 4) return 0;
    pos += length;
  }
  return 0;
}

// The N number of the block at position (-1 none).
int32_t n_number_of_block(int32_t position) {
  for (int32_t at = position; at >= 0 && program_memory[at] != ';' && program_memory[at] != 0;
       at = next_item(program_memory, at))
    if (token_letter(program_memory[at]) == 'N') return get_item_value(program_memory + at, program_memory[at]);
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

int16_t format_motion_trace(char* out, int16_t size, const motion_block_rec& r, int32_t number,
                            const int32_t* start, const int32_t* offsets, int16_t tool, int32_t programmed_f,
                            int32_t dnc_program) {
  const char* name = r.letter == 'E' ? nullptr : move_name(r);
  if (size < 1) return -1;
  out[0] = 0;
  if (!name) return -1;
  int16_t n = 0;
  int32_t line, n_number;
  put_integer(out, size, &n, number);
  if ((r.source_flags & source_from_device_mask) == source_from_device) {
    // A block of a device file: the file offset of its line.
    put(out, size, &n, " FILE@");
    put_integer(out, size, &n, r.memory_position);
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
    if (!dnc && r.program_index == 0 && program == mdi_program_number) put(out, size, &n, " MDI");
    else if (program < 0) put(out, size, &n, " O-");
    else {
      put(out, size, &n, " O");
      put_integer(out, size, &n, program, 5);
    }
    put(out, size, &n, " L");
    put_integer(out, size, &n, line);
    if (n_number >= 0) {
      put(out, size, &n, " N");
      put_integer(out, size, &n, n_number);
    }
  }
  put(out, size, &n, " ");
  put(out, size, &n, name);
  const int16_t first = axis_of_kind(r, 4), second = axis_of_kind(r, 5);
  const bool arc = r.code == 2 && first >= 0 && second >= 0;
  if (arc) {
    put(out, size, &n, " ");
    put(out, size, &n, plane_of(first, second));
  }
  // Each moving axis: machine / work.
  for (int16_t a = 0; a < 10; ++a) {
    if (r.kind[a] <= 0) continue;
    const char axis_text[3] = {' ', axis_names[a], 0};
    put(out, size, &n, axis_text);
    put_fixed(out, size, &n, shown_value(r.target[a], a), decimals_of(a));
    put(out, size, &n, "/");
    put_fixed(out, size, &n, shown_value(int64_t(r.target[a]) + offsets[a], a), decimals_of(a));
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
    put(out, size, &n, " CENTRE");
    for (int16_t a : {lo, hi}) {
      const int64_t c = a == first ? cf : cs;
      const char axis_text[3] = {' ', axis_names[a], 0};
      put(out, size, &n, axis_text);
      put_fixed(out, size, &n, shown_value(c, a), decimals_of(a));
      put(out, size, &n, "/");
      put_fixed(out, size, &n, shown_value(c + offsets[a], a), decimals_of(a));
    }
    put(out, size, &n, " R");
    // A radius is never a diameter: tenths only.
    const int64_t radius = unscale(r.radius);
    put_fixed(out, size, &n, lathe_tenths_axis(first) ? radius * 10 : radius, decimals_of(first));
    put(out, size, &n, r.letter == 3 ? " CCW" : " CW");
  }
  // The feed word and the F it stands for, rounded to nearest: F10. is
  // printed F10.0000 however the feed word's counts fall.
  if (r.code != 0 && r.code != 86) {
    put(out, size, &n, " FEED ");
    put_integer(out, size, &n, r.feed);
    int64_t f = 0;
    int16_t decimals = metric() ? 3 : 4;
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
    put(out, size, &n, " F");
    put_fixed(out, size, &n, f, decimals);
  }
#ifndef ZELK_MILL
  // The lathe's marks: feed per revolution, a spindle-synchronised start with
  // its spindle travel (0.001 degree), a machine-coordinate move.
  if (r.marks & MARK_FEED_PER_REV) put(out, size, &n, " PER-REV");
  if (r.marks & MARK_SPINDLE_SYNC_START) {
    put(out, size, &n, " SYNC SPD");
    put_fixed(out, size, &n, r.spindle_distance, 3);
  }
  if (r.flags & BLOCK_MACHINE) put(out, size, &n, " MACHINE");
  // The turret tool and its offset, two digits each.
  put(out, size, &n, " T");
  put_integer(out, size, &n, tool / 100, 2);
  put_integer(out, size, &n, tool % 100, 2);
#else
  put(out, size, &n, " T");
  put_integer(out, size, &n, tool);
#endif
  return n;
}

}  // namespace old_trace

namespace {

using MotionTraceFormat = moves_test;

// Blocks of O1000 at block_at, N numbers of each stored form; their offsets.
std::vector<int32_t> place_blocks(int32_t at) {
  const char* lines[] = {"G00 X1.", "N7 G01 X1.", "N123456 G01 Z2.", "G01 N99999999 X1."};
  std::vector<int32_t> blocks;
  for (const char* line : lines) {
    const int16_t size = int16_t(std::strlen(line));
    std::memcpy(token_text_buffer, line, size_t(size));
    const int16_t n = tokenize_block_text(size);
    EXPECT_GT(n, 0) << line;
    uint8_t* p = program_memory + at;
    const int16_t length = int16_t(n + 4);
    p[0] = '@';
    p[1] = uint8_t(length);
    std::memcpy(p + 2, block_line_buffer, size_t(n));
    p[length - 2] = ';';
    p[length - 1] = uint8_t(length);
    blocks.push_back(at);
    at += length;
  }
  program_memory[at] = program_memory[at + 1] = 0;
  program_offsets[1] = blocks.front();
  program_numbers[1] = 1000;
  program_offsets[2] = blocks.front();
  program_numbers[2] = 7;
  memory_used_end = at + 2;
  return blocks;
}

TEST_F(MotionTraceFormat, SameLinesAsTheWriterItReplaced) {
  const std::vector<int32_t> blocks = place_blocks(block_at);
  program_numbers[0] = mdi_program_number;
  program_offsets[0] = blocks.front();
  // {code, letter, axis kinds (X Y Z A B C U V W T), flags}
  struct shape {
    int16_t code, letter;
    int16_t kind[10];
    int16_t flags;
  };
  const shape shapes[] = {
      {0, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},       // rapid of X
      {1, 0, {3, 3, 3, 0, 0, 0, 0, 0, 0, 0}, 0},       // line of X Y Z
      {1, 0, {0, 0, 2, 2, 2, 2, 2, 2, 2, 2}, BLOCK_TAP},  // every other axis, a tap
      {2, 2, {4, 0, 5, 0, 0, 0, 0, 0, 0, 0}, 0},       // arc X Z clockwise
      {2, 3, {5, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0},       // arc Y X counter-clockwise
      {2, 3, {0, 4, 5, 0, 0, 0, 0, 0, 0, 0}, BLOCK_MACHINE},  // arc Y Z
      {2, 2, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},       // an arc record without its second axis
      {17, 0, {3, 0, 3, 0, 0, 0, 0, 0, 0, 0}, 0},
      {18, 0, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, 0},
      {85, 0, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, 0},
      {86, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {88, 0, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 0},
      {218, 0, {2, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {5, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},       // no move: no line
  };
  const int32_t values[] = {0, 1, -1, 9, -10, 12345, -12345, 99999, 100000, -987654321, 2147483647};
  // {program index, memory position (an index of blocks, -1 none), source flags, DNC program}
  struct source {
    int16_t program_index;
    int16_t block;
    int16_t source_flags;
    int32_t dnc;
  };
  const source sources[] = {
      {-1, -1, 0, not_a_dnc_block}, {1, 0, 0, not_a_dnc_block}, {1, 1, 0, not_a_dnc_block},
      {2, 2, 0, not_a_dnc_block},   {0, 1, 0, not_a_dnc_block}, {1, 1, source_from_device, not_a_dnc_block},
      {1, 1, 0, 1234},              {1, 2, 0, -1},              {40, 0, 0, not_a_dnc_block},
      {1, 3, 0, not_a_dnc_block},
  };
  const int16_t tools[] = {0, 1, 99, 305, 1212, 9999};
  const int32_t programmed[] = {0, 100000, 5};
  int cases = 0;
  for (int16_t units = 0; units < 4; ++units) {
    set_metric((units & 1) != 0);
    if constexpr (is_lathe) {
      set_axis_parameter(KIND_SWITCHES, AXIS_X, (units & 2) ? LSW_DIAMETER_PRG : 0);
    }
    for (size_t s = 0; s < std::size(shapes); ++s) {
      for (size_t v = 0; v < std::size(values); ++v) {
        motion_block_rec r{};
        r.code = shapes[s].code;
        r.letter = shapes[s].letter;
        r.flags = shapes[s].flags;
        const int32_t value = values[v];
        const int32_t other = values[(v + 3) % std::size(values)];
        for (int16_t a = 0; a < 10; ++a) {
          r.kind[a] = shapes[s].kind[a];
          r.target[a] = (a & 1) ? other : value;
        }
        r.centre_i = other / 3;
        r.centre_j = -value / 7;
        r.radius = value / 2;
        r.cos = v % 3 == 0 ? 0 : value;
        r.sin = other;
        r.value = int32_t(v % 4 == 0 ? 0 : 1000 + v);
        r.length_2 = other % 100000;
        r.feed = value % 1000000;
#ifndef ZELK_MILL
        r.marks = int16_t((v & 1 ? MARK_FEED_PER_REV : 0) | (v & 2 ? MARK_SPINDLE_SYNC_START : 0));
        r.spindle_distance = -other;
        r.feed_scale = value;
#endif
        const source& from = sources[(s + v) % std::size(sources)];
        r.program_index = from.program_index;
        r.memory_position = from.block < 0 ? -1 : blocks[size_t(from.block)];
        r.source_flags = from.source_flags;
        int32_t start[10], offsets[10];
        for (int16_t a = 0; a < 10; ++a) {
          start[a] = a * 1111 - value / 5;
          offsets[a] = (a & 1) ? -other / 9 : 25400 * a;
        }
        const int16_t tool = tools[(s + v + size_t(units)) % std::size(tools)];
        const int32_t f = programmed[v % std::size(programmed)];
        for (int16_t size : {int16_t(512), int16_t(1), int16_t(2), int16_t(11), int16_t(37), int16_t(80)}) {
          char expected[512], line[512];
          std::memset(expected, '?', sizeof expected);
          std::memset(line, '!', sizeof line);
          const int16_t want = old_trace::format_motion_trace(expected, size, r, int32_t(v * 977), start, offsets,
                                                              tool, f, from.dnc);
          const int16_t got = format_motion_trace(line, size, r, int32_t(v * 977), start, offsets, tool, f, from.dnc);
          ASSERT_EQ(got, want) << "shape " << s << " value " << value << " size " << size;
          if (want >= 0) {
            ASSERT_STREQ(line, expected) << "shape " << s << " value " << value << " size " << size;
          }
          ++cases;
        }
      }
    }
  }
  EXPECT_GT(cases, 3000);
}

}  // namespace

