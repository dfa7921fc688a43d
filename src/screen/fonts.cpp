// The font table: the start-up scan of the font area, the check and
// installation of each font record, the selection records, and the choice
// of fonts by query, by language and for drawing. Runs on the CNC thread
// (install_fonts at start-up, before any glyph is drawn); owns the tables.
//
// Sound form: a record is installed only when its glyph data fits inside
// its length and its check word lies inside the area, a font gets a
// selection record only once it validated, the scan always moves forward,
// and no more than 60 fonts are taken.
#include "screen/fonts.h"

#include <array>
#include <bit>
#include <cstring>

#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

uint8_t font_header_table[font_max_fonts][font_header_size];
uint8_t font_segment_table[font_max_fonts][font_max_segments][font_segment_size];
const uint8_t* font_slots[font_max_fonts];
uint16_t font_checks[font_max_fonts];
int16_t font_count;
font_select_rec font_select_table[font_max_fonts];
font_select_rec* current_font;
font_select_rec* default_font;
font_select_rec* fallback_font;
const uint8_t* language_glyph_data;
uint16_t language_first_code;
uint16_t language_last_code;

namespace {

const char font_marker[] = "__ZELK__FONT__";
const char font_end_marker[] = "__ZELK__FEND__";

uint32_t scan_position;  // offset in font_area
uint32_t scan_end;
uint16_t last_check;     // check word computed by the last check_font_record

uint16_t rd16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void wr32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Offset of p in the font area, or -1 when it lies outside.
int64_t area_offset(const uint8_t* p) {
  if (p < font_area || p >= font_area + font_area_size) return -1;
  return p - font_area;
}

void show_font_message(const char* text) {
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  print_text_padded(text, 32);
}

// True when a record's segment records and the first segment's glyphs fit
// inside its length (header at `header`, numbers native).
bool record_fits(const uint8_t* header) {
  uint64_t length = rd32(header + font_length_offset);
  uint32_t segments = rd16(header + font_segments_offset);
  uint64_t data_start = font_header_size + uint64_t(font_segment_size) * segments;
  if (segments < 1 || data_start > length + 1) return false;
  const uint8_t* seg = header + font_header_size;
  uint32_t first = rd16(seg + segment_first_offset), last = rd16(seg + segment_last_offset);
  uint32_t height = rd16(header + font_height_offset);
  if (last < first) return false;
  return uint64_t(last - first + 1) * (2 * uint64_t(height) + 2) <= length + 1 - data_start;
}

}  // namespace

// The check shifts each 16-bit word through the polynomial 0x8005, high bit
// first. The sixteen single-bit steps of a word are linear in the register:
// what they make of its high byte and of its low byte come from two tables
// made at compile time, and the two lookups do not wait for each other. The
// words are read eight bytes at a time (the start-up scan checks every font
// record this way, the built-in ones too).
namespace {
constexpr uint16_t font_check_step(uint16_t r) { return (r & 0x8000) ? uint16_t((r << 1) ^ 0x8005) : uint16_t(r << 1); }
// [k][0][h]: 16 * (k + 1) steps of a register holding h in its high byte;
// [k][1][l]: as many steps of a register holding l in its low byte. A step
// is linear (a shift and an xor decided by the bit shifted out), so the
// steps of a register are the xor of the steps of its two bytes, and four
// words fold into one register as
//   check' = f4(check ^ w0) ^ f3(w1) ^ f2(w2) ^ f1(w3),
// fk being 16 k steps: the four lookups of a group do not wait for each other.
using font_check_table = std::array<std::array<std::array<uint16_t, 256>, 2>, 4>;
constexpr font_check_table make_font_check_tables() {
  font_check_table tables{};
  for (size_t half = 0; half < 2; ++half) {
    for (size_t n = 0; n < 256; ++n) {
      uint16_t r = uint16_t(half == 0 ? n << 8 : n);
      for (int b = 0; b < 16; ++b) r = font_check_step(r);
      tables[0][half][n] = r;
    }
  }
  // Each further table: sixteen steps more, through the first one.
  for (size_t k = 1; k < 4; ++k)
    for (size_t half = 0; half < 2; ++half)
      for (size_t n = 0; n < 256; ++n) {
        const uint16_t r = tables[k - 1][half][n];
        tables[k][half][n] = uint16_t(tables[0][0][r >> 8] ^ tables[0][1][r & 0xFF]);
      }
  return tables;
}
constexpr font_check_table font_check_tables = make_font_check_tables();
}  // namespace

uint16_t compute_font_check(const uint8_t* data, uint32_t bytes, uint16_t check) {
  // 16 * (k + 1) steps of the register r.
  auto font_check_steps = [](size_t k, uint16_t r) {
    return uint16_t(font_check_tables[k][0][r >> 8] ^ font_check_tables[k][1][r & 0xFF]);
  };
  uint32_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t four;
    std::memcpy(&four, data + i, 8);
    // The k-th word in memory order, as rd16 reads it.
    auto word = [four](int k) {
      const int shift = std::endian::native == std::endian::little ? 16 * k : 48 - 16 * k;
      return uint16_t(four >> shift);
    };
    check = uint16_t(font_check_steps(3, uint16_t(check ^ word(0))) ^ font_check_steps(2, word(1)) ^
                     font_check_steps(1, word(2)) ^ font_check_steps(0, word(3)));
  }
  for (; i + 1 < bytes; i += 2) check = font_check_steps(0, uint16_t(check ^ rd16(data + i)));
  return check;
}

int16_t check_font_record(const uint8_t* marker, int16_t) {
  int64_t at = area_offset(marker);
  if (at < 16 || at + 14 > int64_t(font_area_size)) return 0;
  if (std::memcmp(marker, font_marker, 8) != 0) return 0;
  if (std::memcmp(marker, font_end_marker, 14) == 0) return 0;
  const uint8_t* header = marker - 16;
  uint64_t length = rd32(header + font_length_offset);
  uint64_t check_at = uint64_t(at - 16) + length + 1;
  if (length < 16 || check_at + 2 > font_area_size) {
    show_font_message("BAD FONT FOUND           ");
    return 0;
  }
  // Over the whole record behind the marker at once: the check runs word by
  // word, so pieces of even length would give the same word.
  const uint16_t check = compute_font_check(marker, uint32_t(length - 16), 0);
  last_check = check;
  if (check != rd16(font_area + check_at)) show_font_message("Font Found               ");
  return -1;
}

int16_t validate_font(const uint8_t* header, const uint8_t* segment) {
  uint32_t width = rd16(header + font_width_offset), height = rd16(header + font_height_offset);
  uint32_t glyphs = rd16(header + font_glyphs_offset);
  uint32_t first = rd16(segment + segment_first_offset), last = rd16(segment + segment_last_offset);
  bool ok = width >= 8 && width <= 16 && height >= 11 && height <= 45 && glyphs >= 1 && glyphs <= 65534 &&
            first >= 32 && first <= 65534 && last >= 126 && last <= 65534 && first < last;
  return ok ? -1 : 0;
}

const uint8_t* install_font(const uint8_t* header, int16_t n) {
  if (header == nullptr) header = font_area;
  if (n < 0 || n >= font_max_fonts) return nullptr;
  int64_t at = area_offset(header);
  if (at < 0 || at + font_header_size + font_segment_size > int64_t(font_area_size)) return nullptr;
  uint8_t* copy = font_header_table[n];
  std::memcpy(copy, header, font_header_size);
  uint32_t segments_at = uint32_t(at) + font_header_size;
  wr32(copy + font_segment_ptr_offset, segments_at);
  uint16_t stored_segments = rd16(header + font_segments_offset);
  uint16_t segments = stored_segments > font_max_segments ? font_max_segments : stored_segments;
  std::memcpy(copy + font_segments_offset, &segments, 2);
  uint32_t height = rd16(header + font_height_offset), width = rd16(header + font_width_offset);
  uint64_t data_at = segments_at + uint64_t(font_segment_size) * stored_segments;
  for (uint16_t i = 0; i < segments; ++i) {
    uint64_t seg_at = segments_at + uint64_t(font_segment_size) * i;
    uint8_t* seg = font_segment_table[n][i];
    if (seg_at + font_segment_size > font_area_size) {
      std::memset(seg, 0, font_segment_size);
      continue;
    }
    std::memcpy(seg, font_area + seg_at, font_segment_size);
    wr32(seg + segment_data_offset, uint32_t(data_at));
    data_at += uint64_t(rd16(seg + segment_glyphs_offset)) * height * ((width % 8) ? 2 : 1);
  }
  if (segments == 0) std::memset(font_segment_table[n][0], 0, font_segment_size);
  const uint8_t* seg0 = font_segment_table[n][0];
  if (!record_fits(header) || !validate_font(copy, seg0)) return nullptr;
  for (font_select_rec& r : font_select_table) {
    if (r.height != 0) continue;
    r = {};
    r.height = int32_t(height);
    r.first_metric = rd16(copy + font_metric1_offset);
    r.second_metric = rd16(copy + font_metric2_offset);
    r.second_width = r.width = int32_t(width);
    r.style = 1;
    r.first_code = r.first_code_2 = rd16(seg0 + segment_first_offset);
    r.last_code = r.last_code_2 = rd16(seg0 + segment_last_offset);
    r.charset = seg0[segment_charset_offset];
    r.segment = seg0;
    r.header = copy;
    r.glyphs = font_area + rd32(seg0 + segment_data_offset);
    break;
  }
  return copy;
}

void install_fonts() {
  flush_deferred_glyphs();  // kept glyph runs name their font's glyphs, which are about to be read again
  std::memset(font_slots, 0, sizeof font_slots);
  std::memset(font_checks, 0, sizeof font_checks);
  std::memset(font_select_table, 0, sizeof font_select_table);
  current_font = default_font = fallback_font = nullptr;
  font_count = 0;
  scan_position = 0;
  scan_end = font_scan_span < font_area_size ? font_scan_span : font_area_size;
  while (scan_position < scan_end) {
    const void* found = std::memchr(font_area + scan_position, '_', scan_end - scan_position);
    if (found == nullptr) break;
    scan_position = uint32_t(static_cast<const uint8_t*>(found) - font_area);
    const uint8_t* at = font_area + scan_position;
    if (scan_position + 14 <= font_area_size && std::memcmp(at, font_end_marker, 14) == 0) break;
    if (font_count < font_max_fonts && check_font_record(at, 0) && std::memcmp(at, font_marker, 14) == 0) {
      const uint8_t* header = at - 16;
      const uint8_t* result = install_font(header, font_count);
      font_slots[font_count] = result;
      font_checks[font_count] = last_check;
      if (result != nullptr) {
        uint64_t next = uint64_t(scan_position - 16) + rd32(header + font_length_offset) - 12;
        char message[64];
        char name[17] = {};
        std::memcpy(name, result + font_name_offset, 16);
        format_string(message, "%s BITMAP FOUND", static_cast<const char*>(name));
        show_font_message(message);
        ++font_count;
        // The record's length always carries the scan past its marker.
        if (next > scan_position) {
          scan_position = uint32_t(next < scan_end ? next : scan_end);
          continue;
        }
      }
    }
    ++scan_position;
  }
  bool any = false;
  for (const uint8_t* s : font_slots) any = any || s != nullptr;
  if (!any) show_font_message("NO FONTS FOUND!");
}

font_select_rec* find_best_font(const font_query_rec* query) {
  font_select_rec* best = nullptr;
  int best_score = 0;
  for (font_select_rec& r : font_select_table) {
    if (r.height == 0) continue;
    int score = (r.height == query->height ? 3 : 0) + (r.width == query->width ? 2 : 0) +
                (r.second_width == query->width ? 1 : 0) + (r.style == query->style ? 1 : 0) +
                (r.charset == query->charset ? 9 : 0);
    if (score > best_score) {
      best_score = score;
      best = &r;
    }
  }
  return best ? best : &font_select_table[0];
}

font_select_rec* find_font_for_charset(const font_query_rec* query) {
  font_select_rec* last_in_set = nullptr;
  for (font_select_rec& r : font_select_table) {
    if (r.height == 0 || r.charset != query->charset) continue;
    if (r.height == query->height) return &r;
    last_in_set = &r;
  }
  return last_in_set;
}

font_select_rec* select_font(font_select_rec* font) {
  if (font == nullptr) return current_font ? current_font : default_font;
  if (font < font_select_table || font >= font_select_table + font_max_fonts) return default_font;
  font_select_rec* previous = current_font;
  current_font = font;
  return previous;
}

void restore_font(font_select_rec* font) { select_font(font); }

uint8_t get_font_charset() {
  font_select_rec* f = select_font(nullptr);
  return f ? f->charset : 0;
}

void set_default_font(font_select_rec* font) { default_font = font; }
font_select_rec* get_default_font() { return default_font; }
void set_fallback_font(font_select_rec* font) { fallback_font = font; }
font_select_rec* get_fallback_font() { return fallback_font; }

const uint8_t* select_language_font(const uint8_t* block) {
  font_query_rec query{};
  query.height = rd16(block + font_height_offset);
  query.width = rd16(block + font_width_offset);
  query.style = 1;
  query.charset = block[font_charset_offset];
  font_select_rec* font = find_font_for_charset(&query);
  if (font == nullptr) {
    post_alarm(ALARM_NO_LANGUAGE_FONT);
    return nullptr;
  }
  select_font(font);
  if (font->width <= 8) language_cell_width = 8;
  else if (font->width <= 16) language_cell_width = 16;
  language_glyph_data = font->glyphs;
  language_first_code = font->first_code;
  language_last_code = font->last_code;
  const char english[] = "__t__english";
  bool same = true;
  for (int i = 0; i < 12; ++i) same = same && lower_case_char(char(block[16 + i])) == english[i];
  if (same) clear_wide_text_language();
  else set_wide_text_language();
  return font->header;
}

void select_startup_fonts() {
  font_query_rec query{14, 8, 1, {0, 0, 0}, 0};
  set_default_font(find_font_for_charset(&query));
  set_fallback_font(find_best_font(&query));
}

const uint8_t* get_font_slot(int16_t n) { return (n >= 0 && n < font_max_fonts) ? font_slots[n] : nullptr; }

int16_t get_font_code_range(int16_t n, uint16_t* first, uint16_t* last, const uint8_t** glyphs) {
  int16_t result = 0;
  if (n < 0 || n >= font_count) {
    n = 0;
    result = 1;
  }
  const uint8_t* seg = font_segment_table[n][0];
  *first = rd16(seg + segment_first_offset);
  *last = rd16(seg + segment_last_offset);
  *glyphs = font_area + rd32(seg + segment_data_offset);
  return result;
}

const uint8_t* get_font_area_start() { return font_area; }
const uint8_t* get_font_area_base() { return font_area; }
const uint8_t* get_font_scan_position() { return font_area + scan_position; }
const uint8_t* get_font_scan_end() { return font_area + scan_end; }

void reset_font_words() {
  // The font records themselves live in the host's font area.
  std::memset(font_header_table, 0, sizeof font_header_table);
  std::memset(font_segment_table, 0, sizeof font_segment_table);
  for (auto& s : font_slots) s = nullptr;
  for (auto& c : font_checks) c = 0;
  font_count = 0;
  for (auto& f : font_select_table) f = {};
  current_font = nullptr;
  default_font = nullptr;
  fallback_font = nullptr;
  language_glyph_data = nullptr;
  language_first_code = 0;
  language_last_code = 0;
  scan_position = 0;
  scan_end = 0;
  last_check = 0;
}
