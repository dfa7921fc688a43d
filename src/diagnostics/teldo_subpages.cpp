// Debug subpages 5 (TELDO ONE) and 6 (TELDO TWO): the first controller's
// analog data (coolant level, DC bus, processor and screw temperatures,
// spindle load and speed) with the clock, build stamp, version texts, run
// time, counters, travel meters and warm-up time; and the same kind of data
// with the second controller's version and the build stamp's creator
// fields, drawn group by group. Values are computed as the DIAGNOSTICS page
// computes them. The LATHE shows the spindle temperature in place of the
// screw temperatures on TELDO ONE, and the sub-spindle's speed on TELDO TWO,
// where its DC bus, processor temperature and counters read 0. Runs on the
// CNC thread.
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/file_server.h"
#include "emulator/host.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/devices/lube_monitor.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "transfer/file_board.h"
#ifndef ZELK_MILL
#include "lathe/control/machine_functions.h"
#endif

namespace {

// Gathers the machine's analog readings, counters and version texts into a record, marks what
// differs from the record shown before, and draws the result at fixed pixel positions. TELDO ONE
// draws its labels in one pass and all its values in another, and both passes take their rows from
// the same list of present lines. TELDO TWO redraws only the marked groups, and adds the labels
// when a full drawing is asked for. The comparisons only set marks and the drawing functions clear
// them, so the order is snapshot, compare, draw.
constexpr int16_t LABEL_ANALOG_DATA = is_mill ? 226 : 220;
constexpr int16_t LABEL_SP_TEMP = 222;  // LATHE "SP TEMP:"
constexpr int16_t LABEL_DC_BUSS = is_mill ? 227 : 221;
constexpr int16_t LABEL_UP_TEMP = is_mill ? 229 : 223;
constexpr int16_t LABEL_SP_SPEED = is_mill ? 231 : 225;
constexpr int16_t LABEL_CW = is_mill ? 218 : 227;
constexpr int16_t LABEL_CCW = is_mill ? 219 : 226;
constexpr int16_t LABEL_RUN_TIME = is_mill ? 437 : 457;
constexpr int16_t LABEL_TOOL_CHANGES = is_mill ? 438 : 458;
constexpr int16_t LABEL_WARMUP_TIME = is_mill ? 447 : 467;
constexpr int16_t LABEL_APC_COUNT = 454;
constexpr int16_t LABEL_SCREW_TEMP_FIRST = 478;  // X, Y, Z Screw Temp
constexpr int16_t LABEL_SP_LOAD = is_mill ? 649 : 692;
constexpr int16_t LABEL_METERS_FIRST = 686;      // X, Y, Z METERS, SP REV (MILL)
// The LATHE's label numbers of the four counters hold the parameter page's
// headings in its table, so the LATHE writes the counters' labels as they read.
constexpr const char* lathe_meter_labels[4] = {"X METERS:", "Y METERS:", "Z METERS:", "SP REV:"};

// The index is not checked here; callers must keep it in 0..3, the three axis meters and then the
// spindle revolutions.
const char* meter_label(int16_t i) {
  if constexpr (is_mill) return get_label_text(int16_t(LABEL_METERS_FIRST + i));
  return lathe_meter_labels[i];
}

constexpr int32_t clock_refresh_ticks = 20;
// 60 seconds of 50 ticks, the same rate the time formatting falls back on when ticks_per_second is
// not positive.
constexpr int32_t warmup_ticks_per_minute = 3000;

// Text rows of TELDO ONE are 14 pixels apart from y 45: row 1 is at 59, row 10 at 185. TELDO TWO
// uses pixel positions directly.
int16_t row_y(int16_t n) { return int16_t(45 + 14 * n); }

// Degrees of a temperature register (unsigned integer division).
uint32_t fahrenheit(uint32_t r) { return (r / 256 + 16712) / 33423; }
// Adding half the divisor rounds to the nearest degree, and the cast comes before the subtraction
// so that cold readings turn out negative. With r / 256 = 2406440 the quotient is 40, giving 22 C,
// and fahrenheit gives 72 for the same register. A register of 0 gives -18 C and 0 F.
int32_t celsius(uint32_t r) { return int32_t((r / 256 + 30081) / 60161) - 18; }
// The spindle temperature of the LATHE converts Celsius with its own constants.
int32_t spindle_celsius(uint32_t r) { return int32_t((r / 256 + 30051) / 60114) - 18; }

bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
bool processor_temp_shown() { return (common_switch_3() & CS3_CABINET_TEMPERATURE) != 0; }
// One axis with a sensor is enough: the lines of X, Y and Z then appear together.
bool screw_temps_shown() {
  for (int16_t a = 0; a < 3; ++a)
    if (get_axis_parameter(KIND_SPARE_2, a) & SW2_TEMP_SENSOR) return true;
  return false;
}
bool spindle_load_shown() { return (common_switch_1() & CS1_SPINDLE_LOAD_MONITOR) != 0; }
bool spindle_temp_shown() { return (common_switch_1() & CS1_SPINDLE_TEMP_MONITOR) != 0; }
bool spindle_speed_shown() { return (common_switch_1() & CS1_RIGID_TAPPING) != 0; }

// The register is scaled to whole percent with rounding: r / 256 = 8355800 gives 100. The largest
// register value gives 201, so three digits are enough for the drawing.
uint32_t spindle_load_percent() {
  const uint32_t s = analog_registers[vector_drive() ? ANALOG_VECTOR_SPINDLE_LOAD : ANALOG_COOLANT_LEVEL].load();
  return (s / 256 + 41779) / 83558;
}

// The low 16 bits are taken as a signed number whose sign carries the direction: 0xFE0C is -500,
// shown as 500 with the CCW label.
int16_t signed_spindle_speed() { return int16_t(spindle_speed_word.load()); }

// The first eight characters of a version block: its code, or its text when the code is empty.
void controller_version(char* out, size_t size, const char* code, const char* text) {
  // At most four characters of the code or eight of the text are copied, so a buffer of nine bytes
  // holds either with its terminator.
  if (code[0]) format_string_n(out, size, "%.4s", code);
  else format_string_n(out, size, "%.8s", text);
}

const char* bios_or_placeholder() { return bios_string[0] ? bios_string : "XXXX"; }

// The BIOS text of TELDO ONE: fetched once while it is empty and the board has reported.
const char* teldo_one_bios() {
  // The flag is set before the read, so a read that brings no text is not repeated from here while
  // the flag stays set. This matters because the page calls this on each refresh. TELDO TWO fills
  // the same bios_string, and a text it has fetched makes the read here unnecessary.
  if (!bios_string[0] && !board_bios_fetched && get_file_server_ready()) {
    board_bios_fetched = 1;
    read_board_bios_string();
  }
  return bios_or_placeholder();
}

// A period of -1 suppresses the line. Exactly 0 ticks left still counts as running and shows
// 0:00:00.
bool warmup_running(int32_t left) { return warmup_period != -1 && left >= 0; }

void text_at(window_rec* win, int16_t x, int16_t y, const char* text) { debug_io_text(win, x, y, text); }

// --- the analog column of TELDO ONE: the lines present and their rows ---
enum analog_line : int16_t { LINE_DC_BUS, LINE_PROC_TEMP, LINE_SCREW_X, LINE_SCREW_Y, LINE_SCREW_Z, LINE_SP_LOAD,
                             // The three screw lines must stay consecutive and in the order X, Y,
                             // Z: their distance from LINE_SCREW_X is used as the offset into the
                             // label numbers and as the index into screw_f and screw_c.
                             LINE_SP_SPEED, LINE_SP_TEMP };

// The LATHE's rows: DC BUSS on row 2, uP TEMP on the next row, SP TEMP on
// row 4, SP LOAD on the row after the last one drawn (coolant level is row 1).
int16_t present_lathe_analog_lines(int16_t* lines, int16_t* rows) {
  // row remembers the last row used and starts at the coolant line. With all four lines present
  // the rows are 2, 3, 4 and 5; with the spindle load alone it is row 2. The processor temperature
  // reaches row 3 at most, so it cannot meet the spindle temperature, which is fixed on row 4.
  int16_t n = 0, row = 1;
  auto add = [&](int16_t line, int16_t r) {
    lines[n] = line;
    rows[n++] = r;
    row = r;
  };
  if (vector_drive()) add(LINE_DC_BUS, 2);
  if (processor_temp_shown()) add(LINE_PROC_TEMP, int16_t(row + 1));
  if (spindle_temp_shown()) add(LINE_SP_TEMP, 4);
  if (spindle_load_shown()) add(LINE_SP_LOAD, int16_t(row + 1));
  return n;
}

// MILL: the lines present packed from row 2.
int16_t present_analog_lines(int16_t* lines, int16_t* rows) {
  if constexpr (is_lathe) return present_lathe_analog_lines(lines, rows);
  int16_t n = 0;
  if (vector_drive()) lines[n++] = LINE_DC_BUS;
  if (processor_temp_shown()) lines[n++] = LINE_PROC_TEMP;
  // Three entries go in at once, which brings the MILL to seven lines at most. The arrays passed
  // in must hold that many.
  if (screw_temps_shown()) {
    lines[n++] = LINE_SCREW_X;
    lines[n++] = LINE_SCREW_Y;
    lines[n++] = LINE_SCREW_Z;
  }
  if (spindle_load_shown()) lines[n++] = LINE_SP_LOAD;
  if (spindle_speed_shown()) lines[n++] = LINE_SP_SPEED;
  // Absent lines leave no gap: DC bus and spindle load alone take rows 2 and 3, while all seven
  // lines take rows 2 to 8.
  for (int16_t i = 0; i < n; ++i) rows[i] = int16_t(2 + i);
  return n;
}

const char* analog_line_label(int16_t line) {
  switch (line) {
    case LINE_DC_BUS: return get_label_text(LABEL_DC_BUSS);
    case LINE_PROC_TEMP: return get_label_text(LABEL_UP_TEMP);
    case LINE_SCREW_X: case LINE_SCREW_Y: case LINE_SCREW_Z:
      // LINE_SCREW_Y is one past LINE_SCREW_X and so selects label 479.
      return get_label_text(int16_t(LABEL_SCREW_TEMP_FIRST + line - LINE_SCREW_X));
    case LINE_SP_LOAD: return get_label_text(LABEL_SP_LOAD);
    case LINE_SP_TEMP: return get_label_text(LABEL_SP_TEMP);
    // LINE_SP_SPEED has no case of its own here or in draw_analog_line_value. A new kind of line
    // needs a case in both, or it is labelled and drawn as the spindle speed.
    default: return get_label_text(LABEL_SP_SPEED);
  }
}

void draw_analog_line_value(window_rec* win, const analog_data_rec* rec, int16_t line, int16_t y) {
  char value[24];
  switch (line) {
    case LINE_DC_BUS:
      format_string(value, "%3luV", rec->dc_bus);
      break;
    case LINE_PROC_TEMP:
      format_string(value, "%3luF/%3ldC", rec->proc_f, rec->proc_c);
      break;
    case LINE_SCREW_X: case LINE_SCREW_Y: case LINE_SCREW_Z:
      format_string(value, "%3luF/%3ldC", rec->screw_f[line - LINE_SCREW_X], rec->screw_c[line - LINE_SCREW_X]);
      break;
    case LINE_SP_LOAD:
      format_string(value, "%3lu%%", rec->spindle_load);
      break;
    case LINE_SP_TEMP:
      format_string(value, "%3luF/%3ldC", rec->spindle_temp_f, rec->spindle_temp_c);
      break;
    default:
      // The speed takes two texts, the number and its direction, so it places them itself and
      // returns before the common output at x 550.
      format_string(value, "%5d ", rec->spindle_speed);
      text_at(win, 540, y, value);
      text_at(win, 590, y, get_label_text(rec->spindle_direction_label));
      return;
  }
  text_at(win, 550, y, value);
}

}  // namespace

// The text buffer must hold 24 bytes. At 50 ticks a second, 183050 ticks are 3661 seconds, first
// written as "    1: 1: 1". Blanks from the fifth character on then become zeros, giving "
// 1:01:01", while the padding before the hours stays blank.
void format_ticks_hms(int32_t ticks, char* text) {
  const uint32_t seconds = uint32_t(ticks) / uint32_t(ticks_per_second > 0 ? ticks_per_second : 50);
  format_string_n(text, 24, "%5u:%2u:%2u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  for (char* p = text + 4; *p; ++p)
    if (*p == ' ') *p = '0';
}

// A number outside 0..3 gives nine blanks, the width of a real label, so the caller gets a usable
// text in either case.
const char* get_board2_meter_label(int16_t n) {
  static constexpr const char* labels[4] = {"U METERS:", "V METERS:", "W METERS:", "B METERS:"};
  return n >= 0 && n < 4 ? labels[n] : "         ";
}

// --- TELDO ONE ---

void take_analog_data_snapshot(analog_data_rec* rec) {
  // All values are read whether or not their lines are present; the switches are consulted only
  // when drawing. The upper 16 bits of the register are the coolant level, so 0x00640000 reads as
  // 100. The changed marks are not touched here.
  rec->coolant_level = int32_t(analog_registers[ANALOG_COOLANT_LEVEL].load() >> 16);
  rec->dc_bus = read_dc_bus_voltage();
  rec->proc_f = uint32_t(cabinet_temp_f);
  rec->proc_c = cabinet_temp_c;
  constexpr int registers[3] = {ANALOG_X_SCREW_TEMP, ANALOG_Y_SCREW_TEMP, ANALOG_Z_SCREW_TEMP};
  for (int a = 0; a < 3; ++a) {
    rec->screw_f[a] = fahrenheit(analog_registers[registers[a]].load());
    rec->screw_c[a] = celsius(analog_registers[registers[a]].load());
  }
  // One load feeds both conversions, so the Fahrenheit and Celsius values belong to the same
  // reading.
  const uint32_t spindle_temp = analog_registers[ANALOG_SPINDLE_TEMP].load();
  rec->spindle_temp_f = fahrenheit(spindle_temp);
  rec->spindle_temp_c = spindle_celsius(spindle_temp);
  rec->spindle_load = spindle_load_percent();
  // The LATHE record keeps no spindle speed or direction.
  const int16_t speed = is_mill ? signed_spindle_speed() : int16_t(0);
  // The speed is widened before the sign is dropped because -32768 has no positive counterpart in
  // 16 bits. A speed of 0 gets the CW label.
  rec->spindle_speed = std::abs(int32_t(speed));
  rec->spindle_direction_label = speed < 0 ? LABEL_CCW : LABEL_CW;
  // Both texts are emptied first. Without a clock chip they stay empty and compare as equal, so
  // the clock is not marked as changed.
  std::memset(rec->time_text, 0, sizeof rec->time_text);
  std::memset(rec->date_text, 0, sizeof rec->date_text);
  if (clock_present) {
    format_current_time(rec->time_text);
    format_current_date(rec->date_text);
  }
  format_ticks_hms(power_on_time, rec->run_text);
  for (int i = 0; i < 3; ++i) rec->meters[i] = lubrication_counters[LUBE_X_METERS + i];
  rec->spindle_revs = lubrication_counters[LUBE_SPINDLE_REVS];
  // A setting of 20 gives 60000 ticks; with tick_count at 45000 there are 15000 left, shown as
  // 0:05:00 at 50 ticks a second. After the end the value goes negative and is kept that way,
  // because warmup_running tells the end by its sign. Only the text is held at zero.
  rec->warmup_left = int32_t(get_setting(SETTING_WARMUP_TIME)) * warmup_ticks_per_minute - tick_count.load();
  const uint32_t seconds =
      uint32_t(rec->warmup_left < 0 ? 0 : rec->warmup_left) / uint32_t(ticks_per_second > 0 ? ticks_per_second : 50);
  format_string(rec->warmup_text, "%lu:%02lu:%02lu", seconds / 3600, seconds / 60 % 60, seconds % 60);
  rec->tool_changes = tool_change_count;
  rec->pallet_changes = is_mill ? pallet_change_count : 0;
}

int16_t compare_analog_data(analog_data_rec* live, const analog_data_rec* shown) {
  // Returns -1 when both arguments are the same record and 0 otherwise, even if nothing differs;
  // the outcome is in the marks of live. Marks are only added, so one from an earlier comparison
  // stays until the values are drawn.
  if (live == shown) return -1;
  auto mark = [&](analog_field f, bool differs) {
    if (differs) live->changed[f] = -1;
  };
  mark(AF_COOLANT, live->coolant_level != shown->coolant_level);
  mark(AF_DC_BUS, live->dc_bus != shown->dc_bus);
  mark(AF_PROC_TEMP, live->proc_f != shown->proc_f || live->proc_c != shown->proc_c);
  // The screw temperatures and the LATHE's spindle temperature share one mark, so either kind of
  // change sets it.
  mark(AF_SCREW_TEMP, std::memcmp(live->screw_f, shown->screw_f, sizeof live->screw_f) != 0 ||
                          std::memcmp(live->screw_c, shown->screw_c, sizeof live->screw_c) != 0 ||
                          live->spindle_temp_f != shown->spindle_temp_f ||
                          live->spindle_temp_c != shown->spindle_temp_c);
  mark(AF_SP_LOAD, live->spindle_load != shown->spindle_load);
  mark(AF_SP_SPEED, live->spindle_speed != shown->spindle_speed ||
                        live->spindle_direction_label != shown->spindle_direction_label);
  mark(AF_CLOCK, std::strcmp(live->time_text, shown->time_text) != 0 ||
                     std::strcmp(live->date_text, shown->date_text) != 0);
  mark(AF_RUN_TIME, std::strcmp(live->run_text, shown->run_text) != 0);
  mark(AF_METERS, std::memcmp(live->meters, shown->meters, sizeof live->meters) != 0 ||
                      live->spindle_revs != shown->spindle_revs);
  // warmup_left follows tick_count, so this mark is set whenever a tick has passed between the two
  // snapshots, also after the warm-up has ended.
  mark(AF_WARMUP, live->warmup_left != shown->warmup_left);
  mark(AF_TOOL_CHANGES, live->tool_changes != shown->tool_changes);
  mark(AF_PALLET_CHANGES, live->pallet_changes != shown->pallet_changes);
  return 0;
}

void draw_analog_data_labels(screen_window_rec* pane) {
  window_rec* win = &pane->window;
  // Labels go out with opaque text off and the values with it on. The padded widths and trailing
  // blanks of the number formats let a shorter number cover a longer one.
  set_window_opaque_text(win, 0);
  set_window_colour(win, 0);
  text_at(win, 400, row_y(0), get_label_text(LABEL_ANALOG_DATA));
  text_at(win, 400, row_y(1), "COOLANT LEVEL");
  // Eight entries suffice for the seven lines of the MILL and the four of the LATHE. The value
  // pass asks for the same list again, so labels and values stay on matching rows as long as the
  // switches do not change in between.
  int16_t lines[8], rows[8];
  const int16_t count = present_analog_lines(lines, rows);
  for (int16_t i = 0; i < count; ++i) text_at(win, 400, row_y(rows[i]), analog_line_label(lines[i]));
  if (clock_present) {
    text_at(win, 15, row_y(1), "Time ");
    text_at(win, 170, row_y(1), "Date      ");
  }
  text_at(win, 15, row_y(2), "Link ");
  text_at(win, 15, row_y(4), get_version_text());
  char line[40];
  char version[10];
  controller_version(version, sizeof version, software_id_text, controller_version_text);
  format_string(line, "TELDO#1 %s", version);
  text_at(win, 15, row_y(5), line);
  text_at(win, 15, row_y(6), "MODEL ");
  text_at(win, 170, row_y(2), get_label_text(LABEL_RUN_TIME));
  text_at(win, 170, row_y(3), get_label_text(LABEL_TOOL_CHANGES));
  // Rows 6 to 9 must match those of the value pass, which puts the three meters on 6 to 8 and the
  // spindle revolutions on 9.
  for (int16_t i = 0; i < 4; ++i) text_at(win, 170, row_y(int16_t(6 + i)), meter_label(i));
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    static constexpr const char* heads[3] = {"By: ", "P4: ", "CL: "};
    for (int16_t i = 0; i < 3; ++i) text_at(win, 15, row_y(int16_t(13 + i)), heads[i]);
  }
}

void draw_analog_data_values(screen_window_rec* pane, analog_data_rec* rec, int16_t full) {
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  char value[48];
  format_string(value, "%3ld", rec->coolant_level);
  text_at(win, 550, row_y(1), value);
  int16_t lines[8], rows[8];
  const int16_t count = present_analog_lines(lines, rows);
  for (int16_t i = 0; i < count; ++i) draw_analog_line_value(win, rec, lines[i], row_y(rows[i]));
  if (clock_present) {
    text_at(win, 55, row_y(1), rec->time_text);
    text_at(win, 210, row_y(1), rec->date_text);
  }
  format_string(value, "%.16s", build_stamp[0]);
  text_at(win, 55, row_y(2), value);
  format_string(value, "%.16s", build_stamp[1]);
  text_at(win, 55, row_y(3), value);
  format_string(value, "%.31s", model_name);
  text_at(win, 65, row_y(6), value);
  text_at(win, 295, row_y(2), rec->run_text);
  format_string(value, "%8lu", uint32_t(rec->tool_changes));
  text_at(win, 295, row_y(3), value);
  text_at(win, 170, row_y(4), file_server_id_text);
  format_string(value, "VV %3d ", int32_t(get_screen_metric(5)));
  text_at(win, 320, row_y(4), value);
  // Drawing this line can itself start the one BIOS read, through teldo_one_bios.
  if (board_reports_bios()) {
    format_string(value, "PC=%.17s ", teldo_one_bios());
    text_at(win, 170, row_y(5), value);
  }
  for (int16_t i = 0; i < 3; ++i) {
    format_string(value, "%10d ", rec->meters[i]);
    text_at(win, 295, row_y(int16_t(6 + i)), value);
  }
  format_string(value, "%10d ", rec->spindle_revs);
  text_at(win, 295, row_y(9), value);
  // The label is drawn here rather than in the label pass because each refresh decides anew
  // whether the warm-up is still running.
  if (warmup_running(rec->warmup_left)) {
    text_at(win, 15, row_y(10), get_label_text(LABEL_WARMUP_TIME));
    text_at(win, 150, row_y(10), rec->warmup_text);
  }
  if (is_mill && pallet_changer_type() != 0) {
    text_at(win, 15, row_y(11), get_label_text(LABEL_APC_COUNT));
    format_string(value, "%8lu", uint32_t(rec->pallet_changes));
    text_at(win, 130, row_y(11), value);
  }
  // Stamp entries 2 to 4 belong to the three headings that the label pass puts on rows 13 to 15
  // under the same condition.
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON)
    for (int16_t i = 0; i < 3; ++i) {
      format_string(value, "%.16s", build_stamp[2 + i]);
      text_at(win, 45, row_y(int16_t(13 + i)), value);
    }
  // All values have just been drawn, so no mark may remain for the next comparison to build on.
  for (int16_t& f : rec->changed) f = 0;
  (void)full;  // TELDO ONE is drawn in full on every refresh
}

// --- TELDO TWO ---

void take_teldo_two_snapshot(teldo_two_rec* rec) {
  // The record must be kept from one call to the next: next_clock_refresh decides whether the
  // clock texts and the run time are renewed, and between renewals they keep their former values.
  // On the LATHE this load is replaced a few lines below.
  rec->spindle_load = spindle_load_percent();
#ifndef ZELK_MILL
  // The LATHE: the spindle drive's load word always, and the sub-spindle's
  // commanded speed with its direction.
  rec->spindle_load = (analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].load() / 256 + 41779) / 83558;
  rec->spindle_speed = std::abs(int32_t(sub_spindle_speed));
  rec->spindle_direction_label = sub_spindle_speed < 0 ? LABEL_CCW : LABEL_CW;
#else
  if (spindle_speed_shown()) {
    const int16_t speed = signed_spindle_speed();
    rec->spindle_speed = std::abs(int32_t(speed));
    rec->spindle_direction_label = speed < 0 ? LABEL_CCW : LABEL_CW;
  } else {
    // A direction label of 0 means that there is none; draw_spindle_speed tests for it before it
    // looks up a text.
    rec->spindle_speed = 0;
    rec->spindle_direction_label = 0;
  }
#endif
  const int32_t now = tick_count.load();
  // Clock texts and run time are renewed together, at most once in 20 ticks. With the next refresh
  // due at 1000, tick 999 keeps the old texts, and tick 1005 renews them and sets the next one to
  // 1025. This keeps the clock group from being redrawn on every pass.
  if (clock_present && now - rec->next_clock_refresh >= 0) {
    rec->next_clock_refresh = now + clock_refresh_ticks;
    format_current_time(rec->time_text);
    format_current_date(rec->date_text);
    rec->run_time = power_on_time;
  }
  if constexpr (is_mill) {
    rec->tool_changes = tool_change_count;
    rec->dc_bus = read_dc_bus_voltage();
    rec->proc_f = uint32_t(cabinet_temp_f);
    rec->proc_c = cabinet_temp_c;
    // The switch is stored with the values, so turning it on or off is noticed as a change, and
    // the drawing follows the record instead of the switch.
    rec->proc_present = processor_temp_shown() ? 1 : 0;
    rec->pallet_changes = pallet_change_count;
  } else {
    // The LATHE sets these to 0 and records no processor-temperature flag.
    rec->tool_changes = 0;
    rec->dc_bus = 0;
    rec->proc_f = 0;
    rec->proc_c = 0;
    rec->proc_present = 0;
    rec->pallet_changes = 0;
  }
  const char* version = get_version_text();
  // Up to seven characters from the sixth on are kept: "ABCDEFGHIJKLMN" gives "FGHIJKL". The
  // length test keeps the copy from starting beyond the end of a short text. Clearing the whole
  // field first matters because strncpy adds no terminator after seven characters and the
  // comparison covers every byte of the field.
  std::memset(rec->version_text, 0, sizeof rec->version_text);
  if (std::strlen(version) > 5) std::strncpy(rec->version_text, version + 5, 7);
  controller_version(rec->board2_version, sizeof rec->board2_version, board2_version_code, board2_version_text);
  format_string(rec->file_board_version, "%.15s", file_server_id_text);
  rec->video_type = get_screen_metric(5);
  format_string(rec->model, "%.31s", model_name);
  rec->board_state[0] = get_file_server_ready();
  rec->board_state[1] = file_board_version_major;
  // The board is asked for its BIOS text on every snapshot (a 30-tick wait);
  // Sound form: only while the file server runs, so an absent board is not
  // waited for on every pass.
  if (rec->board_state[0]) read_board_bios_string();
  // This comes after the read so that a text it delivers is already in this snapshot.
  format_string(rec->bios_text, "%.17s", bios_or_placeholder());
  std::memcpy(rec->stamp, build_stamp, sizeof rec->stamp);
}

int16_t compare_teldo_two(teldo_two_rec* live, const teldo_two_rec* shown) {
  // Unlike compare_analog_data, the result tells whether anything changed: -1 when all groups
  // agree, 0 as soon as one differs. Marks already set in live are neither cleared nor counted in
  // the result.
  int16_t same = -1;
  auto mark = [&](teldo_two_group g, bool differs) {
    if (!differs) return;
    live->changed[g] = -1;
    same = 0;
  };
  mark(TG_SPINDLE_SPEED, live->spindle_speed != shown->spindle_speed ||
                             live->spindle_direction_label != shown->spindle_direction_label);
  mark(TG_CLOCK, std::strcmp(live->time_text, shown->time_text) != 0 ||
                     std::strcmp(live->date_text, shown->date_text) != 0 || live->run_time != shown->run_time);
  mark(TG_DC_BUS, live->dc_bus != shown->dc_bus);
  mark(TG_PROC_TEMP, live->proc_f != shown->proc_f || live->proc_c != shown->proc_c ||
                         live->proc_present != shown->proc_present);
  mark(TG_PALLET_CHANGES, live->pallet_changes != shown->pallet_changes);
  mark(TG_TOOL_CHANGES, live->tool_changes != shown->tool_changes);
  // The version text is compared by bytes because it may fill its seven characters without a
  // terminator. One differing text marks the group, and draw_texts then redraws all of them.
  mark(TG_TEXTS, std::memcmp(live->version_text, shown->version_text, sizeof live->version_text) != 0 ||
                     std::strcmp(live->board2_version, shown->board2_version) != 0 ||
                     std::strcmp(live->file_board_version, shown->file_board_version) != 0 ||
                     live->video_type != shown->video_type || std::strcmp(live->model, shown->model) != 0 ||
                     std::memcmp(live->board_state, shown->board_state, sizeof live->board_state) != 0 ||
                     std::strcmp(live->bios_text, shown->bios_text) != 0);
  mark(TG_BUILD_STAMP, std::memcmp(live->stamp, shown->stamp, sizeof live->stamp) != 0);
  mark(TG_SPINDLE_LOAD, live->spindle_load != shown->spindle_load);
  return same;
}

namespace {

void draw_clock(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (clock_present) {
    if (labels) {
      text_at(win, 15, 44, "Time ");
      text_at(win, 170, 44, "Date      ");
    }
    text_at(win, 55, 44, rec->time_text);
    text_at(win, 210, 44, rec->date_text);
  }
  if (labels) text_at(win, 400, 44, get_label_text(LABEL_RUN_TIME));
  char text[24];
  format_ticks_hms(rec->run_time, text);
  text_at(win, 500, 44, text);
}

void draw_dc_bus(window_rec* win, const teldo_two_rec* rec, bool labels) {
  // The LATHE's snapshot holds 0 for the DC bus, so the line is left out there instead of showing
  // 0V.
  if (!is_mill || !vector_drive()) return;
  if (labels) text_at(win, 400, 72, get_label_text(LABEL_DC_BUSS));
  char value[16];
  format_string(value, "%3luV", rec->dc_bus);
  text_at(win, 550, 72, value);
}

void draw_processor_temp(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (!rec->proc_present) return;
  if (labels) text_at(win, 400, 86, get_label_text(LABEL_UP_TEMP));
  char value[24];
  format_string(value, "%3luF/%3ldC", rec->proc_f, rec->proc_c);
  text_at(win, 550, 86, value);
}

void draw_spindle_load(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (labels) text_at(win, 400, 128, get_label_text(LABEL_SP_LOAD));
  if (!spindle_load_shown()) return;
  char value[16];
  format_string(value, "%3lu%%", rec->spindle_load);
  text_at(win, 550, 128, value);
}

// MILL: the spindle speed for rigid tapping; LATHE: always the sub-spindle's.
void draw_spindle_speed(window_rec* win, const teldo_two_rec* rec, bool labels) {
  // On the MILL the line depends on the same switch that made the snapshot store a speed, so the
  // zeros stored without it are not drawn.
  if (is_mill && !spindle_speed_shown()) return;
  if (labels) text_at(win, 400, 142, is_mill ? get_label_text(LABEL_SP_SPEED) : "TS SPEED");
  char value[16];
  format_string(value, "%5d ", rec->spindle_speed);
  text_at(win, 540, 142, value);
  if (rec->spindle_direction_label) text_at(win, 590, 142, get_label_text(rec->spindle_direction_label));
}

void draw_tool_changes(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (labels) text_at(win, 400, 170, get_label_text(LABEL_TOOL_CHANGES));
  char value[16];
  format_string(value, "%8lu", uint32_t(rec->tool_changes));
  text_at(win, 550, 170, value);
}

void draw_pallet_changes(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (!is_mill || pallet_changer_type() == 0) return;
  if (labels) text_at(win, 400, 268, get_label_text(LABEL_APC_COUNT));
  char value[16];
  format_string(value, "%8lu", uint32_t(rec->pallet_changes));
  text_at(win, 530, 268, value);
}

void draw_build_stamp(window_rec* win, const teldo_two_rec* rec, bool labels) {
  if (labels) {
    text_at(win, 15, 86, "Created: ");
    text_at(win, 15, 114, "Created By: ");
    text_at(win, 15, 128, "P4 Client: ");
    text_at(win, 15, 142, "P4 Changelist: ");
  }
  // Positions by stamp entry. The first two entries stand on two rows beside the single heading
  // "Created: ", and the last starts further right because its heading is longer.
  static constexpr int16_t at[5][2] = {{115, 86}, {115, 100}, {115, 114}, {115, 128}, {165, 142}};
  for (int i = 0; i < 5; ++i) {
    char value[20];
    format_string(value, "%.16s", rec->stamp[i]);
    text_at(win, at[i][0], at[i][1], value);
  }
}

void draw_texts(window_rec* win, const teldo_two_rec* rec) {
  char line[48];
  // The precision is needed, not just tidy: the version text may have no terminator after its
  // seventh character.
  format_string(line, "%.7s", rec->version_text);
  text_at(win, 15, 72, line);
  text_at(win, 15, 156, "MODEL: ");
  text_at(win, 65, 156, rec->model);
  text_at(win, 170, 184, rec->file_board_version);
  format_string(line, "VV %3d ", int32_t(rec->video_type));
  text_at(win, 320, 184, line);
  format_string(line, "TELDO#2 %s", rec->board2_version);
  text_at(win, 15, 170, line);
  // These texts have no separate label pass: headings such as "MODEL: " and "PC=" are written with
  // the values each time the group is drawn.
  if (board_reports_bios()) {
    format_string(line, "PC=%.17s ", rec->bios_text);
    text_at(win, 170, 198, line);
  }
}

}  // namespace

void draw_teldo_two(screen_window_rec* pane, teldo_two_rec* rec, int16_t full) {
  // A full drawing is needed whenever the pane holds no labels yet, since a partial one leaves out
  // the labels of the other groups. If only the tool changes are marked, for instance, just the
  // number at (550, 170) is written.
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  const bool all = full != 0;
  // A group is drawn when everything is asked for or when the comparison has set its mark to -1.
  auto due = [&](teldo_two_group g) { return all || rec->changed[g] == -1; };
  if (due(TG_CLOCK)) draw_clock(win, rec, all);
  if (due(TG_DC_BUS)) draw_dc_bus(win, rec, all);
  if (due(TG_PROC_TEMP)) draw_processor_temp(win, rec, all);
  if (due(TG_SPINDLE_LOAD)) draw_spindle_load(win, rec, all);
  if (due(TG_SPINDLE_SPEED)) draw_spindle_speed(win, rec, all);
  if (due(TG_TOOL_CHANGES)) draw_tool_changes(win, rec, all);
  if (due(TG_PALLET_CHANGES)) draw_pallet_changes(win, rec, all);
  if (due(TG_BUILD_STAMP)) draw_build_stamp(win, rec, all);
  if (due(TG_TEXTS)) draw_texts(win, rec);
  // The comparison does not clear marks, so without this a group that changed once would be
  // redrawn on each later pass with this record.
  for (int16_t& f : rec->changed) f = 0;
}
