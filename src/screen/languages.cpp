// Language blocks: registration and installation. The language area is the
// flash image; its blocks are in native order (the host loaders converted
// them). Registration copies each valid block's header into a slot and keeps
// the block's offset in the copy, never its address; it accepts a block only
// when its header, offset table and text area agree with its length, and the
// scan always moves forward, so a damaged block is skipped without reading
// outside the area. Runs on the CNC thread.
#include "screen/languages.h"

#include <cstring>

#include "config.h"

#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/check_words.h"
#include "executive/settings_access.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "pages/help_calc_page.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/language_boot.h"
#include "transfer/file_board.h"

uint8_t language_slot_table[language_slot_count][lang_header_size];
const char* language_slots[language_slot_count];
char language_names[language_slot_count + 1][language_name_size] = {"ENGLISH   "};
int16_t language_count;
int16_t language_next_slot;
const uint8_t* builtin_engraving_program;
const uint8_t* language_list_start;
const uint8_t* current_language_header;
const uint8_t* lang_offset_table;
const char* lang_text_base;
int16_t lang_text_count;
uint32_t language_generation;
int16_t language_choice_word;

// The language area is the flash area the control addresses.
static const uint8_t* area_start() { return flash_image; }
static const uint8_t* area_limit() { return flash_image + get_flash_end() + 1; }  // one past the last byte

const uint8_t* get_language_area_start() { return area_start(); }
const uint8_t* get_language_area_end() { return area_limit() - 1; }

static uint32_t field32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static bool in_slot_table(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return b >= &language_slot_table[0][0] && b < &language_slot_table[0][0] + sizeof language_slot_table;
}
static bool in_area(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return b >= area_start() && b < area_limit();
}

// The block a marker belongs to: header copy's stored offset for a registered
// copy, else the 16 bytes before the marker. Null when it lies before the area.
static const uint8_t* block_of(const char* marker) {
  const uint8_t* m = reinterpret_cast<const uint8_t*>(marker);
  if (in_slot_table(m)) {
    const uint8_t* copy = m - lang_marker_offset;
    uint32_t offset = field32(copy + lang_text_at_offset);
    return offset < uint32_t(area_limit() - area_start()) ? area_start() + offset : nullptr;
  }
  if (m - area_start() < ptrdiff_t(lang_marker_offset)) return nullptr;
  return m - lang_marker_offset;
}

static int16_t raise_or_return(int16_t error, int16_t raise) {
  if (!raise) return error;
  post_alarm(error);
  return error == ALARM_LANGUAGE_VERSION ? 1 : 0;
}

int16_t check_language_block(const char* marker, int16_t raise) {
  const uint8_t* m = reinterpret_cast<const uint8_t*>(marker);
  if (!m) return 0;
  // Sound form: only markers in the area or in the slot table are read.
  if (in_area(m)) {
    if (area_limit() - m < ptrdiff_t(lang_header_size - lang_marker_offset)) return 0;
  } else if (!in_slot_table(m)) {
    return 0;
  }
  if (std::memcmp(m, "__T__", 5) != 0) return 0;
  if (std::memcmp(m + 5, "END", 3) == 0) return 0;
  const uint8_t* header = block_of(marker);
  if (!header || header < area_start() || header + lang_header_size > area_limit())
    return raise_or_return(ALARM_LANGUAGE_VERSION, raise);
  const uint32_t length = field32(header + lang_length_offset);
  if (length > uint32_t(area_limit() - header)) return raise_or_return(ALARM_LANGUAGE_CRC, raise);
  if (std::memcmp(header, get_version_text(), 10) != 0) return raise_or_return(ALARM_LANGUAGE_VERSION, raise);
  return -1;
}

// The first '_' from p on before last, or last: the markers all start with
// one, and the area is megabytes long.
static const uint8_t* next_mark(const uint8_t* p, const uint8_t* last) {
  if (last <= p) return last;
  const void* found = std::memchr(p, '_', size_t(last - p));
  return found ? static_cast<const uint8_t*>(found) : last;
}

void locate_language_list() {
  const uint8_t* p = area_start();
  const uint8_t* end = area_limit();
  builtin_engraving_program = nullptr;
  language_list_start = end;  // nothing to register when the markers are missing
  for (; p + 20 <= end; ++p) {
    p = next_mark(p, end - 19);
    if (p + 20 > end) break;
    if (std::memcmp(p, "__T__END", 8) == 0) break;
  }
  if (p + 20 > end) return;
  // The engraving program's slot follows the end marker (MILL only; the
  // LATHE's list marker follows it at once).
  if constexpr (is_mill) builtin_engraving_program = p + 20;
  // The list starts at the marker's ending NUL (MILL) or just behind it
  // (LATHE); a marker whose start would lie past the area is not taken.
  constexpr int32_t list_skip = is_mill ? 8 : 9;
  for (++p; p + list_skip <= end; ++p) {
    p = next_mark(p, end - (list_skip - 1));
    if (p + list_skip > end) break;
    if (std::memcmp(p + 1, "_T__FLS", 7) == 0) {
      language_list_start = p + list_skip;
      return;
    }
  }
}

int16_t register_languages(const uint8_t* from, const uint8_t* to) {
  if (from < area_start()) from = area_start();
  if (to > area_limit() || to < from) to = area_limit();
  language_count = 0;
  language_next_slot = 0;
  const uint8_t* p = from;
  while (p < to && language_next_slot < language_slot_count) {
    if (*p != '_') {
      // Straight to the next candidate marker: the area is megabytes long.
      const void* found = std::memchr(p, '_', size_t(to - p));
      if (found == nullptr) break;
      p = static_cast<const uint8_t*>(found);
    }
    const char* marker = reinterpret_cast<const char*>(p);
    const uint8_t* header = p - lang_marker_offset;
    if (check_language_block(marker, 0) != -1 || std::memcmp(p, "__T__", 5) != 0 ||
        language_block_extent(header, uint32_t(area_limit() - header), false) == 0) {
      ++p;
      continue;
    }
    const int16_t slot = language_next_slot;
    uint8_t* copy = language_slot_table[slot];
    std::memcpy(copy, header, lang_header_size);
    const uint32_t offset = uint32_t(header - area_start());
    std::memcpy(copy + lang_text_at_offset, &offset, 4);
    language_slots[slot] = reinterpret_cast<const char*>(copy + lang_marker_offset);
    char* name = language_names[slot];
    std::memset(name, 0, language_name_size);
    for (int i = 0; i < language_name_size - 1 && copy[lang_marker_offset + 5 + i]; ++i)
      name[i] = char(copy[lang_marker_offset + 5 + i]);
    ++language_count;
    ++language_next_slot;
    // Go on past the block's texts; a consistent block is longer than its header.
    const uint32_t length = field32(header + lang_length_offset);
    const uint8_t* next = header + length - 12;
    p = next > p ? next : p + 1;
  }
  return 0;
}

// Writes a start-up notice on the second-last text row, as the font scan does.
static void show_boot_line(const char* text) {
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  print_text_padded(text, 34);
}

// True when an installed font carries the language's font name (compared
// over the length of that name).
static bool language_font_installed(const uint8_t* copy) {
  const char* name = reinterpret_cast<const char*>(copy + lang_font_name_offset);
  size_t n = strnlen(name, 16);
  if (n == 0) return true;
  for (int i = 0; i < font_max_fonts; ++i)
    if (font_slots[i] && std::memcmp(font_slots[i] + font_name_offset, name, n) == 0) return true;
  return false;
}

int16_t choose_language() {
  for (const char*& s : language_slots) s = nullptr;
  language_next_slot = 0;
  language_choice_word = 0;
  locate_language_list();
  register_languages(language_list_start, area_limit());
  int32_t n = get_setting(SETTING_LANGUAGE);
  // Sound form: a setting outside 0..24 counts as an empty slot.
  if (n < 0 || n >= language_slot_count || !language_slots[n]) {
    n = -1;
    for (int i = 0; i < language_slot_count && n < 0; ++i)
      if (language_slots[i]) n = i;
    if (n < 0) {
      show_boot_line("NO LANGUAGE FOUND!");
      char board[board_version_text_size];
      redetect_file_board(board);
      run_language_boot_screen();
      return 0;
    }
    if (!language_font_installed(language_slot_table[n])) show_boot_line("NO SUPPORTING FONT FOUND!");
  }
  if (!select_language(int16_t(n))) select_language(0);
  return 0;
}

const char* get_language_marker(int16_t n) {
  return (n >= 0 && n < language_slot_count) ? language_slots[n] : nullptr;
}

const char* select_language(int16_t n) {
  // Sound form: a number that names no registered slot installs nothing.
  if (n < 0 || n >= language_slot_count || !language_slots[n]) return nullptr;
  if (get_setting(SETTING_LANGUAGE) != n) {
    set_setting(SETTING_LANGUAGE, n);
    table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  }
  if (install_language(language_slots[n]) != 0) return nullptr;
  return language_slots[n];
}

int16_t install_language(const char* marker) {
  if (!marker) return -1;
  const uint8_t* copy = reinterpret_cast<const uint8_t*>(marker) - lang_marker_offset;
  if (!select_language_font(copy)) return -1;
  const uint8_t* block = block_of(marker);
  if (!block) return -1;
  current_language_header = copy;
  lang_offset_table = block + field32(copy + lang_table_at_offset);
  lang_text_base = reinterpret_cast<const char*>(block + field32(copy + lang_text_at2_offset));
  lang_text_count = int16_t(field32(copy + lang_count_offset));
  ++language_generation;  // tab strips of the conversational and HELP pages rebuild
  invalidate_help_page();
  return 0;
}

const char* get_language_name(int16_t n) {
  if (n < 0) n = 0;
  if (n > language_count) n = language_count;
  return language_names[n];
}

int16_t get_language_choice_word() { return language_choice_word; }

void reset_language_words() {
  // The language blocks themselves live in the flash image.
  std::memset(language_slot_table, 0, sizeof language_slot_table);
  for (auto& s : language_slots) s = nullptr;
  std::memset(language_names, 0, sizeof language_names);
  std::strcpy(language_names[0], "ENGLISH   ");
  language_count = 0;
  language_next_slot = 0;
  builtin_engraving_program = nullptr;
  language_list_start = nullptr;
  current_language_header = nullptr;
  lang_offset_table = nullptr;
  lang_text_base = nullptr;
  lang_text_count = 0;
  language_generation = 0;
  language_choice_word = 0;
}
