// The short bar feeder (bar_feeder_type 2): the air pushes the bar against a
// stop that the turret holds at the taught X/Z position; the turret backs
// off by the part length less the stop clearance with the air still on and
// the chuck closes. Its G105 runs the feed for Q0 and takes the stop
// position for Q2. CNC thread, inside the read-ahead.
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/axis_targets.h"
#include "interpreter/mcode_dispatch.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/chuck.h"
#include "lathe/interpreter/move_builders.h"
#include "screen/status_bar.h"

namespace {

// Variable numbers of the short feeder.
constexpr int32_t VAR_PARTS_THIS_JOB = 3103, VAR_PARTS_THIS_BAR = 3104,
                  VAR_STOP_CLEARANCE = 3105, VAR_PARTS_DONE = 3106, VAR_PRECHARGE = 3107, VAR_AIR_CONSTANT = 3108,
                  VAR_BAR_LENGTH = 3109, VAR_REMAINING = 3110, VAR_X_STOP = 3111, VAR_Z_STOP = 3112;
constexpr int32_t stop_retract = 3000;        // the turret stands 0.03 in off the stop while the chuck opens
constexpr int32_t default_clearance = 500;    // a negative clearance becomes 0.05 in
constexpr int32_t long_part = 20000;          // from 2 in the end of the bar ends the job at once
constexpr int32_t settle_ms = 500;
constexpr int32_t z_per_length = 10;          // 0.0001 in lengths to 0.00001 in positions

int16_t feed_step;
int32_t part_time;         // ticks between the last two feed starts; 0 unknown, -1 after the first
int32_t feed_start_tick;   // tick_count of the last feed start

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
// A stop position (0.00001 in) as a machine position in the axis unit
// (0.0001 in, or 0.001 mm in metric), and back.
int32_t machine(int32_t inch) { return metric() ? int32_t(int64_t(inch) * 254 / 1000) : inch / 10; }
int32_t stop_position(int32_t axis_units) {
  return metric() ? int32_t(int64_t(axis_units) * 1000 / 254) : axis_units * 10;
}
int32_t x_now() { return axis_targets[AXIS_X]; }
int32_t z_now() { return axis_targets[AXIS_Z]; }
int32_t cell(int32_t n) { return get_bar_cell(n); }
bool air_on() { return read_output(LOUTPUT_BAR_FEEDER_PUSH) != 0; }
int32_t part_length() { return bar_feed_request.part_length; }
int32_t min_clamp() { return bar_feed_request.min_clamp; }
bool at_stop() { return x_now() == machine(cell(VAR_X_STOP)) && z_now() == machine(cell(VAR_Z_STOP)); }

int16_t refuse_feed() {
  queue_special_block(ALARM_BAR_740_FAULT);
  feed_step = 0;
  return 1;
}

}  // namespace

int16_t check_short_bar_zero_values() {
  if (part_length() == 0) return -1;
  if (min_clamp() == 0) return -2;
  if (cell(VAR_BAR_LENGTH) == 0) return -3;
  return 0;
}

int16_t check_short_bar_job_end() {
  const int32_t job = cell(VAR_PARTS_THIS_JOB);
  if (job > 0 && cell(VAR_PARTS_DONE) >= job) return ALARM_BAR_MAX_PARTS;
  if (cell(VAR_REMAINING) < min_clamp() + part_length()) return ALARM_BAR_END_OF_BAR;
  if (read_input(LINPUT_BAR_END_OF_BAR) != 0 || bar_feed_request.end_of_bar_seen) {
    bar_feed_request.end_of_bar_seen = 0;
    set_bar_cell(VAR_REMAINING, 0);
    return ALARM_BAR_END_OF_BAR;
  }
  return 0;
}

int16_t check_short_bar_resume() {
  const int16_t status = bar_feeder_status.load();
  return status != 0 && (status & (BAR_STATUS_CUTOFF_CALL | BAR_STATUS_CUTOFF_RUN)) ? int16_t(1) : int16_t(0);
}

int32_t short_bar_part_time(int16_t set, int32_t value) {
  if (set == 1) part_time = value;
  return part_time;
}

int16_t run_short_bar_feed(int16_t op, int16_t resume) {
  if (op == 0) {
    feed_step = 0;
    return 1;
  }
  const int32_t j = part_length();
  const int32_t z_stop = cell(VAR_Z_STOP), x_stop = cell(VAR_X_STOP);
  switch (feed_step) {
    case 0:
      if (check_short_bar_zero_values() != 0) {
        queue_special_block(LALARM_BAR_740_ZERO_VALUE);
        return 1;
      }
      if (part_time == 0) {
        part_time = -1;
      } else {
        part_time = tick_count.load() - feed_start_tick;
      }
      feed_start_tick = tick_count.load();
      queue_bar_feeder_sync();
      feed_step = 1;
      return 0;
    case 1:
      if (bar_feed_request.p >= 0 && run_cutoff_subprogram(1) == 0) return 0;
      feed_step = 2;
      return 0;
    case 2: {
      const int16_t reason = check_short_bar_job_end();
      if (reason != 0) {
        feed_step = 0;
        if (air_on()) switch_bar_feeder_air_off();
        stop_bar_feeder_job(reason);
        return 1;
      }
      feed_step = 3;
      return 0;
    }
    case 3:
      if (!at_stop() && air_on()) {
        queue_bar_feeder_command(BAR_CMD_AIR_OFF);
        queue_bar_feeder_sync();
      }
      feed_step = 4;
      return 0;
    case 4:
      if (cell(VAR_REMAINING) == cell(VAR_BAR_LENGTH) && bar_feed_request.orient_given) queue_bar_spindle_orientation();
      queue_bar_feeder_sync();
      feed_step = 5;
      return 0;
    case 5:
      if (at_stop()) {
        feed_step = 7;
        return 0;
      }
      // Away from the bar first, then over to the stop's X.
      if (z_now() < machine(z_stop + z_per_length * j)) {
        queue_single_axis_machine_move('Z', machine(z_stop + z_per_length * j));
        queue_bar_feeder_sync();
      }
      feed_step = 6;
      return 0;
    case 6:
      if (x_now() != machine(x_stop)) {
        queue_single_axis_machine_move('X', machine(x_stop));
        queue_bar_feeder_sync();
      }
      feed_step = 7;
      return 0;
    case 7:
      unclamp_chuck();
      bar_feed_request.short_feeding = 1;
      bar_feed_request.end_of_bar_seen = 0;
      if (z_now() != machine(z_stop + stop_retract)) queue_single_axis_machine_move('Z', machine(z_stop + stop_retract));
      queue_bar_feeder_sync();
      feed_step = 8;
      return 0;
    case 8:
      if (x_now() != machine(x_stop) || z_now() != machine(z_stop + stop_retract)) return refuse_feed();
      feed_step = 9;
      return 0;
    case 9:
      if (!air_on()) {
        queue_bar_feeder_command(BAR_CMD_AIR_ON);
        queue_bar_feeder_sync();
      }
      feed_step = 10;
      return 0;
    case 10:
      if (cell(VAR_PRECHARGE) != 0) {
        queue_dwell_block(cell(VAR_PRECHARGE));
        queue_bar_feeder_sync();
      }
      feed_step = 11;
      return 0;
    case 11: {
      int32_t clearance = cell(VAR_STOP_CLEARANCE);
      if (clearance < 0) {
        clearance = default_clearance;
        set_bar_cell(VAR_STOP_CLEARANCE, clearance);
      }
      int32_t target = z_stop + z_per_length * j;
      if (clearance > 0) target -= z_per_length * clearance;
      queue_single_axis_machine_move('Z', machine(target));
      queue_dwell_block(settle_ms);
      queue_bar_feeder_sync();
      feed_step = 12;
      return 0;
    }
    case 12:
      clamp_chuck();
      if (bar_feed_request.end_of_bar_seen && j >= long_part) {
        // The bar ended under this part: the job stops with the chuck closed.
        if (air_on()) switch_bar_feeder_air_off();
        bar_feed_request.end_of_bar_seen = 0;
        bar_feed_request.short_feeding = 0;
        set_bar_cell(VAR_REMAINING, cell(VAR_BAR_LENGTH));
        set_bar_cell(VAR_PARTS_THIS_BAR, 0);
        stop_bar_feeder_job(ALARM_BAR_END_OF_BAR);
        feed_step = 0;
        return 1;
      }
      bar_feed_request.short_feeding = 0;
      set_bar_cell(VAR_PARTS_DONE, cell(VAR_PARTS_DONE) + 1);
      set_bar_cell(VAR_PARTS_THIS_BAR, cell(VAR_PARTS_THIS_BAR) + 1);
      set_bar_cell(VAR_REMAINING, cell(VAR_REMAINING) - j);
      queue_bar_feeder_sync();
      feed_step = 13;
      return 0;
    case 13:
      if (cell(VAR_AIR_CONSTANT) == 0) {
        queue_bar_feeder_command(BAR_CMD_AIR_OFF);
        queue_bar_feeder_sync();
      }
      feed_step = 14;
      return 0;
    case 14:
      if (resume) {
        show_message(BAR_TEXT_CHECK_POSITION, 0);
        dispatch_m_code(0);
      }
      feed_step = 0;
      return 1;
    default: return refuse_feed();
  }
}

int16_t set_short_bar_stop() {
  if (check_short_bar_zero_values() != 0) {
    queue_special_block(LALARM_BAR_740_ZERO_VALUE);
    return 1;
  }
  set_bar_cell(VAR_Z_STOP, stop_position(z_now()));
  set_bar_cell(VAR_X_STOP, stop_position(x_now()));
  set_bar_cell(VAR_REMAINING, cell(VAR_BAR_LENGTH));
  set_bar_cell(VAR_PARTS_THIS_BAR, 0);
  part_time = 0;
  run_short_bar_feed(0, 0);
  bar_feed_request.q = 0;
  return 0;
}

void reset_short_bar_words() {
  feed_step = 0;
  part_time = 0;
  feed_start_tick = 0;
}
