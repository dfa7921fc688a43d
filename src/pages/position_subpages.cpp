// The position sub-page display: keys and drawing of the entries of the
// position sub-page list, in text cells of the area between the title bar
// and the status bar.
#include "pages/position_subpages.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_pages.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/pulse_timing.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#ifndef ZELK_MILL
#include "lathe/pages/extra_axes.h"
#endif
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pages/position_overlay.h"
#include "pages/position_services.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"

// Holds the state of the open sub-page display and the helpers around it: number texts for the
// large font, stepping through the list, and saving or loading a set of tables under one name.
// Opening builds the list and sets the drawn entry to -1, which matches no index and so forces a
// full drawing on the next pass; stepping does the same. For disk work the typed name is copied
// and checked first, then put back on the input line with a new extension before each transfer.
int16_t position_text_flag;
int32_t subpage_drawn_tick;
int16_t subpage_drawn_entry;

namespace {

constexpr int16_t name_length_max = 8;

}  // namespace

// The text of a large position: the name, the integer part, the large
// decimal point and the fraction (beyond +-9999999 the scaled number).
void format_large_value(char* text, const char* name, int32_t value, bool inch, bool dashes) {
  format_large_value_within(text, name, value, inch, dashes, large_position_limit, -large_position_limit);
}

void format_large_value_within(char* text, const char* name, int32_t value, bool inch, bool dashes, int32_t high,
                               int32_t low) {
  // Inch values are held in ten-thousandths and metric values in thousandths.
  const int32_t scale = inch ? 10000 : 1000;
  if (value > high || value < low) {
    char number[32];
    format_scaled_int(value, number, int16_t(inch ? 4 : 3));
    format_string_n(text, 48, "%s%s", name, number);
    return;
  }
  const int32_t magnitude = value < 0 ? -value : value;
  char whole[16], fraction[8];
  // The whole part fills at least five cells, which normally leaves a blank for the sign. Inch
  // -12345 gives a 1 in the last cell, a minus just before it, and the fraction 2345.
  format_string(whole, "%5d", magnitude / scale);
  if (value < 0) {
    // the sign just before the first digit
    char* p = whole;
    while (p[1] == ' ') ++p;
    // The minus needs a free cell. The default limit keeps metric values to four digits (9999), so
    // callers passing wider limits must also keep the whole part below five digits.
    if (*p == ' ') *p = '-';
  }
  if (inch) format_string(fraction, "%04d", magnitude % scale);
  else format_string(fraction, "%03d", magnitude % scale);
  if (dashes) {
    mask_position_digits(whole, int16_t(std::strlen(whole)));
    mask_position_digits(fraction, int16_t(std::strlen(fraction)));
    // Blanking the first two cells after masking cuts a five-cell whole part down to three marks.
    whole[0] = whole[1] = ' ';
  }
  static constexpr char point[2] = {char(0xC2), 0};  // the large font's bold point
  format_string_n(text, 48, "%s%s%s%s", name, whole, point, fraction);
}

void step_position_subpage(int16_t by) {
  if (position_subpage_count <= 0) return;
  position_subpage = int16_t(position_subpage + by);
  // Stepping past an end lands on the opposite end entry, however large the step was; no remainder
  // is carried over.
  if (position_subpage < 0) position_subpage = int16_t(position_subpage_count - 1);
  if (position_subpage >= position_subpage_count) position_subpage = 0;
  clear_text_viewport();
  subpage_drawn_entry = -1;
}

bool take_data_file_name(char* name) {
  copy_string_bounded(name, input_line, input_line_size - 1);
  name[input_line_size - 1] = 0;
  // The typed name stays a plain name inside the drive folder.
  if (is_plain_file_name(name)) return true;
  show_message(get_message_text(MESSAGE_BAD_NAME), -1);
  return false;
}

void put_name_with_extension(const char* name, const char* extension) {
  char text[input_line_size];
  // The text is put together before the input line is cleared, so name may itself point into that
  // line.
  format_string(text, "%s%s", name, extension);
  clear_input_line();
  copy_string_bounded(input_line, text, input_line_size - 1);
  input_line[input_line_size - 1] = 0;
  input_line_length = int16_t(std::strlen(input_line));
}

void save_data_file_set(const char* name, const data_table_file* tables, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    // The transfer layer takes its file name from the input line, so the line is rewritten before
    // every call. It still holds the .PGM name at the end, and the caller clears it.
    put_name_with_extension(name, tables[i].extension);
    save_table_to_disk(tables[i].kind);
  }
  put_name_with_extension(name, ".PGM");
  write_programs_to_disk(0);
}

void load_data_file_set(const char* name, const data_table_file* tables, int16_t count) {
  // Tables are read in the order the caller lists them, with the programs after the last one.
  for (int16_t i = 0; i < count; ++i) {
    put_name_with_extension(name, tables[i].extension);
    load_table_from_disk(tables[i].kind);
  }
  put_name_with_extension(name, ".PGM");
  read_programs_from_disk();
}

bool is_plain_file_name(const char* name) {
  if (!name[0]) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    // The ninth character fails: PART_001 passes and PART_0012 does not. Dots and slashes fail
    // too, so a typed name can carry neither a path nor its own extension.
    if (!ok || p - name >= name_length_max) return false;
  }
  return true;
}

int16_t current_subpage_kind() {
  // An index outside the list, or a list not yet built, counts as the jog view.
  if (position_subpage < 0 || position_subpage >= position_subpage_count) return SUBPAGE_JOG_POSITIONS;
  return position_subpage_list[position_subpage];
}

void open_position_subpages() {
  build_position_subpages();
  position_subpage = 0;
  position_text_flag = -1;
  subpage_drawn_entry = -1;
}

void reset_position_subpage_words() {
  position_text_flag = 0;
  subpage_drawn_tick = 0;
  subpage_drawn_entry = -1;
}
