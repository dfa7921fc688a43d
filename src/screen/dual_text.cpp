// Dual-width texts: length, copy, append, compare, search, widening and
// narrowing, and screen width of 8-bit and marked 16-bit texts. Runs on the
// CNC thread. Owns the shared widening buffer and the language cell width.
//
// A text is taken as 16-bit only when it starts with the mark word: an
// unmarked text is never walked word by word, since its 0 byte may be the
// last byte of its buffer.
#include "screen/dual_text.h"

#include <cstring>

#include "screen/fonts.h"

int16_t language_cell_width = 8;

namespace {

// The shared buffer of widen_text (bytes, so texts keep their byte layout).
alignas(2) char widen_buffer[widen_buffer_units * 2];
// A second buffer for widening inside the append and search helpers, so a
// caller's widen_text result is not overwritten behind its back.
alignas(2) char widen_scratch[widen_buffer_units * 2];
alignas(2) char widen_scratch_b[widen_buffer_units * 2];

// The first byte is tested first, so an empty 8-bit text is not read past its 0.
bool has_mark(const char* text) { return uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF; }

// Widens any unmarked text into `buffer` (mark, bytes sign-extended, 0 word);
// a marked text is returned as it is.
const char* widen_into(char* buffer, const char* text) {
  if (has_mark(text)) return text;
  size_t n = 0;
  set_text_unit(buffer, 0, wide_text_mark);
  while (text[n] != 0 && n < widen_buffer_units - 2) {
    set_text_unit(buffer, n + 1, char16_t(int16_t(int8_t(text[n]))));
    ++n;
  }
  set_text_unit(buffer, n + 1, 0);
  return buffer;
}

// Index of the 0 word of a marked text.
size_t wide_end(const char* text) {
  size_t i = 1;
  while (get_text_unit(text, i) != 0) ++i;
  return i;
}

}  // namespace

char16_t get_text_unit(const char* text, size_t index) {
  char16_t u;
  std::memcpy(&u, text + 2 * index, 2);
  return u;
}

void set_text_unit(char* text, size_t index, char16_t unit) { std::memcpy(text + 2 * index, &unit, 2); }

bool is_wide_text(const char* text) { return uint8_t(text[0]) > 253; }

int32_t get_wide_text_length(const char* text) {
  if (!has_mark(text)) return 0;
  return int32_t(wide_end(text) - 1);
}

int32_t get_text_length(const char* text) {
  if (is_wide_text(text)) return get_wide_text_length(text);
  return int32_t(std::strlen(text));
}

const char* widen_text(const char* text) {
  if (uint8_t(text[0]) > 127) return text;
  return widen_into(widen_buffer, text);
}

char* narrow_text(char* text) {
  if (uint8_t(text[0]) < 127 || !has_mark(text)) return text;
  size_t i = 1;
  for (char16_t u; (u = get_text_unit(text, i)) != 0; ++i) text[i - 1] = char(u & 0xFF);
  text[i - 1] = 0;
  return text;
}

char lower_case_char(char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch; }
char upper_case_char(char ch) { return (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch; }

char* copy_wide_text(char* dst, const char* src) {
  src = widen_into(widen_scratch, src);
  size_t i = 0;
  for (;; ++i) {
    char16_t u = get_text_unit(src, i);
    set_text_unit(dst, i, u);
    if (u == 0) break;
  }
  return dst;
}

char* copy_string(char* dst, const char* src) {
  if (is_wide_text(src)) return copy_wide_text(dst, src);
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

char* copy_wide_text_bounded(char* dst, const char* src, int32_t n) {
  src = widen_into(widen_scratch, src);
  bool ended = false;
  for (int32_t i = 0; i < n; ++i) {
    char16_t u = ended ? 0 : get_text_unit(src, size_t(i));
    set_text_unit(dst, size_t(i), u);
    if (u == 0) ended = true;
  }
  return dst;
}

char* copy_string_bounded(char* dst, const char* src, int32_t n) {
  if (is_wide_text(src)) return copy_wide_text_bounded(dst, src, n);
  bool ended = false;
  for (int32_t i = 0; i < n; ++i) {
    char c = ended ? 0 : src[i];
    dst[i] = c;
    if (c == 0) ended = true;
  }
  return dst;
}

char* append_wide_text(char* dst, const char* src) {
  if (!has_mark(dst)) {
    // A destination that is not yet 16-bit is widened in place first.
    const char* w = widen_into(widen_scratch, dst);
    copy_wide_text(dst, w);
  }
  src = widen_into(widen_scratch, src);
  size_t end = wide_end(dst);
  for (size_t i = 1;; ++i, ++end) {
    char16_t u = get_text_unit(src, i);
    set_text_unit(dst, end, u);
    if (u == 0) break;
  }
  return dst;
}

char* append_string(char* dst, const char* src) {
  bool wide_dst = is_wide_text(dst) && has_mark(dst);
  bool wide_src = is_wide_text(src) && has_mark(src);
  if (!wide_dst && !wide_src) {
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
  }
  return append_wide_text(dst, src);
}

char* append_wide_text_bounded(char* dst, const char* src, int32_t n) {
  if (!has_mark(dst)) copy_wide_text(dst, widen_into(widen_scratch, dst));
  src = widen_into(widen_scratch, src);
  size_t end = wide_end(dst);
  int32_t copied = 0;
  for (size_t i = 1; copied < n; ++i, ++copied) {
    char16_t u = get_text_unit(src, i);
    set_text_unit(dst, end++, u);
    if (u == 0) return dst;
  }
  set_text_unit(dst, end, 0);
  return dst;
}

char* append_string_bounded(char* dst, const char* src, int32_t n) {
  bool wide_dst = is_wide_text(dst) && has_mark(dst);
  bool wide_src = is_wide_text(src) && has_mark(src);
  if (!wide_dst && !wide_src) {
    size_t end = std::strlen(dst);
    int32_t i = 0;
    for (; i < n && src[i] != 0; ++i) dst[end + size_t(i)] = src[i];
    dst[end + size_t(i)] = 0;
    return dst;
  }
  return append_wide_text_bounded(dst, src, n);
}

int32_t compare_wide_text_bounded(const char* a, const char* b, int32_t n) {
  a = widen_into(widen_scratch, a);
  b = widen_into(widen_scratch_b, b);
  for (int32_t i = 0; i < n; ++i) {
    char16_t ua = get_text_unit(a, size_t(i));
    char16_t ub = get_text_unit(b, size_t(i));
    if (ua != ub) return int32_t(ua) - int32_t(ub);
    if (ua == 0) return 0;
  }
  return 0;
}

int32_t compare_wide_text(const char* a, const char* b) { return compare_wide_text_bounded(a, b, INT32_MAX); }

int32_t compare_string_bounded(const char* a, const char* b, int32_t n) {
  if (is_wide_text(a) && has_mark(a)) return compare_wide_text_bounded(a, b, n);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t ca = uint8_t(a[i]), cb = uint8_t(b[i]);
    if (ca != cb) return int32_t(ca) - int32_t(cb);
    if (ca == 0) return 0;
  }
  return 0;
}

int32_t compare_string(const char* a, const char* b) { return compare_string_bounded(a, b, INT32_MAX); }

const char* find_wide_substring(const char* text, const char* part) {
  if (part[0] == 0) return text;
  // An unmarked part is looked for by its characters; a marked part with
  // its mark, so it matches only at the start of a 16-bit text.
  size_t part_start = 0;
  if (!has_mark(part)) {
    part = widen_into(widen_scratch, part);
    part_start = 1;
  }
  for (size_t p = 0;; ++p) {
    size_t k = part_start, t = p;
    while (true) {
      char16_t pu = get_text_unit(part, k);
      if (pu == 0) return text + 2 * p;
      char16_t tu = get_text_unit(text, t);
      if (tu != pu) break;
      ++k, ++t;
    }
    if (get_text_unit(text, p) == 0) return nullptr;
  }
}

const char* find_substring(const char* text, const char* part) {
  if (is_wide_text(text) && has_mark(text)) {
    if (part == nullptr) return text;
    return find_wide_substring(text, part);
  }
  if (part == nullptr || part[0] == 0) return text;
  for (const char* p = text; *p != 0; ++p) {
    if (*p != part[0]) continue;
    size_t k = 1;
    while (part[k] != 0 && p[k] == part[k]) ++k;
    if (part[k] == 0) return p;
  }
  return nullptr;
}

const char* find_wide_char(const char* text, uint16_t ch) {
  if (!has_mark(text)) {
    // An 8-bit text is searched by its bytes.
    for (const char* p = text;; ++p) {
      if (uint8_t(*p) == ch) return p;
      if (*p == 0) return nullptr;
    }
  }
  for (size_t i = 0;; ++i) {
    char16_t u = get_text_unit(text, i);
    if (u == ch) return text + 2 * i;
    if (u == 0) return nullptr;
  }
}

const char* find_char(const char* text, uint16_t ch) {
  if (is_wide_text(text) && has_mark(text)) return find_wide_char(text, ch);
  char c = char(ch & 0xFF);
  for (const char* p = text;; ++p) {
    if (*p == c) return p;
    if (*p == 0) return nullptr;
  }
}

const char* find_next_wide_mark(const char* text) {
  size_t i = 0;
  for (; i < 4000; ++i) {
    char16_t u = get_text_unit(text, i);
    if (u == 0) return nullptr;
    if (u == wide_text_mark) break;
  }
  if (i >= 4000) return nullptr;
  size_t after = i + 1;
  for (size_t k = after; k < 4000; ++k) {
    char16_t u = get_text_unit(text, k);
    if (u == 0) return nullptr;
    if (u == wide_text_mark) return text + 2 * after;
  }
  return nullptr;
}

int16_t get_char_pixel_width(uint16_t ch) { return (ch > 253 && language_cell_width > 8) ? 16 : 8; }
int16_t get_char_cells(uint16_t ch) { return int16_t(get_char_pixel_width(ch) / 8); }

int32_t count_text_cells(const char* first, const char* last) {
  int32_t cells = 0;
  for (size_t i = 0;; ++i) {
    const char* at = first + 2 * i;
    if (last == nullptr && get_text_unit(at, 0) == 0) break;
    cells += get_char_cells(get_text_unit(at, 0));
    if (at == last) break;
  }
  return cells;
}

int32_t get_text_cells(const char* text) {
  if (!(is_wide_text(text) && has_mark(text))) return int32_t(std::strlen(text));
  int32_t pixels = 0;
  for (size_t i = 1; get_text_unit(text, i) != 0; ++i) pixels += get_char_pixel_width(get_text_unit(text, i));
  return pixels / 8;
}

int32_t get_text_pixel_width(const char* text) {
  const font_select_rec* f = select_font(nullptr);
  int32_t width = f ? f->width : 8;
  if (!(is_wide_text(text) && has_mark(text))) return width * int32_t(std::strlen(text));
  return width * count_text_cells(text + 2, nullptr);
}

char* fit_wide_text_to_cells(char* text, int32_t cells) {
  if (!has_mark(text)) return text;
  size_t i = 1;
  int32_t used = 0;
  for (char16_t u; (u = get_text_unit(text, i)) != 0; ++i) {
    int32_t c = get_char_cells(u);
    if (used + c > cells) break;
    used += c;
  }
  while (used < cells) {
    set_text_unit(text, i++, u' ');
    ++used;
  }
  set_text_unit(text, i, 0);
  return text;
}

void reset_dual_text_words() {
  // The widening buffers are written before every read.
  language_cell_width = 8;
}
