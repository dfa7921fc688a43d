// The display task: the screen pass of every main-loop pass (skipped while a
// fast program run needs the time, with the key of a skipped pass held
// over) and two small tests. Runs on the CNC thread.
#include "screen/display_task.h"

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "screen/graphics_driver.h"
#include "executive/devices/beacon.h"
#include "pages/position_services.h"
#include "pages/operator_pages.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "interpreter/read_ahead.h"

int16_t deferred_display_key;
int16_t shown_display = -1;
int32_t display_time;

namespace {

// Blocks ready for the controller at or below which a run needs the time:
// the LATHE's shorter queue gives way at 25.
constexpr int32_t fast_run_queue_limit = is_mill ? 80 : 25;
constexpr int16_t display_update_fast_bits = 0x3C;
constexpr int16_t executor_waits_for_start = 131;

}  // namespace

void run_display_task() {
  // 1. a fast program run keeps the time: no screen pass, the key is held over
  if (cycle_running && rdyq <= fast_run_queue_limit && !(display_update_mask & display_update_fast_bits) &&
      execution_state == 0 && read_ahead_running && sync_marker_wait != executor_waits_for_start) {
    if (current_key) deferred_display_key = current_key;
    return;
  }
  // 2. a held key reaches the pages and the rest of this pass
  if (deferred_display_key != 0 && current_key == 0) {
    current_key = deferred_display_key;
    deferred_display_key = -1;
  }
  // 3. leaving a display
  if (current_display != shown_display) {
    if (shown_display == DISPLAY_GRAPHICS) reset_program_execution();
    reset_overlay_saves();
  }
  // 4.
  if (alarm_count) set_beacon_state(3);
  // 5-6.
  run_screen_pass();
  // The LATHE has no rotary brake to show.
  if constexpr (is_mill) update_rotary_unclamp_indicator();
  // 7.
  deferred_display_key = 0;
  display_time = tick_count.load(std::memory_order_relaxed);
  clear_display_update_bit(5);
  shown_display = current_display;
  shown_program_view_kind = program_view_kind;
}

int16_t is_calculator_display() { return current_display == DISPLAY_HELP ? -1 : 0; }

int16_t tick_bits_set(int32_t mask) { return (tick_count.load(std::memory_order_relaxed) & mask) ? 1 : 0; }

void reset_display_task_words() {
  deferred_display_key = 0;
  shown_display = -1;
  display_time = 0;
}
