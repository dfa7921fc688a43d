// The lathe's front-panel and machine-function keys and its jog handle: the
// typed tool number, the handle step on a diameter axis and an axis not
// zeroed, the remote handle's selector, the tool presetter's step, the taper
// roles, slope and limits, the second-home and POWER UP refusals of a
// SAFETY CIRCUIT machine, CYCLE START with an alarm in a feed hold, SINGLE
// BLOCK during a run, a typed spindle speed and leaving GRAPHICS.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/devices/door_interlock.h"
#include "executive/units.h"
#include "executive/cycle_state.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_keys.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/motor_words.h"
#include "pages/manual_jog.h"
#include "executive/machine_parameters.h"
#include "screen/status_bar.h"

namespace {

// Advances the tick while a key's short busy wait runs on the test's thread.
struct ticker {
  std::atomic<bool> stop{false};
  std::thread t{[this] {
    while (!stop.load()) {
      tick_count.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }};
  ~ticker() {
    stop.store(true);
    t.join();
  }
};

struct lathe_keys : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    for (int16_t axis = 0; axis < 12; ++axis)
      axis_par(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z) ? 0 : SW_DISABLED);
    axis_par(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    for (int16_t axis = 0; axis < 12; ++axis) axis_par(KIND_RATIO, axis, 50000);
    ticks_per_second = 50;
    message_line_text[0] = 0;
  }
  static void type_line(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static std::string message() { return message_line_text; }
};

TEST_F(lathe_keys, TypedToolNumbers) {
  parameter(65, 12);  // NUMBER OF TOOLS
  struct row {
    const char* typed;
    int16_t result;
    const char* message;
    bool line_kept;
  };
  const row rows[] = {
      {"", 0, "", false},
      {"T5", 5, "", false},
      {"t05", 5, "", false},
      {"T12", 12, "", false},
      {"T0", -2, "INVALID NUMBER", false},
      {"T00", -2, "INVALID NUMBER", false},
      {"T99", -2, "INVALID NUMBER", true},
      {"T9", 9, "", false},  // one digit: not compared with the stations
      {"X5", -1, "TNN REQUIRED", true},
      {"T123", -1, "TNN REQUIRED", true},
      {"T5A", -1, "TNN REQUIRED", true},
  };
  for (const row& r : rows) {
    type_line(r.typed);
    message_line_text[0] = 0;
    EXPECT_EQ(read_tool_number_entry(), r.result) << r.typed;
    EXPECT_EQ(message(), r.message) << r.typed;
    EXPECT_EQ(input_line_length > 0, r.line_kept) << r.typed;
  }
}

TEST_F(lathe_keys, HandleStepOnTheAxis) {
  // The diameter axis X takes half the step, except the step of 1.
  struct row {
    int16_t axis, step, scaled;
  };
  for (const row& r : {row{AXIS_X, 1000, 500}, row{AXIS_X, 100, 50}, row{AXIS_X, 1, 1}, row{AXIS_Z, 1000, 1000}}) {
    update_jog_handle_scale(r.axis, r.step);
    EXPECT_EQ(handle_step_scaled, r.scaled) << r.axis << " " << r.step;
  }
  // Counts of a click: 16.16, above 100 through a quarter factor times 4 (no overflow at 1000).
  handle_axis = AXIS_Z;
  axis_unit_scale[AXIS_Z] = 10000;  // 5 counts per 0.0001 in
  handle_step_scaled = 1000;
  update_handle_counts();
  EXPECT_EQ(handle_counts_per_click, int32_t(int64_t(1000) * 5 * 65536));

  // An axis not zeroed limits the step to 10 (with JOG WITHOUT ZERO it may be selected).
  exec_core_test::setting(53, 1);
  axis_zeroed[AXIS_Z].store(0);
  handle_step = 1000;
  select_handle_axis('Z');
  EXPECT_EQ(handle_axis, AXIS_Z);
  EXPECT_EQ(handle_step, 10);
  // Without the setting the axis is refused with "NO ZERO Z".
  exec_core_test::setting(53, 0);
  select_handle_axis('Z');
  EXPECT_EQ(handle_axis, -1);
  EXPECT_EQ(message(), "NO ZERO Z");
  axis_zeroed[AXIS_Z].store(-1);
  handle_step = 1000;
  select_handle_axis('Z');
  EXPECT_EQ(handle_step, 1000);
}

TEST_F(lathe_keys, RemoteHandleSelectorAndPresetterStep) {
  std::memset(handle_selector_bytes, 0xFF, sizeof handle_selector_bytes);
  EXPECT_EQ(read_remote_jog_axis(), 0) << "0x3A0: no axis";
  handle_selector_bytes[0] = 0x20;
  handle_selector_bytes[6] = 0x03;  // 0x320
  EXPECT_EQ(read_remote_jog_axis(), 'Y');
  parameter(315, LCS4_AUTO_PARTS_LOADER);
  EXPECT_EQ(read_remote_jog_axis(), 'U');
  parameter(315, 0);
  std::memset(handle_selector_bytes, 0xFF, sizeof handle_selector_bytes);

  // KJOGT gives 1000, or 100 while the tool presetter's arm is down.
  for (auto& z : axis_zeroed) z.store(-1);
  operating_mode = MODE_JOG;
  handle_axis = AXIS_Z;
  handle_jog_keys(KJOGT);
  EXPECT_EQ(handle_step, 1000);
  parameter(278, LCS3_TL_SET_PROBE);
  input_word.fetch_or(0x2000);
  handle_jog_keys(KJOGT);
  EXPECT_EQ(handle_step, 100);
}

TEST_F(lathe_keys, TaperRolesSlopeAndLimits) {
  parameter(315, CS4_MANUAL_JOG);
  parameter(713, 45000);
  operating_mode = MODE_JOG;
  machine_ready.store(1);
  for (auto& z : axis_zeroed) z.store(-1);
  manual_mode_taper_angle() = 30000;
  taper_jog_key(KJOGYP);
  EXPECT_EQ(axis_jog_states[AXIS_X], LJOG_STATE_TAPER) << "X follows";
  EXPECT_EQ(axis_jog_states[AXIS_Z], LJOG_STATE_MANUAL) << "Z is the handwheel axis";
  EXPECT_EQ(taper_setup_rec.master, AXIS_Z);
  EXPECT_EQ(taper_setup_rec.follower, AXIS_X);
  EXPECT_EQ(taper_setup_rec.slope, taper_slope(30000, AXIS_Z, AXIS_X));
  EXPECT_EQ(taper_setup_rec.slope, 57735) << "100000 x tan 30 degrees";

  // Beyond the switch-over angle the roles swap; KJOGAP below 90 - w: Z follows.
  manual_mode_taper_angle() = 50000;
  taper_jog_key(KJOGYP);
  EXPECT_EQ(taper_setup_rec.follower, AXIS_Z);
  manual_mode_taper_angle() = 30000;
  taper_jog_key(KJOGAP);
  EXPECT_EQ(taper_setup_rec.follower, AXIS_Z);
  EXPECT_EQ(taper_setup_rec.slope, taper_slope(-30000, AXIS_X, AXIS_Z));

  // A zero slope never limits the master.
  taper_setup_rec.slope = 0;
  EXPECT_EQ(taper_master_limit(-1000), TAPER_NO_LIMIT);
  // Near 90 degrees the slope is held at the int32 range, not overflowed.
  parameter(713, 95000);
  manual_mode_taper_angle() = 90000;
  taper_jog_key(KJOGYP);
  EXPECT_EQ(taper_setup_rec.follower, AXIS_X);
  EXPECT_TRUE(taper_setup_rec.slope == INT32_MAX || taper_setup_rec.slope == INT32_MIN) << taper_setup_rec.slope;
  EXPECT_EQ(taper_slope(90000, AXIS_Z, AXIS_X), taper_setup_rec.slope);
}

TEST_F(lathe_keys, ManualAxisHeldAtItsSoftStop) {
  axis_par(KIND_MAX_TRAVEL, AXIS_Z, 100000);
  controller_limit_max[AXIS_Z] = 500;  // above 0: 0 is the limit
  controller_limit_min[AXIS_Z] = -1000;
  tick_count.store(10);
  axis_position_regs[AXIS_Z][0].store(-200);
  EXPECT_EQ(track_manual_axis(AXIS_Z), 0);
  tick_count.store(11);
  axis_position_regs[AXIS_Z][0].store(-900);
  EXPECT_EQ(track_manual_axis(AXIS_Z), -700) << "inside the limits the change counts";
  EXPECT_EQ(manual_axis_positions[AXIS_Z].limited, 0);
  tick_count.store(12);
  axis_position_regs[AXIS_Z][0].store(-1100);
  EXPECT_EQ(track_manual_axis(AXIS_Z), 0) << "further out past the minimum: held";
  EXPECT_EQ(manual_axis_positions[AXIS_Z].position, -900);
  EXPECT_EQ(manual_axis_positions[AXIS_Z].limited, 1);
  tick_count.store(13);
  axis_position_regs[AXIS_Z][0].store(100);
  EXPECT_EQ(track_manual_axis(AXIS_Z), 0) << "past the maximum (0, not the stored 500): held";
  tick_count.store(14);
  axis_position_regs[AXIS_Z][0].store(-500);
  EXPECT_EQ(track_manual_axis(AXIS_Z), 400) << "inside again";
  EXPECT_EQ(manual_axis_positions[AXIS_Z].limited, 0);
}

TEST_F(lathe_keys, LeavingTheHandwheelStateRestoresTheServoWords) {
  parameter(315, CS4_MANUAL_JOG);
  axis_par(KIND_AXIS_CHANNEL, AXIS_X, 0);
  const int16_t kinds[] = {KIND_P_GAIN, KIND_D_GAIN, KIND_I_GAIN, KIND_MAX_CURRENT, KIND_DD_GAIN, KIND_MAX_ERROR};
  for (const int16_t kind : kinds) axis_par(kind, AXIS_X, 100 + kind);
  motor_channel_rec& ch = motor_boards[0].channel[0];
  ch = motor_channel_rec{};  // released: the words the handwheel state leaves
  machine_ready.store(1);
  axis_jog_states[AXIS_X] = LJOG_STATE_MANUAL;
  leave_manual_axis_mode();
  EXPECT_EQ(axis_jog_states[AXIS_X], 0);
  for (const int16_t kind : kinds) EXPECT_EQ(ch.parameter_words[kind], 100 + kind) << kind;
  EXPECT_EQ(ch.p_gain_word, 100 + KIND_P_GAIN);
  EXPECT_EQ(ch.i_gain_word, 100 + KIND_I_GAIN);
  // Held at a soft stop while still a handwheel axis: the gains come back,
  // the error limit stays as released.
  ch = motor_channel_rec{};
  axis_jog_states[AXIS_X] = LJOG_STATE_MANUAL;
  axis_par(KIND_MAX_TRAVEL, AXIS_X, 100000);
  controller_limit_max[AXIS_X] = 0;
  controller_limit_min[AXIS_X] = -1000;
  tick_count.store(20);
  axis_position_regs[AXIS_X][0].store(-900);
  track_manual_axis(AXIS_X);
  tick_count.store(21);
  axis_position_regs[AXIS_X][0].store(-1100);
  EXPECT_EQ(track_manual_axis(AXIS_X), 0);
  EXPECT_EQ(ch.parameter_words[KIND_P_GAIN], 100 + KIND_P_GAIN);
  EXPECT_EQ(ch.parameter_words[KIND_MAX_ERROR], 0);
  axis_jog_states[AXIS_X] = 0;
  parameter(315, 0);
}

TEST_F(lathe_keys, SafetyCircuitRefusals) {
  parameter(57, CS1_SAFETY_CIRCUIT);
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  const int16_t before = motion_queue_write_index.load();
  go_to_second_home();
  EXPECT_EQ(motion_queue_write_index.load(), before) << "the second-home key moves nothing";
  machine_ready.store(0);
  handle_mode_keys(KSERVON);
  EXPECT_EQ(message(), "RESET FIRST");
}

TEST_F(lathe_keys, CycleStartWithAlarmInFeedHoldPassesTheKeyOn) {
  std::memset(operator_station_image, 0xFF, sizeof operator_station_image);  // the controller reports ready
  parameter(57, CS1_DISABLE_GEAR_BOX);
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  door_state.store(-1);  // the door closed
  execution_state.store(EXEC_FEED_HOLD);
  post_alarm(ALARM_SHUTTLE_FAULT);
  current_key = KSTART;
  handle_lathe_machine_keys();
  EXPECT_EQ(message(), "ALARM ON");
  EXPECT_EQ(current_key, KSTART) << "left for later handlers";
}

TEST_F(lathe_keys, SingleBlockDuringARunStopsAtTheBlockEnd) {
  operating_mode = MODE_MEM;
  cycle_running = 1;
  single_block_stop.store(0);
  current_key = KSINGBK;
  handle_lathe_machine_keys();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(single_block_stop.load(), -1) << "the run stops at the end of its block";
  current_key = KSINGBK;
  handle_lathe_machine_keys();
  EXPECT_EQ(single_block_switch, 1) << "off at the next CYCLE START";
}

TEST_F(lathe_keys, TypedSpindleSpeed) {
  std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  type_line("1500.");
  current_key = KSCW;
  handle_lathe_machine_keys();
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(current_key, KSCW) << "a refused speed leaves the key";
  EXPECT_EQ(manual_spindle_speed, 0);
  EXPECT_EQ(spindle_direction, 0) << "nothing starts";
  type_line("1500");
  current_key = KSCW;
  handle_lathe_machine_keys();
  EXPECT_EQ(manual_spindle_speed, 1500);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(current_key, 0);
}

// The spindle keys send the manual speed unless the controller mode word
// (mirror_bits) has bit 0x1000; the direction output follows either way.
int16_t sent_speed = -1;
void record_speed(int16_t hook, int16_t output, int16_t) {
  if (hook == OUTPUT_HOOK_SPINDLE_SPEED) sent_speed = output;
}

TEST_F(lathe_keys, SpindleKeySendsNoSpeedUnderModeWordBit0x1000) {
  std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  parameter(PAR_TOOL_CHANGER_TYPE, 4);        // a turret without clamp sensors
  parameter(LPAR_CHUCK_UNCLAMP_RPM, 4000);    // the open chuck allows the speed
  output_hook_observer_hw = record_speed;
  for (const int16_t mode_word : {int16_t(0), int16_t(0x1000)}) {
    SCOPED_TRACE(mode_word);
    mirror_bits = mode_word;
    sent_speed = -1;
    spindle_direction = 0;
    type_line("800");
    current_key = KSCW;
    handle_lathe_machine_keys();
    EXPECT_EQ(current_key, 0);
    EXPECT_EQ(spindle_direction, 1) << message() << " alarm " << (alarm_count ? alarm_list[0] : 0);
    if (mode_word == 0) {
      EXPECT_NE(sent_speed, -1) << "the clamped manual speed is sent";
    } else {
      EXPECT_EQ(sent_speed, -1) << "the speed stays as the controller has it";
    }
  }
  output_hook_observer_hw = nullptr;
  mirror_bits = 0;
  parameter(PAR_TOOL_CHANGER_TYPE, 0);
  parameter(LPAR_CHUCK_UNCLAMP_RPM, 0);
}

// With CHK HIDDN MACRO VAR the spindle keys refuse (alarm 181) until the
// set-up macro has set its hidden variable, as a programmed start does.
TEST_F(lathe_keys, SpindleKeyWaitsForTheHiddenMacro) {
  std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  parameter(278, CS3_CHK_HIDDN_MACRO_VAR);
  struct row {
    float hidden;
    bool refused;
  };
  for (const row r : {row{0.0f, true}, row{1.0f, false}}) {
    alarm_count = 0;
    spindle_direction = 0;
    write_macro_variable(709, r.hidden);
    current_key = KSCW;
    handle_lathe_machine_keys();
    EXPECT_EQ(alarm_listed(ALARM_MACRO_NOT_COMPLETED), r.refused) << r.hidden;
    if (r.refused) {
      EXPECT_EQ(spindle_direction, 0) << "the spindle stays off";
    }
  }
}

TEST_F(lathe_keys, LeavingGraphicsResetsExecution) {
  current_display = DISPLAY_GRAPHICS;
  execution_state.store(0);
  dispatch_lathe_global_keys(KHOME_ALL_SCR);  // the home screen leaves GRAPHICS
  EXPECT_NE(current_display, DISPLAY_GRAPHICS);
  EXPECT_EQ(execution_state.load(), 99);
}

TEST_F(lathe_keys, JogKeysChooseTheLatheAxes) {
  ticker clock;
  for (auto& z : axis_zeroed) z.store(-1);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  std::memset(handle_selector_bytes, 0xFF, sizeof handle_selector_bytes);
  struct row {
    int16_t key, axis;
  };
  for (const row& r : {row{KJOGZP, AXIS_X}, row{KJOGXP, AXIS_Z}, row{KJOGZM, AXIS_X}, row{KJOGXM, AXIS_Z}}) {
    handle_jog_keys(r.key);
    EXPECT_EQ(handle_axis, r.axis) << r.key;
    EXPECT_EQ(axis_jog_states[r.axis], JOG_STATE_KEY) << r.key;
  }
  handle_special_keys(KTLR);
  EXPECT_EQ(handle_axis, AXIS_X) << "from Z the tool-release key takes X";
  handle_special_keys(KTLR);
  EXPECT_EQ(handle_axis, AXIS_Z) << "from X it takes Z";
}

}  // namespace
