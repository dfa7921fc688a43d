// The lathe's address words and M codes (CNC thread, inside the read-ahead).
// Errors reach the operator two ways, as each code needs: pending_stop_code
// stops the reading once the blocks before it drained; an alarm block
// (queue_special_block) is raised when the executor reaches it, so the
// blocks queued before it run first. While a program restart scans
// (restart_mode -2) several codes remember their state for the restart;
// while restart_scan_flag is set the stops queue nothing.
#include "lathe/control/machine_functions.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/auto_door.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "lathe/control/program_run.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/execution/tool_words.h"
#include "program/program_memory.h"
#include "transfer/remote_program.h"

// Turns the letter words of a parsed block, M codes above all, into records at the write index of
// the motion queue, ahead of their execution. interpret_address_word clears a record, gives it its
// letter and routes the value. dispatch_m_code then fills and commits that record, calls a helper
// that queues one or several, or sets pending_stop_code. Spindle codes first ask
// main_spindle_selected, so under a swap M3, M4 and M5 act on the secondary spindle. Words such as
// c_axis_engaged and hpc_on tell what has been queued, not what the machine has done, and later
// codes decide by them, so they must change together with the queuing.
restart_machine_states_rec restart_machine_states;
int16_t sub_spindle_speed;
int16_t gear_request;
int16_t c_axis_engaged;
int32_t live_tool_speed;
float m19_angle_command;
int16_t thread_chamfer_on;
int16_t turret_direction_mode;
int16_t machine_status_bits;
int16_t stop_after_tool_change;
int16_t first_block_after_start;
int16_t machine_sequence_active;
int16_t tailstock_command;
int16_t tailstock_command_state;
int16_t g14_active;
int16_t sub_spindle_running_direction;
int32_t sub_spindle_running_speed;

namespace {

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
// Reads the letter's slot without asking whether the block carried the letter. Where a missing
// word differs from a zero, has must be asked first, as M93 and M97 do.
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool restart_scan() { return restart_mode == -2; }
bool restart_quiet() { return restart_scan_flag != 0; }
bool dnc_mode() { return operating_mode == MODE_DNC; }
bool p_decimal() { return p_word_decimal_flag != 0; }
bool css_in_force() { return modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96; }
bool live_tooling() { return (common_switch_3() & LCS3_LIVE_TOOLING) != 0; }
bool sub_spindle_fitted() { return (common_switch_3() & LCS3_SUBSPINDLE) != 0; }
bool c_axis_drive() { return (common_switch_3() & LCS3_C_AXIS_DRIVE) != 0; }
bool gear_box_disabled() { return (common_switch_1() & CS1_DISABLE_GEAR_BOX) != 0; }
bool relay_board() { return (common_switch_2() & CS2_MCODE_RELAY_BOARD) != 0; }

// Looks the index up at each call, because committing a block moves the queue on. A reference kept
// across a queue helper would name the block already handed over, so code that goes on building
// after such a helper fetches the record again.
motion_block_rec& write_record() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }

// 'M' block with code and its value, cleared first and committed.
void queue_m_block(int16_t code, int32_t value) {
  // Clearing first keeps fields of an earlier use of this slot out of the new block, since only
  // letter, code and value are written here.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& r = write_record();
  r.letter = 'M';
  r.code = code;
  r.value = value;
  commit_motion_block();
}

// The block at the write index keeps its letter 'M', gets the code and is committed.
void commit_code(int16_t code) {
  // Relies on the letter having been set by the caller and does not clear the record. If another
  // block was queued in between, the letter must be written again first, as M2 does after its
  // alarm block.
  write_record().code = code;
  commit_motion_block();
}

void output(int16_t n, int16_t state) { queue_mcode_block(n, state); }

// The read position back to the start of the running program (M2, M30).
void rewind_program() {
  // A program run from a device is rewound by seeking in its file; one in memory by setting
  // run_position to its directory offset. An index outside the directory leaves run_position where
  // it was.
  if ((run_source_flags & source_from_device_mask) == source_from_device) {
    seek_file_program(remote_file_start_position());
    return;
  }
  if (block_program_index >= 0 && block_program_index < directory_entries) run_position = program_offsets[block_program_index];
}

// A user relay of M51-M58, M61-M68 or M121-M128: its output, or -1 when the
// code needs the relay board the machine lacks.
int16_t relay_output(int16_t m, int16_t first_code, int16_t board_offset, int16_t base_without_board) {
  const int16_t r = int16_t(m - first_code);
  // With the board the output is m less the offset, plus eight for each step of the bank
  // parameter: M51 with offset 27 gives 24 in bank 0 and 32 in bank 1. M61 with offset 37 also
  // gives 24, so the on and off codes of one relay meet at the same output. The product is taken
  // in 64 bits before it is narrowed.
  if (relay_board()) return int16_t(held_word(m - board_offset + 8 * int64_t(par<PAR_RELAY_BANK_SELECT>())));
  // Without the board four relays remain: M51 to M54 give base to base + 3, and M55 gives -1,
  // which the caller turns into the undefined M code alarm.
  return r < 4 ? int16_t(base_without_board + r) : int16_t(-1);
}

void switch_relay(int16_t m, int16_t first_code, int16_t board_offset, int16_t base, int16_t state) {
  const int16_t n = relay_output(m, first_code, board_offset, base);
  if (n < 0) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  output(n, state);
  // M51 to M58 and M61 to M68 share the eight restart entries: M53 writes 1 to entry 2 and M63
  // writes 2 to the same entry, so the last code scanned wins. Off is recorded as 2, which keeps
  // it distinct from zero. M121 to M128 have no entry and are left out.
  if (restart_scan() && first_code != 121) restart_machine_states.relays[m - first_code] = state ? 1 : 2;
}

// The spindle-direction outputs of a start (M3/M4): through the live tool's device block when it is fitted.
void spindle_output_on(int16_t n) {
  if (live_tooling()) queue_live_tool_output_block(n, 1);
  else output(n, 1);
}

// The tailstock's advance (M21) or retract (M22).
void command_tailstock(int16_t m) {
  if (!(common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK)) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  // The simple tailstock takes a single block, code 221 for M21 or 222 for M22; the other kind is
  // queued by the tailstock's own helpers.
  if (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) {
    queue_m_block(int16_t(200 + m), 0);
  } else {
    if (m == 21) queue_tailstock_advance();
    else queue_tailstock_retract();
  }
  // Reached only when a move was queued, so a refused code leaves the previous command in place.
  // The state goes back to 0 with each new command.
  tailstock_command = m;
  tailstock_command_state = 0;
}

// M143 / M144: the secondary spindle started with P, unless its chuck is open at speed.
void start_sub_spindle_by_p(int16_t direction) {
  // P drives the secondary spindle under its own codes, which are refused while the spindles are
  // swapped, because M3 and M4 already address it then.
  if (!main_spindle_selected()) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  const int32_t p = word('P');
  const int32_t unclamp_rpm = par<LPAR_CHUCK_UNCLAMP_RPM>();
  // The chuck test applies only when a direction is already recorded for the spindle, and looks at
  // both the present and the wanted speed. With a limit of 50 and an open chuck, going from 30 to
  // P40 passes, while 30 to P60 or 60 to P40 posts the alarm and queues nothing.
  if (sub_spindle_running_direction != 0 && (sub_spindle_running_speed > unclamp_rpm || p > unclamp_rpm) &&
      !sub_spindle_chuck_clamped()) {
    post_alarm(ALARM_TOOL_UNCLAMPED);
    return;
  }
  // The sign carries the direction: M144 P1200 stores -1200. The count of P is handed on so that
  // start_sub_spindle can tell a missing P from P0.
  sub_spindle_speed = int16_t(direction * p);
  start_sub_spindle(direction, block_word_counts[letter_slot('P')], p);
}

}  // namespace

// The spindle-swap word's bit, which G14 sets, G15 clears and the mirror
// state's reset (the program-execution reset) clears; a program stop leaves
// the spindles swapped.
bool main_spindle_selected() { return (spindle_swap_mirror_bits & mirror_bit(AXIS_Z)) == 0; }

bool nose_compensation_on() {
  // The common cutter compensation holds the lathe's moves until tool-nose
  // compensation lands; it is on under G41 and G42.
  const int16_t g = modal_codes[GROUP_CUTTER_COMP];
  return g == 41 || g == 42;
}

// --- address words ---

int16_t interpret_address_word(int16_t letter, int32_t value) {
  // Every letter starts from an empty record, even one that will queue nothing. An uncommitted
  // record is not lost space: the next word clears and uses the same slot.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  write_record().letter = letter;
  switch (letter) {
    case 'G': call_gcode_macro(int16_t(value)); break;
    case 'H': break;  // the lathe has no word block for H
    case 'K': queue_spindle_jog_block(value); break;
    case 'M': interpret_m_word(value, has('M')); break;
    case 'P': pending_stop_code = queue_dwell_block(value); break;
    case 'S':
      // With G50 the S is the spindle's speed limit, not a speed.
      if (spindle_words_suppressed & EARLY_S_WORD) break;
      if ((block_axis_mask & gcode_present_bit) && modal_codes[GROUP_NONMODAL] == 50) break;
      if (main_spindle_selected()) {
        // The second argument picks the spindle, 1 for the main and 0 for the secondary. The mode
        // block follows the speed only when that spindle has a direction, so an S given at
        // standstill just sets the speed.
        queue_spindle_speed_block(value, 1);
        if (spindle_direction != 0) requeue_spindle_mode_block();
      } else {
        queue_spindle_speed_block(value, 0);
        if (sub_spindle_direction != 0) requeue_spindle_mode_block();
      }
      break;
    case 'T': {
      const int16_t t = tool_from_t_word(value);
      // A negative result is an alarm number with its sign turned: -n queues alarm block n, and
      // the T word is not applied.
      if (t < 0) queue_special_block(int16_t(-t));
      else apply_t_word(t);
      break;
    }
    case 'V': {
      // In rapid motion (G0) the move gets feed 0; under another motion code it takes the block's
      // F.
      const int32_t feed = modal_codes[GROUP_MOTION] != 0 ? word('F') : 0;
      pending_stop_code = queue_axis_move_block(value, modal_codes[GROUP_DISTANCE], 0, feed);
      break;
    }
    default: break;
  }
  // Gives back the shared stop code, not a result of this word alone. A word that sets nothing
  // returns whatever was pending before it.
  return pending_stop_code;
}

// --- the M-code dispatcher ---

void dispatch_m_code(int16_t m) {
  // The letter is set here as well because commit_code below writes only the code; the dispatcher
  // thus does not depend on how its caller prepared the record.
  write_record().letter = 'M';
  if (m < 0 || m > 164) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  switch (m) {
    case 0: queue_program_stop(); return;
    case 1:
      if (restart_quiet()) return;
      if (nose_compensation_on()) {
        pending_stop_code = ALARM_STOP_IN_CUTTER_COMP;
        queue_special_block(ALARM_STOP_IN_CUTTER_COMP);
        return;
      }
      // As with M0, the wait is set before the stop block is queued, since the executor may reach
      // that block at once.
      sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
      queue_code_block('M', RUN_OPTIONAL_STOP);
      return;
    case 2:
      if (restart_quiet()) return;
      if (nose_compensation_on()) {
        pending_stop_code = ALARM_STOP_IN_CUTTER_COMP;
        queue_special_block(ALARM_STOP_IN_CUTTER_COMP);
        // The alarm block used the prepared record, so the new one needs its letter before
        // commit_code. STOP_NORMAL then replaces the alarm as stop code, and the alarm reaches the
        // operator through the queued block, ahead of the program end.
        write_record().letter = 'M';
      }
      pending_stop_code = STOP_NORMAL;
      programmed_spindle_direction = 0;
      commit_code(RUN_PROGRAM_END_NO_REWIND);
      rewind_program();
      turret_direction_mode = get_setting(LSETTING_TOOL_CHANGE_DIRECTION) != 0 ? int16_t(17) : int16_t(0);
      return;
    case 3:
    case 4: {
      const int16_t direction = m == 3 ? int16_t(1) : int16_t(-1);
      // With the spindles swapped the speed comes from S. The count of 1 satisfies the check for a
      // missing P, which M3 and M4 do not need.
      if (main_spindle_selected()) start_main_spindle(direction);
      else start_sub_spindle(direction, 1, word('S'));
      return;
    }
    case 5:
      if (main_spindle_selected()) stop_main_spindle();
      else stop_sub_spindle();
      return;
    case 6:
    case 16: {
      // Zero and negative results are both refused, so the turret is indexed only to a tool number
      // the check has accepted.
      const int16_t t = check_turret_tool_number(word('T'));
      if (t > 0) index_turret_to_tool(t);
      else pending_stop_code = ALARM_INVALID_TOOL_NUMBER;
      return;
    }
    case 8:
      // High-pressure coolant is switched off ahead of the ordinary pump, whether it is already on
      // or still in one of its steps.
      if (hpc_state != 0 || hpc_on != 0) {
        queue_hpc_block(HPC_STEP_OFF);
        hpc_on = 0;
      }
      output(OUTPUT_COOLANT_PUMP, 1);
      if (restart_scan()) restart_machine_states.coolant = 1;
      return;
    case 9:
      output(OUTPUT_COOLANT_PUMP, 0);
      if (restart_scan()) restart_machine_states.coolant = 2;
      return;
    case 10: command_chuck(1); return;
    case 11:
      if (bar_feeder_type() == 2) queue_servo_bar_unclamp();
      if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) queue_chuck_closer_sequence(0);
      else commit_code(11);
      return;
    case 12:
      // A missing, zero or negative P is passed as 0; a positive P goes on as the block's value.
      queue_m_block(212, has('P') && word('P') > 0 ? word('P') : 0);
      return;
    case 13: queue_code_block('M', 213); return;
    case 14:
      queue_spindle_clamp_block();
      if (restart_scan()) restart_machine_states.spindle_clamp = 1;
      return;
    case 15:
      output(LOUTPUT_SPINDLE_CLAMP, 0);
      if (restart_scan()) restart_machine_states.spindle_clamp = 2;
      return;
    case 17:
    // Accepted without a block or an alarm: the record stays uncommitted and the next word uses
    // it. M34 and M35 do the same.
    case 18: return;
    case 19: orient_spindle(1); return;
    case 21:
    case 22: command_tailstock(m); return;
    case 23:
    case 24:
      thread_chamfer_on = m == 23 ? int16_t(-1) : int16_t(0);
      commit_code(m);
      return;
    case 30: queue_program_end(); return;
    case 31:
    case 33: {
      const int16_t code = m == 31 ? RUN_CONVEYOR_FORWARD : RUN_CONVEYOR_STOP;
      if (common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR) {
        queue_code_block('M', code);
      } else {
        // The executor refuses the block too ("CNVEYR DISABLED").
        pending_stop_code = ALARM_UNDEFINED_M_CODE;
        queue_m_block(code, ALARM_UNDEFINED_M_CODE);
      }
      return;
    }
    case 34:
    case 35: return;
    case 36:
    case 37:
      queue_code_block('M', int16_t(200 + m));
      if (restart_scan()) restart_machine_states.parts_catcher = m == 36 ? int16_t(1) : int16_t(2);
      return;
    case 38:
    case 39: commit_code(m); return;
    case 41:
    case 42:
      // Without a gear box the code is accepted and does nothing, and gear_request keeps its
      // value.
      if (gear_box_disabled()) return;
      queue_gear_change_block(m == 42 ? 1 : 0);
      gear_request = m == 42 ? GEAR_HIGH : GEAR_LOW;
      return;
    case 43:
    case 44:
      if (m == 44) queue_turret_clamp();
      else queue_turret_unclamp();
      return;
    case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
      switch_relay(m, 51, 27, LOUTPUT_RELAY_M51, 1);
      return;
    case 59:
    case 69: queue_output_set(m); return;
    case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68:
      switch_relay(m, 61, 37, LOUTPUT_RELAY_M51, 0);
      return;
    case 76: case 77: case 78: case 79: commit_code(m); return;
    case 85:
    case 86: queue_auto_door_block(m == 85 ? int16_t(1) : int16_t(-1), 0); return;
    case 88:
      // During the restart scan the wanted state is only noted; no block is queued and hpc_on is
      // left alone, so it still agrees with the queue.
      if (restart_scan()) {
        restart_machine_states.hpc = 1;
        return;
      }
      // A repeated M88 queues nothing. M89 has no such test and queues its off step each time.
      if (hpc_on == 1 || restart_quiet()) return;
      queue_hpc_block(HPC_STEP_ON);
      hpc_on = 1;
      return;
    case 89:
      if (restart_scan()) {
        restart_machine_states.hpc = 0;
        return;
      }
      queue_hpc_block(HPC_STEP_OFF);
      hpc_on = 0;
      return;
    case 93:
      // Both words are checked separately. With both missing, the second assignment stands and the
      // operator sees the alarm for Q; the block is queued only when both are there.
      if (!has('P')) pending_stop_code = ALARM_INVALID_P_CODE;
      if (!has('Q')) pending_stop_code = ALARM_INVALID_IJKQ_IN_CANNED_CYCLE;
      if (has('P') && has('Q')) {
        clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
        motion_block_rec& r = write_record();
        r.letter = 'M';
        r.code = 93;
        r_value(r) = word('P');
        t_value(r) = word('Q');
        commit_motion_block();
      }
      return;
    case 94: queue_m_block(94, 0); return;
    case 95: queue_sleep_block(); return;
    case 96: queue_input_jump_block(); return;
    case 97:
      if (dnc_mode()) {
        pending_stop_code = ALARM_INVALID_CODE_IN_DNC;
        queue_special_block(ALARM_INVALID_CODE_IN_DNC);
      } else if (!has('P')) {
        pending_stop_code = ALARM_NO_P_CODE;
      } else if (p_decimal()) {
        pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
      } else {
        call_local_subprogram(word('P'));
      }
      return;
    case 98: call_subprogram_of_p(); return;
    case 99: m99_return_or_jump(); return;
    case 109: queue_user_input(); return;
    case 110: queue_sub_spindle_chuck_clamp(); return;
    case 111: commit_code(311); return;
    case 119:
      // Orienting the secondary spindle needs it fitted and the spindles not swapped; otherwise
      // the code counts as undefined.
      if (sub_spindle_fitted() && main_spindle_selected()) orient_spindle(0);
      else pending_stop_code = ALARM_UNDEFINED_M_CODE;
      return;
    case 121: case 122: case 123: case 124: case 125: case 126: case 127: case 128:
      switch_relay(m, 121, 13, LOUTPUT_RELAY_M121, 1);
      return;
    case 133:
    case 134: start_live_tool(m == 133 ? int16_t(1) : int16_t(-1)); return;
    case 135:
      queue_live_tool_speed_block(0);
      live_tool_speed = 0;
      return;
    case 143:
    case 144: start_sub_spindle_by_p(m == 143 ? int16_t(1) : int16_t(-1)); return;
    case 145:
      if (!main_spindle_selected()) {
        pending_stop_code = ALARM_UNDEFINED_M_CODE;
        return;
      }
      sub_spindle_speed = 0;
      stop_sub_spindle();
      return;
    case 154: engage_c_axis(); return;
    case 155:
      if (!c_axis_drive()) {
        pending_stop_code = ALARM_UNDEFINED_M_CODE;
        return;
      }
      // The flag keeps a repeated M155 from queuing a second release.
      if (c_axis_engaged) queue_c_axis_block(0);
      c_axis_engaged = 0;
      return;
    case 164:
      if (!has('P')) pending_stop_code = ALARM_NO_P_CODE;
      else queue_rotate_grippers_block(word('P'));
      return;
    default: pending_stop_code = ALARM_UNDEFINED_M_CODE; return;
  }
}

// --- stops and ends ---

void queue_program_stop() {
  if (restart_quiet()) return;
  if (nose_compensation_on()) {
    pending_stop_code = ALARM_STOP_IN_CUTTER_COMP;
    queue_special_block(ALARM_STOP_IN_CUTTER_COMP);
    return;
  }
  // A pending macro alarm queues the alarm alone and leaves the spindles and coolant as they are.
  // A macro stop and a plain M0 queue the switch-off blocks first. When both macro words are set,
  // the alarm goes first and the macro stop stays pending for a later call.
  if (pending_macro_alarm == 0) {
    queue_spindle_stop();
    if (live_tooling()) queue_live_tool_speed_block(0);
    if (sub_spindle_fitted()) queue_sub_spindle_stop();
    output(OUTPUT_COOLANT_PUMP, 0);
    if (hpc_on == 1) {
      queue_hpc_block(HPC_STEP_OFF);
      hpc_on = 0;
    }
  }
  // The wait is set before the stop block is committed: the executor may
  // reach the stop at once, and it ends the wait there.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
  if (pending_macro_alarm != 0) {
    queue_m_block(RUN_MACRO_ALARM, pending_macro_alarm);
    pending_macro_alarm = 0;
  } else if (pending_macro_stop != 0) {
    queue_m_block(RUN_MACRO_STOP, pending_macro_stop);
    pending_macro_stop = 0;
  } else {
    queue_code_block('M', RUN_PROGRAM_STOP);
  }
}

void queue_program_end() {
  if (live_tooling()) queue_live_tool_speed_block(0);
  if (hpc_on == 1) {
    queue_hpc_block(HPC_STEP_OFF);
    // The coolant block took the prepared record, so the next one is cleared and lettered afresh.
    // Without this the end block could carry leftovers of an earlier use of the slot.
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    write_record().letter = 'M';
    hpc_on = 0;
  }
  c_axis_engaged = 0;
  // The end stops the spindle: no later CYCLE START brings it back.
  programmed_spindle_direction = 0;
  motion_block_rec& r = write_record();
  r.letter = 'M';
  r.code = 30;
  if (!dnc_mode()) rewind_program();
  // The stop code is set before the commit. Under G41 or G42 the end block is still queued, but
  // reading stops with the compensation alarm in place of the normal stop.
  pending_stop_code = nose_compensation_on() ? ALARM_STOP_IN_CUTTER_COMP : STOP_NORMAL;
  commit_motion_block();
}

void queue_input_jump_block() {
  const int32_t q = word('Q');
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);  // in every case, before the block the executor ends it at
  // In DNC the code is refused only at the top level; inside a called subprogram it is allowed.
  // The tests run in order and the first that fails decides the alarm, so a block with no P and a
  // bad Q reports the missing P.
  if (dnc_mode() && call_stack_depth == 0) queue_special_block(ALARM_INVALID_CODE_IN_DNC);
  else if (!has('P')) queue_special_block(ALARM_NO_P_CODE);
  else if (p_decimal()) queue_special_block(ALARM_INVALID_P_CODE_IN_CALL);
  else if (modal_codes[GROUP_CUTTER_COMP] != 40) queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
  else if (q < 0 || q > 63) queue_special_block(ALARM_INVALID_Q_CODE);
  else {
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    motion_block_rec& r = write_record();
    r.letter = 'M';
    r.code = 96;
    r.value = word('P');
    // Q is stored one higher, so input 0 becomes 1 and input 63 becomes 64, and the field of a
    // valid block is never zero.
    t_value(r) = q + 1;
    commit_motion_block();
  }
}

// --- spindles ---

void requeue_spindle_mode_block() {
  // In the no-wait mode no block is queued; the flag records that the mode is still to be brought
  // up to date. stop_main_spindle looks at the same flag.
  if (common_switch_2() & CS2_SPINDLE_NOWAIT) {
    spindle_mode_resync_pending = -1;
    return;
  }
  const int32_t argument = css_in_force() ? 0 : -1;
  if (main_spindle_selected()) queue_main_spindle_mode_block(argument);
  else queue_sub_spindle_mode_block(argument);
}

void start_main_spindle(int16_t direction) {
  // Leaves before any word is changed when M3 or M4 was already handled early in this block; going
  // on would queue the start twice.
  if (spindle_words_suppressed & EARLY_M3_M4) return;
  const int16_t wanted = direction > 0 ? OUTPUT_DRIVE_SPINDLE_FORWARD : OUTPUT_DRIVE_SPINDLE_REVERSE;
  const int16_t opposite = direction > 0 ? OUTPUT_DRIVE_SPINDLE_REVERSE : OUTPUT_DRIVE_SPINDLE_FORWARD;
  // This word has its own coding, 2 forward and 4 reverse, with 0 for stopped; spindle_direction
  // uses 1 and -1. The two must not be mixed.
  programmed_spindle_direction = direction > 0 ? int16_t(2) : int16_t(4);
  // 1. The C axis lets go of the spindle.
  if (c_axis_engaged) {
    queue_c_axis_block(0);
    write_record().letter = 'M';
    c_axis_engaged = 0;
  }
  // 2-3. The other direction off; an engaged spindle clamp opens first.
  output(opposite, 0);
  // The output is read now, while the blocks run later. Only an engaged clamp costs the dwell,
  // which gives it time to open before the spindle is driven.
  if (read_output(LOUTPUT_SPINDLE_CLAMP)) {
    output(LOUTPUT_SPINDLE_CLAMP, 0);
    queue_dwell_block(par<LPAR_SPINDLE_BRAKE_DLY>());
  }
  // 4. A reversal resets the spindle mode.
  if (spindle_direction == -direction) queue_main_spindle_mode_block(0);
  // 5-6.
  spindle_output_on(wanted);
  requeue_spindle_mode_block();
  // Written last, because the reversal test above needs the previous direction.
  spindle_direction = direction;
}

void stop_main_spindle() {
  programmed_spindle_direction = 0;
  // The constant-surface-speed block goes ahead of the stop when a mode update was put off by the
  // no-wait mode, or when G96 is in force and no marker is set.
  if (spindle_mode_resync_pending != 0 || (css_in_force() && css_move_marker == 0)) queue_spindle_css_block();
  queue_spindle_stop();
}

void start_sub_spindle(int16_t direction, int16_t p_count, int32_t rpm) {
  if (!sub_spindle_fitted()) pending_stop_code = ALARM_UNDEFINED_M_CODE;
  else if (p_count == 0) pending_stop_code = ALARM_NO_P_CODE;
  else if (rpm < 0 || p_decimal()) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
  else queue_sub_spindle_block(direction * rpm, direction);
}

void stop_sub_spindle() {
  if (!sub_spindle_fitted()) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  // P0 is the one P value accepted with a stop and has its own block. Any other P is an alarm, and
  // nothing is queued for it.
  if (has('P')) {
    if (word('P') != 0) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
    else queue_sub_spindle_p0_block();
    return;
  }
  queue_sub_spindle_block(0, 0);
}

void orient_spindle(int16_t main) {
  // 1.
  if (c_axis_engaged) {
    queue_c_axis_block(0);
    c_axis_engaged = 0;
  }
  if (main) output(LOUTPUT_SPINDLE_CLAMP, 0);
  // 2. The angle in 0.0001 degree.
  int16_t error = 0;
  int32_t angle = 0;
  // R gives an angle by itself, so an R together with any of these words is ambiguous and refused.
  const bool other_word = has('P') || has('U') || has('W') || has('X') || has('Z');
  if (has('R') && other_word) {
    error = ALARM_MULTIPLE_CODES;
  } else if (!(common_switch_1() & CS1_M19_SPINDLE_ORIENT)) {
    error = ALARM_FEATURE_DISABLED;
  } else if (has('P')) {
    int32_t p = word('P');
    // P is in whole degrees; values above 1000 are taken as thousandths and divided down, so 90000
    // and 90 both become 90 and then 900000 in the units of angle. A negative P becomes 0, while a
    // negative R is an alarm.
    if (p > 1000) p /= 1000;
    if (p < 0) p = 0;
    angle = p * 10000;
  } else if (has('R')) {
    angle = word('R');
    // With the setting at 1 the R value has one decimal place less, so 45500 becomes 455000, which
    // is 45.5 degrees.
    if (get_setting(SETTING_DIMENSIONING) == 1) angle *= 10;
    if (angle < 0) error = ALARM_INVALID_R_IN_M19;
  }
  // 3. An error makes the block at the write index an alarm block.
  if (error != 0) {
    commit_code(int16_t(-error));
    return;
  }
  // 4. Sound form: the product in 64 bits (4096 steps overflow 32 bits from about 52 degrees).
  const int32_t steps = mul_div(par<PAR_SPINDLE_STEPS_PER_REV>(), angle, 3600000);
  if (main) {
    m19_angle_command = float(angle) / 10000.0f;
    queue_aux_command_block(held_word(int64_t(par<PAR_SPINDLE_ORIENT_OFFSET>()) + steps), angle);
  }
  else queue_sub_spindle_orient_block(held_word(int64_t(par<LPAR_SS_ORIENT_OFFSET>()) + steps), angle);
}

void start_live_tool(int16_t direction) {
  if (!has('P')) {
    pending_stop_code = ALARM_NO_P_CODE;
    return;
  }
  const int32_t p = word('P');
  // Stored before the range test, so a refused P still shows here although no speed block was
  // queued for it.
  live_tool_speed = p;
  if (p < 0 || p > 3000) {
    pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
    return;
  }
  // After a live tool change the spindle first turns at the change speed for the set delay, in the
  // wanted direction, and then goes to P. Clearing the flag makes this happen once per change.
  if (live_tool_change_pending) {
    queue_live_tool_speed_block(direction * par<LPAR_LIVE_TOOL_CHNG_VEL>());
    queue_dwell_block(par<LPAR_LIVE_TOOL_CHNG_DLAY>());
    live_tool_change_pending = 0;
  }
  queue_live_tool_speed_block(direction * p);
}

// --- C axis ---

void engage_c_axis() {
  if (!c_axis_drive()) {
    pending_stop_code = ALARM_UNDEFINED_M_CODE;
    return;
  }
  // A disabled axis is reported by an alarm block in the queue, so the moves before it still run;
  // a missing drive stops the reading instead.
  if (axis_disabled(AXIS_C)) {
    queue_special_block(ALARM_C_AXIS_DISABLED);
    return;
  }
  if (c_axis_engaged) return;
  queue_c_axis_engage_sequence();
  c_axis_engaged = 1;
}

// The order matters: the clamp must be open and the gear changed before the spindle turns to its
// orient position, and the axis engages only after that position and the first delay. The drive
// outputs go off last, once the second delay has let the engagement finish.
void queue_c_axis_engage_sequence() {
  output(LOUTPUT_SPINDLE_CLAMP, 0);
  // Argument 1 is high gear, the same as M42 uses. With the gear box disabled the step drops out
  // and the rest of the sequence is unchanged.
  if (!gear_box_disabled()) queue_gear_change_block(1);
  queue_c_axis_orient_block(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
  queue_dwell_block(par<LPAR_C_AXIS_ENG_DELAY_1>());
  queue_c_axis_block(1);
  queue_dwell_block(par<LPAR_C_AXIS_ENG_DELAY_2>());
  output(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  output(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
}

// Covers the words defined at the top of this file, so a word added there needs its line here.
// Words used here but defined elsewhere, such as hpc_on, spindle_direction and
// live_tool_change_pending, are not touched.
void reset_machine_function_words() {
  restart_machine_states = restart_machine_states_rec{};
  m19_angle_command = 0;
  sub_spindle_speed = 0;
  gear_request = 0;
  c_axis_engaged = 0;
  live_tool_speed = 0;
  thread_chamfer_on = 0;
  turret_direction_mode = 0;
  machine_status_bits = 0;
  stop_after_tool_change = 0;
  first_block_after_start = 0;
  machine_sequence_active = 0;
  tailstock_command = 0;
  tailstock_command_state = 0;
  g14_active = 0;
  sub_spindle_running_direction = 0;
  sub_spindle_running_speed = 0;
}
