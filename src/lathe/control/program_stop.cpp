// The lathe's service of the interpreter's stop and end codes (M00/M01 waits,
// M02/M30, the end of the program text, a read-time alarm), the count of
// machine work still under way that a program end waits for, and the
// position resync after a stop at the end of a profile pass. CNC thread,
// called by the block interpreter service while the mailbox is idle.
#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"
#include "lathe/control/run_time_blocks.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"

namespace {

constexpr int16_t jogged_axis_words = 9;      // X Y Z A B U V W T
constexpr int16_t spindle_command_busy = 0x40;

bool second_board() { return second_board_present.load(std::memory_order_relaxed) != 0; }

// The axes the control positions: X..B, and U..T with the second board.
bool positioned_axis(int16_t axis) { return axis <= AXIS_B || (axis > AXIS_C && second_board()); }

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

int16_t count_pending_axis_work() {
  int16_t n = 0;
  // Jogs, an auxiliary-axis jog, and spindle commands still running.
  for (int16_t a = 0; a < jogged_axis_words; ++a)
    if (axis_jog_states[a] != 0) ++n;
  if (aux_jog_letter != 0) ++n;
  if (spindle_command_word & spindle_command_busy) ++n;
  if (spindle_drive_busy != 0) ++n;
  if (aux_axis_count > 0 && axis_state_words[AXIS_U].load() == AXIS_AUX_BUSY) ++n;
  // Axes whose following error is still beyond their in-position limit.
  for (int16_t a = 0; a < 10; ++a) {
    if (!positioned_axis(a) || axis_disabled(a)) continue;
    if (axis_state_words[a].load() == AXIS_AUX_BUSY) continue;
    const int32_t error = units_to_counts(axis_targets[a], a) - axis_position_regs[a][0].load();
    if (absolute(error) > get_axis_parameter(KIND_IN_POSITION_LIMIT, a)) ++n;
  }
  return n;
}

void resync_positions_after_stop() {
  // Only after the return from a profile pass, once the controller is idle:
  // the cycle goes on from where the machine stands.
  if (profile_pass_code >= 0 || controller_mailbox.pending.load(std::memory_order_acquire)) return;
  const bool simulating = current_display == DISPLAY_GRAPHICS &&
                          (operating_mode == MODE_MEM || operating_mode == MODE_MDI);
  for (int16_t a = 0; a < 10; ++a) {
    if (!positioned_axis(a)) continue;
    if (simulating) {
      take_graphics_position_as_target(a);
      continue;
    }
    const int32_t here = axis_position_regs[a][0].load(std::memory_order_relaxed);
    axis_position_regs[a][2].store(here, std::memory_order_relaxed);
    axis_targets[a] = counts_to_units(here, a);
    set_axis_position_copies(a, axis_targets[a]);
  }
}

// The stop-code service is common (serve_pending_stop); its LATHE steps are
// count_pending_axis_work and end_program_reset.
void handle_program_stop_code() { serve_pending_stop(); }
