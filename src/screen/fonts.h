// Bitmap fonts: the font record format, the start-up scan of the font area
// that checks and installs each font into a table of up to 60, the
// selection records, and the choice of a font by query, by language, and of
// the default, fallback and current font the text operations draw with.
// Runs on the CNC thread. Owns the font table; the font area itself is a
// host memory area (emulator/memory_images.h), filled at start-up by the
// host's font loader (emulator/resources.h).
#pragma once
#include <cstddef>
#include <cstdint>

// --- font record layout (numbers native after loading) ---
inline constexpr int font_header_size = 328;
inline constexpr int font_segment_size = 40;
inline constexpr int font_length_offset = 12;     // uint32: glyph data ends at length + 1, check word after
inline constexpr int font_marker_offset = 16;     // "__ZELK__FONT___" and a 0
inline constexpr int font_name_offset = 32;       // 16 bytes, 0-padded
inline constexpr int font_version_offset = 48;    // 16 bytes
inline constexpr int font_notice_offset = 64;     // 176 bytes: face name and two notice lines
inline constexpr int font_metric_offset = 244;    // uint16, not read
inline constexpr int font_width_offset = 246;     // uint16 cell width
inline constexpr int font_height_offset = 248;    // uint16 height
inline constexpr int font_metric1_offset = 250;   // uint16
inline constexpr int font_metric2_offset = 252;   // uint16
inline constexpr int font_charset_offset = 256;   // character set in the low byte
inline constexpr int font_segments_offset = 258;  // uint16 number of segments
inline constexpr int font_glyphs_offset = 260;    // uint16 total glyphs
inline constexpr int font_segment_ptr_offset = 312;  // uint32: area offset of the segment records
// Segment record fields.
inline constexpr int segment_charset_offset = 16;
inline constexpr int segment_glyphs_offset = 18;
inline constexpr int segment_first_offset = 24;
inline constexpr int segment_last_offset = 26;
inline constexpr int segment_data_offset = 28;   // uint32: area offset of the glyph data
inline constexpr int font_max_fonts = 60;
inline constexpr int font_max_segments = 7;
inline constexpr uint32_t font_scan_span = 4194303;  // bytes of the area the scan covers
// Bytes of a record with one segment: header, segment, glyphs and check word.
constexpr uint32_t font_record_size(uint32_t glyphs, uint32_t height) {
  return font_header_size + font_segment_size + glyphs * (2 * height + 2) + 2;
}

// Selection record of one installed font.
struct font_select_rec {
  int32_t height;          // pixels; 0 marks a free entry
  int32_t first_metric;
  int32_t second_metric;
  int32_t spare[2];
  int32_t second_width;    // both widths are the cell width
  int32_t width;
  int32_t style;           // 1
  uint16_t first_code;
  uint16_t last_code;
  uint16_t first_code_2;
  uint16_t last_code_2;
  uint8_t spare_bytes[3];
  uint8_t charset;
  const uint8_t* segment;  // segment copy (font_segment_table)
  const uint8_t* header;   // header copy (font_header_table); name at offset 32
  const uint8_t* glyphs;   // glyph data of the first segment in the font area
};

// Query of a font (height, width, style, character set).
struct font_query_rec {
  int32_t height;
  int32_t width;
  int32_t style;
  uint8_t spare[3];
  uint8_t charset;
};

extern uint8_t font_header_table[font_max_fonts][font_header_size];  // installed header copies
extern uint8_t font_segment_table[font_max_fonts][font_max_segments][font_segment_size];
extern const uint8_t* font_slots[font_max_fonts];   // header copy of each valid font, else null
extern uint16_t font_checks[font_max_fonts];        // check word computed for each font
extern int16_t font_count;                          // valid fonts
extern font_select_rec font_select_table[font_max_fonts];
extern font_select_rec* current_font;   // what the text operations draw with
extern font_select_rec* default_font;   // 14-pixel font of character set 0
extern font_select_rec* fallback_font;  // for codes below a font's first code
extern const uint8_t* language_glyph_data;  // glyph data of the language's font
extern uint16_t language_first_code;        // and its code range
extern uint16_t language_last_code;

// --- start-up scan ---
// Scans the font area and installs every valid font, in area order.
void install_fonts();
// -1 when the marker starts an acceptable record, else 0.
int16_t check_font_record(const uint8_t* marker, int16_t raise);
// Installs the record at header as font n: its header copy, or null when it fails validation.
const uint8_t* install_font(const uint8_t* header, int16_t n);
// -1 when the header copy and its first segment describe a usable font.
int16_t validate_font(const uint8_t* header, const uint8_t* segment);
uint16_t compute_font_check(const uint8_t* data, uint32_t bytes, uint16_t check);

// --- choice of a font ---
font_select_rec* find_best_font(const font_query_rec* query);       // highest score; the first entry when none
font_select_rec* find_font_for_charset(const font_query_rec* query);  // null when no font has the set
// null: the current font (the default while none), changing nothing; a table
// entry: makes it current and returns the previous one; anything else: the
// default font, changing nothing.
font_select_rec* select_font(font_select_rec* font);
void restore_font(font_select_rec* font);
uint8_t get_font_charset();
void set_default_font(font_select_rec* font);
font_select_rec* get_default_font();
void set_fallback_font(font_select_rec* font);
font_select_rec* get_fallback_font();
// Makes the font of a language block current (block = its header); the
// font's header copy, or null after alarm 807 when no font has the language's set.
const uint8_t* select_language_font(const uint8_t* block);
// Picks the default and fallback fonts as start-up does (14 x 8, set 0).
void select_startup_fonts();

// --- queries ---
const uint8_t* get_font_slot(int16_t n);
// First and last code and glyph data of font n (0 when n is out of range: result 1).
int16_t get_font_code_range(int16_t n, uint16_t* first, uint16_t* last, const uint8_t** glyphs);
const uint8_t* get_font_area_start();
const uint8_t* get_font_area_base();
const uint8_t* get_font_scan_position();
const uint8_t* get_font_scan_end();

// Puts this area's RAM words back to their values at program start.
void reset_font_words();
