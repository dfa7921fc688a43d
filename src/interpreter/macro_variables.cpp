// The macro variable number space (CNC thread): locals and common variables
// are kept here; every other number is a window onto a table of another area
// and goes through that area's words. A float written into an integer field
// that cannot hold it is refused rather than wrapped.
#include "interpreter/macro_variables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "diagnostics/data_collection.h"
#include "diagnostics/tool_load.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/axis_loads.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/data_setting.h"
#include "interpreter/graphics_view.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/skip_moves.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "pages/operator_pages.h"
#include "pallet/pallet_changer.h"
#include "transfer/aux_channel.h"
#include "transfer/aux_channel.h"

// Locals are indexed by call level, then by the variable number itself, so #5 at level 2 is
// element [2][5]. Reads and writes try this array first, then the common store, and hand whatever
// is left to read_system_variable or write_system_variable. The words below carry what some of
// those writes leave behind: a pending alarm or stop, and the parameter and bit chosen for #6998
// and #6999.
float macro_local_vars[macro_local_levels][macro_local_count];
int16_t pending_macro_alarm;
int16_t pending_macro_stop;
// Indexed by parameter number minus 1, so #6501, which is parameter 1, looks at element 0. The
// contents are valid only once build_parameter_slot_table has run.
int16_t parameter_slot_by_number[parameter_number_count];
int16_t selected_parameter_slot;
int32_t selected_bit_word;
int16_t selected_bit_number;
int16_t parameter_selected;
int16_t bit_selected;
int16_t override_lock_word;
static bool parameter_slots_built;  // parameter_slot_by_number is built once per start

namespace {

constexpr int32_t ticks_per_second = 50;
// Maps 0.0 to 5.0 onto the full range of a 16-bit unsigned word: 5.0 * 13107 = 65535. A larger
// scale or a higher limit in the write branch would overflow tool_vibration_max.
constexpr float vibration_scale = 13107.0f;

// Both ends belong to the range.
bool in(int32_t n, int32_t lo, int32_t hi) { return n >= lo && n <= hi; }

// The float truncated toward zero when it fits [lo, hi]; false otherwise.
bool integer_in(float value, int64_t lo, int64_t hi, int32_t* out) {
  // Written as a negated test so that NaN, for which both comparisons are false, is refused along
  // with the infinities before anything is converted.
  if (!(value > -2147483649.0f && value < 2147483648.0f)) return false;
  // Truncation comes before the range check, so 32767.9 is accepted as 32767 for a 16-bit field
  // and -0.5 as 0 for a field that starts at 0. A double holds every 32-bit integer exactly, which
  // keeps the comparison with the limits exact.
  const double t = std::trunc(double(value));
  if (t < double(lo) || t > double(hi)) return false;
  *out = int32_t(t);
  return true;
}
bool int16_value(float value, int32_t* out) { return integer_in(value, INT16_MIN, INT16_MAX, out); }
bool int32_value(float value, int32_t* out) { return integer_in(value, INT32_MIN, INT32_MAX, out); }
// Seconds as 20 ms ticks, refused when the ticks do not fit the word.
bool seconds_to_ticks(float value, int32_t* out) {
  // The product is truncated, not rounded: 2.5 s gives 125 ticks, and 0.03 s gives 1 tick. The
  // sign is not checked here.
  return integer_in(value * float(ticks_per_second), INT32_MIN, INT32_MAX, out);
}

}  // namespace

// Closes the gaps between the number ranges: #199 is element 99, #500 element 100, #699 element
// 299 and #800 element 300. The pointer leads to the stored word itself, so one lookup serves
// reading and writing, and nullptr sends the caller on to the system variables.
float* common_macro_variable(int32_t n) {
  if (in(n, 100, 199)) return &macro_common_vars[n - 100];
  if (in(n, 500, 699)) return &macro_common_vars[n - 400];
  if (in(n, 800, 999)) return &macro_common_vars[n - 500];
  if (in(n, 700, 749)) return &macro_common_vars_700[n - 700];
  return nullptr;
}

// Numbers run in blocks of 20 per row. #7023 is 22 past its base, hence block 1, row 7 + 1 = 8,
// axis 2. #14023 gives the same row and axis, because both upper ranges start at row 7 and the
// first 20 rows can be reached by either. *axis is set only when a row is returned.
int16_t macro_work_offset_row(int32_t n, int16_t* axis) {
  int32_t base = 0, first_row = 0, rows = 0;
  if (in(n, 5201, 5340)) base = 5201, first_row = 0, rows = 7;
  else if (in(n, 7001, 7400)) base = 7001, first_row = 7, rows = 20;
  else if (in(n, 14001, 15980)) base = 14001, first_row = 7, rows = 99;
  else return -1;
  const int32_t k = (n - base) / 20;
  if (k >= rows) return -1;
  *axis = int16_t((n - base) % 20);
  return int16_t(first_row + k);
}

namespace {

// The scaling letter of a work offset axis (X for 0-2, A or B for 3, 4).
int16_t offset_letter(int16_t axis, bool writing) {
  // The letter serves only to pick the scale class: linear for X, rotary for A and B.
  if (axis <= 2) return 'X';
  return (writing && axis == 4) ? 'B' : 'A';
}

// Tested by the read and the write branch alike; both must flip the sign, or a value written would
// read back negated.
bool negative_work_offsets() { return (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) != 0; }

// The letter of #4101..#4126, 0 where the number has none.
constexpr char last_word_letters[26] = {'A', 'B', 'C', 'I', 'J', 'K', 'D', 'E', 'F', 0,   'H', 0,   'M',
                                        'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};

// Machine position of axis a in its units: the simulated one on the GRAPHICS display.
int32_t machine_position(int16_t a) {
  if (current_display == DISPLAY_GRAPHICS) return graphics_positions[a];
  return counts_to_units(axis_position_regs[a][0].load(std::memory_order_relaxed), a);
}

// With force_inch at 0 the result follows the active units: 12345 reads as 1.2345 in inch and
// 12.345 in metric.
float linear(int32_t v) {
  float f = 0.0f;
  scale_address_value_to_float(v, 'X', &f, 0);
  return f;
}
float rotary(int32_t v) {
  float f = 0.0f;
  scale_address_value_to_float(v, 'A', &f, 0);
  return f;
}
// Only indexes 3 and 4 are rotary; indexes 6 to 8, which #5027 to #5029 pass in, are scaled as
// linear.
float axis_value(int16_t a, int32_t v) { return (a == 3 || a == 4) ? rotary(v) : linear(v); }

// #3011 and #3012 writes: the value as three blank-separated digit pairs; false when refused.
bool clock_pairs(float value, char* text) {
  // A vacant value is a large negative number, so it is refused here too.
  if (value < 0.0f) return false;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%f", double(value));
  // Counts the digits before the decimal point, which drops any fraction. Text without leading
  // digits, such as a printed NaN, counts 0 and is refused below.
  int16_t digits = 0;
  while (printed[digits] >= '0' && printed[digits] <= '9') ++digits;
  if (digits != 5 && digits != 6) return false;
  // Five digits mean a lost leading zero: 93015 is copied in from the second place and becomes "09
  // 30 15". The result is 8 characters and the terminator, so the caller's buffer needs at least 9
  // bytes.
  char six[7] = {'0'};
  std::memcpy(six + (6 - digits), printed, size_t(digits));
  std::snprintf(text, 9, "%c%c %c%c %c%c", six[0], six[1], six[2], six[3], six[4], six[5]);
  return true;
}

int16_t read_system_variable(int32_t n, float* out);
int16_t write_system_variable(int32_t n, float value);

}  // namespace

// --- the frame both configurations share ---

void build_parameter_slot_table() {
  // Every shared read comes through here, so after the first build the cost is this one test.
  if (parameter_slots_built) return;
  fill_parameter_slot_table(parameter_numbers.data(), parameter_slot_count);
  parameter_slots_built = true;
}

// Inverts the slot-to-number table so that a read by number needs no search. If two slots hold the
// same number, the later slot wins.
void fill_parameter_slot_table(const int16_t* numbers, int16_t slots) {
  // Sound form: a number that no slot holds is marked -1 and reads as 503, never as slot 0.
  for (int16_t& s : parameter_slot_by_number) s = -1;
  for (int16_t s = 0; s < slots; ++s) {
    const int32_t i = numbers[s] - 1;
    if (i < 0 || i >= parameter_number_count) {
      post_alarm(ALARM_MISC_SOFTWARE_ERROR);  // a bad entry is skipped
      continue;
    }
    parameter_slot_by_number[i] = s;
  }
}

// Builds the slot table before dispatching, since the #6501-#6995 branch relies on it. The result
// is 0 or a negative alarm number, and no alarm is posted for a number that is not served.
int16_t read_shared_macro_variable(int32_t n, float* value) {
  build_parameter_slot_table();
  if (n == 0) {
    *value = MACRO_VACANT;
    return 0;
  }
  // The current level is used as an index unchecked, so macro_local_level must stay within 0 to
  // macro_local_levels - 1.
  if (in(n, 1, 33)) {
    *value = macro_local_vars[macro_local_level][n];
    return 0;
  }
  if (const float* v = common_macro_variable(n)) {
    *value = *v;
    return 0;
  }
  return read_system_variable(n, value);
}

// Locals and common variables take any float as it is, the vacant value included. #0 matches
// neither range nor any branch of write_system_variable, so assigning to it returns -1.
int16_t write_shared_macro_variable(int32_t n, float value) {
  if (in(n, 1, 33)) {
    macro_local_vars[macro_local_level][n] = value;
    return 0;
  }
  if (float* v = common_macro_variable(n)) {
    *v = value;
    return 0;
  }
  return write_system_variable(n, value);
}

void read_work_offset_axis(const int32_t* row, int16_t axis, float* out) {
  *out = axis_value(axis, row[axis]);
}

int16_t write_work_offset_axis(int16_t l_code, int16_t p_code, int16_t axis, float value) {
  int32_t internal;
  // The axis is checked first because it indexes the arrays below. The value is converted before
  // anything is queued, so a refused conversion leaves the offsets alone.
  if (axis < 0 || axis > 4 || scale_address_value_to_int(value, offset_letter(axis, true), &internal) < 0) return -1;
  int16_t counts[6] = {};
  int32_t values[6] = {};
  // The count of 1 marks this axis as the one given; the others stay at 0.
  counts[axis] = 1;
  values[axis] = internal;
  return queue_offset_setting(l_code, p_code, 90, counts, values, 1) == 0 ? 0 : -1;
}

void select_parameter_by_number(int32_t number) {
  // Set before the search, so a number that no slot holds still counts as a selection and leaves
  // the earlier slot and word in place.
  parameter_selected = -1;
  for (int16_t s = 0; s < parameter_slot_count; ++s) {
    if (parameter_numbers[size_t(s)] != number) continue;
    selected_parameter_slot = s;
    // The word is captured now, and #6999 tests this copy: a later change of the parameter shows
    // there only after #6996 is written again. A parameter outside the list leaves the earlier
    // word.
    for (int16_t b : BIT_PARAMETER_NUMBERS)
      if (b == number) selected_bit_word = get_parameter(s);
    return;
  }
}

void select_parameter_bit(int32_t bit) {
  // Keeps the bit number within 0 to 31, since #6999 shifts a 32-bit word by it and a longer shift
  // is undefined. A number outside the range leaves the earlier bit selected.
  if (bit >= 0 && bit <= 31) selected_bit_number = int16_t(bit);
  bit_selected = -1;
}

namespace {

// Works through the number ranges and returns at the first match. In the form "return *out = x, 0"
// the comma operator stores the value and then returns 0; failures return the alarm number
// negated.
int16_t read_system_variable(int32_t n, float* out) {
  // Auxiliary serial channel.
  if (n == 750) {
    *out = float(serial_receive_queue(1));
    return 0;
  }
  if (n == 751) {
    // The queue is asked for a waiting byte before one is taken. An empty queue is no error, so a
    // program has to test #750 to tell a new byte from the old value.
    if (serial_receive_queue(1) != 0) *out = float(serial_receive_queue(2));
    return 0;  // no byte: the destination keeps its value
  }
  // Inputs, outputs, loads and analog words.
  if (in(n, 1000, 1031)) return *out = float(read_input(int16_t(n - 999))), 0;
  // Inputs count from 1 in each bank, so #1000 and #1032 both ask for input 1.
  if (in(n, 1032, 1063)) return *out = float(read_input_bank2(int16_t(n - 1031))), 0;
  if (in(n, 1064, 1068)) return *out = float(peak_load_pct[n - 1064]), 0;
  if (in(n, 1264, 1268)) return *out = float(peak_load_pct[n - 1264 + 5]), 0;
  if (in(n, 1080, 1087)) return *out = float(analog_registers[n - 1080].load() >> 24), 0;
  // Reads the same registers as #1080-#1087 but keeps eight more low bits, so the value is 256
  // times finer. The ninth register is served only here.
  if (in(n, 1090, 1098)) return *out = float(analog_registers[n - 1090].load() >> 16), 0;
  if (in(n, 1100, 1131)) return *out = float(read_output(int16_t(n - 1100))), 0;
  // Outputs count from 0 and the second bank carries on from the first: #1132 asks for output 32,
  // not 0.
  if (in(n, 1132, 1155)) return *out = float(read_output_bank2(int16_t(n - 1100))), 0;
  // Per-tool tables.
  if (in(n, 1601, 1800)) return *out = float(tool_flutes[n - 1601]), 0;
  if (in(n, 1801, 2000)) return *out = float(tool_vibration_max[n - 1801]) / vibration_scale, 0;
  // Four tables of 200 tools each: #2201 is 200 past the base, hence table 1, tool index 0. The
  // fifth table, number 4, sits apart at #3201.
  if (in(n, 2001, 2800)) return *out = linear(tool_offset_axis_value(int16_t((n - 2001) / 200), (n - 2001) % 200)), 0;
  if (in(n, 3201, 3400)) return *out = linear(tool_offset_axis_value(4, n - 3201)), 0;
  if (in(n, 3401, 3600)) return *out = float(coolant_positions[n - 3401]), 0;
  // Run words, timers and the clock.
  switch (n) {
    // A float holds whole numbers exactly only up to 16777216, about 4.6 hours in milliseconds;
    // longer readings are rounded.
    case 3001: return *out = float(access_ms_timer(1, 0)), 0;
    case 3002: return *out = access_hour_timer(1, 0.0f), 0;
    case 3003: return *out = float(run_mode_marks & 1), 0;
    // Bit 0 of run_mode_marks is #3003 and bits 1 to 3 are #3004, so marks of 11 read as 1 and 5.
    case 3004: return *out = float((run_mode_marks >> 1) & 7), 0;
    case 3011:
    case 3012: {
      char text[16] = {};
      if (n == 3011) format_current_date(text);  // "MM-DD-YYYY" gives YYMMDD
      else format_current_time(text);            // "HH:MM:SS" gives HHMMSS
      // Character positions in output order: "03-14-2025" picks 25, 03, 14 and reads as 250314.
      // The time "09:30:15" reads as 93015, its leading zero lost in the number, which is why
      // clock_pairs accepts five digits.
      static constexpr int8_t date_chars[6] = {8, 9, 0, 1, 3, 4};
      static constexpr int8_t time_chars[6] = {0, 1, 3, 4, 6, 7};
      const int8_t* pick = n == 3011 ? date_chars : time_chars;
      int32_t v = 0;
      for (int16_t i = 0; i < 6; ++i) {
        const char c = text[pick[i]];
        v = v * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
      }
      return *out = float(v), 0;
    }
    // Integer division drops the part second: 149 ticks read as 2.
    case 3020: return *out = float(power_on_time / ticks_per_second), 0;
    case 3021: return *out = float(cycle_start_time / ticks_per_second), 0;
    case 3022: return *out = float(feed_cutting_time[0] / ticks_per_second), 0;
    case 3023: return *out = float(this_cycle_time / ticks_per_second), 0;
    case 3024: return *out = float(last_cycle_times[0] / ticks_per_second), 0;
    case 3025: return *out = float(last_cycle_times[1] / ticks_per_second), 0;
    case 3026: return *out = float(tool_in_spindle.load()), 0;
    // The low 16 bits are taken as a signed number.
    case 3027: return *out = float(int16_t(spindle_speed_word.load())), 0;
    case 3028:
      if constexpr (is_mill) return *out = float(get_pallet_at_machine()), 0;
      return *out = 0.0f, 0;
    // Only -1 counts as on here, while the next three accept any nonzero word. Writes store -1 or
    // 0, which suits both tests.
    case 3030: return *out = single_block_switch == -1 ? 1.0f : 0.0f, 0;
    case 3031: return *out = dryrun_override ? 1.0f : 0.0f, 0;
    case 3032: return *out = block_delete_word ? 1.0f : 0.0f, 0;
    case 3033: return *out = optional_stop_word ? 1.0f : 0.0f, 0;
    case 3097:
    case 3099: return *out = 0.0f, 0;
    case 3901: return *out = float(m30_counter_1), 0;
    case 3902: return *out = float(m30_counter_2), 0;
    case 4020: return *out = MACRO_VACANT, 0;  // no modal group 20: vacant
    default: break;
  }
  // Modal codes and the last value of each address word.
  if (in(n, 4001, 4019)) return *out = float(modal_codes[n - 4000]), 0;
  if (in(n, 4101, 4126)) {
    const char letter = last_word_letters[n - 4101];
    // #4110 and #4112 have no letter.
    if (letter == 0) return -ALARM_ILLEGAL_MACRO_VARIABLE;
    const int32_t v = block_word_values[letter - 'A'];
    // N and O have scale class 0, so the conversion below would refuse them; they are returned as
    // plain numbers.
    if (letter == 'N' || letter == 'O' || letter == 'P') return *out = float(v), 0;
    if (scale_address_value_to_float(v, letter, out, 0) < 0) return -ALARM_PROG_INTEGRITY_ERROR;
    return 0;
  }
  // Positions.
  if (in(n, 5001, 5005)) {
    const int16_t a = int16_t(n - 5001);
    return *out = axis_value(a, axis_targets[a] + axis_offsets[a]), 0;
  }
  // Index 5 is left out, so #5026 is not served.
  if (in(n, 5021, 5025) || in(n, 5027, 5029)) {
    const int16_t a = int16_t(n - 5021);
    // A U, V or W disabled on the control runs on the auxiliary axis
    // controller: its reply of that letter holds the position, unscaled.
    if (a >= AXIS_U && (axis_switches(a) & SW_DISABLED)) return *out = float(aux_slot_position[1 + a - AXIS_U]), 0;
    return *out = axis_value(a, machine_position(a)), 0;
  }
  if (in(n, 5041, 5045) || in(n, 5061, 5065)) {
    const bool skip = n >= 5061;
    const int16_t a = int16_t(n - (skip ? 5061 : 5041));
    // The offsets are added in integer units and converted once, so no float rounding builds up.
    // Only Z, index 2, also takes the tool length offset, the amount #5083 reports by itself.
    int32_t v = (skip ? skip_positions[a] : machine_position(a)) + axis_offsets[a];
    if (a == 2) v += apply_tool_length_offset(0);
    return *out = axis_value(a, v), 0;
  }
  if (in(n, 5081, 5085)) return *out = n == 5083 ? linear(apply_tool_length_offset(0)) : 0.0f, 0;
  // Work offsets.
  int16_t axis;
  if (const int16_t row = macro_work_offset_row(n, &axis); row >= 0) {
    // Each block has 20 numbers but only the first five name an axis: #5205 is served and #5206 is
    // not.
    if (axis > 4) return -ALARM_ILLEGAL_MACRO_VARIABLE;
    int32_t values[5];  // the row in axis units
    for (int16_t a = 0; a < 5; ++a) values[a] = work_offset_axis_value(row, a);
    read_work_offset_axis(values, axis, out);
    // Zero is skipped because negating it would give -0.
    if (negative_work_offsets() && *out != 0.0f) *out = -*out;
    return 0;
  }
  // Tool life tables, tools 1-100.
  if (in(n, 5401, 6000)) {
    // Each table starts at a number ending in 01, so n - 1 modulo 100 is the tool index: #5502
    // gives index 1, the second tool, in table 1.
    const int32_t t = (n - 1) % 100;
    switch ((n - 5401) / 100) {
      case 0: return *out = float(tool_feed_times[t] / ticks_per_second), 0;
      case 1: return *out = float(tool_total_times[t] / ticks_per_second), 0;
      case 2: return *out = float(tool_usage_limits[t]), 0;
      case 3: return *out = float(tool_usage_counts[t]), 0;
      case 4: return *out = float(tool_load_max[t]), 0;
      default: return *out = float(tool_load_limit[t]), 0;
    }
  }
  // Settings and parameters.
  if (in(n, 6001, 6200)) return *out = float(get_setting(int16_t(n - 6000))), 0;
  // Reaches parameters 1 to 495 only; higher numbers are read through #6996 and #6998.
  if (in(n, 6501, 6995)) {
    const int16_t slot = parameter_slot_by_number[n - 6501];
    if (slot < 0) return -ALARM_ILLEGAL_MACRO_VARIABLE;
    return *out = float(get_parameter(slot)), 0;
  }
  if (n == 6998) {
    if (!parameter_selected) return -ALARM_ILLEGAL_MACRO_VARIABLE;
    return *out = float(get_parameter(selected_parameter_slot)), 0;
  }
  if (n == 6999) {
    if (!bit_selected) return -ALARM_ILLEGAL_MACRO_VARIABLE;
    // The captured word is tested as an integer, so a bit that the float of #6998 would round away
    // can still be read.
    return *out = ((uint32_t(selected_bit_word) >> selected_bit_number) & 1) ? 1.0f : 0.0f, 0;
  }
  // Pallets and tool management.
  if (in(n, 7501, 7806)) {
    if constexpr (is_mill) return read_pallet_variable(n, out) == 0 ? 0 : -ALARM_ILLEGAL_MACRO_VARIABLE;
    return -ALARM_ILLEGAL_MACRO_VARIABLE;
  }
  if (in(n, 8001, 8200) || in(n, 8500, 8505) || in(n, 8510, 8515))
    return read_tool_management_variable(n, out) == 0 ? 0 : -ALARM_ILLEGAL_MACRO_VARIABLE;
  return -ALARM_ILLEGAL_MACRO_VARIABLE;
}

// Returns 0 when the write is taken, which includes numbers accepted without effect, and -1 when
// it is refused. Where the value is converted here, that happens before the store, so a refusal
// leaves the old word. Read-only numbers have no branch and fall through to the final -1.
int16_t write_system_variable(int32_t n, float value) {
  int32_t iv = 0;
  // Outputs: taken and ignored while the graphics simulate or a restart scan runs.
  if (in(n, 1100, 1155)) {
    if (current_display == DISPLAY_GRAPHICS || restart_mode != 0) return 0;
    // Only exact zero and the vacant value switch the output off; 0.3 or -1 switches it on.
    write_output_relay_hw(int16_t(n - 1100), (value == 0.0f || value == MACRO_VACANT) ? 0 : 1);
    return 0;
  }
  if (in(n, 1064, 1068) || in(n, 1264, 1268)) {
    if (!int16_value(value, &iv)) return -1;
    peak_load_pct[n < 1200 ? n - 1064 : n - 1264 + 5] = int16_t(iv);
    return 0;
  }
  if (in(n, 1601, 1800)) {
    // The value is truncated first, so 0.9 becomes 0 and is refused.
    if (!int16_value(value, &iv) || iv < 1) return -1;
    tool_flutes[n - 1601] = int16_t(iv);
    // Comes after the store so that the check word reflects the new contents; the offset and
    // coolant branches keep the same order.
    renew_offset_check_word();
    return 0;
  }
  if (in(n, 1801, 2000)) {
    if (value < 0.0f || value > 5.0f) return -1;
    tool_vibration_max[n - 1801] = uint16_t(value * vibration_scale);
    return 0;
  }
  if (in(n, 2001, 2800) || in(n, 3201, 3400)) {
    int32_t internal;
    if (scale_address_value_to_int(value, 'X', &internal) < 0) return -1;
    if (n <= 2800) set_tool_offset_axis_value(int16_t((n - 2001) / 200), (n - 2001) % 200, internal);
    else set_tool_offset_axis_value(4, n - 3201, internal);
    renew_offset_check_word();
    return 0;
  }
  if (in(n, 3401, 3600)) {
    if (!int16_value(value, &iv) || iv < 0) return -1;
    coolant_positions[n - 3401] = int16_t(iv);
    renew_offset_check_word();
    return 0;
  }
  switch (n) {
    // Writing 25 leaves 1025. The limits are those of a 16-bit word less 1000: 31767 + 1000 =
    // 32767 and -33768 + 1000 = -32768. A value of -1000 gives 0, which is the same as nothing
    // pending.
    case 3000:
    case 3006: {
      // The alarm or stop number 1000 + value must fit its word.
      if (!integer_in(value, -33768, 31767, &iv)) return -1;
      (n == 3000 ? pending_macro_alarm : pending_macro_stop) = int16_t(iv + 1000);
      return 0;
    }
    case 3001:
      if (!int32_value(value, &iv) || iv > INT32_MAX - 10) return -1;
      return access_ms_timer(2, iv) < 0 ? -1 : 0;
    case 3002:
      return access_hour_timer(2, value) < 0.0f ? -1 : 0;
    case 3003:
      if (value != 0.0f && value != 1.0f) return -1;
      run_mode_marks = value == 1.0f ? (run_mode_marks | 1) : (run_mode_marks & ~1);
      return 0;
    case 3004:
      if (!(value >= 0.0f && value <= 7.0f)) return -1;
      // The mask 0xE clears bits 1 to 3 and leaves #3003 in bit 0 alone. A value of 5 is stored as
      // 10; 2.9 is truncated to 2.
      run_mode_marks = (run_mode_marks & ~0xE) | (int32_t(value) << 1);
      return 0;
    case 3011:
    case 3012: {
      char text[16];
      if (!clock_pairs(value, text)) return -1;
      // Sound form: a date or time the clock refuses is reported as refused.
      const int16_t done = n == 3011 ? set_date_from_text(int32_t(std::strlen(text)), text) : set_time_from_string(text);
      return done ? 0 : -1;
    }
    case 3020:
    case 3021:
    case 3022:
    case 3023:
    case 3024:
    case 3025: {
      if (value < 0.0f || !seconds_to_ticks(value, &iv)) return -1;
      // Indexed by n - 3020, so the order must follow the variable numbers and match the read
      // branches.
      int32_t* const timers[6] = {&power_on_time,    &cycle_start_time,   &feed_cutting_time[0],
                                  &this_cycle_time, &last_cycle_times[0], &last_cycle_times[1]};
      *timers[n - 3020] = iv;
      return 0;
    }
    case 3030:
    case 3031:
    case 3032:
    case 3033: {
      // The switch words use -1 for on. The fraction is dropped first, so 0.5 is off, while the
      // vacant value is nonzero and counts as on.
      const int16_t flag = std::trunc(value) != 0.0f ? -1 : 0;
      if (n == 3030) single_block_switch = flag;
      else if (n == 3031) dryrun_override = flag;
      else if (n == 3032) block_delete_word = flag;
      else optional_stop_word = flag;
      return 0;
    }
    case 3097:
      return 0;
    case 3099:
      if (!int16_value(value, &iv)) return -1;
      data_collection_rate = int16_t(iv);
      // Called after the rate is stored, so a collection that starts here finds the new rate.
      start_data_collection_if_armed();
      return 0;
    case 3901:
    case 3902:
      if (!int32_value(value, &iv)) return -1;
      (n == 3901 ? m30_counter_1 : m30_counter_2) = iv;
      return 0;
    case 6996:
      if (!int32_value(value, &iv)) return -1;
      select_parameter_by_number(iv);
      return 0;
    case 6997:
      if (!int32_value(value, &iv)) return -1;
      select_parameter_bit(iv);
      return 0;
    default:
      break;
  }
  // Work offsets go through the G10 data-setting path.
  int16_t axis;
  if (const int16_t row = macro_work_offset_row(n, &axis); row >= 0) {
    if (axis > 4) return -1;
    // Mirrors the sign change of the read branch, again leaving zero as it is.
    if (value != 0.0f && negative_work_offsets()) value = -value;
    // Rows 0 to 6 go out as L2 with the row as P. Later rows use L20 with P counted from 1: #7001
    // is row 7, hence P1, and #14021 is row 8, hence P2.
    if (row <= 6) return write_work_offset_axis(2, row, axis, value);
    return write_work_offset_axis(20, int16_t(row - 6), axis, value);
  }
  if (in(n, 5401, 6000)) {
    const int32_t t = (n - 1) % 100;
    const int32_t table = (n - 5401) / 100;
    if (table <= 1) {
      if (!seconds_to_ticks(value, &iv)) return -1;
      (table == 0 ? tool_feed_times : tool_total_times)[t] = iv;
      return 0;
    }
    if (table == 4 || table == 5) {
      // These two tables hold unsigned 16-bit words, so up to 65535 fits; the usage tables below
      // are signed and stop at 32767.
      if (!integer_in(value, 0, UINT16_MAX, &iv)) return -1;
      (table == 4 ? tool_load_max : tool_load_limit)[t] = uint16_t(iv);
      return 0;
    }
    if (!int16_value(value, &iv)) return -1;
    (table == 2 ? tool_usage_limits : tool_usage_counts)[t] = int16_t(iv);
    return 0;
  }
  if (in(n, 7501, 7806)) {
    if constexpr (is_mill) {
      // #7701-#7706 are checked against 32-bit limits and the other pallet numbers against 16-bit
      // ones.
      const int64_t hi = in(n, 7701, 7706) ? INT32_MAX : INT16_MAX;
      const int64_t lo = in(n, 7701, 7706) ? INT32_MIN : INT16_MIN;
      if (!integer_in(value, lo, hi, &iv)) return -1;
      return write_pallet_variable(n, iv) == 0 ? 0 : -1;
    }
    return -1;
  }
  if (in(n, 8001, 8200)) {
    // Both ends are accepted, and a fraction between them is passed on unrounded.
    if (value < 0.0f || value > 1.0f) return -1;
    return write_tool_management_variable(n, value) == 0 ? 0 : -1;
  }
  if (n == 8500) {
    write_tool_management_variable(n, value);
    return 0;  // a code that names no group leaves #8501-#8515 at 0; the write is taken
  }
  if (in(n, 8201, 8499) || in(n, 8501, 8599)) return 0;  // accepted, no effect
  return -1;
}

}  // namespace

void zero_common_macro_variables() {
  // Elements 0 to 499 are the numbered variables up to #999, and element 500 is the first of the
  // further words. #700-#749 lie in the other store and keep their values.
  for (uint32_t i = 0; i <= 500; ++i) macro_common_vars[i] = 0.0f;
}

// Goes further than zero_common_macro_variables: it covers every word of the first store and
// #700-#749 as well. The variables become 0.0, not vacant.
void clear_macro_variables() {
  for (uint32_t i = 0; i < bbu::macro_common_var_words; ++i) macro_common_vars[i] = 0.0f;
  for (int16_t i = 0; i < 50; ++i) macro_common_vars_700[i] = 0.0f;
}

void init_macro_function_table() {
  init_macro_operator_table();
  build_parameter_slot_table();
}

void clear_local_level(int16_t level) {
  // A level outside the array is ignored, so the loop never writes past it.
  if (level < 0 || level >= macro_local_levels) return;
  for (float& v : macro_local_vars[level]) v = MACRO_VACANT;
}

void clear_local_macro_variables() { clear_local_level(0); }

// Touches ordinary memory only; the battery-backed common variables keep their values across a
// start.
void reset_macro_variable_words() {
  for (int16_t level = 0; level < macro_local_levels; ++level) clear_local_level(level);  // macro_local_vars vacant
  pending_macro_alarm = 0;
  pending_macro_stop = 0;
  // The #6996/#6997 selection is never cleared while the control runs; at its start nothing is selected.
  selected_parameter_slot = 0;
  selected_bit_word = 0;
  selected_bit_number = 0;
  // With both flags at 0, #6998 and #6999 give an alarm until #6996 and #6997 are written.
  parameter_selected = 0;
  bit_selected = 0;
  // parameter_slot_by_number is built again on the first read after a start.
  for (int16_t& slot : parameter_slot_by_number) slot = -1;
  // Must be cleared together with the table: if it stayed set, the slots would remain -1 and every
  // read of #6501-#6995 would fail.
  parameter_slots_built = false;
  override_lock_word = 0;  // no program locks the overrides at start
}
