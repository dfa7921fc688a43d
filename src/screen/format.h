// Text formatting and the small general routines of the screen framework.
// `format_string` is a printf-style formatter that knows the two text widths:
// when a "%s" argument is a 16-bit text the whole result is a 16-bit text.
// It is type-safe: arguments are carried with their types (no C varargs),
// the control's "%ld" means a 32-bit value, and "%n" is refused. Numbers are
// always written as in the "C" locale. Around it: printing at the text
// cursor, fixed-width fields (cut, padded, right-aligned, centred), rounding,
// hexadecimal and real parsing, unit conversion, trimming and the version
// text. Runs on the CNC thread; owns the format error record.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

extern int32_t format_error_flag;     // -1 after a format error, else 0
extern char format_error_text[128];   // the format of the failing call, cut to fit

inline constexpr int format_narrow_limit = 512;  // bytes of an 8-bit result, 0 included
inline constexpr int format_wide_limit = 1000;   // characters of a 16-bit result after the mark

// One formatter argument with its type.
struct format_arg {
  enum class kind : uint8_t { none, integer, unsigned_integer, real, text, wide_units, pointer };
  kind type = kind::none;
  int64_t integer = 0;
  double real = 0.0;
  const void* pointer = nullptr;

  format_arg() = default;
  template <std::integral T>
  format_arg(T v) : type(std::is_signed_v<T> ? kind::integer : kind::unsigned_integer), integer(int64_t(v)) {}
  template <typename E>
    requires std::is_enum_v<E>
  format_arg(E v) : format_arg(std::underlying_type_t<E>(v)) {}
  format_arg(double v) : type(kind::real), real(v) {}
  format_arg(float v) : type(kind::real), real(v) {}
  format_arg(const char* t) : type(kind::text), pointer(t) {}         // dual text
  format_arg(const char16_t* t) : type(kind::wide_units), pointer(t) {}  // 16-bit units, mark optional
  format_arg(const void* p) : type(kind::pointer), pointer(p) {}
};

// --- the formatter ---
// Formats into out (size bytes). An 8-bit result holds at most
// min(size, 512) bytes with its 0; a 16-bit result (mark, characters, 0 word)
// at most min((size - 4) / 2, 1000) characters. Returns the characters
// written (after the mark for a 16-bit result), -2 when the result was cut
// to the limit, or -1 after a format error (then out holds the format and
// the error record is set).
int32_t format_string_args(char* out, size_t size, const char* format, std::span<const format_arg> args);
// The standard formatted print for 16-bit texts: at most count characters
// and a 0 unit into out. Returns the characters written, -2 when cut, -1 on
// a format error.
int32_t wide_format(char16_t* out, size_t count, const char16_t* format, std::span<const format_arg> args);

template <size_t N, typename... A>
int32_t format_string(char (&out)[N], const char* format, const A&... args) {
  const format_arg list[] = {format_arg(args)..., format_arg()};
  return format_string_args(out, N, format, std::span<const format_arg>(list, sizeof...(A)));
}
template <typename... A>
int32_t format_string_n(char* out, size_t size, const char* format, const A&... args) {
  const format_arg list[] = {format_arg(args)..., format_arg()};
  return format_string_args(out, size, format, std::span<const format_arg>(list, sizeof...(A)));
}

// Formats into a 512-character buffer and writes it at the text cursor with
// put_text; after a format error writes the format itself. Returns 0.
int32_t print_formatted_args(const char* format, std::span<const format_arg> args);
template <typename... A>
int32_t print_formatted(const char* format, const A&... args) {
  const format_arg list[] = {format_arg(args)..., format_arg()};
  return print_formatted_args(format, std::span<const format_arg>(list, sizeof...(A)));
}

// --- fields at the text cursor ---
// Prints text in a field of width cells at (col, row): cut when wider,
// else justified (0 padded, 1 right, 2 centred); attr 0 normal, 1 inverse.
// The cursor ends at (col + width, row). Nothing for a negative col or row.
void print_text_field(const char* text, int16_t width, int16_t col, int16_t row, int16_t attr, int16_t justify);
// Prints text and blank cells up to width cells (a wider text is cut).
void print_text_padded(const char* text, int16_t width);
// In place: right-aligned in width cells (8-bit width at most 158, 16-bit at most 79).
char* align_text_right(char* text, int16_t width);
// In place: centred in width cells (the text is narrower than width).
char* centre_text(char* text, int16_t width);
// Pads to 12 characters (8-bit) or 8 words (16-bit, mark counted) and prints it inverse.
void put_text_inverse_padded(char* text);

// --- texts of the installed language ---
int32_t get_text_byte_size(const char* text);     // bytes of a text, 16-bit ones with mark and 0 word
const char* skip_text_terminator(const char* end);  // to the next piece of a language text
const char* find_char_after_first(const char* text, uint16_t ch);
const char* next_text_char(const char* p);        // next character by the language's width
int16_t text_chars_equal(const char* a, const char* b);  // -1 equal, 0 not
void clear_text_area(int16_t x, int16_t y, int16_t columns, int16_t rows);

// --- general routines (tests return -1 for true, 0 for false) ---
int32_t abs_int(int32_t n);
int16_t abs_short(int16_t n);
int32_t parse_hex_text(const char* text);                 // -1 at a character other than 0-9, A-F
int32_t parse_hex_field(int16_t start, int16_t end);      // of token_text_buffer; -1 over 8 digits
int32_t inch_to_metric_units(int32_t n);                  // 0.0001 in to 0.001 mm, rounded to nearest
int32_t metric_to_inch_units(int32_t n);                  // 0.001 mm to 0.0001 in, rounded to nearest
int32_t clamp_int(int32_t value, int32_t high, int32_t low);
int32_t format_fixed_decimals(int32_t value, char* out, int16_t decimals);  // out holds 41 bytes
int16_t is_not_digit(int16_t ch);
int32_t round_to_int(double x);
int16_t in_range(int32_t value, int32_t low, int32_t high);
int16_t in_range_short(int16_t value, int16_t low, int16_t high);
uint32_t scale_to_unsigned(double x, uint32_t n);
int32_t compare_text_prefix(const char* a, const char* b, int16_t n);
char* copy_string_count(const char* src, char* dst, int16_t n);
char* copy_text_cells(const char* src16, char* dst, int16_t n);
void copy_bytes_counted(const void* src, void* dst, int16_t n);
int16_t find_substring_from(int16_t start, const char* text, const char* part);  // 1-based, 0 none
int16_t get_string_length_bounded(const char* text);
int16_t trim_leading_blanks(char* text);
int16_t get_trimmed_length(const char* text);
int16_t trim_blanks(char* text);
const char* substring_copy(const char* text, int16_t start, int16_t count);  // static result, null when out of text
int16_t scan_next_code_char(int16_t pos, int16_t end, int16_t* out_pos, char* out_char);
int16_t parse_real_text(const char* text, double* out);  // 1 when a number was read
double hypot_length(double a, double b);
int32_t int_sqrt_rounded(int32_t n);
const char* get_version_text();  // "VER M16.01X" (MILL), "VER L09.01X" (LATHE)
void format_unused_hook(int32_t a, int32_t b, int32_t c, int32_t d);  // does nothing

// Puts this area's RAM words back to their values at program start.
void reset_format_words();
