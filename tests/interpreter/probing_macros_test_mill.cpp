// The built-in probing macros run through the interpreter with the skip
// signal's test hook: each G31 either trips at a known position (the machine
// stops there) or runs to its end untripped. A macro that is given its trips
// writes the work or tool offset the call names; one that is not ends in its
// own macro alarm and writes no offset.
#include <cstring>

#include "calls_support.h"

#include "emulator/resources.h"
#include "executive/controller_registers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/skip_moves.h"
#include "offsets/offset_tables.h"
#include "program/builtin_programs.h"

namespace {

struct trip {
  int32_t x, y, z;  // machine position, 0.0001 in
};

struct ProbingMacros : calls_test {
  std::vector<trip> trips;  // the next G31 moves trip here, in order; past the end they run out untripped
  size_t next_trip = 0;
  int g31_moves = 0;
  std::vector<int32_t> macro_alarms;
  int g10_records = 0;

  void SetUp() override {
    calls_test::SetUp();
    trips.clear();
    next_trip = 0;
    set_parameter_by_number(57, common_switch_1() | CS1_ENABLE_MACRO);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, 2000000);
    const int32_t none[5] = {0, 0, 0, 0, 0};
    latch_skip_signal(none, 0);
    ASSERT_GE(load_builtin_programs(), 0);
    machine_at(0, 0, 0);
  }

  void TearDown() override {
    // The skip input off again: a trip left latched would trip the next test's moves.
    const int32_t none[5] = {0, 0, 0, 0, 0};
    latch_skip_signal(none, 0);
    calls_test::TearDown();
  }

  static void machine_at(int32_t x, int32_t y, int32_t z) {
    axis_position_regs[AXIS_X][0].store(units_to_counts(x, AXIS_X));
    axis_position_regs[AXIS_Y][0].store(units_to_counts(y, AXIS_Y));
    axis_position_regs[AXIS_Z][0].store(units_to_counts(z, AXIS_Z));
  }

  // The executor's part: G10 records are carried out, every record retired;
  // a G31 ends at the next trip or, untripped, at its target.
  void run_call(const std::string& call) {
    load("%\nO00001\n" + call + "\nM30\n%\n");
    start(1);
    for (int i = 0; i < 5000 && read_ahead_running; ++i) {
      run_read_ahead();
      for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
        const motion_block_rec& r = motion_queue[s];
        if (r.letter == 'M' && r.code == RUN_MACRO_ALARM) macro_alarms.push_back(r.value);
        if (r.letter == 'G' && r.code == 10) {
          ++g10_records;
          execute_queued_g10();
        }
        retire_one();
      }
      const int16_t wait = sync_marker_wait.load();
      if (wait == 31) {
        ++g31_moves;
        if (next_trip < trips.size()) {
          const trip& t = trips[next_trip++];
          const int32_t at[5] = {t.x, t.y, t.z, 0, 0};
          latch_skip_signal(at, 1);
          machine_at(t.x, t.y, t.z);
        } else {
          const int32_t none[5] = {0, 0, 0, 0, 0};
          latch_skip_signal(none, 0);
          machine_at(axis_targets[AXIS_X], axis_targets[AXIS_Y], axis_targets[AXIS_Z]);
        }
        sync_marker_wait.store(-31);
      } else if (wait > 0) {
        sync_marker_wait.store(int16_t(-wait));
      }
    }
  }
};

TEST_F(ProbingMacros, EveryMacroIsStoredAtFirstStart) {
  for (int32_t n : {9301, 9351, 9352, 9353, 9354, 9355, 9356, 9357, 9358, 9359, 9376, 9377, 9378})
    EXPECT_GE(find_program(n), 0) << n;
}

// Without a trip each macro ends in its own alarm and writes no offset.
TEST_F(ProbingMacros, WithoutATripEachEndsInItsOwnAlarm) {
  struct row {
    const char* call;
    int32_t alarm;
  } rows[] = {
      {"G65 P9351 W54. D2.", 1051},       {"G65 P9352 W54. D2.", 1052},     {"G65 P9353 W54. D1.", 1053},
      {"G65 P9354 W54. D1.", 1054},       {"G65 P9355 W54. D1.", 1055},     {"G65 P9356 W54. D1.", 1056},
      {"G65 P9357 W54. V4.", 1057},       {"G65 P9358 W54. V4. I.5 J.5", 1058}, {"G65 P9359 W54. Z-1.", 1059},
      {"G65 P9376 H1.", 1076},            {"G65 P9377 H1 E4.", 1077},       {"G65 P9378 H1 E4. D.5", 1078},
      {"G65 P9301 H1.", 1001},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    macro_alarms.clear();
    g10_records = 0;
    g31_moves = 0;
    macro_common_vars[100] = 1.0f;
    macro_common_vars[195] = 0.5f;
    macro_common_vars[196] = 10.0f;
    macro_common_vars[197] = 5.0f;
    macro_common_vars[198] = 15.0f;
    macro_common_vars[79] = 0.25f;  // #179
    macro_common_vars[80] = 1.0f;   // #180
    tool_offset_table[TOOL_LENGTH_GEOMETRY][0] = 50000;
    const int32_t length = tool_offset_table[TOOL_LENGTH_GEOMETRY][0];
    run_call(r.call);
    EXPECT_EQ(macro_alarms, std::vector<int32_t>{r.alarm}) << r.call;
    EXPECT_EQ(g10_records, 0) << r.call;
    for (int16_t row_index = 0; row_index < 27; ++row_index)
      for (int16_t a = 0; a < work_offset_axis_count; ++a) EXPECT_EQ(work_offset_table[row_index][a], 0) << r.call;
    EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], length) << r.call;
  }
}

// Tripped, the bore macro centres on the four walls and writes the centre
// as the zero of its W offset; the tool-length macro writes the length it
// measured into its H offset.
TEST_F(ProbingMacros, TrippedMacrosWriteTheirOffsets) {
  // Bore of 2 in around X 0.1 Y -0.2 (machine, 0.0001 in): the walls at +-1 in.
  trips = {{-9000, 0, 0}, {11000, 0, 0}, {1000, -12000, 0}, {1000, 8000, 0}};
  run_call("G65 P9351 W55. D2.");
  EXPECT_TRUE(macro_alarms.empty());
  EXPECT_EQ(g31_moves, 4);
  EXPECT_EQ(g10_records, 1);
  EXPECT_EQ(work_offset_table[2][AXIS_X], -1000);
  EXPECT_EQ(work_offset_table[2][AXIS_Y], 2000);

  // The tool length on the calibrated table probe: #598 is the bar length
  // minus the probe's Z; a trip at machine Z -10 in gives a 5 in tool.
  TearDown();
  SetUp();
  trips = {{0, 0, -100000}};
  g31_moves = 0;
  g10_records = 0;
  macro_common_vars[100] = 1.0f;   // #500 calibrated
  macro_common_vars[198] = 15.0f;  // #598
  run_call("G65 P9377 H4 E4.");
  EXPECT_TRUE(macro_alarms.empty());
  EXPECT_EQ(g31_moves, 1);
  EXPECT_EQ(g10_records, 1);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][3], 50000);
}

// The stored offset is the same whether or not NEGATIVE WRK OFFSET is set:
// under it the control negates what G10 gives, so the macros hand it their
// change negated. The pages then show the stored value with its sign turned.
TEST_F(ProbingMacros, TheStoredOffsetKeepsItsSignUnderNegativeWorkOffset) {
  struct row {
    const char* call;
    std::vector<trip> trips;
    int16_t offset_row, axis;
    int32_t stored;
  } rows[] = {
      // bore of 2 in around machine X 0.1 Y -0.2 on G55
      {"G65 P9351 W55. D2.", {{-9000, 0, 0}, {11000, 0, 0}, {1000, -12000, 0}, {1000, 8000, 0}}, 2, AXIS_X, -1000},
      {"G65 P9351 W55. D2.", {{-9000, 0, 0}, {11000, 0, 0}, {1000, -12000, 0}, {1000, 8000, 0}}, 2, AXIS_Y, 2000},
      // the same with an X adjustment of 0.05 in: the centre becomes X 0.05
      {"G65 P9351 W54. D2. X.05", {{-9000, 0, 0}, {11000, 0, 0}, {1000, -12000, 0}, {1000, 8000, 0}}, 1, AXIS_X, -500},
      // a single surface found at machine X 0.3 on G56
      {"G65 P9359 W56. X1.", {{3000, 0, 0}}, 3, AXIS_X, -3000},
      // an inside corner 4 at machine X -0.4 Y 0.6 on G54
      {"G65 P9357 W54. V4.", {{-4000, 0, 0}, {0, 6000, 0}}, 1, AXIS_Y, -6000},
  };
  for (const row& r : rows) {
    for (const bool negative : {false, true}) {
      TearDown();
      SetUp();
      const int32_t cs1 = common_switch_1();
      set_parameter_by_number(57, negative ? cs1 | CS1_NEGATIVE_WORK_OFFSET : cs1 & ~CS1_NEGATIVE_WORK_OFFSET);
      trips = r.trips;
      macro_alarms.clear();
      run_call(r.call);
      EXPECT_TRUE(macro_alarms.empty()) << r.call;
      EXPECT_EQ(work_offset_table[r.offset_row][r.axis], r.stored) << r.call << (negative ? " negative" : "");
    }
  }
  set_parameter_by_number(57, common_switch_1() & ~CS1_NEGATIVE_WORK_OFFSET);
}

}  // namespace
