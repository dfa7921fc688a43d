// Program restart in lock step: the scan up to the restart block runs no
// machine function (nothing reaches the controller while the executor works
// through the scanned blocks), then the repositioning is queued in its order:
// Z up, the tool, the spindle, X and Y, the slow Z approach and the coolant.
#include <functional>
#include <vector>

#include "moves_support.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/spindle.h"
#include "executive/travel_limits.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/program_restart.h"
#include "interpreter/run_tracking.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#endif

namespace {

// Positions of the blocks of the program below, from block_at.
const std::vector<std::string> program = {
    "N10 G00 G90 X1. Y1. Z-1.",  // block 0
    "N20 S1000 M03",             // 1
    "N30 M08",                   // 2
    "N40 G01 X2. F10.",          // 3: the restart block
    "N50 M30",                   // 4
};

struct Restart : moves_test {
  struct taken {
    int16_t command;
    int32_t argument;  // the upper half of the third parameter: an output's n x 256 + state
    int16_t restart;   // restart_mode when the mailbox took it
    int16_t x_kind;    // the command's X axis kind (0: X does not move)
  };
  std::vector<taken> sent;

  void SetUp() override {
    moves_test::SetUp();
    set_setting(SETTING_COOLANT_OVERRIDE, 1);
    for (int16_t a = AXIS_X; a <= AXIS_Z; ++a) {
      shifted_plus_limit[a] = 8000000;
      shifted_minus_limit[a] = -8000000;
    }
    set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 0);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 8000);  // the speed block is limited to the gear's maximum
    input_word.fetch_or(input_bit_draw_bar_closed);      // the draw bar holds the tool, as the board reports
    execution_state.store(0);
    hold_request.store(0);
    single_block_stop.store(0);
    word_block_pending.store(0);
    controller_mailbox.pending.store(0);
  }

  static int32_t block_position(int n) {
    int32_t at = block_at;
    for (int i = 0; i < n; ++i) at += program_memory[at + 1];
    return at;
  }

  // One main-loop step and one emulation step, as the block executor test does them.
  void pass() {
    if (read_ahead_running) run_read_ahead();
    service_block_interpreter();
    if (word_block_pending.load() == 1) start_block_execution();
    if (controller_mailbox.pending.load() != 0) {
      sent.push_back({controller_mailbox.command, int32_t(uint32_t(controller_mailbox.param[2]) >> 16), restart_mode,
                      controller_mailbox.axis_kind[AXIS_X]});
      controller_mailbox.pending.store(0);
    } else {
      retire_word_block();
      word_done_marker.store(-2);
      step_block_executor();
    }
  }

  // The records the repositioning queued: from the first record of the restart block.
  static std::vector<motion_block_rec> repositioning() {
    std::vector<motion_block_rec> out;
    const int32_t at = block_position(3);
    for (int16_t s = 0; s != motion_queue_write_index.load(); s = next_queue_slot(s))
      if (motion_queue[s].memory_position == at) out.push_back(motion_queue[s]);
    return out;
  }
};

TEST_F(Restart, ScanRunsNothingAndTheRepositioningFollowsInOrder) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  tool_in_spindle.store(1);
#ifdef ZELK_MILL
  commanded_tool = 2;  // the program's tool differs from the spindle's
#endif
  store_program(program);
  arm_program_restart(block_position(3));
  // The read-ahead scans up to the restart block while the executor stands still.
  for (int i = 0; i < 6 && restart_mode == -2; ++i) run_read_ahead();
  ASSERT_EQ(restart_mode, -1);
  EXPECT_EQ(restart_remembered_states.coolant, 1);
  EXPECT_EQ(spindle_direction, 1);
  EXPECT_EQ(restart_scan_flag, -1);
  // The repositioning: S, Z up, the spindle, X and Y over the target, Z
  // rapid to 0.5 above and down to it at F 50. (500000 units a minute), the coolant.
  const std::vector<motion_block_rec> r = repositioning();
  auto is_move = [](const motion_block_rec& m, int16_t code, int32_t x_kind, int32_t z) {
    return m.letter == 0 && m.code == code && (m.kind[AXIS_X] > 0) == (x_kind > 0) && m.kind[AXIS_Z] > 0 &&
           m.target[AXIS_Z] == z;
  };
  auto is_output = [](const motion_block_rec& m, int16_t output, int16_t state) {
    return m.letter == 'M' && m.code == INTERNAL_WORD_CODE && m.value == output * 256 + state;
  };
  const std::vector<std::function<bool(const motion_block_rec&)>> order = {
      [](const motion_block_rec& m) { return m.letter == 'S' && m.value == 1000; },
      [&](const motion_block_rec& m) { return is_move(m, 0, 0, 0); },
      [&](const motion_block_rec& m) { return is_output(m, OUTPUT_DRIVE_SPINDLE_FORWARD, 1); },
      [&](const motion_block_rec& m) {
        return is_move(m, 0, 1, 0) && m.target[AXIS_X] == 10000 && m.target[AXIS_Y] == 10000;
      },
      [&](const motion_block_rec& m) { return is_move(m, 0, 0, -5000); },
      [&](const motion_block_rec& m) { return is_move(m, 1, 0, -10000) && m.feed != 0; },
      [&](const motion_block_rec& m) { return is_output(m, OUTPUT_COOLANT_PUMP, 1); },
      [](const motion_block_rec& m) { return m.letter == 0 && m.code == 1 && m.target[AXIS_X] == 20000; },
  };
  size_t at = 0;
  for (size_t step = 0; step < order.size(); ++step) {
    SCOPED_TRACE(step);
    while (at < r.size() && !order[step](r[at])) ++at;
    ASSERT_LT(at, r.size());
    ++at;
  }
#ifdef ZELK_MILL
  EXPECT_EQ(commanded_tool, 2);  // the tool change went to the changer
#endif
  // Nothing of it was sent yet; the executor now works through the scan and on.
  EXPECT_TRUE(sent.empty());
  for (int n = 0; n < 200; ++n) pass();
  ASSERT_FALSE(sent.empty());
  for (const taken& t : sent) EXPECT_NE(t.restart, -2) << t.command;
  // The first move is the Z lift, not the scan's first rapid to X1 Y1 Z-1.
  const taken* first_move = nullptr;
  for (const taken& t : sent)
    if (t.command == 0 && first_move == nullptr) first_move = &t;
  ASSERT_NE(first_move, nullptr);
  EXPECT_EQ(first_move->x_kind, 0);
  EXPECT_EQ(restart_mode, 0);
  EXPECT_EQ(restart_scan_flag, 0);
}

TEST_F(Restart, ScanWordsStayUnpostedWhileTheExecutorIsBehind) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  store_program(program);
  arm_program_restart(block_position(3));
  // Lock step from the start: the executor takes the scanned words after the
  // read-ahead has already passed the restart block.
  for (int n = 0; n < 200; ++n) pass();
  EXPECT_EQ(restart_mode, 0);
  // M03 and M08 reach the controller once each: from the repositioning, not from the scan.
  int spindle_on = 0, coolant_on = 0;
  for (const taken& t : sent) {
    EXPECT_NE(t.restart, -2) << t.command;
    if (t.command != controller_output_on) continue;
    if (t.argument == OUTPUT_DRIVE_SPINDLE_FORWARD * 256 + 1) ++spindle_on;
    if (t.argument == OUTPUT_COOLANT_PUMP * 256 + 1) ++coolant_on;
  }
  EXPECT_EQ(spindle_on, 1);
  EXPECT_EQ(coolant_on, 1);
}

TEST_F(Restart, MachineAlreadyThereGetsOnlyTheSpindle) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  store_program(program);
  // The machine stands where the scan leaves it: X1 Y1 Z-1.
  axis_position_regs[AXIS_X][0].store(80000);
  axis_position_regs[AXIS_Y][0].store(80000);
  axis_position_regs[AXIS_Z][0].store(-80000);
  arm_program_restart(block_position(3));
  for (int i = 0; i < 6 && restart_mode == -2; ++i) run_read_ahead();
  ASSERT_EQ(restart_mode, -1);
  int moves = 0;
  for (const motion_block_rec& r : repositioning()) {
    bool axis = false;
    for (int a = 0; a < 10; ++a) axis = axis || r.kind[a] > 0;
    if (r.letter == 0 && axis) ++moves;
  }
  EXPECT_EQ(moves, 1);  // the restart block's own G01 X2.
  axis_position_regs[AXIS_X][0].store(0);
  axis_position_regs[AXIS_Y][0].store(0);
  axis_position_regs[AXIS_Z][0].store(0);
}

struct coolant_case {
  int32_t override_mode;  // setting 32
  int16_t remembered;
  int16_t output_state;   // the coolant block queued: 1 on, 0 off, -1 none
  bool alarm;
};

TEST_F(Restart, CoolantFollowsTheRememberedStateAndSetting32) {
  const coolant_case cases[] = {
      {1, 1, 1, false}, {1, 2, 0, false}, {2, 1, -1, false}, {2, 2, 0, false}, {0, 1, -1, true}, {1, 0, -1, false},
  };
  for (const coolant_case& c : cases) {
    SCOPED_TRACE(c.override_mode * 10 + c.remembered);
    reset_motion_queue();
    alarm_count = 0;
    set_setting(SETTING_COOLANT_OVERRIDE, c.override_mode);
    restart_remembered_states.coolant = c.remembered;
    restore_coolant();
    if (c.output_state < 0) {
      EXPECT_EQ(committed(), 0);
    } else {
      ASSERT_EQ(committed(), 1);
      EXPECT_EQ(motion_queue[0].value, OUTPUT_COOLANT_PUMP * 256 + c.output_state);
    }
    EXPECT_EQ(alarm_posted(ALARM_COOLANT_LOCKED_OFF), c.alarm);
  }
}

}  // namespace
