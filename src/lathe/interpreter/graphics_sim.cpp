// The lathe's simulated motion blocks: the targets of the block at the read
// index with the graphics offsets of the tool, the rapid as the dog-leg the
// machine runs (every moving axis at the same speed until the nearest
// arrives), feeds and arcs with the spindle rule of feed per revolution, the
// rigid tap down and back, and the spindle in use. CNC thread.
#include "lathe/interpreter/graphics_sim.h"

#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/execution/machine_state_functions.h"
#include "lathe/pages/graphics_plot.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t active_spindle_main = 1;
int32_t simulated_target[6];
int16_t graphics_m01_flag;
int16_t graphics_status_pending;

namespace {

constexpr int16_t CODE_RAPID = 0, CODE_FEED = 1, CODE_ARC = 2, CODE_TAP_1 = 17, CODE_TAP_2 = 18,
                  CODE_COMMAND = 100;
constexpr int16_t KIND_SPINDLE_C = 14;  // a C positioned by the spindle: no simulated C move

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

void say(int16_t n) { show_message(get_message_text(n), 0); }

// Every moving axis advances by the shortest distance left among them, in
// its own direction, until none has distance left; each corner is plotted.
void simulate_dog_leg_rapid() {
  int32_t end[6];
  for (int16_t a = 0; a < 6; ++a) end[a] = simulated_target[a];
  for (int16_t leg = 0; leg < 6; ++leg) {
    int32_t shortest = 0;
    for (int16_t a = 0; a < 6; ++a) {
      const int32_t d = std::abs(end[a] - graphics_positions[a]);
      if (d != 0 && (shortest == 0 || d < shortest)) shortest = d;
    }
    if (shortest == 0) break;
    for (int16_t a = 0; a < 6; ++a) {
      const int32_t d = end[a] - graphics_positions[a];
      simulated_target[a] = d == 0 ? graphics_positions[a] : graphics_positions[a] + (d > 0 ? shortest : -shortest);
    }
    plot_simulated_move(0, simulated_target);
    // A key or a stopped program ended the leg before its corner.
    bool reached = true;
    for (int16_t a = 0; a < 6; ++a)
      if (graphics_positions[a] != simulated_target[a]) reached = false;
    if (!reached) break;
  }
  for (int16_t a = 0; a < 6; ++a) simulated_target[a] = end[a];
  set_graphics_position(end);
}

// The tap: a feed to the hole's bottom, then back to the Z it started from
// with the spindle turning the other way (the marker turns back).
void simulate_rigid_tap(int32_t z_before) {
  plot_simulated_move(1, simulated_target);
  spindle_running_flag.store(int16_t(-spindle_running_flag.load()));
  simulated_target[AXIS_Z] = z_before;
  plot_simulated_move(1, simulated_target);
  spindle_running_flag.store(int16_t(-spindle_running_flag.load()));
}

}  // namespace

void simulate_motion_block() {
  motion_block_rec& r = read_record();
  if (restart_mode != 0) return;
  // 1. A command block carries its targets in counts.
  if (r.letter == 'T' && r.code == CODE_COMMAND)
    for (int16_t a = 0; a < 6; ++a)
      if (r.kind[a] != 0) r.target[a] = counts_to_units(r.target[a], int16_t(a));
  // 2. The block's targets (axis units here) with the tool's graphics offsets.
  int16_t moving = 0;
  for (int16_t a = 0; a < 6; ++a) {
    simulated_target[a] = graphics_positions[a];
    if (r.kind[a] == 0) continue;
    if (a == AXIS_C && r.kind[a] == KIND_SPINDLE_C) continue;
    simulated_target[a] = r.target[a];
    if (a == AXIS_X || a == AXIS_Z) simulated_target[a] += get_tool_axis_offset(a, 1);
    ++moving;
  }
  const int32_t z_before = graphics_positions[AXIS_Z];
  // 3. By the operation.
  switch (r.code) {
    case CODE_RAPID:
    case CODE_COMMAND:
      say(moving > 0 ? MESSAGE_RAPID : MESSAGE_EMPTY);
      simulate_dog_leg_rapid();
      break;
    case CODE_FEED:
      if (spindle_not_turning(r.marks) && r.kind[AXIS_C] != KIND_SPINDLE_C) {
        post_alarm(ALARM_SPINDLE_NOT_TURNING);
        break;
      }
      say(MESSAGE_LINEAR);
      plot_simulated_move(1, simulated_target);
      break;
    case CODE_ARC:
      if (spindle_not_turning(r.marks)) {
        post_alarm(ALARM_SPINDLE_NOT_TURNING);
        break;
      }
      say(MESSAGE_CIRCULAR);
      plot_simulated_arc();
      break;
    case CODE_TAP_1:
    case CODE_TAP_2:
      say(MESSAGE_RIGID_TAP);
      simulate_rigid_tap(z_before);
      break;
    default: say_subprogram_record(r.code); break;
  }
  // 4. Nothing is posted to the controller.
  prepare_controller_command(0);
}

// --- the spindle in use ---

void set_active_spindle(int16_t value) { active_spindle_main = value; }

int16_t spindle_not_turning(int16_t mode_flags) {
  if (!(mode_flags & MARK_FEED_PER_REV)) return 0;
  const int16_t direction = active_spindle_main != 0 ? spindle_running_flag.load() : sub_spindle_running_direction;
  return direction == 0 ? int16_t(-1) : int16_t(0);
}

void reset_graphics_sim_words() {
  active_spindle_main = 1;
  for (int32_t& t : simulated_target) t = 0;
  graphics_m01_flag = 0;
  graphics_status_pending = 0;
}
