// The hydraulic tailstock's programmed moves (M21, M22, B words of a feed
// move), its queries (in position, at home, the position text), the
// clearances, the zero-return start and the motion-state handlers. The
// handlers read the valves back from the output word and drive the
// tailstock by its target; nothing on this host runs them, since the
// emulated tailstock never moves (see tailstock.h). CNC thread.
#include <cstdio>
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/fault_alarm.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"

namespace {

// Builds the tailstock's programmed moves as motion blocks and steps its valve-driven moves by
// position. A programmed advance is a rapid to near the part and then a feed to the hold point,
// both in settings units, while the handlers compare motor counts. They take the direction from
// the valve outputs: a fast approach (state 8) hands over to a slow one (state 7), which ends in a
// hold or in a missing-part stop. The zero return is started by queued outputs and finished over
// many calls, with its progress kept in the shared tailstock words.
constexpr int16_t TAILSTOCK_AXIS = AXIS_B;
constexpr int16_t HOME_COUNT_LIMIT = 2000;  // zero-return calls before the end stop is looked for
constexpr int16_t WORD_MACHINE_SIDE = 2, WORD_FEED = 3;
constexpr int16_t FEED_BLOCK_CODE = 1;

bool hydraulic() { return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0; }

bool valve_on(int16_t output) { return read_output(output) != 0; }

// The CSS rule of both tailstock blocks: a pending constant-surface-speed
// block, or G96 in force after a tailstock block that was not a feed.
void queue_css_before_tailstock_block() {
  if (spindle_mode_resync_pending != 0 ||
      (modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96 && tailstock_feed_block == 0))
    queue_spindle_css_block();
}

// Returns the queue entry before it is committed, so the caller fills in the rest and then calls
// commit_motion_block. The CSS block has to precede the move, which is why the write index is read
// only after it is dealt with.
motion_block_rec& tailstock_block(int32_t position, int16_t kind, int16_t code) {
  queue_css_before_tailstock_block();
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& r = motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)];
  r.code = code;
  r.kind[TAILSTOCK_AXIS] = kind;
  r.target[TAILSTOCK_AXIS] = position;
  // The old target is saved before it is overwritten; in the other order both words would hold the
  // new position.
  axis_targets_previous[TAILSTOCK_AXIS] = axis_targets[TAILSTOCK_AXIS];
  axis_targets[TAILSTOCK_AXIS] = position;
  return r;
}

// The common stop of the approach handlers once the target is passed.
void stop_at_target() {
  halt_tailstock(-1);
  machine_wait_state = 0;
  controller_busy_word = 0;
  manual_function_active = 0;
}

int32_t slow_distance() { return par<LPAR_HYD_TS_SLOW_DISTNCE>(); }

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// --- M21, M22 and the blocks ---

void queue_tailstock_advance() {
  const int32_t hold = get_setting(LSETTING_TS_HOLD_POINT);
  // With a hold point of -50000 and an advance distance of 10000, the rapid goes to -40000 and the
  // feed covers the rest to -50000.
  queue_tailstock_rapid(hold + get_setting(LSETTING_TS_ADVANCE_DISTANCE));
  queue_tailstock_feed(hold);
}

void queue_tailstock_retract() {
  queue_tailstock_rapid(get_setting(LSETTING_TS_HOLD_POINT) + get_setting(LSETTING_TS_RETRACT_DISTANCE));
}

void queue_tailstock_rapid(int32_t position) {
  motion_block_rec& r = tailstock_block(position, WORD_MACHINE_SIDE, 0);
  if (common_switch_2() & LCS2_RAPID_EXSTOP) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  // Changed only after the block is built, because the CSS rule looks at the previous tailstock
  // block. Under G96, a feed following this rapid gets a CSS block first, while a block following
  // that feed gets one only if a resync is pending.
  tailstock_feed_block = 0;
  commit_motion_block();
}

void queue_tailstock_feed(int32_t position) {
  motion_block_rec& r = tailstock_block(position, WORD_FEED, FEED_BLOCK_CODE);
  // The feed fields of a lathe feed block: a length of 7 units at 100 per minute, inch scale.
  r.length_2 = 7;
  r.feed = 100;
  r.feed_scale = 60000;
  tailstock_feed_block = -1;
  commit_motion_block();
}

void run_simple_tailstock_step(int16_t advance) {
  if (advance != 0) simple_tailstock_forward();
  else simple_tailstock_reverse();
}

// --- queries ---

int16_t tailstock_in_position() {
  // A held part stops the tailstock short of its target, so a hold counts as in position; -1 tells
  // this case, and a disabled axis, from a measured 1.
  if (axis_disabled(TAILSTOCK_AXIS) || (hydraulic() && tailstock_holding != 0)) return -1;
  const int64_t here = axis_position_regs[TAILSTOCK_AXIS][1].load(std::memory_order_relaxed);
  const int64_t target = axis_position_regs[TAILSTOCK_AXIS][2].load(std::memory_order_relaxed);
  return magnitude(here - target) <= get_axis_parameter(KIND_IN_POSITION_LIMIT, TAILSTOCK_AXIS) ? 1 : 0;
}

int16_t tailstock_at_home() {
  // Three half tolerances make one and a half: if the whole tolerance is 1000 counts, the limit is
  // 1500.
  const int64_t limit = 3 * int64_t(tailstock_tolerance_counts(par<LPAR_HYD_TS_POS_TOLER>(), 20000));
  return magnitude(tailstock_position()) < limit && axis_zeroed[TAILSTOCK_AXIS].load() != 0 ? 1 : 0;
}

int16_t format_tailstock_position(int32_t counts, char* text) {
  const bool mm = get_setting(SETTING_DIMENSIONING) == 1;
  // The argument is scaled directly by the decimals shown: 25400 reads 25.400 in mm and 2.5400 in
  // inches.
  const double value = mm ? counts / 1000.0 : counts / 10000.0;
  const double near_zero = mm ? 2.54 : 0.1;
  // Both tests must pass before an exact zero is shown, so a small reading on an axis that is not
  // zeroed appears as it is. The text buffer must hold 16 characters.
  const bool home = (value < 0 ? -value : value) < near_zero && tailstock_at_home() != 0;
  const double shown = home ? 0.0 : value;
  // With the decimals of its unit, as the other axes show theirs.
  if (mm) std::snprintf(text, 16, "%10.3f", shown);
  else std::snprintf(text, 16, "%10.4f", shown);
  return home ? int16_t(0) : int16_t(-1);
}

void compute_tailstock_clearances() {
  // Both clearances are kept in counts, so a changed setting takes effect only when this runs
  // again.
  tailstock_x_clearance =
      units_to_counts(scale_for_diameter(get_setting(LSETTING_TAILSTOCK_X_CLEARANCE), AXIS_X, 1), AXIS_X);
  tailstock_z_clearance = units_to_counts(get_setting(LSETTING_TAILSTOCK_Z_CLEARANCE), AXIS_Z);
}

void derive_tailstock_positions() { compute_tailstock_clearances(); }

// --- zero return ---

void start_tailstock_zero_return() {
  tailstock_home_count = 0;
  tailstock_home_stop_found = 0;
  tailstock_no_motion(1);
  tailstock_holding = 0;
  // High pressure and forward are queued off before reverse is queued on, so the tailstock seeks
  // its end stop at low pressure and the two directions do not overlap.
  queue_mcode_block(LOUTPUT_TAILSTOCK_HIGH_PRESSURE, 0);
  queue_mcode_block(LOUTPUT_TAILSTOCK_FORWARD, 0);
  queue_mcode_block(LOUTPUT_TAILSTOCK_REVERSE, 1);
}

void finish_tailstock_zero_return() {
  if (!hydraulic()) return;
  if (tailstock_home_stop_found == 0) {
    // These calls give the tailstock time to get moving. The watch is not advanced meanwhile, so
    // the wait itself cannot pass for the end stop.
    if (tailstock_home_count < HOME_COUNT_LIMIT) {
      ++tailstock_home_count;
      return;
    }
    if (tailstock_no_motion(0) == 0) return;
    // With the stop at 8000 counts and a tolerance of 1000, the reference is 9000 and the limit
    // below is 9000 - 1500 = 7500, so zero is set half a tolerance off the stop.
    tailstock_home_reference = int32_t(int64_t(tailstock_position()) +
                                       tailstock_tolerance_counts(par<LPAR_HYD_TS_POS_TOLER>(), 10000));
    tailstock_forward_slow();
    tailstock_home_stop_found = -1;
    return;
  }
  const int64_t limit =
      int64_t(tailstock_home_reference) - 3 * int64_t(tailstock_tolerance_counts(par<LPAR_HYD_TS_POS_TOLER>(), 20000));
  if (tailstock_position() > limit) return;
  for (auto& reg : axis_position_regs[TAILSTOCK_AXIS]) reg.store(0);
  halt_tailstock(-1);
  // The drift reference is renewed after the registers are cleared; kept from before, the jump to
  // zero would look like drift.
  check_tailstock_drift(1);
  axis_zeroed[TAILSTOCK_AXIS].store(-1);
}

// --- motion-state handlers ---

int16_t tailstock_busy() { return hydraulic() && tailstock_motion_state != 0 ? int16_t(-1) : int16_t(0); }

// Only switches the valves for the present error; unlike move_tailstock_to_target it sets neither
// the motion state nor the direction word when it starts a move.
void move_tailstock_slow() {
  if (!hydraulic()) return;
  const int32_t here = tailstock_position();
  if (here > tailstock_target) {
    tailstock_forward_slow();
  } else if (here < tailstock_target) {
    tailstock_reverse_slow();
  } else {
    if (tailstock_motion_state == 2) tailstock_motion_state = 0;
    tailstock_holding = 0;
    manual_function_active = 0;
  }
}

void step_tailstock_to_target() {
  const int64_t here = tailstock_position(), target = tailstock_target;
  const bool high = valve_on(LOUTPUT_TAILSTOCK_HIGH_PRESSURE);
  if (valve_on(LOUTPUT_TAILSTOCK_FORWARD)) {
    if (target < here) {
      if (tailstock_no_motion(0) != 0) pending_fault_alarm.store(LALARM_TAILSTOCK_UNDERSHOOT);
      // Testing for high pressure makes the change to slow happen once. Repeating it on each call
      // would restart the no-motion watch, and a stall would go unnoticed. With a target of -50000
      // and a slow distance of 2000, it happens at -48000.
      if (high && here - target <= slow_distance()) tailstock_forward_slow();
      return;
    }
    // While a part is held the valves must stay on, so only the motion state is cleared.
    if (tailstock_holding == 0) stop_at_target();
    tailstock_motion_state = 0;
    return;
  }
  if (valve_on(LOUTPUT_TAILSTOCK_REVERSE)) {
    if (here >= target) {
      stop_at_target();
      tailstock_holding = 0;
      tailstock_motion_state = 0;
      return;
    }
    if (tailstock_no_motion(0) != 0) pending_fault_alarm.store(LALARM_TAILSTOCK_UNDERSHOOT);
    else if (high && target - here <= slow_distance()) tailstock_reverse_slow();
  }
}

void step_tailstock_fast_approach() {
  const int64_t here = tailstock_position(), target = tailstock_target;
  if (valve_on(LOUTPUT_TAILSTOCK_FORWARD)) {
    if (magnitude(here - target) <= slow_distance()) {
      // The first target was short of the hold point and only marks where to slow down. With that
      // target at -40000 and a slow distance of 2000, the slow approach begins at -38000 and heads
      // for the hold point.
      tailstock_target = tailstock_setting_counts(get_setting(LSETTING_TS_HOLD_POINT));
      tailstock_forward_slow();
      controller_busy_word = 1;
      tailstock_motion_state = 7;
    }
    return;
  }
  // Reverse in this state is the back-off after a released door pedal, which simply stops at its
  // target.
  if (valve_on(LOUTPUT_TAILSTOCK_REVERSE) && here >= target) {
    halt_tailstock(-1);
    controller_busy_word = 0;
  }
}

void step_tailstock_slow_approach() {
  const int32_t here = tailstock_position();
  if (valve_on(LOUTPUT_TAILSTOCK_FORWARD)) {
    // Tested before the hold point, so a tailstock found still on the call that also finds it past
    // that point counts as holding. The valves stay on to keep pressing.
    if (tailstock_no_motion(0) != 0) {  // the tailstock met the part
      controller_busy_word = 0;
      tailstock_motion_state = 0;
      tailstock_pedal_direction = 0;
      manual_function_active = 0;
      // run_tailstock_pedal measures later movement from this position to detect a slipping hold.
      tailstock_hold_position = here;
      tailstock_target = here;
      tailstock_holding = -1;
      machine_wait_state = 0;
      return;
    }
    if (here <= tailstock_target) {  // the hold point passed without a part
      halt_tailstock(-1);
      machine_wait_state = 0;
      controller_busy_word = 0;
      tailstock_motion_state = 0;
      // Outside a cycle, a missing part raises the fault only if the setting asks for it; the
      // tailstock stops either way.
      if (cycle_running != 0 || get_setting(LSETTING_FOOT_PEDAL_TS_ALARM) != 0) pending_fault_alarm.store(LALARM_TAILSTOCK_FOUND_NO_PART);
    }
    return;
  }
  if (valve_on(LOUTPUT_TAILSTOCK_REVERSE) && here >= tailstock_target) {
    halt_tailstock(-1);
    controller_busy_word = 0;
    manual_function_active = 0;
  }
}
