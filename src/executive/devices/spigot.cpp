// Programmable coolant spigot: the positioning machines of both spigot
// types, the home search, the width measurement and calibration of the
// alternating (type 1) position input, the statistics and the diagnostics
// text. Every count is in service calls, one per millisecond. CNC thread;
// the record (positions, counters, parameter copies, statistics) is in the
// battery-backed image.
#include "executive/devices/spigot.h"

#include <algorithm>
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

int16_t spigot_mode;
int16_t spigot_direction;
int32_t spigot_timeout;
int16_t spigot_target;
int32_t spigot_delay;
int32_t spigot_delay_left;
int16_t spigot_retries;
int16_t spigot_moved;
int16_t spigot_error_mark;
int16_t spigot_passed;
int16_t spigot_stop_countdown;
int16_t spigot_last_input;
int16_t spigot_fwd_high[spigot_table_size], spigot_fwd_low[spigot_table_size];
int16_t spigot_rev_high[spigot_table_size], spigot_rev_low[spigot_table_size];
int16_t spigot_fwd_period[spigot_table_size], spigot_rev_period[spigot_table_size];
int16_t spigot_fwd_duty[spigot_table_size], spigot_rev_duty[spigot_table_size];

namespace {

// The home search.
int16_t spigot_search_step;        // 0 idle, 1-4 searching, 20 failed
int16_t spigot_search_attempts;
int32_t spigot_search_timeout, spigot_on_timeout, spigot_off_timeout;
int16_t spigot_search_input;       // input 31 when the search began
// The type-1 move: edge counting, or the home search with its measurement.
int16_t spigot_move_kind;          // 0 none, 1 edge count, 2 home and measure
int16_t spigot_edges_position;    // the position counted so far
int16_t spigot_edge_phase;         // 1 counting edges, 2 positioning delay
int16_t spigot_edge_input;         // input 31 at the last edge
// The measurement (home and measure, calibration).
int16_t spigot_measure_step;       // 0 idle; see step_spigot_measurement
int16_t spigot_measure_attempts;
int16_t spigot_measure_index;      // half-widths taken
int16_t spigot_measure_taken;      // half-widths taken forward
int32_t spigot_measure_width;      // calls of the stretch being measured
int32_t spigot_measure_timeout;
int32_t spigot_measure_wait;       // the calibration's settling wait
int16_t spigot_measure_input;      // input 31 during the stretch being measured
int16_t spigot_measure_calibrating;  // -1 for the explicit calibration

constexpr int16_t retries_allowed = 3;
constexpr int16_t stop_countdown_calls = 5;
constexpr int32_t calibration_wait_calls = 500;
constexpr int16_t forward_half_widths = 20;
constexpr int16_t reverse_threshold = 17;  // more half-widths than this: the reverse run is measured

// Steps of the measurement machine.
enum : int16_t {
  MEASURE_IDLE = 0,
  MEASURE_WAIT = 1,        // calibration: the motor stopped, settling
  MEASURE_HOME = 2,        // home search to position 1
  MEASURE_FORWARD = 3,     // half-widths forward
  MEASURE_REVERSE = 4,     // and back down to index 0
  MEASURE_HOME_AGAIN = 5,  // home search to finish at position 1
};

bool fitted() { return (common_switch_1() & CS1_COOLANT_SPIGOT) != 0; }
int16_t input() { return read_input(INPUT_SPIGOT_POSITION); }
int16_t positions() { return int16_t(std::clamp(par<PAR_SPIGOT_POSITIONS>(), int32_t(1), int32_t(32767))); }
int32_t timeout_calls() { return par<PAR_SPIGOT_TIMEOUT>(); }
int16_t minimum(int16_t stat) { return spigot_statistics[stat + 1]; }
void mark_error() { spigot_error_mark = -1; }
void count_marked_error() {
  if (!spigot_error_mark) return;
  ++spigot_error_count;
  spigot_error_mark = 0;
}

void finish_spigot_move(bool take_target) {
  spigot_mode = SPIGOT_IDLE;
  if (spigot_direction != 0) {
    if (spigot_delay != 0) {
      spigot_mode = SPIGOT_DELAY;
      spigot_delay_left = spigot_delay;
    } else {
      set_spigot_motor(0);
    }
  }
  spigot_position = spigot_count;
  spigot_retries = 0;
  if (take_target) spigot_new_position = spigot_position;
  count_marked_error();
}

void start_spigot_search();

void handle_spigot_timeout() {
  ++spigot_error_count;
  if (spigot_retries >= retries_allowed) {
    pending_fault_alarm.store(ALARM_COOLANT_SPIGOT_FAILURE);
    ++spigot_alarm_count;
    set_spigot_motor(0);  // Sound form: a failed spigot does not run on for its positioning delay
    finish_spigot_move(true);
    return;
  }
  ++spigot_retries;
  start_spigot_search();
}

// Steps 1-4 of the home search: 1 at position 1 (count and position 1, motor
// off), -1 when a timeout ran out (motor off), 0 while searching. Position 1
// is the one whose on-stretch lasts longer than the timeout.
int16_t search_core() {
  const int16_t in = input();
  switch (spigot_search_step) {
    case 1:
      spigot_search_timeout = spigot_on_timeout = spigot_off_timeout = timeout_calls();
      set_spigot_motor(-1);
      spigot_search_input = in;
      spigot_search_step = 2;
      return 0;
    case 2:  // reverse until the input changes; without a change turn forward
      if (in != spigot_search_input) {
        spigot_search_timeout = timeout_calls();
        spigot_search_step = 4;
      } else if (--spigot_search_timeout <= 0) {
        set_spigot_motor(1);
        spigot_search_timeout = timeout_calls();
        spigot_search_step = 3;
      }
      return 0;
    case 3:  // forward until the input changes
      if (--spigot_search_timeout <= 0) {
        set_spigot_motor(0);
        spigot_search_step = 20;
        return -1;
      }
      if (in != spigot_search_input) {
        spigot_search_timeout = timeout_calls();
        set_spigot_motor(-1);
        spigot_search_step = 4;
      }
      return 0;
    case 4:  // reverse: an on-stretch longer than the timeout is position 1
      if (!in) {
        spigot_on_timeout = timeout_calls();
        if (--spigot_off_timeout <= 0) {
          set_spigot_motor(0);
          spigot_search_step = 20;
          return -1;
        }
        return 0;
      }
      spigot_off_timeout = timeout_calls();
      if (--spigot_on_timeout > 0) return 0;
      spigot_count = 1;
      spigot_position = 1;
      set_spigot_motor(0);
      spigot_search_step = 0;
      return 1;
    default: return -1;
  }
}

void start_spigot_search() {
  set_spigot_motor(0);
  spigot_position = 0;
  spigot_search_step = 1;
  spigot_search_attempts = spigot_retries;
  spigot_mode = SPIGOT_SEARCH;
}

// The home search with its retries: 1 found, -1 failed three times (alarm 196), 0 while searching.
int16_t step_spigot_search() {
  const int16_t r = search_core();
  if (r >= 0) return r;
  if (++spigot_search_attempts >= retries_allowed) {
    spigot_retries = spigot_search_attempts;
    handle_spigot_timeout();
    // Sound form: the position is unknown and the command follows it, so a
    // failed spigot stays where it is instead of starting the search again.
    spigot_count = 0;
    spigot_position = 0;
    spigot_new_position = 0;
    return -1;
  }
  ++spigot_error_count;
  spigot_search_step = 1;
  return 0;
}

// The positioning delay after the switch type has left a position: the
// parameter, or half the narrowest measured stretch less the motor's delay.
int32_t switch_type_delay(int16_t direction) {
  int32_t d = direction > 0 ? par<PAR_SPIGOT_FWD_POS_DLY>() : par<PAR_SPIGOT_REV_POS_DLY>();
  if (d == 0)
    d = direction > 0 ? minimum(SPIGOT_STAT_FWD_HIGH) / 2 - 60 : minimum(SPIGOT_STAT_FWD_LOW) / 2 - 40;
  return d < 0 ? 0 : d;
}

void step_spigot_switch_type() {
  const int16_t in = input();
  switch (spigot_mode) {
    case SPIGOT_IDLE:
      if (!in && spigot_moved) {
        spigot_position = 0;
        mark_error();
      }
      if (spigot_new_position != spigot_count) {
        if (!spigot_moved) spigot_position = 0;
        spigot_moved = -1;
        spigot_mode = SPIGOT_START;
        ++spigot_move_count;
      }
      return;
    case SPIGOT_START: {
      if (!in || spigot_position == 0) {
        if (!in) mark_error();
        start_spigot_search();
        return;
      }
      spigot_count = spigot_position;
      const int16_t target = std::clamp(spigot_new_position, int16_t(1), positions());
      spigot_new_position = target;
      if (target == spigot_count) {
        finish_spigot_move(true);
        return;
      }
      spigot_position = 0;
      spigot_mode = SPIGOT_LEAVING;
      spigot_timeout = timeout_calls();
      spigot_target = target;
      const int16_t direction = target > spigot_count ? int16_t(1) : int16_t(-1);
      set_spigot_motor(direction);
      spigot_delay = switch_type_delay(direction);
      return;
    }
    case SPIGOT_LEAVING:
      if (--spigot_timeout <= 0) return handle_spigot_timeout();
      if (!in) {
        spigot_mode = SPIGOT_BETWEEN;
        spigot_timeout = timeout_calls();
      }
      return;
    case SPIGOT_BETWEEN:
      if (--spigot_timeout <= 0) return handle_spigot_timeout();
      if (!in) return;
      spigot_count = int16_t(spigot_count + spigot_direction);
      spigot_passed = -1;
      if (spigot_count == spigot_target) {
        finish_spigot_move(true);
      } else if (spigot_new_position != spigot_target) {
        // A new target while moving: stop at this position and start over from here.
        spigot_mode = SPIGOT_IDLE;
        spigot_position = spigot_count;
        set_spigot_motor(0);
        spigot_retries = 0;
      } else {
        spigot_mode = SPIGOT_LEAVING;
        spigot_timeout = timeout_calls();
      }
      return;
    case SPIGOT_SEARCH:
      if (step_spigot_search() != 0) spigot_mode = SPIGOT_IDLE;
      return;
    case SPIGOT_DELAY:
      if (--spigot_delay_left <= 0) {
        spigot_mode = SPIGOT_IDLE;
        set_spigot_motor(0);
      }
      return;
    default: spigot_mode = SPIGOT_IDLE; return;
  }
}

// --- type 1: edge counting ---

// The positioning delay of a type-1 move to target.
int32_t edge_count_delay(int16_t target, int16_t direction) {
  int32_t d;
  if (target % 2 == 1) {
    if (target == positions()) return 0;
    d = direction > 0 ? par<PAR_SPIGOT_FWD_POS_DLY>() : par<PAR_SPIGOT_REV_POS_DLY>();
    if (d == 0) {
      const int32_t fwd = par<PAR_SPG_FWD_MTR_DLY>(), rev = par<PAR_SPG_REV_MTR_DLY>();
      d = direction > 0 ? minimum(SPIGOT_STAT_FWD_HIGH) / 2 - (fwd != 0 ? fwd : 60)
                        : minimum(SPIGOT_STAT_FWD_LOW) / 2 - (rev != 0 ? rev : 40);
    }
  } else {
    d = direction > 0 ? minimum(SPIGOT_STAT_REV_HIGH) / 2 - 60 : minimum(SPIGOT_STAT_REV_LOW) / 2 - 40;
  }
  return d < 0 ? 0 : d;
}

// One edge of input 31 per position, counted towards the target; then the
// positioning delay. The target when reached, -1 after a timeout, else 0.
int16_t step_spigot_edge_count(bool init) {
  const int16_t in = input();
  if (init) {
    const int16_t direction = spigot_target > spigot_position ? int16_t(1) : int16_t(-1);
    spigot_edges_position = spigot_position;
    spigot_edge_input = in;
    spigot_timeout = timeout_calls();
    spigot_delay = edge_count_delay(spigot_target, direction);
    spigot_edge_phase = 1;
    set_spigot_motor(direction);
    return 0;
  }
  if (spigot_edge_phase == 1) {
    if (in != spigot_edge_input) {
      spigot_edge_input = in;
      spigot_edges_position = int16_t(spigot_edges_position + spigot_direction);
      spigot_count = spigot_edges_position;
      spigot_timeout = timeout_calls();
      if (spigot_edges_position != spigot_target) return 0;
      spigot_edge_phase = 2;
      spigot_delay_left = spigot_delay;
    } else {
      if (--spigot_timeout <= 0) {
        set_spigot_motor(0);
        return -1;
      }
      return 0;
    }
  }
  if (spigot_delay_left-- > 0) return 0;
  set_spigot_motor(0);
  return spigot_target;
}

// --- type 1: the width measurement ---

void clear_width_tables() {
  for (int16_t i = 0; i < spigot_table_size; ++i)
    spigot_fwd_high[i] = spigot_fwd_low[i] = spigot_rev_high[i] = spigot_rev_low[i] = 0;
}

void begin_measurement(bool calibrating) {
  spigot_measure_calibrating = calibrating ? int16_t(-1) : int16_t(0);
  spigot_measure_attempts = 0;
  spigot_search_step = 1;
  spigot_measure_step = MEASURE_HOME;
}

// A failed attempt: -1 after the third, else the home search again.
int16_t measurement_failed() {
  set_spigot_motor(0);
  if (++spigot_measure_attempts >= retries_allowed) {
    spigot_measure_step = MEASURE_IDLE;
    return -1;
  }
  ++spigot_error_count;
  spigot_search_step = 1;
  spigot_measure_step = MEASURE_HOME;
  return 0;
}

void start_width_run(int16_t direction) {
  set_spigot_motor(direction);
  spigot_measure_input = input();
  spigot_measure_width = 0;
  spigot_measure_timeout = timeout_calls();
}

// The sum of the forward widths in order, up to the first that reaches the timeout.
int16_t scan_time() {
  int32_t sum = 0;
  for (int16_t i = 0; i < spigot_measure_taken; ++i) {
    const int16_t w = i % 2 == 0 ? spigot_fwd_high[i / 2] : spigot_fwd_low[i / 2];
    if (w >= timeout_calls()) break;
    sum += w;
  }
  return int16_t(std::min(sum, int32_t(32767)));
}

// The home search, then (unless an explicit calibration has done it) the
// forward and reverse widths, then the home search again. 1 at position 1,
// -1 after three failed attempts, 0 while running.
int16_t step_spigot_measurement() {
  const int16_t in = input();
  switch (spigot_measure_step) {
    case MEASURE_WAIT:
      if (--spigot_measure_wait <= 0) {
        spigot_search_step = 1;
        spigot_measure_step = MEASURE_HOME;
      }
      return 0;
    case MEASURE_HOME: {
      const int16_t r = search_core();
      if (r < 0) return measurement_failed();
      if (r == 0) return 0;
      if (!spigot_measure_calibrating && spigot_calibration_state == 2) {
        spigot_measure_step = MEASURE_IDLE;
        return 1;
      }
      if (!spigot_measure_calibrating) spigot_calibration_state = 3;
      clear_width_tables();
      spigot_measure_index = 0;
      start_width_run(1);
      spigot_measure_step = MEASURE_FORWARD;
      return 0;
    }
    case MEASURE_FORWARD:
    case MEASURE_REVERSE: {
      const bool forward = spigot_measure_step == MEASURE_FORWARD;
      ++spigot_measure_width;
      if (in == spigot_measure_input) {
        if (--spigot_measure_timeout > 0) return 0;
        if (!forward || spigot_measure_index <= reverse_threshold) return measurement_failed();
        spigot_measure_taken = spigot_measure_index;  // the end of travel: measure back from here
        spigot_measure_index = int16_t(spigot_measure_taken - 1);
        start_width_run(-1);
        spigot_measure_step = MEASURE_REVERSE;
        return 0;
      }
      const int16_t width = int16_t(std::min(spigot_measure_width, int32_t(32767)));
      const int16_t entry = int16_t(spigot_measure_index / 2);
      if (forward) (spigot_measure_input ? spigot_fwd_high : spigot_fwd_low)[entry] = width;
      else (spigot_measure_input ? spigot_rev_high : spigot_rev_low)[entry] = width;
      spigot_measure_input = in;
      spigot_measure_width = 0;
      spigot_measure_timeout = timeout_calls();
      if (forward) {
        if (++spigot_measure_index < forward_half_widths) return 0;
        spigot_measure_taken = spigot_measure_index;
        spigot_measure_index = int16_t(spigot_measure_taken - 1);
        start_width_run(-1);
        spigot_measure_step = MEASURE_REVERSE;
        return 0;
      }
      if (--spigot_measure_index >= 0) return 0;
      spigot_statistics[SPIGOT_STAT_SCAN_TIME] = scan_time();
      if (!spigot_measure_calibrating) spigot_calibration_state = 4;
      set_spigot_motor(0);
      spigot_search_step = 1;
      spigot_measure_step = MEASURE_HOME_AGAIN;
      return 0;
    }
    case MEASURE_HOME_AGAIN: {
      const int16_t r = search_core();
      if (r < 0) return measurement_failed();
      if (r == 0) return 0;
      spigot_measure_step = MEASURE_IDLE;
      return 1;
    }
    default: return -1;
  }
}

// The explicit calibration: clears the tables, statistics and the move and
// error counters, stops the motor and lets it settle, then measures. 1 done,
// -1 after three failed attempts, 0 while running.
int16_t step_spigot_calibration(bool init) {
  if (init) {
    clear_width_tables();
    for (int16_t i = 0; i < 25; ++i) spigot_statistics[i] = 0;
    spigot_move_count = 0;
    spigot_error_count = 0;
    set_spigot_motor(0);
    begin_measurement(true);
    spigot_measure_wait = calibration_wait_calls;
    spigot_measure_step = MEASURE_WAIT;
    return 0;
  }
  return step_spigot_measurement();
}

// A type-1 move: from an unknown position or to position 1 by the home search
// and measurement, else by counting edges. The position reached, -1, or 0.
int16_t step_spigot_pulse_move(bool init) {
  if (init) {
    if (spigot_position == 0 || spigot_target == 1) {
      spigot_move_kind = 2;
      begin_measurement(false);
    } else {
      spigot_move_kind = 1;
      step_spigot_edge_count(true);
    }
    return 0;
  }
  const int16_t r = spigot_move_kind == 2 ? step_spigot_measurement() : step_spigot_edge_count(false);
  if (r > 0) spigot_count = spigot_position = r;
  return r;
}

void step_spigot_pulse_type() {
  const int16_t in = input();
  switch (spigot_mode) {
    case SPIGOT_IDLE:
      if (spigot_moved && in != spigot_last_input) {
        spigot_position = 0;
        mark_error();
      }
      spigot_last_input = in;
      if (spigot_new_position != spigot_count) {
        spigot_mode = SPIGOT_START;
        spigot_retries = 0;
      }
      return;
    case SPIGOT_START: {
      spigot_target = std::clamp(spigot_new_position, int16_t(1), positions());
      spigot_new_position = spigot_target;
      if (spigot_position == spigot_target) {
        spigot_count = spigot_position;
        spigot_mode = SPIGOT_IDLE;
        return;
      }
      step_spigot_pulse_move(true);
      spigot_position = 0;
      spigot_mode = SPIGOT_DELAY;  // moving
      ++spigot_move_count;
      spigot_moved = -1;
      spigot_passed = -1;
      return;
    }
    case SPIGOT_DELAY: {
      const int16_t r = step_spigot_pulse_move(false);
      if (r >= 1) {
        spigot_mode = SPIGOT_IDLE;
        spigot_last_input = in;
      } else if (r == -1) {
        spigot_position = 0;
        mark_error();
        if (++spigot_retries > retries_allowed) {
          pending_fault_alarm.store(ALARM_COOLANT_SPIGOT_FAILURE);
          ++spigot_alarm_count;
          spigot_new_position = spigot_count;
          spigot_retries = 0;
          spigot_mode = SPIGOT_IDLE;
          spigot_last_input = in;
        } else {
          spigot_mode = SPIGOT_START;
        }
      }
      if (r != 0) count_marked_error();
      return;
    }
    default: spigot_mode = SPIGOT_IDLE; return;
  }
}

// RESET's stop, once its countdown has run out.
void stop_everything() {
  if (spigot_mode != SPIGOT_IDLE || spigot_calibration_state == 2) {
    if (spigot_calibration_state == 2 || spigot_calibration_state == 3) {
      // A measurement cut short leaves the position unknown.
      spigot_position = 0;
      spigot_calibration_state = 0;
    } else {
      spigot_position = spigot_count;
    }
    spigot_new_position = spigot_position;
    spigot_mode = SPIGOT_IDLE;
  }
  spigot_measure_step = MEASURE_IDLE;
  spigot_search_step = 0;
  set_spigot_motor(0);
  spigot_retries = 0;
  spigot_error_mark = 0;
  spigot_passed = 0;
}

// Statistics over positions 2 to 9 (entries 1 to 8): average, minimum, maximum.
void table_statistics(const int16_t* table, int16_t stat) {
  int32_t sum = 0;
  int16_t low = 32767, high = -32768;
  for (int16_t i = 1; i <= 8; ++i) {
    sum += table[i];
    low = std::min(low, table[i]);
    high = std::max(high, table[i]);
  }
  spigot_statistics[stat] = int16_t(sum / 8);
  spigot_statistics[stat + 1] = low;
  spigot_statistics[stat + 2] = high;
}

}  // namespace

void set_spigot_motor(int16_t direction) {
  if (direction > 0) {
    write_output_relay_hw(OUTPUT_SPIGOT_REVERSE, 0);
    write_output_relay_hw(OUTPUT_SPIGOT_FORWARD, 1);
  } else if (direction < 0) {
    write_output_relay_hw(OUTPUT_SPIGOT_FORWARD, 0);
    write_output_relay_hw(OUTPUT_SPIGOT_REVERSE, 1);
  } else {
    write_output_relay_hw(OUTPUT_SPIGOT_FORWARD, 0);
    write_output_relay_hw(OUTPUT_SPIGOT_REVERSE, 0);
  }
  spigot_direction = direction > 0 ? int16_t(1) : direction < 0 ? int16_t(-1) : int16_t(0);
}

void run_coolant_spigot() {
  // 1. Nothing without the spigot.
  if (!fitted()) {
    spigot_calibration_state = 0;
    spigot_positions_copy = spigot_type_copy = 0;
    return;
  }
  // 2. At rest: a calibration, or a new configuration restarts the record.
  if (spigot_mode == SPIGOT_IDLE) {
    if (spigot_calibration_state == 1) {
      step_spigot_calibration(true);
      spigot_calibration_state = 2;
    } else if (spigot_calibration_state == 2) {
      if (step_spigot_calibration(false) != 0) spigot_calibration_state = 4;
    } else if (par<PAR_SPIGOT_POSITIONS>() != spigot_positions_copy || par<PAR_SPIGOT_TYPE>() != spigot_type_copy) {
      spigot_positions_copy = par<PAR_SPIGOT_POSITIONS>();
      spigot_type_copy = par<PAR_SPIGOT_TYPE>();
      spigot_move_count = spigot_error_count = spigot_alarm_count = 0;
      spigot_moved = spigot_error_mark = spigot_passed = 0;
      spigot_new_position = spigot_position = spigot_count = 0;
    }
  }
  // 3. RESET's stop countdown.
  if (spigot_stop_countdown > 0 && --spigot_stop_countdown == 0) stop_everything();
  // 4. The positioning machine of the type; an explicit calibration owns the motor meanwhile.
  if (spigot_calibration_state == 2) return;
  if (par<PAR_SPIGOT_TYPE>() == 1) step_spigot_pulse_type();
  else step_spigot_switch_type();
}

void stop_coolant_spigot() {
  if (fitted()) spigot_stop_countdown = stop_countdown_calls;
}

void clear_spigot_count() {
  if (fitted() && !spigot_moved) spigot_count = 0;
}

int16_t current_spigot_position() { return spigot_position; }

void compute_spigot_statistics() {
  switch (spigot_calibration_state) {
    case 4:
      for (int16_t i = 0; i < SPIGOT_STAT_SCAN_TIME; ++i) spigot_statistics[i] = 0;
      for (int16_t i = 0; i < spigot_table_size; ++i)
        spigot_fwd_period[i] = spigot_rev_period[i] = spigot_fwd_duty[i] = spigot_rev_duty[i] = 0;
      break;
    case 5:
      for (int16_t i = 0; i < spigot_table_size; ++i) {
        spigot_fwd_period[i] = int16_t(spigot_fwd_high[i] + spigot_fwd_low[i]);
        spigot_rev_period[i] = int16_t(spigot_rev_high[i] + spigot_rev_low[i]);
      }
      break;
    case 6:
      for (int16_t i = 0; i < spigot_table_size; ++i) {
        const int32_t f = spigot_fwd_period[i], r = spigot_rev_period[i];
        spigot_fwd_duty[i] = f > 0 ? int16_t((spigot_fwd_high[i] * 100 + 50) / f) : int16_t(0);
        spigot_rev_duty[i] = r > 0 ? int16_t((spigot_rev_high[i] * 100 + 50) / r) : int16_t(0);
      }
      break;
    case 7:
      table_statistics(spigot_fwd_high, SPIGOT_STAT_FWD_HIGH);
      table_statistics(spigot_fwd_low, SPIGOT_STAT_FWD_LOW);
      break;
    case 8:
      table_statistics(spigot_rev_high, SPIGOT_STAT_REV_HIGH);
      table_statistics(spigot_rev_low, SPIGOT_STAT_REV_LOW);
      break;
    case 9:
      table_statistics(spigot_fwd_period, SPIGOT_STAT_FWD_PERIOD);
      table_statistics(spigot_rev_period, SPIGOT_STAT_REV_PERIOD);
      break;
    case 10:
      table_statistics(spigot_fwd_duty, SPIGOT_STAT_FWD_DUTY);
      table_statistics(spigot_rev_duty, SPIGOT_STAT_REV_DUTY);
      spigot_calibration_state = 0;
      return;
    default: return;
  }
  ++spigot_calibration_state;
}

int16_t spigot_diagnostics_lines(char (*lines)[spigot_line_size]) {
  int16_t n = 0;
  auto line = [&]() { return lines[n++]; };
  if (!fitted()) {
    format_string_n(line(), spigot_line_size, "%s", "COOLANT SPIGOT IS NOT ENABLED");
    format_string_n(line(), spigot_line_size, "%s", "CHECK PARAMETER 57 SETTING - COOLANT SPGT ");
    return n;
  }
  format_string_n(line(), spigot_line_size, "%-35s%s", "Cycle           Forward", "Reverse");
  format_string_n(line(), spigot_line_size, "%-35s%s", "Pos   High    Low Period DtyCyc", "High    Low Period DtyCyc");
  for (int16_t i = 0; i < 10; ++i) {
    char fwd[48], rev[48];
    format_string(fwd, "%2d)  %5d  %5d  %5d  %4d%%", i + 1, spigot_fwd_high[i], spigot_fwd_low[i], spigot_fwd_period[i],
                  spigot_fwd_duty[i]);
    format_string(rev, "%5d  %5d  %5d  %4d%%", spigot_rev_high[i], spigot_rev_low[i], spigot_rev_period[i],
                  spigot_rev_duty[i]);
    format_string_n(line(), spigot_line_size, "%s   %s", fwd, rev);
  }
  format_string_n(line(), spigot_line_size, "%s", "---------------------------------------------------------------");
  const int16_t* s = spigot_statistics;
  char fwd[48], rev[48];
  format_string(fwd, "AVG  %5d  %5d  %5d  %4d%%", s[SPIGOT_STAT_FWD_HIGH], s[SPIGOT_STAT_FWD_LOW], s[SPIGOT_STAT_FWD_PERIOD],
                s[SPIGOT_STAT_FWD_DUTY]);
  format_string(rev, "%5d  %5d  %5d  %4d%%", s[SPIGOT_STAT_REV_HIGH], s[SPIGOT_STAT_REV_LOW], s[SPIGOT_STAT_REV_PERIOD],
                s[SPIGOT_STAT_REV_DUTY]);
  format_string_n(line(), spigot_line_size, "%s   %s", fwd, rev);
  format_string_n(line(), spigot_line_size, "PAR 206:%6ld  PAR 207:%6ld  PAR 612:%6ld  PAR 253:%6ld  PAR 304:%6ld",
                  par<PAR_SPIGOT_POSITIONS>(), par<PAR_SPIGOT_TIMEOUT>(), par<PAR_SPIGOT_TYPE>(),
                  par<PAR_SPIGOT_FWD_POS_DLY>(), par<PAR_SPIGOT_REV_POS_DLY>());
  format_string_n(line(), spigot_line_size, "PAR 613:%6ld  PAR 614:%6ld  SCN TIM:%6d  DLY TIM:%6d  SPG MOD:%6d",
                  par<PAR_SPG_FWD_MTR_DLY>(), par<PAR_SPG_REV_MTR_DLY>(), s[SPIGOT_STAT_SCAN_TIME], spigot_delay,
                  spigot_mode);
  format_string_n(line(), spigot_line_size, "CLNT PS:%6d  SPG POS:%6d  NEW POS:%6d", spigot_position, input(),
                  spigot_new_position);
  format_string_n(line(), spigot_line_size, "PRO CNT:%6ld  ERR CNT:%6ld  ALM CNT:%6ld", spigot_move_count,
                  spigot_error_count, spigot_alarm_count);
  return n;
}

void print_spigot_diagnostics() {
  char lines[spigot_line_count][spigot_line_size];
  const int16_t n = spigot_diagnostics_lines(lines);
  for (int16_t i = 0; i < n; ++i) {
    goto_text_cell(spigot_text_column, int16_t(spigot_text_row + i));
    put_text(lines[i]);
  }
}

void show_spigot_diagnostics() {
  compute_spigot_statistics();
  print_spigot_diagnostics();
}

void reset_spigot_words() {
  spigot_mode = SPIGOT_IDLE;
  spigot_direction = 0;
  spigot_timeout = 0;
  spigot_target = 0;
  spigot_delay = spigot_delay_left = 0;
  spigot_retries = 0;
  spigot_moved = 0;
  spigot_error_mark = 0;
  spigot_passed = 0;
  spigot_stop_countdown = 0;
  spigot_last_input = 0;
  for (int16_t i = 0; i < spigot_table_size; ++i) {
    spigot_fwd_high[i] = spigot_fwd_low[i] = spigot_rev_high[i] = spigot_rev_low[i] = 0;
    spigot_fwd_period[i] = spigot_rev_period[i] = spigot_fwd_duty[i] = spigot_rev_duty[i] = 0;
  }
  spigot_search_step = spigot_search_attempts = 0;
  spigot_search_timeout = spigot_on_timeout = spigot_off_timeout = 0;
  spigot_search_input = 0;
  spigot_move_kind = spigot_edges_position = spigot_edge_phase = spigot_edge_input = 0;
  spigot_measure_step = spigot_measure_attempts = spigot_measure_index = spigot_measure_taken = 0;
  spigot_measure_width = spigot_measure_timeout = spigot_measure_wait = 0;
  spigot_measure_input = spigot_measure_calibrating = 0;
}
