// The hydraulic side-mount changer (type 8): the working words its command
// steps and background share, its valves and switches, and the small
// operations that stop, reset and restart it. Its battery-backed state is
// chain_tc_state (bg_state the background, fg_state the command step,
// arm_tool, arm_end), so an interrupted change is still known after a
// power-off. Runs on the CNC thread (RESET, power-up, zero return and, when a
// controller drives them, the two sequencers).
#include "toolchanger/tool_changer.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "offsets/pocket_table.h"

int16_t hyd_step_code;
int32_t hyd_step_countdown;
int16_t hyd_arm_turn;
int16_t hyd_hold_flag;
int32_t hyd_bg_target;
int32_t hyd_bg_latched_target;
int32_t hyd_mag_direction;
int32_t hyd_bg_countdown;
int16_t hyd_jog_cw_request, hyd_jog_ccw_request;
int16_t hyd_pedal_latch;

namespace {
constexpr int16_t arm_valves[] = {HYD_OUT_ARM_IN,     HYD_OUT_ARM_OUT,     HYD_OUT_ARM_CW,    HYD_OUT_ARM_CCW,
                                  HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT, HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN};
constexpr int16_t magazine_valves[] = {HYD_OUT_TOOL_RELEASE, HYD_OUT_NOTCH_PIN, HYD_OUT_MAG_CW, HYD_OUT_MAG_CCW};

// A switch of the changer (second bank): true when it reads non-zero.
bool reads(int16_t input) { return read_input_bank2(int16_t(input - 32)) != 0; }
void arm_valves_off() {
  for (int16_t o : arm_valves) write_output_relay_hw(o, 0);
}
void magazine_valves_off() {
  for (int16_t o : magazine_valves) write_output_relay_hw(o, 0);
}
}  // namespace

int16_t hyd_pocket_entry(int32_t pocket) {
  if (pocket < 0 || pocket > pocket_count()) return -1;
  return pocket_tool_table[pocket];
}

int16_t hyd_cage_open() { return reads(HYD_IN_CAGE) ? 1 : 0; }
int16_t hyd_manual_mode() { return (tc_pendant_switches & 0x4) == 0 ? 1 : 0; }

int16_t hyd_arm_is_home() {
  const bool at_end = !reads(HYD_IN_ARM_CCW) || !reads(HYD_IN_ARM_CW);
  return !reads(HYD_IN_SWING_MAG) && !reads(HYD_IN_SLIDE_RIGHT) && !reads(HYD_IN_ARM_IN) && at_end ? 1 : 0;
}

bool hold_hyd_arm_turn() {
  const bool ccw = !reads(HYD_IN_ARM_CCW), cw = !reads(HYD_IN_ARM_CW);
  if (ccw && !cw) {
    write_output_relay_hw(HYD_OUT_ARM_CW, 0);
    write_output_relay_hw(HYD_OUT_ARM_CCW, 1);
    hyd_arm_turn = 1;
    return true;
  }
  if (cw && !ccw) {
    write_output_relay_hw(HYD_OUT_ARM_CCW, 0);
    write_output_relay_hw(HYD_OUT_ARM_CW, 1);
    hyd_arm_turn = 0;
    return true;
  }
  return false;
}

int16_t stop_hyd_command() {
  arm_valves_off();
  magazine_valves_off();
  if (chain_tc_state.fg_state > 0) chain_tc_state.fg_state = -chain_tc_state.fg_state;
  if (hyd_hold_flag == 1) hyd_hold_flag = 0;
  return int16_t(-ALARM_TOOL_CHANGER_FAULT);
}

void stop_hyd_background() {
  if (chain_tc_state.bg_state >= 200)
    arm_valves_off();
  else
    magazine_valves_off();
  if (hyd_hold_flag == 1) hyd_hold_flag = 0;
  if (chain_tc_state.bg_state > 0) chain_tc_state.bg_state = int16_t(-chain_tc_state.bg_state);
}

void pause_hyd_background() {
  chain_tc_state.bg_state = int16_t(chain_tc_state.bg_state + 1000);
  magazine_valves_off();
  arm_valves_off();
}

int16_t check_hyd_arm_home() {
  if (reads(HYD_IN_SWING_MAG)) {
    post_alarm(ALARM_ATC_TOOL_ARM_FAULT);
    return 0;
  }
  return 1;
}

int16_t reset_hyd_changer(int16_t soft) {
  chain_tc_state_rec& st = chain_tc_state;
  if (soft == 0) {
    if (st.bg_state > 0) st.bg_state = int16_t(-st.bg_state);
    if (st.fg_state > 0) st.fg_state = -st.fg_state;
    // Magazine moves and waits are forgotten; an arm state (200 and above)
    // stays as a fault for the recovery, and so does a command step, except
    // an interrupted homing.
    if (st.bg_state >= -60 && st.bg_state < 0) st.bg_state = 0;
    if (st.fg_state <= -2000) st.fg_state = 0;
  } else {
    if (st.bg_state == 10 || st.bg_state == 60) st.bg_state = 0;
    if (st.fg_state >= 2000 && st.fg_state <= 2010) {
      tc_current_pocket = 0;
      write_output_relay_hw(HYD_OUT_MAG_CW, 0);
      write_output_relay_hw(HYD_OUT_MAG_CCW, 0);
      st.fg_state = 0;
    }
  }
  if (st.fg_state == -1) st.fg_state = 0;
  return 0;
}

void restart_hyd_changer() {
  if (chain_tc_state.bg_state != 0 || chain_tc_state.fg_state != 0) {
    // A sequence was interrupted: only the valves go off; the recovery
    // brings the changer home.
    stop_hyd_background();
    stop_hyd_command();
    return;
  }
  carousel_home_request = -1;
  queue_tc_step_block(2000, 0);
  queue_tc_step_block(300, 0);
  change_to_power_up_tool();
}

void reset_hyd_changer_words() {
  hyd_step_code = 0;
  hyd_step_countdown = 0;
  hyd_arm_turn = 0;
  hyd_hold_flag = 0;
  hyd_bg_target = hyd_bg_latched_target = hyd_mag_direction = hyd_bg_countdown = 0;
  hyd_jog_cw_request = hyd_jog_ccw_request = 0;
  hyd_pedal_latch = 0;
}
