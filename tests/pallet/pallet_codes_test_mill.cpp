// The pallet M codes as the read-ahead turns them into records, the pallet
// schedule's load order, names and macro variables, and the run-time M48
// and M49.
#include "../interpreter/moves_support.h"

#include <cstring>

#include "emulator/memory_images.h"
#include "executive/alarm_numbers.h"
#include "executive/input_line.h"
#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/run_words.h"
#include "interpreter/subprogram_calls.h"
#include "pallet/pallet_changer.h"

namespace {

// On the type 2 changer a pallet step travels as an M record with this code: the step number is in
// value, the device code in radius and the argument in length_2. The rotary and lift-frame tests
// further down look for code 50 instead, with the step in radius.
constexpr int16_t APC_STEP_BLOCK = 144;

struct PalletCodes : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    install_english();
    clear_pallet_tables();
    configure(2, 2);
  }
  // Changer type and pallets, as parameters and the location table.
  static void configure(int32_t type, int32_t pallets) {
    parameter(PAR_PALLET_CHANGER_TYPE, type);
    parameter(PAR_NUMBER_OF_PALLETS, pallets);
    parameter(PAR_PAL_POOL_PALLETS, 0);
    init_pallet_location_table();
  }
  // Load, unload and safe positions of pallets 1-4 all set.
  static void set_positions() {
    // The positions are made nonzero because a setting 121 left at 0 makes M14 P1 post an alarm
    // instead of moving. The values also differ from each other: setting 121 holds 20121, setting
    // 146 holds 30146.
    for (int16_t s = 121; s <= 129; ++s) setting(s, 20000 + s);
    for (int16_t s = 146; s <= 154; ++s) setting(s, 30000 + s);
  }
  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(motion_queue[s]);
    return out;
  }
  static int16_t queued_alarm() {
    // An alarm record carries its number negated in code. Codes of -100 and below are the number
    // itself, so -613 gives 613; the ones nearer 0 are offset by 300, so -13 gives 300 + 13 = 313.
    // The first alarm record found decides, and 0 means there is none.
    for (const motion_block_rec& r : records())
      if (r.code < 0) return r.code <= -100 ? int16_t(-r.code) : int16_t(300 - r.code);
    return 0;
  }
  static int count_steps(int32_t step) {
    int n = 0;
    for (const motion_block_rec& r : records())
      if (r.letter == 'M' && r.code == APC_STEP_BLOCK && r.value == step) ++n;
    return n;
  }
  static int moves() {
    int n = 0;
    for (const motion_block_rec& r : records())
      if (r.letter == 0 && (r.code == 0 || r.code == 1)) ++n;
    return n;
  }
};

// --- M14, M15, M17, M18, M50, M90 ---

TEST_F(PalletCodes, MCodesQueueTheirBlocksOrAlarms) {
  struct row {
    int32_t type, pallets;
    bool positions;
    const char* block;
    int16_t alarm_block;  // the alarm record queued, 0 none
    int16_t posted;       // the alarm posted at once, 0 none
    int records;          // records queued, -1 not checked
  } rows[] = {
      {2, 2, false, "M14 P1", 0, ALARM_APC_POSITION_AT_ZERO, 0},  // setting 121 at 0: nothing moves
      {2, 4, true, "M15 P5", ALARM_APC_INVALID_P_CODE, 0, 1},
      {2, 4, true, "M14 P1.0", ALARM_APC_INVALID_P_CODE, 0, 1},
      {2, 2, true, "M14", ALARM_APC_NO_P_CODE, 0, 1},
      {3, 2, true, "M14 P1", ALARM_UNDEFINED_M_CODE, 0, 1},
      {3, 2, true, "M90", 0, 0, 0},
      {1, 2, true, "M50", ALARM_UNDEFINED_M_CODE, 0, 1},
      {1, 2, true, "M17", ALARM_UNDEFINED_M_CODE, 0, 1},
      {2, 2, true, "M14 P2", 0, 0, 2},  // the Z retract and the table move
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    // SetUp is repeated for each row so that records and alarms of the row before do not count. It
    // has to come before configure, since it sets the changer back to type 2 with two pallets.
    SetUp();
    configure(r.type, r.pallets);
    if (r.positions) set_positions();
    ASSERT_EQ(run(r.block), 0);
    EXPECT_EQ(queued_alarm(), r.alarm_block);
    if (r.posted) EXPECT_TRUE(alarm_posted(r.posted));
    else EXPECT_EQ(alarm_count, 0);
    if (r.records >= 0) EXPECT_EQ(int(records().size()), r.records);
  }
}

TEST_F(PalletCodes, M14MovesTheTableToTheLoadPositionInMachineCoordinates) {
  set_positions();
  ASSERT_EQ(run("M14 P2"), 0);
  const auto rs = records();
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[1].code, 1);  // a feed move of X and Y
  EXPECT_EQ(moves(), 2);
}

TEST_F(PalletCodes, M50InCutterCompensationQueuesOnly613) {
  set_positions();
  // The modal code is written directly, so no compensation block adds records of its own to the
  // queue.
  modal_codes[GROUP_CUTTER_COMP] = 41;
  ASSERT_EQ(run("M50"), 0);
  EXPECT_EQ(queued_alarm(), ALARM_COMMAND_IN_CUTTER_COMP);
  EXPECT_EQ(count_steps(250), 0);
  EXPECT_EQ(count_steps(251), 0);
}

TEST_F(PalletCodes, AType2ChangeQueuesItsStepsBetweenTheFlagBlocks) {
  set_positions();
  ASSERT_EQ(run("M50"), 0);
  EXPECT_EQ(count_steps(260), 1);
  EXPECT_EQ(count_steps(250), 1);
  EXPECT_EQ(count_steps(251), 17);
  // Step 260, step 250, the flag block that sets 0x20, seventeen 251, the flag block that clears.
  const auto rs = records();
  // The variable first keeps the first match and the other three the last, so the checks below
  // span the whole change. With first at 5, the set block is at 7, the last step 251 at 7 + 17 =
  // 24 and the clear block at 25.
  int first = -1, set_flag = -1, clear_flag = -1, last = -1;
  for (int i = 0; i < int(rs.size()); ++i) {
    if (rs[i].code == APC_STEP_BLOCK && rs[i].value == 260 && first < 0) first = i;
    if (rs[i].letter == 'T' && rs[i].kind[0] == 1 && rs[i].kind[1] == 0x20) set_flag = i;
    // 0xFFDB is the complement of 0x24, so as a mask it clears the 0x20 set before the steps, and
    // 0x04 with it. The cast matters: a signed sixteen-bit field holds this pattern as -37 and
    // would never equal the plain literal 65499.
    if (rs[i].letter == 'T' && rs[i].kind[0] == 0 && rs[i].kind[1] == int16_t(0xFFDB)) clear_flag = i;
    if (rs[i].code == APC_STEP_BLOCK && rs[i].value == 251) last = i;
  }
  ASSERT_GE(first, 0);
  EXPECT_EQ(rs[first + 1].value, 250);
  EXPECT_EQ(set_flag, first + 2);
  EXPECT_EQ(last, set_flag + 17);
  EXPECT_EQ(clear_flag, last + 1);
}

TEST_F(PalletCodes, M50PicksThePalletOrUnloadsOnly) {
  set_positions();
  struct row {
    const char* block;
    int16_t device_code;
    int32_t argument;
  } rows[] = {{"M50", 50, -1}, {"M50 P0", 90, 0}, {"M50 P2", 50, 2}, {"M50 P3", 50, -1}, {"M90", 90, -1}};
  // The device code tells a change from an unload: P0 turns M50 into the 90 of M90, with argument
  // 0 where M90 has -1. P3 lies beyond the two pallets and gives the same step as no P at all,
  // where -1 names no pallet.
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    reset_motion_queue();
    ASSERT_EQ(run(r.block), 0);
    bool found = false;
    for (const motion_block_rec& b : records())
      if (b.code == APC_STEP_BLOCK && b.value == 250) {
        found = true;
        EXPECT_EQ(b.radius, r.device_code);
        EXPECT_EQ(b.length_2, r.argument);
      }
    EXPECT_TRUE(found);
  }
}

// --- the schedule ---

TEST_F(PalletCodes, LoadOrderKeepsARunWithoutGaps) {
  configure(2, 4);
  struct row {
    // Entry i is the place of pallet i + 1 in the order, and 0 means not in it. In the first row
    // pallet 3 enters at place 1, so places 1, 2 and 3 move to 2, 3 and 4. In the second, pallet 1
    // leaves place 2, so 3 and 4 close up to 2 and 3 while place 1 stays.
    int16_t before[4];
    int16_t index;
    int32_t order;
    int16_t after[4];
  } rows[] = {
      {{1, 2, 0, 3}, 2, 1, {2, 3, 1, 4}},
      {{2, 3, 1, 4}, 0, 0, {0, 2, 1, 3}},
      {{1, 2, 0, 0}, 3, 6, {1, 2, 0, 3}},   // beyond the end: last
      {{1, 2, 3, 0}, 2, 1, {2, 3, 1, 0}},   // from 3 to 1: the others keep their sequence
      {{1, 2, 3, 0}, 1, 2, {1, 2, 3, 0}},   // the same order: no change
      {{1, 2, 3, 0}, 0, -4, {0, 1, 2, 0}},  // below 0 (a macro variable): out of the order
  };
  for (const row& r : rows) {
    for (int i = 0; i < 4; ++i) pallet_order[i] = r.before[i];
    set_pallet_order(r.index, r.order);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pallet_order[i], r.after[i]) << "pallet " << i + 1 << " order " << r.order;
  }
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(PalletCodes, LoadOrderRefusesPalletsOutsideTheSchedule) {
  configure(2, 4);
  // Index 4 is pallet 5, past the four configured. With eight pallets, index 6 passes that count
  // but not the six schedule entries, hence the other alarm; the loop at the end checks that
  // neither call wrote an order.
  set_pallet_order(4, 1);
  EXPECT_TRUE(alarm_posted(ALARM_APC_NEGATIVE_PRIORITY_INDEX));
  configure(2, 8);  // more pallets than the six entries
  set_pallet_order(6, 1);
  EXPECT_TRUE(alarm_posted(ALARM_APC_INVALID_NUMBER_OF_PALLETS));
  for (int i = 0; i < MAX_SCHEDULE_PALLETS; ++i) EXPECT_EQ(pallet_order[i], 0);
}

TEST_F(PalletCodes, OperatorStatusNamesAreCutAndPadded) {
  struct row {
    int16_t code;
    const char* typed;
    const char* name;
  } rows[] = {
      {4, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMN"},
      {5, "ABC", "ABC           "},
      {2, "XYZ", "LOADED        "},  // a permanent status is refused
  };
  for (const row& r : rows) {
    // The name is taken from the shared input line and its separate length word, so both have to
    // be set. Twenty letters are cut to 14, and ABC is filled up with 11 blanks.
    std::strcpy(input_line, r.typed);
    input_line_length = int16_t(std::strlen(r.typed));
    rename_pallet_status(r.code);
    EXPECT_STREQ(pallet_status_names[r.code], r.name);
  }
  reset_pallet_status_name(4);
  EXPECT_STREQ(pallet_status_names[4], "USER          ");
  init_pallet_schedule(1);
  EXPECT_STREQ(pallet_status_names[5], "USER          ");
}

TEST_F(PalletCodes, MacroVariablesReadAndWriteTheSchedule) {
  configure(2, 4);
  struct row {
    int32_t n, value;
    int16_t* word;
    int32_t* word32;
  } rows[] = {
      {7501, 1, &pallet_order[0], nullptr}, {7603, 7, &pallet_status[2], nullptr},
      {7706, 123, nullptr, &pallet_program[5]}, {7804, 42, &pallet_usage[3], nullptr},
  };
  // The hundreds choose the table and the last digits the pallet, counted from 1: 7603 is the
  // status of pallet 3, entry 2. 7706 works with four pallets configured, so the six schedule
  // entries set the limit and not the pallet count; 7507 would be a seventh pallet and fails, as
  // does 7900.
  for (const row& r : rows) {
    ASSERT_EQ(write_pallet_variable(r.n, r.value), 0) << r.n;
    EXPECT_EQ(r.word ? int32_t(*r.word) : *r.word32, r.value) << r.n;
    float v = -1;
    ASSERT_EQ(read_pallet_variable(r.n, &v), 0);
    EXPECT_EQ(v, float(r.value));
  }
  float v;
  EXPECT_EQ(read_pallet_variable(7507, &v), -1);
  EXPECT_EQ(read_pallet_variable(7900, &v), -1);
}

TEST_F(PalletCodes, TheScheduleLivesInTheBatteryImageByteForByte) {
  configure(2, 4);
  pallet_order[1] = 1;
  pallet_program[1] = 123;
  pallet_status[1] = PALLET_STATUS_SCHEDULED;
  current_pallet = 3;
  std::memcpy(input_line, "FIXTURE A", 10);
  input_line_length = 9;
  rename_pallet_status(7);
  // Stored little-endian at the pinned offsets, as a saved image holds them.
  EXPECT_EQ(bbu_image[bbu::pallet_status_name_count], 30);
  EXPECT_EQ(bbu_image[bbu::current_pallet], 3);
  // Order entries take two bytes and program entries four, so + 2 and + 4 reach pallet 2, and 123
  // fits in the low byte. Names take 15 bytes, 14 characters and the closing zero, which the
  // comparison below includes.
  EXPECT_EQ(bbu_image[bbu::pallet_order + 2], 1);
  EXPECT_EQ(bbu_image[bbu::pallet_program + 4], 123);
  EXPECT_EQ(std::memcmp(bbu_image + bbu::pallet_status_names + 7 * 15, "FIXTURE A     ", 15), 0);
}

TEST_F(PalletCodes, AnOldImageGetsTheDefaultScheduleAtPowerUp) {
  std::memset(bbu_image + bbu::pallet_schedule_data, 0, 516);
  init_pallet_run_state();
  EXPECT_EQ(pallet_status_name_count, 30);
  EXPECT_STREQ(pallet_status_names[0], "UNSCHEDULED   ");
  // A schedule already written is kept.
  pallet_order[0] = 1;
  init_pallet_run_state();
  EXPECT_EQ(pallet_order[0], 1);
}

// --- run-time M48 and M49 ---

TEST_F(PalletCodes, M48ChecksTheProgramTheScheduleLists) {
  configure(2, 2);
  struct row {
    int16_t at_machine;
    int32_t listed, depth, running;
    int16_t alarm;
  } rows[] = {
      {2, 123, 1, 123, 0},
      {2, 124, 1, 123, ALARM_APC_PROGRAM_CONFLICT},
      {2, 0, 1, 123, ALARM_APC_PROGRAM_NOT_LISTED},
      {2, 123, 2, 123, ALARM_APC_ILLEGAL_NESTING},
      {0, 123, 1, 123, ALARM_APC_PAL_NUM_CONFLICT},
  };
  for (const row& r : rows) {
    reset_alarm_words();
    // The listing in pallet_program[1] belongs to pallet 2, so it counts only in the rows that
    // have 2 at the machine. The record is written straight into the slot at the read index,
    // without the interpreter: value carries the nesting depth and length_2 the running program.
    current_pallet = r.at_machine;
    pallet_program[1] = r.listed;
    const int16_t slot = motion_queue_read_index.load();
    motion_queue[slot] = motion_block_rec{};
    motion_queue[slot].letter = 'M';
    motion_queue[slot].code = 48;
    motion_queue[slot].value = r.depth;
    motion_queue[slot].length_2 = r.running;
    execute_m_block(48);
    if (r.alarm) EXPECT_TRUE(alarm_posted(r.alarm)) << r.alarm;
    else EXPECT_EQ(alarm_count, 0);
  }
}

TEST_F(PalletCodes, M49SetsTheStatusOfAPalletOrTheOneOnTheMachine) {
  configure(2, 4);
  current_pallet = 3;
  struct row {
    int32_t index;
    int32_t status;
    int16_t pallet;  // whose status changes
  } rows[] = {{1, 5, 2}, {-1, 7, 3}};
  // The record's index counts from 0, so 1 changes pallet 2, while -1 stands for the pallet on the
  // machine, here 3. Index 6 below would be a seventh pallet.
  for (const row& r : rows) {
    const int16_t slot = motion_queue_read_index.load();
    motion_queue[slot] = motion_block_rec{};
    motion_queue[slot].value = r.index;
    motion_queue[slot].length_2 = r.status;
    execute_m_block(49);
    EXPECT_EQ(pallet_status[r.pallet - 1], r.status);
  }
  // A pallet past the six schedule entries is refused.
  const int16_t slot = motion_queue_read_index.load();
  motion_queue[slot].value = 6;
  execute_m_block(49);
  EXPECT_TRUE(alarm_posted(ALARM_APC_INVALID_NUMBER_OF_PALLETS));
}

// --- the rotary changer's M50 ---

TEST_F(PalletCodes, ARotaryM50QueuesItsPalletStepsOrRefusesAVisibleAxis) {
  configure(3, 4);
  parameter(PAR_PALLET_CHANGER_AXIS, 3);
  const int32_t switches = axis_switches(3);
  // A pallet axis the program can move is refused.
  set_axis_parameter(KIND_SWITCHES, 3, switches & ~SW_INVIS_AXIS);
  ASSERT_EQ(run("M50 P2"), 0);
  EXPECT_EQ(queued_alarm(), ALARM_APC_AXIS_VISIBLE);
  EXPECT_EQ(int(records().size()), 1);
  set_axis_parameter(KIND_SWITCHES, 3, switches | SW_INVIS_AXIS);
  struct row {
    const char* block;
    int16_t alarm_block;
    std::vector<std::pair<int32_t, int32_t>> steps;  // (step, argument) of the pallet step blocks
  } rows[] = {
      {"M50 P2", 0, {{200, 2}, {400, 2}, {100, 0}}},
      {"M50", 0, {{300, -1}, {200, -1}, {400, -1}, {100, 0}}},
      {"M50 P5", ALARM_APC_INVALID_P_CODE, {{300, -1}, {200, -1}, {400, -1}, {100, 0}}},
  };
  // A named pallet goes straight to step 200; without P, step 300 comes first and -1 is passed on.
  // P5 exceeds the four pallets, yet its alarm record is queued together with the full steps of a
  // plain M50.
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    reset_motion_queue();
    ASSERT_EQ(run(r.block), 0);
    EXPECT_EQ(queued_alarm(), r.alarm_block);
    std::vector<std::pair<int32_t, int32_t>> steps;
    for (const motion_block_rec& b : records())
      if (b.letter == 'M' && b.code == 50) steps.push_back({b.radius, b.length_2});
    EXPECT_EQ(steps, r.steps);
  }
  // M90 does nothing on the rotary changer.
  reset_motion_queue();
  ASSERT_EQ(run("M90"), 0);
  EXPECT_EQ(int(records().size()), 0);
  set_axis_parameter(KIND_SWITCHES, 3, switches);
}

// --- the lift-frame changer's M50 and zero return ---

TEST_F(PalletCodes, LiftFrameChangeAndZeroReturnQueueTheirGoldenSteps) {
  configure(4, 2);
  parameter(PAR_PALLET_CHANGER_AXIS, 3);
  const int32_t switches = axis_switches(3);
  set_axis_parameter(KIND_SWITCHES, 3, switches | SW_INVIS_AXIS);
  auto steps = [] {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const motion_block_rec& b : records())
      if (b.letter == 'M' && b.code == 50) out.push_back({b.radius, b.length_2});
    return out;
  };
  // Pallet 1 at the machine (the frame axis at 0).
  struct row {
    const char* block;
    std::vector<std::pair<int32_t, int32_t>> steps;
  } rows[] = {
      {"M50 P2", {{200, 0}, {100, 0}, {400, 0}, {500, 0}, {700, 2}, {600, 0}, {300, 0}}},
      {"M50", {{200, 0}, {800, -1}, {100, 0}, {400, 0}, {500, 0}, {700, -1}, {600, 0}, {300, 0}}},
      {"M50 P1", {}},  // already at the machine: only coolant and spindle blocks
  };
  // Queuing a change moves nothing, so pallet 1 is still at the machine in each row and M50 P1
  // finds nothing to change. Without P, step 800 is added after 200 and the turn at 700 gets -1
  // instead of a pallet number.
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    reset_motion_queue();
    ASSERT_EQ(run(r.block), 0);
    EXPECT_EQ(queued_alarm(), 0);
    EXPECT_EQ(steps(), r.steps);
  }
  reset_motion_queue();
  queue_lift_frame_home();
  // The zero return puts a step 900 before each of 400, 500 and 3000, and 3000 stands where a
  // change has its turn at 700; the same 600 and 300 close both.
  const std::vector<std::pair<int32_t, int32_t>> home = {{900, 0}, {400, 0}, {900, 0}, {500, 0},
                                                          {900, 0}, {3000, 0}, {600, 0}, {300, 0}};
  EXPECT_EQ(steps(), home);
  // A change left open refuses the next one.
  reset_motion_queue();
  pallet_change_incomplete = 1;
  ASSERT_EQ(run("M50 P2"), 0);
  EXPECT_EQ(queued_alarm(), ALARM_APC_INCOMPLETE_CHANGE);
  EXPECT_EQ(int(records().size()), 1);
  pallet_change_incomplete = 0;
  set_axis_parameter(KIND_SWITCHES, 3, switches);
}

}  // namespace
