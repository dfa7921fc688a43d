// Posting side of the motion-controller mailbox (CNC thread): the two posting
// operations, the dwell command and the executors of the jog (J) and home (H)
// words. The poster fills the record and raises `pending` last, with release;
// while a restart scan runs the record is filled but never posted, so
// nothing moves until the scan reaches its block.
#include "executive/controller_mailbox.h"

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/home_actions.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mirror_image.h"
#include "executive/operator_actions.h"
#include "executive/units.h"
#include "interpreter/run_state.h"
#include "interpreter/execution.h"

controller_mailbox_rec controller_mailbox;
std::atomic<int16_t> controller_status_words[8];
uint8_t operator_station_image[32];
int16_t restart_scan_flag;
std::atomic<int16_t> controller_device_command;
std::atomic<int16_t> controller_motion_state;
int8_t manual_motion_active;
int16_t jog_axis;
int32_t axis_minus_limit[10];
int16_t jog_rate;
int32_t jog_rate_counts;

void prepare_controller_command(int16_t code) {
  for (int axis = 0; axis < 10; ++axis) {
    controller_mailbox.axis_value[axis] = 0;
    if (axis != 5) controller_mailbox.axis_kind[axis] = 0;  // C keeps its kind
  }
  controller_mailbox.command = code;
}

void set_controller_mailbox_pending(int16_t flag) {
  controller_mailbox.pending.store(flag, std::memory_order_release);
  if (flag) wake_hardware_emulation();
}

void post_controller_command() {
  if (restart_scan_flag == 0) set_controller_mailbox_pending(1);
}

void post_controller_dwell(int32_t ms) {
  prepare_controller_command(controller_dwell);
  controller_mailbox.param[2] = ms < 0 ? 0 : ms;
  post_controller_command();
}

// Mirror imaging of the axes that have a MIRROR IMAGE setting (X, Y, Z, A, B).
static bool mirror_image_on(int16_t axis) {
  if (axis >= 0 && axis <= 3) return get_setting(int16_t(45 + axis)) != 0;
  if (axis == 4) return get_setting(SETTING_MIRROR_IMAGE_B_AXIS) != 0;
  return false;
}

void post_axis_jog(int16_t axis, int32_t target) {
  prepare_controller_command(controller_jog_home);
  jog_axis = axis;
  bool selected = false;
  bool limit_applies = false;
  if (axis >= 0 && axis <= 2) {
    selected = limit_applies = true;
  } else if (axis == 3 || axis == 4) {
    selected = true;
    limit_applies = (axis_switches(axis) & SW_CK_TRAVL_LIM) != 0;
  } else if (axis >= 6 && axis <= 8 && second_board_present.load(std::memory_order_relaxed) &&
             !axis_disabled(axis)) {
    selected = true;
    limit_applies = (axis_switches(axis) & SW_CK_TRAVL_LIM) != 0;
  }
  if (selected) {
    controller_mailbox.axis_kind[axis] = 1;
    if (mirror_image_on(axis)) target = -2 * mirror_zero[axis] - target;
    int32_t counts = units_to_counts(target, axis);
    if (limit_applies && counts < axis_minus_limit[axis]) counts = axis_minus_limit[axis];
    controller_mailbox.axis_value[axis] = counts;
    jog_rate_counts = units_to_counts(int32_t(uint32_t(jog_rate) << 16), axis);
    // The jog handle no longer changes an override.
    spindle_by_handle = 0;
    feed_by_handle = 0;
  }
  post_controller_command();
  manual_motion_active = 0;
}

void execute_jog_block() {
  int16_t axis = int16_t(read_index_block_word_value());
  post_axis_jog(axis, (axis >= 0 && axis < 10) ? read_index_block_target(axis) : 0);
}

void post_home_axes(int32_t mask) {
  if (par<PAR_CAROUSEL_TYPE>() == 2) {
    int32_t carousel = par<PAR_TC_CAROUSEL_AXIS>();
    // The carousel homes only with the changer in (input 1) and not out (input 2).
    if (carousel >= 0 && carousel < 31 && !(read_input(INPUT_TOOL_CHANGER_IN) && !read_input(INPUT_TOOL_CHANGER_OUT))) mask &= ~(int32_t(1) << carousel);
  }
  if (mask == 0) return;
  prepare_controller_command(controller_jog_home);
  bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  for (int16_t axis = 0; axis <= 4; ++axis) {
    if (!(mask & (1 << axis))) continue;
    controller_mailbox.axis_kind[axis] = 6;
    axis_zeroed[axis].store(0);
  }
  if (board2) {
    for (int16_t axis = 6; axis <= 8; ++axis) {
      if (!(mask & (1 << axis)) || axis_disabled(axis)) continue;
      controller_mailbox.axis_kind[axis] = 6;
      axis_zeroed[axis].store(0);
    }
    if (mask & 0x200) {
      controller_mailbox.axis_kind[9] = 6;
      axis_zeroed[9].store(0);
    }
  }
  post_controller_command();

  // Auxiliary axes named in the mask.
  bool tc2_aux = tool_changer_type() == 2 && !board2;
  for (int16_t i = 0; i < max_aux_axes; ++i) {
    bool named;
    if (!board2) {
      named = i <= 4 && (mask & (0x20 << i));
    } else {
      named = i < aux_axis_count && (mask & (0x400 << i)) && (i == 0 || i > 3 || axis_disabled(int16_t(5 + i)));
    }
    if (!named) continue;
    aux_axis_motion_state[i] = 'H';
    aux_axis_counter[i] = 0;
    if (tc2_aux) aux_axis_homing = int16_t(i + 1);
  }
  aux_link_channel = (tc2_aux && get_setting(SETTING_AUX_AXIS_NUMBER) == 0) ? int16_t(main_axis_count - 2) : 0;
  // Sound form: without other auxiliary axes the link serves only the
  // carousel's channel, so the homing is marked on that channel; marked on
  // an axis number the link never polls it would never end, and every CYCLE
  // START would answer AUX AXIS BUSY until a second POWER UP/RESTART.
  if (tc2_aux && aux_axis_homing != 0 && get_setting(SETTING_AUX_AXIS_NUMBER) == 0)
    aux_axis_homing = int16_t(aux_link_channel + 1);
}


// The emulated machine has no B-function executor, so the control never waits
// for a B-function finish and "B FIN" is not shown.
int16_t b_function_wait;

void reset_controller_mailbox_words() {
  // Kept: controller_mailbox, controller_status_words,
  // controller_device_command, controller_motion_state and operator_station_image are the controller
  // side's; the hardware-emulation thread reads or writes them at any time,
  // and the host fills the station image before the control starts.
  restart_scan_flag = 0;
  b_function_wait = 0;
  manual_motion_active = 0;
  jog_axis = 0;
  for (auto& l : axis_minus_limit) l = 0;
  jog_rate = 0;
  jog_rate_counts = 0;
}
