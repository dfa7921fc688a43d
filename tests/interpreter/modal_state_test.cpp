// The modal state: G91 made non-modal by setting 29, the modal reset with
// and without setting 56, the tables it rebuilds, the work offset in force,
// and the display records of the active-codes pages.
#include "interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "offsets/work_offsets.h"

namespace {

using ModalState = interpreter_test;

}  // namespace

TEST_F(ModalState, WithSetting29AG91BlockIsFollowedByG90) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE has no G91: U and W are its incremental words";
  set_setting(SETTING_G91_NON_MODAL, 1);
  ASSERT_EQ(parse("G91 X1."), 0);
  EXPECT_EQ(modal_codes[GROUP_DISTANCE], 91);
  ASSERT_EQ(parse("X1."), 0);
  EXPECT_EQ(modal_codes[GROUP_DISTANCE], 90);
  set_setting(SETTING_G91_NON_MODAL, 0);
  ASSERT_EQ(parse("G91 X1."), 0);
  ASSERT_EQ(parse("X1."), 0);
  EXPECT_EQ(modal_codes[GROUP_DISTANCE], 91);
}

TEST_F(ModalState, ResetRestoresFlaggedGroupsAndTakesTheOthersFromTheKeptCodes) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL groups and defaults; the LATHE's are in lathe_parser_test_lathe.cpp";
  struct row {
    int16_t group;
    int16_t kept;    // what the machine executed last
    int16_t parsed;  // what the interpreter read ahead
    int16_t after;   // after reset_modal_codes without setting 56
    int16_t after_56;
  };
  const row rows[] = {
      {GROUP_MOTION, 1, 2, 1, 0},     {GROUP_PLANE, 18, 19, 17, 17},       {GROUP_DISTANCE, 91, 90, 91, 90},
      {GROUP_FEED_MODE, 95, 93, 95, 94}, {GROUP_CUTTER_COMP, 41, 42, 40, 40}, {GROUP_WORK_OFFSET, 55, 56, 55, 54},
      {GROUP_RETURN_PLANE, 99, 98, 99, 98}, {GROUP_EXACT_STOP, 61, 61, 64, 64},
  };
  for (int with_56 = 0; with_56 <= 1; ++with_56) {
    set_setting(SETTING_M30_RESTORE_DEFAULT_G, with_56);
    for (const row& r : rows) modal_codes_kept[r.group] = r.kept, modal_codes[r.group] = r.parsed;
    reset_modal_codes();
    for (const row& r : rows) {
      int16_t expected = with_56 ? r.after_56 : r.after;
      EXPECT_EQ(modal_codes[r.group], expected) << "group " << r.group << " setting 56 " << with_56;
      EXPECT_EQ(modal_codes_kept[r.group], expected) << "group " << r.group;
    }
  }
}

TEST_F(ModalState, ResetInMetricSelectsG21) {
  set_metric(true);
  reset_modal_codes();
  EXPECT_EQ(modal_codes[GROUP_UNITS], 21);
  EXPECT_EQ(parse("G21"), 0);
}

TEST_F(ModalState, RotationAndScalingCodesNeedTheirSwitch) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL groups and defaults; the LATHE's are in lathe_parser_test_lathe.cpp";
  EXPECT_EQ(parse("G51 X1."), ALARM_INVALID_G_CODE);
  EXPECT_EQ(parse("G68 R30."), ALARM_INVALID_G_CODE);
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_ENABLE_ROT_AND_SCALING);
  reset_modal_codes();
  EXPECT_EQ(parse("G51 X1. P1000"), 0);  // a factor: the settings of this fixture hold none
  EXPECT_EQ(modal_codes[GROUP_SCALING], 51);
}

TEST_F(ModalState, GroupAndMCodeTablesFollowTheFixedRows) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  struct row {
    int16_t code;
    int16_t group;
  };
  for (const row& r : {row{4, 0}, row{0, 1}, row{3, 1}, row{19, 2}, row{91, 3}, row{95, 5}, row{141, 7},
                       row{143, 8}, row{169, 9}, row{79, -1}, row{99, 10}, row{110, 12}, row{129, 12},
                       row{154, 12}, row{61, 15}, row{62, -1}, row{188, 0}, row{255, -1}})
    EXPECT_EQ(gcode_group_table[r.code], r.group) << "G" << r.code;
  for (int16_t m : {0, 19, 30, 46, 69, 109}) EXPECT_EQ(mcode_kind_table[m], 1) << "M" << m;
  for (int16_t m : {20, 29, 32, 70, 100, 199}) EXPECT_EQ(mcode_kind_table[m], 0) << "M" << m;
  // Without the TSC and the relay board their M codes are none.
  for (int16_t m : {87, 88, 25, 55, 68}) EXPECT_EQ(mcode_kind_table[m], 0) << "M" << m;
}

TEST_F(ModalState, MacroCallCodesJoinTheirTables) {
  set_parameter_by_number(91, 100);  // G100 calls O9010
  set_parameter_by_number(81, 150);  // M150 calls O9000
  reset_modal_codes();
  EXPECT_EQ(gcode_group_table[100], GROUP_MACRO_CALL);
  EXPECT_EQ(mcode_kind_table[150], 2);
}

TEST_F(ModalState, ResetTakesTheWorkOffsetInForceAndFillsTheCopy) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL offsets in force (+row, row 0 cleared); the LATHE resets its offset terms from the tables (offsets_lathe_test_lathe)";
  set_work_offset_axis_value(2, 0, 12345);  // G55 X
  set_work_offset_axis_value(0, 0, 5);      // G52 X
  set_work_offset_axis_value(40, 4, 77);    // G154 P34 B
  modal_codes_kept[GROUP_WORK_OFFSET] = 55;
  set_setting(SETTING_COORDINATE_SYSTEM, 2);
  reset_modal_codes();
  EXPECT_EQ(work_offsets_in_effect[0], 12350);  // the row plus the G52 shift
  EXPECT_EQ(work_offset_copy[2][0], 12345);
  EXPECT_EQ(work_offset_copy[40][4], 77);
  // The next program's targets are computed in the same offset.
  EXPECT_EQ(set_axis_target(10000, AXIS_X, 90), 10000 - 12350);
  set_setting(SETTING_COORDINATE_SYSTEM, 0);  // row 0 is cleared and not added
  reset_modal_codes();
  EXPECT_EQ(work_offsets_in_effect[0], 12345);
  EXPECT_EQ(set_axis_target(10000, AXIS_X, 90), 10000 - 12345);
  EXPECT_EQ(work_offset_axis_value(0, 0), 0);
}

TEST_F(ModalState, MirrorBitsComeFromTheSettingsAndG101) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE inverts X and Z only and adds the G14 swap (lathe mirror_state test)";
  set_setting(SETTING_MIRROR_IMAGE_X_AXIS + 1, 1);  // Y
  set_setting(SETTING_MIRROR_IMAGE_B_AXIS, 1);
  mirror_program_bits = mirror_bit(AXIS_X);
  reset_modal_codes();
  EXPECT_EQ(mirror_setting_bits, 0x80 | 0x400);
  EXPECT_EQ(mirror_program_bits, 0);
  EXPECT_EQ(mirror_active, -1);
  mirror_program_bits = 0x80;  // G101 Y undoes the setting's Y
  update_mirror_bits();
  EXPECT_EQ(mirror_bits, 0x400);
}

TEST_F(ModalState, ADisplayRecordHoldsTheGroupsThenTheWords) {
  ASSERT_EQ(parse("G01 X1. F10."), 0);
  const int16_t slot = motion_queue_write_index.load();
  EXPECT_EQ(display_record_valid[slot], 255);
  const uint8_t expected[] = {
      2, 1,                           // group 1, G01
      1, 0xFF,                        // group 0, none
      'F' - 'A' + 21, 0xA0, 0x86, 0x01, 0x00,  // F 100000
      'X' - 'A' + 21, 0x10, 0x27, 0x00, 0x00,  // X 10000
      0,
  };
  // The LATHE's F entry carries the F scale; its X is in tenths.
  const uint8_t expected_lathe[] = {
      2, 1,
      1, 0xFF,
      'F' - 'A' + 21, 0xA0, 0x86, 0x01, 0x00, 0x01, 0x00,  // F 100000, scale 1
      'X' - 'A' + 21, 0xA0, 0x86, 0x01, 0x00,              // X 100000
      0,
  };
  if constexpr (is_lathe) EXPECT_EQ(std::memcmp(display_records[slot], expected_lathe, sizeof expected_lathe), 0);
  else EXPECT_EQ(std::memcmp(display_records[slot], expected, sizeof expected), 0);
  display_entry e;
  int16_t pos = read_display_entry(slot, 0, &e);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(e.group, 1);
  EXPECT_EQ(e.value, 1);
  pos = read_display_entry(slot, 4, &e);
  EXPECT_EQ(e.letter, 'F' - 'A');
  EXPECT_EQ(e.value, 100000);
  pos = read_display_entry(slot, pos, &e);
  EXPECT_EQ(e.letter, 'X' - 'A');
  EXPECT_EQ(e.value, is_lathe ? 100000 : 10000);
  EXPECT_EQ(pos, is_lathe ? 16 : 14);
  EXPECT_EQ(read_display_entry(slot, pos, &e), -1);
}

TEST_F(ModalState, MetricLinearWordsAreShownTimesTen) {
  set_metric(true);
  reset_modal_codes();
  ASSERT_EQ(parse("X1."), 0);
  display_entry e;
  const int16_t slot = motion_queue_write_index.load();
  int16_t pos = read_display_entry(slot, 0, &e);  // group 0
  read_display_entry(slot, pos, &e);
  EXPECT_EQ(e.value, is_lathe ? 100000 : 10000);  // the LATHE's X in tenths of 0.001 mm
}

TEST_F(ModalState, AFullDisplayRecordGives343AndIsNeverReadPastItsEnd) {
  clear_display_record();
  int16_t words = 0;
  while (record_display_word(0) == 0) ++words;
  EXPECT_EQ(words, 34);  // 34 x 5 = 170 bytes; a 35th would pass 172
  EXPECT_EQ(record_display_group(1), 0);   // two more bytes fit: 172, no end byte
  EXPECT_EQ(record_display_group(1), ALARM_DISPLAY_QUEUE_RECORD_FULL);
  end_display_record();
  const int16_t slot = motion_queue_write_index.load();
  auto count_entries = [slot] {
    display_entry e;
    int16_t pos = 0, entries = 0;
    while ((pos = read_display_entry(slot, pos, &e)) >= 0) ++entries;
    return entries;
  };
  EXPECT_EQ(count_entries(), 35);  // the reader stops at the record's end without an end byte
  display_records[slot][display_record_size - 2] = 30;  // a word entry would reach past the record
  EXPECT_EQ(count_entries(), 34);
}
