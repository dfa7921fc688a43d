// Chuck clamping: the clamp tests of both chucks, the queued clamp and
// unclamp sequences (plain solenoid and chuck closer), the run-time unclamps
// of M11 and M111 with their refusals, the internal 'M' blocks around each
// sequence and what the executor does with them, the open-chuck check, the
// outputs re-sent at reset and the T word's offset number. A chuck counts as
// clamped when its output agrees with the clamping-direction setting, so the
// same output state is clamped on an outside-clamping chuck and open on an
// inside-clamping one. The closer's air is output 38 (LOUTPUT_BAR_FEEDER_PUSH,
// the bar feeder's push relay on bar feeder machines). CNC thread.
#include "lathe/devices/chuck.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/turret.h"

std::atomic<int32_t> chuck_closer_busy;
int16_t manual_function_active;

namespace {

constexpr int16_t CMD_CLOSER_TOGGLE = 117;  // the motion controller's chuck-closer toggle
constexpr int16_t BLOCK_MODE_BITS = int16_t(BLOCK_MODE_CHUCK_WAIT | BLOCK_MODE_SUB_CHUCK_WAIT);

// The clamped test of a chuck: its output agrees with its setting.
int16_t output_agrees(int16_t output, int16_t setting) {
  const int16_t on = read_output(output);
  const bool direct = get_setting(setting) != 0;
  return (on == 1 && direct) || (on == 0 && !direct) ? int16_t(-1) : int16_t(0);
}

// The state a chuck output takes to clamp (the low 16 bits of the setting)
// or to unclamp (1 when the setting is 0, else 0).
int16_t clamp_state(int16_t setting) { return int16_t(get_setting(setting) & 0xFFFF); }
int16_t unclamp_state(int16_t setting) { return get_setting(setting) == 0 ? int16_t(1) : int16_t(0); }

// A class-'M' code-100 block switching an output when the executor reaches it.
void queue_machine_function_block(int16_t output, int16_t state) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_mcode_block(output, state);
}

// The output to state, then the dwell that follows the state: switching on
// waits CHUCK UNCLAMP DELAY, switching off CHUCK CLAMP DELAY.
void queue_chuck_output(int16_t output, int16_t state) {
  queue_machine_function_block(output, state);
  queue_dwell_block(state != 0 ? par<LPAR_CHUCK_UNCLAMP_DELAY>() : par<LPAR_CHUCK_CLAMP_DELAY>());
}

bool main_spindle_turning() {
  if (digital_spindle_drive()) return (spindle_drive_status_word.load(std::memory_order_relaxed) & 0x6) != 0;
  return read_output(OUTPUT_SPINDLE_FORWARD) == 1 || read_output(OUTPUT_SPINDLE_REVERSE) == 1;
}

}  // namespace

// --- clamp state ---

int16_t chuck_clamped() { return output_agrees(LOUTPUT_MAIN_CHUCK, LSETTING_CHUCK_CLAMPING); }

int16_t sub_spindle_chuck_clamped() { return output_agrees(LOUTPUT_SUB_SPINDLE_CHUCK, LSETTING_SS_CHUCK_CLAMPING); }

// --- sequences ---

void queue_m_class_block(int16_t code, int16_t value, int16_t flag) {
  motion_block_rec& r = start_queue_record('M', code);
  r.value = value;
  t_value(r) = flag;
  commit_motion_block();
}

void queue_plain_chuck_clamp() {
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_BEGIN, 0);
  queue_chuck_output(LOUTPUT_MAIN_CHUCK, clamp_state(LSETTING_CHUCK_CLAMPING) != 0 ? int16_t(1) : int16_t(0));
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_END, 0);
}

void queue_plain_chuck_unclamp() {
  queue_m_class_block(CHUCK_UNCLAMP_CODE, MARKER_BEGIN, 0);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_spindle_stop();
  queue_chuck_output(LOUTPUT_MAIN_CHUCK, unclamp_state(LSETTING_CHUCK_CLAMPING));
  queue_m_class_block(CHUCK_UNCLAMP_CODE, MARKER_END, 0);
}

void queue_plain_chuck_command(int16_t clamp) {
  if (clamp != 0) queue_plain_chuck_clamp();
  else queue_plain_chuck_unclamp();
}

void queue_chuck_closer_sequence(int16_t clamp) {
  const int16_t code = clamp != 0 ? CHUCK_CLAMP_CODE : CHUCK_UNCLAMP_CODE;
  const int16_t target = clamp != 0 ? clamp_state(LSETTING_CHUCK_CLAMPING) : unclamp_state(LSETTING_CHUCK_CLAMPING);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_spindle_stop();
  queue_m_class_block(code, MARKER_BEGIN, CLOSER_FLAG);
  queue_machine_function_block(LOUTPUT_MAIN_CHUCK, target);
  queue_dwell_block(par<LPAR_CHUCK_AIR_ON_DELAY>());
  queue_machine_function_block(LOUTPUT_BAR_FEEDER_PUSH, 1);
  queue_dwell_block(par<LPAR_CHUCK_CLOSER_DELAY>());
  queue_machine_function_block(LOUTPUT_BAR_FEEDER_PUSH, 0);
  queue_dwell_block(par<LPAR_CHUCK_AIR_OFF_DELAY>());
  queue_m_class_block(code, MARKER_END, CLOSER_FLAG);
}

void command_chuck(int16_t clamp) {
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) queue_chuck_closer_sequence(clamp);
  else queue_plain_chuck_command(clamp);
}

void clamp_chuck() {
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) queue_chuck_closer_sequence(1);
  else queue_plain_chuck_clamp();
}

void unclamp_chuck() {
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) queue_chuck_closer_sequence(0);
  else queue_plain_chuck_unclamp();
}

void queue_sub_spindle_chuck_clamp() {
  queue_m_class_block(SUB_CHUCK_CLAMP_CODE, MARKER_BEGIN, 0);
  queue_chuck_output(LOUTPUT_SUB_SPINDLE_CHUCK,
                     clamp_state(LSETTING_SS_CHUCK_CLAMPING) != 0 ? int16_t(1) : int16_t(0));
  queue_m_class_block(SUB_CHUCK_CLAMP_CODE, MARKER_END, 0);
}

void queue_sub_spindle_chuck_unclamp() {
  queue_m_class_block(SUB_CHUCK_UNCLAMP_CODE, MARKER_BEGIN, 0);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_sub_spindle_stop();
  queue_chuck_output(LOUTPUT_SUB_SPINDLE_CHUCK, unclamp_state(LSETTING_SS_CHUCK_CLAMPING));
  queue_m_class_block(SUB_CHUCK_UNCLAMP_CODE, MARKER_END, 0);
}

void queue_steady_rest_on() {
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_BEGIN, 0);
  queue_machine_function_block(int16_t(par<LPAR_STDY_REST_OUT_RELAY>()), 1);
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_END, 0);
}

void queue_steady_rest_off() {
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_BEGIN, 0);
  queue_machine_function_block(int16_t(par<LPAR_STDY_REST_OUT_RELAY>()), 0);
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_END, 0);
}

// --- run time ---

void set_machine_function_busy(int16_t flag) {
  if (flag == -1) {
    block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_CHUCK_WAIT);
    return;
  }
  block_mode_bits = int16_t(block_mode_bits & ~BLOCK_MODE_BITS);
  if (saved_execution_state != 0) {
    execution_state.store(saved_execution_state);
    saved_execution_state = 0;
  }
  manual_function_active = 0;
}

void execute_work_holding_marker(int32_t value, int32_t flag) {
  if (value == MARKER_BEGIN) {
    block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_CHUCK_WAIT);
    if (flag == CLOSER_FLAG) chuck_closer_busy.store(1);
    return;
  }
  set_machine_function_busy(0);
  if (flag == CLOSER_FLAG) chuck_closer_busy.store(0);
}

void execute_closer_toggle_block(int32_t target) {
  if (int16_t(spindle_speed_word.load(std::memory_order_relaxed)) != 0) return;
  prepare_controller_command(CMD_CLOSER_TOGGLE);
  controller_mailbox.tool = int16_t(target);
  closer_target.store(int16_t(target));
  closer_step.store(1);
  post_controller_command();
}

void execute_chuck_unclamp() {
  if (spindle_running_flag.load() != 0 && int32_t(commanded_spindle_speed) >= par<LPAR_CHUCK_UNCLAMP_RPM>()) {
    post_alarm(LALARM_RPM_TOO_HIGH_TO_UNCLAMP);
    return;
  }
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) && main_spindle_turning()) {
    post_alarm(LALARM_DOOR_OPEN_SPINDLE_TURNING);
    return;
  }
  set_machine_function_busy(-1);
  const int16_t state = get_setting(LSETTING_CHUCK_CLAMPING) != 0 ? int16_t(0) : int16_t(1);
  // The hook switches the relay and the output image with it (read_output).
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, state);
  post_controller_dwell(par<LPAR_CHUCK_UNCLAMP_DELAY>());
  set_machine_function_busy(0);
}

void execute_sub_spindle_chuck_unclamp() {
  if (sub_spindle_running_direction != 0 && sub_spindle_commanded_speed > par<LPAR_CHUCK_UNCLAMP_RPM>()) {
    post_alarm(LALARM_RPM_TOO_HIGH_TO_UNCLAMP);
    return;
  }
  // The sub-spindle turns while one of its direction outputs is on.
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) && (common_switch_3() & LCS3_SUBSPINDLE) &&
      (sub_spindle_output_bits.load() & 0x6) != 0) {
    post_alarm(LALARM_DOOR_OPEN_SPINDLE_TURNING);
    return;
  }
  set_machine_function_busy(-1);
  const bool direct = get_setting(LSETTING_SS_CHUCK_CLAMPING) != 0;
  write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, direct ? int16_t(0) : int16_t(1));
  post_controller_dwell(direct ? par<LPAR_CHUCK_CLAMP_DELAY>() : par<LPAR_CHUCK_UNCLAMP_DELAY>());
  set_machine_function_busy(0);
}

int16_t check_chuck_open_at_cycle_start() {
  if (!(common_switch_3() & LCS3_CHUCK_OPEN_CSTART)) return 0;
  if (chuck_clamped() != 0 || int32_t(commanded_spindle_speed) <= par<LPAR_CHUCK_UNCLAMP_RPM>()) return 0;
  post_alarm(ALARM_TOOL_UNCLAMPED);
  return -1;
}

void refresh_work_holding_outputs() {
  uint32_t first = 1u << LOUTPUT_MAIN_CHUCK;
  uint32_t second = 0;
  if ((common_switch_3() & LCS3_SUBSPINDLE) && !(common_switch_4() & LCS4_VERT_TURNING_CENTER))
    second |= 1u << (LOUTPUT_SUB_SPINDLE_CHUCK - 32);
  const int32_t steady = par<LPAR_STDY_REST_OUT_RELAY>();
  if (steady >= 32 && steady <= 55) second |= 1u << (steady - 32);
  const uint32_t image = output_word.load();
  const uint32_t image_2 = output_word_2.load();
  for (int16_t bit = 0; bit < 32; ++bit)
    if (first & (1u << bit)) write_output_relay_hw(bit, (image >> bit) & 1u ? int16_t(1) : int16_t(0));
  for (int16_t bit = 0; bit < 32; ++bit)
    if (second & (1u << bit)) write_output_relay_hw(int16_t(32 + bit), (image_2 >> bit) & 1u ? int16_t(1) : int16_t(0));
}

void reset_work_holding_words() {
  chuck_closer_busy.store(0);
  manual_function_active = 0;
}
