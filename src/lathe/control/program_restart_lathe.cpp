// The lathe's program restart at its restart block (CNC thread, read-ahead
// state 2). The scan from the program's start has left the interpreter's
// targets, tool, gear, spindle and the remembered output states where the
// program would have them; here the machine is brought there in one pass:
// gear, speed, C axis, the turret tool and a rapid to the recorded
// positions, the spindles, coolant, clamp, relays, high-pressure coolant
// and parts catcher. Then the program runs on from the restart block.
#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "interpreter/program_restart.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/program_run.h"
#include "lathe/execution/motion_blocks.h"

namespace {

constexpr int16_t restart_room = 39;  // records the repositioning may queue
constexpr int16_t kind_rapid = 2;
constexpr int16_t repositioned_axes = 6;  // X Y Z A B C
constexpr int16_t user_relay_count = 8;
constexpr int16_t first_user_relay = 24;  // outputs of M51-M58 without the relay board
constexpr int16_t remembered_on = 1;
constexpr int16_t remembered_off = 2;

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

// X and Z targets are in tenths of the axis unit.
int32_t target_counts(int16_t axis) {
  if (axis == AXIS_X || axis == AXIS_Z) return tenth_units_to_counts(axis_targets[axis], axis);
  return units_to_counts(axis_targets[axis], axis);
}

bool away_from_target(int16_t axis) {
  if (axis_disabled(axis)) return false;
  return absolute(target_counts(axis) - axis_position_regs[axis][0].load(std::memory_order_relaxed)) > 1;
}

// An output block in a fresh record (the lathe's output builder fills the record at the write index).
void queue_output(int16_t output, int16_t state) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_mcode_block(output, state);
}

void queue_remembered_output(int16_t output, int16_t remembered) {
  if (remembered == remembered_on) queue_output(output, 1);
  else if (remembered == remembered_off) queue_output(output, 0);
}

}  // namespace

void queue_restart_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c) {
  const int32_t targets[repositioned_axes] = {x, y, z, a, b, c};
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  for (int16_t axis : {AXIS_X, AXIS_Z, AXIS_A, AXIS_C}) {
    if (!axis_selectable(axis)) continue;
    set_block_axis_word(axis, kind_rapid, targets[axis]);
    axis_targets[axis] = targets[axis];
  }
  commit_motion_block();
}

int16_t restore_restart_state() {
  if (check_queue_space(restart_room)) return READ_RESTART;
  // The gear and the speed.
  if (!(common_switch_1() & CS1_DISABLE_GEAR_BOX) && (gear_request == GEAR_HIGH || gear_request == GEAR_LOW))
    queue_gear_change_block(gear_request == GEAR_HIGH ? 1 : 0);
  const int32_t s = block_word_values[letter_slot('S')];
  if (s != 0) interpret_address_word('S', s);
  // The C axis engaged as the program had it; its target survives the engage.
  if (c_axis_engaged) {
    const int32_t c = axis_targets[AXIS_C];
    queue_c_axis_block(1);
    axis_targets[AXIS_C] = c;
  }
  // The turret tool, and a rapid to the recorded positions when anything is away from them.
  const bool tool_differs = current_tool > 0 && current_tool != tool_in_spindle.load(std::memory_order_relaxed);
  if (tool_differs && !(common_switch_1() & CS1_DISABLE_TOOL_CHANGER)) {
    // The scan has already made the program's tool the interpreter's turret
    // tool, which the index takes as standing there: it is told the tool the
    // turret holds, so the index runs.
    const int16_t wanted = current_tool;
    current_tool = int16_t(tool_in_spindle.load(std::memory_order_relaxed));
    index_turret_to_tool(wanted);
  }
  bool moving = tool_differs;
  for (int16_t a = 0; a < repositioned_axes; ++a)
    if (away_from_target(a)) moving = true;
  if (moving)
    queue_restart_move(axis_targets[AXIS_X], axis_targets[AXIS_Y], axis_targets[AXIS_Z], axis_targets[AXIS_A],
                       axis_targets[AXIS_B], axis_targets[AXIS_C]);
  // The spindles.
  run_spindle_command(spindle_direction == 1 ? int16_t(3) : spindle_direction == -1 ? int16_t(4) : int16_t(5));
  if (live_tool_speed != 0) queue_live_tool_speed_block(live_tool_speed);
  if (common_switch_3() & LCS3_SUBSPINDLE)
    queue_sub_spindle_block(sub_spindle_speed < 0 ? -sub_spindle_speed : sub_spindle_speed,
                            sub_spindle_speed > 0 ? int16_t(1) : sub_spindle_speed < 0 ? int16_t(-1) : int16_t(0));
  // Coolant (alarm 363 when it is locked off), spindle clamp, relays, high-pressure coolant, parts catcher.
  const restart_machine_states_rec& r = restart_machine_states;
  if (r.coolant != 0) {
    const int32_t override_mode = get_setting(SETTING_COOLANT_OVERRIDE);
    if (override_mode == 0) post_alarm(ALARM_COOLANT_LOCKED_OFF);
    else if (r.coolant == remembered_on && override_mode == 1) queue_output(OUTPUT_COOLANT_PUMP, 1);
    else if (r.coolant == remembered_off) queue_output(OUTPUT_COOLANT_PUMP, 0);
  }
  if (r.spindle_clamp == remembered_on) queue_spindle_clamp_block();
  else queue_output(LOUTPUT_SPINDLE_CLAMP, 0);
  int16_t relay = first_user_relay;
  if (common_switch_2() & CS2_MCODE_RELAY_BOARD) relay = int16_t(held_word(relay + 8 * int64_t(par<PAR_RELAY_BANK_SELECT>())));
  for (int16_t i = 0; i < user_relay_count; ++i) queue_remembered_output(int16_t(relay + i), r.relays[i]);
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 1 && (common_switch_2() & LCS2_HPC_ENABLE))
    queue_hpc_block(r.hpc == 1 ? HPC_STEP_ON : HPC_STEP_OFF);
  queue_remembered_output(LOUTPUT_PARTS_CATCHER, r.parts_catcher);
  // The program runs on from the restart block.
  restart_mode = -1;
  restart_scan_flag = -1;
  return READ_INTERPRET;
}
