// The LATHE's subprogram calls: M98, M97, G65 and M99 through a running
// program, their alarms, and the LATHE's own callee rules (M98 looks in
// memory first even while the USB device runs programs; an M-code alias
// takes only a program of the directory).
#include "calls_support.h"

#include "executive/alarm_numbers.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/subprogram_calls.h"
#include "transfer/file_board.h"
#include "transfer/remote_program.h"

namespace {

using LatheCalls = calls_test;

struct run_case {
  const char* name;
  const char* text;     // programs; the run starts at O00001
  int16_t stop;         // pending_stop_code once the read-ahead has stopped
  int16_t depth;        // call_stack_depth then
  std::vector<int32_t> x_ends;  // X end points of the moves, 0.0001 in
};

TEST_F(LatheCalls, CallsReturnsAndTheirAlarmsInARunningProgram) {
  const run_case cases[] = {
      {"M98, M97, G65 and M99 return",
       "%\nO00100\nG00 X2.\nM99\nO09010\nG00 X#1\nM99\nO00001\nG00 X1.\nM98 P100\nM97 P50\nG65 P9010 A4.\n"
       "G00 X5.\nM30\nN50 G00 X3.\nM99\n%\n",
       STOP_NORMAL, 0, {10000, 20000, 30000, 40000, 50000}},
      {"M98 to a missing program", "%\nO00001\nG00 X1.\nM98 P314\nG00 X2.\nM30\n%\n",
       ALARM_SUBPROGRAM_NOT_IN_MEMORY, 0, {10000}},
      {"M97 to a missing label", "%\nO00001\nG00 X1.\nM97 P315\nG00 X2.\nM30\n%\n",
       ALARM_INVALID_P_CODE_IN_CALL, 0, {10000}},
      {"G65 to a missing program", "%\nO00001\nG65 P9314 A1.\nM30\n%\n", ALARM_SUBPROGRAM_NOT_IN_MEMORY, 0, {}},
      {"a 21st level", "%\nO00001\nG00 X1.\nM98 P7\nM30\nO00007\nM98 P7\n%\n", ALARM_SUBROUTINE_NESTING,
       max_call_depth, {10000}},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    load(c.text);
    start(1);
    std::vector<motion_block_rec> trace;
    step(200, &trace);
    EXPECT_EQ(pending_stop_code, c.stop);
    EXPECT_EQ(call_stack_depth, c.depth);
    EXPECT_EQ(macro_local_level, 0);
    std::vector<int32_t> x;
    for (const motion_block_rec& r : moves(trace))
      if (r.kind[AXIS_X] > 0) x.push_back(r.target[AXIS_X]);
    EXPECT_EQ(x, c.x_ends);
  }
}

TEST_F(LatheCalls, M98TakesAProgramInMemoryWhileTheUsbDeviceRunsPrograms) {
  load("%\nO00100\nG00 X2.\nM99\nO00001\nG00 X1.\n%\n");
  start(1);
  file_board_type = 4;
  fnc_active = 1;
  run_source_flags = source_from_device;  // the caller runs from the device
  ASSERT_EQ(run("M98 P100"), 0);
  file_board_type = 0;
  fnc_active = 0;
  EXPECT_EQ(pending_stop_code, 0);
  ASSERT_EQ(call_stack_depth, 1);
  EXPECT_EQ(current_program, find_program(100));
  EXPECT_EQ(run_position, program_offsets[find_program(100)]);
  EXPECT_EQ(run_source_flags & source_from_device_mask, 0);  // read from memory now
  EXPECT_EQ(call_stack[0].source_flags, source_from_device);  // the return goes back to the device
  EXPECT_EQ(macro_local_level, 0);                            // M98 shares the caller's locals
}

TEST_F(LatheCalls, AnMCodeAliasOfAMissingProgramIs314) {
  set_parameter_by_number(first_macro_mcode_parameter, 50);  // M50 calls O09000
  reset_modal_codes();
  load("%\nO00001\nG00 X1.\nM50\nG00 X2.\nM30\n%\n");
  start(1);
  step(20);
  EXPECT_EQ(pending_stop_code, ALARM_SUBPROGRAM_NOT_IN_MEMORY);
  EXPECT_EQ(call_stack_depth, 0);
}

}  // namespace
