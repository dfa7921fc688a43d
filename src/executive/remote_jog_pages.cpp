// The remote jog handle's page machine (CNC thread): the page table that
// follows the control's display and mode, the step tables, the steps of the
// general pages (titles, names, soft keys, the program view, the tool-changer
// recovery page and the inactive page), the run and recovery page keys and the
// axis helpers the field steps share. It also holds the state of the jogging
// and offset pages (remote_jog_jogging.cpp, remote_jog_offsets.cpp).
#include "executive/remote_jog_pages.h"

#include <cstring>

#include "conversational/conversational.h"
#include "diagnostics/online_monitor.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/remote_jog.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "emulator/hw_hooks.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "pages/axis_positions.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "toolchanger/tool_changer.h"

// Draws the pendant's pages in small steps and turns its soft keys into key codes. Each call of
// run_pendant_page_machine picks a row of pendant_page_table from the control's display, mode and
// tabs, then runs one step of the table which that row names. A step that returns 0 hands over to
// its successor; any other result runs it again on the next call, with sub_step as its place
// marker. pendant_pages remembers what was last looked up and drawn, so that the run and program
// pages can skip unchanged text. Setting current_page to 0 makes the machine start the page
// afresh.
pendant_page_state_rec pendant_pages[4];
int16_t pendant_position_system;
// One OR mask per soft-key label, shared by all devices and not kept per page. The plain and
// recovery soft-key steps zero it before they send, otherwise marks left by another page would
// show on their labels.
uint8_t pendant_highlights[5];
int16_t pendant_jog_increment;
uint8_t selected_pendant_axis;
int16_t shuttle_step;
uint16_t shuttle_tick_counter;
// Selects both the message set that is drawn and the keys that are accepted: recovery_set_index
// and handle_pendant_recovery_keys each test this same number.
int16_t pendant_recovery_step;
// On a mill this is loaded from tool_in_spindle whenever a tool page is looked up; on a lathe the
// lookup leaves it alone.
int16_t pendant_tool_number;
int16_t pendant_tool_pick;
int16_t pendant_work_row_pick;
int16_t pendant_probe_mode;
int16_t pendant_point_flags[3];
float pendant_points[3][2];
int16_t pendant_edit_hold_off;
int16_t pendant_work_key_mode;

using S = pendant_steps;
using K = pendant_key_set;
// Wildcard of the table below: find_pendant_page_row lets a field that holds it match anything. A
// specific row must stand above the broader row of the same display. For example, display 1 in
// MODE_JOG stops at row 7, and its other modes fall to row 8. The last row matches everything and
// must stay last, because active_title and the lookup use it as the default.
inline constexpr int16_t A = PENDANT_ANY;

// The rows are searched from the top; the first match wins.
const pendant_page_rec pendant_page_table[pendant_page_count] = {
    {0, MODE_MEM, A, A, S::run, 5, "Program Edit/View", K::run},              // 1
    {0, MODE_MDI, A, A, S::run, 5, "Manual Prog Entry", K::run},              // 2
    {0, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 3
    {0, MODE_EDIT, A, A, S::program, 6, " Advanced Editor ", K::blank},       // 4
    {0, MODE_LIST_PROG, A, A, S::program, 6, "  List Programs  ", K::blank},  // 5
    {0, A, A, A, S::program, 6, "     Program     ", K::blank},               // 6
    {1, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 7
    {1, A, A, A, S::program, 6, "  View Position  ", K::blank},               // 8
    {13, MODE_JOG, A, A, S::tool, 3, "~Set Tool Offsets~", K::own},           // 9
    {13, A, A, A, S::program, 6, "View Tool Offsets", K::blank},              // 10
    {2, MODE_JOG, A, A, S::work, 4, "~Set Work Offsets~", K::own},            // 11
    {2, A, A, A, S::program, 6, "View Work Offsets", K::blank},               // 12
    {3, MODE_MEM, A, A, S::run, 5, " Run Current MEM ", K::run},              // 13
    {3, MODE_MDI, A, A, S::run, 5, " Run Current MDI ", K::run},              // 14
    {3, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 15
    {3, A, A, A, S::program, 6, "  ~View Current~  ", K::blank},              // 16
    {4, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 17
    {4, A, A, A, S::plain, 1, "     Alarms      ", K::blank},                 // 18
    {9, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 19
    {9, A, A, A, S::plain, 1, "    Messages     ", K::blank},                 // 20
    {5, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 21
    {5, A, A, A, S::plain, 1, "   Parameters    ", K::blank},                 // 22
    {10, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},        // 23
    {10, A, A, A, S::plain, 1, "   Diagnostics   ", K::blank},                // 24
    {8, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},         // 25
    {8, A, A, A, S::plain, 1, "Settings & Graphs", K::blank},                 // 26
    {17, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},        // 27
    {17, A, A, A, S::plain, 1, "      ~Edit~      ", K::blank},               // 28
    {6, MODE_MEM, A, A, S::plain, 1, "~   Help (MEM)   ~", K::blank},         // 29
    {6, MODE_MDI, A, A, S::plain, 1, "~   Help (MDI)   ~", K::blank},         // 30
    {6, MODE_JOG, A, A, S::plain, 1, "~   Help (JOG)   ~", K::blank},         // 31
    {6, MODE_ZERO_RET, A, A, S::plain, 1, "   Help (ZERO)   ", K::blank},     // 32
    {6, MODE_EDIT, A, A, S::plain, 1, "   Help (EDIT)   ", K::blank},         // 33
    {6, MODE_LIST_PROG, A, A, S::plain, 1, "   Help (LIST)   ", K::blank},    // 34
    {6, MODE_DNC, A, A, S::plain, 1, "~   Help (DNC)   ~", K::blank},         // 35
    {18, MODE_JOG, A, A, S::tool, 3, "~Set Tool Offsets~", K::own},           // 36
    {18, A, A, A, S::plain, 1, "View Tool Offsets", K::blank},                // 37
    {19, MODE_JOG, A, A, S::jogging, 2, " ~Manual Jogging~ ", K::own},        // 38
    {19, A, A, A, S::plain, 1, "Lumbra Quick Code", K::blank},                // 39
    {14, MODE_ZERO_RET, A, A, S::recovery, 7, "Tool Chnger Recov", K::blank}, // 40
    {14, A, A, A, S::plain, 1, "Tool Chnger Recov", K::blank},                // 41
    {21, MODE_MDI, A, A, S::run, 8, "       KWZ       ", K::blank},            // 42
    {21, MODE_JOG, 1, 0, S::work, 11, " ~KWZ Work Setup~ ", K::own},          // 43
    {21, MODE_JOG, 1, 1, S::tool, 10, " ~KWZ Tool Setup~ ", K::own},          // 44
    {21, MODE_JOG, A, A, S::jogging, 9, "   KWZ Jogging   ", K::own},         // 45
    {A, A, A, A, S::plain, 1, "~  ZKB Inactive  ~", K::blank},                // 46
};

// Fixed layout.
inline constexpr int16_t soft_key_x[5] = {4, 52, 99, 147, 195};
// The short names share their x positions with the first and last soft keys, 4 and 195. Successive
// lines of text use falling y values, so the title at 148 stands at the opposite edge from the
// soft keys at 2.
inline constexpr int16_t soft_key_y = 2, title_y = 148, title_x = 52, display_name_x = 4, mode_name_x = 195;
inline constexpr int16_t pendant_text_limit = 30;  // longer texts are never sent

// Indexed by display number 0 to 21. Entry 22 is the stand-by for anything else, such as the 999
// and 9999 marks in last_display, so step_names must have its bound changed together with this
// size.
inline constexpr const char* display_short_names[23] = {
    "~PROG~", " POS ",  "OFSET",  " CMD ",  "ALARM",  "PARAM",  "~HELP~", " .7. ",
    " SET ",  "MESGS",  "DGNOS",  "~.11.~", "~.12.~", "OFSET",  "TCREC",  "~.15.~",
    "~.16.~", "~EDIT~", "~.18.~", " JXD ",  "~.20.~", " KWZ ",  "-----",
};
// Modes 0 to 6 have their own entry; step_names sends every other value to entry 7.
inline constexpr const char* mode_short_names[8] = {" MEM ", " MDI ", " JOG ", "~ZERO~",
                                                     "~EDIT~", "~LIST~", " .6. ", "-----"};
inline constexpr const char* blank_keys[5] = {"     ", "     ", "     ", "     ", "     "};
// The order is shared: the states in step_run_soft_keys and the key codes in
// handle_pendant_run_keys use the same indexes, so a label can't be moved here alone.
inline constexpr const char* run_keys[5] = {"~COOL~", "SINGL", "OPSTP", "BLK D", "     "};

// --- sending ---

void send_pendant_line(int16_t device, int16_t y, int16_t x, const char* text, uint8_t font, uint8_t or_mask) {
  send_pendant_text(device, y, x, int16_t(std::strlen(text)), font, 1, 0, or_mask, text);
}

// Centres on a line of 30 cells, 8 units each. The division comes before the multiplication, so x
// falls on a whole cell: 20 characters give 5 * 8 = 40, and 21 give 9 / 2 = 4, thus 32. Texts
// should not exceed pendant_text_limit, as the length is not tested here.
void send_pendant_centred(int16_t device, int16_t y, const char* text) {
  const int16_t n = int16_t(std::strlen(text));
  send_pendant_text(device, y, int16_t((pendant_text_limit - n) / 2 * 8), n, 1, 1, 0, 0, text);
}

// Sends one label per call and returns 1 while more remain, so five labels take five calls. The
// caller's step must pass that result on unchanged, and sub_step must be 0 at the first call; the
// page machine sees to this when it changes step.
int16_t pendant_send_soft_keys(int16_t device, const char* const labels[5]) {
  pendant_device_rec& d = pendant_devices[device];
  while (d.sub_step < 5) {
    // Advancing before the length test means that a label which is too long is passed over for
    // good instead of holding up the step.
    const int16_t i = d.sub_step++;
    if (std::strlen(labels[i]) > size_t(pendant_text_limit)) continue;  // never sent
    send_pendant_line(device, soft_key_y, soft_key_x[i], labels[i], 1, pendant_highlights[i]);
    return d.sub_step < 5 ? 1 : 0;
  }
  return 0;
}

// --- axes ---

int16_t pendant_axis_state(int16_t axis) {
  // The range test comes first so that the later helpers are asked only about configured axes.
  // Zero means usable; 1 to 4 tell why an axis is not, and the first reason found wins.
  if (axis < 0 || axis >= config_axis_count) return 1;
  // One axis index, 9 on a mill and 10 on a lathe, also needs the second board to be present.
  if (axis == (is_mill ? 9 : 10) && !second_board_present.load()) return 2;
  if (axis_disabled(axis)) return 3;
  if (axis_unavailable(axis)) return 4;
  return 0;
}

// Writes exactly three bytes, two characters and the terminator, so out must hold at least three.
// Axis 3 gives " A" by default; an index outside 0 to 9 gives " ?".
void make_pendant_axis_label(int16_t axis, char* out) {
  static constexpr char letters[] = "XYZABCUVWT";
  out[0] = ' ';
  out[1] = axis >= 0 && axis < 10 ? letters[axis] : '?';
  out[2] = 0;
  // The mapping switch takes precedence over the A/C swap: with both set, axis 3 reads "A1" and
  // not " C". The copies replace only the two characters and leave the terminator in place.
  if (common_switch_4() & CS4_MAP_4TH_AXIS) {
    if (axis == 3) std::memcpy(out, "A1", 2);
    if (axis == 4) std::memcpy(out, "A2", 2);
  } else if ((common_switch_3() & CS3_SWAP_A_C) && axis == 3) {
    out[1] = 'C';
  }
}

// Works in 32 bits until the value is within 1 to 200, so narrowing to int16_t can't change it.
// With the setting at 300, tool 250 becomes 200; with the setting at 0, every tool becomes 1.
int16_t clamp_pendant_tool(int32_t tool) {
  int32_t most = get_setting(SETTING_MAX_TOOLS_TO_DISPLAY);
  if (most > 200) most = 200;  // the tool tables hold 200 tools
  if (most < 1) most = 1;
  return int16_t(tool < 1 ? 1 : tool > most ? most : tool);
}

// --- general steps ---

// Step 1: start of a page.
int16_t pendant_step_passes_on(int16_t) { return 0; }

// full_redraw set here tells the later steps to send even values that match their caches. It stays
// set until the page's closing step clears it, so it covers one whole pass.
static int16_t step_reset(int16_t device) {
  pendant_devices[device].full_redraw = 1;
  send_pendant_command(device, PENDANT_PAGE_START, nullptr, 0);
  return 0;
}

// Step 2: clear the display.
static int16_t step_clear(int16_t device) {
  pendant_devices[device].full_redraw = 1;
  send_pendant_command(device, PENDANT_CLEAR, nullptr, 0);
  ++pendant_devices[device].sub_step;
  return 0;
}

// page_row is negative on the inactive page (-1) and before the first lookup (-2); both take the
// title of the table's last row rather than index the table.
static const char* active_title(int16_t device) {
  const int16_t row = pendant_pages[device].page_row;
  return row >= 0 ? pendant_page_table[row].title : pendant_page_table[pendant_page_count - 1].title;
}

// Step 5: the title; a title too long for the display keeps the step waiting.
static int16_t step_title(int16_t device) {
  const char* title = active_title(device);
  if (std::strlen(title) > size_t(pendant_text_limit)) return 1;
  send_pendant_line(device, title_y, title_x, title, 1, 0);
  return 0;
}

// Step 102: the short names of the display and the mode last looked up.
static int16_t step_names(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  const pendant_page_state_rec& p = pendant_pages[device];
  if (d.sub_step == 0) {
    const int16_t n = p.last_display >= 0 && p.last_display < 22 ? p.last_display : int16_t(22);
    send_pendant_line(device, title_y, display_name_x, display_short_names[n], 1, 0);
    d.sub_step = 1;
    return 1;
  }
  const int32_t m = p.last_mode >= 0 && p.last_mode < 7 ? p.last_mode : 7;
  send_pendant_line(device, title_y, mode_name_x, mode_short_names[m], 1, 0);
  return 0;
}

// Step 101 of the plain and program pages.
static int16_t step_plain_soft_keys(int16_t device) {
  // Cleared on each call, not just the first, since the array is shared and may have been changed
  // between two labels.
  for (uint8_t& h : pendant_highlights) h = 0;
  const int16_t row = pendant_pages[device].page_row;
  const bool run = row >= 0 && pendant_page_table[row].soft_keys == K::run;
  return pendant_send_soft_keys(device, run ? run_keys : blank_keys);
}

// Step 101 of the run page: each label when its switch changed, label 5 on a full redraw.
static int16_t step_run_soft_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  const int8_t states[4] = {int8_t(read_output(OUTPUT_COOLANT_PUMP) ? 1 : 0), int8_t(single_block_switch == -1),
                            int8_t(optional_stop_word == -1), int8_t(block_delete_word == -1)};
  while (d.sub_step < 5) {
    const int16_t i = d.sub_step++;
    if (i < 4) {
      if (states[i] == p.run_key_states[i] && !d.full_redraw) continue;
      p.run_key_states[i] = states[i];
      send_pendant_line(device, soft_key_y, soft_key_x[i], run_keys[i], 1, states[i] ? 0x80 : 0);
    } else {
      // Label 5 has no switch to follow. full_redraw is still set here because run_steps places
      // this step before the program view, which is the one that clears it.
      if (!d.full_redraw) continue;
      send_pendant_line(device, soft_key_y, soft_key_x[i], run_keys[i], 1, 0);
    }
    return d.sub_step < 5 ? 1 : 0;
  }
  return 0;
}

// Step 112: the last text of a plain page.
static int16_t step_zkb_inactive(int16_t device) {
  static constexpr char text[] = "ZKB inactive";
  // Leaves out the terminator: 12 characters, so x = (240 - 96) / 2 = 72.
  const int16_t n = int16_t(sizeof text - 1);
  send_pendant_text(device, 64, int16_t((240 - 8 * n) / 2), n, 1, 1, 0, 0, text);
  return 0;
}

// --- program view ---

int16_t fill_pendant_program_lines(int32_t position, int16_t lines) {
  pendant_page_state_rec& p = pendant_pages[current_pendant_device & 3];
  // 1. A 9000-series program is hidden unless setting 74 traces it.
  if ((executing_program_flags & 1) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0) return 0;
  // 2. The block at position is the second shown (the fourth on the commands display).
  int32_t block = position;
  for (int16_t i = current_display == DISPLAY_COMMANDS ? 3 : 1; i > 0; --i) block = step_block(block, -1);
  if (operating_mode == MODE_DNC && dnc_state.load() == 0) return 0;
  int16_t run_index = 0;
  // Starts at -1 so that there is a defined value to compare with should the tracking call leave
  // it untouched.
  int32_t run_position = -1;
  get_tracked_position(&run_index, &run_position);
  // Sound form: the pendant's line width is used for its own lines only, so
  // the control's program displays keep theirs.
  const int16_t width_before = program_line_width;
  program_line_width = 25;
  int16_t changed = 0, at = 0;
  // Caps the fill at the buffer size: 8 lines ask for 200 characters, and a smaller buffer would
  // win.
  const int16_t limit = int16_t(lines * 25 < pendant_screen_size ? lines * 25 : pendant_screen_size);
  // Every write goes through here, which keeps the count and the bound in one place. Characters
  // beyond the limit are dropped, so a long block at the bottom is simply cut off.
  auto put = [&](char c) {
    if (at >= limit) return;
    if (p.screen[at] != c) ++changed;
    p.screen[at++] = c;
  };
  bool ended = false;
  while (at < limit) {
    if (ended) {
      put(' ');
      continue;
    }
    // The high bit is put on each character of the current block, but not on the blanks that pad
    // it. As it is part of the compared character, moving the cursor counts as a change even when
    // the text is the same.
    const uint8_t mark = block == position ? 0x80 : 0;
    const int16_t prefix = block == run_position && debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 62 : 0;
    const int32_t next = block_to_text(block, 29, prefix);
    const int16_t n = int16_t(std::strlen(reinterpret_cast<const char*>(block_line_buffer)));
    for (int16_t i = 0; i < n; ++i) put(char(block_line_buffer[i] | mark));
    // Pads to the next row so that each block starts at column 0: 30 characters get 20 blanks and
    // end the second row. A length that is an exact multiple of 25, zero included, gets 25 blanks,
    // which is one full blank row.
    for (int16_t i = int16_t(25 - n % 25); i > 0; --i) put(' ');
    // block_to_text giving back the same block marks the end of the program; the remaining rows
    // are then filled with blanks so that old text does not linger in the buffer.
    ended = next == block;
    block = next;
  }
  program_line_width = width_before;
  return changed;
}

// Step 110: the positions of the first five usable axes, then the program lines.
static int16_t step_program_view(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  int16_t usable = 0, rows[5];
  // Packs the usable axes together: if only axis 3 is unusable, the rows are 0, 1, 2, -1, 3 and
  // usable is 4. The count is needed in full before the first axis is placed, hence the separate
  // pass.
  for (int16_t a = 0; a < 5; ++a) rows[a] = pendant_axis_state(a) == 0 ? usable++ : int16_t(-1);
  while (d.sub_step < 5) {
    const int16_t axis = d.sub_step++;
    if (rows[axis] < 0) continue;
    pendant_position_system = 2;
    char value[48], unit[8], text[16];
    format_pendant_axis_position(axis, value, unit);
    // An axis that has not moved costs no call: the loop goes straight on to the next one. The
    // cache is written just before the send, so a skipped axis keeps its old entry.
    if (!d.full_redraw && p.last_value == d.position_cache[axis]) continue;
    d.position_cache[axis] = p.last_value;
    make_pendant_axis_label(axis, text);
    // Overwrites the label's terminator with nine characters of the value, keeping the two label
    // characters in front; the text is then 11 characters and is ended by hand.
    std::memcpy(text + 2, value + 2, 9);
    text[11] = 0;
    static constexpr int16_t row_y[5] = {132, 132, 120, 120, 108};
    const int16_t row = rows[axis];
    // Two columns, at 10 and 120, with an odd last axis centred at 70: the third of three, or the
    // fifth of five. With four, the third goes back to the left column.
    const int16_t x = row == 0 ? 10 : row == 1 ? 120 : row == 2 ? (usable == 3 ? 70 : 10) : row == 3 ? 120 : 70;
    p.last_row_y = row_y[row];
    send_pendant_line(device, row_y[row], x, text, 1, 0);
    return 1;
  }
  if (d.sub_step == 5) {
    int32_t position = 0;
    // In DNC the view follows the tracked position; otherwise it follows the cursor's line.
    // Without line offsets it starts from position 0.
    if (operating_mode == MODE_DNC) {
      int16_t index = 0;
      get_tracked_position(&index, &position);
    } else if (screen_line_offsets) {
      position = screen_line_offsets[cursor_line];
    }
    // Sound form: a full redraw sends the lines even when the buffer did not
    // change, since the display was cleared.
    if (fill_pendant_program_lines(position, int16_t(10 - (usable + 1) / 2)) == 0 && !d.full_redraw) return 0;
  }
  if (d.sub_step >= 13) {
    d.full_redraw = 0;
    return 0;
  }
  const int16_t k = int16_t(d.sub_step - 5);
  // The lines hang below the axis rows, 12 apart. On a full redraw with five usable axes the last
  // row is at 108, so the lines run from 93 down to 21. That is seven lines, matching 10 - (5 + 1)
  // / 2, and 21 is below the limit of 22, which ends the step.
  const int16_t y = int16_t(p.last_row_y - 15 - 12 * k);
  send_pendant_text(device, y, 0, 25, 1, 1, 0, 0, p.screen + 25 * k);
  ++d.sub_step;
  if (y < 22) {
    // Sound form: the page's full redraw ends with its last line too.
    d.full_redraw = 0;
    return 0;
  }
  return 1;
}

// --- tool-changer recovery page ---

// Names of TOOL CHANGER TYPE 1..10; any other type shows the last one.
inline constexpr const char* tool_changer_names[10] = {
    "Carousel", "Wide carousel", "Geared carousel", "Chain", "Side mount",
    "Large side mount", "Drum", "Indexing", "Manual", "Unknown",
};

const char* tool_changer_type_name(int16_t type) {
  // Sound form: a type outside the table shows "Unknown" instead of reading past it.
  return type >= 1 && type <= 10 ? tool_changer_names[type - 1] : tool_changer_names[9];
}

// One screen of the recovery dialogue. The eight lines are all drawn, so unused ones need a filler
// text instead of a null pointer.
struct recovery_set_rec {
  int16_t step;  // recovery step that shows the set; 0 the default set
  const char* lines[8];
  const char* number;
  const char* keys[5];
};
inline constexpr const char* none = " - - - ";
// Six sets with a step number, then the default. recovery_set_index searches the first six and
// returns 6 when none fits, so a new set needs its bounds changed too, and its step added to
// handle_pendant_recovery_keys if keys are to answer it.
inline constexpr recovery_set_rec recovery_sets[7] = {
    {6,
     {"Tool may fall as shuttle", "arm is retracted. Place", "soft object below tool to", "catch it. NEVER USE HANDS",
      "TO TRY TO CATCH TOOL!", "If possible remove tool", "from pocket facing spindle", "Press 'CONT' to continue."},
     "03", {"  -  ", "~CONT~", "  -  ", "  -  ", "  -  "}},
    {21, {"Is the pocket facing", "the spindle empty?", none, none, none, none, none, none}, "04",
     {" YES ", "  -  ", "  -  ", "  -  ", " ~NO~ "}},
    {24, {"Is there a tool in the", "spindle or carousel area?", none, none, none, none, none, none}, "05",
     {" YES ", "  -  ", "  -  ", "  -  ", " ~NO~ "}},
    {27, {"Tool changer recovery", "complete. Press 'DONE'", "to exit", none, none, none, none, none}, "06",
     {"  -  ", "  -  ", "~DONE~", "  -  ", "  -  "}},
    {30, {"You must clear alarms.", "Press 'CONT' below then", "'RESET' at pendant.", none, none, none, none, none},
     "07", {"  -  ", "~CONT~", "  -  ", "  -  ", "  -  "}},
    {37,
     {"Make sure the tool is", "properly seated in the", "carousel. Remove or", "reseat tool if necessary.",
      "CAUTION: tool may be heavy", "or sharp. Press 'CONT to", "continue", none},
     "08", {"  -  ", "~CONT~", "  -  ", "  -  ", "  -  "}},
    {0, {"Line 1  - no message", "Line 2  - no message", "Line 3  - no message", none, none, none, none, none}, "..",
     {"RECV0", "RECV0", "RECV0", "RECV0", "RECV0"}},
};

static int16_t recovery_set_index() {
  for (int16_t i = 0; i < 6; ++i)
    if (recovery_sets[i].step == pendant_recovery_step) return i;
  return 6;
}

// Step 2 of the recovery page: clears the display when the message set changed.
static int16_t step_recovery_clear(int16_t device) {
  // Only compares; the new set is recorded later, in step_recovery_text. Until then the difference
  // remains visible, and that step uses it to decide whether to send the changer's name.
  if (pendant_pages[device].recovery_set != recovery_set_index()) {
    pendant_devices[device].full_redraw = 1;
    send_pendant_command(device, PENDANT_CLEAR, nullptr, 0);
  }
  return 0;
}

static int16_t step_recovery_soft_keys(int16_t device) {
  for (uint8_t& h : pendant_highlights) h = 0;
  return pendant_send_soft_keys(device, recovery_sets[recovery_set_index()].keys);
}

// Step 111: the changer's name, then the nine lines of the message set.
static int16_t step_recovery_text(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  const int16_t set = recovery_set_index();
  char text[48];
  if (d.sub_step == 0) {
    // The name is sent only for a new set or a full redraw. Otherwise the code falls through and
    // sends the first line in the same call, so no call is wasted.
    d.sub_step = 1;
    if (p.recovery_set != set || d.full_redraw) {
      format_string(text, "%s tool changer", tool_changer_type_name(tool_changer_type()));
      send_pendant_centred(device, 133, text);
      return 1;
    }
  }
  // Recorded once, before the first line. If the recovery step changes while later lines are going
  // out, the stored set no longer matches, so the next pass through step_recovery_clear wipes the
  // mixed text and redraws.
  if (d.sub_step == 1) p.recovery_set = set;
  if (d.sub_step <= 8) {
    static constexpr int16_t line_y[8] = {115, 103, 91, 79, 67, 55, 43, 31};
    format_string(text, "%s", recovery_sets[set].lines[d.sub_step - 1]);
    send_pendant_centred(device, line_y[d.sub_step - 1], text);
    ++d.sub_step;
    return 1;
  }
  format_string(text, "%s", recovery_sets[set].number);
  send_pendant_text(device, 19, 10, int16_t(std::strlen(text)), 1, 2, 0, 0, text);
  d.full_redraw = 0;
  return 0;
}

// Answers the recovery dialogue with 'Y' or 'N' key codes. Only buttons that the present step
// accepts are removed from gathered_buttons; others stay there. In a step with no message set of
// its own, nothing is taken.
void handle_pendant_recovery_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  const int16_t s = pendant_recovery_step;
  const bool answers = s == 27 || s == 6 || s == 30 || s == 37;
  const uint16_t keys[4] = {PENDANT_SOFT_KEY_1, PENDANT_SOFT_KEY_2, PENDANT_SOFT_KEY_3, PENDANT_SOFT_KEY_5};
  // Steps 21 and 24 are plain questions: key 1 gives 'Y', key 5 gives 'N', and key 2 is left
  // gathered. The steps in answers also take key 2, where "CONT" is drawn, as 'Y'. Key 3 counts
  // only in step 27, whose label there is "DONE".
  const bool takes[4] = {answers || s == 21 || s == 24, answers, s == 27, answers || s == 21 || s == 24};
  const int16_t answer[4] = {'Y', 'Y', 'Y', 'N'};
  for (int i = 0; i < 4; ++i) {
    if (!takes[i] || !(d.gathered_buttons & keys[i])) continue;
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~keys[i]);
    push_pendant_key(answer[i]);
  }
}

// --- inactive page ---

// Step 113: the three lines of the inactive reason, again and again.
static int16_t step_inactive_reason(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  // The step is its own successor, so this runs at the start of every pass, once in four calls,
  // for as long as the page is shown. The commanded direction is left alone while a cycle runs,
  // because zeroing it would interfere with that cycle's spindle.
  if (d.sub_step == 0) {
    if constexpr (is_mill) clear_spindle_orient_state();
    if (cycle_running == 0) commanded_spindle_direction = 0;
  }
  if (d.sub_step < 3) {
    static constexpr int16_t line_y[3] = {96, 84, 66};
    // A reason outside 0 to 6 uses entry 0, which keeps the table index in range.
    const int32_t reason = inactive_reason >= 0 && inactive_reason <= 6 ? inactive_reason : 0;
    char text[48];
    format_string(text, "%s", inactive_lines[reason][d.sub_step]);
    send_pendant_centred(device, line_y[d.sub_step], text);
    ++d.sub_step;
    return 1;
  }
  d.full_redraw = 0;
  return 0;
}

// --- run page keys ---

void handle_pendant_run_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  const uint16_t buttons[4] = {PENDANT_SOFT_KEY_1, PENDANT_SOFT_KEY_2, PENDANT_SOFT_KEY_3, PENDANT_SOFT_KEY_4};
  const int16_t keys[4] = {KCOOL, KSINGBK, KOPTSTP, KBLKDEL};
  for (int i = 0; i < 4; ++i) {
    if (!(d.gathered_buttons & buttons[i])) continue;
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~buttons[i]);
    push_pendant_key(keys[i]);  // a full ring drops the key
  }
}

// --- step tables ---

inline constexpr pendant_step_rec inactive_steps[] = {
    {1, step_reset, 2}, {2, step_clear, 113}, {113, step_inactive_reason, 113}, {0, nullptr, 0}};
// Each row gives a step number, its function and the number of the step that follows, so the chain
// is followed by number and not by row order. A row with step 0 ends the search. Going to 0
// therefore matches nothing, and the page stays idle until the machine sets step 1 again.
inline constexpr pendant_step_rec plain_steps[] = {
    {1, step_reset, 2},
    {2, step_clear, 5},
    {5, step_title, 101},
    {101, step_plain_soft_keys, 102},
    {102, step_names, 112},
    {112, step_zkb_inactive, 0},  // the machine then rests
    {0, nullptr, 0}};
inline constexpr pendant_step_rec program_steps[] = {
    {1, step_reset, 2},         {2, step_clear, 5},
    {5, step_title, 102},       {102, step_names, 101},
    {101, step_plain_soft_keys, 110}, {110, step_program_view, 110},
    {0, nullptr, 0}};
// The last row leads back to 101 and not to 1, so after the first pass only the soft keys and the
// program view alternate; the title and names are sent once per page start.
inline constexpr pendant_step_rec run_steps[] = {
    {1, step_reset, 2},       {2, step_clear, 5},
    {5, step_title, 102},     {102, step_names, 101},
    {101, step_run_soft_keys, 110}, {110, step_program_view, 101},
    {0, nullptr, 0}};
// Steps 2, 101 and 111 form the loop that follows the recovery. Step 2 comes right before the soft
// keys, so a change of message set clears the display before its labels and lines are sent.
inline constexpr pendant_step_rec recovery_steps[] = {
    {1, step_reset, 5},           {5, step_title, 102},
    {102, step_names, 2},         {2, step_recovery_clear, 101},
    {101, step_recovery_soft_keys, 111}, {111, step_recovery_text, 2},
    {0, nullptr, 0}};
inline constexpr pendant_step_rec jogging_steps[] = {
    {1, step_reset, 2},
    {2, step_clear, 5},
    {5, step_title, 101},
    {101, pendant_step_jogging_soft_keys, 102},
    {102, step_names, 104},
    {104, pendant_step_axis_units, 103},
    {103, pendant_step_axis_letters, 107},
    {107, pendant_step_increment_bar, 106},
    {106, pendant_step_positions, 103},
    {0, nullptr, 0}};
inline constexpr pendant_step_rec tool_steps[] = {
    {1, step_reset, 2},
    {2, step_clear, 5},
    {5, step_title, 102},
    {102, step_names, 101},
    {101, pendant_step_tool_soft_keys, 107},
    {107, pendant_step_increment_bar, 108},
    {108, pendant_step_tool_fields, 101},
    {0, nullptr, 0}};
inline constexpr pendant_step_rec work_steps[] = {
    {1, step_reset, 2},
    {2, step_clear, 5},
    {5, step_title, 102},
    {102, step_names, 101},
    {101, pendant_step_work_soft_keys, 107},
    {107, pendant_step_increment_bar, 109},
    // The lathe's work page shows no work-offset line: its step passes on.
    {109, is_mill ? pendant_step_work_fields : pendant_step_passes_on, 101},
    {0, nullptr, 0}};

// The return after the switch covers a value outside the enumeration, so the caller never gets a
// null table.
const pendant_step_rec* pendant_step_table(pendant_steps steps) {
  switch (steps) {
    case S::inactive: return inactive_steps;
    case S::plain: return plain_steps;
    case S::program: return program_steps;
    case S::run: return run_steps;
    case S::recovery: return recovery_steps;
    case S::jogging: return jogging_steps;
    case S::tool: return tool_steps;
    case S::work: return work_steps;
  }
  return plain_steps;
}

// --- the page machine ---

int16_t find_pendant_page_row(int16_t device, int16_t display, int32_t mode, int16_t tab, int16_t sub_tab) {
  // Device 2 skips the tab tests, so on display 21 in MODE_JOG it stops at row 43 whatever the
  // tabs are. Other devices get row 43 for tabs 1 and 0, row 44 for 1 and 1, and row 45 for the
  // rest.
  for (int16_t i = 0; i < pendant_page_count; ++i) {
    const pendant_page_rec& r = pendant_page_table[i];
    if (r.display != A && r.display != display) continue;
    if (r.mode != A && r.mode != mode) continue;
    if (device != 2) {
      if (r.tab != A && r.tab != tab) continue;
      if (r.sub_tab != A && r.sub_tab != sub_tab) continue;
    }
    return i;
  }
  return pendant_page_count - 1;
}

// Meant to be called over and over: each call settles which page applies and then runs at most one
// step of it, so the work per call stays small.
void run_pendant_page_machine(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  // Only device 1 shows the inactive page. The block below acts once, on entry, and starts at step
  // 2; the 999 marks and the negative page_row then force a fresh lookup as soon as the reason is
  // gone.
  if (device == 1 && inactive_reason != 0) {
    // 1. The inactive page until the axis is selected again.
    if (p.page_row != -1) {
      p.page_row = -1;
      d.selected_page = PENDANT_PAGE_INACTIVE;
      d.step = 2;
      p.last_display = 999;
      p.last_mode = 999;
    }
  } else {
    // 2. The page stays while display and mode stay.
    if (d.current_page == 0) d.step = 1;
    // Only display and mode are compared. A change of conversational tab alone does not lead to a
    // new lookup; current_page must be set to 0 for that, as reselect_pendant_page does.
    if (current_display == p.last_display && operating_mode == p.last_mode && d.current_page != 0 &&
        p.page_row >= 0) {
      d.selected_page = d.current_page;
    } else {
      // 3. Look the page up.
      p.last_display = current_display;
      p.last_mode = operating_mode;
      p.page_row = find_pendant_page_row(device, current_display, operating_mode, conversational_tab(),
                                         conversational_sub_tab());
      d.selected_page = pendant_page_table[p.page_row].page;
      d.step = 1;
      // The lathe keeps the tool number last chosen on the pendant.
      if (is_mill && (d.selected_page == PENDANT_PAGE_TOOL || d.selected_page == PENDANT_PAGE_CONV_TOOL))
        pendant_tool_number = clamp_pendant_tool(tool_in_spindle.load());
      d.sub_step = 0;
    }
  }
  // 4.
  if (d.selected_page != d.current_page) {
    // A new page must not inherit the old one's place within a step, or its first texts would be
    // skipped.
    d.current_page = d.selected_page;
    d.sub_step = 0;
  }
  // 5. One step of the active table.
  const pendant_step_rec* table = p.page_row >= 0 ? pendant_step_table(pendant_page_table[p.page_row].steps)
                                                  : inactive_steps;
  for (const pendant_step_rec* r = table; r->step != 0; ++r) {
    if (r->step != d.step) continue;
    // While the step reports unfinished work, step and sub_step stay as they are and the next call
    // resumes there. On 0, sub_step is cleared before the next step begins, which each step relies
    // on.
    if (r->function(device) == 0) {
      d.sub_step = 0;
      d.step = r->next;
    }
    return;
  }
}

// Goes by current_page, the page already taken up by the machine, so a button is judged by the
// page being drawn. Run, recovery and conversational jogging keys are taken from device 1 only.
void handle_pendant_page_keys(int16_t device) {
  switch (pendant_devices[device].current_page) {
    case PENDANT_PAGE_JOGGING: handle_pendant_jogging_keys(device); break;
    case PENDANT_PAGE_CONV_JOGGING:
      if (device == 1) handle_pendant_jogging_keys(device);
      break;
    case PENDANT_PAGE_TOOL:
    case PENDANT_PAGE_CONV_TOOL: handle_pendant_tool_offset_keys(device); break;
    case PENDANT_PAGE_WORK:
    case PENDANT_PAGE_CONV_WORK: handle_pendant_work_offset_keys(device); break;
    case PENDANT_PAGE_RUN:
      if (device == 1) handle_pendant_run_keys(device);
      break;
    case PENDANT_PAGE_RECOVERY:
      if (device == 1) handle_pendant_recovery_keys(device);
      break;
    default: break;  // the buttons stay gathered for a page that handles them
  }
}

// The page is restarted as well, so that everything on it which depends on the increment is drawn
// again from step 1.
void set_pendant_jog_increment(int16_t n) {
  pendant_jog_increment = n;
  pendant_devices[current_pendant_device & 3].current_page = 0;
}

// Zero makes the next machine call look the page up again and begin at step 1, even if display and
// mode are unchanged. On a mill's tool pages that also reloads pendant_tool_number from the
// spindle.
void reselect_pendant_page() { pendant_devices[current_pendant_device & 3].current_page = 0; }

// --- set-up ---

void init_pendant_pages() {
  for (pendant_page_state_rec& p : pendant_pages) {
    std::memset(&p, 0, sizeof p);
    // Differs from the -1 of the inactive page, so if device 1 is inactive at the first call, the
    // entry code there still runs.
    p.page_row = -2;  // none looked up yet
    p.last_display = 9999;
    p.last_mode = 9999;
    p.last_row_y = 144;  // no axis row: the program lines start at the top
    p.last_value = 0;
    for (int8_t& s : p.run_key_states) s = -1;
    // recovery_set_index gives 0 to 6, so the first recovery pass sees a new set and clears the
    // display.
    p.recovery_set = -1;
    std::memset(p.screen, ' ', sizeof p.screen);
    p.drawn_axis = 0xFE;
    p.bar_increments[0] = p.bar_increments[1] = -1;
    p.tool_cursor = 7;
    p.tool_page_axis = 0xFE;
    p.tool_drawn_cursor = -1;
    for (int32_t& v : p.tool_drawn) v = PENDANT_NOT_DRAWN;
    p.work_cursor = 6;
    p.work_page_axis = 0xFE;
    p.work_drawn_cursor = -1;
    p.work_drawn_row = -1;
    for (int a = 0; a < 5; ++a) {
      p.work_shown[a] = p.work_edited[a] = PENDANT_NOT_DRAWN;
      p.work_drawn[a][0] = p.work_drawn[a][1] = PENDANT_NOT_DRAWN;
    }
    p.work_position_drawn = PENDANT_NOT_DRAWN;
    p.work_mode_drawn = 5;
  }
}

// Puts the page words back to their starting values without touching pendant_devices. The pages
// are still looked up anew on the next call, because page_row is negative after
// init_pendant_pages.
void reset_remote_jog_page_words() {
  init_pendant_pages();  // pendant_pages
  pendant_position_system = 3;
  for (uint8_t& h : pendant_highlights) h = 0;
  pendant_jog_increment = 100;
  selected_pendant_axis = 0xFF;
  shuttle_step = 0;
  shuttle_tick_counter = 0;
  pendant_recovery_step = 0;
  pendant_tool_number = 1;
  pendant_tool_pick = 9999;
  pendant_work_row_pick = 9999;
  pendant_probe_mode = 0;
  for (int16_t& f : pendant_point_flags) f = 0;
  for (auto& pt : pendant_points) pt[0] = pt[1] = 0.0f;
  pendant_edit_hold_off = 0;
  pendant_work_key_mode = 3;
}
