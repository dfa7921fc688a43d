// Debug subpages 3 (M2 DISCRETE I/O: the second controller board's 32 inputs
// and 32 outputs by name and state) and 9 (SERIAL KEYPAD INPUTS: the sixteen
// input bits of the serial keypad link). Every step of subpage 3 makes the
// DIAGNOSTICS page open on the second board's I/O the next time. Runs on the
// CNC thread.
#include "config.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/diagnostics_page.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t LABEL_M2_DISCRETE_INPUTS = is_mill ? 475 : 489;
constexpr int16_t LABEL_M2_DISCRETE_OUTPUTS = is_mill ? 476 : 491;
constexpr int16_t DIAGNOSTICS_BOARD2_IO = is_mill ? 3 : 5;  // the DIAGNOSTICS page's subpage of the second board's I/O

// The LATHE reports layout 0, so alternative_io is false there and the pallet names and sources
// chosen by it apply to the mill alone.
int16_t io_layout() {
  if constexpr (is_mill) return tc_class;
  return 0;
}
bool alternative_io() { return io_layout() == 1; }
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
// These changer types give outputs 8 to 11 other names in output_name and another source in
// take_board2_io_snapshot. Both use this test, so a type added here changes the two together.
bool disk_tool_changer() {
  const int16_t t = tool_changer_type();
  return t == 5 || t == 6 || t == 10;
}

const char* input_name(int16_t i) {  // i = input number - 1
  // Tested before the build split, so inputs 17 to 20 read SPARE on both builds when the digital
  // spindle drive is on.
  if (vector_drive() && i >= 16 && i <= 19) return "SPARE           ";
#ifndef ZELK_MILL
  return get_first_reserved_name_text(i);  // LATHE: the second board's own names
#endif
  return alternative_io() ? get_rotary_pallet_input_name_text(i) : get_input_name_text(i);
}

// Names output i, counted from 0. The first match wins: the spindle drive's outputs, then the disk
// tool changer, then the pallet layout, then the plain names. The conditions mirror those in
// take_board2_io_snapshot that pick where a state is read from; change both together or a name
// will stand beside another signal's state.
const char* output_name(int16_t i) {
#ifndef ZELK_MILL
  return get_second_reserved_name_text(i);  // LATHE: no substitutions
#endif
  if (vector_drive() && (i == 1 || i == 2 || i == 3 || i == 15))
    return i == 15 && (common_switch_3() & CS3_DEL_Y_SWITCH_ENABLE) ? "SP D:Y          " : "SPARE           ";
  // Ahead of the pallet test, so a disk changer keeps its names for 8 to 11 even in layout 1.
  if (i >= 8 && i <= 11 && disk_tool_changer()) {
    static constexpr const char* disk[4] = {"Disk ATC FWD    ", "Disk ATC REV    ", "Disk Carsl CW   ",
                                            "Disk Carsl CCW  "};
    return disk[i - 8];
  }
  if (i >= 8 && i <= 11 && alternative_io()) return get_rotary_pallet_tc_output_text(int16_t(i - 8));
  if (i < 16) return get_output_name_text(i);
  // Index within a block of eight: output 21 is entry 5 of the first block, output 26 entry 2 of
  // the second.
  const int16_t k = int16_t(i < 24 ? i - 16 : i - 24);
  if (i < 24) {
    if (alternative_io()) return get_spigot_pallet_output_name_text(k);
    // Output 21 only, and only while the shuttle is not air driven, which is also when its state
    // comes from the relay bytes.
    if (k == 5 && pallet_changer_type() == 2 && !(common_switch_3() & CS3_AIR_DRIVE_SHUTTLE))
      return "APC Door        ";
    return get_spigot_output_name_text(k);
  }
  return alternative_io() ? get_pallet_rotate_output_name_text(k) : get_shuttle_pin_output_name_text(k);
}

int16_t output_x(int16_t i) { return i < 16 ? 320 : 475; }
// The two mill blocks join without a gap: output 23 stands at 157 and output 24 at 171, the same
// rows the LATHE formula gives.
int16_t output_y(int16_t i) {
  if constexpr (!is_mill) return int16_t(59 + 14 * (i % 16));
  return int16_t(i < 16 ? 59 + 14 * i : i < 24 ? 59 + 14 * (i - 16) : 171 + 14 * (i - 24));
}
int16_t output_value_x(int16_t i) { return i < 16 ? 455 : 615; }

// Entries 0 to 15 name the bits of the keypad word, and entry 17 is the page heading, so the
// positions must not shift.
const char* const keypad_names[18] = {
    "UNUSED", "UNUSED", "AUTO DOOR", "UNUSED", "UNUSED",   "UNUSED", "UNUSED", "UNUSED", "CE BUTTON",
    "UNUSED", "KEY LOCK", "ATC LOAD", "UNUSED", "UNUSED", "UNUSED", "UNUSED", "UNUSED", "SERIAL KEYPAD INPUTS",
};

// Fills four columns of four from top to bottom: input 6 is in column 1, row 2, at x0 + 154 and y
// 110. Names and values differ only in x0.
int16_t keypad_x(int16_t n, int16_t x0) { return int16_t(x0 + 154 * (n / 4)); }
int16_t keypad_y(int16_t n) { return int16_t(80 + 15 * (n % 4)); }

}  // namespace

// --- M2 DISCRETE I/O ---

void take_board2_io_snapshot(board2_io_rec* rec) {
  diagnostics_subpage = DIAGNOSTICS_BOARD2_IO;
  // Inputs are numbered from 1, while the status bits and outputs below are numbered from 0.
  for (int16_t i = 0; i < 32; ++i) rec->inputs[i] = read_board2_input(int16_t(i + 1));
  if constexpr (!is_mill) {
    // LATHE: every output is the second board's status bit.
    for (int16_t i = 0; i < 32; ++i) rec->outputs[i] = read_board2_status_bit(i);
    return;
  }
  const int32_t cs3 = common_switch_3();
  for (int16_t i = 0; i < 16; ++i) {
    // The output labelled SP D:Y: its state has a byte of its own when both switches are on.
    // Otherwise output 15 is read as an ordinary status bit.
    if ((cs3 & CS3_DIGITAL_SPINDLE_DRIVE) && i == 15 && (cs3 & CS3_DEL_Y_SWITCH_ENABLE))
      rec->outputs[i] = output15_state_byte.load();
    else if (i >= 8 && i <= 11 && (disk_tool_changer() || alternative_io()))
      rec->outputs[i] = read_output(i);
    else
      rec->outputs[i] = read_board2_status_bit(i);
  }
  // Outputs 16 to 23 have three possible sources. The pallet layout is tested first, then the
  // relay bytes serve a shuttle that is not air driven, and the board's status bits serve the
  // rest. Relay byte k belongs to output 16 + k.
  for (int16_t k = 0; k < 8; ++k) {
    const int16_t n = int16_t(16 + k);
    if (alternative_io()) rec->outputs[n] = read_output(n);
    else if (!(cs3 & CS3_AIR_DRIVE_SHUTTLE)) rec->outputs[n] = relay_state_bytes[k].load();
    else rec->outputs[n] = read_board2_status_bit(n);
  }
  for (int16_t k = 0; k < 8; ++k) {
    const int16_t n = int16_t(24 + k);
    rec->outputs[n] = alternative_io() ? read_output(n) : read_board2_status_bit(n);
  }
}

// Flags differences in live and does not report them: 0 means only that two separate records were
// compared, -1 that both pointers name the same one. Flags already raised are kept.
int16_t compare_board2_io(board2_io_rec* live, const board2_io_rec* shown) {
  diagnostics_subpage = DIAGNOSTICS_BOARD2_IO;
  if (live == shown) return -1;
  for (int i = 0; i < 32; ++i) {
    if (live->inputs[i] != shown->inputs[i]) live->input_changed[i] = -1;
    if (live->outputs[i] != shown->outputs[i]) live->output_changed[i] = -1;
  }
  return 0;
}

void draw_board2_io_labels(screen_window_rec* pane) {
  diagnostics_subpage = DIAGNOSTICS_BOARD2_IO;
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  debug_io_text(win, 15, 45, get_label_text(LABEL_M2_DISCRETE_INPUTS));
  for (int16_t i = 0; i < 32; ++i)
    debug_io_text(win, i < 16 ? 15 : 170, int16_t(59 + 14 * (i % 16)), input_name(i));
  debug_io_text(win, 320, 45, get_label_text(LABEL_M2_DISCRETE_OUTPUTS));
  for (int16_t i = 0; i < 32; ++i) debug_io_text(win, output_x(i), output_y(i), output_name(i));
}

// Draws a state when full is set or its flag is -1, then clears that flag. A full drawing
// therefore leaves nothing pending.
void draw_board2_io_values(screen_window_rec* pane, board2_io_rec* rec, int16_t full) {
  diagnostics_subpage = DIAGNOSTICS_BOARD2_IO;
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  char value[12];
  for (int16_t i = 0; i < 32; ++i) {
    if (full || rec->input_changed[i] == -1) {
      format_string(value, "%d", int32_t(rec->inputs[i]));
      debug_io_text(win, i < 16 ? 150 : 300, int16_t(59 + 14 * (i % 16)), value);
      rec->input_changed[i] = 0;
    }
    if (full || rec->output_changed[i] == -1) {
      format_string(value, "%d", int32_t(rec->outputs[i]));
      debug_io_text(win, output_value_x(i), output_y(i), value);
      rec->output_changed[i] = 0;
    }
  }
}

// --- SERIAL KEYPAD INPUTS ---

void take_serial_keypad_snapshot(serial_keypad_rec* rec) {
  // Loaded once, so all sixteen states come from the same word. While memory_lock_armed is false
  // every state is 0; when it is set, a word of 0x0500 turns on inputs 8 and 10, CE BUTTON and KEY
  // LOCK.
  const int32_t word = keypad_switch_word.load();
  for (int16_t n = 0; n < 16; ++n) rec->states[n] = memory_lock_armed && ((word >> n) & 1) ? 1 : 0;
}

// Unlike compare_board2_io, the result does tell of changes: -1 when all sixteen states agree, 0
// when at least one differs and has been flagged.
int16_t compare_serial_keypad_inputs(serial_keypad_rec* live, const serial_keypad_rec* shown) {
  int16_t same = -1;
  for (int16_t n = 0; n < 16; ++n)
    if (live->states[n] != shown->states[n]) {
      live->changed[n] = -1;
      same = 0;
    }
  return same;
}

// Must run before the labels or values are drawn, since both select the font stored here.
void choose_serial_keypad_font(serial_keypad_rec* rec) {
  const font_query_rec query{14, 10, 1, {0, 0, 0}, 0};
  rec->font = find_best_font(&query);
}

// Accepts 0 to 17, heading included; any other number gives UNUSED instead of reading outside the
// table.
const char* get_serial_keypad_input_name(int16_t n) { return n >= 0 && n <= 17 ? keypad_names[n] : "UNUSED"; }

void draw_serial_keypad_labels(serial_keypad_rec* rec, screen_window_rec* pane) {
  window_rec* win = &pane->window;
  // The font in use before is put back at the end, so an early return added here would leave the
  // keypad font selected for whatever is drawn next.
  font_select_rec* previous = select_font(rec->font);
  set_window_colour(win, 0);
  debug_io_text(win, 15, 30, get_serial_keypad_input_name(17));
  for (int16_t n = 0; n < 16; ++n) debug_io_text(win, keypad_x(n, 15), keypad_y(n), get_serial_keypad_input_name(n));
  restore_font(previous);
}

void draw_serial_keypad_values(serial_keypad_rec* rec, screen_window_rec* pane, int16_t full) {
  window_rec* win = &pane->window;
  font_select_rec* previous = select_font(rec->font);
  set_window_colour(win, 0);
  set_window_opaque_text(win, 1);
  for (int16_t n = 0; n < 16; ++n) {
    if (!full && rec->changed[n] != -1) continue;
    char value[8];
    format_string(value, "%d", int32_t(rec->states[n]));
    debug_io_text(win, keypad_x(n, 140), keypad_y(n), value);
    rec->changed[n] = 0;
  }
  restore_font(previous);
}

// Gives 0 for the cancel key and 1 for any other key.
int16_t test_key_not_cancel(int16_t key) { return key == KCANCEL ? 0 : 1; }
