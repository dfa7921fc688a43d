// The receiver pallet changer's (type 2) APC steps: the control moves the
// table to the load and unload positions of the settings and asks the APC's
// own controller for numbered sequence steps (commands 212 side A, 213 side
// B), watching the door, pin and clamp switches between them. A change is
// step 260, step 250 (set-up) and seventeen steps 251, each advancing the
// stage machine by one stage. Runs where the block executor starts word
// blocks (CNC thread).
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/io_numbers.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_trace.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/apc_sequence.h"

// Drives a pallet change as a stage machine whose state lives in this record between calls. The
// set-up picks the target pallet, reads the positions and chooses the first stage; each later call
// performs one stage and notes the next. Stages either command the APC through the controller
// mailbox, move the table, or update the pallet bookkeeping. Unloading, with or without a load
// after it, starts at stage 2 and load-only at 100; both meet at 45 and finish through 55, which
// releases the busy flags. Separate steps handle the safe-zone prompts and moves.
apc_change_rec apc_change;

namespace {

constexpr int16_t MOVE_KIND_TABLE = 2;          // the move kind of a table move
constexpr int16_t PALLET_CHANGE_BUSY = 0x2;     // device_sequence_flags bit: RESET waits for the change

// Load X, load Y, unload X, unload Y of pallets 1-4.
constexpr int16_t pallet_settings[4][4] = {{121, 122, 123, 124}, {125, 126, 127, 128},
                                            {146, 147, 148, 149}, {150, 151, 152, 153}};
// Pin-clear switch of pallets 1-4.
constexpr int16_t pin_clear_inputs[4] = {23, 24, 33, 34};

// Inputs above 32 are read from the second bank, numbered from 1 again: 33 is its input 1 and 48
// its input 16.
int16_t input(int16_t n) { return n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n); }
bool graphics_or_restart() { return current_display == DISPLAY_GRAPHICS || restart_scan_flag != 0; }
int32_t table_x() { return counts_to_units(axis_position_regs[0][0].load(), 0); }
bool outside_safe_zone() {
  const int32_t x = table_x();
  return x < get_setting(SETTING_APC_PAL_12_SAFE_X) || x > get_setting(SETTING_APC_PAL_34_SAFE_X);
}

// APC sequence step n on side s (0 A, 1 B).
void apc_step(int32_t n, int16_t side) {
  // The mailbox is filled before it is marked pending, so the mark stands for a complete command.
  // In graphics or during a restart scan the mark is left out and the step is not sent.
  set_apc_sequence_step(n);
  prepare_controller_command(int16_t(controller_apc_step_a + side));
  if (!graphics_or_restart()) set_controller_mailbox_pending(1);
}

// A table move of the axes given (-1: axis not moved).
void move_table(int32_t x, int32_t y, int32_t z, bool move_x, bool move_y, bool move_z) {
  // The three flags alone choose the axes; the target passed for an unflagged axis is ignored. The
  // axis targets are updated even in graphics or a restart scan, where the command itself is not
  // sent.
  prepare_controller_command(controller_jog_home);
  const bool moves[3] = {move_x, move_y, move_z};
  const int32_t targets[3] = {x, y, z};
  int16_t traced_axes[3];
  int32_t traced_targets[3];
  int16_t traced = 0;
  for (int16_t a = 0; a < 3; ++a) {
    if (!moves[a]) continue;
    controller_mailbox.axis_kind[a] = MOVE_KIND_TABLE;
    controller_mailbox.axis_value[a] = units_to_counts(targets[a], a);
    axis_targets[a] = targets[a];
    // The trace lists are packed: a move of Z alone puts axis 2 at index 0.
    traced_axes[traced] = a;
    traced_targets[traced++] = targets[a];
  }
  if (graphics_or_restart()) return;
  set_controller_mailbox_pending(1);
  // The table move goes to the controller outside the motion queue: a line of its own in the trace.
  write_motion_trace_device_move("APC", traced, traced_axes, traced_targets);
}

// Ends a change early without leaving the stage machine: the next step 251 runs the clean-up of
// stage 55, and the remaining ones find stage 0 and do nothing.
void end_with_stage_55() {
  apc_change.apc_change_stage = 55;
  stop_apc_outputs();
}

// The X side of the safe zone of a side: setting 129 (A) or 154 (B).
int32_t safe_x(int16_t side) { return get_setting(side ? SETTING_APC_PAL_34_SAFE_X : SETTING_APC_PAL_12_SAFE_X); }

// X back into the safe zone (steps 258 and 266).
void move_x_into_safe_zone() {
  // Moves to the limit that was passed, the shortest way back; inside the zone, limits included,
  // there is no move.
  const int32_t x = table_x();
  if (x < get_setting(SETTING_APC_PAL_12_SAFE_X)) move_table_x(get_setting(SETTING_APC_PAL_12_SAFE_X));
  else if (x > get_setting(SETTING_APC_PAL_34_SAFE_X)) move_table_x(get_setting(SETTING_APC_PAL_34_SAFE_X));
}

// The door of side s before the table moves to it.
void door_check(int16_t side) {
  const int16_t door_closed = input(side ? 42 : 48);
  if (door_closed) {
    // The safe zone lies between the two limits, so the comparison is mirrored: side A tests for X
    // at or above its limit, side B for X at or below.
    const bool toward = side ? table_x() <= safe_x(1) : table_x() >= safe_x(0);
    if (toward && input(side ? 39 : 22) == 0) apc_step(70, side);
    move_table_x(safe_x(side));
  } else if (read_output(side ? 24 : 21) == 0) {
    stop_apc_outputs();
    post_alarm(ALARM_APC_DOOR_SWITCH_FAULT);
  }
}

// The pallet must be 1 to 4, as it indexes the table directly. Unloading pallet 3 reads settings
// 148 and 149 and gives slot 0; pallets 2 and 4 use slot 1.
void fill_position(int16_t pallet, int32_t& x, int32_t& y, int16_t& slot, bool unload) {
  x = get_setting(pallet_settings[pallet - 1][unload ? 2 : 0]);
  y = get_setting(pallet_settings[pallet - 1][unload ? 3 : 1]);
  slot = (pallet == 2 || pallet == 4) ? 1 : 0;
}

void set_up_change(int16_t mcode, int32_t requested) {
  apc_change_rec& c = apc_change;
  if (graphics_or_restart()) {
    end_with_stage_55();
    return;
  }
  c.load_requested = 0;
  // M-code 90 only unloads, so no load is requested. For the others, a non-zero pin-clear input of
  // the requested pallet ends the change before anything is marked busy.
  if (mcode != 90) {
    if (requested >= 1 && requested <= 4 && input(pin_clear_inputs[requested - 1]) != 0) {
      end_with_stage_55();
      return;
    }
    c.load_requested = 1;
  }
  device_sequence_flags = int16_t(device_sequence_flags | PALLET_CHANGE_BUSY);
  pallet_change_incomplete = 1;
  // The result is kept and posted only after target, sides and first stage are set, so the record
  // is consistent when the alarm is raised.
  const int16_t switch_alarm = check_apc_switches();
  pallet_sequence_busy = -1;
  if (mcode == 90) {
    c.target_pallet = 0;
  } else if (requested > 0) {
    c.target_pallet = int16_t(requested);
  } else {
    // Without a pallet number the schedule decides: the pallet whose order is 1 is taken. If
    // several have it the last one wins, and -1 remains when there is none, which raises the alarm
    // below.
    c.target_pallet = -1;
    for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS && i < pallet_count; ++i)
      if (pallet_order[i] == 1) c.target_pallet = int16_t(i + 1);
  }
  pallet_change_target = c.target_pallet;
  // Pallets 1 and 2 belong to side 0, pallets 3 and 4 to side 1; a target of 0 or -1 also counts
  // as side 0.
  c.target_side = c.target_pallet >= 3 ? 1 : 0;
  c.current_side = current_pallet >= 3 ? 1 : 0;
  c.apc_change_stage = 2;
  if (switch_alarm != 0) {
    post_alarm(switch_alarm);
    return;
  }
  // With no pallet on the machine there is nothing to unload, so the change starts with the
  // load-only stages.
  if (current_pallet == 0) c.apc_change_stage = 100;
  else if (current_pallet >= 1 && current_pallet <= 4) fill_position(current_pallet, c.unload_x, c.unload_y, c.unload_slot, true);
  if (c.target_pallet == -1) {
    post_alarm(ALARM_APC_NEGATIVE_PRIORITY_INDEX);
    return;
  }
  if (c.target_pallet == 0) {
    if (current_pallet == 0) {
      end_with_stage_55();
      return;
    }
    c.apc_change_stage = 2;
    c.load_requested = 0;
  } else if (c.target_pallet <= 4) {
    fill_position(c.target_pallet, c.load_x, c.load_y, c.load_slot, false);
  }
  // Z is raised during the set-up, before the stages that move X and Y.
  raise_z_to_zero();
}

// The pallet leaving the machine: LOADED becomes COMPLETED.
void complete_current_pallet() {
  const int16_t i = int16_t(current_pallet - 1);
  if (i >= 0 && i < MAX_SCHEDULE_PALLETS && pallet_status[i] == PALLET_STATUS_LOADED)
    pallet_status[i] = PALLET_STATUS_COMPLETED;
}

// Performs one stage per call and writes the next stage before acting. A change between sides
// takes 14 calls from stage 2, one on the same side 13 and a load alone 10, so seventeen steps 251
// cover them all and the surplus calls do nothing at stage 0.
void advance_stage() {
  apc_change_rec& c = apc_change;
  // Graphics or a restart scan jumps to the clean-up within this same call, whatever stage was
  // reached.
  if (graphics_or_restart()) c.apc_change_stage = 55;
  switch (c.apc_change_stage) {
    case 2: c.apc_change_stage = 5; door_check(c.current_side); return;
    case 5: c.apc_change_stage = 10; move_table_y(c.unload_y); return;
    case 10: c.apc_change_stage = 15; apc_step(70, c.current_side); return;
    case 15: c.apc_change_stage = 20; move_table_x(c.unload_x); return;
    case 20: c.apc_change_stage = 25; apc_step(c.unload_slot == 0 ? 150 : 200, c.current_side); return;
    case 25:
      // A change of side needs the extra stages 30 to 34, which command the old side and then the
      // new one; on the same side stage 37 is enough.
      c.apc_change_stage = c.current_side != c.target_side ? 30 : 37;
      // Must come before the pallet number is cleared, since it finds the schedule entry through
      // it. From here until stage 45 no pallet counts as being on the machine, so a load set up
      // after a break in between starts at stage 100.
      complete_current_pallet();
      current_pallet = 0;
      return;
    // Without a requested load the stage still advances but the move is skipped, so unloading
    // alone shares this path.
    case 30: c.apc_change_stage = 32; if (c.load_requested) move_table_xy(c.load_x, c.load_y); return;
    case 32: c.apc_change_stage = 34; apc_step(110, c.current_side); return;
    case 34: c.apc_change_stage = 39; if (c.load_requested) apc_step(70, c.target_side); return;
    case 37: c.apc_change_stage = 38; if (c.load_requested) move_table_xy(c.load_x, c.load_y); return;
    case 38: c.apc_change_stage = 39; return;
    case 39: c.apc_change_stage = 40; if (c.load_requested) load_apc_pallet(c.target_side, c.load_slot); return;
    case 40: c.apc_change_stage = 45; if (c.load_requested) apc_step(50, 0); return;
    case 45: {
      c.apc_change_stage = 50;
      ++pallet_change_count;
      move_table_x(safe_x(c.target_side));
      // A target of 0 gives -1, which the test on the target keeps away from the schedule arrays;
      // that is the unload-only case.
      const int16_t i = int16_t(c.target_pallet - 1);
      if (c.target_pallet > 0 && i < MAX_SCHEDULE_PALLETS) {
        if (pallet_status[i] == PALLET_STATUS_SCHEDULED) pallet_status[i] = PALLET_STATUS_LOADED;
        set_pallet_order(i, 0);
        current_pallet = c.target_pallet;
        // The mask keeps the count from going negative: after 32767 it starts again at 0.
        pallet_usage[i] = int16_t((pallet_usage[i] + 1) & 0x7FFF);
        pallet_change_target = current_pallet;
      } else {
        pallet_change_target = 0;
      }
      screen_redraw_request = -1;
      return;
    }
    case 50:
      c.apc_change_stage = 55;
      stop_apc_outputs();
      apc_step(pallet_count == 2 ? 110 : 320, c.target_side);
      return;
    // Undoes the busy marks made by the set-up; a change that stops before this stage keeps them
    // set.
    case 55:
      c.apc_change_stage = 0;
      pallet_change_incomplete = 0;
      device_sequence_flags = int16_t(device_sequence_flags & ~PALLET_CHANGE_BUSY);
      pallet_sequence_busy = 0;
      return;
    case 100: c.apc_change_stage = 102; door_check(c.target_side); return;
    case 102: c.apc_change_stage = 103; move_table_y(c.load_y); return;
    case 103: c.apc_change_stage = 104; apc_step(70, c.target_side); return;
    case 104: c.apc_change_stage = 105; move_table_x(c.load_x); return;
    case 105: c.apc_change_stage = 106; apc_step(90, 0); return;
    case 106:
      c.apc_change_stage = 107;
      pallet_change_target = current_pallet;
      load_apc_pallet(c.target_side, c.load_slot);
      return;
    case 107:
      // Joins the common path, so a load alone gets the same bookkeeping and final steps as a full
      // change.
      c.apc_change_stage = 45;
      apc_step(50, 0);
      if (current_pallet > 0) complete_current_pallet();
      return;
    default: return;  // 0 idle, and any other stage stays where it is
  }
}

}  // namespace

void run_apc_step(int16_t step, int16_t mcode, int32_t argument) {
  apc_change_rec& c = apc_change;
  switch (step) {
    case 141: apc_step(10, 0); return;
    case 148: apc_step(110, 0); return;
    case 216: apc_step(320, 0); return;
    case 250: set_up_change(mcode, argument); return;
    case 251: advance_stage(); return;
    case 253:
      if (graphics_or_restart()) {
        post_alarm(ALARM_M_CODE_DISABLED);
        return;
      }
      if (outside_safe_zone()) {
        c.position_x_prompt = -1;
        apc_step(290, 0);
      }
      return;
    case 255:
      if (graphics_or_restart()) {
        post_alarm(ALARM_M_CODE_DISABLED);
        return;
      }
      // The flag is the link to steps 257 and 258, which do nothing unless it is 1. It is cleared
      // first so that a result from an earlier check cannot carry over.
      c.outside_safe_zone = 0;
      if (outside_safe_zone() && (input(48) != 0 || input(42) != 0)) {
        c.outside_safe_zone = 1;
        if (input(49) == 0) {
          c.clamp_pallet_prompt = -1;
          apc_step(290, 0);
        }
      }
      return;
    case 257:
      if (c.outside_safe_zone != 1) return;
      clear_input_line();
      c.clamp_pallet_prompt = 0;
      write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 0);
      c.position_x_prompt = -1;
      apc_step(290, 0);
      return;
    case 258:
      if (c.outside_safe_zone != 1) return;
      c.position_x_prompt = 0;
      clear_input_line();
      move_x_into_safe_zone();
      // Cleared after the move so that repeating step 258 has no effect until step 255 sets the
      // flag again.
      c.outside_safe_zone = 0;
      return;
    case 259: apc_step(130, 0); return;
    case 260:
      if (!graphics_or_restart()) {
        write_output_relay_hw(OUTPUT_APC_CHAIN_BRAKE, 1);
        write_output_relay_hw(OUTPUT_APC_CHANGE, 1);
      }
      return;
    case 265:
      if (const int16_t alarm = check_apc_switches(); alarm != 0) {
        stop_apc_outputs();
        post_alarm(alarm);
      }
      return;
    // Makes the same move as step 258 but does not depend on the flag, so it also works after the
    // prompt of step 253, which does not set it.
    case 266:
      clear_input_line();
      c.position_x_prompt = 0;
      move_x_into_safe_zone();
      return;
    default: post_alarm(ALARM_APC_SOFTWARE_ERROR); return;
  }
}

void stop_apc_outputs() {
  for (int16_t o : {OUTPUT_APC_CHANGE, OUTPUT_APC_CHAIN_BRAKE, OUTPUT_MOVE_TC_IN, OUTPUT_MOVE_TC_OUT})
    write_output_relay_hw(o, 0);
  // The second chain's outputs are written only with more than two pallets.
  if (pallet_count > 2) {
    write_output_relay_hw(OUTPUT_APC_CHAIN_2_DIR_1, 0);
    write_output_relay_hw(OUTPUT_APC_CHAIN_2_DIR_0, 0);
  }
}

// Moves only when Z is below zero; at or above it no command is sent.
void raise_z_to_zero() {
  if (counts_to_units(axis_position_regs[2][0].load(), 2) < 0) move_table(0, 0, 0, false, false, true);
}
void move_table_x(int32_t x) { move_table(x, 0, 0, true, false, false); }
void move_table_y(int32_t y) { move_table(0, y, 0, false, true, false); }
void move_table_xy(int32_t x, int32_t y) { move_table(x, y, 0, true, true, false); }

// Returns the record to its initial values, dropping the stage and prompts of a change in
// progress; outputs and busy flags are not touched here.
void reset_apc_step_words() {
  apc_change = apc_change_rec{};
}
