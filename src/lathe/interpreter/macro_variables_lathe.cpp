// The LATHE's macro variable number space. One table says, for every range
// of numbers, what a read gives and what a write does; the rows the lathe
// shares with the mill go to the common frame (macro_variables.cpp), the
// others are served here: the turret's tool offset columns, the second
// board's inputs and outputs, the bar feeder and parts loader cells, and the
// positions and work offsets in the lathe's column order (X, Z, Y, A, B, C).
// CNC thread.
#include <cmath>
#include <cstdint>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/units.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "executive/settings_access.h"
#include "executive/position_output.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/graphics_view.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/macro_variables.h"
#include "interpreter/read_ahead.h"
#include "interpreter/skip_moves.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/macro_variables_lathe.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/lathe_positions.h"
#include "offsets/offset_tables.h"

uint8_t macro_byte_cells_2[8];
uint32_t macro_word_cells_2[8];

namespace {

bool in(int32_t n, int32_t lo, int32_t hi) { return n >= lo && n <= hi; }

constexpr int32_t axis_word_bits[6] = {WORD_X, WORD_Y, WORD_Z, WORD_A, WORD_B, WORD_C};

// --- which numbers exist ---

// step 20: only the numbers whose place in their block of 20 (counted from
// the range's base) is 1 to 6 exist.
struct valid_range {
  int32_t first, last, base;
  bool step20;
};
constexpr valid_range lathe_valid_numbers[] = {
    {0, 33, 0, false},         {100, 199, 0, false},      {500, 751, 0, false},      {800, 999, 0, false},
    {1000, 1068, 0, false},    {1080, 1087, 0, false},    {1090, 1098, 0, false},    {1100, 1155, 0, false},
    {1200, 1268, 0, false},    {1280, 1287, 0, false},    {1290, 1297, 0, false},    {1300, 1355, 0, false},
    {2000, 2050, 0, false},    {2100, 2150, 0, false},    {2200, 2250, 0, false},    {2300, 2350, 0, false},
    {2700, 2750, 0, false},    {2800, 2850, 0, false},    {2900, 2950, 0, false},    {3000, 3004, 0, false},
    {3006, 3006, 0, false},    {3011, 3012, 0, false},    {3020, 3028, 0, false},    {3030, 3033, 0, false},
    {3097, 3097, 0, false},    {3099, 3115, 0, false},    {3200, 3213, 0, false},    {3901, 3902, 0, false},
    {4001, 4020, 0, false},    {4101, 4126, 0, false},    {5001, 5026, 5000, true},  {5030, 5064, 5000, true},
    {5027, 5029, 0, false},    {5081, 5086, 0, false},    {5201, 5326, 5200, true},  {5401, 6000, 0, false},
    {6001, 6200, 0, false},    {6501, 6999, 0, false},    {7001, 7399, 7000, true},  {14001, 15969, 14000, true},
};

// --- what each number does ---

enum class var_kind : uint8_t {
  shared,          // read and write as the mill does
  shared_read,     // read as the mill does, a write is refused
  output,          // #1100-#1155: outputs of the first board
  board2_input,    // #1200-#1263
  board2_output,   // #1300-#1355: status bits read, outputs written
  byte_cells,      // #1280-#1287, read only
  word_cells,      // #1290-#1297, read only
  tool_offset,     // #2001-#2950
  bar_feeder,      // #3100-#3113
  parts_loader,    // #3200-#3213
  address_word,    // #4101-#4126
  position,        // #5001-#5086
  work_offset,     // #5201-#5326, #7001-#7399, #14001-#15969
};

// One row of the map. tool offsets: table (10 geometry, 11 wear) and the
// G10 column (0 X, 2 Z, 12/13 radius, 20 tip); positions: which position.
struct map_row {
  int32_t first, last;
  var_kind kind;
  int16_t table, column;
};
constexpr int16_t pos_program = 0, pos_machine = 1, pos_work = 2, pos_skip = 3, pos_tool = 4;
constexpr int16_t col_x = 0, col_z = 2, col_radius_geometry = 12, col_radius_wear = 13, col_tip = 20;
constexpr int16_t g10_work = 2, g10_geometry = 10, g10_wear = 11, g10_work_extended = 20;

constexpr map_row lathe_variable_map[] = {
    {0, 33, var_kind::shared, 0, 0},                      // #0 vacant, locals of the call level
    {100, 749, var_kind::shared, 0, 0},                   // stored common floats (the frame skips 200-499)
    {750, 751, var_kind::shared_read, 0, 0},              // serial channel
    {800, 999, var_kind::shared, 0, 0},                   // stored common floats
    {1000, 1063, var_kind::shared_read, 0, 0},            // discrete inputs, both banks
    {1064, 1068, var_kind::shared, 0, 0},                 // five stored int16 cells
    {1080, 1087, var_kind::shared_read, 0, 0},            // analog bytes
    {1090, 1098, var_kind::shared_read, 0, 0},            // analog words
    {1100, 1155, var_kind::output, 0, 0},                 // outputs
    {1200, 1263, var_kind::board2_input, 0, 0},           // second board's inputs 1-64
    {1264, 1268, var_kind::shared, 0, 0},                 // five further int16 cells
    {1280, 1287, var_kind::byte_cells, 0, 0},             // the second set of bytes
    {1290, 1297, var_kind::word_cells, 0, 0},             // the second set of words
    {1300, 1355, var_kind::board2_output, 0, 0},          // second board's status bits and outputs
    {2001, 2050, var_kind::tool_offset, g10_geometry, col_x},
    {2101, 2150, var_kind::tool_offset, g10_geometry, col_z},
    {2201, 2250, var_kind::tool_offset, g10_geometry, col_radius_geometry},
    {2301, 2350, var_kind::tool_offset, g10_geometry, col_tip},
    {2701, 2750, var_kind::tool_offset, g10_wear, col_x},
    {2801, 2850, var_kind::tool_offset, g10_wear, col_z},
    {2901, 2950, var_kind::tool_offset, g10_wear, col_radius_wear},
    {3000, 3033, var_kind::shared, 0, 0},                 // alarm, timers, mode bits, date, time, flags
    {3097, 3099, var_kind::shared, 0, 0},                 // user hook, data-collection trigger
    {3100, 3113, var_kind::bar_feeder, 0, 0},
    {3200, 3213, var_kind::parts_loader, 0, 0},
    {3901, 3902, var_kind::shared, 0, 0},                 // part counters
    {4001, 4020, var_kind::shared_read, 0, 0},            // modal codes
    {4101, 4126, var_kind::address_word, 0, 0},
    {5001, 5006, var_kind::position, pos_program, 0},     // commanded position
    {5021, 5026, var_kind::position, pos_machine, 0},     // machine position
    {5041, 5046, var_kind::position, pos_work, 0},        // position in work coordinates
    {5061, 5064, var_kind::position, pos_skip, 0},        // skip position
    {5081, 5086, var_kind::position, pos_tool, 0},        // tool offset in effect
    {5201, 5326, var_kind::work_offset, g10_work, 0},
    {5401, 6000, var_kind::shared, 0, 0},                 // tool life tables
    {6001, 6200, var_kind::shared_read, 0, 0},            // settings
    {6501, 6999, var_kind::shared, 0, 0},                 // parameters, #6996-#6999 selection
    {7001, 7399, var_kind::work_offset, g10_work_extended, 0},
    {14001, 15969, var_kind::work_offset, g10_work_extended, 0},
};

// Axis index of column 1..6 of a block of 20: X, Z, Y, A, B, C.
constexpr int16_t lathe_column_axis[7] = {-1, AXIS_X, AXIS_Z, AXIS_Y, AXIS_A, AXIS_B, AXIS_C};

const map_row* find_row(int32_t n) {
  for (const map_row& r : lathe_variable_map)
    if (in(n, r.first, r.last)) return &r;
  return nullptr;
}

bool rotary_axis(int16_t axis) { return (axis_switches(axis) & LSW_ROTARY_AXIS) != 0; }
bool negative_work_offsets() { return (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) != 0; }

// An axis-unit value as a float: the diameter rule, then the 'X' or 'A' scaling.
float axis_float(int16_t axis, int32_t value) {
  float f = 0.0f;
  scale_address_value_to_float(scale_for_diameter(value, axis, 0), rotary_axis(axis) ? 'A' : 'X', &f, 0);
  return f;
}

// --- tool offsets ---

int16_t tool_offset_column(int16_t table, int16_t column) {
  const bool geometry = table == g10_geometry;
  switch (column) {
    case col_x: return geometry ? TOOL_X_GEOMETRY : TOOL_X_WEAR;
    case col_z: return geometry ? TOOL_Z_GEOMETRY : TOOL_Z_WEAR;
    case col_radius_geometry: return TOOL_RADIUS_GEOMETRY;
    default: return TOOL_RADIUS_WEAR;
  }
}

float read_tool_offset(const map_row& r, int32_t tool) {
  if (r.column == col_tip) return float(tool_tips[tool]);  // an 'M' value: the whole number
  int32_t cell = tool_offset_table[tool_offset_column(r.table, r.column)][tool];
  // The X geometry is kept as a radius; it reads as a diameter on a diameter axis.
  if (r.table == g10_geometry && r.column == col_x) cell = scale_for_diameter(cell, AXIS_X, 0);
  float f = 0.0f;
  scale_address_value_to_float(cell, 'X', &f, 0);
  return f / 10.0f;  // the table counts in tenths of the unit
}

// --- work offsets ---

// The G10 row of #n (0 the common shift, 1-6 G54-G59; the P number of L20
// for the extended rows), the table row and the axis; false for a column
// outside 1 to 6.
bool work_offset_cell(const map_row& r, int32_t n, int16_t* g10_row, int16_t* table_row, int16_t* axis) {
  const int32_t k = (n - r.first) / 20;
  const int32_t column = (n - r.first) % 20 + 1;
  if (column > 6) return false;
  *axis = lathe_column_axis[column];
  if (r.table == g10_work) {
    *g10_row = int16_t(k);
    *table_row = int16_t(k);
  } else {
    *g10_row = int16_t(k + 1);
    *table_row = int16_t(k + 7);
  }
  return true;
}

int32_t work_offset_cell_value(int16_t row, int16_t axis) {
  // Row 0 of the variables is the common shift (row 107).
  if (row == 0) return offset_to_axis_units(common_work_offset[axis], work_offset_factor(axis));
  return work_offset_axis_value(row, axis);
}

// --- positions ---

int32_t position_value(int16_t which, int16_t axis) {
  switch (which) {
    case pos_program: return axis_targets[axis] + axis_offsets[axis];
    case pos_machine: return get_axis_position_for_macro(axis);
    case pos_work: return get_axis_position_for_macro(axis) + axis_offsets[axis];
    case pos_skip: return skip_positions[axis] + axis_offsets[axis];
    default: return axis <= AXIS_C ? tool_offset_term[axis] : 0;
  }
}

// --- outputs ---

bool outputs_frozen() { return current_display == DISPLAY_GRAPHICS || restart_mode != 0; }
int16_t output_state(float value) { return (value == 0.0f || value == MACRO_VACANT) ? 0 : 1; }

}  // namespace

int32_t get_axis_position_for_macro(int16_t axis) {
  if (current_display == DISPLAY_GRAPHICS) return graphics_positions[axis];
  return counts_to_units(axis_position_regs[axis][0].load(std::memory_order_relaxed), axis);
}

int16_t write_offset_value(int16_t table, int16_t row, int16_t column, float value) {
  int32_t values[6] = {};
  int32_t present = 0;
  int16_t r_count = 0, q_count = 0;
  int32_t r10 = 0, q = 0;
  int32_t converted = 0;
  if (column == col_tip) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return -1;
    q = int32_t(std::trunc(value));
    q_count = 1;
  } else if (column == col_radius_geometry || column == col_radius_wear) {
    if (scale_address_value_to_tenths(value, 'X', &converted) < 0) return -1;
    r10 = converted;
    r_count = 1;
  } else if (column >= 0 && column <= AXIS_C) {
    const bool tenths = column == AXIS_X || column == AXIS_Z || column == AXIS_Y;
    const int16_t letter = rotary_axis(column) ? 'A' : 'X';
    if ((tenths ? scale_address_value_to_tenths(value, letter, &converted)
                : scale_address_value_to_int(value, letter, &converted)) < 0)
      return -1;
    // A work offset from a variable goes in as a radius: X halved here by the diameter rule.
    const bool work = table == g10_work || table == g10_work_extended;
    if (work && column == AXIS_X) converted = radius_of(converted, AXIS_X);
    values[column] = converted;
    present = axis_word_bits[column];
  } else {
    return -1;
  }
  const bool work = table == g10_work || table == g10_work_extended;
  return write_g10_block(table, row, present, 0, r_count, r10, q_count, q, values, work ? 1 : 0) == 0 ? 0 : -1;
}

int16_t select_bit_parameter(int16_t* out_slot, int32_t number) {
  for (int16_t s = 0; s < parameter_slot_count; ++s) {
    if (parameter_numbers[size_t(s)] != number) continue;
    for (int16_t b : BIT_PARAMETER_NUMBERS)
      if (b == number) selected_bit_word = get_parameter(s);
    *out_slot = s;
    parameter_selected = -1;
    return 0;
  }
  return -1;  // no parameter has the number: nothing is selected
}

int16_t validate_macro_variable(int32_t n) {
  if (n < 0) return -1;
  for (const valid_range& r : lathe_valid_numbers) {
    if (!in(n, r.first, r.last)) continue;
    if (r.step20) {
      const int32_t place = (n - r.base) % 20;
      if (place < 1 || place > 6) continue;
    }
    return int16_t(n);
  }
  return -1;
}

int16_t read_macro_variable(int32_t n, float* out) {
  build_parameter_slot_table();
  const map_row* r = find_row(n);
  if (!r) return -ALARM_ILLEGAL_MACRO_VARIABLE;
  switch (r->kind) {
    case var_kind::shared:
    case var_kind::shared_read:
    case var_kind::output:
      return read_shared_macro_variable(n, out);
    case var_kind::board2_input: return *out = float(read_board2_input(int16_t(n - 1199))), 0;
    case var_kind::board2_output: return *out = float(read_board2_status_bit(int16_t(n - 1300))), 0;
    case var_kind::byte_cells: return *out = float(macro_byte_cells_2[n - 1280]), 0;
    case var_kind::word_cells: return *out = float(macro_word_cells_2[n - 1290] >> 16), 0;
    case var_kind::tool_offset: return *out = read_tool_offset(*r, n - r->first), 0;
    case var_kind::bar_feeder: return *out = get_bar_feeder_variable(n), 0;
    case var_kind::parts_loader: return *out = get_parts_loader_variable(n), 0;
    case var_kind::address_word: {
      const int16_t result = read_shared_macro_variable(n, out);
      // X, Y, Z, U and W stay in tenths while the parsed block keeps them so.
      const char letter = char('A' + (n - 4101));
      if (result == 0 && block_words_in_tenths &&
          (letter == 'U' || letter == 'W' || letter == 'X' || letter == 'Y' || letter == 'Z'))
        *out /= 10.0f;
      return result;
    }
    case var_kind::position: {
      const int16_t axis = lathe_column_axis[n - r->first + 1];
      return *out = axis_float(axis, position_value(r->table, axis)), 0;
    }
    case var_kind::work_offset: {
      int16_t g10_row, row, axis;
      if (!work_offset_cell(*r, n, &g10_row, &row, &axis)) return -ALARM_ILLEGAL_MACRO_VARIABLE;
      *out = axis_float(axis, work_offset_cell_value(row, axis));
      if (negative_work_offsets() && *out != 0.0f) *out = -*out;
      return 0;
    }
  }
  return -ALARM_ILLEGAL_MACRO_VARIABLE;
}

int16_t write_macro_variable(int32_t n, float value) {
  const map_row* r = find_row(n);
  if (!r) return -1;
  switch (r->kind) {
    case var_kind::shared:
      if (n == 6996) {
        if (!(value > -2147483649.0f && value < 2147483648.0f)) return -1;
        select_bit_parameter(&selected_parameter_slot, int32_t(std::trunc(value)));
        return 0;
      }
      return write_shared_macro_variable(n, value);
    case var_kind::output:
      if (!outputs_frozen()) write_output_relay_hw(int16_t(n - 1100), output_state(value));
      return 0;
    case var_kind::board2_output:
      if (!outputs_frozen()) write_board2_output_relay_hw(int16_t(n - 1300), output_state(value));
      return 0;
    case var_kind::tool_offset: return write_offset_value(r->table, int16_t(n - r->first + 1), r->column, value);
    case var_kind::bar_feeder: return set_bar_feeder_variable(n, value, 0) < 0 ? -1 : 0;  // an unused number is ignored
    case var_kind::parts_loader:
      set_parts_loader_variable(n, value, 0);  // its result is not used: #3203 answers 0 when stored
      return 0;
    case var_kind::work_offset: {
      int16_t g10_row, row, axis;
      if (!work_offset_cell(*r, n, &g10_row, &row, &axis)) return -1;
      if (value != 0.0f && negative_work_offsets()) value = -value;
      return write_offset_value(r->table, g10_row, axis, value);
    }
    default: return -1;  // read-only numbers
  }
}

void reset_lathe_macro_variable_words() {
  for (uint8_t& b : macro_byte_cells_2) b = 0;
  for (uint32_t& w : macro_word_cells_2) w = 0;
}
