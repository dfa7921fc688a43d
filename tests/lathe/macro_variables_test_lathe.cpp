// The LATHE's macro variable number map: the boundaries of each range (valid
// and invalid, read and written), the lathe column order of positions and
// offsets, the turret's offset columns with their diameter and tenth
// scaling, writes through the G10 writer carried out by the executor, the
// outputs of both boards, NEGATIVE WRK OFFSET and the parameter access.
#include "../interpreter/moves_support.h"

#include <functional>
#include <vector>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/stored_tables.h"
#include "executive/discrete_io.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/macro_variables_lathe.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

struct hook_call {
  int16_t hook, output, on;
};
std::vector<hook_call> hook_calls;
void observe(int16_t hook, int16_t output, int16_t on) { hook_calls.push_back({hook, output, on}); }

struct LatheMacroVariables : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[r][a] = 0;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = 0;
    for (int16_t c = 0; c < tool_offset_column_count; ++c)
      for (int16_t t = 0; t < tool_offset_count; ++t) tool_offset_table[c][t] = 0;
    for (int16_t t = 0; t < tool_offset_count; ++t) tool_tips[t] = 0;
    reset_lathe_offset_words();
    reset_lathe_dispatch_words();
    reset_lathe_macro_variable_words();
    reset_macro_variable_words();
    modal_codes[GROUP_CUTTER_COMP] = 40;
    modal_codes[GROUP_WORK_OFFSET] = 54;
    reset_offsets_from_tables();
    current_display = DISPLAY_PROGRAM;
    pending_stop_code = 0;
    hook_calls.clear();
    output_hook_observer_hw = &observe;
  }
  void TearDown() override {
    output_hook_observer_hw = nullptr;
    moves_test::TearDown();
  }

  // Carries out the G10 records queued, as the executor does when it reaches them.
  static void execute_queued_g10() {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      if (motion_queue[s].letter != 'G' || motion_queue[s].code != 10) continue;
      motion_queue_read_index.store(s);
      execute_g10_block();
    }
    reset_motion_queue();
  }
  // A write carried out to the tables; the write's result.
  static int16_t write_through(int32_t n, float value) {
    const int16_t result = write_macro_variable(n, value);
    execute_queued_g10();
    return result;
  }
};

float read(int32_t n) {
  float v = 12345.0f;
  EXPECT_EQ(read_macro_variable(n, &v), 0) << "#" << n;
  return v;
}
int16_t read_result(int32_t n) {
  float v;
  return read_macro_variable(n, &v);
}

// Each range's boundaries: validate, read and write together.
TEST_F(LatheMacroVariables, NumberMapBoundaries) {
  struct row {
    int32_t n;
    bool valid;
    int16_t read;   // result of a read
    int16_t write;  // result of a write of 0.0 (2 when not tried)
  };
  constexpr int16_t bad = -ALARM_ILLEGAL_MACRO_VARIABLE;
  const row rows[] = {
      {-1, false, bad, -1},     {0, true, 0, -1},         {33, true, 0, 0},         {34, false, bad, -1},
      {99, false, bad, -1},     {100, true, 0, 0},        {751, true, 0, -1},       {752, false, bad, -1},
      {1000, true, 0, -1},      {1063, true, 0, -1},      {1064, true, 0, 0},       {1068, true, 0, 0},
      {1069, false, bad, -1},   {1200, true, 0, -1},      {1263, true, 0, -1},      {1264, true, 0, 0},
      {1268, true, 0, 0},       {1269, false, bad, -1},   {1280, true, 0, -1},      {1287, true, 0, -1},
      {1288, false, bad, -1},   {1297, true, 0, -1},      {1300, true, 0, 0},       {1355, true, 0, 0},
      {1356, false, bad, -1},   {1601, false, bad, -1},   {2000, true, bad, -1},    {2001, true, 0, 2},
      {2050, true, 0, 2},       {2051, false, bad, -1},   {2100, true, bad, -1},    {2300, true, bad, -1},
      {2350, true, 0, 2},       {2351, false, bad, -1},   {2700, true, bad, -1},    {2950, true, 0, 2},
      {2951, false, bad, -1},   {3005, false, bad, -1},   {3099, true, 0, 0},       {3100, true, 0, 2},
      {3113, true, 0, 2},       {3114, true, bad, -1},    {3116, false, bad, -1},   {3200, true, 0, 2},
      {3214, false, bad, -1},   {4020, true, 0, -1},      {5001, true, 0, -1},      {5006, true, 0, -1},
      {5007, false, bad, -1},   {5026, true, 0, -1},      {5027, true, bad, -1},    {5030, false, bad, -1},
      {5064, true, 0, -1},      {5065, false, bad, -1},   {5086, true, 0, -1},      {5087, false, bad, -1},
      {5201, true, 0, 2},       {5206, true, 0, 2},       {5207, false, bad, -1},   {5326, true, 0, 2},
      {5327, false, bad, -1},   {6200, true, 0, -1},      {6501, true, 0, -1},      {6996, true, bad, 2},
      {7001, true, 0, 2},       {7386, true, 0, 2},       {7387, false, bad, -1},   {7501, false, bad, -1},
      {8000, false, bad, -1},   {14001, true, 0, 2},      {15961, true, 0, 2},      {15966, true, 0, 2},
      {15967, false, bad, -1},  {15969, false, bad, -1},  {15970, false, bad, -1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(validate_macro_variable(r.n), r.valid ? r.n : -1) << "#" << r.n;
    EXPECT_EQ(read_result(r.n), r.read) << "read #" << r.n;
    if (r.write != 2) {
      EXPECT_EQ(write_macro_variable(r.n, 0.0f), r.write) << "write #" << r.n;
    }
    reset_motion_queue();
  }
}

// Positions and offsets in the lathe column order: X, Z, Y, A, B, C.
TEST_F(LatheMacroVariables, ColumnsAreInTheLatheOrder) {
  axis_targets[AXIS_X] = 10000;  // a radius of 1.0: 2.0 on the diameter
  axis_targets[AXIS_Y] = 5000;
  axis_targets[AXIS_Z] = -12345;
  EXPECT_EQ(read(5001), 2.0f);
  EXPECT_EQ(read(5002), -1.2345f);
  EXPECT_EQ(read(5003), 0.5f);
  set_work_offset_axis_value(2, AXIS_Z, -30000);  // G55 Z
  set_work_offset_axis_value(2, AXIS_Y, 7000);
  set_work_offset_axis_value(2, AXIS_X, 2500);
  EXPECT_EQ(read(5242), -3.0f);
  EXPECT_EQ(read(5243), 0.7f);
  EXPECT_EQ(read(5241), 0.5f);  // X on the diameter
  set_work_offset_axis_value(7, AXIS_Z, 11000);  // G154 P1
  EXPECT_EQ(read(7002), 1.1f);
  EXPECT_EQ(read(14002), 1.1f);
  common_work_offset[AXIS_Z] = 40000;  // row 0 of the variables: the common shift (tenths)
  EXPECT_EQ(read(5202), 0.4f);
}

// The turret's offset columns: X geometry on the diameter, wear unscaled, tenths kept.
TEST_F(LatheMacroVariables, ToolOffsetColumns) {
  tool_offset_table[TOOL_X_GEOMETRY][0] = 125000;  // a radius of 1.25000
  tool_offset_table[TOOL_X_WEAR][0] = 125000;
  tool_offset_table[TOOL_Z_GEOMETRY][1] = -12345;
  tool_offset_table[TOOL_RADIUS_GEOMETRY][2] = 3125;
  tool_offset_table[TOOL_RADIUS_WEAR][2] = -50;
  tool_tips[3] = 7;
  EXPECT_EQ(read(2001), 2.5f);
  EXPECT_EQ(read(2701), 1.25f);
  EXPECT_FLOAT_EQ(read(2102), -0.12345f);
  EXPECT_FLOAT_EQ(read(2203), 0.03125f);
  EXPECT_FLOAT_EQ(read(2903), -0.0005f);
  EXPECT_EQ(read(2304), 7.0f);

  // Writes go through the G10 writer and land when the executor reaches the block.
  struct row {
    int32_t n;
    float value;
    int16_t column;  // of tool_offset_table, -1 the tip
    int16_t tool;
    int32_t stored;
  };
  const row rows[] = {
      {2005, 3.0f, TOOL_X_GEOMETRY, 4, 150000},  // halved: stored as a radius
      {2705, 0.01f, TOOL_X_WEAR, 4, 1000},       // wear: not halved
      {2105, -1.23456f, TOOL_Z_GEOMETRY, 4, -123456},
      {2805, 0.002f, TOOL_Z_WEAR, 4, 200},
      {2205, 0.0312f, TOOL_RADIUS_GEOMETRY, 4, 3120},
      {2905, 0.0001f, TOOL_RADIUS_WEAR, 4, 10},
      {2305, 3.0f, -1, 4, 3},
  };
  for (const row& r : rows) {
    ASSERT_EQ(write_through(r.n, r.value), 0) << r.n;
    EXPECT_EQ(r.column < 0 ? int32_t(tool_tips[r.tool]) : tool_offset_table[r.column][r.tool], r.stored) << r.n;
    EXPECT_FLOAT_EQ(read(r.n), r.value) << r.n;
  }
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));
  // Under tool-nose compensation the G10 writer refuses: the write is refused, nothing changes.
  modal_codes[GROUP_CUTTER_COMP] = 41;
  EXPECT_EQ(write_through(2005, 9.0f), -1);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][4], 150000);
  pending_stop_code = 0;
}

// Work offsets: written and read back, NEGATIVE WRK OFFSET negating both ways.
TEST_F(LatheMacroVariables, WorkOffsetsAndNegativeWorkOffset) {
  ASSERT_EQ(write_through(5221, 4.0f), 0);  // G54 X: a diameter of 4.0
  EXPECT_EQ(work_offset_table[1][AXIS_X], 20000 * 10);
  EXPECT_EQ(read(5221), 4.0f);
  ASSERT_EQ(write_through(7022, -0.5f), 0);  // G154 P2 Z
  EXPECT_EQ(work_offset_table[8][AXIS_Z], -50000);
  EXPECT_EQ(read(14022), -0.5f);

  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_NEGATIVE_WORK_OFFSET);
  for (int32_t n : {5201, 5221, 5242, 7001, 14022}) {
    SCOPED_TRACE(n);
    const float before = read(n);
    if (n == 5221) EXPECT_EQ(before, -4.0f);
    if (n == 14022) EXPECT_EQ(before, 0.5f);
    ASSERT_EQ(write_through(n, 1.5f), 0);
    EXPECT_EQ(read(n), 1.5f);  // what is written reads back
  }
  EXPECT_EQ(work_offset_table[1][AXIS_X], -75000);  // 1.5 on the diameter, negated
  EXPECT_EQ(common_work_offset[AXIS_X], -75000);
}

// Outputs of both boards: 0.0 and vacant switch off, anything else on, nothing on GRAPHICS.
TEST_F(LatheMacroVariables, OutputsOfBothBoards) {
  output_word.store(1);
  ASSERT_EQ(write_macro_variable(1100, MACRO_VACANT), 0);
  EXPECT_EQ(read_output(0), 0);
  ASSERT_EQ(write_macro_variable(1100, 0.25f), 0);
  EXPECT_EQ(read_output(0), 1);
  ASSERT_EQ(write_macro_variable(1305, 1.0f), 0);
  ASSERT_EQ(write_macro_variable(1355, MACRO_VACANT), 0);
  current_display = DISPLAY_GRAPHICS;
  hook_calls.clear();
  ASSERT_EQ(write_macro_variable(1100, 0.0f), 0);
  ASSERT_EQ(write_macro_variable(1300, 1.0f), 0);
  EXPECT_TRUE(hook_calls.empty());
  EXPECT_EQ(read_output(0), 1);
  current_display = DISPLAY_PROGRAM;
  ASSERT_EQ(write_macro_variable(1300, 1.0f), 0);
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].hook, OUTPUT_HOOK_BOARD2_RELAY);
  EXPECT_EQ(hook_calls[0].output, 0);
  EXPECT_EQ(hook_calls[0].on, 1);
  // The second board's inputs and status bits read 0 while it is absent.
  second_board_present.store(0);
  EXPECT_EQ(read(1200), 0.0f);
  EXPECT_EQ(read(1300), 0.0f);
}

// #6501-#6999 over the lathe parameter layout.
TEST_F(LatheMacroVariables, ParameterAccess) {
  set_parameter_by_number(1, 0x80000);
  set_parameter_by_number(495, 1234);
  EXPECT_EQ(read(6501), float(0x80000));
  EXPECT_EQ(read(6995), 1234.0f);
  EXPECT_EQ(read_result(6998), -ALARM_ILLEGAL_MACRO_VARIABLE);  // before any #6996
  EXPECT_EQ(read_result(6999), -ALARM_ILLEGAL_MACRO_VARIABLE);  // before any #6997
  ASSERT_EQ(write_macro_variable(6996, 830.0f), 0);             // no parameter 830: nothing selected
  EXPECT_EQ(read_result(6998), -ALARM_ILLEGAL_MACRO_VARIABLE);
  // A parameter that is no bit word: #6999 tests the bit word selected earlier (none: 0).
  set_parameter_by_number(59, 0xFF);
  ASSERT_EQ(write_macro_variable(6996, 59.0f), 0);
  ASSERT_EQ(write_macro_variable(6997, 3.0f), 0);
  EXPECT_EQ(read(6998), 255.0f);
  EXPECT_EQ(read(6999), 0.0f);
  set_parameter_by_number(209, 0x8);
  ASSERT_EQ(write_macro_variable(6996, 209.0f), 0);
  EXPECT_EQ(read(6999), 1.0f);
  ASSERT_EQ(write_macro_variable(6996, 59.0f), 0);
  EXPECT_EQ(read(6999), 1.0f);  // still parameter 209's word
  EXPECT_EQ(read(6998), 255.0f);
  // Parameters above 495 are reached through #6996 only.
  set_parameter_by_number(829, 42);
  ASSERT_EQ(write_macro_variable(6996, 829.0f), 0);
  EXPECT_EQ(read(6998), 42.0f);
}

TEST_F(LatheMacroVariables, BadParameterNumberEntriesPostAlarm197AndAreSkipped) {
  std::vector<int16_t> numbers(parameter_numbers.begin(), parameter_numbers.end());
  numbers[3] = 0;
  numbers[10] = 830;
  alarm_count = 0;
  fill_parameter_slot_table(numbers.data(), parameter_slot_count);
  // Both entries post 197; an active alarm is listed once.
  ASSERT_EQ(alarm_count, 1);
  EXPECT_EQ(alarm_list[0], ALARM_MISC_SOFTWARE_ERROR);
  for (int16_t s = 0; s < parameter_slot_count; ++s) {
    if (s == 3 || s == 10) continue;
    EXPECT_EQ(parameter_slot_by_number[numbers[size_t(s)] - 1], s) << s;
  }
  EXPECT_EQ(parameter_slot_by_number[parameter_numbers[3] - 1], -1);  // the skipped slot's number: no slot
  fill_parameter_slot_table(parameter_numbers.data(), parameter_slot_count);
}

// The cells, the bar feeder and parts loader numbers and the address words.
TEST_F(LatheMacroVariables, CellsDevicesAndAddressWords) {
  ASSERT_EQ(write_macro_variable(1266, 250.7f), 0);
  EXPECT_EQ(read(1266), 250.0f);
  EXPECT_EQ(write_macro_variable(1266, 40000.0f), -1);
  macro_byte_cells_2[2] = 0x7F;
  macro_word_cells_2[3] = 0x12340000;
  EXPECT_EQ(read(1282), 127.0f);
  EXPECT_EQ(read(1293), float(0x1234));
  ASSERT_EQ(write_macro_variable(3105, 2.5f), 0);
  EXPECT_EQ(read(3105), 2.5f);
  ASSERT_EQ(write_macro_variable(3205, 4.0f), 0);
  EXPECT_EQ(read(3205), 4.0f);
  ASSERT_EQ(parse("G04 P2000"), 0);
  EXPECT_EQ(read(4116), 2000.0f);  // P
}

}  // namespace
