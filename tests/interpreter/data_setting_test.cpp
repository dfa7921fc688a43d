// G10 at interpretation time: which requests are refused, what the queued G
// record carries, the interpreter's copy of the work offsets (set, added,
// signed under NEGATIVE WRK OFFSET), and what the record stores when the
// executor reaches it.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/data_setting.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "offsets/offset_tables.h"

namespace {

struct DataSetting : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    pending_stop_code = 0;
    sync_marker_wait.store(0);
  }

  static void negative_work_offsets() { set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_NEGATIVE_WORK_OFFSET); }

  static const motion_block_rec* g10_record() {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      if (motion_queue[s].letter == 'G' && motion_queue[s].code == 10) return &motion_queue[s];
    return nullptr;
  }

  // Executes the queued G10 record as the executor's block start would.
  static void execute_g10() {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      if (motion_queue[s].letter == 'G' && motion_queue[s].code == 10) {
        motion_queue_read_index.store(s);
        execute_queued_word();
        return;
      }
    }
    ADD_FAILURE() << "no G10 record";
  }
};

struct refusal_case {
  const char* block;
  int16_t comp;     // group-7 code in force
  int16_t alarm;    // pending_stop_code, 0 queued
};

TEST_F(DataSetting, RefusesBadRequestsAndQueuesGoodOnes) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G10 (L1, L10-L13 with R, 200 tools, the MILL record); the LATHE G10 has its own tests";
  const refusal_case cases[] = {
      {"G10 L2 P7 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L2 P1", 40, ALARM_INVALID_G10_CODE},          // no axis word
      {"G10 L20 P0 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L20 P100 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L3 P1 X1.", 40, ALARM_INVALID_G10_CODE},      // no such L
      {"G10 P1 X1.", 40, ALARM_INVALID_G10_CODE},         // no L: L1, a tool offset without R
      {"G10 L1 P5", 40, ALARM_INVALID_G10_CODE},          // tool offset without R
      {"G10 L10 P0 R1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L13 P201 R1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L2 P1 X1.", 41, ALARM_COMP_WITH_G10},
      {"G10 L10 P1 R1.", 42, ALARM_COMP_WITH_G10},
      {"G10 L2 P0 X1.", 40, 0},
      {"G10 L2 P6 B1.", 40, 0},
      {"G10 L20 P1 Z1.", 40, 0},
      {"G10 L11 P200 R1.", 40, 0},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    reset_modal_codes();
    std::memset(work_offset_copy, 0, sizeof work_offset_copy);
    pending_stop_code = 0;
    sync_marker_wait.store(0);
    modal_codes[GROUP_CUTTER_COMP] = c.comp;
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, c.alarm);
    if (c.alarm != 0) {
      EXPECT_EQ(committed(), 0);
      EXPECT_EQ(sync_marker_wait.load(), 0);
      for (int row = 0; row < 106; ++row)
        for (int a = 0; a < 5; ++a) ASSERT_EQ(work_offset_copy[row][a], 0);
    } else {
      EXPECT_NE(g10_record(), nullptr);
      EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);  // the read-ahead waits for the executor
    }
  }
}

TEST_F(DataSetting, L20P99SetsTheLastRow) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G10 (L1, L10-L13 with R, 200 tools, the MILL record); the LATHE G10 has its own tests";
  ASSERT_EQ(run("G10 L20 P99 X1. Z-2."), 0);
  EXPECT_EQ(work_offset_copy[105][AXIS_X], 10000);
  EXPECT_EQ(work_offset_copy[105][AXIS_Z], -20000);
  EXPECT_EQ(work_offset_copy[105][AXIS_Y], 0);
  const motion_block_rec* r = g10_record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->centre_i, 20);
  EXPECT_EQ(r->centre_j, 105);
  EXPECT_EQ(r->radius, 0);
  EXPECT_EQ(r->length_2, 90);
  EXPECT_EQ(r->feed, 0);
  const int16_t kinds[5] = {-1, 0, -1, 0, 0};
  for (int a = 0; a < 5; ++a) EXPECT_EQ(r->kind[a], kinds[a]) << a;
  EXPECT_EQ(r->target[AXIS_Z], -20000);
  // The stored table changes when the executor reaches the record.
  EXPECT_EQ(work_offset_axis_value(105, AXIS_X), 0);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(105, AXIS_X), 10000);
  EXPECT_EQ(work_offset_axis_value(105, AXIS_Z), -20000);
  EXPECT_EQ(sync_marker_wait.load(), 0);
}

TEST_F(DataSetting, G91AddsToTheEntryAndG90ReplacesIt) {
  if constexpr (is_lathe) GTEST_SKIP() << "G91 is no LATHE code (U and W are its incremental words)";
  work_offset_copy[1][AXIS_X] = 20000;
  set_work_offset_axis_value(1, AXIS_X, 20000);
  ASSERT_EQ(run("G91 G10 L2 P1 X0.5"), 0);
  EXPECT_EQ(work_offset_copy[1][AXIS_X], 25000);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(1, AXIS_X), 25000);
  reset_motion_queue();
  ASSERT_EQ(run("G90 G10 L2 P1 X0.5"), 0);
  EXPECT_EQ(work_offset_copy[1][AXIS_X], 5000);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(1, AXIS_X), 5000);
}

TEST_F(DataSetting, ToolOffsetRecordNamesTheToolIndexAndTheExecutorWritesThatTool) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G10 (L1, L10-L13 with R, 200 tools, the MILL record); the LATHE G10 has its own tests";
  ASSERT_EQ(run("G10 L1 P5 R.25"), 0);
  const motion_block_rec* r = g10_record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->centre_j, 4);
  EXPECT_EQ(r->radius, -1);
  EXPECT_EQ(r->kind[0], -1);
  EXPECT_EQ(r->target[0], 2500);
  struct { const char* block; int16_t column; int16_t tool; int32_t value; } cases[] = {
      {"G10 L10 P1 R1.5", TOOL_LENGTH_GEOMETRY, 1, 15000},
      {"G10 L11 P5 R.1", TOOL_LENGTH_WEAR, 5, 1000},
      // The last tool of the table: 200 in MILL, the turret's 50 in LATHE.
      {is_mill ? "G10 L12 P200 R.5" : "G10 L12 P50 R.5", TOOL_DIAMETER_GEOMETRY, tool_offset_count, 5000},
      {"G10 L13 P7 R-.01", TOOL_DIAMETER_WEAR, 7, -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    ASSERT_EQ(run(c.block), 0);
    execute_g10();
    EXPECT_EQ(tool_offset_axis_value(c.column, c.tool - 1), c.value);
    // The neighbours stay as they were.
    if (c.tool > 1) { EXPECT_EQ(tool_offset_axis_value(c.column, c.tool - 2), 0); }
    if (c.tool < tool_offset_count) { EXPECT_EQ(tool_offset_axis_value(c.column, c.tool), 0); }
  }
}

TEST_F(DataSetting, NegativeWorkOffsetStoresTheNegatedValueOnBothPaths) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G10 (L1, L10-L13 with R, 200 tools, the MILL record); the LATHE G10 has its own tests";
  negative_work_offsets();
  ASSERT_EQ(run("G10 L2 P1 X1."), 0);
  EXPECT_EQ(work_offset_copy[1][AXIS_X], -10000);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(1, AXIS_X), -10000);

  // The macro-variable path: the value comes already negated, flagged as signed.
  reset_motion_queue();
  std::memset(work_offset_copy, 0, sizeof work_offset_copy);
  const int16_t counts[6] = {0, 1, 0, 0, 0, 0};
  const int32_t values[6] = {0, -10000, 0, 0, 0, 0};
  ASSERT_EQ(queue_offset_setting(2, 1, 90, counts, values, 1), 0);
  EXPECT_EQ(work_offset_copy[1][AXIS_Y], -10000);
  EXPECT_EQ(g10_record()->feed, 1);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(1, AXIS_Y), -10000);

  // Zero stays zero.
  reset_motion_queue();
  ASSERT_EQ(run("G10 L2 P1 Z0"), 0);
  EXPECT_EQ(work_offset_copy[1][AXIS_Z], 0);
}

TEST_F(DataSetting, RefusalFromTheMacroPathReturnsTheAlarm) {
  modal_codes[GROUP_CUTTER_COMP] = 42;
  const int16_t counts[6] = {1, 0, 0, 0, 0, 0};
  const int32_t values[6] = {10000, 0, 0, 0, 0, 0};
  EXPECT_NE(queue_offset_setting(2, 1, 90, counts, values, 1), 0);
  EXPECT_EQ(pending_stop_code, ALARM_COMP_WITH_G10);
  EXPECT_EQ(committed(), 0);
}

// Work offset variables change the offsets through the same G10 path: the
// interpreter's copy at once, the stored table when the record executes.
TEST_F(DataSetting, WorkOffsetVariablesWriteThroughG10) {
  negative_work_offsets();
  ASSERT_EQ(write_macro_variable(5221, 1.0f), 0);  // G54 X
  EXPECT_EQ(work_offset_copy[1][AXIS_X], -10000);
  execute_g10();
  EXPECT_EQ(work_offset_axis_value(1, AXIS_X), -10000);
  float v = 0;
  ASSERT_EQ(read_macro_variable(5221, &v), 0);
  EXPECT_EQ(v, 1.0f);  // read back negated again

  // #7001 and #14001 both name G154 P1, row 7.
  set_parameter_by_number(57, CS1_ENABLE_MACRO);
  for (int32_t n : {7001, 14001}) {
    reset_motion_queue();
    set_work_offset_axis_value(7, AXIS_X, 0);
    ASSERT_EQ(write_macro_variable(n, 2.5f), 0) << n;
    EXPECT_EQ(g10_record()->code, 10) << n;
    execute_g10();
    EXPECT_EQ(work_offset_axis_value(7, AXIS_X), 25000) << n;
  }

  // A write that G10 refuses (cutter compensation active) fails the write.
  reset_motion_queue();
  modal_codes[GROUP_CUTTER_COMP] = 41;
  EXPECT_EQ(write_macro_variable(5221, 3.0f), -1);
  EXPECT_EQ(g10_record(), nullptr);
}

}  // namespace
