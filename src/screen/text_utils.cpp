// Fixed-width text fields at the text cursor and the control's small general
// routines: rounding, range tests, hexadecimal and real parsing, unit
// conversion, trimming and copying, and the software version text. Runs on
// the CNC thread; holds only the static result of substring_copy.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/settings_access.h"
#include "interpreter/modal_state.h"
#include "program/editor_menus.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

namespace {

// COMMON SWITCH 1 is the first common parameter; bit 22 is ENABLE MACRO.
constexpr int16_t common_switch_1_slot = is_mill ? 460 : 552;
constexpr int32_t enable_macro_bit = 0x400000;

// The mark fills unit 0 of a 16-bit text, which is why the loops over characters in this file
// start at unit 1.
bool marked(const char* text) { return uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF; }

// Cuts a marked text after the characters whose running cells stay within width.
void cut_wide_to_cells(char* text, int32_t width) {
  // A character wider than the room left is dropped whole, so the result can be narrower than
  // width. With width 5 and characters of 2 cells the running total goes 2, 4, then 6 would pass
  // 5: two characters stay and one cell is unused.
  int32_t used = 0;
  size_t i = 1;
  for (char16_t u; (u = get_text_unit(text, i)) != 0; ++i) {
    int32_t c = get_char_cells(u);
    if (used + c > width) break;
    used += c;
  }
  // The loop ends either at the cut or on the existing 0 word, so a text that already fits is left
  // unchanged.
  set_text_unit(text, i, 0);
}

}  // namespace

// --- fields at the text cursor ---

void print_text_field(const char* text, int16_t width, int16_t col, int16_t row, int16_t attr, int16_t justify) {
  // A negative column or row draws nothing and leaves the cursor where it was.
  if (col < 0 || row < 0) return;
  goto_text_cell(col, row);
  // Room for 500 bytes or the mark, 250 characters and the 0 word, and for
  // the padding of the justification, which never goes past these limits.
  alignas(2) char buffer[516];
  bool wide = marked(text);
  int32_t field = width;
  if (wide) {
    size_t i = 0;
    // Unit 0 is copied without the end test because it holds the mark. The limit of 251 units is
    // the mark and 250 characters, which leaves room for the 0 word.
    for (; i < 251 && (i == 0 || get_text_unit(text, i) != 0); ++i) set_text_unit(buffer, i, get_text_unit(text, i));
    set_text_unit(buffer, i, 0);
    if (field > 250) field = 250;
  } else {
    size_t n = std::strlen(text);
    if (n > 500) n = 500;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    if (field > 500) field = 500;
  }
  // A negative width becomes 0, which sends the text through the cutting branch below and empties
  // it.
  if (field < 0) field = 0;
  if (get_text_cells(buffer) >= field) {
    if (wide) cut_wide_to_cells(buffer, field);
    else buffer[field] = 0;
  } else if (justify == 0) {
    // The padding happens in the local buffer, so the caller's text is never changed. A justify
    // value other than 0, 1 or 2 leaves a short text unpadded.
    pad_text_to_width(buffer, int16_t(field));
  } else if (justify == 1) {
    align_text_right(buffer, int16_t(field));
  } else if (justify == 2) {
    centre_text(buffer, int16_t(field));
  }
  // With any other attr nothing is drawn, but the cursor still moves past the field.
  if (attr == 0) put_text(buffer);
  else if (attr == 1) put_text_inverse(buffer);
  // The cursor ends at the full requested width, not at the end of the drawn text, so fields
  // printed one after another keep their columns even when a text is short or was cut.
  goto_text_cell(int16_t(col + width), row);
}

void print_text_padded(const char* text, int16_t width) {
  int32_t cells = get_text_cells(text);
  if (cells > width) {
    if (uint8_t(text[0]) < 127) {
      for (int32_t i = 0; i < width; ++i) put_char(uint8_t(text[i]));
    } else if (marked(text)) {
      // Room for the mark, 639 characters and the 0 word. The copy is needed because the cut
      // writes a terminator and the source is const.
      alignas(2) char buffer[2 * 642];
      size_t i = 0;
      for (; i < 640 && (i == 0 || get_text_unit(text, i) != 0); ++i) set_text_unit(buffer, i, get_text_unit(text, i));
      set_text_unit(buffer, i, 0);
      cut_wide_to_cells(buffer, width);
      put_text(buffer);
    }
    return;
  }
  put_text(text);
  // Starts at the cells already drawn, so a text exactly as wide as the field gets no blanks.
  for (int32_t c = cells; c < width; ++c) put_blank_cell();
}

// Works in place, so the buffer must have room for the padded text and its terminator. Widths are
// held at 158 bytes for 8-bit and 79 cells for 16-bit texts. A text that is too long keeps its
// left end and loses its right.
char* align_text_right(char* text, int16_t width) {
  if (!marked(text)) {
    if (width > 158) width = 158;
    if (width < 0) width = 0;
    int32_t len = int32_t(std::strlen(text));
    if (len > width) {
      text[width] = 0;
      return text;
    }
    // The extra byte carries the terminator along. "12.5" in a width of 8 moves up by 4, then 4
    // blanks fill the front.
    std::memmove(text + (width - len), text, size_t(len) + 1);
    std::memset(text, ' ', size_t(width - len));
    return text;
  }
  if (width > 79) width = 79;
  if (width < 0) width = 0;
  cut_wide_to_cells(text, width);
  int32_t cells = get_text_cells(text);
  if (cells < width) {
    int32_t blanks = width - cells;
    int32_t len = get_wide_text_length(text);
    // Runs from the 0 word at len + 1 downwards because source and target overlap; going upwards
    // would overwrite characters not yet moved.
    for (int32_t i = len + 1; i >= 1; --i) set_text_unit(text, size_t(i + blanks), get_text_unit(text, size_t(i)));
    for (int32_t i = 1; i <= blanks; ++i) set_text_unit(text, size_t(i), u' ');
  }
  return text;
}

// Centres in place and sets no limit of its own: the caller's buffer must hold the padded text and
// its terminator. A text as wide as the field or wider comes back uncut.
char* centre_text(char* text, int16_t width) {
  int32_t cells = get_text_cells(text);
  if (cells >= width) return text;
  // An odd blank goes behind the text: 5 cells in a width of 10 get 2 blanks in front and 3
  // behind.
  int32_t front = (width - cells) / 2;
  int32_t back = width - cells - front;
  if (!marked(text)) {
    int32_t len = int32_t(std::strlen(text));
    std::memmove(text + front, text, size_t(len));
    std::memset(text, ' ', size_t(front));
    std::memset(text + front + len, ' ', size_t(back));
    text[front + len + back] = 0;
    return text;
  }
  int32_t len = get_wide_text_length(text);
  for (int32_t i = len; i >= 1; --i) set_text_unit(text, size_t(i + front), get_text_unit(text, size_t(i)));
  for (int32_t i = 1; i <= front; ++i) set_text_unit(text, size_t(i), u' ');
  size_t end = size_t(1 + front + len);
  for (int32_t i = 0; i < back; ++i) set_text_unit(text, end++, u' ');
  set_text_unit(text, end, 0);
  return text;
}

// Pads the caller's own buffer, to 12 characters for an 8-bit text and 7 after the mark for a
// 16-bit one, so it needs at least 13 or 18 bytes. Longer texts are drawn whole.
void put_text_inverse_padded(char* text) {
  if (marked(text)) {
    size_t end = size_t(get_wide_text_length(text)) + 1;
    for (; end < 8; ++end) set_text_unit(text, end, u' ');
    set_text_unit(text, end, 0);
  } else {
    size_t len = std::strlen(text);
    for (; len < 12; ++len) text[len] = ' ';
    text[len] = 0;
  }
  put_text_inverse(text);
}

// --- texts of the installed language ---

int32_t get_text_byte_size(const char* text) {
  // The 2 added bytes are the mark. The terminator is not counted in either form.
  if (uint8_t(text[0]) >= 128) return 2 * get_wide_text_length(text) + 2;
  return int32_t(std::strlen(text));
}

// The terminator's size, one byte or two, follows the installed language and not the text, so end
// must point at the terminator of a text in that language.
const char* skip_text_terminator(const char* end) { return end + 1 + (is_wide_text_language() ? 1 : 0); }

const char* find_char_after_first(const char* text, uint16_t ch) {
  if (uint8_t(text[0]) >= 128) {
    if (!marked(text)) return nullptr;
    // Two bytes on is the first character, so a search can never match the mark itself.
    return find_wide_char(text + 2, ch);
  }
  if (text[0] == 0) return nullptr;  // nothing after the first byte of an empty text
  return find_char(text + 1, uint16_t(ch & 0xFF));
}

// The 8-bit step stays on the terminator, while the 16-bit step does not test for it, so a loop
// must check for the end before stepping.
const char* next_text_char(const char* p) {
  if (is_wide_text_language()) return p + 2;
  return *p == 0 ? p : p + 1;
}

int16_t text_chars_equal(const char* a, const char* b) {
  if (is_wide_text_language()) return get_text_unit(a, 0) == get_text_unit(b, 0) ? -1 : 0;
  return *a == *b ? -1 : 0;
}

void clear_text_area(int16_t x, int16_t y, int16_t columns, int16_t rows) {
  // The corners are inclusive, hence the - 1. They are computed in 32 bits so that a large column
  // or row count is held at the 16-bit limit instead of wrapping.
  int32_t x1 = int32_t(x) + int32_t(columns) * language_cell_width - 1;
  int32_t y1 = int32_t(y) + int32_t(rows) * text_cell_height - 1;
  if (columns <= 0 || rows <= 0) return;
  clear_area(x, y, int16_t(x1 > INT16_MAX ? INT16_MAX : x1), int16_t(y1 > INT16_MAX ? INT16_MAX : y1));
}

// --- general routines ---

int32_t abs_int(int32_t n) { return n < 0 ? int32_t(0u - uint32_t(n)) : n; }
// -32768 has no positive counterpart in 16 bits and comes back unchanged.
int16_t abs_short(int16_t n) { return n < 0 ? int16_t(-int32_t(n)) : n; }

// Only digits and capital A to F are accepted; anything else gives -1, which is also the value of
// FFFFFFFF. An empty text gives 0. "1F" runs 1, then 1 * 16 + 15 = 31.
int32_t parse_hex_text(const char* text) {
  int32_t len = get_text_length(text);
  bool wide = marked(text);
  uint32_t value = 0;
  for (int32_t i = 0; i < len; ++i) {
    char16_t c = wide ? get_text_unit(text, size_t(i) + 1) : char16_t(uint8_t(text[i]));
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return -1;
    value = value * 16 + d;
  }
  return int32_t(value);
}

int32_t parse_hex_field(int16_t start, int16_t end) {
  if (start < 0) start = 0;
  if (end > token_text_buffer_size) end = token_text_buffer_size;
  // Eight digits fill 32 bits, so a longer field is refused before any digit is read. The end is
  // exclusive, and an empty range gives 0.
  if (end - start > 8) return -1;
  uint32_t value = 0;
  for (int32_t i = start; i < end; ++i) {
    char c = token_text_buffer[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else return -1;
    value = value * 16 + d;
  }
  return int32_t(value);
}

// Mended: both directions round to the nearest unit (halves away from zero)
// instead of truncating. A truncated 0.1234 in became 3.134 mm and came back
// as 0.1233 in, so every DIMENSIONING change took 0.0001 in off nearly every
// offset and setting. Rounded, inch -> mm -> inch gives every value back.
int32_t inch_to_metric_units(int32_t n) { return mul_div_rounded(n, 254, 100); }
int32_t metric_to_inch_units(int32_t n) { return mul_div_rounded(n, 100, 254); }

// The upper limit comes before the lower one in the argument list.
int32_t clamp_int(int32_t value, int32_t high, int32_t low) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

// The value is a count of the last decimal place: 12345 with 4 decimals prints as 1.2345,
// right-aligned in 8 characters. With 0 decimals there is no padding.
int32_t format_fixed_decimals(int32_t value, char* out, int16_t decimals) {
  if (decimals == 0) return format_string_n(out, 41, "%ld", value);
  return format_string_n(out, 41, "%8.*f", int32_t(decimals), double(value) / std::pow(10.0, decimals));
}

int16_t is_not_digit(int16_t ch) { return (ch >= '0' && ch <= '9') ? 0 : -1; }

int32_t round_to_int(double x) {
  double r;
  // The LATHE always rounds exact halves towards zero; the MILL only with the rounding-mode flag set.
  if (is_mill && rounding_mode_flag == 0) {
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  } else {
    // Works on the magnitude and restores the sign afterwards, so both signs behave alike: 2.5
    // gives 2, 2.6 gives 3 and -2.5 gives -2.
    double a = std::fabs(x);
    double n = std::floor(a);
    if (a - n > 0.5) n += 1;
    r = x < 0 ? -n : n;
  }
  // Values beyond 32 bits are held at the limits instead of being undefined.
  if (!(r >= double(INT32_MIN))) return r != r ? 0 : INT32_MIN;
  if (r > double(INT32_MAX)) return INT32_MAX;
  return int32_t(r);
}

int16_t in_range(int32_t value, int32_t low, int32_t high) { return (low <= value && value <= high) ? -1 : 0; }
int16_t in_range_short(int16_t value, int16_t low, int16_t high) { return (low <= value && value <= high) ? -1 : 0; }

uint32_t scale_to_unsigned(double x, uint32_t n) {
  // Written as a negated test so that NaN becomes 0 along with the negative values.
  if (!(x > 0)) x = 0;
  double v = x * double(n);
  if (v > 4294967295.0) v = 4294967295.0;
  v += 0.5;
  return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}

// Whatever n is, unless negative, the comparison runs to the first difference or the common end.
// Bytes compare as signed, so those from 128 up sort before ASCII.
int32_t compare_text_prefix(const char* a, const char* b, int16_t n) {
  if (n < 0) return 0;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) return int32_t(int8_t(a[i])) - int32_t(int8_t(b[i]));
    if (a[i] == 0) return 0;
  }
}

char* copy_text_cells(const char* src16, char* dst, int16_t n) {
  if (!marked(src16)) {
    // An 8-bit source is copied by its bytes up to n characters.
    size_t len = std::strlen(src16);
    // A count of 0 means the whole text; a negative one copies nothing and leaves dst empty.
    if (n != 0 && len > size_t(n > 0 ? n : 0)) len = size_t(n > 0 ? n : 0);
    std::memmove(dst, src16, len);
    dst[len] = 0;
    return dst;
  }
  if (n == 0) return copy_wide_text(dst, src16);
  if (get_text_cells(src16) > n) {
    set_text_unit(dst, 0, wide_text_mark);
    size_t i = 1;
    int32_t used = 0;
    for (char16_t u; (u = get_text_unit(src16, i)) != 0; ++i) {
      int32_t c = get_char_cells(u);
      if (used + c > n) break;
      used += c;
      set_text_unit(dst, i, u);
    }
    set_text_unit(dst, i, 0);
    return dst;
  }
  size_t i = 0;
  for (; i < size_t(n > 0 ? n : 0); ++i) {
    char16_t u = get_text_unit(src16, i);
    if (i > 0 && u == 0) break;
    set_text_unit(dst, i, u);
  }
  set_text_unit(dst, i, 0);
  return dst;
}

char* copy_string_count(const char* src, char* dst, int16_t n) {
  if (uint8_t(src[0]) >= 128) return copy_text_cells(src, dst, n);
  if (n == 0) {
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
  }
  // Exactly n bytes; past the end of the source they are 0, so the source is
  // never read beyond its terminator.
  bool ended = false;
  // Copying "AB" with n 4 writes A, B, 0, 0 and then the closing 0 at dst[4], so dst needs n + 1
  // bytes.
  for (int32_t i = 0; i < n; ++i) {
    char c = ended ? 0 : src[i];
    dst[i] = c;
    if (c == 0) ended = true;
  }
  if (n > 0) dst[n] = 0;
  return dst;
}

void copy_bytes_counted(const void* src, void* dst, int16_t n) {
  if (n > 0) std::memmove(dst, src, size_t(n));
}

// Positions count from 1 and 0 means not found. The result is counted from the beginning of text,
// not from start: "X" in "G01 X1" gives 5 even when the search starts at 2.
int16_t find_substring_from(int16_t start, const char* text, const char* part) {
  if (text == nullptr || part == nullptr) return 0;
  if (start < 1) start = 1;
  size_t len = std::strlen(text), plen = std::strlen(part);
  if (len < size_t(start) || len < plen) return 0;
  const char* found = find_substring(text + start - 1, part);
  if (found == nullptr) return 0;
  return int16_t(found - text + 1);
}

int16_t get_string_length_bounded(const char* text) {
  if (uint8_t(text[0]) >= 128) {
    if (!marked(text)) return 0;
    // A 16-bit text is measured in cells, and the mark's own cells are included.
    int32_t cells = get_char_cells(wide_text_mark);
    for (size_t i = 1; cells < 512; ++i) {
      char16_t u = get_text_unit(text, i);
      if (u == 0) break;
      cells += get_char_cells(u);
    }
    return int16_t(cells);
  }
  size_t n = 0;
  while (n < 512 && text[n] != 0) ++n;
  return int16_t(n);
}

int16_t trim_leading_blanks(char* text) {
  size_t len = std::strlen(text);
  size_t k = 0;
  while (text[k] == ' ') ++k;
  if (k == 0) return int16_t(len);
  // The + 1 moves the terminator too; memmove is needed because the ranges overlap.
  std::memmove(text, text + k, len - k + 1);
  return int16_t(len - k);
}

int16_t get_trimmed_length(const char* text) {
  size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  return int16_t(len);
}

int16_t trim_blanks(char* text) {
  // The end is cut first, so the length returned by the second step is that of the finished text.
  // A text of blanks only becomes empty here.
  text[get_trimmed_length(text)] = 0;
  return trim_leading_blanks(text);
}

const char* substring_copy(const char* text, int16_t start, int16_t count) {
  // Shared by all calls: the next call overwrites the result, so a caller that needs it longer
  // must copy it.
  static char result[81];
  if (text == nullptr || start < 1) return nullptr;
  size_t len = std::strlen(text);
  if (len < size_t(start)) return nullptr;
  if (count > 80) count = 80;
  if (count < 0) count = 0;
  size_t n = 0;
  for (; n < size_t(count) && text[size_t(start) - 1 + n] != 0; ++n) result[n] = text[size_t(start) - 1 + n];
  result[n] = 0;
  return result;
}

int16_t scan_next_code_char(int16_t pos, int16_t end, int16_t* out_pos, char* out_char) {
  const uint8_t* table =
      (get_parameter(common_switch_1_slot) & enable_macro_bit) ? text_char_class_tables[0] : text_char_class_tables[1];
  if (pos < 0) pos = 0;
  if (end > token_text_buffer_size) end = token_text_buffer_size;
  int16_t skipped = 0;
  while (pos < end) {
    char c = token_text_buffer[pos++];
    // The class table is indexed by the character code with its top bit flipped, so 'A' (0x41) is
    // found at 0xC1. Characters of class 1 are passed over and counted.
    if (table[uint8_t(c) ^ 0x80] == 1) {
      ++skipped;
      continue;
    }
    if (c == ':') {
      c = 'O';
      // The buffer is changed as well as the returned character, so later reads of this place also
      // see the letter O.
      token_text_buffer[pos - 1] = 'O';
    }
    *out_char = c;
    *out_pos = skipped;
    return -1;
  }
  *out_pos = 0;
  return 0;
}

// Returns 1 for a number, 0 for a text that does not start with one or is too long, and -1 for an
// empty text; out is written only with 1. Characters after the number are ignored.
int16_t parse_real_text(const char* text, double* out) {
  size_t len = std::strlen(text);
  if (len >= 254) return 0;
  char buffer[256];
  std::memcpy(buffer, text, len + 1);
  trim_blanks(buffer);
  // A text of blanks only reads as 0, unlike an empty one.
  if (buffer[0] == 0) {
    if (len == 0) return -1;  // the scan meets the end of the text
    std::strcpy(buffer, "0");
  }
  // The number is read as the "C" locale reads it, whatever the process locale.
  const char* p = buffer;
  while (*p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // from_chars does not accept a leading plus, so the sign is taken off here and applied at the
  // end.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double v = 0;
  auto r = std::from_chars(p, buffer + std::strlen(buffer), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small a number reads as 0, too large a one as infinity, as the scan gives.
    const char* e = std::strpbrk(p, "eE");
    // from_chars leaves v unset on a range error, so the exponent's sign decides: 1e-400 gives 0
    // and 1e400 infinity. The test against r.ptr ignores an e that stands after the number.
    v = (e != nullptr && e < r.ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
  }
  else if (r.ec != std::errc()) return 0;
  *out = negative ? -v : v;
  return 1;
}

double hypot_length(double a, double b) { return std::sqrt(a * a + b * b); }

// A negative n gives 0 instead of NaN. The root of 8, about 2.83, gives 3.
int32_t int_sqrt_rounded(int32_t n) { return n < 0 ? 0 : round_to_int(std::sqrt(double(n))); }

const char* get_version_text() { return is_mill ? "VER M16.01X" : "VER L09.01X"; }

void format_unused_hook(int32_t, int32_t, int32_t, int32_t) {}
