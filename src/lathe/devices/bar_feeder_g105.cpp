// The bar feeders' G105 (CNC thread, inside the read-ahead): the block
// words, the five-step code of both feeders, the command blocks and the sync
// with the executor, the cutoff subprogram with its call and return hooks,
// the end of a job and the reset of every feeder sequence.
//
// A sync sets sync_marker_wait and queues command 15; the read-ahead holds
// (and no G105 step runs) until the controller clears the word when it
// reaches that command, so every step after a sync sees the machine there.
#include "lathe/devices/bar_feeder.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/devices/beacon.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "interpreter/block_parser.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/chuck.h"
#include "screen/status_bar.h"

bar_feed_request_rec bar_feed_request;

namespace {

constexpr int16_t g105_marker_code = 100;
constexpr int16_t graphics_end_step = 10;
constexpr char refused_g105_letters[] = "ABCDEFHLMOSTUVWXYZ";  // words a G105 may not carry

int16_t g105_resume;             // the resume flag of the Q0 feed, set at step 1
int16_t servo_unload_pending;    // Q6: an unload has been started and is not yet done
int16_t cutoff_state;            // run_cutoff_subprogram's state 0-3
int16_t cutoff_level_mark = -1;  // nesting level of the cutoff call, -1 none
int16_t saved_code_step;         // the G105's code step while its subprogram runs
int16_t saved_read_ahead_state;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }
bool waiting_for_sync() { return sync_marker_wait.load() != 0; }

void set_status_bits(int16_t bits) { bar_feeder_status.fetch_or(bits); }
void clear_status_bits(int16_t bits) { bar_feeder_status.fetch_and(int16_t(~bits)); }

// The G105's start and end marker.
void queue_g105_marker() {
  clear_motion_block(write_slot());
  queue_subprogram_marker(g105_marker_code);
}

// An alarm block and busy off: how an impossible step ends.
void fail_step(int16_t alarm) {
  queue_special_block(alarm);
  queue_bar_feeder_busy(0);
}

// One pass of step 3 of the servo feeder's G105: 1 when the operation is done.
int16_t run_servo_operation() {
  const int16_t q = bar_feed_request.q;
  switch (q) {
    case 0: return run_servo_bar_feed(1, g105_resume);
    case 1: case 2: case 3: return set_servo_bar_reference(q);
    case 4: return jog_servo_bar_flush(1);
    case 5: return set_eob_switch_position(1);
    case 6:
      if (!servo_unload_pending && read_input(LINPUT_BAR_PUSH_ROD_SWITCH) == 0 &&
          read_input(LINPUT_BAR_LOAD_SWITCH) != 0)
        return 1;
      servo_unload_pending = 1;
      if (load_unload_servo_bar(0, 1) == 0) return 0;
      servo_unload_pending = 0;
      return 1;
    case 7: return load_unload_servo_bar(1, 1);
    case 8: return change_servo_bar(0, 1);
    case 9: case 10: return change_servo_bar(1, q);
    case 11: case 12:
      queue_bar_feeder_busy(1);
      queue_bar_feeder_command(q == 11 ? BAR_CMD_GEAR_BUMP_ROD : BAR_CMD_GEAR_BUMP_BAR);
      queue_bar_feeder_busy(0);
      return 1;
    default:
      // No such operation: the block is refused and the G105 ends (as
      // written the code would stay in this step for ever).
      queue_special_block(ALARM_SERVO_BAR_ILLEGAL_CODE);
      return 1;
  }
}

int16_t run_short_operation() {
  switch (bar_feed_request.q) {
    case 0: return run_short_bar_feed(1, g105_resume);
    case 2:
      // The stop position is taken and the request becomes Q0: the next pass feeds.
      if (set_short_bar_stop() != 0) return 1;
      return 0;
    case 13: switch_bar_feeder_air_on(); return 1;
    case 14: switch_bar_feeder_air_off(); return 1;
    default: return 1;
  }
}

// The steps common to both feeders; short selects the short feeder's operations.
int16_t run_g105_steps(bool short_feeder) {
  if (waiting_for_sync()) return 0;
  switch (multistep_code_state) {
    case 1:
      queue_g105_marker();
      queue_bar_feeder_sync();
      g105_resume = 0;
      g105_resume = short_feeder ? check_short_bar_resume() : recover_servo_bar();
      multistep_code_state = 2;
      return 0;
    case 2:
      parse_g105_words();
      set_status_bits(BAR_STATUS_G105);
      multistep_code_state = 3;
      return 0;
    case 3:
      if (current_display != DISPLAY_GRAPHICS) {
        const int16_t done = short_feeder ? run_short_operation() : run_servo_operation();
        if (done == 0) return 0;
      }
      multistep_code_state = 4;
      return 0;
    case 4:
      queue_bar_feeder_sync();
      multistep_code_state = 5;
      return 0;
    case 5:
      multistep_code_state = current_display == DISPLAY_GRAPHICS ? graphics_end_step : int16_t(0);
      bar_feeder_status.store(0);
      reset_bar_feeder_sequences();
      queue_g105_marker();
      return 1;
    default:
      fail_step(short_feeder ? ALARM_BAR_740_FAULT : ALARM_SERVO_BAR_SEQUENCE);
      multistep_code_state = 0;
      return 1;
  }
}

// A length word in 0.0001 in: metric words (0.001 mm) are brought to inch.
int32_t length_word(char letter) {
  const int64_t v = word(letter);
  return metric() ? int32_t(v * 100 / 254) : int32_t(v);
}

}  // namespace

// --- the G105 code ---

int16_t run_g105_bar_feed() { return bar_feeder_type() == 2 ? run_short_bar_g105() : run_servo_bar_g105(); }
int16_t run_servo_bar_g105() { return run_g105_steps(false); }
int16_t run_short_bar_g105() { return run_g105_steps(true); }

void parse_g105_words() {
  for (const char* c = refused_g105_letters; *c != 0; ++c) {
    if (has(*c)) {
      queue_special_block(ALARM_SERVO_BAR_ILLEGAL_CODE);
      return;
    }
  }
  bar_feed_request_rec& r = bar_feed_request;
  r.q = has('Q') ? int16_t(word('Q')) : int16_t(0);
  r.p = has('P') ? int16_t(word('P')) : int16_t(-1);
  r.initial_push = has('I') ? length_word('I') : get_bar_cell(3101);
  r.part_length = has('J') ? length_word('J') : get_bar_cell(3100);
  r.min_clamp = has('K') ? length_word('K') : get_bar_cell(3102);
  if (has('R')) {
    r.orient_given = 1;
    r.orient_angle = metric() ? word('R') * 10 : word('R');
    if (r.orient_angle < 0) queue_special_block(ALARM_INVALID_R_IN_M19);
    if (!(common_switch_1() & CS1_M19_SPINDLE_ORIENT)) queue_special_block(ALARM_FEATURE_DISABLED);
  } else {
    r.orient_given = 0;
  }
}

void queue_bar_spindle_orientation() {
  const int32_t angle = bar_feed_request.orient_angle;
  const int64_t steps = int64_t(par<PAR_SPINDLE_STEPS_PER_REV>()) * angle / 3600000;
  queue_aux_command_block(int32_t(steps + par<PAR_SPINDLE_ORIENT_OFFSET>()), angle);
}

// --- command blocks and the sync ---

void queue_bar_feeder_command(int16_t command) {
  const int16_t slot = write_slot();
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = BAR_FEEDER_BLOCK_LETTER;
  r.code = BAR_FEEDER_BLOCK_CODE;
  r.value = command;
  r.marks = int16_t(r.marks | BAR_FEEDER_BLOCK_MARKS);
  commit_motion_block();
}

void queue_bar_feeder_sync() {
  if (modal_codes[GROUP_CUTTER_COMP] != 40) queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
  sync_marker_wait.store(1);
  queue_bar_feeder_command(BAR_CMD_SYNC);
}

void queue_bar_feeder_busy(int16_t on) { queue_bar_feeder_command(on ? BAR_CMD_BUSY_ON : BAR_CMD_BUSY_OFF); }

// --- the cutoff subprogram ---

int16_t run_cutoff_subprogram(int16_t op) {
  if (op == 0) {
    cutoff_state = 0;
    return 1;
  }
  const bool given = bar_feed_request.p >= 0;
  switch (cutoff_state) {
    case 0:
      if (given) {
        clamp_chuck();
        queue_bar_feeder_busy(0);
      }
      cutoff_state = 1;
      return 0;
    case 1:
      cutoff_state = 2;
      if (given) {
        set_status_bits(BAR_STATUS_CUTOFF_CALL);
        call_subprogram(bar_feed_request.p);
      }
      return 0;
    case 2:
      queue_bar_feeder_sync();
      cutoff_state = 3;
      return 0;
    case 3:
      if (given) {
        clear_status_bits(BAR_STATUS_CUTOFF_CALL);
        queue_bar_feeder_busy(1);
        unclamp_chuck();
      }
      cutoff_state = 0;
      return 1;
    default:
      fail_step(ALARM_SERVO_BAR_SEQUENCE);
      cutoff_state = 0;
      return 1;
  }
}

void track_cutoff_subprogram(int16_t event) {
  const int16_t status = bar_feeder_status.load();
  switch (event) {
    case cutoff_subprogram_reset:
      saved_code_step = 0;
      saved_read_ahead_state = 0;
      cutoff_level_mark = -1;
      return;
    case cutoff_subprogram_call:
      if (!(status & BAR_STATUS_CUTOFF_CALL)) return;
      if (cutoff_level_mark == -1) cutoff_level_mark = call_stack_depth;
      else queue_special_block(ALARM_SERVO_BAR_ALREADY_NESTED);
      // The G105 steps aside: its block ends and the subprogram's blocks are read.
      saved_code_step = multistep_code_state;
      multistep_code_state = 0;
      saved_read_ahead_state = read_ahead_state;
      set_status_bits(BAR_STATUS_CUTOFF_RUN);
      clear_status_bits(BAR_STATUS_CUTOFF_CALL);
      return;
    case cutoff_subprogram_return:
      if (!(status & BAR_STATUS_CUTOFF_RUN) || cutoff_level_mark != call_stack_depth + 1) return;
      // The G105 goes on where it called the subprogram.
      multistep_code_state = saved_code_step;
      read_ahead_state = READ_INTERPRET;
      modal_codes[GROUP_NONMODAL] = 105;
      clear_status_bits(BAR_STATUS_CUTOFF_RUN);
      set_status_bits(BAR_STATUS_CUTOFF_CALL);
      cutoff_level_mark = -1;
      return;
    default: return;
  }
}

// --- end of job and reset ---

void stop_bar_feeder_job(int16_t reason) {
  set_beacon_state(BEACON_STOPPED);
  const char* text = BAR_TEXT_BLANK;
  switch (reason) {
    case ALARM_BAR_MAX_PARTS: text = "Max. Parts Done"; break;
    case ALARM_BAR_END_OF_BAR: text = "End Of Bar"; break;
    case ALARM_SERVO_BAR_MAX_BARS: text = "Max. Bars Done"; break;
    case ALARM_SERVO_BAR_MAX_LENGTH: text = "Max Length Done"; break;
    default: break;
  }
  show_message(text, 0);
  queue_bar_feeder_busy(0);
  dispatch_m_code(0);
}

void reset_bar_feeder_sequences() {
  if (bar_feeder_type() == 2) run_short_bar_feed(0, 0);
  else reset_servo_bar_sequences();
  track_cutoff_subprogram(cutoff_subprogram_reset);
  run_cutoff_subprogram(0);
}

void reset_bar_feeder_words() {
  bar_feed_request_rec& r = bar_feed_request;
  r.q = 0;
  r.p = -1;
  r.initial_push = 0;
  r.part_length = 0;
  r.min_clamp = 0;
  r.orient_angle = 0;
  r.orient_given = 0;
  r.short_feeding = 0;
  r.air_off_tick.store(0);
  r.end_of_bar_seen = 0;
  g105_resume = 0;
  servo_unload_pending = 0;
  cutoff_state = 0;
  cutoff_level_mark = -1;
  saved_code_step = 0;
  saved_read_ahead_state = 0;
}
