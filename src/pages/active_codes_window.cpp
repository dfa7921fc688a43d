// The alarm and active codes window (the newest alarm, blinking, with its
// explanation; else the G codes of five groups with their descriptions and
// the D, H, M and T words) and the ALL ACTIVE CODES page of the COMMANDS
// display (every shown group, D/H/M/T, speeds and feeds). Both compare a
// snapshot of the executing block's codes and redraw in full on a change.
// Runs on the CNC thread; owns nothing in battery-backed memory.
#include <cstring>

#include "config.h"
#include "executive/alarms.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#ifndef ZELK_MILL
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#endif
#include "pages/machine_state_panes.h"
#include "program/program_memory.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// One-slot mailbox between current_commands_page_key, which stores the key, and
// draw_current_commands_page, which carries it out while page 35 is current. 0 means no key waits;
// a second key that arrives before the next draw pass replaces the first.
int16_t current_commands_pending_key;

namespace {

constexpr int16_t PAGE_CURRENT_COMMANDS = 35;
constexpr int16_t PAGE_COVERING_1 = 51, PAGE_COVERING_2 = 57;  // pages drawn over the panes
constexpr int16_t PAGE_AFTER_PUP = 24, PAGE_AFTER_PDOWN = 13;
constexpr int16_t HEADING_ACTIVE_CODES = 19;
constexpr int16_t HEADING_ALL_ACTIVE_CODES = 61;
// The LATHE block's heading category ends at 68: its three column headings take free slots there.
constexpr int16_t HEADING_G_CODES = is_mill ? 81 : 59;
constexpr int16_t HEADING_DHMT_CODES = is_mill ? 82 : 64;
constexpr int16_t HEADING_SPEEDS_FEEDS = is_mill ? 84 : 68;
constexpr int16_t LABEL_READOUT_ACT = is_mill ? 221 : 215;  // "ACT "
constexpr int16_t LABEL_READOUT_CMD = is_mill ? 243 : 237;  // "CMD "
constexpr int16_t LABEL_READOUT_PGM = is_mill ? 246 : 240;  // "PGM "
constexpr int16_t LABEL_CLNT_POS = 312;                     // "CLNT POS"
// Descriptions of the codes, the first text of each run.
constexpr int16_t LABEL_CYCLE_CANCEL = is_mill ? 662 : 704;        // G80..G89
// describe_active_code adds the distance from the first code of the run to this number, so the
// texts must stay consecutive and in code order. The run serves group 3 in MILL and group 5 in
// LATHE.
constexpr int16_t LABEL_ABSOLUTE_POSITION = is_mill ? 672 : 718;   // G90, G91 (LATHE: G98, G99 feed modes)
constexpr int16_t LABEL_CUTTER_COMP_CANCEL = is_mill ? 676 : 720;  // G40..G42
constexpr int16_t LABEL_RAPID_MOTION = is_mill ? 679 : 725;        // G00..G03
constexpr int16_t TEXT_WORK_OFFSET = is_mill ? 2522 : 2267;        // "WORK OFFSET"
// Same encoding as the last line of shown_word_code: the capital letter plus 64, so G is 71 + 64 =
// 135.
constexpr int16_t G_WORD = 'G' + 64;                               // stored code of a G word
constexpr int16_t COLOUR_TEXT = 0, COLOUR_EXPLANATION = 7, COLOUR_HEADING = 3;
constexpr int16_t alarm_title_cells = 40;
constexpr int16_t pane_refresh_ticks = 5, snapshot_refresh_ticks = 25, blink_ticks = 25;

using group_filter = int16_t[modal_group_count];
// Groups each pane shows: -1 leaves the group out, any other entry passes its code.
constexpr group_filter alarm_window_filter_mill = {-1, 0, -1, 90, -1, -1, -1, 40, -1, 80,
                                                   -1, -1, 54, -1, -1, -1, -1, -1, -1, -1};
// LATHE: every group with a code (code 90 of group 3, the cycle-start form of the lathe's G90, is left out).
constexpr group_filter every_group = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Only -1 is tested by filter_codes; the other numbers are never compared with the active code.
// Thirteen groups pass here, which draw_all_active_codes lays out as ten rows and then three.
constexpr group_filter current_commands_filter_mill = {-1, 0, 17, 90, -1, 94, 20, 40, 49, 80,
                                                       98, 50, 54, -1, -1, 64, 69, -1, -1, -1};
constexpr const int16_t* alarm_window_filter = is_mill ? alarm_window_filter_mill : every_group;
constexpr const int16_t* current_commands_filter = is_mill ? current_commands_filter_mill : every_group;
// The program words beside the codes: D, H, M and T in MILL; D, M and T in LATHE.
constexpr char dhmt_letters[4] = {'D', 'H', 'M', 'T'};
constexpr char dmt_letters[3] = {'D', 'M', 'T'};
constexpr const char* program_word_letters = is_mill ? dhmt_letters : dmt_letters;
constexpr int16_t program_word_count = is_mill ? 4 : 3;
constexpr int16_t LABEL_SUB_COMMANDED = 442;  // LATHE "SSC "
constexpr int16_t LABEL_SUB_ACTUAL = 443;     // LATHE "SSA "

// What the alarm window compares between passes. bytes_differ looks at raw bytes, padding
// included, so the record is cleared before it is filled. The G154 number has its own field
// because the code stays 154 when only P changes.
struct alarm_codes_snapshot_rec {
  int16_t g154_offset_number;
  int16_t codes[modal_group_count];
  int32_t dhmt[4];
  int16_t alarm_count;
  uint8_t servo_power_on;
};

// A difference in any field redraws the whole page, including fields that are not drawn from here:
// the F word, the alarm count and the servo state serve only as triggers.
struct current_commands_snapshot_rec {
  int16_t g154_offset_number;
  int16_t codes[modal_group_count];
  // Order D, H, M, T, S, F in both machine types. draw_speeds_and_feeds relies on it: slots 0 to 3
  // are the word column and slot 4 is the programmed speed.
  int32_t dhmtsf[6];
  int16_t alarm_count;
  uint8_t servo_power_on;
  int16_t coolant_spigot_position;
  int32_t commanded_rpm;
  int32_t shown_rpm;
  int32_t sub_commanded_rpm;  // LATHE with SUBSPINDLE
  int32_t sub_actual_rpm;
};

alarm_codes_snapshot_rec alarm_snapshot, alarm_snapshot_drawn;
// Stays set until draw_alarm_codes_window has finished a drawing, which clears it as its last step
// but one.
int16_t alarm_window_redraw;     // -1: draw everything at the next pass
int32_t alarm_window_refresh;    // tick of the next refresh
int32_t alarm_blink_time;        // tick of the next toggle of the title
// Flipped only by a blink step. A full redraw shows the title in whichever phase it already had.
int16_t alarm_blink_phase;       // 1 while the title shows inverted
current_commands_snapshot_rec commands_snapshot, commands_snapshot_drawn;
int16_t commands_redraw;
int32_t commands_refresh;
int32_t commands_snapshot_time;

// The table is indexed from 'A', so the letter must be a capital: 'D' reads entry 3.
int32_t word_value(char letter) { return shown_word_values[letter - 'A']; }

// Writes -1 for a group the pane leaves out, and the drawing loops skip -1. A group that passes
// gets its live modal code, whatever number the filter holds for it.
void filter_codes(int16_t* out, const int16_t* filter) {
  for (int g = 0; g < modal_group_count; ++g) out[g] = filter[g] == -1 ? int16_t(-1) : modal_codes_kept[g];
  if constexpr (is_lathe)
    if (out[3] == 90) out[3] = -1;
}


// The code a shown word is written with. LATHE: a D written with a decimal
// point (the depth of cut of G71, G72, G74-G76) is a length and reads as
// written (D0.1), in the unit of the words (0.0001 in, or 0.0001 mm as the
// shown words keep it); a D count (G73) stays a whole number.
int16_t shown_word_code(char letter, int32_t* value) {
  // The class of the D word in the block decides between the two forms. A class of 16 or more
  // returns a bare letter, 'D' (68) or 'd', while the last line returns 'D' + 64 = 132 for the
  // whole-number form; the formatter receives this code and so can tell them apart.
  if (is_lathe && letter == 'D' && letter_class_table[block_word_codes[letter_slot('D')]] >= 16) {
    if (get_setting(SETTING_DIMENSIONING) != 1) return 'D';
    *value /= 10;
    // The lower-case code goes with the value just divided by ten in place. The division drops the
    // last digit: 12345 becomes 1234.
    return 'd';
  }
  return int16_t(letter + 64);
}

void draw_program_word(window_rec* win, int16_t x, int16_t y, char letter, int32_t value) {
  char text[32];
  // Must run before the formatting, since it may rescale the value as well as choose the code. The
  // value is this function's own copy, so the snapshot keeps the unscaled number for the next
  // comparison.
  const int16_t code = shown_word_code(letter, &value);
  format_address_value(text, value, code, -1);
  draw_window_text(win, x, y, text, 16);
}

void draw_g_code(window_rec* win, int16_t x, int16_t y, int16_t group, int16_t code) {
  char text[32];
  format_address_value(text, code, G_WORD, -1);
  draw_window_text(win, x, y, text, 8);
  // G154 alone does not say which offset is active, so its P number follows five 8-pixel cells to
  // the right. The number is read live; the snapshot's copy serves to notice that it changed.
  if (group == GROUP_WORK_OFFSET && code == 154) {
    format_string(text, "P%d", int32_t(g154_p));
    draw_window_text(win, int16_t(x + 40), y, text, 8);
  }
}

font_query_rec heading_font(int32_t width) { return {17, width, 1, {0, 0, 0}, 0}; }

// --- the alarm and active codes window ---

void snapshot_alarm_codes_window() {
  // Clears the padding too, which would otherwise be able to make two equal snapshots compare as
  // different.
  std::memset(&alarm_snapshot, 0, sizeof alarm_snapshot);
  alarm_snapshot.g154_offset_number = g154_p;
  filter_codes(alarm_snapshot.codes, alarm_window_filter);
  for (int k = 0; k < program_word_count; ++k) alarm_snapshot.dhmt[k] = word_value(program_word_letters[k]);
  alarm_snapshot.alarm_count = alarm_count;
  // Reduced to 0 or 1, so that only a change between ready and not ready counts as a difference.
  alarm_snapshot.servo_power_on = uint8_t(machine_ready.load() != 0);
}

// The title of alarm text, cut after 40 characters in a copy (the language
// text is never written); returns its cells.
int16_t copy_alarm_title(char* out, const char* text) {
  // Wide and single-byte texts need different cuts: the wide copy is ended by text unit, the other
  // by a zero byte after 40 characters. The caller's buffer must hold alarm_title_cells + 2
  // two-byte units, the last of which is index 41.
  if (is_wide_text(text)) {
    copy_wide_text_bounded(out, text, alarm_title_cells + 1);
    set_text_unit(out, alarm_title_cells + 1, 0);
  } else {
    copy_string_bounded(out, text, alarm_title_cells);
    out[alarm_title_cells] = 0;
  }
  // The count is capped so that the title field and the blanking after it together never exceed 40
  // cells.
  const int32_t cells = get_text_cells(out);
  return int16_t(cells > alarm_title_cells ? alarm_title_cells : cells);
}

void draw_alarm_branch(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  // The newest alarm is the last in the list. With an empty list this branch is reached because
  // the machine is not ready, so the servos-off text stands in.
  const int16_t n = alarm_count > 0 ? int16_t(alarm_list[alarm_count - 1]) : ALARM_SERVOS_OFF;
  const char* text = get_alarm_text(n, 0, 0);
  // Sized and aligned for the wide case: 2 * 42 = 84 bytes. A single-byte title uses at most 41 of
  // them.
  alignas(2) char title[2 * (alarm_title_cells + 2)];
  const int16_t cells = copy_alarm_title(title, text);
  const int16_t w = desc_width(rec->desc), h = desc_height(rec->desc);
  // A full redraw draws the explanation and leaves the blink alone. Otherwise only the blink is
  // due: the phase flips, the next toggle is set 25 ticks ahead, and the explanation already on
  // the screen is left as it is.
  if (alarm_window_redraw) {
    set_window_colour(win, COLOUR_EXPLANATION);
    draw_window_wrapped_text(win, 10, 30, int16_t(w - 30), int16_t(h - 40), next_text_piece(text), 0);
  } else {
    alarm_blink_time = ticks_from_now(blink_ticks);
    alarm_blink_phase = int16_t(alarm_blink_phase ^ 1);
  }
  set_window_colour(win, COLOUR_TEXT);
  draw_window_field_text(win, 10, 10, title, int16_t(cells * 8), alarm_blink_phase ? FIELD_INVERT : int16_t(0));
  // Blanks what is left of the 40-cell title row. A title of 12 cells ends at 10 + 96 = 106, and
  // 28 cells are cleared from there.
  if (cells < alarm_title_cells) clear_window_cells(win, int16_t(10 + cells * 8), 10, int16_t(alarm_title_cells - cells));
}

void draw_dhmt_column(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  draw_window_line(win, 300, 45, 300, 143);
  // Rows start at 50 and step by 20, level with the code rows to the left: down to 110 for the
  // four MILL words, down to 90 for the three LATHE words.
  for (int16_t k = 0; k < program_word_count; ++k)
    draw_program_word(win, 316, int16_t(50 + 20 * k), program_word_letters[k], alarm_snapshot.dhmt[k]);
}

void draw_active_code_list(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const font_query_rec query = heading_font(10);
  set_window_colour(win, COLOUR_TEXT);
  draw_window_centred_text(win, 8, get_heading_text(HEADING_ACTIVE_CODES), &query);
  int16_t y = 50;
  char description[64];
  const int16_t last_row_y = int16_t(desc_height(rec->desc) - 20);  // rows stay inside the window
  // Codes that no longer fit are dropped without notice, lowest groups first on the screen. A
  // window 150 high gives a last row of 130, hence five rows (50, 70, 90, 110, 130), as many as
  // the MILL filter passes.
  for (int16_t g = 0; g < modal_group_count && y <= last_row_y; ++g) {
    const int16_t code = alarm_snapshot.codes[g];
    if (code == -1) continue;
    draw_g_code(win, 20, y, g, code);
    draw_window_text(win, 84, y, describe_active_code(g, code, description), 40);
    y = int16_t(y + 20);
  }
  draw_dhmt_column(rec);
}

// --- ALL ACTIVE CODES ---

bool spindle_output_on() {
  // The drive type decides which word carries the spindle outputs. Either of bits 1 and 2 (mask
  // 0x6) being set counts as on.
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  return (word & 0x6) != 0;
}

void snapshot_current_commands() {
  std::memset(&commands_snapshot, 0, sizeof commands_snapshot);
  commands_snapshot.g154_offset_number = g154_p;
  filter_codes(commands_snapshot.codes, current_commands_filter);
  constexpr char letters[6] = {'D', 'H', 'M', 'T', 'S', 'F'};
  for (int k = 0; k < 6; ++k) commands_snapshot.dhmtsf[k] = word_value(letters[k]);
  commands_snapshot.alarm_count = alarm_count;
  commands_snapshot.servo_power_on = uint8_t(machine_ready.load() != 0);
  commands_snapshot.coolant_spigot_position = current_spigot_position();
  commands_snapshot.commanded_rpm = get_commanded_spindle_rpm();
  commands_snapshot.shown_rpm = get_shown_spindle_rpm();
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    // Guarded twice: the preprocessor keeps these names out of a MILL build, where their headers
    // are not included.
    commands_snapshot.sub_commanded_rpm = sub_spindle_speed_display;
    // Shown without direction, so a reverse speed of -500 reads 500.
    commands_snapshot.sub_actual_rpm = sub_spindle_speed < 0 ? -sub_spindle_speed : sub_spindle_speed;
  }
#endif
}

int32_t actual_speed_of_snapshot() {
  // The cast to 16 bits keeps the sign, so reverse rotation comes out negative; below, only
  // whether it is zero matters.
  const int32_t measured = int16_t(spindle_speed_word.load());
  const bool measured_kind = (common_switch_1() & CS1_RIGID_TAPPING) || digital_spindle_drive();
  // With the actual-speed switch on, a drive without a measured speed falls back to the commanded
  // one, and a measured speed is shown only while the output is on.
  if (common_switch_3() & CS3_DISPLAY_ACTUAL_RPM) {
    if (!measured_kind) return commands_snapshot.commanded_rpm;
    return spindle_output_on() ? commands_snapshot.shown_rpm : 0;
  }
  // Without the switch the commanded speed stands in for the actual one until the output is off
  // and the spindle has stopped. Commanded 3000 with the output off and -40 measured still gives
  // 3000; at 0 measured it gives 0.
  return spindle_output_on() || measured != 0 ? commands_snapshot.commanded_rpm : 0;
}

void draw_all_active_codes(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const font_query_rec query = heading_font(12);
  set_window_colour(win, COLOUR_HEADING);
  draw_window_centred_text(win, 6, get_heading_text(HEADING_ALL_ACTIVE_CODES), &query);
  set_window_colour(win, COLOUR_TEXT);
  draw_window_text(win, 97, 45, get_heading_text(HEADING_G_CODES), 20);
  draw_window_text(win, 362, 45, get_heading_text(HEADING_DHMT_CODES), 20);
  draw_window_text(win, 480, 45, get_heading_text(HEADING_SPEEDS_FEEDS), 20);
  int16_t x = 75, y = 75;
  for (int16_t g = 0; g < modal_group_count; ++g) {
    const int16_t code = commands_snapshot.codes[g];
    if (code == -1) continue;
    // Rows run from 75 to 255, ten to a column; the eleventh code finds y at 275 and moves to x
    // 150. There is no third column, so the layout holds twenty codes.
    if (y > 260) {
      x = 150;
      y = 75;
    }
    draw_g_code(win, x, y, g, code);
    y = int16_t(y + 20);
  }
}

void draw_speeds_and_feeds(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  char text[32];
  constexpr char letter_slots[4] = {'D', 'H', 'M', 'T'};  // the order of dhmtsf
  // k picks the snapshot slot and row the screen line. They part in LATHE, where H is skipped and
  // M moves up to 95 and T to 115 without leaving a gap.
  for (int16_t k = 0, row = 0; k < 4; ++k) {
    if (is_lathe && letter_slots[k] == 'H') continue;
    draw_program_word(win, 390, int16_t(75 + 20 * row), letter_slots[k], commands_snapshot.dhmtsf[k]);
    ++row;
  }
  draw_window_text(win, 498, 75, get_label_text(LABEL_READOUT_PGM), 4);
  format_feed_word(text, 1);
  draw_window_text(win, 528, 75, text, 12);
  draw_window_text(win, 498, 95, get_label_text(LABEL_READOUT_ACT), 4);
  format_feed_word(text, 2);
  draw_window_text(win, 528, 95, text, 12);
  // Programmed, commanded and actual speed, in the same order as the labels below.
  const int32_t speeds[3] = {commands_snapshot.dhmtsf[4], commands_snapshot.commanded_rpm, actual_speed_of_snapshot()};
  const int16_t labels[3] = {LABEL_READOUT_PGM, LABEL_READOUT_CMD, LABEL_READOUT_ACT};
  for (int16_t k = 0; k < 3; ++k) {
    draw_window_text(win, 498, int16_t(135 + 20 * k), get_label_text(labels[k]), 4);
    format_string(text, "S%d", speeds[k]);
    draw_window_text(win, 528, int16_t(135 + 20 * k), text, 12);
  }
  // Two rows at 195 and 215, directly under the three speed rows that end at 175. The MILL spigot
  // line also uses 215.
  if (is_lathe && (common_switch_3() & LCS3_SUBSPINDLE)) {
    // The secondary spindle's commanded and actual speed.
    const int32_t sub[2] = {commands_snapshot.sub_commanded_rpm, commands_snapshot.sub_actual_rpm};
    const int16_t sub_labels[2] = {LABEL_SUB_COMMANDED, LABEL_SUB_ACTUAL};
    for (int16_t k = 0; k < 2; ++k) {
      draw_window_text(win, 498, int16_t(195 + 20 * k), get_label_text(sub_labels[k]), 4);
      format_string(text, "S%d", sub[k]);
      draw_window_text(win, 528, int16_t(195 + 20 * k), text, 12);
    }
  }
  if (is_mill && (common_switch_1() & CS1_COOLANT_SPIGOT)) {
    draw_window_text(win, 498, 215, get_label_text(LABEL_CLNT_POS), 8);
    const int16_t p = commands_snapshot.coolant_spigot_position;
    // A position outside 1 to the parameter's count is shown as blanks instead of a number.
    if (p < 1 || p > par<PAR_SPIGOT_POSITIONS>()) std::strcpy(text, "   ");
    else format_string(text, " %d", int32_t(p));
    draw_window_text(win, 570, 215, text, 8);
  }
}

// Clears the key before acting on it, so one press is carried out once. The cursor keys and KZORIG
// end here without effect; the key function takes them all the same.
void act_on_current_commands_key() {
  const int16_t key = current_commands_pending_key;
  current_commands_pending_key = 0;
  if (key == KPUP || key == KPDOWN) {
    set_kept_page(PAGE_CURRENT_COMMANDS);
    switch_page(key == KPUP ? PAGE_AFTER_PUP : PAGE_AFTER_PDOWN);
  } else if (key == KWRITE) {
    // Zeroing the drawn copy makes the comparison in the draw function fail, which forces a full
    // redraw at the next due refresh.
    std::memset(&commands_snapshot_drawn, 0, sizeof commands_snapshot_drawn);
  }
}

}  // namespace

// --- descriptions ---

const char* describe_active_code(int16_t group, int16_t code, char* buffer) {
  // The buffer must hold at least 64 bytes, as byte 63 is written on the common path. A group or
  // code without a description leaves an empty string, never a null pointer.
  buffer[0] = 0;
  int16_t first = -1, from = 0, count = 0;
  switch (group) {
    case 1: first = LABEL_RAPID_MOTION, from = 0, count = 4; break;
    case 3:
      if constexpr (is_mill) first = LABEL_ABSOLUTE_POSITION, from = 90, count = 2;
      break;
    case 5:
      if constexpr (!is_mill) first = LABEL_ABSOLUTE_POSITION, from = 98, count = 2;
      break;
    case 7: first = LABEL_CUTTER_COMP_CANCEL, from = 40, count = 3; break;
    case 9: first = LABEL_CYCLE_CANCEL, from = 80, count = 10; break;
    case GROUP_WORK_OFFSET:
      // Uses the code itself as the number: G54 gives the offset text followed by #54.
      format_string_n(buffer, 64, "%s #%02d", get_lang_text(TEXT_WORK_OFFSET), int32_t(code));
      return buffer;
    default: break;
  }
  // The range test keeps a code outside the run from picking up a neighbouring label. In MILL, G41
  // gives 676 + 41 - 40 = 677, while a code 43 in that group would give an empty text.
  if (first >= 0 && code >= from && code < from + count) copy_string_bounded(buffer, get_label_text(int16_t(first + code - from)), 63);
  buffer[63] = 0;
  return buffer;
}

// --- the alarm and active codes window (row 0) ---

void draw_alarm_codes_window(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(win, 1);
  }
  // Comes after the window is created, so the window exists even if the first pass happens under a
  // covering page.
  if (current_page == PAGE_COVERING_1 || current_page == PAGE_COVERING_2) return;
  // A redraw asked for by the screen pass skips the refresh timer; otherwise the pass ends here
  // until five ticks have gone by.
  if (rec->redraw) {
    alarm_window_redraw = -1;
  } else {
    if (!tick_reached(alarm_window_refresh)) return;
  }
  alarm_window_refresh = ticks_from_now(pane_refresh_ticks);
  set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
  snapshot_alarm_codes_window();
  // Must come before the window is cleared and drawn, because both steps below depend on this
  // flag.
  if (bytes_differ(&alarm_snapshot, &alarm_snapshot_drawn, sizeof alarm_snapshot)) alarm_window_redraw = -1;
  if (alarm_window_redraw) draw_window(win, -1);
  if (!machine_ready.load() || alarm_count != 0) {
    // The alarm text is drawn on a change or when a blink is due. The blink is looked at only in
    // refreshing passes, so a toggle can come a few ticks after its 25.
    if (tick_reached(alarm_blink_time) || alarm_window_redraw) draw_alarm_branch(rec);
  } else if (alarm_window_redraw) {
    draw_active_code_list(rec);
  }
  alarm_window_redraw = 0;
  // Copied after drawing, so the next pass compares with what is on the screen.
  alarm_snapshot_drawn = alarm_snapshot;
}

// --- ALL ACTIVE CODES (row 11) ---

void draw_current_commands_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(win, 1);
  }
  if (current_page != PAGE_CURRENT_COMMANDS) return;
  // Handled ahead of the refresh timer, so a key takes effect in the first pass on this page
  // rather than at the next due refresh.
  if (current_commands_pending_key) act_on_current_commands_key();
  if (rec->redraw) {
    commands_redraw = -1;
  } else {
    if (!tick_reached(commands_refresh)) return;
  }
  commands_refresh = ticks_from_now(pane_refresh_ticks);
  // Two rates: the comparison runs every 5 ticks, but a fresh snapshot is taken only every 25
  // unless a full redraw is pending. This limits how often changing speeds can repaint the page.
  if (commands_redraw || tick_reached(commands_snapshot_time)) {
    snapshot_current_commands();
    commands_snapshot_time = ticks_from_now(snapshot_refresh_ticks);
  }
  if (bytes_differ(&commands_snapshot, &commands_snapshot_drawn, sizeof commands_snapshot)) commands_redraw = -1;
  if (!commands_redraw) return;
  set_window_highlight(win, page_frame_colour(), 255);
  draw_window(win, -1);
  draw_all_active_codes(rec);
  draw_speeds_and_feeds(rec);
  commands_redraw = 0;
  commands_snapshot_drawn = commands_snapshot;
}

// Returns 0 for a key it has taken and hands any other key back unchanged. Nothing is carried out
// here; the draw function does that.
int16_t current_commands_page_key(int16_t key) {
  switch (key) {
    case KUP:
    case KDOWN:
    case KLEFT:
    case KRIGHT:
    case KPUP:
    case KPDOWN:
    case KZORIG:
    case KWRITE:
      current_commands_pending_key = key;
      return 0;
    default: return key;
  }
}

// Both redraw flags start at -1, so the first drawing is complete even where the live state
// happens to match the zeroed snapshots.
void reset_active_codes_words() {
  current_commands_pending_key = 0;
  std::memset(&alarm_snapshot, 0, sizeof alarm_snapshot);
  std::memset(&alarm_snapshot_drawn, 0, sizeof alarm_snapshot_drawn);
  alarm_window_redraw = -1;
  alarm_window_refresh = 0;
  alarm_blink_time = 0;
  alarm_blink_phase = 0;
  std::memset(&commands_snapshot, 0, sizeof commands_snapshot);
  std::memset(&commands_snapshot_drawn, 0, sizeof commands_snapshot_drawn);
  commands_redraw = -1;
  commands_refresh = 0;
  commands_snapshot_time = 0;
}
