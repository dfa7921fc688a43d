// The control's formatter and the routines that print formatted texts at the
// text cursor. Runs on the CNC thread. Owns the format error record.
//
// The formatter carries every argument with its type, so a conversion can
// never read an argument of another size: "%ld" and "%d" print 32-bit values
// as the control's own 32-bit longs did, "%hd" 16-bit and "%lld" 64-bit
// ones; a conversion whose argument has the wrong kind, a missing argument
// and "%n" are format errors. Numbers never depend on the process locale.
#include "screen/format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "screen/dual_text.h"
#include "screen/graphics_driver.h"

int32_t format_error_flag;
char format_error_text[128];

namespace {

// Output of one formatting run: 8-bit bytes or 16-bit units, with a limit.
struct sink {
  char* narrow = nullptr;    // 8-bit output, or
  char16_t* wide = nullptr;  // 16-bit output (units written byte-wise)
  char* wide_bytes = nullptr;
  size_t capacity = 0;       // characters before the terminator
  size_t count = 0;
  bool cut = false;

  void put(char16_t c) {
    if (count >= capacity) {
      cut = true;
      return;
    }
    if (narrow) narrow[count] = char(c);
    else if (wide) wide[count] = c;
    else set_text_unit(wide_bytes, count, c);
    ++count;
  }
  void terminate() {
    if (narrow) narrow[count] = 0;
    else if (wide) wide[count] = 0;
    else set_text_unit(wide_bytes, count, 0);
  }
  bool is_wide() const { return narrow == nullptr; }
};

// A format as a sequence of units: 8-bit (bytes taken unsigned), or 16-bit.
struct format_source {
  const char* bytes = nullptr;       // 8-bit format
  const char* wide_bytes = nullptr;  // marked 16-bit format (mark skipped)
  const char16_t* units = nullptr;   // 16-bit units
  char16_t at(size_t i) const {
    if (bytes) return char16_t(uint8_t(bytes[i]));
    if (wide_bytes) return get_text_unit(wide_bytes, i + 1);
    return units[i];
  }
};

struct conversion {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int32_t width = 0;
  int32_t precision = -1;
  int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll (and j, z, t, q, I64)
  char16_t letter = 0;
};

bool is_integer_kind(const format_arg& a) {
  return a.type == format_arg::kind::integer || a.type == format_arg::kind::unsigned_integer;
}

bool is_text_kind(const format_arg& a) {
  return a.type == format_arg::kind::text || a.type == format_arg::kind::wide_units;
}

// True for a text argument that makes the result 16-bit.
bool is_wide_argument(const format_arg& a) {
  if (a.type == format_arg::kind::wide_units) return a.pointer != nullptr;
  if (a.type != format_arg::kind::text || a.pointer == nullptr) return false;
  const char* t = static_cast<const char*>(a.pointer);
  return uint8_t(t[0]) == 0xFE && uint8_t(t[1]) == 0xFF;
}

// A text that starts with the first mark byte but not the second.
bool is_malformed_argument(const format_arg& a) {
  if (a.type != format_arg::kind::text || a.pointer == nullptr) return false;
  const char* t = static_cast<const char*>(a.pointer);
  return uint8_t(t[0]) == 0xFE && uint8_t(t[1]) != 0xFF;
}

void pad(sink& out, int32_t n, char16_t c) {
  for (int32_t i = 0; i < n; ++i) out.put(c);
}

// Writes a number's sign/prefix and digits into a field.
void put_number_field(sink& out, const conversion& cv, const char* prefix, const char* digits, size_t ndigits,
                      bool zero_pad_allowed) {
  size_t nprefix = std::strlen(prefix);
  int32_t len = int32_t(nprefix + ndigits);
  int32_t fill = cv.width > len ? cv.width - len : 0;
  if (!cv.left && !(cv.zero && zero_pad_allowed)) pad(out, fill, u' ');
  for (size_t i = 0; i < nprefix; ++i) out.put(char16_t(uint8_t(prefix[i])));
  if (!cv.left && cv.zero && zero_pad_allowed) pad(out, fill, u'0');
  for (size_t i = 0; i < ndigits; ++i) out.put(char16_t(uint8_t(digits[i])));
  if (cv.left) pad(out, fill, u' ');
}

void put_integer(sink& out, const conversion& cv, const format_arg& a) {
  bool is_signed = cv.letter == u'd' || cv.letter == u'i' || cv.letter == u'D';
  uint64_t magnitude = 0;
  bool negative = false;
  int64_t v = a.integer;
  // The length decides the width of the value, as the control's 32-bit longs did.
  if (is_signed) {
    int64_t s = cv.length <= -2 ? int64_t(int8_t(v)) : cv.length == -1 ? int64_t(int16_t(v))
              : cv.length >= 2  ? v : int64_t(int32_t(v));
    negative = s < 0;
    magnitude = negative ? uint64_t(0) - uint64_t(s) : uint64_t(s);
  } else {
    uint64_t u = uint64_t(v);
    magnitude = cv.length <= -2 ? uint64_t(uint8_t(u)) : cv.length == -1 ? uint64_t(uint16_t(u))
              : cv.length >= 2  ? u : uint64_t(uint32_t(u));
  }
  unsigned base = (cv.letter == u'o') ? 8 : (cv.letter == u'x' || cv.letter == u'X') ? 16 : 10;
  const char* digit_set = cv.letter == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char rev[32];
  size_t n = 0;
  for (uint64_t m = magnitude; m != 0; m /= base) rev[n++] = digit_set[m % base];
  char digits[96];
  size_t nd = 0;
  int32_t min_digits = cv.precision >= 0 ? cv.precision : 1;
  if (min_digits > 64) min_digits = 64;
  if (base == 8 && cv.alt && (n == 0 || int32_t(n) >= min_digits)) min_digits = int32_t(n) + 1;
  for (int32_t i = int32_t(n); i < min_digits; ++i) digits[nd++] = '0';
  while (n > 0) digits[nd++] = rev[--n];
  const char* prefix = "";
  if (is_signed) prefix = negative ? "-" : cv.plus ? "+" : cv.space ? " " : "";
  else if (base == 16 && cv.alt && magnitude != 0) prefix = cv.letter == u'X' ? "0X" : "0x";
  put_number_field(out, cv, prefix, digits, nd, cv.precision < 0);
}

void put_real(sink& out, const conversion& cv, double value) {
  char buf[400];
  char16_t l = cv.letter;
  bool upper = l == u'E' || l == u'G' || l == u'F' || l == u'A';
  int precision = cv.precision < 0 ? 6 : cv.precision > 100 ? 100 : cv.precision;
  bool negative = std::signbit(value);
  double magnitude = negative ? -value : value;
  std::to_chars_result r;
  char* end = buf + sizeof buf;
  if (magnitude != magnitude) {
    r = {std::strcpy(buf, "nan") + 3, std::errc()};
  } else if (l == u'e' || l == u'E') {
    r = std::to_chars(buf, end, magnitude, std::chars_format::scientific, precision);
  } else if (l == u'g' || l == u'G') {
    r = std::to_chars(buf, end, magnitude, std::chars_format::general, precision == 0 ? 1 : precision);
  } else if (l == u'a' || l == u'A') {
    r = cv.precision < 0 ? std::to_chars(buf, end, magnitude, std::chars_format::hex)
                         : std::to_chars(buf, end, magnitude, std::chars_format::hex, precision);
  } else {
    r = std::to_chars(buf, end, magnitude, std::chars_format::fixed, precision);
  }
  if (r.ec != std::errc()) r.ptr = std::strcpy(buf, "0") + 1;
  size_t n = size_t(r.ptr - buf);
  if (upper)
    for (size_t i = 0; i < n; ++i)
      if (buf[i] >= 'a' && buf[i] <= 'z') buf[i] = char(buf[i] - 32);
  const char* prefix = negative ? "-" : cv.plus ? "+" : cv.space ? " " : "";
  char full_prefix[4];
  if (l == u'a' || l == u'A') {
    std::strcpy(full_prefix, prefix);
    std::strcat(full_prefix, upper ? "0X" : "0x");
    prefix = full_prefix;
  }
  bool finite = magnitude == magnitude && magnitude <= 1.7976931348623157e308;
  put_number_field(out, cv, prefix, buf, n, finite);
}

// Text argument: 8-bit bytes (zero-extended in a 16-bit result) or 16-bit
// units after an optional mark; at most `precision` characters.
void put_text_argument(sink& out, const conversion& cv, const format_arg& a) {
  const char* t = static_cast<const char*>(a.pointer);
  if (t == nullptr) t = "(null)";
  int32_t limit = cv.precision >= 0 ? cv.precision : INT32_MAX;
  int32_t len = 0;
  bool wide = is_wide_argument(a);
  size_t first = 0;
  const char16_t* units = a.type == format_arg::kind::wide_units ? static_cast<const char16_t*>(a.pointer) : nullptr;
  auto unit_at = [&](size_t i) -> char16_t { return units ? units[i] : get_text_unit(t, i); };
  if (wide) {
    if (unit_at(0) == wide_text_mark) first = 1;
    while (len < limit && unit_at(first + size_t(len)) != 0) ++len;
  } else {
    while (len < limit && t[len] != 0) ++len;
  }
  int32_t fill = cv.width > len ? cv.width - len : 0;
  if (!cv.left) pad(out, fill, u' ');
  for (int32_t i = 0; i < len; ++i)
    out.put(wide ? unit_at(first + size_t(i)) : char16_t(uint8_t(t[i])));
  if (cv.left) pad(out, fill, u' ');
}

// Reads one conversion specification at f[i] (after the '%'); takes '*'
// arguments as it goes. Returns false when an argument is missing or wrong.
bool read_conversion(const format_source& f, size_t& i, conversion& cv, std::span<const format_arg> args,
                     size_t& next_arg) {
  for (;; ++i) {
    char16_t c = f.at(i);
    if (c == u'-') cv.left = true;
    else if (c == u'+') cv.plus = true;
    else if (c == u' ') cv.space = true;
    else if (c == u'0') cv.zero = true;
    else if (c == u'#') cv.alt = true;
    else break;
  }
  auto star = [&](int32_t& v) {
    if (next_arg >= args.size() || !is_integer_kind(args[next_arg])) return false;
    v = int32_t(args[next_arg++].integer);
    return true;
  };
  if (f.at(i) == u'*') {
    ++i;
    if (!star(cv.width)) return false;
    if (cv.width < 0) {
      cv.left = true;
      cv.width = cv.width == INT32_MIN ? INT32_MAX : -cv.width;
    }
  } else {
    while (f.at(i) >= u'0' && f.at(i) <= u'9') {
      if (cv.width < 100000) cv.width = cv.width * 10 + (f.at(i) - u'0');
      ++i;
    }
  }
  if (f.at(i) == u'.') {
    ++i;
    cv.precision = 0;
    if (f.at(i) == u'*') {
      ++i;
      if (!star(cv.precision)) return false;
      if (cv.precision < 0) cv.precision = -1;
    } else {
      while (f.at(i) >= u'0' && f.at(i) <= u'9') {
        if (cv.precision < 100000) cv.precision = cv.precision * 10 + (f.at(i) - u'0');
        ++i;
      }
    }
  }
  for (;;) {
    char16_t c = f.at(i);
    if (c == u'h') cv.length = cv.length == -1 ? -2 : -1;
    else if (c == u'l') cv.length = cv.length == 1 ? 2 : 1;
    else if (c == u'j' || c == u'z' || c == u't' || c == u'q' || c == u'L') cv.length = 2;
    else if (c == u'w') cv.length = 1;
    else if (c == u'I' && f.at(i + 1) == u'6' && f.at(i + 2) == u'4') cv.length = 2, i += 2;
    else break;
    ++i;
  }
  cv.letter = f.at(i);
  if (cv.letter != 0) ++i;
  return true;
}

// The common engine: false after a format error.
bool run_format(sink& out, const format_source& f, std::span<const format_arg> args) {
  size_t next_arg = 0;
  for (size_t i = 0;;) {
    char16_t c = f.at(i);
    if (c == 0) break;
    if (c != u'%') {
      out.put(c);
      ++i;
      continue;
    }
    size_t spec_start = i++;
    if (f.at(i) == u'%') {
      out.put(u'%');
      ++i;
      continue;
    }
    conversion cv;
    if (!read_conversion(f, i, cv, args, next_arg)) return false;
    const format_arg* a = next_arg < args.size() ? &args[next_arg] : nullptr;
    switch (cv.letter) {
      case u'd': case u'i': case u'D': case u'u': case u'o': case u'x': case u'X':
        if (!a || !is_integer_kind(*a)) return false;
        ++next_arg;
        put_integer(out, cv, *a);
        break;
      case u'c': case u'C': {
        if (!a || !is_integer_kind(*a)) return false;
        ++next_arg;
        char16_t ch = out.is_wide() ? char16_t(a->integer) : char16_t(uint8_t(a->integer));
        int32_t fill = cv.width > 1 ? cv.width - 1 : 0;
        if (!cv.left) pad(out, fill, u' ');
        out.put(ch);
        if (cv.left) pad(out, fill, u' ');
        break;
      }
      case u's': case u'S':
        if (!a || !is_text_kind(*a)) return false;
        ++next_arg;
        put_text_argument(out, cv, *a);
        break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        if (!a || !(a->type == format_arg::kind::real || is_integer_kind(*a))) return false;
        ++next_arg;
        put_real(out, cv, a->type == format_arg::kind::real ? a->real : double(a->integer));
        break;
      case u'p': {
        if (!a || a->type != format_arg::kind::pointer) return false;
        ++next_arg;
        conversion hex = cv;
        hex.letter = u'x';
        hex.alt = true;
        hex.length = 2;
        format_arg v(uint64_t(reinterpret_cast<uintptr_t>(a->pointer)));
        put_integer(out, hex, v);
        break;
      }
      case u'n':
        return false;  // refused: a format must never write through an argument
      default:
        // An unknown conversion is written as it stands.
        for (size_t k = spec_start; k < i; ++k) out.put(f.at(k));
        break;
    }
  }
  out.terminate();
  return true;
}

// Result of a run that went through: the count, or -2 when the output was cut.
int32_t count_result(const sink& s) { return s.cut ? -2 : int32_t(s.count); }

void record_format_error(char* out, size_t size, const char* format) {
  format_error_flag = 0;
  size_t n = 0;
  if (is_wide_text(format)) {
    // A 16-bit format is kept as its low bytes for the debug display.
    for (size_t i = 1; n + 1 < sizeof format_error_text && get_text_unit(format, i) != 0; ++i)
      format_error_text[n++] = char(get_text_unit(format, i));
  } else {
    while (n + 1 < sizeof format_error_text && format[n] != 0) format_error_text[n] = format[n], ++n;
  }
  format_error_text[n] = 0;
  format_error_flag = -1;
  // The output receives the format unchanged, cut to the destination.
  if (size == 0) return;
  if (is_wide_text(format)) {
    size_t units = size / 2;
    size_t k = 0;
    for (; k + 1 < units && get_text_unit(format, k) != 0; ++k) set_text_unit(out, k, get_text_unit(format, k));
    if (units > 0) set_text_unit(out, k, 0);
    else out[0] = 0;
  } else {
    size_t limit = size < size_t(format_narrow_limit) ? size : size_t(format_narrow_limit);
    size_t k = 0;
    for (; k + 1 < limit && format[k] != 0; ++k) out[k] = format[k];
    out[k] = 0;
  }
}

}  // namespace

int32_t format_string_args(char* out, size_t size, const char* format, std::span<const format_arg> args) {
  if (out == nullptr || size == 0) return -1;
  if (format == nullptr) format = "";
  bool wide_format_text = uint8_t(format[0]) == 0xFE && uint8_t(format[1]) == 0xFF;
  bool any_wide = wide_format_text, any_malformed = false;
  for (const format_arg& a : args) {
    any_wide = any_wide || is_wide_argument(a);
    any_malformed = any_malformed || is_malformed_argument(a);
  }
  if (any_wide && any_malformed) {
    record_format_error(out, size, format);
    return -1;
  }
  format_source f;
  if (wide_format_text) f.wide_bytes = format;
  else f.bytes = format;
  sink s;
  if (any_wide) {
    if (size < 4) {
      out[0] = 0;
      return -1;
    }
    set_text_unit(out, 0, wide_text_mark);
    s.wide_bytes = out + 2;
    s.capacity = (size - 4) / 2;
    if (s.capacity > size_t(format_wide_limit)) s.capacity = format_wide_limit;
  } else {
    s.narrow = out;
    s.capacity = (size < size_t(format_narrow_limit) ? size : size_t(format_narrow_limit)) - 1;
  }
  if (!run_format(s, f, args)) {
    record_format_error(out, size, format);
    return -1;
  }
  return count_result(s);
}

int32_t wide_format(char16_t* out, size_t count, const char16_t* format, std::span<const format_arg> args) {
  if (out == nullptr || count == 0) return -1;
  format_source f;
  f.units = format;
  sink s;
  s.wide = out;
  s.capacity = count - 1;
  if (!run_format(s, f, args)) {
    s.count = 0;
    s.terminate();
    return -1;
  }
  return count_result(s);
}

int32_t print_formatted_args(const char* format, std::span<const format_arg> args) {
  // 512 characters after the mark of a 16-bit result, and its 0 word.
  alignas(2) char buffer[2 * 514];
  int32_t r = format_string_args(buffer, sizeof buffer, format, args);
  if (r == -1 && format_error_flag == -1) {
    put_text(format);
    return 0;
  }
  put_text(buffer);
  return 0;
}

void reset_format_words() {
  format_error_flag = 0;
  std::memset(format_error_text, 0, sizeof format_error_text);
}
