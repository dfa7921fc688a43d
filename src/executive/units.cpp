// Axis unit conversion and address-word values (CNC thread). The four
// conversions take the sign off, multiply and divide through mul_div (64-bit
// product, quotient truncated towards zero, 0 for a divisor of 0) and put the
// sign back, so -v converts to exactly the negation of v. The displays'
// conversion rounds to the nearest unit instead, with the same symmetry.
#include "executive/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "interpreter/graphics_view.h"
#include "program/program_memory.h"
#include "screen/format.h"

// LATHE: the largest D word, a cycle's depth of cut (0.0001 in or 0.001 mm) or its pass count.
constexpr int32_t lathe_d_word_maximum = 32767;

const address_limit_rec address_limit_table[26] = {
    {154000001, -154000001},    // A
    {154000001, -154000001},    // B
    {154000001, -154000001},    // C
    {2999, 0},                  // D
    {400000, -400000},          // E
    {450000000, 0},             // F
    {255, 0},                   // G
    {2999, 0},                  // H
    {154000001, -154000001},    // I
    {154000001, -154000001},    // J
    {154000001, -154000001},    // K
    {32767, 0},                 // L
    {199, 0},                   // M
    {99999999, 0},              // N
    {99999, 0},                 // O
    {8388607, 0},               // P
    {10000000, 0},              // Q
    {2147000000, -2147000000},  // R
    {99999, 1},                 // S
    {2999, 1},                  // T
    {83800000, -83800000},      // U
    {83800000, -83800000},      // V
    {83800000, -83800000},      // W
    {154000000, -154000000},    // X
    {154000000, -154000000},    // Y
    {154000000, -154000000},    // Z
};

uint8_t letter_digits(int16_t letter) {
  switch (letter) {
    case 'D': case 'G': case 'H': case 'M': return 2;
    case 'L': case 'O': case 'S': return 5;
    case 'P': return 7;
    case 'N': return 9;
    default: return 0;
  }
}

// Decimal text of value / 10^decimals: sign, integer part, and with decimals a
// point and the fraction; trailing zeros of the fraction are dropped when trim
// is set (the point stays). Returns the length.
// Written digit by digit: the program view formats every word of every line
// it shows, and a formatted print costs several times as much.
static int write_digits(char* out, uint64_t v, int min_digits) {
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0 || n < min_digits);
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

// The text of value with at least width characters, zeros put between the
// minus sign and the digits (the form of "%0*lld"); returns its length.
int16_t write_padded_integer(char* out, int64_t value, int16_t width) {
  int n = 0;
  const bool negative = value < 0;
  // The magnitude taken without negating the value, so the smallest value is
  // written as well.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  if (negative) out[n++] = '-';
  n += write_digits(out + n, magnitude, width - n);
  out[n] = 0;
  return int16_t(n);
}

static int16_t format_decimal(char* out, int32_t value, int decimals, bool trim) {
  int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  int n = 0;
  if (negative) out[n++] = '-';
  n += write_digits(out + n, uint64_t(v / scale), 1);
  if (decimals > 0) {
    out[n++] = '.';
    n += write_digits(out + n, uint64_t(v % scale), decimals);
    out[n] = 0;
    if (trim)
      while (out[n - 1] == '0') out[--n] = 0;
  }
  out[n] = 0;
  return int16_t(n);
}

int16_t format_address_value(char* out, int32_t value, int16_t code, int16_t with_letter) {
  uint8_t cls = letter_class_table[code & 0xFF];
  int16_t letter = token_display_char(code);
  if (int16_t l = long_value_letter(code)) letter = l;
  uint8_t kind = address_letter_kind(letter);
  char* text = out;
  if (with_letter == -1) *text++ = char(letter);
  *text = 0;
  if (long_value_letter(code) != 0) {
    // LATHE F and E with five or six decimals (0x7F: six, 32-bit value),
    // written with all their decimals so the text reads back to the same code.
    int16_t n = format_decimal(text, value, long_value_decimals(code), false);
    if (n > 14) text[n = 14] = 0;
    return n;
  }

  if (cls == 2 && (letter_digits(letter) != 2 || ((letter == 'H' || letter == 'D') && value >= 1000))) cls = 8;
  switch (cls) {
    case 2:  // one-byte integers of D G H M: G00, M03, M100
      return write_padded_integer(text, value % 1000, value > 99 ? 3 : 2);
    case 8: {
      uint8_t digits = letter_digits(letter);
      if (letter == 'O') {
        // A program number is always written with five digits.
        return write_padded_integer(text, int(std::abs(value) % 100000), 5);
      }
      if (digits >= 4 && digits <= 8) {
        // L, S and P are written with all their digits and their sign, so a
        // value of more than five digits reads back as the same value.
        const int16_t n = write_padded_integer(text, value, 1);
        return int16_t(n - (value < 0 ? 1 : 0));
      }
      // LATHE: a T word names the tool and its offset in two digits each
      // (T0303), so it is written with at least four digits.
      if (is_lathe && letter == 'T' && value >= 0)
        return write_padded_integer(text, value, 4);
      // N, T, G, M and D, H of 1000 or more: all digits of the magnitude,
      // the minus sign in front but not counted.
      const int16_t n = write_padded_integer(text, value, 1);
      return int16_t(value < 0 ? n - 1 : n);
    }
    case 16:
    case 32:
      if (letter == 'N') return format_decimal(text, value, 0, false);
      return format_decimal(text, value, cls == 16 ? 3 : 4, true);
    case 50: {
      int decimals = kind == 16 ? 3 : kind == 8 ? 0 : 4;
      // LATHE: metric long P and Q keep their 0.001 value (not times 10).
      if (is_lathe && (letter == 'P' || letter == 'Q') && get_setting(SETTING_DIMENSIONING) == 1) decimals = 3;
      int16_t n = format_decimal(text, value, decimals, kind != 8);
      if (n > 14) text[n = 14] = 0;
      return n;
    }
    default:
      return -1;
  }
}

int16_t clamp_address_value(int32_t* value, int16_t code) {
  code &= 0xFF;
  int16_t letter = int16_t((code & 0x1F) | 0x40);
  int32_t v = *value;
  int32_t low = 0;
  int32_t high = 0;
  if (letter == 'P' && code < 128) {
    low = 0;  // P written with decimals
    high = 8379936;
  } else if (code > 224) {
    bool metric = get_setting(SETTING_DIMENSIONING) == 1;
    if (code == 230) {  // long F: out of range becomes 0
      if (v < 0 || v > 450000000 || (metric && v > 393000000)) {
        *value = 0;
        return -1;
      }
      return 0;
    }
    high = metric ? 393000000 : 154000000;
    low = -high;
  } else if (int16_t l = code < 97 ? code : letter; l >= 'A' && l <= 'Z') {
    low = address_limit_table[l - 'A'].minimum;
    high = address_limit_table[l - 'A'].maximum;
    if constexpr (is_lathe) {
      // The lathe has no cutter offset numbers: D is a cycle's depth or pass
      // count, kept within the 16 bits the cycles read it in; and T0 names
      // no tool (it clears the tool shift).
      if (l == 'D') high = lathe_d_word_maximum;
      if (l == 'T') low = 0;
    }
  } else if (code == '#') {
    low = 1;
    high = 15970;
  } else if (code == '<') {
    low = 1;
    high = 3;
  } else {
    return 0;
  }
  if (v < low) *value = low;
  else if (v > high) *value = high;
  else return 0;
  return -1;
}

// --- axis unit conversion ---

int32_t axis_unit_scale[config_axis_count];

static int32_t ratio_of(int16_t axis) { return get_axis_parameter(KIND_RATIO, axis); }
static bool axis_ok(int16_t axis) { return axis >= 0 && axis < config_axis_count; }

// a x b / c of |value| with the sign of value.
static int32_t signed_mul_div(int32_t value, int32_t b, int32_t c) {
  if (value < 0) return -mul_div(-value, b, c);
  return mul_div(value, b, c);
}

int32_t units_to_counts(int32_t value, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(value, ratio_of(axis), axis_unit_scale[axis]);
}

int32_t counts_to_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(counts, axis_unit_scale[axis], ratio_of(axis));
}

int32_t counts_to_display_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return mul_div_rounded(counts, axis_unit_scale[axis], ratio_of(axis));
}

int32_t counts_to_display_tenth_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return mul_div_rounded(counts, int64_t(axis_unit_scale[axis]) * 10, ratio_of(axis));
}

int32_t distance_from_position(int16_t axis, int32_t counts) {
  if (!axis_ok(axis)) return 0;
  int32_t here = 0;
  if (current_display == DISPLAY_GRAPHICS) here = axis < 10 ? graphics_positions[axis] : 0;
  else if (axis < 10) here = counts_to_units(axis_position_regs[axis][1].load(std::memory_order_relaxed), axis);
  return counts_to_units(counts, axis) - here;
}

int32_t tenth_units_to_counts(int32_t value, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(value, ratio_of(axis), axis_unit_scale[axis] * 10);
}

int32_t counts_to_tenth_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(counts, axis_unit_scale[axis] * 10, ratio_of(axis));
}

int32_t hypot_int(int32_t a, int32_t b) {
  long double x = a, y = b;
  return round_to_int(double(std::sqrt(x * x + y * y)));
}

void reset_unit_words() {
  for (auto& s : axis_unit_scale) s = 0;
}
