// The pallet pool's loader (lift-frame changers with a pool): the location
// bookkeeping, the loader step machine and the services the changer and the
// pool pages call. A lifter arm carried by the pool's slide and rotation axes
// takes a pallet from a location (a shelf, the load station or the frame's
// outer station) and sets it down on another. `run_pool_loader` is one pass
// of the loader: nothing in the program runs it (the pool's axes and lifter
// switches are not emulated), the tests drive it once per pass.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "toolchanger/apc_sequence.h"
#include "toolchanger/tool_changer.h"

// One step number drives the loader: 0 chooses a job, 200 to 212 fetch a pallet onto the lifter,
// 300 to 312 put it down, and 400 and 401 only draw the slide back. A hold adds 1000 or 2000 to
// the interrupted step, so subtracting it again resumes the work. Each pass checks the run
// conditions first, and a failed check drops the job. A completed fetch leads directly into a
// put-away. The location table moves with the pallet, so a pallet left on the lifter by a dropped
// job is found there and put away later.
pool_loader_rec pool_loader;

namespace {

constexpr int16_t PL_OUT_LIFTER_UP = OUTPUT_QV_SHUTTLE;               // 21: the lifter arm up
constexpr int16_t PL_IN_LIFTER_UP = INPUT_APC_PIN_CLEAR_1;            // 23
constexpr int16_t PL_IN_LIFTER_DOWN = INPUT_APC_PIN_CLEAR_2;          // 24
constexpr int16_t PL_IN_STATION_UNLOCKED = INPUT_TOOL_UNCLAMP_REMOTE;  // 25
constexpr int16_t PL_IN_FRAME_UP = INPUT_APC_PALLET_2_HOME;           // 27
constexpr int16_t PL_IN_FRAME_DOWN = INPUT_APC_PALLET_1_HOME;         // 28: 0 = down
constexpr int16_t PL_OUT_PALLET_READY = OUTPUT_PALLET_READY_LIGHT;    // 18
constexpr int16_t PAR_CHANGER_WAIT = 727;       // APC CHAIN MIN TIME
constexpr int16_t PAR_LIFTER_DOWN_DWELL = 747;  // PAL POOL LFT DN DWL
constexpr int16_t PAR_LIFTER_UP_DWELL = 748;    // PAL POOL LFT UP DWL
constexpr int16_t PAR_ROTATION_FREE = 758;      // PAL POOL ROT POS
constexpr int32_t position_tolerance = 100;     // counts
constexpr int16_t settle_passes = 10;
constexpr int16_t run_delay_passes = 1000;

pool_loader_rec& p = pool_loader;

int16_t in(int16_t n) { return read_input(n); }
int16_t out_state(int16_t n) { return read_output(n); }
void out(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
int16_t slide_axis() { return pool_slide_axis(); }
int16_t rotation_axis() { return pool_rotation_axis(); }
// The axis registers are indexed by this number, so a missing axis has to be caught before each
// access.
bool valid_axis(int16_t a) { return a >= 0 && a <= 9; }
// The last three locations are not shelves: with a location_count of 9 they are 6 for the frame's
// station, 7 for the machine and 8 for the lifter. Shelf searches therefore end at location_count
// - 4, which is 5.
int32_t frame_station() { return location_count - 3; }
int32_t machine_location() { return location_count - 2; }
int32_t lifter_location() { return location_count - 1; }
int32_t pallet_at(int32_t location) { return get_pallet_at_location(location); }
bool lifter_empty() { return pallet_at(lifter_location()) == 0; }
// The order of a pallet (0 when it has none or is outside the schedule).
int16_t order_of(int32_t pallet) {
  return pallet >= 1 && pallet <= MAX_SCHEDULE_PALLETS ? pallet_order[pallet - 1] : int16_t(0);
}
// A length parameter in 0.0001 in, in the axis's units (0.001 mm in metric).
int32_t length_parameter(int16_t n) {
  const int32_t v = get_parameter_by_number(n);
  return get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units(v) : v;
}
int32_t units_counts(int32_t v, int16_t axis) { return valid_axis(axis) ? units_to_counts(v, axis) : 0; }
int32_t position_counts(int16_t axis) { return valid_axis(axis) ? axis_position_regs[axis][0].load() : 0; }
int16_t move_state(int16_t axis) { return valid_axis(axis) ? axis_command_word[axis].load() : int16_t(0); }
// The location's shelf position (slot 0 slide, 1 rotation, 2 vertical); a
// location without a shelf row has none (0).
int32_t shelf_position(int32_t location, int16_t slot) {
  return location >= 0 && location < shelf_position_count ? pool_shelf_offsets[location][slot] : 0;
}

// Mode 1 commands the axis to the position (units) and gives 0. Mode 2: 0
// while it moves; then 1 when it stands within the tolerance, else the move
// is commanded again and 0.
int16_t move_pool_axis(int16_t axis, int32_t position, int16_t mode) {
  // Without an axis, mode 2 reports arrival at once, so the step machine does not wait for a move
  // that cannot happen.
  if (!valid_axis(axis)) return mode == 2 ? int16_t(1) : int16_t(0);
  const int32_t counts = units_to_counts(position, axis);
  if (mode == 2) {
    if (axis_command_word[axis].load() != 0) return 0;
    if (std::abs(axis_position_regs[axis][0].load() - counts) <= position_tolerance) return 1;
  }
  axis_command_position[axis].store(counts);
  axis_position_regs[axis][2].store(counts);
  // The command word is written last, when both target registers are already set. The reset stops
  // an axis only while its word still reads 14.
  axis_command_word[axis].store(14);
  return 0;
}

void clear_hold_prompt() {
  pallet_prompt_code = -1;
  // Code 0 sends the blink through its closing state, which turns the ready light off and starts
  // the next prompt from its first phase.
  run_pallet_prompt_blink(0, PL_OUT_PALLET_READY, 0, 0);
  clear_pallet_attention();
}

// A deferred alarm is not posted here; its code waits until take_pool_abort_code collects it. An
// immediate one is posted now and also sets the changer's sequence step to 0. The job is dropped
// in both cases.
void abort_pool_job(int16_t alarm, bool deferred) {
  reset_pool_loader();
  if (deferred) {
    p.pool_abort_code = alarm;
  } else {
    post_alarm(alarm);
    set_apc_sequence_step(0);
  }
}

void resume_pool_move(int32_t target, int16_t offset) {
  const int16_t axis = slide_axis();
  if (valid_axis(axis)) {
    // The saved target is already in counts, so it goes straight to the registers; move_pool_axis
    // would convert it a second time.
    axis_command_position[axis].store(target);
    axis_position_regs[axis][2].store(target);
    axis_command_word[axis].store(14);
  }
  p.pool_step = int16_t(p.pool_step - offset);
  clear_hold_prompt();
}

bool changer_out_of_position() {
  return move_state(pallet_changer_axis()) != 0 || in(PL_IN_FRAME_UP) != 0 || in(PL_IN_FRAME_DOWN) != 0 ||
         pallet_change_incomplete != 0;
}
bool station_unlocked() { return p.pool_job_location == 0 && in(PL_IN_STATION_UNLOCKED) != 0; }
bool at_frame_station() { return p.pool_job_location == frame_station(); }

// A program start is pending from CYCLE START until its first block is queued.
bool program_start_pending() { return read_ahead_running != 0 && motion_queue_count.load() == 0; }

// The first pass of each loader pass: false resets the loader for this pass.
bool check_pool_run_conditions() {
  // Taken from the step before the checks, so a pass that resets the loader still reports busy and
  // the next one clears it.
  pallet_sequence_busy = p.pool_step != 0 ? int16_t(-1) : int16_t(0);
  bool run = true;
  if (pallet_pool_present() <= 0 || current_display == DISPLAY_GRAPHICS) {
    run = false;
  } else if (!all_axes_zeroed()) {
    p.pool_priority_lock = 1;
    run = false;
  } else if (alarm_count > 0) {
    run = false;
  } else if (machine_ready.load() != 1) {
    // Reloaded on each pass that reaches this test with the machine not ready, so the countdown of
    // 1000 passes starts over after the last of them.
    p.pool_run_delay = run_delay_passes;
    run = false;
  } else if (p.pool_run_delay > 0) {
    --p.pool_run_delay;
    run = false;
  }
  if (!run) reset_pool_loader();
  return run;
}

// The lifter arm's switches against its output: a fault gives true.
bool lifter_switch_fault() {
  // The arm must stand at the end its output asks for: output on, up on and down off is good. An
  // arm still travelling has both switches off and would count as a fault, so this is checked only
  // before a job moves anything.
  const int16_t up_out = out_state(PL_OUT_LIFTER_UP), up = in(PL_IN_LIFTER_UP), down = in(PL_IN_LIFTER_DOWN);
  return (up_out && !up) || (!up_out && !down) || (up && down);
}

// The checks of steps 200 and 300: true when the job ended with an alarm.
bool job_checks_fail() {
  if (lifter_switch_fault()) {
    abort_pool_job(ALARM_POOL_SWITCH_FAULT, false);
    return true;
  }
  // A location without a shelf row has no position to go to.
  if (pallet_positions_unset() || p.pool_job_location < 0 || p.pool_job_location >= shelf_position_count) {
    abort_pool_job(ALARM_POOL_INVALID_OFFSETS, false);
    return true;
  }
  // Both pool axes must be reported as unavailable; if either is not, the job is refused.
  if (!axis_unavailable(slide_axis()) || !axis_unavailable(rotation_axis())) {
    abort_pool_job(ALARM_POOL_AXIS_VISIBLE, false);
    return true;
  }
  return false;
}

// Holds of the slide's moving steps (207, 208, 212 and their put-away
// twins): true when the step entered a hold.
bool enter_moving_hold(bool frame_wait) {
  const int16_t axis = slide_axis();
  if (station_unlocked()) {
    // The commanded target is kept before the stop, because resume_pool_move needs it to finish
    // the interrupted move. Step 207 becomes 1207 here, or 2207 for the changer wait below.
    p.saved_slide_target = valid_axis(axis) ? axis_command_position[axis].load() : 0;
    if (valid_axis(axis)) stop_axis_motion(axis);
    p.pool_step = int16_t(p.pool_step + 1000);
    return true;
  }
  if (frame_wait && at_frame_station() && changer_out_of_position()) {
    p.changer_wait_count = get_parameter_by_number(PAR_CHANGER_WAIT);
    p.saved_slide_target = valid_axis(axis) ? axis_command_position[axis].load() : 0;
    if (valid_axis(axis)) stop_axis_motion(axis);
    p.pool_step = int16_t(p.pool_step + 2000);
    return true;
  }
  return false;
}

// Steps 205 and 305: the slide goes to the location, or the job holds.
void go_to_location(int16_t base) {
  // No move to the location has been commanded yet, so a hold here has no axis to stop and no
  // target to save. Leaving the hold returns to step 205 or 305, which tests both conditions
  // again.
  if (station_unlocked()) {
    p.pool_step = int16_t(base + 1005);
    return;
  }
  if (at_frame_station() && changer_out_of_position()) {
    p.pool_saved_job = p.pool_job_location;
    p.changer_wait_count = get_parameter_by_number(PAR_CHANGER_WAIT);
    p.pool_step = int16_t(base + 2005);
    return;
  }
  // Locked before the slide sets off towards the frame, and released in step 212 or 312 when the
  // slide is back at its free position.
  if (at_frame_station()) pallet_exchange_lock = 1;
  p.slide_target = shelf_position(p.pool_job_location, 0);
  move_pool_axis(slide_axis(), p.slide_target, 1);
  p.pool_step = int16_t(base + 6);
}

// Steps 207 and 307: the arm reaches its end (down for a fetch, up for a
// put-away) while the slide runs to the location; the slide waits at the
// clear limit for an arm that has not got there yet.
void wait_arm_on_the_way(bool arm_up) {
  // The count limits the arm's travel: loaded with 50, it allows 50 passes, and the 51st goes
  // below 0 and drops the job.
  if (--p.pool_count < 0) {
    abort_pool_job(ALARM_POOL_LIFT_ARM_FAULT, true);
    return;
  }
  if (enter_moving_hold(true)) return;
  const bool arrived = arm_up ? in(PL_IN_LIFTER_UP) != 0 && in(PL_IN_LIFTER_DOWN) == 0
                              : in(PL_IN_LIFTER_DOWN) != 0 && in(PL_IN_LIFTER_UP) == 0;
  const int16_t axis = slide_axis();
  if (arrived) {
    p.pool_count = get_parameter_by_number(arm_up ? PAR_LIFTER_UP_DWELL : PAR_LIFTER_DOWN_DWELL);
    // Remembered because clean_pool_table sets the lifter output from it at power-up.
    lifter_up = arm_up ? int16_t(-1) : int16_t(0);
    if (p.slide_stopped_at_limit) {
      move_pool_axis(axis, p.slide_target, 1);
      p.slide_stopped_at_limit = 0;
    }
    ++p.pool_step;
    return;
  }
  // Positions fall as the slide approaches a location. Once it is below the clear limit with the
  // arm not yet at its end, it stops, and the flag makes the arrival branch above command the same
  // target again.
  if (!p.slide_stopped_at_limit && valid_axis(axis) && position_counts(axis) < p.slide_clear_limit) {
    stop_axis_motion(axis);
    p.slide_stopped_at_limit = -1;
  }
}

// The next location of a put-away after a fetch (step 212).
int32_t next_put_away_location() {
  // A pallet that is first in order goes on to the frame. Otherwise the load station is used once
  // if asked for, and failing that an empty location other than the one it was just fetched from.
  const int32_t pallet = pallet_at(lifter_location());
  if (order_of(pallet) == 1) return frame_station();
  if (p.load_station_after) {
    p.load_station_after = 0;
    return 0;
  }
  return find_pallet_location(0, 0, location_count - 3, p.pool_return_location);
}

void choose_job() {
  // A number above 1000 carries a second wish: 1003 means fetch from location 3 and then bring the
  // pallet to the load station.
  if (p.pool_job_location > 1000) {
    p.pool_job_location -= 1000;
    p.load_station_after = -1;
  }
  if (p.pool_queued_location > 1000) {
    p.pool_queued_location -= 1000;
    p.queued_load_station_after = -1;
  }
  // A pending program start lifts the stored lock for this pass, but a changer mode above 1 sets
  // it again, so the mode has the last word.
  int32_t lock = p.pool_priority_lock;
  if (program_start_pending()) lock = 0;
  if (set_pallet_changer_mode(0) > 1) lock = 1;
  const bool busy = is_machine_busy() != 0;
  const bool request2 = p.pool_request == 2;
  const int32_t frame = frame_station();
  const int32_t lifter_pallet = pallet_at(lifter_location());
  // A queued location is moved up only when no job is set, and it starts as a fetch.
  if (p.pool_job_location < 0 && p.pool_queued_location >= 0) {
    p.pool_job_location = p.pool_queued_location;
    p.load_station_after = p.queued_load_station_after;
    p.pool_queued_location = -1;
    p.queued_load_station_after = 0;
    p.pool_step = 200;
    return;
  }
  // With a job set nothing below is considered, even while the lock holds it back. A loaded lifter
  // makes it a put-away, an empty one a fetch; the machine's own location cannot be served by the
  // arm.
  if (p.pool_job_location >= 0) {
    if (p.pool_job_location != machine_location() && !lock) p.pool_step = lifter_pallet != 0 ? 300 : 200;
    return;
  }
  if (p.pool_request == 1) {
    p.pool_request = 0;
    p.pool_step = 400;
    return;
  }
  // A pallet still on the lifter is dealt with before new work. It goes to a free frame if it is
  // first in order, otherwise back to its remembered location, otherwise to an empty one.
  // Excluding 99 excludes nothing, since no location has that number.
  if (lifter_pallet != 0 && (request2 || busy)) {
    if (order_of(lifter_pallet) == 1 && pallet_at(frame) == 0 && !lock) p.pool_job_location = frame;
    else if (p.pool_return_location >= 0) p.pool_job_location = p.pool_return_location;
    else p.pool_job_location = find_pallet_location(0, 0, location_count - 4, 99);
    p.pool_request = 0;
    p.pool_step = 300;
    return;
  }
  if ((request2 || busy) && lifter_pallet == 0 && pallet_at(frame) != 0 && order_of(pallet_at(frame)) != 1 &&
      !lock) {
    p.pool_job_location = frame;
    p.pool_request = 0;
    p.pool_step = 200;
    return;
  }
  // From here on pallets are brought ahead of need: while the machine is busy and the frame is
  // empty, the pallet with order 1 is looked for on the shelves.
  if (!busy || lock) return;
  int16_t first = 0;
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS && i < pallet_count; ++i)
    if (pallet_order[i] == 1) {
      first = int16_t(i + 1);
      break;
    }
  if (first == 0 || pallet_at(frame) != 0) return;
  if (lifter_pallet == 0) {
    const int32_t shelf = find_pallet_location(first, 0, location_count - 4, 99);
    if (shelf >= 0) {
      p.pool_job_location = shelf;
      p.pool_step = 200;
    }
  } else if (lifter_pallet == first) {
    p.pool_job_location = frame;
    p.pool_step = 300;
  }
}

// Fetch and put-away share their moves: base is 200 or 300.
void run_job_step(int16_t base) {
  const bool fetch = base == 200;
  const int16_t slide = slide_axis(), rotation = rotation_axis();
  switch (p.pool_step - base) {
    case 0:
      if (job_checks_fail()) return;
      if (fetch && !lifter_empty()) {
        abort_pool_job(ALARM_POOL_PALLET_TABLE_FAULT, true);
        return;
      }
      // The wanted location may be occupied, so the put-away is diverted to the first empty one.
      // The job is dropped only when none is free.
      if (!fetch && pallet_at(p.pool_job_location) != 0) {
        const int32_t empty = find_pallet_location(0, 0, location_count - 4, 99);
        if (empty < 0) {
          abort_pool_job(ALARM_POOL_PALLET_TABLE_FAULT, true);
          return;
        }
        p.pool_job_location = empty;
      }
      p.pool_step = int16_t(base + 1);
      return;
    case 1:
      // The slide has to reach its free position before the rotation axis is commanded, so steps 1
      // and 2 come before the turn in step 3.
      p.slide_target = length_parameter(PAR_ROTATION_FREE);
      move_pool_axis(slide, p.slide_target, 1);
      p.pool_step = int16_t(base + 2);
      return;
    case 2:
      if (!move_pool_axis(slide, p.slide_target, 2)) return;
      if (fetch) out(PL_OUT_LIFTER_UP, 0);
      p.pool_count = settle_passes;
      p.pool_step = int16_t(base + 3);
      return;
    case 3:
      if (--p.pool_count > 0) return;
      p.rotation_target = shelf_position(p.pool_job_location, 1);
      move_pool_axis(rotation, p.rotation_target, 1);
      p.pool_step = int16_t(base + 4);
      return;
    case 4:
      if (!move_pool_axis(rotation, p.rotation_target, 2)) return;
      p.pool_count = settle_passes;
      p.pool_step = int16_t(base + 5);
      return;
    case 5:
      if (--p.pool_count > 0) return;
      go_to_location(base);
      return;
    case 6:
      // A fetch approaches with the arm down to get below the pallet, a put-away with it up to
      // carry the pallet in. The count loaded next is the time allowed for the arm, not a dwell.
      out(PL_OUT_LIFTER_UP, fetch ? 0 : 1);
      p.pool_count = get_parameter_by_number(fetch ? PAR_RP_DRAWBAR_DOWN : PAR_RP_DRAWBAR_UP_TIME);
      p.slide_clear_limit = units_counts(pool_clear_position(), slide);
      p.slide_stopped_at_limit = 0;
      p.pool_step = int16_t(base + 7);
      return;
    case 7: wait_arm_on_the_way(!fetch); return;
    case 8:
      if (fetch && !lifter_empty()) {
        abort_pool_job(ALARM_POOL_PALLET_TABLE_FAULT, true);
        return;
      }
      if (enter_moving_hold(true)) return;
      if (!move_pool_axis(slide, p.slide_target, 2)) return;
      p.pool_count = settle_passes;
      p.pool_step = int16_t(base + 9);
      return;
    case 9:
      if (--p.pool_count > 0) return;
      if (alarm_count > 0) {
        p.pool_step = 0;
        return;
      }
      if (fetch) {
        out(PL_OUT_LIFTER_UP, 1);
        p.pool_count = get_parameter_by_number(PAR_RP_DRAWBAR_UP_TIME);
        // The lifter's entry is filled before the source is emptied, since the number is read from
        // the source. Both change as the lift is ordered, so a fault during the lift leaves the
        // pallet recorded on the lifter, and the return location tells where it came from.
        set_location_pallet(lifter_location(), pallet_at(p.pool_job_location));
        set_location_pallet(p.pool_job_location, 0);
        p.pool_return_location = p.pool_job_location;
      } else {
        out(PL_OUT_LIFTER_UP, 0);
        p.pool_count = get_parameter_by_number(PAR_RP_DRAWBAR_DOWN);
        set_location_pallet(p.pool_job_location, pallet_at(lifter_location()));
        set_location_pallet(lifter_location(), 0);
        p.pool_return_location = -1;
      }
      p.pool_step = int16_t(base + 10);
      return;
    case 10: {
      if (--p.pool_count < 0) {
        abort_pool_job(ALARM_POOL_LIFT_ARM_FAULT, true);
        return;
      }
      const bool up = in(PL_IN_LIFTER_UP) != 0 && in(PL_IN_LIFTER_DOWN) == 0;
      const bool down = in(PL_IN_LIFTER_DOWN) != 0 && in(PL_IN_LIFTER_UP) == 0;
      if (fetch ? !up : !down) return;
      lifter_up = fetch ? int16_t(-1) : int16_t(0);
      p.pool_count = get_parameter_by_number(fetch ? PAR_LIFTER_UP_DWELL : PAR_LIFTER_DOWN_DWELL);
      p.pool_step = int16_t(base + 11);
      return;
    }
    case 11:
      if (--p.pool_count > 0) return;
      if (alarm_count > 0) {
        p.pool_step = 0;
        return;
      }
      // The slide must not draw back before the down switch confirms that the arm has let go of
      // the pallet.
      if (!fetch && in(PL_IN_LIFTER_DOWN) == 0) return;
      p.slide_target = length_parameter(PAR_ROTATION_FREE);
      move_pool_axis(slide, p.slide_target, 1);
      p.pool_step = int16_t(base + 12);
      return;
    case 12:
      // On the way out of the frame's station a changer out of position is an alarm, not a wait.
      // There is also no step 2212 to resume from, which is why the hold below is called without
      // the frame wait.
      if (at_frame_station() && changer_out_of_position()) {
        abort_pool_job(ALARM_POOL_CHANGER_OUT_OF_POSITION, false);
        return;
      }
      if (enter_moving_hold(false)) return;
      if (!move_pool_axis(slide, p.slide_target, 2)) return;
      pallet_exchange_lock = 0;
      if (fetch) {
        p.pool_job_location = next_put_away_location();
        p.pool_return_location = -1;
        p.pool_step = 300;
      } else {
        p.pool_job_location = -1;
        p.pool_step = 0;
      }
      return;
    default: abort_pool_job(ALARM_POOL_PALLET_TABLE_FAULT, true); return;
  }
}

// Steps 1205 .. 1312: the load station is unlocked; the job waits for its lock.
void run_station_hold() {
  run_pallet_prompt_blink(PROMPT_LOCK_PALLET_STATION, PL_OUT_PALLET_READY, 1, 0);
  if (in(PL_IN_STATION_UNLOCKED) != 0) return;
  if (p.pool_step == 1205 || p.pool_step == 1305) {
    p.pool_step = int16_t(p.pool_step - 1000);
    // A count of 0 lets step 5 go on at once, without settling again.
    p.pool_count = 0;
    clear_hold_prompt();
    return;
  }
  resume_pool_move(p.saved_slide_target, 1000);
}

// Steps 2205 .. 2308: the changer frame is out of position; the job waits a while for it.
void run_changer_wait() {
  run_pallet_prompt_blink(PROMPT_LOADING_PALLET, PL_OUT_PALLET_READY, 1, 0);
  if (--p.changer_wait_count < 0) {
    const int32_t pallet = pallet_at(lifter_location());
    // The pallet loses its order after a failed wait, so the next choice puts it on a shelf and
    // does not send it to the same frame again.
    if (pallet >= 1 && pallet <= MAX_SCHEDULE_PALLETS) set_pallet_order(int16_t(pallet - 1), 0);
    abort_pool_job(ALARM_POOL_CHANGER_OUT_OF_POSITION, true);
    return;
  }
  if (changer_out_of_position()) return;
  if (p.pool_step == 2205 || p.pool_step == 2305) {
    p.pool_job_location = p.pool_saved_job;
    p.pool_step = int16_t(p.pool_step - 2000);
    clear_hold_prompt();
    return;
  }
  resume_pool_move(p.saved_slide_target, 2000);
}

}  // namespace

// --- the lifter's clear position and danger zone ---

int32_t pool_clear_position() { return length_parameter(PAR_POOL_CLEAR_POSITION); }

// Gives the negative alarm number when the rotation stands at the changer's angle and the slide is
// below the clear position, otherwise 0. The angle is compared in counts, with the axis's
// in-position limit as tolerance, while the slide is converted back to units to match the clear
// position.
int16_t check_lifter_danger_zone() {
  if (pallet_pool_present() <= 0) return 0;
  const int16_t slide = slide_axis(), rotation = rotation_axis();
  if (!valid_axis(slide) || !valid_axis(rotation)) return 0;
  const int32_t angle = units_to_counts(get_setting(SETTING_POOL_CHANGER_ANGLE), rotation);
  const int32_t tolerance = get_axis_parameter(KIND_IN_POSITION_LIMIT, rotation);
  const bool at_changer = std::abs(axis_position_regs[rotation][0].load() - angle) <= tolerance;
  const bool below_clear = counts_to_units(axis_position_regs[slide][0].load(), slide) < pool_clear_position();
  return at_changer && below_clear ? int16_t(-ALARM_POOL_LIFTER_IN_DANGER_ZONE) : int16_t(0);
}

// --- the location table ---

int32_t get_pallet_at_location(int32_t location) {
  // Only the nine entries of the table exist.
  return location >= 0 && location < pallet_location_limit ? pallet_at_location[location] : 0;
}

// Writes to the table should come through here, because the check word has to be renewed with each
// change.
void set_location_pallet(int32_t location, int32_t pallet) {
  if (location < 0 || location >= pallet_location_limit) return;
  pallet_at_location[location] = pallet;
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}

// Pallet 0 searches for an empty location, and -1 means nothing was found or the range is invalid.
// With 0, 2, 0 in the first three entries, a search for 0 that excludes location 0 gives 2.
int32_t find_pallet_location(int32_t pallet, int32_t first, int32_t last, int32_t exclude) {
  if (pallet < 0 || pallet > pallet_count || last < first || last >= location_count || first < 0) return -1;
  for (int32_t loc = first; loc <= last && loc < pallet_location_limit; ++loc)
    if (loc != exclude && pallet_at_location[loc] == pallet) return loc;
  return -1;
}

// --- services of the changer and the pages ---

void request_pool_pallet(int16_t pallet) {
  if (pallet_pool_present() <= 0 || pallet < 1 || pallet > pallet_count) return;
  if (pallet == get_pallet_at_machine()) return;
  if (pallet <= MAX_SCHEDULE_PALLETS) {
    set_pallet_order(int16_t(pallet - 1), 1);
    pallet_status[pallet - 1] = PALLET_STATUS_SCHEDULED;
  }
  // An idle loader needs no queue entry, because order 1 is enough for choose_job to find the
  // pallet. During a job the pallet is queued unless it is already at the frame or at the job's
  // location.
  if (pallet_at(frame_station()) != pallet && pallet_at(p.pool_job_location) != pallet && p.pool_step != 0)
    p.pool_queued_location = find_pallet_location(pallet, 0, location_count - 4, 99);
}

int16_t get_pool_activity() { return p.pool_step; }

int32_t access_pool_next_shelf(int32_t v) {
  // -1 cancels the job location; anything lower, such as -2, only reads it.
  if (v >= -1) p.pool_job_location = v;
  return p.pool_job_location;
}

int32_t access_pool_pending_shelf(int32_t v) {
  if (v >= -1) p.pool_queued_location = v;
  return p.pool_queued_location;
}

void request_pool_operation(int32_t op) { p.pool_request = op; }

int32_t access_pool_priority_lock(int32_t v) {
  if (v != -2) p.pool_priority_lock = v;
  return p.pool_priority_lock;
}

int16_t pool_axes_moving() {
  for (int16_t a = 0; a < 10; ++a) {
    const int16_t s = axis_command_word[a].load();
    if (s >= 6 && s <= 8) return 1;
  }
  return 0;
}

void clean_pool_table() {
  if (pallet_pool_present() <= 0) return;
  bool changed = false;
  for (int16_t loc = 0; loc < pallet_location_limit; ++loc)
    if (pallet_at_location[loc] > pallet_count || pallet_at_location[loc] < 0) {
      pallet_at_location[loc] = 0;
      changed = true;
    }
  if (changed) table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
  p.pool_return_location = -1;
  // The output is set to the remembered arm position, so a raised arm is commanded up again.
  out(PL_OUT_LIFTER_UP, lifter_up != 0 ? 1 : 0);
}

int16_t take_pool_abort_code(int16_t default_value) {
  if (pallet_pool_present() <= 0 || p.pool_abort_code == 0) return default_value;
  // Handed over once: the code is cleared as it is read, and it is returned negative so that it
  // differs from an ordinary default.
  const int16_t code = int16_t(-p.pool_abort_code);
  p.pool_abort_code = 0;
  return code;
}

void reset_pool_loader() {
  if (pallet_pool_present() > 0) {
    for (int16_t axis : {slide_axis(), rotation_axis()})
      if (valid_axis(axis) && axis_command_word[axis].load() == 14) stop_axis_motion(axis);
    // A pallet taken from the frame should not go back there after a reset. Any other return
    // location is kept, so a pallet left on the lifter can go back to where it was.
    if (p.pool_return_location >= 0 && p.pool_return_location == frame_station()) p.pool_return_location = -1;
  }
  p.pool_step = 0;
  p.pool_job_location = -1;
  p.pool_queued_location = -1;
}

// --- the loader ---

void run_pool_loader() {
  if (!check_pool_run_conditions()) return;
  if (p.pool_step == 0) {
    choose_job();
    return;
  }
  const int16_t s = p.pool_step;
  if (s >= 200 && s <= 212) run_job_step(200);
  else if (s >= 300 && s <= 312) run_job_step(300);
  else if (s == 400) {
    // This short job only brings the slide to its free position and then releases the exchange
    // lock; the arm and the table are left alone.
    p.slide_target = length_parameter(PAR_ROTATION_FREE);
    move_pool_axis(slide_axis(), p.slide_target, 1);
    p.pool_step = 401;
  } else if (s == 401) {
    if (!move_pool_axis(slide_axis(), p.slide_target, 2)) return;
    p.pool_step = 0;
    pallet_exchange_lock = 0;
  } else if (s == 1205 || s == 1207 || s == 1208 || s == 1212 || s == 1305 || s == 1307 || s == 1308 ||
             s == 1312)
    run_station_hold();
  else if (s == 2205 || s == 2207 || s == 2208 || s == 2305 || s == 2307 || s == 2308)
    run_changer_wait();
  else
    abort_pool_job(ALARM_POOL_PALLET_TABLE_FAULT, true);
}

void reset_pool_loader_words() {
  pool_loader = {};
  // Location 0 is the load station, so the zeros from the line above would name a real place; -1
  // means none.
  pool_loader.pool_job_location = -1;
  pool_loader.pool_queued_location = -1;
  pool_loader.pool_return_location = -1;
  pool_loader.pool_saved_job = -1;
}
