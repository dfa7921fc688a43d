// The servo bar feeder's push rod axis, gear motor cycle, bar exchange,
// measure and push (CNC thread, inside the read-ahead). Every routine
// queues command blocks; the step functions are called again on each pass
// of the G105 and go on only once the sync they queued has been reached.
// Lengths and positions in 0.0001 in.
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_words.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/servo_power.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/bar_feeder_servo.h"
#include "lathe/devices/chuck.h"

namespace {

// Turns the feeder's sequences into queued push rod moves and gear motor commands, and keeps the
// bar length, the counts and the switch position up to date. Callers work in inch units; the axis
// functions choose between the V and U axes and convert for metric. The measure and push are step
// functions that queue a sync before they read a position or a captured value. The gear motor
// cycle and the exchange queue all their blocks in one call, so the caller must sync before
// relying on their result.
constexpr int16_t capture_axis_v = 7;        // M93 P: the V axis
constexpr int16_t capture_input_eob = 30;    // M93 Q: input 31
constexpr int16_t machine_side_kind = 2;
constexpr int32_t measure_margin = 1000;     // a new bar is approached 0.1 in short of the switch
// Makes the standard bar's approach end 0.2 in beyond the maximum position less its length.
constexpr int32_t standard_margin = 2000;
constexpr int32_t push_slow_length = 250;    // the last 0.025 in of a push go at PUSH RATE

int16_t measure_step;
int16_t push_step;

bool brushless() { return (common_switch_4() & LCS4_BRUSHLESS_BARFEEDER) != 0; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
// Metric positions are divided by 2.54, so 254 becomes 100; the product is made in 64 bits so that
// it cannot overflow.
int32_t to_inch(int32_t v) { return metric() ? int32_t(int64_t(v) * 100 / 254) : v; }

// The V-axis move of the brushless feeder: the V machine coordinate runs the other way.
void queue_v_axis_move(int32_t position, int16_t gcode) {
  // The sign is turned before the last target is added, because that target is already in V's
  // direction: from -30000 an increment of 500 gives -30500.
  int32_t target = -position;
  if (gcode == 91) target += axis_targets[AXIS_V];
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  // The slot may still hold an earlier block, so it is cleared before filling and committed only
  // when complete.
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  r.kind[AXIS_V] = machine_side_kind;
  r.target[AXIS_V] = target;
  // Must follow each queued move, as the next incremental one is added to it.
  axis_targets[AXIS_V] = target;
  if (common_switch_2() & LCS2_RAPID_EXSTOP) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  if (bar_feeder_status.load() != 0) r.marks = int16_t(r.marks | BAR_FEEDER_BLOCK_MARKS);
  commit_motion_block();
}

void move_to(int32_t position, int32_t feed = 0) { queue_servo_bar_move(position, 90, 0, feed); }

}  // namespace

// --- the push rod axis ---

int32_t get_servo_bar_position() {
  // The sign is turned back here, so callers see the rod position grow towards the chuck on either
  // axis.
  if (brushless()) return to_inch(-counts_to_units(axis_position_regs[AXIS_V][0].load(), AXIS_V));
  return counts_to_units(axis_position_regs[AXIS_U][0].load(), AXIS_U);
}

int32_t get_servo_bar_max_position() {
  if (brushless()) return to_inch(counts_to_units(par<LPAR_V_MAX_TRAVEL>(), AXIS_V));
  return par<LPAR_AUX_1_MAX_TRAVEL>();
}

int32_t get_servo_bar_min_position() {
  if (brushless()) return to_inch(counts_to_units(-par<LPAR_V_TOOL_CHANGE_OFFSET>(), AXIS_V));
  return par<LPAR_AUX_1_MIN_TRAVEL>();
}

void queue_servo_bar_move(int32_t position, int16_t gcode, int16_t axis, int32_t feed) {
  // The reverse of to_inch: 100 becomes 254.
  const int32_t p = metric() ? int32_t(int64_t(position) * 254 / 100) : position;
  if (brushless()) queue_v_axis_move(p, gcode);
  else queue_axis_move_block(p, gcode, axis, feed);
}

// --- gear motor and exchange ---

void run_gear_motor_cycle(int16_t mode) {
  // With both switches on a bar is already in place, so only mode 0, the unloading, goes on. Mode
  // 1 extends the pusher and loads; mode 2 does the same; mode 3 is the unloading repeated by the
  // recovery.
  if (mode != 0 && both_bar_switches()) return;
  if (mode == 2) mode = 1;
  if (mode == 1) {
    queue_bar_feeder_command(BAR_CMD_EXTEND_PUSHER);
    move_to(get_servo_bar_max_position());
    queue_bar_feeder_command(BAR_CMD_EXTENDED_PUSH_END);
  }
  if (mode == 0) set_bar_cell(BAR_VAR_LENGTH, 0);
  if (mode == 1) {
    move_to(par<LPAR_PUSH_ROD_ZERO_POS>());
    queue_bar_feeder_command(BAR_CMD_GEAR_BUMP_BAR);
  }
  // Must come before mode 3 is turned into 0: the repeat skips this retraction, just as it skipped
  // clearing the bar length above.
  if (mode == 0 || mode == 1) move_to(get_servo_bar_min_position());
  if (mode == 3) mode = 0;
  // By now the mode is 0 or 1 and is itself the command number.
  queue_bar_feeder_command(mode);
  if (mode == 0) queue_bar_feeder_command(BAR_CMD_GEAR_BUMP_BAR);
  move_to(par<LPAR_PUSH_ROD_ZERO_POS>());
  if (mode == 0) queue_bar_feeder_command(BAR_CMD_GEAR_BUMP_ROD);
}

// The length is cleared at once, since that of the new bar is unknown until it is measured. A bar
// still on the rod is taken off first; otherwise mode 1 extends the pusher, which mode 2 leaves
// out.
void exchange_servo_bar(int16_t mode) {
  set_bar_cell(BAR_VAR_LENGTH, 0);
  if (both_bar_switches()) {
    run_gear_motor_cycle(0);
  } else {
    if (mode == 1) {
      queue_bar_feeder_command(BAR_CMD_EXTEND_PUSHER);
      move_to(get_servo_bar_max_position());
      queue_bar_feeder_command(BAR_CMD_EXTENDED_PUSH_END);
    }
    if (mode == 2) mode = 1;
  }
  if (mode == 0 || mode == 1) move_to(par<LPAR_PUSH_ROD_ZERO_POS>());
  if (mode == 3) mode = 0;
  // Mode 3 has become 0 above, so a repeated exchange does not count the same bar twice.
  if (mode != 0) set_bar_cell(BAR_VAR_BARS_RUN, get_bar_cell(BAR_VAR_BARS_RUN) + 1);
  // The exchange commands follow the gear motor's 0 and 1: mode 0 sends 2 and mode 1 sends 3.
  queue_bar_feeder_command(int16_t(mode + 2));
}

// --- measure ---

namespace {

// The capture is pending while either word is 0 or more; both are negative once it has tripped or
// been cancelled.
bool capture_armed() { return capture_axis >= 0 || capture_input >= 0; }

}  // namespace

// Mode 1 finds the length of a bar, with the longest allowed bar as the length argument; mode 2
// finds the switch position with a bar of known length. The arguments must stay the same on every
// pass. A failed measure also returns 1, with an alarm queued.
int16_t measure_servo_bar(int32_t length, int16_t mode) {
  if (mode == 0) {
    measure_step = 0;
    return 1;
  }
  switch (measure_step) {
    case 0:
      queue_bar_feeder_sync();
      capture_integer_word = 0;
      measure_step = 1;
      return 0;
    case 1: {
      // Cleared first, so that a failed measure leaves 0 and not the old bar's length.
      set_bar_cell(BAR_VAR_LENGTH, 0);
      motion_block_rec& r = builder_record(true);
      r.letter = 'M';
      r.code = 93;
      r_value(r) = capture_axis_v;
      t_value(r) = capture_input_eob;
      commit_motion_block();
      // With the switch at 300000 and a longest bar of 120000 the approach ends at 179000, before
      // even the longest bar can reach the switch.
      const int32_t d = mode == 1 ? get_bar_cell(BAR_VAR_EOB) - (length + measure_margin)
                                  : get_servo_bar_max_position() - (length - standard_margin);
      if (d <= 0) {
        queue_special_block(ALARM_SERVO_BAR_TOO_LONG);
        measure_step = 0;
        return 1;
      }
      move_to(d);
      measure_step = 2;
      return 0;
    }
    case 2:
      queue_bar_feeder_sync();
      measure_step = 3;
      return 0;
    case 3:
      // The switch tripped at the approach: the bar is longer than its place.
      if (!capture_armed()) {
        queue_special_block(ALARM_SERVO_BAR_TOO_LONG);
        measure_step = 0;
        return 1;
      }
      measure_step = 4;
      return 0;
    case 4: {
      // Looked at after each increment's sync, so the search ends soon after the trip.
      if (!capture_armed()) {
        measure_step = 5;
        return 0;
      }
      const int32_t increment = par<LPAR_MEASURE_BAR_INC>();
      const int32_t far = get_servo_bar_max_position();
      // An increment of 0 or less would never reach the far end: it goes there at once.
      if (increment > 0 && far - get_servo_bar_position() > increment) {
        queue_servo_bar_move(increment, 91, 0, par<LPAR_MEASURE_BAR_RATE>());
        queue_bar_feeder_sync();
        return 0;
      }
      queue_servo_bar_move(far, 90, 0, par<LPAR_MEASURE_BAR_RATE>());
      queue_bar_feeder_sync();
      measure_step = 5;
      return 0;
    }
    case 5: {
      // Reset before the result is known, so that each way out leaves the next measure a fresh
      // start.
      measure_step = 0;
      if (capture_armed()) {
        // The far end was reached without the switch: no bar.
        capture_axis = -1;
        capture_input = -1;
        queue_special_block(ALARM_SERVO_BAR_OUT_OF_BARS);
        return 1;
      }
      int32_t captured = capture_integer_word;
      if (brushless()) {
        // V runs the other way, so the sign is turned; in metric the value is then divided by
        // 25.4, so that 254 becomes 10.
        captured = -captured;
        if (metric()) captured = int32_t(int64_t(captured) * 10 / 254);
      }
      // With the switch at 300000 and a trip at 185000 the bar is 115000 long. In mode 2 a
      // standard bar of 120000 tripping at 180000 gives a switch position of 300000.
      if (mode == 1) set_bar_cell(BAR_VAR_LENGTH, get_bar_cell(BAR_VAR_EOB) - captured);
      else set_bar_cell(BAR_VAR_EOB, captured + length);
      return 1;
    }
    default:
      queue_special_block(ALARM_SERVO_BAR_SEQUENCE);
      measure_step = 0;
      return 1;
  }
}

// --- push ---

int16_t push_servo_bar(int32_t length, int16_t mode) {
  // Mode 1 only pushes, mode 2 also counts a part. The caller must open the chuck beforehand.
  if (mode == 0) {
    push_step = 0;
    return 1;
  }
  switch (push_step) {
    case 0:
      queue_bar_feeder_sync();
      push_step = 1;
      return 0;
    case 1: {
      // The rod position at which the bar's end stands at the reference. A negative one means the
      // bar is longer than the reference allows.
      const int32_t d = get_bar_cell(BAR_VAR_REF) - get_bar_cell(BAR_VAR_LENGTH);
      if (d < 0) {
        queue_special_block(ALARM_SERVO_BAR_TOO_LONG);
        queue_bar_feeder_busy(0);
        push_step = 0;
        return 1;
      }
      move_to(d);
      // With d 50000 and a push of 20000 the rod goes to 50000, then 69750, and the rest to 70000
      // at the push rate. A push of 250 or less goes entirely at that rate.
      if (length > push_slow_length) move_to(d + length - push_slow_length);
      move_to(d + length, par<LPAR_PUSH_RATE>());
      queue_bar_feeder_sync();
      push_step = 2;
      return 0;
    }
    case 2: {
      // Booked only after the sync, when the push has been made; the rod position plus the shorter
      // length still equals the reference.
      set_bar_cell(BAR_VAR_LENGTH, get_bar_cell(BAR_VAR_LENGTH) - length);
      if (mode == 2) set_bar_cell(BAR_VAR_PARTS_RUN, get_bar_cell(BAR_VAR_PARTS_RUN) + 1);
      set_bar_cell(BAR_VAR_LENGTH_RUN, get_bar_cell(BAR_VAR_LENGTH_RUN) + length);
      // Clamped before the rod draws back, so that the chuck holds the bar.
      clamp_chuck();
      // The rod goes to the lowest of three positions: from 70000 with a distance of 5000, a
      // minimum retract of 60000 and a maximum of 80000, it goes to 60000.
      int32_t retract = get_servo_bar_position() - par<LPAR_MIN_RETRACT_DIST>();
      if (get_bar_cell(BAR_VAR_MIN_RETRACT) < retract) retract = get_bar_cell(BAR_VAR_MIN_RETRACT);
      if (par<LPAR_MAX_RETRACT_POS>() < retract) retract = par<LPAR_MAX_RETRACT_POS>();
      move_to(retract);
      push_step = 0;
      return 1;
    }
    default:
      queue_special_block(ALARM_SERVO_BAR_SEQUENCE);
      push_step = 0;
      return 1;
  }
}

// The first limit reached is reported, and a limit of 0 or less is not applied. Bars are tested
// with > so that the last allowed bar can be used up, while parts and length stop as soon as they
// are reached.
int16_t check_servo_bar_job_limits() {
  const int32_t max_bars = get_bar_cell(BAR_VAR_MAX_BARS);
  if (max_bars > 0 && get_bar_cell(BAR_VAR_BARS_RUN) > max_bars) return ALARM_SERVO_BAR_MAX_BARS;
  const int32_t max_parts = get_bar_cell(BAR_VAR_MAX_PARTS);
  if (max_parts > 0 && get_bar_cell(BAR_VAR_PARTS_RUN) >= max_parts) return ALARM_BAR_MAX_PARTS;
  const int32_t max_length = get_bar_cell(BAR_VAR_MAX_LENGTH);
  if (max_length > 0 && get_bar_cell(BAR_VAR_LENGTH_RUN) >= max_length) return ALARM_SERVO_BAR_MAX_LENGTH;
  return 0;
}

void reset_servo_bar_move_words() {
  measure_step = 0;
  push_step = 0;
}
