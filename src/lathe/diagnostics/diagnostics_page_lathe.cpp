// The LATHE DIAGNOSTICS subpages and page keys (CNC thread). Text cells; the
// labels and names are drawn on a complete drawing only (draw_bit_line reads
// bit_line_labels), the values on every refresh.
#include "lathe/diagnostics/diagnostics_lathe.h"

#include <cstdlib>

#include "config.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/io_names.h"
#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/host.h"
#include "emulator/tick_count.h"
#include "executive/control_utilities.h"
#include "executive/controller_registers.h"
#include "executive/devices/lube_monitor.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "interpreter/axis_targets.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "executive/text_formats.h"
#include "lathe/control/servo_power.h"
#include "lathe/devices/bar_feeder.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

std::atomic<uint32_t> second_spindle_drive_status_word;
std::atomic<uint32_t> second_spindle_drive_command_word;
std::atomic<uint32_t> second_spindle_drive_fault_word;
std::atomic<int16_t> second_spindle_speed_word;

namespace {

// LATHE label texts of the page.
constexpr int16_t LABEL_DISCRETE_INPUTS = 217;
constexpr int16_t LABEL_DISCRETE_OUTPUTS = 218;
constexpr int16_t LABEL_INPUTS2 = 219;
constexpr int16_t LABEL_DC_BUSS = 221;
constexpr int16_t LABEL_SP_TEMP = 222;
constexpr int16_t LABEL_UP_TEMP = 223;
constexpr int16_t LABEL_SP_SPEED = 225;
constexpr int16_t LABEL_CCW = 226;
constexpr int16_t LABEL_CW = 227;
// The first of four consecutive labels, 228 to 231. draw_analog_lines adds 0 to 3 to it, so the
// lube counter list there has to keep this same order.
constexpr int16_t LABEL_LUBE_CYCLES_FIRST = 228;  // AX LB CYL, AX LB ALM, SP LB CYL, SP LB ALM
constexpr int16_t LABEL_SP_LOAD = 194;
constexpr int16_t LABEL_TELDO2 = 242;
constexpr int16_t LABEL_INVERTED_NOTE = 281;
constexpr int16_t LABEL_RUN_TIME = 457;
constexpr int16_t LABEL_TOOL_CHANGES = 458;
constexpr int16_t LABEL_WARMUP_TIME = 467;
constexpr int16_t LABEL_M2_DISCRETE_INPUTS = 489;
constexpr int16_t LABEL_M2_DISCRETE_OUTPUTS = 491;
constexpr int16_t LABEL_X_TEMP = 495;
constexpr int16_t LABEL_Z_TEMP = 497;

// The travel and revolution counters' labels. Their label numbers in the
// LATHE table hold the parameter page's headings, so the page keeps them here.
constexpr const char* meter_labels[4] = {"X METERS:", "Y METERS:", "Z METERS:", "SP REV:"};

// Name texts: the turret-type-2 names of inputs 1-3 and outputs 16-17 sit in
// the same categories further on.
constexpr int16_t TURRET2_INPUT_NAMES = 35;   // input names 35-37
constexpr int16_t TURRET2_OUTPUT_NAMES = 8;   // outputs 16-23 names 8-9
constexpr int16_t AXIS_NAME_SPINDLE_Z = 30;

constexpr const char* SPARE = "SPARE           ";
constexpr const char* DEL_Y = "Spindle D:Y     ";

constexpr int16_t last_subpage = 5;
constexpr int16_t axes_per_board = 6;
// Slots 0-5 and 6-11 hold the six axes of each board, as draw_axis_groups indexes them; the
// spindle channel follows at 12.
constexpr int16_t first_board_spindle_slot = 12;  // servo_axis_status_words: the first board's spindle channel

constexpr uint16_t SPINDLE_CABLE_FAULT = 0x10;
constexpr uint16_t SPINDLE_OVER_HEAT = 0x8000;
constexpr int32_t THERMAL_SENSOR = 0x8;  // per-axis parameter 28

// True only while draw_lathe_diagnostics_subpage runs a complete drawing. The drawing helpers read
// it from here instead of taking a parameter, so it has to be set before any of them is called. It
// is a plain bool because only the CNC thread uses it.
bool full = false;

bool second_board() { return second_board_present.load() != 0; }
bool relay_board() { return (common_switch_2() & CS2_MCODE_RELAY_BOARD) != 0; }
// Read afresh on each call, so a changed switch takes effect at the next refresh. Besides the
// drive lines, this switch decides which inputs and outputs are named as spare, where output 15's
// value comes from and which channel gives the spindle load.
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
bool thermal_sensor(int16_t axis) { return (get_axis_parameter(KIND_SPARE_2, axis) & THERMAL_SENSOR) != 0; }

// For texts that don't change between refreshes: does nothing unless a complete drawing is
// running.
void fixed_field(const char* text, int16_t width, int16_t col, int16_t row) {
  if (full) print_text_field(text, width, col, row, 0, 0);
}

// Draws on every call, refreshes included, unlike fixed_field.
void put_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// Inputs count from 1, so input 1 is bit 0 and input 32 is bit 31 of the invert mask. n has to
// stay within 1-32, since 0 would give a negative shift. The unsigned cast keeps the sign bit from
// smearing during the shift.
int16_t input_inverted(int16_t n) { return int16_t((uint32_t(input_invert()) >> (n - 1)) & 1); }

// --- subpages 0 and 4: axis bits, drive bits, analog lines, identification ---

struct axis_group {
  // The mask tested in each axis's status word; the six axes of a group take six rows downwards
  // from first_row.
  uint16_t bit;
  int16_t col, first_row;
};
// Two groups stack in column 0 and two in column 19, on rows 3-8 and 9-14. The fifth fills only
// rows 3-8 of column 38, which leaves row 10 there for the spindle Z channel and row 11 onwards
// for the analog or second spindle lines.
constexpr axis_group axis_groups[5] = {
    {0x400, 0, 3}, {0x2000, 0, 9}, {0x8000, 19, 3}, {0x4000, 19, 9}, {0x10, 38, 3},
};

// first_axis is 0 for the first board and 6 for the second. It selects the status words only; rows
// and names depend on the position within the board, so both boards show the same names.
void draw_axis_groups(int16_t first_axis) {
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < axes_per_board; ++a) {
      // The first board lists Y, A and B only on a lathe that has them
      // (X, Z and the spindle's C always); their rows stay blank.
      const int16_t axis = int16_t(first_axis + a);
      const bool optional = axis == AXIS_Y || axis == AXIS_A || axis == AXIS_B;
      if (first_axis == 0 && optional && (axis_disabled(axis) || axis_unavailable(axis) != 0)) {
        // Writing an empty 19-cell field, rather than just skipping the row, also clears what an
        // earlier drawing left there.
        print_text_field("", 19, axis_groups[g].col, int16_t(axis_groups[g].first_row + a), 0, 0);
        continue;
      }
      const uint16_t word = uint16_t(servo_axis_status_words[first_axis + a]);
      // Names run group by group, six to a group: group 2, axis 1 is name 13. The last one is 29,
      // and name 30 after it is the spindle Z channel drawn by draw_axis_page.
      draw_bit_line(axis_groups[g].col, int16_t(axis_groups[g].first_row + a),
                    get_axis_input_name_text(int16_t(6 * g + a)), (word & axis_groups[g].bit) ? 1 : 0, 0);
    }
}

// Rows 3-11 combine three sources: the first three come from the drive's command word, the next
// four from its status word and the last two from the fault word. The labels have to stay in that
// order.
void draw_drive_lines(bool board2) {
  static constexpr const char* labels[9] = {
      "Spindle Forward  ", "Spindle Reverse  ", "Spindle Lock     ", "Spindle At Speed*", "Spindle Stopped* ",
      "Spindle Fault    ", "Spindle Locked   ", "Sp. Cable Fault  ", "Sp. Over Heat    ",
  };
  // Indexed by the row counter: i = 0-2 picks a command bit, i = 3-6 picks status_bits[i - 3]. For
  // example i = 5, Spindle Fault, reads status bit 20 and lands on row 8.
  static constexpr int16_t command_bits[3] = {1, 2, 15};
  static constexpr int16_t status_bits[4] = {4, 12, 20, 28};
  fixed_field(board2 ? "ZELK Vector2 Bits" : "ZELK Vector Bits ", 17, 57, 2);
  for (int16_t i = 0; i < 9; ++i) fixed_field(labels[i], 17, 57, int16_t(3 + i));
  char bit[2] = {0, 0};
  for (int16_t i = 0; i < 7; ++i) {
    if (i < 3) bit[0] = board2 ? second_drive_command_bit_char(command_bits[i]) : drive_command_bit_char(command_bits[i]);
    else bit[0] = board2 ? second_drive_status_bit_char(status_bits[i - 3]) : drive_status_bit_char(status_bits[i - 3]);
    print_text_field(bit, 1, 74, int16_t(3 + i), 0, 0);
  }
  // The second drive has a fault word of its own, while the first drive's faults arrive in the
  // spindle channel's servo status word. Both use the same two masks, which fit in 16 bits.
  const uint32_t fault =
      board2 ? second_spindle_drive_fault_word.load() : uint16_t(servo_axis_status_words[first_board_spindle_slot]);
  // On the first board the two fault lines show '*' when no vector drive is configured. The second
  // board's page always shows a digit, in line with second_drive_status_bit_char.
  const bool shown = board2 || vector_drive();
  print_text_field(!shown ? "*" : (fault & SPINDLE_CABLE_FAULT) ? "1" : "0", 1, 74, 10, 0, 0);
  print_text_field(!shown ? "*" : (fault & SPINDLE_OVER_HEAT) ? "1" : "0", 1, 74, 11, 0, 0);
}

// Drops the low 8 bits of the register. The divisors in temperature_text and load_percent are
// scaled to this reduced value, not to the raw register.
uint32_t analog_r(int channel) { return analog_registers[channel].load() / 256; }

// Both scales come from the same reading, each rounded by adding about half its divisor. With r =
// 2406456 and the constants 30051 and 60114, Fahrenheit is 2423168 / 33423 = 72 and Celsius is
// 2436507 / 60114 = 40, less 18 = 22. The quotient is made signed before the subtraction, so r = 0
// shows 0F/-18C instead of wrapping round.
void temperature_text(char (&out)[24], uint32_t r, uint32_t c_offset, uint32_t c_divisor) {
  format_string(out, "%3luF/%3ldC", (r + 16712) / 33423, int32_t((r + c_offset) / c_divisor) - 18);
}

// Moves the caller's row on by one, so an option that is switched off leaves no gap in the column.
void analog_line(int16_t& row, const char* label, const char* value) {
  goto_text_cell(38, row);
  put_text(label);
  put_text(value);
  ++row;
}

// Rounds to the nearest percent, 41779 being half of 83558: r = 41778 gives 0, r = 41779 gives 1
// and r = 4177900 gives 50.
uint32_t load_percent(uint32_t r) { return (r + 41779) / 83558; }

// Six lines depend on switches or axis parameters; the coolant level and the four lube counters
// are always drawn. With every option on, the column fills rows 11 to 21, so one more line would
// reach row 22.
void draw_analog_lines() {
  int16_t row = 11;
  char value[24];
  const int32_t cs1 = common_switch_1();
  const int32_t cs3 = common_switch_3();
  if (cs3 & CS3_DIGITAL_SPINDLE_DRIVE) {
    format_string(value, " %3luV", uint32_t(read_dc_bus_voltage()));
    analog_line(row, get_label_text(LABEL_DC_BUSS), value);
  }
  if (cs1 & CS1_SPINDLE_TEMP_MONITOR) {
    temperature_text(value, analog_r(ANALOG_SPINDLE_TEMP), 30051, 60114);
    analog_line(row, get_label_text(LABEL_SP_TEMP), value);
  }
  if (cs3 & CS3_CABINET_TEMPERATURE) {
    // The cabinet temperature is already held in both units, so it bypasses temperature_text.
    format_string(value, "%3luF/%3ldC", uint32_t(cabinet_temp_f), cabinet_temp_c);
    analog_line(row, get_label_text(LABEL_UP_TEMP), value);
  }
  if (thermal_sensor(0)) {
    temperature_text(value, analog_r(ANALOG_SPINDLE_TEMP), 30081, 60161);
    analog_line(row, get_label_text(LABEL_X_TEMP), value);
  }
  if (thermal_sensor(2)) {
    temperature_text(value, analog_r(ANALOG_Z_THERMAL), 30081, 60161);
    analog_line(row, get_label_text(LABEL_Z_TEMP), value);
  }
  if (cs1 & CS1_SPINDLE_LOAD_MONITOR) {
    const int channel = vector_drive() ? ANALOG_VECTOR_SPINDLE_LOAD : ANALOG_COOLANT_LEVEL;
    format_string(value, "   %3lu%%", load_percent(analog_r(channel)));
    analog_line(row, get_label_text(LABEL_SP_LOAD), value);
  }
  // Shown as a plain count from the register's upper bits, without the scaling used for the other
  // analog lines.
  format_string(value, "%3ld", int32_t(analog_registers[ANALOG_COOLANT_LEVEL].load() >> 16));
  analog_line(row, "COOLANT LEVEL ", value);
  // Same order as the four labels from LABEL_LUBE_CYCLES_FIRST; the loop pairs them by index.
  static constexpr int counters[4] = {LUBE_AXIS_CYCLES, LUBE_AXIS_ALARMS, LUBE_SPINDLE_CYCLES, LUBE_SPINDLE_ALARMS};
  for (int16_t i = 0; i < 4; ++i, ++row) {
    put_at(38, row, get_label_text(int16_t(LABEL_LUBE_CYCLES_FIRST + i)));
    format_string(value, "%10d ", lubrication_counters[counters[i]]);
    put_at(47, row, value);
  }
}

void draw_second_spindle_lines() {
  int16_t row = 11;
  char value[24];
  if (common_switch_1() & CS1_SPINDLE_LOAD_MONITOR) {
    format_string(value, "   %3lu%%", load_percent(analog_r(ANALOG_SECOND_SPINDLE_LOAD)));
    analog_line(row, get_label_text(LABEL_SP_LOAD), value);
  }
  // Loaded once, so the magnitude and the direction label belong to the same reading even if the
  // drive link writes in between. A word of -1500 shows 1500 with the CCW label; 0 counts as CW.
  const int16_t speed = second_spindle_speed_word.load();
  format_string(value, "%5d ", int32_t(std::abs(speed)));
  goto_text_cell(38, row);
  put_text(get_label_text(LABEL_SP_SPEED));
  put_text(value);
  put_text(get_label_text(speed < 0 ? LABEL_CCW : LABEL_CW));
}

// The software version text without its fifth character ("VER L09.01X" shows as "VER 09.01X").
void short_version(char (&out)[16]) {
  const char* v = get_version_text();
  int16_t n = 0;
  // Stops after 11 copied characters, which leaves room for the terminator in the 16-byte buffer.
  // A text of four characters or fewer is copied unchanged.
  for (int16_t i = 0; v[i] && n < 11; ++i)
    if (i != 4) out[n++] = v[i];
  out[n] = 0;
}

// The identification block from row R = 15 (16 with the clock): on the left
// the link date and time, the version, the controller's version and the
// model; on the right from column 17 the run time, the tool changes, the file
// board's version with the video version, the warm-up line, the board's BIOS
// text and the travel counters. Every field has its own cells.
void draw_identification(bool board2) {
  char line[64];
  int16_t r = 15;
  if (clock_present) {
    char text[16];
    format_current_time(text);
    put_at(0, 15, "Time ");
    put_text(text);
    format_current_date(text);
    put_at(17, 15, "Date  ");  // the four-digit year stays clear of the analog column
    put_text(text);
    // The clock line takes row 15, so the whole block below moves down by one; the rows that
    // follow are counted from r.
    r = 16;
  }
  format_string(line, "Link %.16s", build_stamp[0]);
  put_at(0, r, line);
  format_string(line, "%.16s", build_stamp[1]);
  // Column 5 puts the second stamp directly under the first, which follows the five characters of
  // "Link ".
  put_at(5, int16_t(r + 1), line);
  char version[16];
  short_version(version);
  put_at(0, int16_t(r + 2), version);
  char teldo[10];
  // Both conditions are needed: without a second board, its page falls back to the first
  // controller's texts and the TELDO#1 heading.
  const bool second = board2 && second_board();
  if (second) {
    // The short code is preferred, and the longer version text is used only while the code is
    // empty. The cuts to 4 and 8 characters keep either one within the 10-byte buffer.
    if (board2_version_code[0]) format_string(teldo, "%.4s", board2_version_code);
    else format_string(teldo, "%.8s", board2_version_text);
  } else {
    if (software_id_text[0]) format_string(teldo, "%.4s", software_id_text);
    else format_string(teldo, "%.8s", controller_version_text);
  }
  format_string(line, second ? "TELDO#2 %s" : "TELDO#1 %s", teldo);
  put_at(0, int16_t(r + 3), line);
  format_string(line, "MODEL %.10s", model_name);
  put_at(0, int16_t(r + 4), line);

  char label[16];
  // Padded to nine characters so that the time starts in the same column whatever the length of
  // the label.
  format_string(label, "%-9s", get_label_text(LABEL_RUN_TIME));
  goto_text_cell(17, r);
  format_run_time(label, power_on_time);
  if (!board2) {
    put_at(17, int16_t(r + 1), get_label_text(LABEL_TOOL_CHANGES));
    format_string(line, "%8lu", uint32_t(tool_change_count));
    put_text(line);
  }
  // The 14 cells from column 17 end at column 30, clear of the video version at column 32.
  print_text_field(file_server_id_text, 14, 17, int16_t(r + 2), 0, 0);
  format_string(line, board2 ? "VV %3d " : "V %3d ", int32_t(get_screen_metric(5)));
  put_at(32, int16_t(r + 2), line);
  // The line shows while a warm-up period is set (not -1) and the tick count is no more than 3000
  // times the setting; a setting of 2 keeps it up to tick 6000. The product is 64-bit because a
  // 32-bit one would overflow for settings above 715827. Afterwards the empty text blanks the 20
  // cells.
  const bool warming = warmup_period != -1 && tick_count.load() <= int64_t(get_setting(SETTING_WARMUP_TIME)) * 3000;
  print_text_field(warming ? get_label_text(LABEL_WARMUP_TIME) : "", 20, 17, int16_t(r + 3), 0, 0);
  int16_t row = int16_t(r + 4);
  // When the board reports its BIOS text, that text takes this row and the travel counters start
  // one row lower.
  if (board_reports_bios()) {
    format_string(line, "PC=%.17s ", board_bios());
    put_at(17, row, line);
    ++row;
  }
  // The travel counters and the debug build stamps below belong to the first board's page only.
  if (board2) return;
  static constexpr int counters[4] = {LUBE_X_METERS, LUBE_Y_METERS, LUBE_Z_METERS, LUBE_SPINDLE_REVS};
  for (int16_t i = 0; i < 4; ++i, ++row) {
    put_at(17, row, meter_labels[i]);
    format_string(line, "%10d ", lubrication_counters[counters[i]]);
    put_at(29, row, line);
  }
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    static constexpr const char* heads[3] = {"By: ", "P4: ", "CL: "};
    for (int16_t i = 0; i < 3; ++i) {
      format_string(line, "%s%.16s", heads[i], build_stamp[2 + i]);
      put_at(0, int16_t(22 + i), line);
    }
  }
}

// Shared by subpages 0 and 4. board2 selects the heading, the axis words, the drive words and
// which lines fill column 38 from row 11.
void draw_axis_page(bool board2) {
  fixed_field(get_label_text(board2 ? LABEL_TELDO2 : LABEL_INPUTS2), 20, 0, 2);
  draw_axis_groups(board2 ? axes_per_board : 0);
  // The Z channel flag is read for the first board only; the second board's page shows a constant
  // 0 on this line.
  const int16_t z = board2 ? 0 : (spindle_z_channel_flag.load() ? 1 : 0);
  draw_bit_line(38, 10, get_axis_input_name_text(AXIS_NAME_SPINDLE_Z), z, 0);
  draw_drive_lines(board2);
  if (board2) draw_second_spindle_lines();
  else draw_analog_lines();
  draw_identification(board2);
}

// --- subpages 1, 2 and 5: discrete inputs and outputs ---

const char* input_name_of(int16_t n) {
  if (tool_changer_type() == 2 && n <= 3) return get_input_name_text(int16_t(TURRET2_INPUT_NAMES + n - 1));
  if (vector_drive() && n >= 17 && n <= 20) return SPARE;
  return get_input_name_text(int16_t(n - 1));
}

// Three name tables cover outputs 0-15, 16-23 and 24-31, each indexed from its own start. With
// turret type 2, output 17 takes spigot name 8 + 1 = 9; output 26 takes name 2 of the table the
// relay board switch selects.
const char* output_name_of(int16_t n) {
  const bool vector = vector_drive();
  if (n < 16) {
    if (vector && n >= 1 && n <= 3) return SPARE;
    // output_value_of tests the same two switches for output 15, so this name and the value beside
    // it have to change together.
    if (vector && n == 15) return (common_switch_3() & CS3_DEL_Y_SWITCH_ENABLE) ? DEL_Y : SPARE;
    return get_output_name_text(n);
  }
  if (n < 24) {
    if (tool_changer_type() == 2 && n <= 17) return get_spigot_output_name_text(int16_t(TURRET2_OUTPUT_NAMES + n - 16));
    return get_spigot_output_name_text(int16_t(n - 16));
  }
  return relay_board() ? get_shuttle_pin_output_name_text(int16_t(n - 24))
                       : get_mcode_relay_output_name_text(int16_t(n - 24));
}

int16_t output_value_of(int16_t n) {
  // In this configuration output 15 shows a separate state byte, reduced to 0 or 1, instead of the
  // output register.
  if (n == 15 && vector_drive() && (common_switch_3() & CS3_DEL_Y_SWITCH_ENABLE))
    return output15_state_byte.load() != 0 ? 1 : 0;
  return read_output(n);
}

void draw_first_bank() {
  fixed_field(get_label_text(LABEL_DISCRETE_INPUTS), 20, 0, 2);
  fixed_field(get_label_text(LABEL_INVERTED_NOTE), 40, 0, 20);
  fixed_field(get_label_text(LABEL_DISCRETE_OUTPUTS), 20, 38, 2);
  // Two columns of 16 rows: inputs 1-16 in column 0, 17-32 in column 19, both starting at row 3.
  // Input 20 lands on row 3 + 19 % 16 = 6. These are the only lines on the page that pass an
  // inversion mark, which the note on row 20 goes with.
  for (int16_t n = 1; n <= 32; ++n)
    draw_bit_line(n <= 16 ? 0 : 19, int16_t(3 + (n - 1) % 16), input_name_of(n), read_input(n), input_inverted(n));
  for (int16_t n = 0; n < 32; ++n)
    draw_bit_line(n < 16 ? 38 : 57, int16_t(n < 16 ? 3 + n : 3 + (n - 16)), output_name_of(n),
                  output_value_of(n), 0);
}

void draw_second_bank() {
  fixed_field(get_label_text(LABEL_DISCRETE_INPUTS), 20, 0, 2);
  // k counts from 0 for the names, but the input reader counts from 1, hence k + 1.
  for (int16_t k = 0; k < 32; ++k)
    draw_bit_line(k < 16 ? 0 : 19, int16_t(3 + k % 16), get_extra_input_name_text(k), read_input_bank2(int16_t(k + 1)),
                  0);
  fixed_field(get_label_text(LABEL_DISCRETE_OUTPUTS), 20, 38, 2);
  // Read once, so all 24 names of a drawing are made for the same relay bank.
  const int32_t bank = par<PAR_RELAY_BANK_SELECT>();
  for (int16_t k = 0; k < 24; ++k) {
    char name[17];
    make_bank2_output_name(k, bank, name);
    // Second-bank outputs carry on the numbering of the first bank: k = 0 is output 32 and k = 23
    // is output 55.
    draw_bit_line(k < 16 ? 38 : 57, int16_t(3 + k % 16), name, read_output_bank2(int16_t(32 + k)), 0);
  }
}

void draw_board2_io() {
  fixed_field(get_label_text(LABEL_M2_DISCRETE_INPUTS), 20, 0, 2);
  for (int16_t n = 0; n < 32; ++n) {
    // n counts from 0 here, so 16-19 are inputs 17-20, the same four that input_name_of shows as
    // spare with the vector drive.
    const char* name = vector_drive() && n >= 16 && n <= 19 ? SPARE : get_first_reserved_name_text(n);
    draw_bit_line(n < 16 ? 0 : 19, int16_t(3 + n % 16), name, read_board2_input(int16_t(n + 1)), 0);
  }
  fixed_field(get_label_text(LABEL_M2_DISCRETE_OUTPUTS), 20, 38, 2);
  for (int16_t n = 0; n < 32; ++n)
    draw_bit_line(n < 16 ? 38 : 57, int16_t(3 + n % 16), get_second_reserved_name_text(n), read_board2_status_bit(n),
                  0);
}

// Consulted by the page keys only; draw_lathe_diagnostics_subpage draws whatever subpage it is
// given. Subpages 0, 1 and 3 are always offered, so a step in either direction always finds one.
bool offered(int16_t s) {
  if (s == 2) return relay_board();
  if (s == 4 || s == 5) return second_board();
  return true;
}

}  // namespace

// A subpage outside 0-5 draws nothing. The flag is cleared again on the way out, so it never stays
// set after a complete drawing.
void draw_lathe_diagnostics_subpage(int16_t subpage, bool full_drawing) {
  full = full_drawing;
  switch (subpage) {
    case 0: draw_axis_page(false); break;
    case 1: draw_first_bank(); break;
    case 2: draw_second_bank(); break;
    case 3:
      if (full) reset_bar_feeder_status_box_words();  // a complete drawing draws the box anew
      run_bar_feeder_status_box();
      break;
    case 4: draw_axis_page(true); break;
    case 5: draw_board2_io(); break;
    default: break;
  }
  full = false;
}

// Without the relay board, a step from 1 passes over 2 to 3. Without the second board, a step from
// 3 passes over 4 and 5, runs beyond the last subpage and returns 0 with wrapped set.
int16_t lathe_diagnostics_next_subpage(int16_t subpage, bool& wrapped) {
  wrapped = false;
  int16_t s = int16_t(subpage + 1);
  while (s <= last_subpage && !offered(s)) ++s;
  if (s > last_subpage) {
    wrapped = true;
    s = 0;
  }
  return s;
}

int16_t lathe_diagnostics_previous_subpage(int16_t subpage, bool& wrapped) {
  wrapped = false;
  int16_t s = int16_t(subpage - 1);
  while (s >= 0 && !offered(s)) --s;
  if (s < 0) {
    wrapped = true;
    // Wraps to the highest subpage on offer. No further test is needed: 5 is offered whenever the
    // second board is present, and 3 always is.
    s = second_board() ? 5 : 3;
  }
  return s;
}

const char* lathe_input_name(int16_t n) { return input_name_of(n); }
const char* lathe_output_name(int16_t n) { return output_name_of(n); }
int16_t lathe_output_value(int16_t n) { return output_value_of(n); }

char second_drive_status_bit_char(int16_t n) {
  // The mask keeps the shift within 0-31, where a 32-bit shift is defined; n = 32 therefore reads
  // bit 0.
  return (second_spindle_drive_status_word.load() >> (n & 31)) & 1 ? '1' : '0';
}

char second_drive_command_bit_char(int16_t n) {
  return (second_spindle_drive_command_word.load() >> (n & 31)) & 1 ? '1' : '0';
}

// Each word is cleared by its own store, so another thread reading meanwhile can see some of them
// cleared and others not yet.
void reset_lathe_diagnostics_words() {
  second_spindle_drive_status_word.store(0);
  second_spindle_drive_command_word.store(0);
  second_spindle_drive_fault_word.store(0);
  second_spindle_speed_word.store(0);
  full = false;
}
