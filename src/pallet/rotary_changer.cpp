// The rotary pallet changer (type 3): a turntable on the pallet axis carries
// the pallets; the station in front of the spindle is the machine's, the one
// half a turn away the operator's load station. M50 queues the change (pallet
// steps 300, 200, 400, 100 posted as controller command 54), the zero return
// the axis's home between an unclamp and a clamp; the pallet-ready key
// schedules the load-station pallet. `run_rotary_step` is the controller
// side's step machine: nothing in the program runs it (the host completes
// command 54 at once); the test driver runs it once per pass.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/lang_texts.h"
#include "toolchanger/tool_changer.h"

// Carries out a pallet change in layers that share one record, rotary_change. queue_rotary_change
// and queue_rotary_home only put blocks in the queue; run_rotary_step works through the phases,
// and each phase leaves the target pallet, the sampled switch or the timer in the record for the
// steps after it. A phase starts when a step other than -1 is passed; calls with -1 continue it,
// returning 0 while busy, 1 when finished and a negative alarm number on failure. The order
// matters: 300 picks a pallet, 200 unclamps, 400 turns the table and 100 clamps.
rotary_change_rec rotary_change;

namespace {

constexpr int16_t RP_IN_DRAWBAR = INPUT_APC_PALLET_2_HOME;  // 27: drawbar switch
constexpr int16_t RP_IN_LOW_AIR = INPUT_LOW_AIR_PRESSURE;  // 12: low air pressure
constexpr int16_t RP_IN_DOOR = INPUT_DOOR_SAFETY_SWITCH;  // 9: door switch
constexpr int16_t RP_OUT_DRAWBAR = OUTPUT_SPINDLE_FORWARD;  // 1: on: unclamp
constexpr int16_t RP_OUT_PALLET_READY = OUTPUT_PALLET_READY_LIGHT;  // 18: the pallet-ready light
constexpr int16_t RP_OUT_ROTATION_READY = OUTPUT_APC_CHANGE;  // 39

// The count tells whether the letter was programmed in the block, so word() is read only after
// has() is true.
bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

// A relay number of 0 in the parameter means there is no air blast to switch, and the call does
// nothing.
void air_blast(int16_t on) {
  if (const int32_t relay = par<PAR_APC_AIR_BLAST_RELAY>(); relay != 0) write_output_relay_hw(int16_t(relay), on);
}

// Starts a drawbar stroke: the switch sampled, the stroke time (three times
// as long when the switch read on) and the air blast.
void start_drawbar(int32_t time) {
  // Sampled before the caller writes the drawbar output, because steps 101 and 202 recognise the
  // end of the stroke by a reading that differs from this one.
  rotary_change.drawbar_sample = read_input(RP_IN_DRAWBAR);
  rotary_change.rotary_timer_factor = rotary_change.drawbar_sample == 1 ? 3 : 1;
  // With a time of 50 the timer is 50 when the switch read 0 and 150 when it read 1.
  rotary_change.rotary_timer = rotary_change.rotary_timer_factor * time;
  air_blast(1);
}

// The two switches have opposite senses: the pallet switch must read 1 and the door switch 0.
bool door_closed() { return read_pallet_switch_input() == 1 && read_input(RP_IN_DOOR) == 0; }

void start_rotation() {
  const int16_t axis = rotary_change.move_axis;
  // The stations lie at negative angles, so the positive target angle is negated here, matching
  // the angles tried in get_rotary_station_index.
  const int32_t counts = units_to_counts(-rotary_change.target_angle, axis);
  axis_command_position[axis].store(counts);
  axis_position_regs[axis][2].store(counts);
  // Written last: a nonzero command word marks the axis as moving, so the target has to be in
  // place before it.
  axis_command_word[axis].store(2);
}

bool axis_moving() { return axis_command_word[rotary_change.move_axis].load() != 0; }

// The door alert while the rotation waits (prompt 203 blinking with the light).
void door_hold_alert() { run_pallet_prompt_blink(PROMPT_PAL_DOOR_HOLD, RP_OUT_PALLET_READY, 1, 0); }
void clear_alert() { run_pallet_prompt_blink(0, RP_OUT_PALLET_READY, 0, 0); }

// Falls back to 1 so that the angle division in step 400 cannot divide by zero.
int32_t pallets_for_angle() { return pallet_count > 0 ? pallet_count : 1; }

}  // namespace

// --- M50 and the zero return ---

void queue_rotary_change() {
  const int16_t axis = pallet_changer_axis();
  // The change needs a pallet axis that is unavailable to normal axis use; otherwise only the
  // alarm block is queued.
  if (!axis_unavailable(axis)) {
    queue_special_block(ALARM_APC_AXIS_VISIBLE);
    return;
  }
  // -1 stands for no pallet named: step 300 is then queued to choose one. A P outside 1 to
  // pallet_count queues an alarm block and leaves p at -1.
  int32_t p = -1;
  if (has('P')) {
    if (word('P') >= 1 && word('P') <= pallet_count) p = word('P');
    else queue_special_block(ALARM_APC_INVALID_P_CODE);
  }
  queue_mcode_block(5, 4);
  if (const int32_t shower = par<PAR_SHOWER_COOLANT_RELAY>(); shower != 0) queue_mcode_block(int16_t(shower), 4);
  queue_spindle_stop();
  if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(2, 0);
  // These three words apply to the blocks queued from here until they are restored below. A return
  // added in between would leave them set for whatever is queued next.
  force_machine_coordinates = -1;
  queued_sequence_kind = -2;
  sequence_block_marks = int16_t(sequence_block_marks | 0x1);
  // X to the travel end on the side of its tool-change position, Y and Z up.
  const bool x_low = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 0) < -(get_axis_parameter(KIND_MAX_TRAVEL, 0) / 2);
  // With a travel of 400000 and a tool-change offset of -300000, the offset is below -200000 and X
  // goes to the minus limit; an offset of -100000 sends it to the plus limit.
  const int32_t x = counts_to_units(x_low ? axis_minus_limit[0] : axis_plus_limit[0], 0);
  queue_machine_move(x, counts_to_units(axis_plus_limit[1], 1), counts_to_units(axis_plus_limit[2], 2), 0, 0, 0, 0, 0,
                     0, 0, 1, MOVE_X | MOVE_Y | MOVE_Z);
  if (p == -1) queue_pallet_step_block(300, -1);
  if (common_switch_4() & CS4_M50_CLOSES_DOOR) queue_auto_door_block(-2, int16_t(p));
  queue_controller_flag_block(1, 0x20);
  // M50 P2 queues 200 and 400 with argument 2. Without P both get -1 and use the target pallet
  // that step 300 stored. The clamp in step 100 needs no pallet number.
  queue_pallet_step_block(200, p);
  queue_pallet_step_block(400, p);
  queue_pallet_step_block(100, 0);
  queue_controller_flag_block(0, int16_t(0xFFDB));
  if (!(common_switch_1() & CS1_SAFETY_CIRCUIT)) queue_auto_door_block(2, 0);
  force_machine_coordinates = 0;
  queued_sequence_kind = 0;
  sequence_block_marks = int16_t(sequence_block_marks & ~0x1);
  queue_sync_marker_block();
}

void queue_rotary_home() {
  queue_pallet_step_block(200, -1);
  const int16_t axis = pallet_changer_axis();
  // The home block takes a bit mask of axes: axis 4 gives 16.
  if (axis >= 0 && axis <= 9) queue_home_axes_block(int32_t(1) << axis);
  // Tied to step 201, which marks the change incomplete only when this switch is off, that is,
  // when a clamp is expected to follow.
  if (!(common_switch_2() & CS2_NO_ZERO_CLAMP)) queue_pallet_step_block(100, 0);
}

// --- the executive's keys and the supervision ---

int16_t pallet_changer_needs_recovery() {
  if (pallet_changer_type() != 3) return 0;
  const int16_t axis = pallet_changer_axis();
  const bool zeroed = axis >= 0 && axis <= 9 && axis_zeroed[axis].load() == -1;
  // A zeroed axis standing at a station needs no recovery whatever the drawbar switch reads.
  // Between stations, or not zeroed, the switch decides.
  if (zeroed && get_pallet_at_machine() != -1) return 0;
  return read_input(RP_IN_DRAWBAR) != 0 ? int16_t(-1) : int16_t(0);
}

// The zero return's refusal of a type-3 changer left open: home is the
// pallet axis zeroed at a station, or the drawbar down.
int16_t pallet_shuttle_home() { return pallet_changer_needs_recovery() == 0 ? int16_t(1) : int16_t(0); }

// Flips the load-station pallet in or out of the schedule by its order value. A pool reads the
// pallet from location 0; a turntable derives it from the pallet at the machine.
void toggle_station_pallet_schedule() {
  const bool pool = pallet_pool_present() > 0;
  if ((!pool && pallet_change_incomplete != 0) || !is_auto_door_idle()) {
    show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
    return;
  }
  int32_t pallet;
  if (pool) {
    pallet = pallet_at_location[0];
    if (pallet == 0) {
      show_message(get_prompt_text(PROMPT_STATION_NO_PALLET), 0);
      return;
    }
  } else {
    const int16_t axis = pallet_changer_axis();
    // While the table is turning, no pallet can be named as the one at the load station, so the
    // key is ignored.
    if (axis < 0 || axis > 9 || axis_command_word[axis].load() != 0) return;
    const int32_t m = get_pallet_at_machine();
    // No station at the machine: no load station either.
    if (m < 1) return;
    // Half a turn is half the pallets: with 4 pallets, 1 at the machine puts 3 at the load
    // station, and 4 puts 2 there.
    const int32_t half = number_of_pallets() / 2;
    pallet = m > half ? m - half : m + half;
  }
  // Only the six schedule entries exist, whatever the parameters give.
  if (pallet < 1 || pallet > MAX_SCHEDULE_PALLETS) return;
  const int16_t index = int16_t(pallet - 1);
  const bool door = par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 && get_setting(SETTING_AUTO_DOOR) == 1;
  if (pallet_order[index] != 0) {
    set_pallet_order(index, 0);
    // Status codes above PALLET_STATUS_COMPLETED are kept when the pallet leaves the schedule;
    // only the lower ones are reset.
    if (pallet_status[index] <= PALLET_STATUS_COMPLETED) set_pallet_status(index, PALLET_STATUS_UNSCHEDULED);
    if (door) run_auto_door(2);
  } else {
    // Asks for the highest order number, so the pallet goes behind those already scheduled.
    set_pallet_order(index, pallet_count > 0 ? pallet_count : number_of_pallets());
    set_pallet_status(index, PALLET_STATUS_SCHEDULED);
    // -2 is the argument M50 also uses when it closes the door; taking a pallet out of the
    // schedule passes 2 instead.
    if (door) run_auto_door(-2);
  }
}

void update_pallet_ready_light() {
  if (pallet_count > MAX_SCHEDULE_PALLETS) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  const int32_t pallet = pallet_at_location[0];
  // The range test protects the status index. The light is switched off only while
  // no_pallet_scheduled is 0, because otherwise step 300 is blinking the same light.
  if (pallet >= 1 && pallet <= pallet_count && pallet_status[pallet - 1] == PALLET_STATUS_SCHEDULED)
    write_output_relay_hw(RP_OUT_PALLET_READY, 1);
  else if (rotary_change.no_pallet_scheduled == 0)
    write_output_relay_hw(RP_OUT_PALLET_READY, 0);
}

void set_no_pallet_scheduled(int16_t flag) { rotary_change.no_pallet_scheduled = flag != 0 ? int16_t(-1) : int16_t(0); }
int16_t get_no_pallet_scheduled() { return rotary_change.no_pallet_scheduled; }
int16_t get_rotary_target_pallet() { return rotary_change.rotary_target_pallet; }

int16_t get_rotary_station_index() {
  const int32_t n = number_of_pallets();
  const int16_t axis = pallet_changer_axis();
  if (n <= 0 || axis < 0 || axis > 9) return -1;
  const int32_t p = counts_to_units(axis_position_regs[axis][0].load(), axis);
  const int32_t tolerance = get_axis_parameter(KIND_IN_POSITION_LIMIT, axis);
  for (int32_t i = 0; i < n; ++i) {
    // With 4 pallets the angles are 0, -90000, -180000 and -270000, so a position of -90010 with a
    // tolerance of 20 gives station 2. The comparison is strict, and a position near none of them
    // gives -1.
    const int32_t angle = i * (-360000 / n);
    if (std::abs(angle - p) < tolerance) return int16_t(i + 1);
  }
  return -1;
}

// The integral gain is on from the unclamp to the clamp. Switching it off zeroes the servo
// register as well as the gain; switching it on restores the gain from the axis parameter.
void set_pallet_axis_integral_gain(int16_t on) {
  const int16_t axis = pallet_changer_axis();
  if (axis < 0 || axis > 9) return;
  if (on) {
    axis_i_gain_reg[axis] = int16_t(get_axis_parameter(KIND_I_GAIN, axis));
  } else {
    axis_i_gain_reg[axis] = 0;
    axis_servo_registers[axis][SERVO_I_GAIN] = 0;
  }
}

// --- the controller side's step machine ---

int16_t run_rotary_step(int16_t step, int32_t argument) {
  rotary_change_rec& s = rotary_change;
  if (step != -1) {
    s.rotary_step = step;
    // Kept for the later passes of the phase. -1 makes steps 201 and 400 fall back on
    // rotary_target_pallet.
    s.rotary_requested_pallet = int16_t(argument);
  }
  // Tested before any step, so in such a pass no timer counts and no step output changes. The
  // caller gets 1, the same result as for a finished phase.
  if (alarm_count > 0 || machine_ready.load() == 0) {
    clear_pallet_attention();
    pallet_prompt_code = -1;
    return 1;
  }
  switch (s.rotary_step) {
    case 0: return 1;
    case 100:
      // Step 201 found the wanted pallet at the machine and left it clamped, so there is no stroke
      // to make. The flag is used up here.
      if (s.already_at_machine) {
        s.already_at_machine = 0;
        return 1;
      }
      start_drawbar(par<PAR_RP_DRAWBAR_DOWN>());
      write_output_relay_hw(RP_OUT_DRAWBAR, 0);
      set_pallet_axis_integral_gain(0);
      // A switch that read 1 has a change to wait for in 101. One that read 0 would show none, so
      // only the time is waited out in 205.
      s.rotary_step = s.drawbar_sample == 1 ? 101 : 205;
      return 0;
    case 101: {
      --s.rotary_timer;
      // The wait ends when the switch changes or the timer passes below 0: with the timer at 2,
      // the third pass goes on regardless.
      if (read_input(RP_IN_DRAWBAR) == s.drawbar_sample && s.rotary_timer >= 0) return 0;
      const int16_t at = get_pallet_at_machine();
      current_pallet = at;
      if (at >= 1 && at <= MAX_SCHEDULE_PALLETS) {
        // The loaded pallet gives up its place in the load order. Its status stays LOADED until
        // the next unclamp, when step 202 can turn it into COMPLETED.
        set_pallet_order(int16_t(at - 1), 0);
        pallet_status[at - 1] = PALLET_STATUS_LOADED;
      }
      s.rotary_timer = par<PAR_APC_PAL_CLAMP_TIME>();
      s.already_at_machine = 0;
      pallet_change_incomplete = 0;
      s.rotary_step = 205;
      return 0;
    }
    case 200:
      // Low air gets a grace time in step 900, which returns to 201 once the pressure is back.
      if (read_input(RP_IN_LOW_AIR)) {
        s.resume_step = 201;
        s.rotary_timer = par<PAR_RP_DRAWBAR_UP_TIME>();
        s.rotary_step = 900;
      } else {
        s.rotary_step = 201;
      }
      return 0;
    case 201:
      s.already_at_machine = 0;
      // The output commands an unclamp while the switch reads 0, so the two contradict each other
      // before the stroke has begun.
      if (read_output(RP_OUT_DRAWBAR) && read_input(RP_IN_DRAWBAR) == 0) return -ALARM_APC_CLAMP_SWITCH_FAULT;
      if (s.rotary_requested_pallet != -1) s.rotary_target_pallet = s.rotary_requested_pallet;
      if (s.rotary_target_pallet == get_pallet_at_machine()) {
        s.already_at_machine = -1;
        return 1;
      }
      start_drawbar(par<PAR_RP_DRAWBAR_UP_TIME>());
      write_output_relay_hw(RP_OUT_DRAWBAR, 1);
      if (!(common_switch_2() & CS2_NO_ZERO_CLAMP)) pallet_change_incomplete = 1;
      set_pallet_axis_integral_gain(1);
      // A switch already on cannot show the stroke by changing: 203 lets the longer time pass and
      // 204 checks that it is still on. Otherwise 202 waits for the change.
      s.rotary_step = s.drawbar_sample == 1 ? 203 : 202;
      return 0;
    case 202:
      // The timeout is tested before the switch, and the air pressure at that moment chooses which
      // alarm is reported.
      if (--s.rotary_timer <= 0) {
        air_blast(0);
        return int16_t(read_input(RP_IN_LOW_AIR) ? -ALARM_APC_LOW_AIR_PRESSURE : -ALARM_APC_PALLET_UNCLAMP_TIMEOUT);
      }
      if (read_input(RP_IN_DRAWBAR) == s.drawbar_sample) return 0;
      s.rotary_timer = par<PAR_APC_PAL_UNCLAMP_TIME>();
      if (current_pallet >= 1 && current_pallet <= MAX_SCHEDULE_PALLETS &&
          pallet_status[current_pallet - 1] == PALLET_STATUS_LOADED)
        pallet_status[current_pallet - 1] = PALLET_STATUS_COMPLETED;
      s.rotary_step = 205;
      return 0;
    case 203:
      if (--s.rotary_timer <= 0) s.rotary_step = 204;
      return 0;
    case 204:
      if (read_input(RP_IN_DRAWBAR)) {
        s.rotary_timer = par<PAR_APC_PAL_UNCLAMP_TIME>();
        s.rotary_step = 205;
        return 0;
      }
      air_blast(0);
      return -ALARM_APC_PALLET_UNCLAMP_TIMEOUT;
    case 205:
      // The closing delay shared by clamp and unclamp; the air blast stays on until it has run
      // out.
      if (--s.rotary_timer > 0) return 0;
      screen_redraw_request = -1;
      air_blast(0);
      return 1;
    case 300:
      // Finds the pallet with order 1. If there is none the step stays at 300, so each later pass
      // searches again and the change goes on once a pallet is scheduled.
      for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS && i < pallet_count; ++i)
        if (pallet_order[i] == 1) {
          s.rotary_target_pallet = int16_t(i + 1);
          pallet_prompt_code = -1;
          s.no_pallet_scheduled = 0;
          return 1;
        }
      s.no_pallet_scheduled = -1;
      run_pallet_prompt_blink(PROMPT_NONE_SCHEDULED, RP_OUT_PALLET_READY, 1, 0);
      return 0;
    case 400: {
      if (s.already_at_machine) return 1;
      int32_t target = s.rotary_target_pallet;
      if (s.rotary_requested_pallet != -1) target = s.rotary_requested_pallet;
      if (target < 1 || target > pallet_count) return -ALARM_APC_NEGATIVE_PRIORITY_INDEX;
      if (read_input(RP_IN_DRAWBAR) == 0) return -ALARM_APC_PALLET_UNCLAMP_TIMEOUT;
      s.rotary_target_pallet = int16_t(target);
      // Pallet 3 of 4 gives 2 * 90000 = 180000, which start_rotation sends as -180000, the angle
      // of station 3.
      s.target_angle = (target - 1) * (360000 / pallets_for_angle());
      s.move_axis = pallet_changer_axis();
      if (s.move_axis < 0 || s.move_axis > 9) return -ALARM_APC_SOFTWARE_ERROR;
      s.rotary_step = 401;
      return 0;
    }
    case 401:
      if (read_input(RP_IN_DRAWBAR) == 0) return -ALARM_APC_PALLET_UNCLAMP_TIMEOUT;
      if (door_closed()) {
        start_rotation();
        s.rotary_step = 402;
      } else {
        write_output_relay_hw(RP_OUT_ROTATION_READY, 0);
        s.rotary_step = 403;
      }
      return 0;
    case 402:
      if (read_input(RP_IN_DRAWBAR) == 0) return -ALARM_APC_PALLET_UNCLAMP_TIMEOUT;
      if (door_closed() && read_input(RP_IN_LOW_AIR) == 0) {
        if (axis_moving()) return 0;
        const int16_t at = get_pallet_at_machine();
        current_pallet = at;
        // The mask keeps the count in 0 to 32767: one more after 32767 gives 0.
        if (at >= 1 && at <= MAX_SCHEDULE_PALLETS) pallet_usage[at - 1] = int16_t((pallet_usage[at - 1] + 1) & 0x7FFF);
        ++pallet_change_count;
        clear_pallet_attention();
        screen_redraw_request = -1;
        return 1;
      }
      air_blast(0);
      // Saved before the stop so that steps 404 and 405 can send the axis on to the same target.
      s.saved_axis_target = axis_command_position[s.move_axis].load();
      stop_axis_motion(s.move_axis);
      axis_command_word[s.move_axis].store(2);
      if (read_input(RP_IN_LOW_AIR)) {
        s.resume_step = 405;
        s.rotary_timer = par<PAR_RP_DRAWBAR_UP_TIME>();
        s.rotary_step = 900;
      } else {
        s.rotary_step = 404;
      }
      return 0;
    case 403:
    case 404:
    case 405:
      if (read_input(RP_IN_DRAWBAR) == 0) {
        clear_alert();
        return -ALARM_APC_PALLET_UNCLAMP_TIMEOUT;
      }
      if (door_closed()) {
        // In 403 the rotation has not begun, so 401 starts it. In 404 and 405 it was interrupted,
        // and the saved target is sent again.
        if (s.rotary_step == 403) {
          s.rotary_step = 401;
        } else {
          axis_command_position[s.move_axis].store(s.saved_axis_target);
          axis_position_regs[s.move_axis][2].store(s.saved_axis_target);
          axis_command_word[s.move_axis].store(2);
          s.rotary_step = 402;
        }
        pallet_prompt_code = -1;
        clear_alert();
        return 0;
      }
      door_hold_alert();
      return 0;
    case 900:
      if (read_input(RP_IN_LOW_AIR) == 0) {
        s.rotary_step = s.resume_step;
        return 0;
      }
      // With the timer at 3, the fourth pass with low air raises the alarm. Step 0 then leaves the
      // machine idle.
      if (--s.rotary_timer < 0) {
        s.rotary_step = 0;
        return -ALARM_APC_LOW_AIR_PRESSURE;
      }
      return 0;
    default: return -ALARM_APC_PALLET_NOT_CLAMPED;
  }
}

void reset_rotary_changer_words() {
  rotary_change = {};
}
