// The MILL's M-code dispatcher (CNC thread, inside the read-ahead; the
// lathe's is src/lathe/control/machine_functions.cpp). Errors are
// reported three ways, as each code needs: pending_stop_code stops the
// reading and is posted once the blocks before it drained; an alarm block
// (queue_special_block) is raised when the executor reaches it; a few are
// posted at once. In the restart scan (restart_mode -2) the states of
// coolant, brakes, relays and air blast are remembered for the restart.
#include "interpreter/mcode_dispatch.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/control_utilities.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/coolant.h"
#include "executive/devices/nuv.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/home_actions.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/run_words.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "program/program_memory.h"
#include "transfer/remote_program.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"


namespace {

constexpr int16_t FIRST_RELAY_OUTPUT = 100;  // outputs from here are the M-function relays (M21-M28 pulse them)

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
// The value is read without looking at the count, so callers pair it with has() wherever a missing
// word must differ from a programmed one.
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
// This tests restart_mode and is separate from restart_scan_flag; queue_program_stop and
// queue_tsc_code also look at the flag, so the two tests cannot be swapped freely.
bool restart_scan() { return restart_mode == -2; }
bool dnc_mode() { return operating_mode == MODE_DNC; }
bool p_decimal() { return p_word_decimal_flag != 0; }
bool comp_active() {
  const int16_t g = modal_codes[GROUP_CUTTER_COMP];
  return g == 41 || g == 42;
}
bool tool_groups() { return (common_switch_4() & CS4_ADVANCED_TOOL_MGMT) != 0; }
bool group_code(int32_t code) { return code >= 1000 && code <= 2999; }
int16_t shower_relay() { return int16_t(par<PAR_SHOWER_COOLANT_RELAY>()); }
// Pallets of the changer (the location table's count); none in LATHE.
int32_t changer_pallets() {
#ifdef ZELK_MILL
  return pallet_count;
#else
  // With a count of 0 the range test in queue_pallet_ready refuses every P from 1 up.
  return 0;
#endif
}
bool apc_type_2_to_5() {
  const int16_t t = pallet_changer_type();
  return t >= 2 && t <= 5;
}

// An 'M' block at the write slot with the run-time code and its arguments, committed.
void queue_m_block(int16_t code, int32_t value, int32_t radius, int32_t length_2) {
  // The arguments must be filled in before the commit, because the record counts as part of the
  // queue from then on. What value, radius and length_2 mean depends on the run-time code.
  motion_block_rec& r = start_queue_record('M', code);
  r.value = value;
  r.radius = radius;
  r.length_2 = length_2;
  commit_motion_block();
}

// The user relays move up by 8 per relay bank on the M-code relay board.
int16_t relay_output(int16_t n) {
  // With the board fitted and the bank parameter at 1, M21 goes from output 108 to 116; at 0 it
  // stays at 108. The sum is formed in 64 bits so that a large parameter cannot overflow before
  // held_word takes it.
  if (common_switch_2() & CS2_MCODE_RELAY_BOARD) n = int16_t(held_word(n + 8 * int64_t(par<PAR_RELAY_BANK_SELECT>())));
  return n;
}

// The read position goes back to the start of the running program.
void rewind_program() {
  // A program read from a device has its own start position, so run_position and the directory are
  // left alone in that case.
  if ((run_source_flags & source_from_device_mask) == source_from_device) {
    seek_file_program(remote_file_start_position());
    return;
  }
  // The index is checked against both ends of the directory before it is used; without a valid
  // program the read position stays where it is.
  if (block_program_index >= 0 && block_program_index < directory_entries) run_position = program_offsets[block_program_index];
}

// The stops and ends refuse an active compensation (alarm block) and an open chamfer (posted, dropped).
bool refuse_stop_in_compensation() {
  // A true result means the alarm is already arranged and the caller must queue nothing more.
  // Compensation is tested first, so with both conditions present the chamfer stays pending.
  // Clearing corner_pending_plane keeps the next stop from posting the same alarm again.
  if (comp_active()) {
    queue_special_block(ALARM_STOP_IN_CUTTER_COMP);
    return true;
  }
  if (corner_pending_plane != 0) {
    post_alarm(ALARM_NO_END_MOVE_FOR_CORNER);
    corner_pending_plane = 0;
    return true;
  }
  return false;
}

// The coolant off of a program stop with setting 32 at 1: coolant, shower relay, through-spindle coolant.
void queue_coolant_off_at_stop() {
  if (get_setting(SETTING_COOLANT_OVERRIDE) != 1) return;
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 0);
  if (shower_relay() != 0) queue_mcode_block(shower_relay(), 0);
  queue_through_spindle_coolant(3, 0);
}

void queue_coolant_on() {
  const int32_t h = word('H');
  // -1 means that no spigot move is wanted; the pump is switched on in either case.
  int16_t tool = -1;
  if (has('H') && h >= 1 && h <= 200) tool = int16_t(h);
  // A group code lies between 1000 and 2999, so it fails the 1 to 200 test above and tool is still
  // -1 here. The tool is then looked up from the active group.
  if (has('H') && tool_groups() && group_code(active_tool_group_code) && group_code(h))
    tool = find_group_tool(active_tool_group_code);
  // The position table starts at zero: H12 reads coolant_positions[11]. The spigot block is queued
  // ahead of the pump so that the nozzle is sent to its place first.
  if (tool >= 1 && tool <= 200) queue_coolant_spigot_block(coolant_positions[tool - 1], 0);
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 1);
  if (restart_scan()) restart_remembered_states.coolant = 1;
}

void queue_coolant_off() {
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 0);
  if (restart_scan()) restart_remembered_states.coolant = 2;
  // M09 also ends the shower of M07, but only where a relay is configured; relay 0 means none is
  // fitted.
  if (shower_relay() != 0) {
    queue_mcode_block(shower_relay(), 0);
    if (restart_scan()) restart_remembered_states.shower = 2;
  }
}

// A brake released (M11, M13) unless the axis is an indexer: the output and the brake's dwell.
void release_brake(int16_t output, int32_t indexer_increment, int32_t dwell, int16_t& remembered) {
  // An increment above 1 marks an indexer. The code then does nothing at all: no output, no dwell,
  // and nothing remembered for the restart.
  if (indexer_increment > 1) return;
  queue_mcode_block(output, 1);
  // The dwell must follow the output, so that a motion queued behind it does not start before the
  // brake has had its time to let go.
  queue_dwell_block(dwell);
  if (restart_scan()) remembered = 1;
}

// Unlike release_brake this has neither an indexer test nor a dwell.
void engage_brake(int16_t output, int16_t& remembered) {
  queue_mcode_block(output, 0);
  if (restart_scan()) remembered = 2;
}

// M31 and M33: the conveyor block carries 329 when no conveyor is fitted.
void queue_conveyor(int16_t code) {
  const bool fitted = (common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR) != 0;
  queue_m_block(code, fitted ? 0 : ALARM_UNDEFINED_M_CODE, 0, 0);
  // Setting pending_stop_code also ends the reading, in addition to the alarm number carried by
  // the block.
  if (!fitted) pending_stop_code = ALARM_UNDEFINED_M_CODE;
}

// M80 and M81 need setting 51 on, no safety circuit, no door-stop switch and an automatic door.
void queue_auto_door(int16_t direction) {
  const bool allowed = get_setting(SETTING_DOOR_HOLD_OVERRIDE) != 0 &&
                       !(common_switch_1() & (CS1_SAFETY_CIRCUIT | CS1_DOOR_STOP_SPINDLE)) &&
                       par<PAR_A_DOOR_OPEN_ERRTIME>() != 0;
  if (!allowed) {
    queue_special_block(ALARM_M_CODE_DISABLED);
    return;
  }
  queue_auto_door_block(direction, 0);
}

void queue_pallet_program_check() {
  if (!apc_type_2_to_5()) return;
  // The block carries the call depth in value and the number of the running program in length_2,
  // or 0 when no program is selected.
  queue_m_block(48, call_stack_depth, 0, block_program_index >= 0 ? program_numbers[block_program_index] : 0);
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
}

void queue_pallet_status() {
  if (!apc_type_2_to_5()) return;
  if (!has('Q')) {
    queue_special_block(ALARM_APC_NO_P_OR_Q_FOR_M49);
  } else if (has('P') && p_decimal()) {
    queue_special_block(ALARM_APC_INVALID_P);
  } else {
    // Pallet numbers are passed on counted from zero: P3 becomes 2, and a block without P passes
    // -1. Q goes through unchanged, without a range check here.
    queue_m_block(49, has('P') ? word('P') - 1 : -1, 0, word('Q'));
  }
  // The wait is set on the two alarm paths as well, so the reading does not run on past a refused
  // M49.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
}

void queue_air_blast_on() {
  const bool timed = has('P') && word('P') > 0;
  queue_m_block(83, timed ? word('P') : 0, 0, 0);
  // A blast with a positive P is timed and is not a lasting state, so the restart has nothing to
  // bring back for it.
  if (restart_scan() && !timed) restart_remembered_states.air_blast = 1;
}

// M82 and M86: the changer's clamp step, then Z back to its present target.
void queue_clamp_step(bool unclamp) {
  if constexpr (is_mill) {
    if (unclamp) queue_tool_unclamp_sequence();
    else queue_tool_clamp_sequence();
    // The Z block is queued after the clamp or unclamp steps and uses the target that holds while
    // this block is interpreted.
    queue_z_move_block(axis_targets[AXIS_Z]);
  }
}

}  // namespace

void dispatch_m_code(int16_t m) {
  // The write slot gets its letter before the code is looked at, and nothing is committed here. A
  // code that queues no block therefore still leaves an 'M' in the slot.
  motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)].letter = 'M';
  switch (m) {
    case 0: queue_program_stop(); clear_nuv_restart_record(); return;
    case 1:
      // The restart scan is tested first, so during the scan an M01 is dropped without raising the
      // compensation or chamfer alarm.
      if (restart_scan() || refuse_stop_in_compensation()) return;
      sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
      queue_m_block(RUN_OPTIONAL_STOP, 0, 0, 1);
      clear_nuv_restart_record();
      return;
    case 2:
      if (restart_scan() || refuse_stop_in_compensation()) return;
      // STOP_NORMAL ends the reading without an alarm; the end block queued below still reaches
      // the executor behind the earlier blocks.
      pending_stop_code = STOP_NORMAL;
      programmed_spindle_direction = 0;
      queue_m_block(RUN_PROGRAM_END_NO_REWIND, 0, 0, 0);
      rewind_program();
      return;
    case 3:
    case 4:
      // Bit 2 suppresses the two start commands; M05 below goes through regardless.
      if (!(spindle_words_suppressed & 2)) run_spindle_command(m);
      return;
    case 5: run_spindle_command(5); return;
    case 6:
    case 16: queue_tool_change(); clear_nuv_restart_record(); return;
    case 7:
      // Without a configured relay M07 counts as an unknown code, but the alarm waits until the
      // executor reaches the block.
      if (shower_relay() == 0) {
        queue_special_block(ALARM_UNDEFINED_M_CODE);
        return;
      }
      queue_mcode_block(shower_relay(), 1);
      if (restart_scan()) restart_remembered_states.shower = 1;
      return;
    case 8: queue_coolant_on(); return;
    case 9: queue_coolant_off(); return;
    case 10: engage_brake(OUTPUT_BRAKE_4TH_AXIS, restart_remembered_states.a_brake); return;
    case 11:
      release_brake(OUTPUT_BRAKE_4TH_AXIS, par<PAR_A_INDEXER_INCREMENT>(), par<PAR_A_BRAKE_DELAY>(),
                    restart_remembered_states.a_brake);
      return;
    case 12: engage_brake(OUTPUT_BRAKE_5TH_AXIS, restart_remembered_states.b_brake); return;
    case 13:
      release_brake(OUTPUT_BRAKE_5TH_AXIS, par<PAR_B_INDEXER_INCREMENT>(), par<PAR_B_BRAKE_DELAY>(),
                    restart_remembered_states.b_brake);
      return;
    case 14:
    case 15:
      // M14 passes 0 and M15 passes 1.
      if constexpr (is_mill) move_table_to_pallet_load(int16_t(m - 14));
      return;
    case 17:
      if constexpr (is_mill) unclamp_pallet_mcode();
      return;
    case 18:
      if constexpr (is_mill) clamp_pallet_mcode();
      return;
    case 19: queue_spindle_orientation(); return;
    case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28:
      // M21 to M28 map to outputs 108 to 115 before the relay bank is added.
      queue_mcode_block(relay_output(int16_t(m + 87)), 1);
      return;
    case 30: queue_program_end(); clear_nuv_restart_record(); return;
    case 31: queue_conveyor(RUN_CONVEYOR_FORWARD); return;
    case 33: queue_conveyor(RUN_CONVEYOR_STOP); return;
    case 34: queue_coolant_spigot_block(1, 100); return;
    case 35: queue_coolant_spigot_block(-1, 100); return;
    case 36:
    case 60: queue_pallet_ready(); return;
    case 39: queue_turret_rotation(); return;
    case 41:
    case 42:
      // M41 passes 0 and M42 passes 1. With the gear box disabled both codes are accepted and do
      // nothing.
      if constexpr (is_mill)
        if (!(common_switch_1() & CS1_DISABLE_GEAR_BOX)) queue_gear_change(int16_t(m - 41));
      return;
    case 46:
      // The pallet jump is made by the internal code 301 that the parser sets
      // for M46 and by the run-time code 46; the M word itself queues nothing.
      return;
    case 48: queue_pallet_program_check(); return;
    case 49: queue_pallet_status(); return;
    case 50:
      // The preparation blocks must stand in the queue ahead of what change_pallet_mcode adds.
      queue_pallet_change();
      if constexpr (is_mill) change_pallet_mcode(50);
      return;
    case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
      // M51 to M58 map to outputs 24 to 31, and M61 to M68 below reach the same eight with m - 37.
      // A pair such as M53 and M63 shares output 26 and the remembered entry relays[2], where the
      // later code overwrites the earlier one.
      queue_mcode_block(relay_output(int16_t(m - 27)), 1);
      if (restart_scan()) restart_remembered_states.relays[m - 51] = 1;
      return;
    case 59:
    case 69: queue_output_set(m); return;
    case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68:
      queue_mcode_block(relay_output(int16_t(m - 37)), 0);
      if (restart_scan()) restart_remembered_states.relays[m - 61] = 2;
      return;
    case 75: case 76: case 77: case 78: case 79: queue_m_block(m, 0, 0, 0); return;
    case 80: queue_auto_door(1); return;
    case 81: queue_auto_door(-1); return;
    case 82: queue_clamp_step(true); return;
    case 83: queue_air_blast_on(); return;
    case 84:
      queue_code_block('M', 84);
      if (restart_scan()) restart_remembered_states.air_blast = 2;
      return;
    case 86: queue_clamp_step(false); return;
    case 88:
    case 89: queue_tsc_code(m, 1); return;
    case 90:
      if constexpr (is_mill) change_pallet_mcode(90);
      return;
    case 91: {
      const int16_t type = nuv_unit_type();
      if (type >= 1 && type <= 4) handle_nuv_m91();
      return;
    }
    case 93: queue_capture_start(); return;
    case 94: queue_m_block(94, 0, 0, 0); return;
    case 95: queue_sleep_block(); return;
    case 96: queue_input_jump(); return;
    case 97: queue_local_call(); return;
    case 98: call_subprogram_of_p(); return;
    case 99: m99_return_or_jump(); return;
    case 101: case 102: case 103: {
      const int16_t type = nuv_unit_type();
      // Unit types outside 1 to 4 ignore the code, and so does a unit whose previous action is
      // still pending; no alarm is raised.
      if (type >= 1 && type <= 4 && !nuv_action_pending()) handle_nuv_mcode(m);
      return;
    }
    case 109: queue_user_input(); return;
    default: post_alarm(ALARM_UNDEFINED_M_CODE); return;
  }
}

// One routine serves M00, the macro alarm and the macro stop; the two pending words decide which
// block is queued. The alarm comes before the compensation check, so it is raised even with G41 or
// G42 active. A stop refused in step 3 leaves pending_macro_stop set.
void queue_program_stop() {
  // 1. The restart scan drops a pending macro alarm, else a pending macro stop.
  if (restart_scan_flag) {
    // One call clears one of the two words; with both set, the macro stop survives until the next
    // call.
    if (pending_macro_alarm != 0) pending_macro_alarm = 0;
    else pending_macro_stop = 0;
    return;
  }
  // 2. A macro alarm (#3000) is raised when the executor reaches the stop.
  if (pending_macro_alarm != 0) {
    // The alarm number is copied into the block before the word is cleared; the reverse order
    // would lose it.
    queue_m_block(RUN_MACRO_ALARM, pending_macro_alarm, 0, 0);
    pending_macro_alarm = 0;
    sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
    return;
  }
  // 3.
  if (refuse_stop_in_compensation()) return;
  // 4. Spindle and, with setting 32 at 1, the coolant off.
  queue_spindle_stop();
  // Both switch-offs are queued ahead of the stop block, so they take effect before the executor
  // halts there.
  queue_coolant_off_at_stop();
  // 5. A macro stop (#3006) or the plain program stop.
  if (pending_macro_stop != 0) {
    queue_m_block(RUN_MACRO_STOP, pending_macro_stop, 0, 0);
    pending_macro_stop = 0;
  } else {
    queue_code_block('M', RUN_PROGRAM_STOP);
  }
  // 6. The read-ahead waits until the executor reaches the stop.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
}

void queue_program_end() {
  if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(0, 1);
  // In DNC the program is not rewound, as its blocks do not come from a stored start position that
  // could be read again.
  if (!dnc_mode()) rewind_program();
  // In contrast to refuse_stop_in_compensation an alarm here does not cancel the end: the spindle
  // word is still cleared and the M30 block is still queued. What is skipped is STOP_NORMAL.
  if (comp_active()) {
    queue_special_block(ALARM_STOP_IN_CUTTER_COMP);
  } else if (corner_pending_plane != 0) {
    post_alarm(ALARM_NO_END_MOVE_FOR_CORNER);
  } else {
    pending_stop_code = STOP_NORMAL;
  }
  corner_pending_plane = 0;
  // The end stops the spindle: no later CYCLE START brings it back.
  programmed_spindle_direction = 0;
  queue_m_block(30, 0, 0, 0);
}

void queue_tool_change() {
  // 1.
  if (comp_active()) {
    queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
    return;
  }
  // 2-3. The tool, or the tool of a tool group.
  int16_t t = has('T') ? int16_t(word('T')) : int16_t(-1);
  // The group words are reset before T is examined, so a plain tool number also drops the previous
  // group and its offsets. A change refused for compensation returns earlier and keeps them.
  active_tool_group_code = 0;
  tool_group_length_offset = -1;
  tool_group_diameter_offset = -1;
  if (tool_groups() && group_code(t)) {
    active_tool_group_code = t;
    const int16_t group = find_tool_group(t);
    const int16_t tool = group < 0 ? int16_t(-1) : select_group_tool(group);
    // This catches both an unknown group and a group from which no tool could be selected. The
    // group code stays set in either case.
    if (tool < 1) {
      queue_special_block(ALARM_OUT_OF_TOOLS);
      return;
    }
    t = tool;
  }
  // 4. The change by the changer's type.
  if (t >= 1 && t <= get_max_tool_number()) {
    // The unit is paused and resumed as a pair; a return added between the two calls would leave
    // it paused.
    pause_nuv_for_tool_change();
    if constexpr (is_mill) {
      const int16_t type = tool_changer_type();
      // These types can have a pocket selection that was put off earlier. It is made now, before
      // staging is finished and the change starts; the restart scan skips the selection but still
      // clears the mark.
      if ((type == 5 || type == 6 || type == 10) && tc_direct_change != 1) {
        if (pocket_preselect_deferred == 1 && !restart_scan()) select_tool_pocket(t, 0);
        pocket_preselect_deferred = 0;
        finish_tool_staging();
      }
      change_tool(t);
    }
    resume_nuv_after_tool_change();
    return;
  }
  // 5.
  if (active_tool_group_code == 0 && t != -1) queue_special_block(ALARM_INVALID_TOOL_NUMBER);
}

void queue_spindle_orientation() {
  const int32_t offset = par<PAR_SPINDLE_ORIENT_OFFSET>();
  // The 64-bit type matters for the products below: 4096 counts times an R of 900000 is about 3.7
  // billion, beyond the 32-bit range.
  const int64_t counts = par<PAR_SPINDLE_STEPS_PER_REV>();
  const bool with_words = (common_switch_1() & CS1_M19_SPINDLE_ORIENT) != 0;
  // 1. P and R together: the executor raises 339 when it reaches the block.
  if (has('P') && has('R')) {
    const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
    clear_motion_block(slot);
    motion_queue[slot].letter = 'M';
    // The alarm is stored as a negative code relative to 300: 339 gives -39.
    motion_queue[slot].code = int16_t(-(ALARM_MULTIPLE_CODES - 300));
    commit_motion_block();
    return;
  }
  int32_t angle = offset;
  if (has('P') && with_words) {
    int32_t d = word('P');
    // A P above 1000 is taken as thousandths of a degree, and the division drops the fraction:
    // 90000 and 90500 both give 90.
    if (d > 1000) d /= 1000;
    // P counts whole degrees: with 4096 steps per revolution P90 adds 4096 x 90 / 360 = 1024 to
    // the offset. Zero or a negative P leaves the plain offset.
    if (d > 0) angle = int32_t(offset + counts * d / 360);
  } else if (has('R') && with_words) {
    const int32_t d = word('R');
    // R counts ten-thousandths of a degree, so a full turn is 3600000. An R of 900000 gives the
    // same 1024 counts as P90.
    if (d > 0) angle = int32_t(offset + counts * d / 3600000);
  }
  if constexpr (is_mill) {
    queue_spindle_orient(angle, 0);
    queue_spindle_orient(angle, -1);
  }
}

void queue_input_jump() {
  // Jumping needs a program that can be searched. In DNC the main program is refused, while a
  // called subprogram may still use M96.
  if (dnc_mode() && call_stack_depth == 0) {
    queue_special_block(ALARM_INVALID_CODE_IN_DNC);
    return;
  }
  const int32_t q = word('Q');
  // The first failing test decides the alarm, so one M96 queues a single block. A good one carries
  // the target in value and Q plus 1 in length_2: inputs 0 to 63 are sent as 1 to 64.
  if (!has('P')) queue_special_block(ALARM_NO_P_CODE);
  else if (p_decimal()) queue_special_block(ALARM_INVALID_P_CODE_IN_CALL);
  else if (comp_active()) queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
  else if (q < 0 || q > 63) queue_special_block(ALARM_INVALID_Q_CODE);
  else queue_m_block(96, word('P'), 0, q + 1);
  // The next block to read depends on the input, which is known only when the executor gets there.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
}

void queue_capture_start() {
  if (has('P') && has('Q')) {
    queue_m_block(93, 0, word('P'), word('Q'));
    return;
  }
  // A block without Q reports the Q alarm whether or not P is present; the P alarm means that Q
  // was given alone.
  pending_stop_code = has('Q') ? ALARM_INVALID_P_CODE : ALARM_INVALID_IJK_OR_Q;
}

void queue_pallet_ready() {
  const int16_t type = pallet_changer_type();
  // Other changer types accept the code and do nothing, without checking P.
  if (type < 2 || type > 5) return;
  const int32_t p = word('P');
  if (!has('P')) {
    queue_special_block(ALARM_APC_NO_P_CODE);
    return;
  }
  if (p_decimal() || p < 1 || p > changer_pallets()) {
    queue_special_block(ALARM_APC_INVALID_P_CODE);
    return;
  }
  if (type == 2) {
    queue_m_block(36, 0, p, 0);
    return;
  }
  // Type 3 uses step 300 and types 4 and 5 use step 800, both with the pallet number.
  if constexpr (is_mill) queue_pallet_step_block(type == 3 ? int16_t(300) : int16_t(800), p);
}

void queue_pallet_change() {
  if (pallet_changer_type() == 2) {
    const int32_t p = word('P');
    // P is optional here and a bad one raises no alarm: a missing P, or one outside 0 to the
    // pallet count, is sent as -1. Zero is allowed, unlike in queue_pallet_ready.
    queue_m_block(RUN_PALLET_CHANGE, 0, has('P') && p >= 0 && p <= changer_pallets() ? p : -1, 0);
  }
  // This block does not depend on the changer type, so a type 2 changer can get two blocks. The
  // fixed 101 stands in the field where the first one carries P.
  if ((common_switch_4() & CS4_MAP_4TH_AXIS) &&
      (get_setting(SETTING_ORIENT_A1_ON_M50) == 1 || get_setting(SETTING_ORIENT_A2_ON_M50) == 1))
    queue_m_block(RUN_PALLET_CHANGE, 0, 101, 0);
}

void queue_turret_rotation() {
  if constexpr (is_mill) {
    const int16_t type = tool_changer_type();
    if (get_setting(SETTING_M39_LOCKOUT) != 0 || type == 5 || type == 6 || type == 7 || type == 8 || type == 10) {
      queue_special_block(ALARM_FEATURE_DISABLED);
      return;
    }
    const int32_t t = word('T');
    if (!has('T') || t < 1 || t > number_of_tools()) {
      pending_stop_code = ALARM_INVALID_TOOL_NUMBER;
      return;
    }
    // Either of the two switches is enough to leave out the shuttle steps.
    const bool shuttle = !(common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2));
    if (tc_direct_change == 1) {
      // The remembered tool is set only on this direct-change path, once the carousel steps have
      // been queued.
      if (get_setting(SETTING_SKIP_SAME_TOOL_CHANGE) != 0 && t == last_m39_tool) return;
      // The order is Z move, spindle orientation, shuttle in, carousel, and then the shuttle
      // cycle. The Z move and orientation must be queued before the shuttle and carousel blocks.
      queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
      const int32_t orient = par<PAR_SPINDLE_ORIENT_OFFSET>();
      queue_spindle_orient(orient, 0);
      queue_spindle_orient(orient, -1);
      queue_controller_flag_block(1, 32);
      if (shuttle) {
        queue_shuttle_in_block();
        queue_dwell_block(200);
      }
      if (type == 2 && second_board_present.load() == 0) move_carousel_to_pocket(int16_t(t), 1);
      else step_carousel(int16_t(t), 2);
      queue_tool_number_block(int16_t(t));
      last_m39_tool = int16_t(t);
      if (shuttle) queue_shuttle_cycle();
      queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
      queue_tool_change_end_block();
      return;
    }
    // Without direct change no axis, spindle or carousel step is queued here: the new tool number
    // is entered between the flag block and the end block, and last_m39_tool keeps its value.
    queue_controller_flag_block(1, 32);
    queue_tool_number_block(int16_t(t));
    queue_tool_change_end_block();
  } else {
    queue_special_block(ALARM_FEATURE_DISABLED);
  }
}

void queue_tsc_code(int16_t m, int16_t) {
  // The letter is set here as well because the routine can be called without going through
  // dispatch_m_code.
  motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)].letter = 'M';
  if (m == 88) {
    // The scan remembers the state, and with only restart_scan_flag set M88 does nothing. M89
    // below has no such test and queues the switch-off whenever the scan mode is not active.
    if (restart_scan()) restart_remembered_states.through_spindle = 1;
    else if (!restart_scan_flag) queue_through_spindle_coolant(4, 1);
    return;
  }
  if (restart_scan()) restart_remembered_states.through_spindle = 2;
  else queue_through_spindle_coolant(0, 1);
}

