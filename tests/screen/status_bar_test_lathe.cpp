// The LATHE status bar's rules: the run-state priorities, the open chuck
// warning, the hold words, the wait reasons without RAPID, the mirror line
// with C and G14, and the jog field's texts.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/devices/door_hold.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/remote_jog.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/modal_state.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "lathe/devices/lube_monitor_lathe.h"
#include "executive/input_line.h"
#include "pages/input_line_pane.h"
#include "lathe/pages/wear_pane.h"
#include "pages_support.h"
#include "screen/screen_pass.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

namespace {

constexpr int status_row_1 = (698 + 2 + 1) / 14;  // text-map row of the first status row

class LatheStatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();
    tick_count.store(100);
    alarm_count = 0;
    machine_ready.store(1);
    door_state.store(-1);
    set_setting(LSETTING_CHUCK_CLAMPING, 0);
    set_output_image_bit(LOUTPUT_MAIN_CHUCK, 0);
    feed_hold_flag = 0;
    door_hold_active = 0;
    controller_mailbox.busy.store(0);
    controller_device_command.store(0);
    feed_motion_active.store(0);
    rapid_motion_active.store(0);
    b_function_wait = 0;
    kept_cs4 = common_switch_4();
  }
  void TearDown() override {
    pane_state.flag = 0;
    door_state.store(-1);
    set_parameter_by_number(315, kept_cs4);
    set_setting(LSETTING_CHUCK_CLAMPING, 0);
    feed_hold_flag = 0;
    door_hold_active = 0;
    controller_mailbox.busy.store(0);
    controller_device_command.store(0);
    feed_motion_active.store(0);
    rapid_motion_active.store(0);
    mirror_program_bits = 0;
    modal_codes[17] = 15;
    operating_mode = MODE_MEM;
    jog_lock = 0;
    remote_jog_active = 0;
    for (int16_t& s : axis_jog_states) s = 0;
  }
  static std::string text(const char* t) { return t ? t : ""; }
  static std::string status_text(int16_t n) { return n ? get_status_text(n) : ""; }
  int32_t kept_cs4 = 0;
};

}  // namespace

TEST_F(LatheStatusBar, MachineWarningIsTheOpenChuck) {
  update_status_snapshot();
  EXPECT_EQ(status_text(status_snapshot.condition_word), "");
  set_setting(LSETTING_CHUCK_CLAMPING, 1);  // clamped while output 14 is on: it is off
  update_status_snapshot();
  EXPECT_EQ(status_text(status_snapshot.condition_word), "UNCLAMPED");
  set_output_image_bit(LOUTPUT_MAIN_CHUCK, 1);
  update_status_snapshot();
  EXPECT_EQ(status_text(status_snapshot.condition_word), "");
}

// The lube warnings follow the monitor's last result and their switch:
// -2 with input 13 "LOW LUBE ", -10 with the second bank's input 10
// "LO SS LUBE"; the open chuck comes first.
TEST_F(LatheStatusBar, MachineWarningShowsTheLowLubeOfEitherCircuit) {
  const struct { int16_t status; bool way_input, ss_input; const char* want; } rows[] = {
      {-2, true, false, "LOW LUBE "},
      {-2, false, false, ""},
      {-10, false, true, "LO SS LUBE"},
      {-10, false, false, ""},
      {-10, true, true, "LO SS LUBE"},
      {0, true, true, ""},
  };
  const uint32_t kept_1 = input_word.load(), kept_2 = input_word_2.load();
  for (const auto& r : rows) {
    input_word.store(kept_1);
    input_word_2.store(kept_2);
    if (r.way_input) input_word.fetch_or(1u << (31 - input_bit_map[INPUT_LOW_LUBE_PRESSURE]));
    if (r.ss_input) input_word_2.fetch_or(1u << (31 - input_bit_map[LINPUT2_SS_LUBE_ROTATOR_HOME]));
    lathe_lube_status = r.status;
    update_status_snapshot();
    EXPECT_EQ(status_text(status_snapshot.condition_word), r.want) << r.status << r.way_input << r.ss_input;
  }
  set_setting(LSETTING_CHUCK_CLAMPING, 1);  // the open chuck first
  update_status_snapshot();
  EXPECT_EQ(status_text(status_snapshot.condition_word), "UNCLAMPED");
  input_word.store(kept_1);
  input_word_2.store(kept_2);
  lathe_lube_status = 0;
}

// For 100 ticks after a character is typed into the input line the warning
// keeps its last value in the ticks with bit 3 set, and follows the machine
// in the others and after the window.
TEST_F(LatheStatusBar, MachineWarningWaitsWhileTheOperatorTypes) {
  update_status_snapshot();
  ASSERT_EQ(status_text(status_snapshot.condition_word), "");
  tick_count.store(96);  // bit 3 clear
  input_line_length = 0;
  append_input_char('X');
  set_setting(LSETTING_CHUCK_CLAMPING, 1);  // the chuck reads open from now on
  const struct { int32_t tick; const char* want; } rows[] = {
      {104, ""},           // bit 3 set inside the window: the last value
      {112, "UNCLAMPED"},  // bit 3 clear: recomputed
      {120, "UNCLAMPED"},
      {200, "UNCLAMPED"},  // past the window
  };
  for (const auto& r : rows) {
    tick_count.store(r.tick);
    update_status_snapshot();
    EXPECT_EQ(status_text(status_snapshot.condition_word), r.want) << r.tick;
  }
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  tick_count.store(120);  // inside, bit 3 set: the open chuck's word stays
  update_status_snapshot();
  EXPECT_EQ(status_text(status_snapshot.condition_word), "UNCLAMPED");
  input_line_length = 0;
  input_line[0] = 0;
  input_typing_until = 0;
}

TEST_F(LatheStatusBar, HoldWords) {
  struct hold_case {
    const char* name;
    int16_t feed_hold, door_hold;
    int32_t cs4;
    const char* expected;
  };
  const hold_case cases[] = {
      {"nothing held, nothing moving", 0, 0, 0, ""},
      {"feed hold", -1, 0, CS4_SAFETY_SWITCH, "FEED HOLD"},
      {"door hold", -1, -1, 0, "DOOR HOLD"},
      {"door hold with SAFETY SWITCH", -1, -1, CS4_SAFETY_SWITCH, "SFTY HOLD"},
  };
  for (const hold_case& c : cases) {
    SCOPED_TRACE(c.name);
    feed_hold_flag = c.feed_hold;
    door_hold_active = c.door_hold;
    set_parameter_by_number(315, (kept_cs4 & ~CS4_SAFETY_SWITCH) | c.cs4);
    update_status_snapshot();
    EXPECT_EQ(status_text(status_snapshot.hold_word), c.expected);
  }
}

TEST_F(LatheStatusBar, RunStateHasNoSafetyDoorText) {
  set_parameter_by_number(315, kept_cs4 | CS4_SAFETY_SWITCH);
  door_state.store(0);  // the door open with no E-stop input
  update_status_snapshot();
  // The door text whatever SAFETY SWITCH says.
  EXPECT_EQ(text(status_snapshot.run_state_text), text(get_status_text(51)));
}

// The tool offsets view's diameter flag: "ENTER DIAM" blinks on tick bit 4
// (a period of 32 ticks), and only when no higher run-state rule applies.
TEST_F(LatheStatusBar, EnterDiamBlinksBelowTheOtherRunStates) {
  struct diam_case {
    const char* name;
    int16_t flag, door, busy;
    int32_t tick;
    const char* expected;
  };
  const diam_case cases[] = {
      {"flag, tick bit 4 set", -1, -1, 0, 0x110, "ENTER DIAM"},
      {"flag, tick bit 4 clear", -1, -1, 0, 0x120, ""},
      {"no flag", 0, -1, 0, 0x110, ""},
      {"flag while the door is open", -1, 0, 0, 0x110, "CYCLE DOOR  "},
      {"flag while the machine moves", -1, -1, -1, 0x110, ""},
  };
  for (const diam_case& c : cases) {
    SCOPED_TRACE(c.name);
    pane_state.flag = c.flag;
    door_state.store(c.door);
    controller_mailbox.busy.store(c.busy);
    tick_count.store(c.tick);
    update_status_snapshot();
    EXPECT_EQ(text(status_snapshot.run_state_text), c.expected);
  }
  // Asking for the flag leaves it set.
  pane_state.flag = -1;
  update_status_snapshot();
  EXPECT_EQ(tool_offsets_pane_state(PANE_FLAG), -1);
}

TEST_F(LatheStatusBar, WaitReasonsWithoutRapid) {
  struct busy_case {
    const char* name;
    int16_t busy, command, feed, rapid, b_fin;
    const char* expected;
  };
  const busy_case cases[] = {
      {"idle", 0, 0, 0, 0, 0, ""},
      {"B finish", 0, 0, 0, 0, -1, "B FIN"},
      {"feed command", -1, 2, 0, 0, 0, "FEED"},
      {"turret", -1, 5, 0, 0, 0, "TOOL"},
      {"gear", -1, 8, 0, 0, 0, "GEAR"},
      {"dwell", -1, 24, 0, 0, 0, "DWELL"},
      {"M finish pending", -1, 41, 0, 0, 0, "M FIN*"},
      {"M finish", -1, 42, 0, 0, 0, "M FIN"},
      {"code 218 at rest", -1, 218, 0, 0, 0, ""},
      {"code 218 moving", -1, 218, -1, -1, 0, "FEED"},
      {"a rapid move", -1, 99, -1, -1, 0, "FEED"},
      {"other code at rest", -1, 99, 0, 0, 0, ""},
  };
  for (const busy_case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_mailbox.busy.store(c.busy);
    controller_device_command.store(c.command);
    feed_motion_active.store(c.feed);
    rapid_motion_active.store(c.rapid);
    b_function_wait = c.b_fin;
    update_status_snapshot();
    EXPECT_EQ(text(status_snapshot.busy_text), c.expected);
  }
  b_function_wait = 0;
}

TEST_F(LatheStatusBar, MirrorLineListsSixAxesAndBlinksG14) {
  struct mirror_case {
    const char* name;
    int16_t bits, group17;
    int32_t tick;
    const char* expected;  // "" when the field is empty
  };
  const mirror_case cases[] = {
      {"X and C mirrored", int16_t(0x40 | 0x800), 15, 0x100, "XC -MIR"},
      {"Z mirrored under G14, bit 5 clear", 0x100, 14, 0x200, "Z -MIR"},
      {"Z mirrored under G14, bit 5 set", 0x100, 14, 0x320, "G14"},
      {"G14 alone, bit 5 set", 0, 14, 0x420, "G14"},
      {"G14 alone, bit 5 clear", 0, 14, 0x500, ""},
  };
  pages_test::fresh_pages();
  for (const mirror_case& c : cases) {
    SCOPED_TRACE(c.name);
    mirror_program_bits = c.bits;
    modal_codes[17] = c.group17;
    tick_count.store(c.tick);
    run_screen_pass();
    const std::string row = pages_test::text_row(status_row_1);
    if (*c.expected) EXPECT_NE(row.find(c.expected), std::string::npos) << row;
    else {
      EXPECT_EQ(row.find("G14"), std::string::npos) << row;
      EXPECT_EQ(row.find("-MIR"), std::string::npos) << row;
    }
  }
}

TEST_F(LatheStatusBar, JogFieldTexts) {
  operating_mode = MODE_JOG;
  char field[jog_field_size];
  int16_t flag = 0;
  status_dirty = -1;
  update_status_snapshot();
  build_jog_field(field, &flag);  // the full redraw draws the jog-lock text first
  status_dirty = 0;
  remote_jog_active = -1;
  update_status_snapshot();
  EXPECT_EQ(build_jog_field(field, &flag), -1);
  EXPECT_STREQ(field, "RMT JOG ");
  remote_jog_active = 0;
  update_status_snapshot();
  build_jog_field(field, &flag);
  set_parameter_by_number(315, kept_cs4 | CS4_MANUAL_JOG);
  axis_jog_states[0] = 15;
  axis_jog_states[2] = 15;
  update_status_snapshot();
  EXPECT_EQ(build_jog_field(field, &flag), -1);
  EXPECT_STREQ(field, "XZ-MAN");
}
