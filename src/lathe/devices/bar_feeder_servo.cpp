// The servo bar feeder's G105 operations (Q0-Q10): the bar feed with the
// optional cutoff subprogram, the reference, the flush position, the
// end-of-bar switch position, loading, unloading and changing bars, and the
// recovery of an interrupted gear-motor command at the start of a G105.
// Each is a step function called once per pass until it reports 1.
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/mcode_dispatch.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/bar_feeder_servo.h"
#include "lathe/devices/chuck.h"
#include "screen/status_bar.h"

namespace {

// Runs the servo bar feeder's G105 operations as step functions that the caller repeats until they
// return 1. Each keeps its place in a file-level step word, and a call with a zero operation only
// puts that word back to its start. Steps queue blocks, often closing with a sync, so that the
// next pass reads switches and positions after the motion has ended. The feed, reference and flush
// sequences all use change_servo_bar and so share its one step word. They decide by the current
// bar length, which the exchange clears, the measure sets and a push reduces.
constexpr int16_t change_in_feed = 11;  // change_servo_bar's q when a sequence changes the bar itself

int16_t feed_step;
int16_t remnant_flag;     // a remnant was taken off before the new bar
int16_t reference_step;
// Set when a remnant was just taken off; plus 1 it picks the exchange mode that skips extending
// the pusher.
int16_t reference_gear_flag;
// Set when the bar still needs its initial push, even under Q3.
int16_t reference_push_flag;
int16_t flush_step;
int16_t eob_step;
int16_t load_step;
int16_t change_step;

// Read afresh on each call, so a test made after a change sees the newly measured length.
int32_t bar() { return get_bar_cell(BAR_VAR_LENGTH); }
int32_t i_len() { return bar_feed_request.initial_push; }
int32_t j_len() { return bar_feed_request.part_length; }
int32_t k_len() { return bar_feed_request.min_clamp; }
// Only a negative P counts as not given; P0 asks for the cutoff too.
bool p_given() { return bar_feed_request.p >= 0; }
bool r_given() { return bar_feed_request.orient_given != 0; }

// Common ending: the step goes back to 0 through the reference so that the next G105 starts fresh,
// busy is cleared, and the 1 can be returned straight to the caller.
int16_t done_with(int16_t& step, int16_t alarm) {
  if (alarm != 0) queue_special_block(alarm);
  queue_bar_feeder_busy(0);
  step = 0;
  return 1;
}

// The cutoff subprogram, then the job limits: 1 while it runs, 2 when the job stopped, 0 when it goes on.
int16_t cutoff_then_limits() {
  // The caller leaves its step unchanged on 1, so the next pass comes back here; the limits are
  // looked at only once the subprogram has ended.
  if (run_cutoff_subprogram(1) == 0) return 1;
  const int16_t limit = check_servo_bar_job_limits();
  if (limit == 0) return 0;
  stop_bar_feeder_job(limit);
  return 2;
}

}  // namespace

// --- G105 Q0: the bar feed ---

int16_t run_servo_bar_feed(int16_t op, int16_t resume) {
  // A loaded bar that is long enough goes from step 4 to the part push at 16. Otherwise steps 5 to
  // 9 fetch, measure, load and push a new bar, which with P also goes on to the cutoff and part
  // push. Steps 48 and 49 take off a new bar that is too short and go back to step 2 for another.
  if (op == 0) {
    feed_step = 0;
    remnant_flag = 0;
    return 1;
  }
  switch (feed_step) {
    case 0: {
      // The length of a new bar is worked out from this position, so no feed can start while it is
      // 0. Busy has not been queued yet, so a plain return is enough.
      if (get_bar_cell(BAR_VAR_EOB) == 0) {
        queue_special_block(ALARM_SERVO_BAR_EOB_UNKNOWN);
        return 1;
      }
      const int16_t limit = check_servo_bar_job_limits();
      // With P the stop waits until the cutoff has run; cutoff_then_limits tests the limits again
      // there.
      if (limit != 0 && !p_given()) {
        stop_bar_feeder_job(limit);
        return 1;
      }
      queue_bar_feeder_busy(1);
      feed_step = 1;
      return 0;
    }
    case 1:
      // The bar is used up when pushing one more part would leave no more than the clamping
      // length. With K 10000 and J 20000 a bar of 30000 is finished and 30001 still feeds. The sum
      // is made in 64 bits so that large words cannot overflow.
      if (bar() <= int64_t(k_len()) + j_len() && p_given() && both_bar_switches()) {
        const int16_t r = cutoff_then_limits();
        if (r == 1) return 0;
        if (r == 2) {
          feed_step = 0;
          return 1;
        }
      }
      feed_step = 2;
      return 0;
    case 2:
      if (bar() <= int64_t(k_len()) + j_len() && both_bar_switches()) {
        // Mode 0 also sets the bar length to 0.
        run_gear_motor_cycle(0);
        remnant_flag = 1;
      } else {
        remnant_flag = 0;
      }
      queue_bar_feeder_sync();
      feed_step = 3;
      return 0;
    case 3: {
      if (!both_bar_switches()) {
        const int32_t max_bars = get_bar_cell(BAR_VAR_MAX_BARS);
        // Tested with >= because another bar is about to be loaded: with a maximum of 5 and 5 bars
        // run, the fifth may be used up but a sixth is not fetched.
        if (max_bars > 0 && get_bar_cell(BAR_VAR_BARS_RUN) >= max_bars) {
          stop_bar_feeder_job(ALARM_SERVO_BAR_MAX_BARS);
          feed_step = 0;
          return 1;
        }
        if (r_given()) queue_bar_spindle_orientation();
      }
      queue_bar_feeder_sync();
      feed_step = 4;
      return 0;
    }
    case 4:
      if (both_bar_switches()) {
        feed_step = 16;
      } else {
        unclamp_chuck();
        feed_step = 5;
      }
      return 0;
    case 5:
      // Adding 1 gives exchange mode 1 or 2. The flag must not change while the change is running,
      // since the same argument is passed on every pass.
      if (change_servo_bar(int16_t(remnant_flag + 1), change_in_feed) == 0) return 0;
      feed_step = 6;
      return 0;
    case 6:
      queue_bar_feeder_sync();
      feed_step = 7;
      return 0;
    case 7:
      run_gear_motor_cycle(1);
      feed_step = 8;
      return 0;
    case 8:
      // A new bar must cover the clamping length and the initial push: with K 10000 and I 5000,
      // 15000 is accepted and 14999 goes to step 48.
      feed_step = bar() >= int64_t(k_len()) + i_len() ? 9 : 48;
      return 0;
    case 9:
      // Mode 2 counts a part. Without P this push already presents the part; with P it is only for
      // the facing cut, and the push in step 19 is counted instead.
      if (push_servo_bar(i_len(), p_given() ? 1 : 2) == 0) return 0;
      feed_step = p_given() ? 16 : 32;
      return 0;
    case 16:
      queue_bar_feeder_sync();
      feed_step = 17;
      return 0;
    case 17:
      // The sync has been reached, so a bar must be on the rod by now; pushing without one would
      // spoil the length and the counts.
      if (!both_bar_switches()) return done_with(feed_step, ALARM_SERVO_BAR_SEQUENCE);
      feed_step = 18;
      return 0;
    case 18:
      if (p_given() && both_bar_switches()) {
        const int16_t r = cutoff_then_limits();
        if (r == 1) return 0;
        if (r == 2) {
          feed_step = 0;
          return 1;
        }
      } else {
        // push_servo_bar closes the chuck at its end but does not open it, so without a cutoff it
        // has to be opened here.
        unclamp_chuck();
      }
      feed_step = 19;
      return 0;
    case 19:
      if (push_servo_bar(j_len(), 2) == 0) return 0;
      feed_step = 32;
      return 0;
    case 32:
      if (resume) {
        show_message(BAR_TEXT_CHECK_POSITION, 0);
        dispatch_m_code(0);
      }
      return done_with(feed_step, 0);
    case 48:
      // A push of 0 adds no length and no part; it brings the bar to the reference, clamps it and
      // draws the rod back before the bar is taken off.
      if (push_servo_bar(0, 1) == 0) return 0;
      feed_step = 49;
      return 0;
    case 49:
      run_gear_motor_cycle(0);
      remnant_flag = 1;
      queue_bar_feeder_sync();
      feed_step = 2;
      return 0;
    default:
      // No such step: the feed ends with the alarm rather than queuing it on every pass.
      return done_with(feed_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- G105 Q1-Q3: bar length and push rod reference ---

int16_t set_servo_bar_reference(int16_t q) {
  if (q == 0) {
    reference_step = 0;
    reference_gear_flag = 0;
    reference_push_flag = 0;
    return 1;
  }
  switch (reference_step) {
    case 0: {
      queue_bar_feeder_busy(1);
      if (q != 3) unclamp_chuck();
      // With both words 0 there is nothing to work the missing one out from.
      if (bar() == 0 && get_bar_cell(BAR_VAR_REF) == 0) return done_with(reference_step, ALARM_SERVO_BAR_LENGTH_UNKNOWN);
      // All three cases keep the reference equal to rod position plus bar length, which
      // push_servo_bar relies on to find the bar's end.
      const int32_t position = get_servo_bar_position();
      switch (q) {
        case 1: set_bar_cell(BAR_VAR_LENGTH, held_word(int64_t(get_bar_cell(BAR_VAR_REF)) - position)); break;
        case 2: set_bar_cell(BAR_VAR_REF, held_word(int64_t(position) + bar())); break;
        case 3:
          // The length must be set first because the next line reads it again. At position 50000
          // with a bar of 120000 and J 20000, the length becomes 100000 and the reference 150000.
          set_bar_cell(BAR_VAR_LENGTH, held_word(int64_t(bar()) - j_len()));
          set_bar_cell(BAR_VAR_REF, held_word(int64_t(position) + bar()));
          break;
        default: return done_with(reference_step, ALARM_SERVO_BAR_SEQUENCE);
      }
      reference_step = 1;
      return 0;
    }
    case 1:
      if (bar() <= int64_t(k_len()) + i_len()) {
        reference_gear_flag = 0;
        if (both_bar_switches()) {
          run_gear_motor_cycle(0);
          reference_gear_flag = 1;
        }
        reference_push_flag = 1;
        reference_step = 2;
      } else {
        reference_step = 16;
      }
      queue_bar_feeder_sync();
      return 0;
    case 2:
      if (r_given()) queue_bar_spindle_orientation();
      queue_bar_feeder_sync();
      reference_step = 3;
      return 0;
    case 3:
      if (change_servo_bar(int16_t(reference_gear_flag + 1), change_in_feed) == 0) return 0;
      // No sync is queued after the loading; push_servo_bar queues one as its own first step.
      run_gear_motor_cycle(1);
      reference_step = bar() >= int64_t(k_len()) + i_len() ? 16 : 48;
      return 0;
    case 16:
      // Under Q3 a bar that was not changed is already in place, so only a bar flagged for a push
      // gets one.
      if (!(q == 3 && reference_push_flag == 0)) {
        if (push_servo_bar(i_len(), 1) == 0) return 0;
        reference_push_flag = 0;
      }
      reference_step = 17;
      return 0;
    case 17:
      if (!p_given()) return done_with(reference_step, 0);
      reference_step = 18;
      return 0;
    case 18:
      if (run_cutoff_subprogram(1) == 0) return 0;
      reference_step = 19;
      return 0;
    case 19:
      // The same limit as in the feed: the part push must leave more than the clamping length.
      reference_step = bar() > int64_t(k_len()) + j_len() ? 20 : 48;
      return 0;
    case 20:
      if (push_servo_bar(j_len(), 1) == 0) return 0;
      return done_with(reference_step, 0);
    case 48:
      if (push_servo_bar(0, 1) == 0) return 0;
      reference_step = 1;
      reference_push_flag = 1;
      return 0;
    default: return done_with(reference_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- G105 Q4: the flush position for jogging ---

int16_t jog_servo_bar_flush(int16_t op) {
  if (op == 0) {
    flush_step = 0;
    return 1;
  }
  switch (flush_step) {
    case 0:
      queue_bar_feeder_busy(1);
      unclamp_chuck();
      queue_bar_feeder_sync();
      flush_step = 1;
      return 0;
    case 1:
      flush_step = both_bar_switches() ? 4 : 2;
      queue_bar_feeder_sync();
      return 0;
    case 2:
      if (change_servo_bar(1, change_in_feed) == 0) return 0;
      flush_step = 3;
      return 0;
    case 3:
      run_gear_motor_cycle(1);
      queue_bar_feeder_sync();
      flush_step = 4;
      return 0;
    case 4: {
      // The rod position that puts the bar's end at the chuck face distance: with 150000 and a bar
      // of 120000 the rod goes to 30000. A bar at least as long as the distance gets no move.
      const int32_t d = held_word(int64_t(par<LPAR_CHUCK_FACE_DISTANCE>()) - bar());
      if (d > 0) queue_servo_bar_move(d, 90, 0, 0);
      queue_bar_feeder_busy(0);
      interpret_address_word('M', 0);
      start_handle_jog('V', MODE_JOG);
      show_message(BAR_TEXT_JOG_FLUSH, 0);
      flush_step = 0;
      return 1;
    }
    default: return done_with(flush_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- G105 Q5: the end-of-bar switch position with a standard bar ---

int16_t set_eob_switch_position(int16_t op) {
  if (op == 0) {
    eob_step = 0;
    return 1;
  }
  switch (eob_step) {
    case 0:
      queue_bar_feeder_busy(1);
      unclamp_chuck();
      queue_bar_feeder_sync();
      eob_step = 1;
      return 0;
    case 1:
      exchange_servo_bar(1);
      eob_step = 2;
      return 0;
    case 2:
      // Mode 2 works the other way round from a normal measure: the bar length is known and the
      // switch position is stored.
      if (measure_servo_bar(par<LPAR_STANDARD_BAR_LEN>(), 2) == 0) return 0;
      show_message(BAR_TEXT_REMOVE_STANDARD, 0);
      return done_with(eob_step, 0);
    default: return done_with(eob_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- G105 Q6/Q7: unload and load ---

int16_t load_unload_servo_bar(int16_t load, int16_t op) {
  if (op == 0) {
    load_step = 0;
    return 1;
  }
  switch (load_step) {
    case 0:
      queue_bar_feeder_busy(1);
      if (load) unclamp_chuck();
      queue_bar_feeder_sync();
      load_step = 1;
      return 0;
    case 1:
      // The load flag serves as the cycle's mode, 1 to load and 0 to unload. Loading with both
      // switches already on queues no cycle, and the chuck is just clamped.
      run_gear_motor_cycle(load);
      if (load) clamp_chuck();
      return done_with(load_step, 0);
    default: return done_with(load_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- G105 Q8-Q10 and the feed's own change ---

int16_t change_servo_bar(int16_t unclamp, int16_t q) {
  // The first argument does two jobs: nonzero opens the chuck, and its value is also the exchange
  // mode. Only Q10 and the sequences' own change measure the new bar.
  if (q == 0) {
    change_step = 0;
    return 1;
  }
  switch (change_step) {
    case 0:
      queue_bar_feeder_busy(1);
      if (unclamp) unclamp_chuck();
      queue_bar_feeder_sync();
      change_step = 1;
      return 0;
    case 1:
      exchange_servo_bar(unclamp);
      if (q == 10 || q == change_in_feed) {
        change_step = 2;
        return 0;
      }
      return done_with(change_step, 0);
    case 2:
      if (measure_servo_bar(get_bar_cell(BAR_VAR_LONGEST), 1) == 0) return 0;
      // Inside a sequence busy stays on, because the feed, reference or flush still has moves to
      // queue.
      if (q != change_in_feed) queue_bar_feeder_busy(0);
      change_step = 0;
      return 1;
    default: return done_with(change_step, ALARM_SERVO_BAR_SEQUENCE);
  }
}

// --- recovery at the start of a G105 ---

int16_t recover_servo_bar() {
  // Works on one copy of the status, so clearing the stored word below does not alter the later
  // tests.
  const int16_t status = bar_feeder_status.load();
  if (status == 0) return 0;
  int16_t result = 0;
  if (status & BAR_STATUS_COMMAND_0) run_gear_motor_cycle(3);
  if (status & BAR_STATUS_COMMAND_1) {
    // Mode 3 repeats the unloading without clearing the bar length, which the next test needs to
    // tell whether there is a bar to load again.
    run_gear_motor_cycle(3);
    if (bar() > 0 && read_input(LINPUT_BAR_END_OF_BAR) != 0) {
      run_gear_motor_cycle(2);
      result = 1;
    } else {
      bar_feeder_status.store(0);
      queue_special_block(ALARM_SERVO_BAR_OUT_OF_BARS);
    }
  }
  // Mode 3 sends the exchange again without counting another bar.
  if (status & (BAR_STATUS_COMMAND_3 | BAR_STATUS_COMMAND_2)) exchange_servo_bar(3);
  if (status & (BAR_STATUS_CUTOFF_CALL | BAR_STATUS_CUTOFF_RUN)) result = 1;
  return result;
}

// Uses each function's zero operation, which queues nothing, and so covers the measure and push
// steps kept in the moves file as well.
void reset_servo_bar_sequences() {
  measure_servo_bar(0, 0);
  run_servo_bar_feed(0, 0);
  change_servo_bar(0, 0);
  load_unload_servo_bar(0, 0);
  set_eob_switch_position(0);
  jog_servo_bar_flush(0);
  set_servo_bar_reference(0);
  push_servo_bar(0, 0);
}

// Clears this file's words directly; those of measure and push have their own reset in the moves
// file.
void reset_servo_bar_words() {
  feed_step = 0;
  remnant_flag = 0;
  reference_step = 0;
  reference_gear_flag = 0;
  reference_push_flag = 0;
  flush_step = 0;
  eob_step = 0;
  load_step = 0;
  change_step = 0;
}
