// Program restart (CNC thread, inside the read-ahead). During the scan the
// read-ahead interprets every block as usual, but the records it queues do
// not act: the executor sends nothing and raises no mailbox command while
// restart_mode is not 0, and the dispatchers remember the coolant, brake,
// relay and spindle states instead. At the restart block the repositioning
// below is queued in one pass, once the queue has the room for all of it.
#include "interpreter/program_restart.h"

#include "config.h"
#include "executive/devices/nuv.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/graphics_view.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#endif

int16_t spindle_restart_codes;

namespace {

constexpr int16_t restart_room = 42;            // records the repositioning may queue
constexpr int16_t restart_room_side_mount = 68;  // with the side-mount changers 5, 6 and 10
constexpr int16_t user_relay_count = 8;
constexpr int16_t first_user_relay = 24;        // outputs of the user relays of M51-M58
constexpr int16_t chain_changer_busy = 0x2;     // the chain changer's flag the read-ahead waits on
constexpr int16_t remembered_on = 1;
constexpr int16_t remembered_off = 2;

bool side_mount_changer() {
#ifdef ZELK_MILL
  const int16_t type = tool_changer_type();
  return type == 5 || type == 6 || type == 10;
#else
  return false;
#endif
}

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

// Where the machine stands, or the simulated tool on the GRAPHICS display.
int32_t machine_position(int16_t axis) {
  if (current_display == DISPLAY_GRAPHICS) return graphics_positions[axis];
  return counts_to_units(axis_position_regs[axis][0].load(std::memory_order_relaxed), axis);
}

// The remembered state of an output as an output block: on 1, off 2, nothing for 0.
void queue_remembered_output(int16_t output, int16_t remembered) {
  if (remembered == remembered_on) queue_mcode_block(output, 1);
  else if (remembered == remembered_off) queue_mcode_block(output, 0);
}

// A brake output: 1 released (on), 2 engaged (off).
void queue_remembered_brake(int16_t output, int16_t axis, int16_t remembered) {
  if (axis_disabled(axis)) return;
  queue_remembered_output(output, remembered);
}

void change_to_program_tool() {
#ifdef ZELK_MILL
  const int16_t type = tool_changer_type();
  if (type == 7 || type == 8) chain_tc_state.tc_flags = int16_t(chain_tc_state.tc_flags | chain_changer_busy);
  if (side_mount_changer()) {
    select_tool_pocket(commanded_tool, 0);
    finish_tool_staging();
  }
  // A change met in the scan forgets the coolant remembered before it; this
  // change is the repositioning's own, so the coolant the scan remembered
  // stays for the restore that follows.
  const int16_t coolant = restart_remembered_states.coolant;
  change_tool(commanded_tool);
  restart_remembered_states.coolant = coolant;
#endif
}

int16_t remembered_spindle_code() {
  if (spindle_direction == 1) return 3;
  if (spindle_direction == -1) return 4;
  return 5;
}

// Step 5: the remembered outputs.
void restore_outputs() {
  restore_coolant();
  restore_shower_coolant();
#ifdef ZELK_MILL
  if (gear_state == 42 && !(common_switch_1() & CS1_DISABLE_GEAR_BOX)) queue_gear_change(1);
#endif
  const restart_states_rec& s = restart_remembered_states;
  queue_remembered_brake(OUTPUT_BRAKE_4TH_AXIS, AXIS_A, s.a_brake);
  queue_remembered_brake(OUTPUT_BRAKE_5TH_AXIS, AXIS_B, s.b_brake);
  int16_t relay = first_user_relay;
  if (common_switch_2() & CS2_MCODE_RELAY_BOARD) relay = int16_t(held_word(relay + 8 * int64_t(par<PAR_RELAY_BANK_SELECT>())));
  for (int16_t i = 0; i < user_relay_count; ++i) queue_remembered_output(int16_t(relay + i), s.relays[i]);
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 1) {
    if (s.through_spindle == remembered_on) queue_through_spindle_coolant(4, 1);
    else if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(0, 1);
  }
  queue_remembered_output(OUTPUT_AIR_BLAST, s.air_blast);
  queue_nuv_restart_state();
}

}  // namespace

void arm_program_restart(int32_t position) {
  restart_block_position = position;
  restart_mode = -2;
  restart_scan_flag = -2;
  restart_remembered_states = restart_states_rec{};
}

int16_t position_for_restart() {
  // 1. Room for the whole repositioning.
  if (check_queue_space(side_mount_changer() ? restart_room_side_mount : restart_room)) return READ_RESTART;
  // 2. The spindle as the scan left it, and the block's S.
  const int16_t spindle_code = remembered_spindle_code();
  const int32_t s = block_word_values[letter_slot('S')];
  if (s != 0) interpret_address_word('S', s);
  // 3. What must move: axes away from their targets, a different tool.
  int16_t moving = 0;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a)
    if (!axis_disabled(a) && absolute(axis_targets[a] - machine_position(a)) > 1) ++moving;
  bool tool_differs = false;
#ifdef ZELK_MILL
  tool_differs = commanded_tool > 0 && commanded_tool != tool_in_spindle.load(std::memory_order_relaxed);
#endif
  if (moving == 0 && !tool_differs) {
    run_spindle_command(spindle_code);
  } else {
    // 4. Z up, the tool, the spindle, X Y (A B) over the target, Z down.
    const int32_t z_change = counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z);
    int32_t saved[10];
    for (int16_t a = 0; a < 10; ++a) {
      saved[a] = axis_targets[a];
      if (a <= AXIS_B) axis_targets[a] = machine_position(a);
    }
    queue_machine_move(0, 0, z_change, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
    if (tool_differs && !(common_switch_1() & CS1_DISABLE_TOOL_CHANGER)) change_to_program_tool();
    run_spindle_command(spindle_code);
    int32_t mask = MOVE_X | MOVE_Y | MOVE_Z;
    if (saved[AXIS_A] != axis_targets[AXIS_A]) mask |= MOVE_A;
    if (saved[AXIS_B] != axis_targets[AXIS_B]) mask |= MOVE_B;
    queue_machine_move(saved[AXIS_X], saved[AXIS_Y], z_change, saved[AXIS_A], saved[AXIS_B], 0, 0, 0, 0, 0, 0, mask);
    if (saved[AXIS_Z] < -restart_rapid_clearance)
      queue_machine_move(0, 0, saved[AXIS_Z] + restart_rapid_clearance, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
    const int16_t feed_mode = modal_codes[GROUP_FEED_MODE];
    modal_codes[GROUP_FEED_MODE] = 94;
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    if (build_feed_move(MOVE_Z, axis_targets[AXIS_X], axis_targets[AXIS_Y], saved[AXIS_Z], axis_targets[AXIS_A],
                        axis_targets[AXIS_B], restart_approach_feed, CODE_LINE, 1) >= 0)
      commit_motion_block();
    modal_codes[GROUP_FEED_MODE] = feed_mode;
  }
  // 5. Coolant and the remembered outputs.
  restore_outputs();
  // 6. The program runs on from the restart block. The executor is still
  // behind, among the scan's words: they stay unposted until it reaches
  // the restart block.
  restart_mode = -1;
  restart_scan_flag = -1;
  return READ_INTERPRET;
}

void restore_coolant() {
  const int16_t remembered = restart_remembered_states.coolant;
  if (remembered == 0) return;
  const int32_t override_mode = get_setting(SETTING_COOLANT_OVERRIDE);
  if (override_mode == 0) {
    post_alarm(ALARM_COOLANT_LOCKED_OFF);
    return;
  }
  if (remembered == remembered_on && override_mode == 1) queue_mcode_block(OUTPUT_COOLANT_PUMP, 1);
  else if (remembered == remembered_off) queue_mcode_block(OUTPUT_COOLANT_PUMP, 0);
}

void restore_shower_coolant() {
  const int16_t relay = int16_t(par<PAR_SHOWER_COOLANT_RELAY>());
  const int16_t remembered = restart_remembered_states.shower;
  if (relay == 0 || remembered == 0) return;
  const int32_t override_mode = get_setting(SETTING_COOLANT_OVERRIDE);
  if (override_mode == 0) {
    post_alarm(ALARM_COOLANT_LOCKED_OFF);
    return;
  }
  if (remembered == remembered_on && override_mode == 1) queue_mcode_block(relay, 1);
  else if (remembered == remembered_off) queue_mcode_block(relay, 0);
}

void reset_program_restart_words() {
  spindle_restart_codes = 0;
}
