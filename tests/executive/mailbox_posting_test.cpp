// The controller mailbox: posting, the restart scan, the jog and home
// executors, and the drive fault codes.
#include "executive/drive_faults.h"
#include "executive/home_actions.h"
#include "machine_fixture.h"

using mailbox_posting = machine_test;

TEST_F(mailbox_posting, DwellTakesNegativeTimeAsZero) {
  post_controller_dwell(-5);
  EXPECT_EQ(controller_mailbox.command, controller_dwell);
  EXPECT_EQ(controller_mailbox.param[2], 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
  // The test clears pending itself, so the second dwell is posted into an empty mailbox.
  controller_mailbox.pending.store(0);
  post_controller_dwell(1500);
  EXPECT_EQ(controller_mailbox.param[2], 1500);
}

TEST_F(mailbox_posting, RestartScanFillsTheRecordButDoesNotPost) {
  // Ratio and unit scale are equal, so the jog distance of 5000 reaches axis_value unscaled, and
  // the far minus limit keeps the clamp out of it.
  axis_par(KIND_RATIO, 0, 10000);
  axis_unit_scale[0] = 10000;
  axis_minus_limit[0] = -1000000;
  restart_scan_flag = -2;
  // The 99 shows that the post writes the command word even during the scan; only pending stays 0.
  controller_mailbox.command = 99;
  post_axis_jog(0, 5000);
  EXPECT_EQ(controller_mailbox.command, 0);
  EXPECT_EQ(controller_mailbox.axis_kind[0], 1);
  EXPECT_EQ(controller_mailbox.axis_value[0], 5000);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(mailbox_posting, JogOfUWithoutSecondBoardMovesNothing) {
  post_axis_jog(6, 5000);
  // The command is still posted with pending at 1, but with every axis kind 0 it names no axis to
  // move.
  EXPECT_EQ(controller_mailbox.command, 0);
  for (int axis = 0; axis < 10; ++axis) EXPECT_EQ(controller_mailbox.axis_kind[axis], 0) << axis;
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
  EXPECT_EQ(jog_axis, 6);
}

TEST_F(mailbox_posting, JogIsClampedToTheMinusLimit) {
  // Both axes get the same limit of -100 up front, so when axis 3 lets -500 through, the switch
  // bit decides it and not a missing limit.
  for (int16_t axis : {0, 3}) {
    axis_par(KIND_RATIO, axis, 1000);
    axis_unit_scale[axis] = 1000;
    axis_minus_limit[axis] = -100;
  }
  post_axis_jog(0, -500);
  EXPECT_EQ(controller_mailbox.axis_value[0], -100);
  post_axis_jog(3, -500);
  EXPECT_EQ(controller_mailbox.axis_value[3], -500);  // A only with CK TRAVL LIM
  axis_par(KIND_SWITCHES, 3, SW_CK_TRAVL_LIM);
  post_axis_jog(3, -500);
  EXPECT_EQ(controller_mailbox.axis_value[3], -100);
}

TEST_F(mailbox_posting, MirroredJogTargetsTheMirrorImage) {
  axis_par(KIND_RATIO, 1, 1000);
  axis_unit_scale[1] = 1000;
  axis_minus_limit[1] = -1000000;
  set_setting(46, 1);  // MIRROR IMAGE Y AXIS
  post_axis_jog(1, 300);
  EXPECT_EQ(controller_mailbox.axis_value[1], -300);  // mirror zero 0: -2 x 0 - 300
}

TEST_F(mailbox_posting, HomeMarksKindsAndLeavesCUntouched) {
  // The 4 is preset because a slot that starts at 0 could not tell an untouched kind from a
  // cleared one.
  controller_mailbox.axis_kind[5] = 4;
  axis_zeroed[0].store(-1);
  // Each mask bit is an axis index: 0x1 is axis 0, 0x4 is axis 2 and 0x40 is axis 6.
  post_home_axes(0x1 | 0x4 | 0x40);
  EXPECT_EQ(controller_mailbox.axis_kind[0], 6);
  EXPECT_EQ(controller_mailbox.axis_kind[2], 6);
  EXPECT_EQ(controller_mailbox.axis_kind[1], 0);
  EXPECT_EQ(controller_mailbox.axis_kind[5], 4);   // the C kind keeps its value
  EXPECT_EQ(controller_mailbox.axis_kind[6], 0);   // U needs the second board
  EXPECT_EQ(axis_zeroed[0].load(), 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
}

TEST_F(mailbox_posting, CarouselAxisHomesOnlyWithTheChangerIn) {
  parameter(PAR_CAROUSEL_TYPE, 2);
  parameter(PAR_TC_CAROUSEL_AXIS, 6);
  post_home_axes(0x40);  // only the carousel axis, input 1 off
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  // Bit 6 is dropped again, but bit 0 still leaves an axis to home, so this time the mailbox is
  // posted.
  post_home_axes(0x41);
  EXPECT_EQ(controller_mailbox.axis_kind[0], 6);
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
}

TEST_F(mailbox_posting, DriveFaultCodesMapToAlarms) {
  struct row {
    int16_t code, board, alarm;
  };
  // The board selects the alarm as well as the code: 113 gives 239 on board 0 but 799 on board 1.
  const row rows[] = {{17, 0, 135}, {19, 1, 618}, {7, 0, 239}, {11, 0, 110}, {113, 0, 239}, {113, 1, 799},
                      {1, 0, 103}, {8, 0, 237}, {0, 0, 239}};
  tick_count.store(100);
  // The LATHE reads its own table through the channel map: core_services_test_lathe.cpp.
  if constexpr (is_mill)
    for (const row& r : rows) EXPECT_EQ(axis_fault_alarm(r.code, r.board), r.alarm) << r.code << "/" << r.board;
  EXPECT_EQ(drive_alarm(2, 9), 189);
  EXPECT_EQ(drive_alarm(2, 4), 675);
}

TEST_F(mailbox_posting, DriveFaultLogWrapsAndIgnoresEarlyCode89) {
  tick_count.store(3);
  EXPECT_EQ(axis_fault_alarm(89, 0), 0);
  EXPECT_EQ(drive_fault_log_index(0), 0);
  tick_count.store(5);
  EXPECT_EQ(axis_fault_alarm(89, 0), 101);
  // Each board has its own log, so the 89 above takes no slot here. Codes 1 to 16 fill slots 0 to
  // 15, 17 wraps to slot 0, and the index then points at slot 1, the next to be overwritten.
  for (int16_t i = 1; i <= 17; ++i) axis_fault_alarm(i, 1);
  EXPECT_EQ(drive_fault_log(1)[0], 17);  // the seventeenth code overwrote slot 0
  EXPECT_EQ(drive_fault_log(1)[1], 2);
  EXPECT_EQ(drive_fault_log_index(1), 1);
}
