// Subprogram and macro calls on programs in the program store: M98 with L,
// GOTO inside a subprogram, M99 in a main program, the M-code and G65 macros
// and their local levels, the nesting limit, the alarms of the call words,
// and the file name of a device callee.
#include "calls_support.h"

#include "../support/fake_file_server.h"
#include "../support/ticker.h"

#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/mode_words.h"
#include "interpreter/macro_variables.h"
#include "interpreter/subprogram_calls.h"
#include "interpreter/run_tracking.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "transfer/remote_program.h"
#include "pages/operator_pages.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_mailbox.h"

namespace {

using Calls = calls_test;

// X (or Y) end points, in 0.0001 in, of the moves of a trace along an axis.
std::vector<int32_t> ends(const std::vector<motion_block_rec>& trace, int16_t axis) {
  std::vector<int32_t> out;
  for (const motion_block_rec& r : calls_test::moves(trace))
    if (r.kind[axis] > 0) out.push_back(r.target[axis]);
  return out;
}

TEST_F(Calls, M98WithL3RunsTheSubprogramThreeTimesThenGoesOn) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  load("%\nO00100\nG91 G00 Y1.\nG90\nM99\nO00001\nG00 X1.\nM98 P100 L3\nG00 X5.\nM30\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(80, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(call_stack_depth, 0);
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{10000, 20000, 30000}));
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{10000, 50000}));
  // The X5. move comes after the three passes.
  const std::vector<motion_block_rec> m = moves(trace);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_GT(m[4].kind[AXIS_X], 0);
  EXPECT_EQ(m[3].nesting_depth, 1);
}

TEST_F(Calls, AQueueResetInsideACallLeavesTheMainProgramCurrent) {
  const struct {
    const char* name;
    const char* text;
    int32_t callee;
  } rows[] = {
      {"M98", "%\nO00100\nG91 G00 Y0.01\nG90 M99\nO00001\nG00 X1.\nM98 P100 L100\nM30\n%\n", 100},
      {"G65", "%\nO09011\n#1=#1+1\nG00 Y#1\nM99\nO00001\nG00 X1.\nG65 P9011 A1. L100\nM30\n%\n", 9011},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    load(r.text);
    start(1);
    step(3);  // no executor: the read-ahead stands inside the call
    ASSERT_EQ(call_stack_depth, 1);
    ASSERT_EQ(current_program, find_program(r.callee));
    reset_motion_queue();
    EXPECT_EQ(call_stack_depth, 0);
    EXPECT_EQ(current_program, find_program(1));
    EXPECT_EQ(macro_local_level, 0);
    EXPECT_EQ(run_source_flags, 0);
  }
}

TEST_F(Calls, AGCodeMacroCallsItsProgramWithHMAndSAsArguments) {
  load("%\nO09010\nG00 X#1 Y#11\nG00 X#13 Y#19\nM99\nO00004\nG140 A2.5 H3. M4. S5.\nM30\n%\n");
  set_parameter_by_number(91, 140);  // G140 calls O09010
  reset_modal_codes();
  start(4);
  std::vector<motion_block_rec> trace;
  step(100, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{25000, 40000}));
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{30000, 50000}));
  for (const motion_block_rec& r : trace) EXPECT_FALSE(r.letter == 'M' && r.value == 4) << "M4 ran as an M code";
}

TEST_F(Calls, GotoInASubprogramStaysInIt) {
  load("%\nO00200\nGOTO50\nG00 X1.\nN50 G00 Y2.\nM99\nO00001\nM98 P200\nN50 G00 X9.\nM30\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(40, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{20000}));
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{90000}));
}

TEST_F(Calls, M97CallsALabelledBlockOfTheSameProgram) {
  load("%\nO00001\nM97 P500\nG00 X1.\nM30\nN500 G00 Y2.\nM99\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(20, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  const std::vector<motion_block_rec> m = moves(trace);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].target[AXIS_Y], 20000);
  EXPECT_EQ(m[0].nesting_depth, 1);
  EXPECT_EQ(m[1].target[AXIS_X], 10000);
  EXPECT_EQ(m[1].nesting_depth, 0);
}

TEST_F(Calls, M99InAMainProgramStartsItAgainAndCountsWithSetting118) {
  load("%\nO00001\nG00 X1.\nG00 X2.\nM99\n%\n");
  for (int32_t bump : {0, 1}) {
    SCOPED_TRACE(bump);
    reset_motion_queue();
    set_setting(SETTING_M99_BUMPS_M30_COUNTERS, bump);
    m30_counter_1 = m30_counter_2 = 0;
    start(1);
    std::vector<motion_block_rec> trace;
    step(12, &trace);  // three passes of four blocks (the O line is one)
    EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{10000, 20000, 10000, 20000, 10000, 20000}));
    EXPECT_EQ(m30_counter_1, 3 * bump);
    EXPECT_EQ(m30_counter_2, 3 * bump);
    EXPECT_EQ(run_position, program_offsets[current_program]);
  }
}

TEST_F(Calls, MCodeMacroRunsO9000WithTheCallersLocals) {
  set_parameter_by_number(first_macro_mcode_parameter, 50);
  reset_modal_codes();
  load("%\nO09000\nG00 Y7.\nM99\nO00001\nM50\nG00 X1.\nM30\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(3, &trace);
  EXPECT_EQ(call_stack_depth, 1);
  EXPECT_EQ(macro_local_level, 0);  // the caller's locals
  EXPECT_EQ(run_source_flags & (source_9000_program | source_mcode_macro), source_9000_program | source_mcode_macro);
  step(20, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{70000}));
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{10000}));
  EXPECT_EQ(run_source_flags, 0);
}

TEST_F(Calls, G65GetsANewLocalLevelThatItsM99GivesBack) {
  load("%\nO09000\nG00 Y1.\nM99\nO00001\nG65 P9000 A3.\nG00 X1.\nM30\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(2, &trace);
  EXPECT_EQ(call_stack_depth, 1);
  EXPECT_EQ(macro_local_level, 1);
  EXPECT_FLOAT_EQ(macro_local_vars[1][1], 3.0f);  // A is #1 of the new level
  step(20, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(macro_local_level, 0);
  EXPECT_EQ(call_stack_depth, 0);
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{10000}));
}

TEST_F(Calls, TwentyFirstNestedCallIsRefused) {
  load("%\nO00007\nM98 P7\n%\n");
  start(7);
  step(100, nullptr);
  EXPECT_EQ(pending_stop_code, ALARM_SUBROUTINE_NESTING);
  EXPECT_EQ(call_stack_depth, max_call_depth);
}

TEST_F(Calls, NestingLimitIsFiveForProgramsRunFromTheUsbBoard) {
  file_board_type = 4;
  fnc_active = 1;
  EXPECT_EQ(call_depth_limit(), 5);
  fnc_active = 0;
  EXPECT_EQ(call_depth_limit(), 20);
}

struct call_alarm_case {
  const char* block;
  int16_t pending;
};

TEST_F(Calls, CallWordsLeaveTheirAlarms) {
  load("%\nO00001\nN10 G00 X1.\n%\n");
  start(1);
  const call_alarm_case cases[] = {
      {"M98", ALARM_NO_P_CODE},
      {"M98 P1000.5", ALARM_INVALID_P_CODE_IN_CALL},
      {"M98 P1000", ALARM_SUBPROGRAM_NOT_IN_MEMORY},
      {"M97", ALARM_NO_P_CODE},
      {"M97 P77", ALARM_INVALID_P_CODE_IN_CALL},
      {"M99 P77", ALARM_GOTO_LINE_NOT_FOUND},
      {"G65", ALARM_NO_P_CODE},
      {"G65 P1000", ALARM_SUBPROGRAM_NOT_IN_MEMORY},
  };
  for (const call_alarm_case& c : cases) {
    SCOPED_TRACE(c.block);
    pending_stop_code = 0;
    run_position = program_offsets[current_program];
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, c.pending);
    EXPECT_EQ(call_stack_depth, 0);
  }
}

TEST_F(Calls, UndefinedMacroCodeIs330) {
  EXPECT_EQ(call_gcode_macro(150), ALARM_UNDEFINED_MACRO_CALL);
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_MACRO_CALL);
}

TEST_F(Calls, M99AtDepth0InDncIsRefused) {
  operating_mode = MODE_DNC;
  ASSERT_EQ(run("M99"), 0);
  operating_mode = MODE_MEM;
  EXPECT_EQ(pending_stop_code, ALARM_INVALID_CODE_IN_DNC);
  bool record = false;
  for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
    record = record || motion_queue[s].code == -ALARM_INVALID_CODE_IN_DNC;
  EXPECT_TRUE(record);
}

struct file_name_case {
  uint8_t firmware;      // major version in the board's answer to 'Y'
  const char* folder;    // the current file view's folder
  const char* expected;  // "" when no name may be formed
};

TEST_F(Calls, DeviceCalleeNameTakesTheViewFolderFromFirmware10) {
  const file_name_case cases[] = {
      {9, "PARTS", "O00123.NC"},
      {10, "PARTS", "PARTS/O00123.NC"},
      {12, "PARTS/", "PARTS/O00123.NC"},
      {10, "", "O00123.NC"},
      {10, "../OUT", ""},
      {10, "PARTS/../..", ""},
      {10, "/ETC", ""},
  };
  for (const file_name_case& c : cases) {
    SCOPED_TRACE(c.folder);
    {
      ticker clock;
      fake_file_server fake;
      fake.answer('8', 46);
      fake.answer('8', 46);
      fake.answer('Y', 89, {{mbox::board_id, {2, c.firmware, 1}}});
      char fv[board_version_text_size];
      format_board_version(fv);
    }
    ASSERT_EQ(file_board_version_major, c.firmware);
    char name[call_file_name_size];
    prefix_call_file_name(c.folder, "O00123.NC", name, sizeof name);
    EXPECT_STREQ(name, c.expected);
  }
}

// The file offset of a block of a program in memory, as the same program
// written to a device file: each block before it a line of its text without
// the blanks outside comments (setting 41 keeps single blanks between words),
// and CR LF.
TEST_F(Calls, DeviceOffsetOfABlockCountsTheLinesBeforeIt) {
  load("%\nO00007\nG00 X1.\n(A B)\nG01 Y2. F10.\nM30\n%\n");
  const int16_t index = find_program(7);
  ASSERT_GE(index, 0);
  int32_t blocks[5];
  int32_t at = program_offsets[index];
  for (int32_t& b : blocks) {
    b = at;
    at += program_memory[at + 1];
  }
  reset_file_programs();  // no file open: the lines count from offset 0
  struct row_rec {
    int16_t add_spaces;
    int16_t block;
    int32_t offset;
  };
  // "O00007" 6, "G00X1." 6, "(A B)" 5, "G01Y2.F10." 10; with setting 41
  // "G00 X1." 7 and "G01 Y2. F10." 12.
  const row_rec rows[] = {{0, 0, 0}, {0, 1, 8}, {0, 2, 16}, {0, 3, 23}, {0, 4, 35},
                          {1, 2, 17}, {1, 4, 38}};
  for (const row_rec& row : rows) {
    set_setting(SETTING_ADD_SPACES_RS232_OUT, row.add_spaces);
    EXPECT_EQ(device_offset_of(index, blocks[row.block]), row.offset) << row.add_spaces << " " << row.block;
  }
}

}  // namespace
