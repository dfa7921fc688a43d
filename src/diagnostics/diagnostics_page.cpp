// The DIAGNOSTICS page (CNC thread). Each call draws the shown subpage, the
// labels only on a complete drawing and the values at most every 10 ticks,
// then acts on the key. Names of the discrete I/O come from the rule tables
// of io_names.cpp.
#include "diagnostics/diagnostics_page.h"

#include <cstdlib>

#include "config.h"
#include "diagnostics/io_names.h"
#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/host.h"
#include "emulator/tick_count.h"
#include "executive/control_utilities.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/lube_monitor.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/startup.h"
#include "executive/text_formats.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "toolchanger/tool_changer.h"
#include "transfer/file_requests.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#ifndef ZELK_MILL
#include "lathe/diagnostics/diagnostics_lathe.h"
#endif

// Draws one diagnostics subpage per call and steps between subpages on Page Up and Page Down.
// Control enters through draw_diagnostics_page, which decides whether a drawing is due, has
// draw_subpage pick the drawing function for the shown subpage, and acts on the key last. The
// drawing functions share diagnostics_redraw: non-zero lets fixed_field print the labels, zero
// leaves just the changing values. The same word carries the page's result, so a key that changes
// the subpage also forces a complete drawing on the next call. bit_line_labels follows it for the
// bit lines and returns to -1 after a drawing.
int16_t diagnostics_subpage;
int16_t diagnostics_redraw;
int16_t bit_line_labels = -1;
int32_t diagnostics_next_refresh;
int16_t board_bios_fetched;

namespace {

// Label texts; the LATHE numbers where its table places them apart.
constexpr int16_t LABEL_DISCRETE_INPUTS = is_mill ? 223 : 217;
constexpr int16_t LABEL_DISCRETE_OUTPUTS = is_mill ? 224 : 218;
constexpr int16_t LABEL_INPUTS2 = is_mill ? 225 : 219;
constexpr int16_t LABEL_ANALOG_DATA = 226;
constexpr int16_t LABEL_DC_BUSS = is_mill ? 227 : 221;
constexpr int16_t LABEL_SP_TEMP = is_mill ? 228 : 222;
constexpr int16_t LABEL_UP_TEMP = is_mill ? 229 : 223;
constexpr int16_t LABEL_SP_SPEED = is_mill ? 231 : 225;
constexpr int16_t LABEL_CW = is_mill ? 218 : 227;
constexpr int16_t LABEL_CCW = is_mill ? 219 : 226;
constexpr int16_t LABEL_INVERTED_NOTE = is_mill ? 287 : 281;
constexpr int16_t LABEL_LUBRICATION = 329;
constexpr int16_t LABEL_DISCRETE_INPUTS_2 = 370;
constexpr int16_t LABEL_DISCRETE_OUTPUTS_2 = 371;
constexpr int16_t LABEL_RUN_TIME = is_mill ? 437 : 457;
constexpr int16_t LABEL_TOOL_CHANGES = is_mill ? 438 : 458;
constexpr int16_t LABEL_WARMUP_TIME = is_mill ? 447 : 467;
constexpr int16_t LABEL_APC_COUNT = 454;
constexpr int16_t LABEL_M2_DISCRETE_INPUTS = is_mill ? 475 : 489;
constexpr int16_t LABEL_M2_DISCRETE_OUTPUTS = is_mill ? 476 : 491;
constexpr int16_t LABEL_M2_INPUTS = 477;
constexpr int16_t LABEL_SCREW_TEMP_FIRST = 478;  // X, Y, Z Screw Temp
constexpr int16_t LABEL_SP_LOAD = 649;
constexpr int16_t LABEL_SP_LOAD_M2 = 200;
constexpr int16_t LABEL_LUBE_METERS_FIRST = 686;  // X, Y, Z METERS, SP REV
constexpr int16_t LABEL_LUBE_CYCLES_FIRST = is_mill ? 234 : 228;  // AX LB CYL, AX LB ALM, SP LB CYL, SP LB ALM

// Limits set_diagnostics_subpage only. page_up, page_down and the switch in draw_subpage carry the
// mill's subpage numbers as literals, so adding a subpage means changing all of these together.
constexpr int16_t last_subpage = is_mill ? 7 : 5;
constexpr int32_t refresh_ticks = 10;
// Used for the keypad switches; the other bit lines repeat these same columns as plain numbers, so
// moving a column here does not move them.
constexpr int16_t bit_columns[4] = {0, 19, 38, 57};

// Meaningful only while draw_subpage runs, because draw_diagnostics_page clears the word straight
// afterwards. Results 2 and 3 left over from a key count as a complete drawing just as 1 does.
bool full_drawing() { return diagnostics_redraw != 0; }

// Whether a subpage applies to the fitted machine.
bool second_bank_fitted() { return (common_switch_2() & CS2_MCODE_RELAY_BOARD) != 0; }
bool second_board() { return second_board_present.load() != 0; }
// The mill-only call sits in a discarded branch on LATHE, so that build does not need
// has_tc_diagnostics at link time.
bool tc_diagnostics() {
  if constexpr (is_mill) return has_tc_diagnostics() != 0;
  return false;
}
bool lift_frame_changer() {
  if constexpr (is_mill) return is_lift_frame_pallet_changer() != 0;
  return false;
}

// For text that cannot change between two complete drawings. Anything that varies must be printed
// outside this function, or it would stay stale until the next complete drawing.
void fixed_field(const char* text, int16_t width, int16_t col, int16_t row) {
  if (full_drawing()) print_text_field(text, width, col, row, 0, 0);
}

// Degrees Fahrenheit and Celsius of a temperature register (unsigned integer division).
uint32_t fahrenheit(uint32_t r) { return (r / 256 + 16712) / 33423; }
// The 18 is taken off after the unsigned division and the cast, so readings below zero come out
// negative: r = 0 gives 0 - 18 = -18. With r / 256 = 2339610, fahrenheit gives 2356322 / 33423 =
// 70, and offset 30051 with divisor 60114 gives 39 - 18 = 21.
int32_t celsius(uint32_t r, uint32_t offset, uint32_t divisor) { return int32_t((r / 256 + offset) / divisor) - 18; }

// --- the discrete I/O subpages ---

void draw_rule_line(std::span<const io_name_rule> rules, int16_t n, int16_t col, int16_t row,
                    int16_t (*reader)(int16_t), int16_t inverted) {
  // A number without a rule draws nothing, so its cell stays empty instead of showing a bare
  // state.
  const io_name_rule* rule = find_io_name_rule(rules, n);
  if (!rule) return;
  draw_bit_line(col, row, io_rule_name(*rule, n), io_rule_value(*rule, n, reader), inverted);
}

// Inputs count from 1 and the mask's bits from 0, so input 5 is looked up in bit 4. n must stay
// within 1 to 32 for the shift to be valid.
int16_t input_inverted(int16_t n) { return int16_t((uint32_t(input_invert()) >> (n - 1)) & 1); }

// Subpages 1 (first bank) and 3 (the second board's inputs and outputs).
void draw_discrete_io(bool board2) {
  // Both boards share one layout and differ in labels, rule tables and reader functions. Those
  // must be switched together, as a rule's number is handed to the reader that belongs to its
  // table.
  fixed_field(board2 ? get_label_text(LABEL_M2_DISCRETE_INPUTS) : get_label_text(LABEL_DISCRETE_INPUTS), 20, 0, 2);
  if (!board2) fixed_field(get_label_text(LABEL_INVERTED_NOTE), 40, 0, 20);
  fixed_field(board2 ? get_label_text(LABEL_M2_DISCRETE_OUTPUTS) : get_label_text(LABEL_DISCRETE_OUTPUTS), 20, 38, 2);
  auto inputs = board2 ? board2_input_rules : first_bank_input_rules;
  auto outputs = board2 ? board2_output_rules : first_bank_output_rules;
  // Inputs are numbered 1 to 32, hence the n - 1 in the row: input 16 ends the first column on row
  // 18 and input 17 starts the second on row 3.
  for (int16_t n = 1; n <= 32; ++n)
    draw_rule_line(inputs, n, n <= 16 ? 0 : 19, int16_t(3 + (n - 1) % 16), board2 ? read_board2_input : read_input,
                   input_inverted(n));
  // Outputs are numbered from 0, unlike the inputs, so output 20 lands in column 57 on row 7.
  for (int16_t d = 0; d < 32; ++d) {
    int16_t col = d < 16 ? 38 : 57;
    int16_t row = int16_t(d < 16 ? 3 + d : 3 + (d - 16));
    draw_rule_line(outputs, d, col, row, board2 ? read_board2_status_bit : read_output, 0);
  }
}

// The serial keypad's switch bits (debug display mode).
const char* keypad_input_name(int16_t k) {
  // Switches without a name still get a line, because the caller draws all 16 positions.
  switch (k) {
    case 2: return "AUTO DOOR       ";
    case 8: return "CE BUTTON       ";
    case 10: return "KEY LOCK        ";
    case 11: return "ATC LOAD        ";
    default: return "UNUSED          ";
  }
}

// The rule tables number the second bank on from the first, inputs from 33 and outputs from 32,
// while read_input_bank2 counts from 1. The lambda takes the 32 off again, so rule 33 reads input
// 1 of the bank.
void draw_second_bank() {
  fixed_field(get_label_text(LABEL_DISCRETE_INPUTS_2), 20, 0, 2);
  for (int16_t k = 0; k < 32; ++k)
    draw_rule_line(second_bank_input_rules, int16_t(33 + k), k < 16 ? 0 : 19, int16_t(3 + k % 16),
                   [](int16_t n) { return read_input_bank2(int16_t(n - 32)); }, 0);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    fixed_field("SERIAL KEYPAD INPUTS", 40, 0, 20);
    const int32_t switches = keypad_switch_word.load();
    for (int16_t k = 0; k < 16; ++k) {
      // Switch states count only while memory_lock_armed is set; otherwise every line shows 0
      // whatever the word holds. Switch 10 goes to the third column (10 / 4 = 2) on row 23 (21 +
      // 10 % 4).
      int16_t bit = memory_lock_armed ? int16_t((switches >> k) & 1) : 0;
      draw_bit_line(bit_columns[k / 4], int16_t(21 + k % 4), keypad_input_name(k), bit, 0);
    }
  }
  fixed_field(get_label_text(LABEL_DISCRETE_OUTPUTS_2), 20, 38, 2);
  const int32_t bank = par<PAR_RELAY_BANK_SELECT>();
  // Outputs without a usable name are still drawn. A missing rule yields "?", and a name that
  // is_unnamed_text accepts is replaced by one made from k and the relay bank parameter.
  for (int16_t k = 0; k < 24; ++k) {
    const int16_t n = int16_t(32 + k);
    const io_name_rule* rule = find_io_name_rule(second_bank_output_rules, n);
    const char* name = rule ? io_rule_name(*rule, n) : "?";
    // Sixteen characters and the end mark. name may point into this buffer, so it has to be used
    // before the loop pass ends.
    char made[17];
    if (is_unnamed_text(name)) {
      make_bank2_output_name(k, bank, made);
      name = made;
    }
    draw_bit_line(k < 16 ? 38 : 57, int16_t(3 + k % 16), name, read_output_bank2(n), 0);
  }
}

// --- subpages 0 and 4: axis inputs, analog data, identification ---

struct axis_input_kind {
  uint16_t bit;
  int16_t col, first_row;
};
// One entry per kind of input bit: its mask in the axis word, its column and its first row. Blocks
// in the same column start six rows apart, which leaves room for six axes before one runs into the
// next.
constexpr axis_input_kind axis_input_kinds[5] = {
    {0x400, 0, 3}, {0x2000, 0, 9}, {0x8000, 19, 3}, {0x4000, 19, 9}, {0x10, 38, 3},
};

// The length of letters sets how many axes are drawn, and a letter's position is the index into
// the status words. The string must therefore follow the order of those words and not be longer
// than them.
void draw_axis_inputs(const char* letters, bool board2) {
  for (int16_t kind = 0; kind < 5; ++kind) {
    const axis_input_kind& k = axis_input_kinds[kind];
    for (int16_t a = 0; letters[a]; ++a) {
      const int16_t row = int16_t(k.first_row + a);
      const uint16_t word = uint16_t(board2 ? board2_axis_input_words[a].load() : controller_status_words[a].load());
      const int16_t bit = (word & k.bit) ? 1 : 0;
      // With a second board fitted, the name is built from the axis letter and a suffix, so that
      // "XYZAT" and "UVWB" can share the suffix texts. Label and state are then printed apart, the
      // label only on a complete drawing.
      if (second_board()) {
        if (full_drawing()) {
          char name[32];
          format_string(name, "%c%s", letters[a], get_axis_input_suffix_text(kind));
          print_text_field(name, 15, k.col, row, 0, 0);
        }
        print_text_field(bit ? " 1  " : " 0  ", board2 ? 3 : 4, int16_t(k.col + 15), row, 0, 0);
      } else {
        // Name texts lie in groups of six per kind, whatever the number of axes drawn: kind 2 for
        // the second axis is text 1 + 6 * 2 = 13.
        draw_bit_line(k.col, row, get_axis_input_name_text(int16_t(a + 6 * kind)), bit, 0);
      }
    }
  }
}

void draw_spindle_drive_bits() {
  static constexpr const char* labels[10] = {
      "ZELK Vector Bits ", "Spindle Forward  ", "Spindle Reverse  ", "Lock Spindle     ", "Spindle At Spd * ",
      "Spindle Stopped* ", "Spindle Fault    ", "Spindle Locked   ", "SP Cable Fault  ", "SP Over Heat    ",
  };
  for (int16_t i = 0; i < 10; ++i) fixed_field(labels[i], 17, 57, int16_t(3 + i));
  // A two-byte buffer turns the single status character into a string. Rows 11 and 12 belong to
  // the ninth and tenth label, so reordering the labels means moving these rows too.
  char bit[2] = {drive_status_bit_char(4), 0};
  print_text_field(bit, 1, 74, 11, 0, 0);
  bit[0] = drive_status_bit_char(15);
  print_text_field(bit, 1, 74, 12, 0, 0);
}

void draw_indexer_bits() {
  static constexpr const char* labels[5] = {"A Indexer Bits  ", "A_HA            ", "A_HB            ",
                                            "Platter Up* A_HC", "A_HD            "};
  for (int16_t i = 0; i < 5; ++i) fixed_field(labels[i], 16, 57, int16_t(18 + i));
  // Read once, so the four states come from the same moment. Bits 20 to 23 go to rows 19 to 22
  // under the heading on row 18; bit 22, for example, stands beside the third A_ label.
  const int32_t word = indexer_status_word.load();
  for (int16_t i = 0; i < 4; ++i)
    print_text_field((word >> (20 + i)) & 1 ? "1" : "0", 1, 74, int16_t(19 + i), 0, 0);
}

// One analog line: its label, then the value text.
void analog_line(int16_t col, int16_t& row, const char* label, const char* value) {
  goto_text_cell(col, row);
  put_text(label);
  put_text(value);
  // The caller's row moves on only when a line was printed, so readings that are not fitted leave
  // no gap in the list.
  ++row;
}

void temperature_text(char (&out)[24], uint32_t r, uint32_t c_offset, uint32_t c_divisor) {
  format_string(out, "%3luF/%3ldC", fahrenheit(r), celsius(r, c_offset, c_divisor));
}

uint32_t spindle_load_register() {
  const bool vector = common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE;
  return analog_registers[vector ? ANALOG_VECTOR_SPINDLE_LOAD : ANALOG_COOLANT_LEVEL].load();
}

// Which lines appear depends on the switch bits and on the board, so a line has no fixed row.
// Labels are printed together with their values on every refresh, not only on a complete drawing.
void draw_analog_data(int16_t col, bool board2) {
  fixed_field(get_label_text(LABEL_ANALOG_DATA), 17, col, 11);
  int16_t row = 12;
  char value[24];
  const int32_t cs1 = common_switch_1();
  const int32_t cs3 = common_switch_3();
  if (!board2) {
    format_string(value, "%3ld", int32_t(analog_registers[ANALOG_COOLANT_LEVEL].load() >> 16));
    analog_line(col, row, "COOLANT LEVEL ", value);
  }
  if (cs3 & CS3_DIGITAL_SPINDLE_DRIVE) {
    format_string(value, "%3luV", uint32_t(read_dc_bus_voltage()));
    analog_line(col, row, get_label_text(LABEL_DC_BUSS), value);
  }
  if (board2 && (cs1 & CS1_SPINDLE_TEMP_MONITOR)) {
    temperature_text(value, analog_registers[ANALOG_SPINDLE_TEMP].load(), 30051, 60114);
    analog_line(col, row, get_label_text(LABEL_SP_TEMP), value);
  }
  if (cs3 & CS3_CABINET_TEMPERATURE) {
    format_string(value, "%3luF/%3ldC", uint32_t(cabinet_temp_f), cabinet_temp_c);
    analog_line(col, row, get_label_text(LABEL_UP_TEMP), value);
  }
  if (!board2) {
    bool sensors = false;
    // A temperature sensor on one of the three axes is enough to show all three screw lines.
    for (int16_t a = 0; a < 3; ++a) sensors |= (get_axis_parameter(KIND_SPARE_2, a) & SW2_TEMP_SENSOR) != 0;
    if (sensors) {
      constexpr int registers[3] = {ANALOG_X_SCREW_TEMP, ANALOG_Y_SCREW_TEMP, ANALOG_Z_SCREW_TEMP};
      for (int16_t a = 0; a < 3; ++a) {
        temperature_text(value, analog_registers[registers[a]].load(), 30081, 60161);
        analog_line(col, row, get_label_text(int16_t(LABEL_SCREW_TEMP_FIRST + a)), value);
      }
    }
  }
  if (cs1 & CS1_SPINDLE_LOAD_MONITOR) {
    // Adding 41779, half of the divisor, rounds to the nearest percent. A register with r / 256 =
    // 4177900 gives 4219679 / 83558 = 50.
    format_string(value, "%3lu%%", (spindle_load_register() / 256 + 41779) / 83558);
    analog_line(col, row, get_label_text(board2 ? LABEL_SP_LOAD_M2 : LABEL_SP_LOAD), value);
  }
  if (cs1 & CS1_RIGID_TAPPING) {
    // Narrowing to 16 bits brings back the sign, which carries the direction: -1200 prints as 1200
    // with the CCW label. A speed of 0 takes the CW label.
    const int16_t speed = int16_t(spindle_speed_word.load());
    format_string(value, "%5d ", int32_t(std::abs(speed)));
    goto_text_cell(col, row);
    put_text(get_label_text(LABEL_SP_SPEED));
    put_text(value);
    put_text(get_label_text(speed < 0 ? LABEL_CCW : LABEL_CW));
  }
}

void draw_identification(bool board2) {
  char line[64];
  if (clock_present) {
    char text[16];
    format_current_time(text);
    goto_text_cell(0, 15);
    put_text("Time ");
    put_text(text);
    format_current_date(text);
    goto_text_cell(18, 15);
    put_text("Date      ");
    put_text(text);
  }
  // Build stamps, versions and the model name are printed only here, on a complete drawing. The
  // clock, the counters and the warm-up text lie outside this block because they change while the
  // page is shown.
  if (full_drawing()) {
    format_string(line, "Link %.16s", build_stamp[0]);
    print_text_field(line, 18, 0, 16, 0, 0);
    format_string(line, "     %.16s", build_stamp[1]);
    print_text_field(line, 18, 0, 17, 0, 0);
    print_text_field(get_version_text(), 18, 0, 18, 0, 0);
    char version[10];
    if (board2) {
      // The short code wins when it is not empty, otherwise the version text is used. The
      // precision limits cut both to fit version: eight characters and the end mark are at most
      // nine of its ten bytes.
      if (board2_version_code[0]) format_string(version, "%.4s", board2_version_code);
      else format_string(version, "%.8s", board2_version_text);
    } else {
      if (software_id_text[0]) format_string(version, "%.4s", software_id_text);
      else format_string(version, "%.8s", controller_version_text);
    }
    format_string(line, board2 ? "TELDO#2 %s" : "TELDO#1 %s", version);
    print_text_field(line, 18, 0, 19, 0, 0);
    format_string(line, "MODEL %.31s", model_name);
    print_text_field(line, 18, 0, 20, 0, 0);
    if (!board2 && debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
      static constexpr const char* heads[3] = {"By: ", "P4: ", "CL: "};
      for (int16_t i = 0; i < 3; ++i) {
        format_string(line, "%s%.16s", heads[i], build_stamp[2 + i]);
        print_text_field(line, 20, 0, int16_t(21 + i), 0, 0);
      }
    }
  }
  char label[16];
  // Padding to nine cells is done here because format_run_time prints the label as it gets it,
  // directly followed by the time.
  format_string(label, "%-9s", get_label_text(LABEL_RUN_TIME));
  goto_text_cell(18, 16);
  format_run_time(label, power_on_time);
  goto_text_cell(18, 17);
  put_text(get_label_text(LABEL_TOOL_CHANGES));
  format_string(line, "%8lu", uint32_t(tool_change_count));
  put_text(line);
  print_text_field(file_server_id_text, 14, 18, 18, 0, 0);
  format_string(line, "VV %3d ", int32_t(get_screen_metric(5)));
  print_text_field(line, 7, 32, 18, 0, 0);
  if (board_reports_bios()) {
    format_string(line, "PC=%.17s ", board_bios());
    print_text_field(line, 21, 18, 19, 0, 0);
  }
  // Widening to 64 bits keeps a large setting from overflowing in the product. A setting of 5
  // shows the text up to and including tick 15000, and a warmup_period of -1 suppresses it.
  const bool warming = warmup_period != -1 && tick_count.load() <= int64_t(get_setting(SETTING_WARMUP_TIME)) * 3000;
  print_text_field(warming ? get_label_text(LABEL_WARMUP_TIME) : "", 13, 18, 20, 0, 0);
  if (!board2 && pallet_changer_type() != 0) {
    goto_text_cell(18, 21);
    put_text(get_label_text(LABEL_APC_COUNT));
    format_string(line, "%8lu", uint32_t(pallet_change_count));
    put_text(line);
  }
}

void draw_inputs_page() {
  fixed_field(get_label_text(LABEL_INPUTS2), 20, 0, 2);
  draw_axis_inputs("XYZAT", false);
  // Text 30 is the first one after the five groups of six axis names (0 to 29), and row 9 is free
  // because the fifth kind starts on row 3 with five axes.
  draw_bit_line(38, 9, get_axis_input_name_text(30), spindle_z_channel_flag.load() ? 1 : 0, 0);
  draw_spindle_drive_bits();
  draw_indexer_bits();
  draw_analog_data(39, false);
  draw_identification(false);
}

void draw_board2_inputs_page() {
  fixed_field(get_label_text(LABEL_M2_INPUTS), 20, 0, 2);
  draw_axis_inputs("UVWB", true);
  fixed_field(get_axis_input_suffix_text(5), 15, 39, 9);
  print_text_field(spindle_z_channel_flag.load() ? " 1 " : " 0 ", 3, 54, 9, 0, 0);
  draw_spindle_drive_bits();
  draw_analog_data(38, true);
  draw_identification(true);
}

void draw_subpage() {
#ifndef ZELK_MILL
  // LATHE has its own subpage numbering and leaves here, so the cases below apply to the mill
  // only.
  draw_lathe_diagnostics_subpage(diagnostics_subpage, full_drawing());
  return;
#endif
  switch (diagnostics_subpage) {
    case 0: draw_inputs_page(); break;
    case 1: draw_discrete_io(false); break;
    case 2: draw_second_bank(); break;
    case 3: draw_discrete_io(true); break;
    case 4: draw_board2_inputs_page(); break;
    case 5:
      if constexpr (is_mill) show_tc_diagnostics();
      break;
    case 6:
      if constexpr (is_mill) draw_pallet_changer_io_panel();
      break;
    case 7: draw_lubrication_counters(); break;
  }
}

void page_up() {
  int16_t& s = diagnostics_subpage;
#ifndef ZELK_MILL
  // LATHE: the subpages wrap round; leaving backward is result 2.
  bool wrapped = false;
  s = lathe_diagnostics_previous_subpage(s, wrapped);
  diagnostics_redraw = wrapped ? 2 : 1;
  return;
#endif
  --s;
  diagnostics_redraw = 1;
  if (s < 0) {
    s = 0;
    diagnostics_redraw = 2;
  }
  // The tests must run in falling order, because each may step onto a subpage that the next one
  // rejects. With none of the options fitted, Page Up from 7 falls through 6, 5, 4, 3 and 2 to 1.
  // Subpages 0 and 1 need no test.
  if (s == 6 && !lift_frame_changer()) s = 5;
  if (s == 5 && !tc_diagnostics()) s = 4;
  if (s == 4 && !second_board()) s = 3;
  if (s == 3 && !second_board()) s = 2;
  if (s == 2 && !second_bank_fitted()) s = 1;
}

void page_down() {
  int16_t& s = diagnostics_subpage;
#ifndef ZELK_MILL
  // LATHE: past the last offered subpage the page goes back to 0, result 3.
  bool wrapped = false;
  s = lathe_diagnostics_next_subpage(s, wrapped);
  diagnostics_redraw = wrapped ? 3 : 1;
  return;
#endif
  ++s;
  diagnostics_redraw = 1;
  // The mirror of page_up, so these tests run in rising order: without options, Page Down from 1
  // passes 2 to 6 and stops at 7. Subpage 7 has no condition, so the chain ends on a valid
  // subpage.
  if (s == 2 && !second_bank_fitted()) s = 3;
  if (s == 3 && !second_board()) s = 4;
  if (s == 4 && !second_board()) s = 5;
  if (s == 5 && !tc_diagnostics()) s = 6;
  if (s == 6 && !lift_frame_changer()) s = 7;
  if (s > 7) {
    s = 7;
    diagnostics_redraw = 3;
  }
}

}  // namespace

// The board's BIOS text, asked for once after the board reported.
const char* board_bios() {
  if (!bios_string[0] && !board_bios_fetched) {
    // Set before the request, so an answer that leaves the text empty does not cause another
    // request on every refresh.
    board_bios_fetched = 1;
    read_board_bios_string();
  }
  return bios_string[0] ? bios_string : "XXXX";
}

bool board_reports_bios() {
  // The minor number counts only for major 9: 9.6 fails, 9.7 passes, and 10.0 passes although its
  // minor is 0.
  const uint8_t major = file_board_version_major, minor = file_board_version_minor;
  return get_file_server_ready() && (major > 9 || (major == 9 && minor > 6));
}

int16_t draw_diagnostics_page(int16_t key, int16_t redraw) {
  // A complete drawing left pending by the previous key takes precedence; the caller's redraw is
  // used only when none is pending.
  if (diagnostics_redraw == 0) diagnostics_redraw = redraw;
  const int32_t now = tick_count.load();
  // Only a call without key and without pending drawing may be skipped. After a drawing at tick
  // 100 the next refresh is due at 110, so such a call at 105 returns 0, while a key at 105 draws
  // and is handled at once.
  if (key == 0 && diagnostics_redraw == 0 && now - diagnostics_next_refresh < 0) return 0;
  diagnostics_next_refresh = now + refresh_ticks;
  if (diagnostics_redraw == 0) bit_line_labels = 0;
  draw_subpage();
  // Cleared after the drawing and before the key, so that the value returned below comes from this
  // call's key alone. Clearing it earlier would lose the labels, and later would wipe out the
  // result of page_up or page_down.
  diagnostics_redraw = 0;
  bit_line_labels = -1;
  switch (key) {
    // The subpage changes after the drawing, so this call has still shown the old one. The new one
    // appears on the next call, after the caller has seen the result and could clear the pane.
    case KPUP: page_up(); break;
    case KPDOWN: page_down(); break;
    case KSEND: test_serial_loopback(); break;
    default: break;
  }
  return diagnostics_redraw;
}

void set_diagnostics_subpage(int16_t n) {
  // Only the range is held. Whether the subpage applies to the fitted machine is not checked, and
  // no complete drawing is requested, so the caller passes redraw with its next call.
  diagnostics_subpage = n < 0 ? 0 : n > last_subpage ? last_subpage : n;
}

void draw_lubrication_counters() {
  if (full_drawing()) print_text_field(get_label_text(LABEL_LUBRICATION), 18, 1, 2, 1, 0);
  // Position i names lubrication_counters[i], so the order here must match that array: four
  // distance counters first, then the four cycle and alarm counters.
  static constexpr int16_t labels[lubrication_counter_count] = {
      LABEL_LUBE_METERS_FIRST,     LABEL_LUBE_METERS_FIRST + 1, LABEL_LUBE_METERS_FIRST + 2,
      LABEL_LUBE_METERS_FIRST + 3, LABEL_LUBE_CYCLES_FIRST,     LABEL_LUBE_CYCLES_FIRST + 1,
      LABEL_LUBE_CYCLES_FIRST + 2, LABEL_LUBE_CYCLES_FIRST + 3,
  };
  for (int16_t i = 0; i < lubrication_counter_count; ++i) {
    const int16_t row = int16_t(3 + i);
    fixed_field(get_label_text(labels[i]), 9, 1, row);
    char value[16];
    format_string(value, "%10d ", lubrication_counters[i]);
    print_text_field(value, 11, 10, row, 0, 0);
  }
}

void format_run_time(const char* label, int32_t ticks) {
  // The fallback of 50 also prevents a division by zero while ticks_per_second is not set. At 50
  // ticks a second, 183250 ticks are 3665 seconds.
  const uint32_t seconds = uint32_t(ticks) / uint32_t(ticks_per_second > 0 ? ticks_per_second : 50);
  char text[24];
  format_string(text, "%5u:%2u:%2u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  // Starts at the last digit of the five-wide hours, so the blanks before the hours stay and those
  // of minutes and seconds become zeros: 3665 seconds turn from "    1: 1: 5" into "    1:01:05".
  for (char* p = text + 4; *p; ++p)
    if (*p == ' ') *p = '0';
  put_text(label);
  put_text(text);
}

void reset_diagnostics_page_words() {
  diagnostics_subpage = 0;
  diagnostics_redraw = 0;
  // Rests at -1, not 0, so bit lines drawn outside a values-only refresh print their labels.
  bit_line_labels = -1;
  diagnostics_next_refresh = 0;
  board_bios_fetched = 0;
}
