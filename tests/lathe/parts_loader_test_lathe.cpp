// The parts loader: its variables and their cells, G159-G161 and M164 as
// queued blocks and what those blocks do at run time, the door interlock
// and door waits, and the background sequence, loader axes and gripper
// rotator driven pass by pass against a played machine (axes that reach
// their targets, a rotator head that passes marks while its motor runs).
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../interpreter/moves_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/check_words.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/parts_loader.h"

namespace {

// Checks the parts loader at three depths. Variables are written and followed through their cells
// into loader_targets; program codes are parsed into queue records, compared as the four fields
// kept here, and executed one at a time; the sequence and the rotator are stepped against a played
// machine that answers their outputs. For a sequence run the command and targets must be set
// first, then T code 159 starts it, and each pass of the sequence is followed by one pass of the
// machine. The loader words, cells, axis words, alarm list and tick count are global, so tests
// that loop over rows reset what they use.
struct block_shape {
  int16_t letter, code;
  int32_t value, t;
  // Lets whole vectors of blocks be compared at once, so a missing, extra or reordered block fails
  // the same check as a wrong field.
  bool operator==(const block_shape&) const = default;
};
// Gives the test library something readable to print on a mismatch, for example T 100 159 0. The
// letter is stored as a number and must be turned back into a character.
std::ostream& operator<<(std::ostream& os, const block_shape& b) {
  return os << char(b.letter) << " " << b.code << " " << b.value << " " << b.t;
}

struct PartsLoader : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) {
      set_axis_parameter(KIND_RATIO, a, 10000);  // 1 count per 0.0001 in
      set_axis_parameter(KIND_SWITCHES, a, 0);
    }
    compute_axis_unit_scales();
    for (int32_t i = 0; i < parts_loader_cell_count; ++i) parts_loader_cells()[i] = 0;
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    pending_stop_code = 0;
    door_hold_active = 0;
    estop_pressed_word.store(0);
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_parameter_by_number(PAR_INPUT_INVERT, 0);
    // The times are kept short because the played machine advances the tick count by one a pass.
    // With 20 here a rotator that sees no mark gives up well within the 500 passes the rotator
    // tests allow.
    set_parameter_by_number(LPAR_QDX_ROTATOR_SETTLE, 3);
    set_parameter_by_number(LPAR_QDX_ROTATOR_TIME_OT, 20);
    set_parameter_by_number(LPAR_QDX_MAX_POSITIONS, 8);
    set_parameter_by_number(LPAR_QDX_GRIP_OPEN_TIME, 2);
    set_parameter_by_number(LPAR_QDX_GRIP_CLOSE_TIME, 2);
  }
  void TearDown() override {
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    // These parameters outlive the fixture object, so they go back to 0 for whatever test runs
    // next.
    for (int16_t n : {PAR_A_DOOR_OPEN_ERRTIME, PAR_INPUT_INVERT, LPAR_QDX_ROTATOR_SETTLE, LPAR_QDX_ROTATOR_TIME_OT,
                      LPAR_QDX_MAX_POSITIONS, LPAR_QDX_GRIP_OPEN_TIME, LPAR_QDX_GRIP_CLOSE_TIME})
      set_parameter_by_number(n, 0);
    door_hold_active = 0;
    loader_inside = 0;
  }

  // Parameter 57 is written whole, so the macro bit has to be repeated each time or switching the
  // safety circuit would also turn macros off.
  static void safety_circuit(bool on) { set_parameter_by_number(57, CS1_ENABLE_MACRO | (on ? CS1_SAFETY_CIRCUIT : 0)); }
  // Finds a cell by its variable number. The cells do not lie in number order: #3208 is at index 3
  // and #3203 at index 8. The number must be one of the ten listed, as any other would index past
  // the last cell.
  static int32_t& cell(int32_t number) {
    constexpr int32_t order[] = {3200, 3201, 3202, 3208, 3209, 3205, 3213, 3207, 3203, 3204};
    return parts_loader_cells()[std::find(std::begin(order), std::end(order), number) - std::begin(order)];
  }
  // Looks at the waiting records without using them up. Stepping with next_queue_slot follows the
  // ring round its end, and block end records are left out so that the expected lists hold just
  // the loader's own blocks.
  static std::vector<block_shape> queued() {
    std::vector<block_shape> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      motion_block_rec& r = motion_queue[s];
      if (r.letter != 'E') out.push_back({r.letter, r.code, r.value, t_value(r)});
    }
    return out;
  }
  // The executor reaches the next queued record (block ends skipped).
  static void execute_next() {
    int16_t s = motion_queue_read_index.load();
    while (s != motion_queue_write_index.load() && motion_queue[s].letter == 'E') s = next_queue_slot(s);
    // A fatal check inside a helper leaves just the helper, so the calling test goes on after a
    // failure here.
    ASSERT_NE(s, motion_queue_write_index.load());
    // The read index must stand on the record before the executor is called and is moved past it
    // by hand afterwards, as no executor loop runs here.
    motion_queue_read_index.store(s);
    execute_queued_word();
    motion_queue_read_index.store(next_queue_slot(s));
    // Plays the controller taking the command, so the next block finds the mailbox free. The
    // command and its parameters stay in place for the test to read.
    controller_mailbox.pending.store(0);
  }
  // Searches the whole list, so other alarms posted before or after the one asked for do not
  // matter.
  static bool posted(int16_t n) {
    for (int16_t i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};

// --- variables ---

TEST_F(PartsLoader, VariablesStoreTheirScaledCells) {
  struct row {
    int32_t number;
    float value;
    int16_t result;
    int32_t stored;  // the cell afterwards
    float read;
  };
  // Positions are held in ten-thousandths and cut off, not rounded: 1.23456 gives 12345.6 and is
  // stored as 12345, and 0.00009 gives 0.9 and is stored as 0. #3207 and #3203 are plain whole
  // numbers, so 2.9 becomes 2.
  const row rows[] = {
      {3200, 1.23456f, 1, 12345, 1.2345f},
      {3213, -2.5f, 1, -25000, -2.5f},
      {3204, 0.00009f, 1, 0, 0.0f},
      {3207, 2.9f, 1, 2, 2.0f},
      {3203, -1.0f, 0, -1, -1.0f},   // stored, but answers 0
      {3203, 7.0f, 0, 7, 7.0f},
  };
  for (const row& r : rows) {
    EXPECT_EQ(set_parts_loader_variable(r.number, r.value, 0), r.result) << r.number;
    EXPECT_EQ(cell(r.number), r.stored) << r.number;
    EXPECT_FLOAT_EQ(get_parts_loader_variable(r.number), r.read) << r.number;
  }
}

TEST_F(PartsLoader, NumbersWithoutACellStoreNothingAndReadZero) {
  // The numbers just outside the range and the holes within it. The loop afterwards goes over
  // every cell, since a wrong index could answer 0 and still have written to a neighbour.
  for (int32_t n : {3199, 3206, 3210, 3211, 3212, 3214}) {
    EXPECT_EQ(set_parts_loader_variable(n, 5.0f, 0), 0) << n;
    EXPECT_EQ(get_parts_loader_variable(n), 0.0f) << n;
  }
  for (int32_t i = 0; i < parts_loader_cell_count; ++i) EXPECT_EQ(parts_loader_cells()[i], 0) << i;
}

TEST_F(PartsLoader, AValueTooLargeForItsCellIsNotStored) {
  // Leaves 10000 in the cell, so that the refused writes below have something to destroy.
  set_parts_loader_variable(3200, 1.0f, 0);
  // 300000 times 10000 is 3000000000, above the 2147483647 a cell can hold. #3207 is not scaled,
  // so it takes 3.0e9 itself to go past the limit there, and a value that is not a number must be
  // caught apart from the size.
  EXPECT_EQ(set_parts_loader_variable(3200, 300000.0f, 0), 0);
  EXPECT_EQ(set_parts_loader_variable(3207, 3.0e9f, 0), 0);
  EXPECT_EQ(set_parts_loader_variable(3200, std::numeric_limits<float>::quiet_NaN(), 0), 0);
  EXPECT_EQ(cell(3200), 10000);
  EXPECT_EQ(cell(3207), 0);
}

TEST_F(PartsLoader, MacroVariablesReachTheCells) {
  // The macro writer answers 0 for success, while the loader's own setter answers 1 for a stored
  // value; the two results must not be mixed up.
  ASSERT_EQ(write_macro_variable(3200, 1.23456f), 0);
  ASSERT_EQ(write_macro_variable(3203, 3.0f), 0);  // #3203's 0 is not an error
  float v = 0;
  read_macro_variable(3200, &v);
  EXPECT_FLOAT_EQ(v, 1.2345f);
  EXPECT_EQ(cell(3203), 3);
}

// --- G159 ---

TEST_F(PartsLoader, G159CopiesTheCellsInTheProgrammedUnits) {
  const int32_t cells[][2] = {{3200, 12345}, {3201, 2000}, {3202, 3000}, {3208, 4000}, {3209, 5000},
                              {3205, 6000}, {3213, 7000}, {3204, 8000}, {3207, 4}, {3203, 6}};
  for (bool metric : {false, true}) {
    // The cells are filled again for each unit because loading the targets clears the command in
    // #3207.
    for (auto [n, v] : cells) cell(n) = v;
    set_metric(metric);
    load_parts_loader_targets();
    const int32_t d = metric ? 10 : 1;
    // The targets have their own order: #3213 comes first, two slots stay 0, and #3200 follows in
    // slot 3. In metric one target unit is ten cell units, and the integer division drops the last
    // digit, 12345 becoming 1234.
    const int32_t expected[10] = {7000 / d, 0, 0, 12345 / d, 2000 / d, 3000 / d, 4000 / d, 5000 / d, 6000 / d, 8000 / d};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(loader_targets[i], expected[i]) << metric << " " << i;
    EXPECT_EQ(loader_command, 4);
    EXPECT_EQ(loader_rotator_wait_position, 6);
    EXPECT_EQ(cell(3207), 0) << "the command is used once";
  }
  // Relies on the loop having ended with the metric pass, whose targets are still loaded.
  EXPECT_EQ(loader_targets[TARGET_U_PICKUP], 1234) << "#3200 1.2345 in metric feeds U as 1234";
}

TEST_F(PartsLoader, G159WhileBusyLeavesTheCommandAndTargets) {
  // The new command 2 and the new position wait in their cells while command 1 counts as running.
  // Both must still be there afterwards, so that a later G159 can pick them up.
  set_parts_loader_variable(3207, 2.0f, 0);
  set_parts_loader_variable(3200, 1.0f, 0);
  loader_busy = 1;
  loader_command = 1;
  reset_motion_queue();
  ASSERT_EQ(run("G159"), 0);
  EXPECT_EQ(cell(3207), 2);
  EXPECT_EQ(loader_command, 1);
  EXPECT_EQ(loader_targets[TARGET_U_PICKUP], 0);
  // Its block still restarts the sequence with the old command.
  EXPECT_EQ(queued(), (std::vector<block_shape>{{'T', 100, 159, 0}}));
  execute_next();
  // 101 is where command 1 begins; had the waiting command 2 been taken over, the step would be
  // 201.
  EXPECT_EQ(loader_step, 101);
}

TEST_F(PartsLoader, G159BlockStartsTheSequenceByCommand) {
  struct row {
    int16_t command, step, gripper, busy;
  };
  // Commands 1 and 4 begin at 101 and the other three at 201, while 4 and 5 select the second
  // gripper. Numbers outside 1 to 5, here 0 and 6, leave the loader idle instead of raising busy.
  const row rows[] = {{1, 101, 0, 1}, {2, 201, 0, 1}, {3, 201, 0, 1}, {4, 101, 1, 1}, {5, 201, 1, 1}, {0, 0, 0, 0}, {6, 0, 0, 0}};
  for (const row& r : rows) {
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    loader_command = r.command;
    execute_loader_t_code(159);
    EXPECT_EQ(loader_step, r.step) << r.command;
    EXPECT_EQ(loader_gripper_select, r.gripper) << r.command;
    EXPECT_EQ(loader_busy, r.busy) << r.command;
  }
}

// --- G160, G161, M164 ---

TEST_F(PartsLoader, G160AndG161QueueTheirBlocks) {
  struct row {
    bool safety;
    const char* code;
    std::vector<block_shape> blocks;
  };
  // G160 puts the door block between 160 and 162, so the loader counts as inside after the door
  // has been dealt with. The safety circuit changes which door code is used, and just with it does
  // G161 add a closing block, marked by -1.
  const std::vector<row> rows = {
      {false, "G160", {{'T', 100, 160, 0}, {'M', AUTO_DOOR_CODE, 0, 1}, {'T', 100, 162, 0}}},
      {true, "G160", {{'T', 100, 160, 0}, {'M', LOADER_DOOR_CODE, 0, 1}, {'T', 100, 162, 0}}},
      {false, "G161", {{'T', 100, 161, 0}}},
      {true, "G161", {{'T', 100, 161, 0}, {'M', LOADER_DOOR_CODE, 0, -1}}},
  };
  for (const row& r : rows) {
    // Needed for each row: with the G160 flag left from the row before, a second G160 would queue
    // nothing.
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    safety_circuit(r.safety);
    reset_motion_queue();
    ASSERT_EQ(run(r.code), 0);
    EXPECT_EQ(queued(), r.blocks) << r.code << " safety " << r.safety;
    // The flag is already up after parsing, before any of the blocks has been executed.
    EXPECT_EQ(loader_g160_active, std::string(r.code) == "G160" ? 1 : 0);
  }
}

TEST_F(PartsLoader, ASecondG160BeforeG161QueuesNothing) {
  reset_motion_queue();
  ASSERT_EQ(run("G160"), 0);
  reset_motion_queue();
  ASSERT_EQ(run("G160"), 0);
  EXPECT_TRUE(queued().empty());
  // G161 takes the flag down as it is parsed, without its block being executed, and the G160 after
  // it queues its three blocks again.
  ASSERT_EQ(run("G161"), 0);
  reset_motion_queue();
  ASSERT_EQ(run("G160"), 0);
  EXPECT_EQ(queued().size(), 3u);
}

TEST_F(PartsLoader, M164QueuesTheRotationOrStopsWithoutP) {
  reset_motion_queue();
  // The parse itself answers 0; the missing P is reported through pending_stop_code, which has to
  // be cleared by hand before the next try.
  ASSERT_EQ(run("M164"), 0);
  EXPECT_EQ(pending_stop_code, ALARM_NO_P_CODE);
  EXPECT_TRUE(queued().empty());
  pending_stop_code = 0;
  ASSERT_EQ(run("M164 P3"), 0);
  EXPECT_EQ(pending_stop_code, 0);
  // The P value travels in the t field of the record and reaches the controller as parameter 6 of
  // command 112.
  ASSERT_EQ(queued(), (std::vector<block_shape>{{'T', 100, 164, 3}}));
  execute_next();
  EXPECT_EQ(controller_mailbox.command, 112);
  EXPECT_EQ(controller_mailbox.param[6], 3);
}

// The door interlock: no fault before the G160's inside block has executed,
// then every check while the fault input stands.
TEST_F(PartsLoader, DoorInterlockWaitsForTheInsideBlock) {
  lathe_device_driver driver;
  set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, 2000);  // an automatic door is fitted
  for (bool safety : {false, true}) {
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    safety_circuit(safety);
    alarm_count = 0;
    // Both fault signals are raised before G160 is even parsed, so each 0 below comes from the
    // loader not being inside and not from a quiet input.
    driver.set_input_bank2(LINPUT2_LOADER_PAUSE, 1);             // the door fault signal
    driver.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);         // the open switch not active
    reset_motion_queue();
    ASSERT_EQ(run("G160"), 0);
    for (int i = 0; i < 2; ++i) {
      // Checked ahead of each of the first two blocks, 160 and the door block. An interlock that
      // acted on parsing alone would fail here at once.
      EXPECT_EQ(check_loader_door(), 0) << safety << " block " << i;
      execute_next();
    }
    EXPECT_EQ(check_loader_door(), 0) << "the door block has executed, the loader is not inside yet";
    EXPECT_FALSE(posted(ALARM_LOADER_DOOR_NOT_OPEN));
    execute_next();  // 162
    EXPECT_EQ(loader_inside, 1);
    // Repeated to show that the fault holds for as long as the input stands and is not reported
    // just once. It is returned in both modes, but the alarm is posted with the safety circuit
    // alone.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(check_loader_door(), -1) << safety;
    EXPECT_EQ(posted(ALARM_LOADER_DOOR_NOT_OPEN), safety);
    // The fault gone: the door open switch (safety) or the fault signal (others).
    driver.set_input_bank2(safety ? LINPUT2_TOOL_RELEASED : LINPUT2_LOADER_PAUSE, 0);
    EXPECT_EQ(check_loader_door(), 0) << safety;
    // Both signals go back to their fault level, so the 0 after G161 can come just from the loader
    // being marked outside.
    driver.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);
    driver.set_input_bank2(LINPUT2_LOADER_PAUSE, 1);
    // G161's block marks the loader outside.
    reset_motion_queue();
    ASSERT_EQ(run("G161"), 0);
    execute_next();
    EXPECT_EQ(check_loader_door(), 0) << safety;
  }
}

TEST_F(PartsLoader, DoorOpenSwitchPolarityFollowsInputInvert) {
  lathe_device_driver driver;
  safety_circuit(true);
  // Set directly, without G160, because the door is not judged until the loader is inside.
  loader_inside = 1;
  driver.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);
  // With the invert bit set, level 1 means the door is open and level 0 means it is not, the
  // reverse of the uninverted switch.
  set_parameter_by_number(PAR_INPUT_INVERT, LINV_LOADER_DOOR_OPEN);
  EXPECT_EQ(check_loader_door(), 0);
  driver.set_input_bank2(LINPUT2_TOOL_RELEASED, 0);
  EXPECT_EQ(check_loader_door(), -1);
}

TEST_F(PartsLoader, DoorBlockOpensAndClosesWithItsDeadline) {
  lathe_device_driver driver;
  safety_circuit(true);
  set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, 2000);
  reset_motion_queue();
  queue_loader_door_block(1);
  queue_loader_door_block(-1);
  // Set after queueing and before executing, because the deadline counts from the moment the door
  // block runs.
  tick_count.store(1000);
  execute_next();
  EXPECT_EQ(controller_mailbox.command, 118);
  EXPECT_EQ(read_output(LOUTPUT_LOADER_DOOR), 1);
  // The parameter is in milliseconds and a tick lasts 20 of them, so 2000 gives 100 ticks. With
  // the fixed 100 on top the deadline is tick 1200.
  EXPECT_EQ(door_open_timeout, 1000 + 2000 / 20 + 100);
  EXPECT_EQ(beep_request, -1);
  execute_next();
  EXPECT_EQ(controller_mailbox.command, 119);
  EXPECT_EQ(read_output(LOUTPUT_LOADER_DOOR), 0);
}

TEST_F(PartsLoader, DoorWaitsEndAtTheSwitchOrTheDeadline) {
  lathe_device_driver driver;
  struct row {
    // A function pointer lets the open and the closed wait go through the same checks.
    int16_t (*wait)();
    int16_t input;
    int16_t level;       // the switch's input level
    int32_t now;         // tick, the deadline at 1000
    int16_t result;
    bool alarm;
  };
  // The deadline tick itself still counts as waiting: 1000 answers 0 and 1001 ends the wait.
  // Result 1 means just that the wait is over, at the switch or by time-out, and the alarm tells
  // the two apart.
  const row rows[] = {
      {wait_loader_door_open, LINPUT2_TOOL_RELEASED, 0, 900, 1, false},    // at the switch (active low)
      {wait_loader_door_open, LINPUT2_TOOL_RELEASED, 1, 1000, 0, false},   // not yet, deadline not passed
      {wait_loader_door_open, LINPUT2_TOOL_RELEASED, 1, 1001, 1, true},    // deadline passed: 1002
      {wait_loader_door_closed, LINPUT2_LOADER_DOOR_CLOSED, 0, 900, 1, false},
      {wait_loader_door_closed, LINPUT2_LOADER_DOOR_CLOSED, 1, 999, 0, false},
      {wait_loader_door_closed, LINPUT2_LOADER_DOOR_CLOSED, 1, 1200, 1, true},
  };
  for (const row& r : rows) {
    alarm_count = 0;
    driver.set_input_bank2(r.input, r.level);
    // Set again for each row, since a wait that ends zeroes both the deadline and the beep
    // request.
    door_open_timeout = 1000;
    beep_request = -1;
    tick_count.store(r.now);
    EXPECT_EQ(r.wait(), r.result) << r.input << " " << r.now;
    EXPECT_EQ(posted(ALARM_LOADER_DOOR_TIMEOUT), r.alarm) << r.input << " " << r.now;
    EXPECT_EQ(beep_request, r.result ? 0 : -1);
    EXPECT_EQ(door_open_timeout, r.result ? 0 : 1000);
  }
}

TEST_F(PartsLoader, EmergencyStopAndResetClearTheLoaderWords) {
  loader_busy = 1;
  loader_step = 112;
  loader_g160_active = 1;
  loader_inside = 1;
  stop_parts_loader();
  EXPECT_EQ(loader_busy + loader_step + loader_g160_active + loader_inside, 0);
  rotator_position = 3;
  // The argument has three meanings: 0 or more is a position to go to, -1 carries on with the
  // movement under way, and -2 gives it up and forgets the position. A position of -1 means
  // unknown.
  EXPECT_EQ(run_rotator(-2), -1);
  EXPECT_EQ(rotator_position, -1);
}

// --- axes ---

TEST_F(PartsLoader, AnAxisWithinOneHundredCountsHasArrived) {
  struct row {
    int32_t position;
    int16_t state;
    int16_t result;
    int16_t state_after;
  };
  // Arrival needs both an idle axis and a distance of at most 100 counts from 5000. The last row
  // stands exactly on the target and still answers 0, because the axis is marked busy.
  const row rows[] = {
      {5100, 0, 1, 0},               // 100 counts short
      {4900, 0, 1, 0},
      {5101, 0, 0, AXIS_AUX_BUSY},   // 101: commanded again
      {5000, AXIS_AUX_BUSY, 0, AXIS_AUX_BUSY},  // still moving
  };
  for (const row& r : rows) {
    lathe_device_driver::set_axis_position(AXIS_W, r.position);
    axis_state_words[AXIS_W].store(r.state);
    // Cleared so that a fresh command can be told from an old target; the row at 5101 must write
    // 5000 here again.
    axis_target_counts[AXIS_W] = 0;
    EXPECT_EQ(move_loader_axis('W', 5000, 1), r.result) << r.position;
    EXPECT_EQ(axis_state_words[AXIS_W].load(), r.state_after) << r.position;
    if (r.position == 5101) EXPECT_EQ(axis_target_counts[AXIS_W], 5000);
  }
}

TEST_F(PartsLoader, MoveCommandsTheAxisOrHoldsItDuringADoorHold) {
  lathe_device_driver::set_axis_position(AXIS_U, 700);
  axis_state_words[AXIS_U].store(0);
  EXPECT_EQ(move_loader_axis('U', 2500, 0), 0);
  EXPECT_EQ(axis_target_counts[AXIS_U], 2500);
  EXPECT_EQ(axis_state_words[AXIS_U].load(), AXIS_AUX_BUSY);
  axis_state_words[AXIS_U].store(0);
  door_hold_active = -1;
  for (int16_t wait : {0, 1}) {
    axis_target_counts[AXIS_U] = 0;
    // The axis already stands at 700, which without the hold would count as arrived when waiting.
    // During the hold the target is written, but the axis is not set moving and the answer stays
    // 0, so the sequence cannot step on.
    EXPECT_EQ(move_loader_axis('U', 700, wait), 0) << wait;
    EXPECT_EQ(axis_target_counts[AXIS_U], 700) << wait;
    EXPECT_EQ(axis_state_words[AXIS_U].load(), 0) << wait;
  }
  door_hold_active = 0;
  alarm_count = 0;
  // X is not a loader axis: the call answers 0, as for an axis still on its way, and the alarm is
  // what reports the wrong letter.
  EXPECT_EQ(move_loader_axis('X', 0, 0), 0);
  EXPECT_TRUE(posted(ALARM_QDX_ILLEGAL_CODE));
}

TEST_F(PartsLoader, StopLoaderAxisBrakesOnItsRamp) {
  struct row {
    int32_t velocity, deceleration, threshold, divisor, allowance;
    int32_t stop_at;  // from position 1000
  };
  // Above the threshold of 50 the stopping distance is v x v / a / 2 plus the allowance: 200 gives
  // 2000 + 7, so the axis stops at 3007. At or below it the distance is v over the divisor, 40 / 4
  // = 10, without the allowance. 100000 with deceleration 1 would need 5000000000 counts and is
  // held to half the 32-bit maximum.
  const row rows[] = {
      {200, 10, 50, 4, 7, 1000 + 200 * 200 / 10 / 2 + 7},
      {-200, 10, 50, 4, 7, 1000 - (200 * 200 / 10 / 2 + 7)},
      {40, 10, 50, 4, 7, 1000 + 40 / 4},
      {40, 10, 50, 0, 7, 1000 + 40},                              // divisor 0 taken as 1
      {100000, 0, 50, 4, 0, 1000 + int32_t(INT32_MAX / 2)},       // deceleration 0 taken as 1, v x v in 64 bits
      {60000, 1000, 50, 4, 0, 1000 + int32_t(60000ll * 60000 / 1000 / 2)},
  };
  for (const row& r : rows) {
    lathe_device_driver::set_axis_position(AXIS_W, 1000);
    axis_velocity_regs[AXIS_W][0].store(r.velocity);
    axis_deceleration_regs[AXIS_W][0].store(r.deceleration);
    axis_slow_threshold[AXIS_W].store(r.threshold);
    axis_slow_divisor[AXIS_W].store(r.divisor);
    axis_lag_allowance[AXIS_W].store(r.allowance);
    axis_state_words[AXIS_W].store(0);
    stop_loader_axis(AXIS_W);
    EXPECT_EQ(axis_target_counts[AXIS_W], r.stop_at) << r.velocity;
    // The commanded position has to move along with the target, or the axis would still have a
    // distance left to be commanded.
    EXPECT_EQ(axis_command_position[AXIS_W].load(), r.stop_at) << r.velocity;
    EXPECT_EQ(axis_state_words[AXIS_W].load(), AXIS_AUX_BUSY);
  }
  // TearDown does not touch these drive words, so they are zeroed here; other tests would
  // otherwise inherit a speed and a ramp.
  for (auto* w : {&axis_velocity_regs[AXIS_W][0], &axis_deceleration_regs[AXIS_W][0]}) w->store(0);
  axis_slow_threshold[AXIS_W].store(0);
  axis_slow_divisor[AXIS_W].store(0);
  axis_lag_allowance[AXIS_W].store(0);
}

// --- the played machine: loader axes and the rotator head ---

// The rotator head turns one phase every pace passes while its motor runs;
// position p spans phases 4p..4p+3 and its mark reads under the first two
// of them; home is the mark of position 0.
struct played_loader {
  // Held by reference, so the driver must be declared before the played machine and outlive it.
  lathe_device_driver& driver;
  // Runs from 0 to 31, eight positions of four phases. Phase 22 is position 5 between marks: 22 /
  // 4 is 5, and the remainder 2 is past the mark.
  int32_t phase = 0;
  // Passes needed for one phase. With 1 the head moves each pass; the jog tests raise it to 8, so
  // that a position takes 32 ticks.
  int32_t pace = 1;
  int32_t passes = 0;
  bool marks_work = true;
  std::vector<int16_t> steps;  // the sequence steps in the order entered
  int16_t motor_reversals = 0;
  int16_t last_direction = 0;

  // Puts the head on the first phase of the position, where its mark reads. Tests add to phase
  // afterwards to start it elsewhere.
  void set_position(int16_t p) { phase = 4 * p; }
  void inputs() {
    // Both inputs are active low: 0 means on the mark. Home reads 0 in phases 0 and 1 alone, so
    // each home is also an ordinary mark, while with marks_work off neither input ever reads 0.
    const bool on_mark = marks_work && phase % 4 < 2;
    driver.set_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK, on_mark ? 0 : 1);
    driver.set_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME, on_mark && phase < 4 ? 0 : 1);
  }
  void pass() {
    // The lathe axis code: a positioning axis reaches its target.
    for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) {
      // Just an axis that was commanded moves, and it arrives within one pass. Clearing the busy
      // state after the position is set gives the sequence both conditions it needs for arrival.
      if (axis_state_words[a].load() != AXIS_AUX_BUSY) continue;
      lathe_device_driver::set_axis_position(a, axis_target_counts[a]);
      axis_state_words[a].store(0);
    }
    // Output B turns the head towards higher positions and output A towards lower ones.
    const int16_t direction = read_output(LOUTPUT_DEVICE_MOTOR_B) ? 1 : read_output(LOUTPUT_DEVICE_MOTOR_A) ? -1 : 0;
    if (direction != 0 && direction != last_direction) ++motor_reversals;
    last_direction = direction;
    // The 32 is added before the remainder because going back from phase 0 would otherwise give
    // -1; this way it becomes 31.
    if (++passes % pace == 0) phase = (phase + direction + 32) % 32;
    inputs();
    // Ticks advance with the passes, so settle times, gripper times and time-outs run out without
    // a real clock.
    tick_count.fetch_add(1);
  }
  // Runs the sequence until idle; the steps entered, in order.
  void run(int limit = 2000) {
    // Sets the marks for the starting phase first, as the sequence reads them before the first
    // machine pass has written any.
    inputs();
    for (int i = 0; i < limit && loader_step != 0; ++i) {
      // The step is noted before the pass that works on it, and staying in a step over several
      // passes adds it once. The pass limit ends the loop if the sequence hangs, and the missing
      // steps then show up in the comparison.
      if (steps.empty() || steps.back() != loader_step) steps.push_back(loader_step);
      run_parts_loader_sequence();
      pass();
    }
  }
};

// Both ends are included, so 101 to 123 gives 23 steps.
std::vector<int16_t> range(int16_t from, int16_t to) {
  std::vector<int16_t> out;
  for (int16_t s = from; s <= to; ++s) out.push_back(s);
  return out;
}
// The first vector is taken by value, so it can be extended without changing the caller's list.
std::vector<int16_t> join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PartsLoader, CommandsWalkTheirSteps) {
  const std::vector<int16_t> pick_up = range(101, 123);
  struct row {
    int16_t command;
    std::vector<int16_t> steps;
    int16_t gripper_opened;  // the output the first opening switched
  };
  // Command 3 runs the 201 steps and goes straight on with the 101 steps; the others run one of
  // the two. The steps do not depend on the gripper: 1 and 4 walk the same ones with different
  // outputs.
  const std::vector<row> rows = {
      {1, pick_up, LOUTPUT_LOADER_GRIPPER_1},
      {2, range(201, 217), LOUTPUT_LOADER_GRIPPER_2},
      {3, join(range(201, 217), pick_up), LOUTPUT_LOADER_GRIPPER_2},
      {4, pick_up, LOUTPUT_LOADER_GRIPPER_2},
      {5, range(201, 217), LOUTPUT_LOADER_GRIPPER_2},
  };
  for (const row& r : rows) {
    lathe_device_driver driver;
    played_loader m{driver};
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    // Must agree with the played head, which starts in phase 0. With -1 the rotator would look for
    // home before turning.
    rotator_position = 0;
    loader_command = r.command;
    loader_rotator_wait_position = 2;
    // Not 0, so that a U at home can be told from a U that has not moved at all.
    loader_targets[TARGET_U_HOME] = 100;
    loader_targets[TARGET_U_PICKUP] = 3000;
    loader_targets[TARGET_V_PICKUP] = 400;
    loader_targets[TARGET_W_PICKUP] = 9000;
    loader_targets[TARGET_U_PUTAWAY] = 6000;
    loader_targets[TARGET_W_PUTAWAY] = 8000;
    loader_targets[TARGET_W_ROTATE] = 2000;
    // Reads the command set above to choose the first step; the targets are already in place for
    // the steps that move the axes.
    execute_loader_t_code(159);
    m.run();
    EXPECT_EQ(m.steps, r.steps) << r.command;
    EXPECT_EQ(loader_busy, 0) << r.command;
    EXPECT_EQ(loader_command, 0) << r.command;
    // The pusher must end off and, by the next check, must also have been switched on during the
    // run, so a step that skipped it is noticed.
    EXPECT_EQ(read_output(LOUTPUT_BAR_EXTEND_PUSHER), 0) << r.command;
    EXPECT_NE(driver.hook_pass(LOUTPUT_BAR_EXTEND_PUSHER, 1), -1) << r.command;
    EXPECT_NE(driver.hook_pass(r.gripper_opened, 1), -1) << r.command;
    // U ends at home after a pick-up and after command 2, at the putaway after 5.
    EXPECT_EQ(axis_position_regs[AXIS_U][0].load(), r.command == 5 ? 6000 : 100) << r.command;
    EXPECT_EQ(axis_position_regs[AXIS_W][0].load(), 0) << r.command;
  }
}

TEST_F(PartsLoader, GripperPolarityFollowsItsMode) {
  struct row {
    int16_t command, raw, finish;
    int16_t output, open_level;
  };
  // Command 1 follows raw_gripper_mode and command 4 finish_gripper_mode. In either mode 1
  // reverses the output, so opening writes 0 and closing writes 1.
  const row rows[] = {{1, 0, 0, 2, 1}, {1, 1, 0, 2, 0}, {4, 0, 1, 3, 0}, {4, 0, 0, 3, 1}};
  for (const row& r : rows) {
    lathe_device_driver driver;
    played_loader m{driver};
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    rotator_position = 0;
    raw_gripper_mode = r.raw;
    finish_gripper_mode = r.finish;
    loader_command = r.command;
    execute_loader_t_code(159);
    m.run();
    // The opening (step 109) comes first, the close (113) second.
    ASSERT_GE(driver.hook_calls.size(), 2u);
    // Collects the switchings of this one output in their order. There must be exactly two, an
    // opening and a closing at the opposite level.
    std::vector<int16_t> levels;
    for (const auto& c : driver.hook_calls)
      if (c.output == r.output) levels.push_back(c.on);
    ASSERT_EQ(levels.size(), 2u) << r.command;
    EXPECT_EQ(levels[0], r.open_level) << r.command << r.raw << r.finish;
    EXPECT_EQ(levels[1], 1 - r.open_level);
  }
}

TEST_F(PartsLoader, WithVDisabledUMovesAlone) {
  for (int16_t command : {1, 2}) {
    lathe_device_driver driver;
    played_loader m{driver};
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    set_axis_parameter(KIND_SWITCHES, AXIS_V, SW_DISABLED);
    lathe_device_driver::set_axis_position(AXIS_V, 0);
    rotator_position = 0;
    loader_command = command;
    loader_targets[TARGET_U_PICKUP] = loader_targets[TARGET_U_PUTAWAY] = 3000;
    loader_targets[TARGET_V_PICKUP] = loader_targets[TARGET_V_PUTAWAY] = 400;
    axis_state_words[AXIS_V].store(AXIS_AUX_BUSY);  // a V that would never arrive
    axis_target_counts[AXIS_V] = 0;
    execute_loader_t_code(159);
    for (int i = 0; i < 6; ++i) {
      run_parts_loader_sequence();
      axis_state_words[AXIS_V].store(AXIS_AUX_BUSY);
      m.pass();
    }
    // V stays at 0 while its targets ask for 400, so a sequence that waited for it could not get
    // past the approach within these six passes. U must have arrived at 3000 on its own.
    EXPECT_GT(loader_step, command == 1 ? 104 : 204) << command;
    EXPECT_EQ(axis_target_counts[AXIS_V], 0) << "V is never commanded";
    EXPECT_EQ(axis_position_regs[AXIS_U][0].load(), 3000);
    set_axis_parameter(KIND_SWITCHES, AXIS_V, 0);
    axis_state_words[AXIS_V].store(0);
  }
}

TEST_F(PartsLoader, APauseParksAndRepeatsTheInterruptedCommand) {
  struct row {
    int16_t paused_at;
    int16_t resumes_at;
  };
  // A pause in a waiting step goes back to the step that gives the command: 112 resumes at 111 and
  // 104 at 103, because the interrupted movement has to be commanded anew. Step 109 does its own
  // work again and resumes at itself.
  const row rows[] = {{112, 111}, {109, 109}, {104, 103}, {110, 0}};  // 110 ignores the pause
  for (const row& r : rows) {
    lathe_device_driver driver;
    played_loader m{driver};
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    // Set before the pause input is used, since with the safety circuit off the same input counts
    // as the door fault in the interlock test.
    safety_circuit(true);
    rotator_position = 0;
    loader_command = 1;
    loader_targets[TARGET_W_PICKUP] = 9000;
    loader_targets[TARGET_U_PICKUP] = 3000;
    execute_loader_t_code(159);
    m.inputs();
    for (int i = 0; i < 200 && loader_step != r.paused_at; ++i) {
      run_parts_loader_sequence();
      m.pass();
    }
    ASSERT_EQ(loader_step, r.paused_at);
    if (r.paused_at == 112) axis_state_words[AXIS_W].store(AXIS_AUX_BUSY);  // W still on its way
    driver.set_input_bank2(LINPUT2_LOADER_PAUSE, 1);
    run_parts_loader_sequence();
    if (r.resumes_at == 0) {
      EXPECT_NE(loader_step, LOADER_STEP_PAUSE) << r.paused_at;
      // Released before the next row, which would otherwise begin its sequence with the pause
      // already standing.
      driver.set_input_bank2(LINPUT2_LOADER_PAUSE, 0);
      continue;
    }
    EXPECT_EQ(loader_step, LOADER_STEP_PAUSE) << r.paused_at;
    // Several passes with the input still up, to show that the pause lasts as long as the input
    // and does not end by itself.
    for (int i = 0; i < 3; ++i) run_parts_loader_sequence();
    EXPECT_EQ(loader_step, LOADER_STEP_PAUSE) << r.paused_at;
    driver.set_input_bank2(LINPUT2_LOADER_PAUSE, 0);
    run_parts_loader_sequence();
    EXPECT_EQ(loader_step, r.resumes_at) << r.paused_at;
    if (r.paused_at == 112) {
      axis_state_words[AXIS_W].store(0);
      // Wiped so that the 9000 seen afterwards must come from step 111 commanding W again.
      axis_target_counts[AXIS_W] = 0;
      run_parts_loader_sequence();  // 111 commands W again
      EXPECT_EQ(axis_target_counts[AXIS_W], 9000);
      EXPECT_EQ(loader_step, 112);
    }
  }
}

TEST_F(PartsLoader, NothingRunsDuringAnEmergencyStop) {
  loader_command = 1;
  execute_loader_t_code(159);
  estop_pressed_word.store(-1);
  run_parts_loader_sequence();
  // The stop freezes the step without clearing it, so the sequence goes on from 101 once the stop
  // is gone. Clearing the words is left to stop_parts_loader.
  EXPECT_EQ(loader_step, 101);
  estop_pressed_word.store(0);
  run_parts_loader_sequence();
  EXPECT_EQ(loader_step, 102);
}

// --- rotator ---

TEST_F(PartsLoader, RotatorStepsMarkByMarkToItsTarget) {
  struct row {
    int16_t from, to;
    int16_t marks;   // marks passed
    int16_t direction;
  };
  // The head takes the shorter way: 6 to 4 is two marks back, not six forward. 0 to 4 is four
  // marks either way and goes forward. Asked for the position it already has, it does not turn.
  const row rows[] = {{6, 4, 2, -1}, {0, 4, 4, 1}, {3, 3, 0, 0}};
  for (const row& r : rows) {
    lathe_device_driver driver;
    played_loader m{driver};
    m.set_position(r.from);
    m.inputs();
    rotator_position = r.from;
    // The first call names the target, later ones pass -1 to carry on. 0 means still turning, 1
    // arrived, and a negative result is an alarm number.
    int16_t result = run_rotator(r.to);
    int32_t passes = 0;
    int16_t marks = 0;
    int16_t last = rotator_position;
    while (result == 0 && passes < 500) {
      m.pass();
      result = run_rotator(-1);
      // The position changes by one at each mark, so counting its changes counts the marks passed.
      if (rotator_position != last) ++marks;
      last = rotator_position;
      ++passes;
    }
    EXPECT_EQ(result, 1) << r.from << "->" << r.to;
    EXPECT_EQ(rotator_position, r.to);
    EXPECT_EQ(marks, r.marks);
    // Compares the counted position with where the head really stands, as a miscount could still
    // end on the right number.
    EXPECT_EQ(m.phase / 4, r.to);
    EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_A) + read_output(LOUTPUT_DEVICE_MOTOR_B), 0);
    if (r.direction < 0) EXPECT_NE(driver.hook_pass(LOUTPUT_DEVICE_MOTOR_A, 1), -1);
    if (r.direction > 0) EXPECT_NE(driver.hook_pass(LOUTPUT_DEVICE_MOTOR_B, 1), -1);
  }
}

TEST_F(PartsLoader, ALostRotatorFindsHomeFirst) {
  lathe_device_driver driver;
  played_loader m{driver};
  m.set_position(5);
  m.phase += 2;  // between marks
  m.inputs();
  rotator_position = -1;
  int16_t result = run_rotator(2);
  // With the position unknown the home search comes first. The target 2 is remembered meanwhile,
  // since the later calls pass -1 and the head still ends there.
  EXPECT_EQ(rotator_state, 101);
  for (int i = 0; i < 500 && result == 0; ++i) {
    m.pass();
    result = run_rotator(-1);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rotator_position, 2);
  EXPECT_EQ(m.phase / 4, 2);
}

TEST_F(PartsLoader, RotatorFailuresStopTheMotor) {
  struct row {
    bool marks_work;
    int32_t max_positions;
    int16_t position_after;
  };
  // No mark ever: the time-out loses the position. Marks but no home within
  // the allowed positions: the count stands where it ran out.
  const row rows[] = {{false, 8, -1}, {true, 1, -4}};
  for (const row& r : rows) {
    lathe_device_driver driver;
    played_loader m{driver};
    set_parameter_by_number(LPAR_QDX_MAX_POSITIONS, r.max_positions);
    m.marks_work = r.marks_work;
    m.set_position(6);
    m.phase += 1;
    m.inputs();
    // A rotator whose home never reads 0.
    rotator_position = -1;
    int16_t result = run_rotator(0);
    for (int i = 0; i < 500 && result == 0; ++i) {
      m.pass();
      // Done after the machine pass, which has just written the home input and would undo it. The
      // marks keep coming, so the failure is by position count and not by time.
      if (r.marks_work) driver.set_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME, 1);
      result = run_rotator(-1);
    }
    EXPECT_EQ(result, -ALARM_QDX_GRIPPER_TIMEOUT) << r.marks_work;
    // With no marks the position is back at -1; with marks the count has run down from -1 to -4.
    // Both are negative and thus not a known position.
    EXPECT_EQ(rotator_position, r.position_after) << r.marks_work;
    EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_A) + read_output(LOUTPUT_DEVICE_MOTOR_B), 0);
  }
}

TEST_F(PartsLoader, AFailedRotationLetsTheSequenceGoOn) {
  lathe_device_driver driver;
  played_loader m{driver};
  // Without marks the rotation steps must run into the time-out, and the sequence has to take the
  // failed result as an end of the rotation rather than wait on.
  m.marks_work = false;
  m.set_position(3);
  m.phase += 1;
  reset_parts_loader_words();
  reset_parts_loader_sequence_words();
  rotator_position = 3;
  loader_command = 1;
  execute_loader_t_code(159);
  m.run();
  // The same list of steps as a run without trouble, so the failure neither skips nor repeats a
  // step.
  EXPECT_EQ(m.steps, range(101, 123));
  EXPECT_EQ(loader_busy, 0);
  EXPECT_EQ(alarm_count, 0) << "the sequence does not post 461";
}

// --- rotate-key jog ---

TEST_F(PartsLoader, RotateKeyFindsHomeThenTheNextMark) {
  lathe_device_driver driver;
  played_loader m{driver};
  m.pace = 8;  // a mark takes longer to pass than the jog's third of a second
  m.set_position(5);
  m.phase += 2;
  m.inputs();
  tick_count.store(5000);
  rotator_position = -1;
  write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 1);  // the set-up screen's rotate key
  // State 2 looks for home first and then for the next mark; state 1, used when the position is
  // known, looks for the next mark alone. 0 means the jog is over.
  rotator_jog_state = 2;
  // 50 / 3 is 16 in whole ticks, a third of a second at 50 ticks a second.
  rotator_jog_deadline = tick_count.load() + 50 / 3;
  for (int i = 0; i < 200 && rotator_jog_state != 0; ++i) {
    run_rotator_jog();
    m.pass();
  }
  EXPECT_EQ(rotator_jog_state, 0);
  // Home is position 0 and the jog runs on to the mark after it, hence 1. The played head must
  // agree.
  EXPECT_EQ(rotator_position, 1);
  EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_B), 0);
  EXPECT_EQ(m.phase / 4, 1);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(PartsLoader, RotateKeyIndexWrapsPastSeven) {
  lathe_device_driver driver;
  played_loader m{driver};
  m.pace = 8;
  m.set_position(7);
  m.inputs();
  rotator_position = 7;
  tick_count.store(100);
  write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 1);
  rotator_jog_state = 1;
  rotator_jog_deadline = tick_count.load() + 50 / 3;
  for (int i = 0; i < 200 && rotator_jog_state != 0; ++i) {
    run_rotator_jog();
    m.pass();
  }
  // From 7 the next mark would be 8, which is position 0 again on a head with eight places.
  EXPECT_EQ(rotator_position, 0);
}

TEST_F(PartsLoader, RotateKeyTimesOutWhenTheInputsNeverChange) {
  for (int16_t jog : {1, 2}) {
    lathe_device_driver driver;
    // Both inputs are held off their marks for the whole run. No played machine is used, so the
    // loop advances the ticks itself.
    driver.set_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK, 1);
    driver.set_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME, 1);
    alarm_count = 0;
    tick_count.store(100);
    rotator_position = jog == 1 ? 3 : -1;
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 1);
    rotator_jog_state = jog;
    rotator_jog_deadline = tick_count.load() + 50 / 3;
    int32_t passes = 0;
    for (; passes < 1000 && rotator_jog_state != 0; ++passes) {
      run_rotator_jog();
      tick_count.fetch_add(1);
    }
    EXPECT_EQ(rotator_jog_state, 0) << jog;
    // Starting at tick 100 the deadline is 116 and the time-out adds 20, so 136 is still allowed
    // and 137 ends the jog. That is the 38th pass, 16 + 20 + 2.
    EXPECT_EQ(passes, 50 / 3 + 20 + 2) << jog;  // the first tick more than QDX ROTATOR TIME OT past the deadline
    EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_B), 0) << jog;
    // Jog 1 started from the known position 3, but after a time-out the head may stand anywhere,
    // so the position is given up. Unlike the automatic sequence, the jog posts the alarm itself.
    EXPECT_EQ(rotator_position, -1) << jog;
    EXPECT_TRUE(posted(ALARM_QDX_GRIPPER_TIMEOUT)) << jog;
  }
}

TEST(PartsLoaderLayout, CellsSitNextToGridOperations) {
  // The cells live in the stored image four bytes after the grid word. Moving either one would
  // make values saved under the old layout read back from the wrong place, and the next two checks
  // tie the accessors to the same offsets.
  EXPECT_EQ(bbu::parts_loader_cells, bbu::grid_operations + 4);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&grid_operations()), bbu_image + bbu::grid_operations);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(parts_loader_cells()), bbu_image + bbu::parts_loader_cells);
}

}  // namespace
