// The lathe's machine-state queries and zeroing services (CNC thread): busy
// and in motion, the axes zeroed, and the GRID data-line command that takes
// an axis's grid offset from where it stands. The busy tests read the queue
// indices and counters that the executor advances on the hardware-emulation
// thread; a value one step old only delays an answer by a pass.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_control.h"
#include "interpreter/skip_moves.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t EXECUTOR_AT_SINGLE_BLOCK_STOP = 2;
constexpr int16_t KIND_STEPS_PER_REV = 11;
constexpr int16_t zeroed_axes = 10;  // the axes with a zeroed flag (axes 10 and 11 have none on this control)
// Letters of the NO ZERO report by axis number (axes 10 and 11 show none).
constexpr char axis_letters[] = "XYZABCUVWS ";

// The shared tests of is_machine_busy and is_machine_in_motion, in their order.
int16_t busy_test(bool count_at_single_block_stop) {
  if (controller_mailbox.busy.load(std::memory_order_acquire)) return -1;
  if (machine_ready.load() == 0) return 0;  // no motion controller answers
  if (motion_queue_read_index.load(std::memory_order_acquire) != main_loop_read_index) return -1;
  if (manual_motion_set_up()) return 0;     // the controller stands in manual motion, idle for a program
  if (machine_function_busy) return -1;     // a device sequence waits
  return queued_work_pending(count_at_single_block_stop) ? -1 : 0;
}

// GRID words of the data line: axis 0..11, -1 X and Z.
struct grid_word {
  const char* text;
  int16_t axis;
};
constexpr grid_word grid_words[] = {
    {"GRID X", 0}, {"GRID Y", 1}, {"GRID Z", 2}, {"GRID A", 3},  {"GRID B", 4},  {"GRID C", 5},
    {"GRID U", 6}, {"GRID V", 7}, {"GRID W", 8}, {"GRID S", 9}, {"GRID T", 10}, {"GRID R", 11},
};
constexpr size_t grid_word_length = 6;  // characters compared

// A new GRID OFFSET for axis from where it stands; false when the axis is
// not in use or not zeroed. The axis must then be zeroed again.
bool set_grid_from_position(int16_t axis) {
  if (axis < 0 || axis >= zeroed_axes) return false;
  const std::atomic<int16_t>& zeroed = axis_zeroed[axis];
  if (axis_disabled(axis) || zeroed.load() != -1) return false;
  const int16_t slot = int16_t(KIND_GRID_OFFSET * parameter_axis_count + axis);
  const int32_t old = get_parameter(slot);
  param_change_numbers[alarm_history_index] = int16_t(parameter_numbers[slot]);
  param_change_old_values[alarm_history_index] = old;
  record_alarm_history(HISTORY_PARAMETER_CHANGED);
  const int64_t position = axis_command_position[axis].load(std::memory_order_relaxed);
  int64_t value;
  if (axis_switches(axis) & LSW_ROTARY_AXIS)
    value = position + old - get_axis_parameter(KIND_STEPS_PER_REV, axis) / 2;
  else
    value = position + old - int64_t(2) * get_axis_parameter(KIND_RATIO, axis) * 10 / 254;
  set_parameter(slot, int32_t(value));
  axis_zeroed[axis].store(0);
  return true;
}

}  // namespace

int16_t is_machine_busy() { return busy_test(true); }
int16_t is_machine_in_motion() { return busy_test(false); }

int16_t all_axes_zeroed() {
  for (int16_t axis = 0; axis < zeroed_axes; ++axis)
    if (!axis_disabled(axis) && axis_zeroed[axis].load() == 0) return 0;
  return 1;
}

int16_t require_axes_zeroed() {
  static_assert(zeroed_axes == 10, "report_unzeroed_axis checks ten axes");
  return report_unzeroed_axis(axis_letters);
}

void clear_axes_zeroed() {
  for (int16_t axis = 0; axis < zeroed_axes; ++axis) axis_zeroed[axis].store(axis_disabled(axis) ? -1 : 0);
  for (auto& p : skip_positions) p = 0;
  if (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) axis_zeroed[AXIS_B].store(-1);  // a simple tailstock has no home
}

void apply_grid_offset_command(const char* line) {
  int16_t axis = -2;
  for (const grid_word& w : grid_words)
    if (std::strncmp(line, w.text, grid_word_length) == 0) {
      axis = w.axis;
      break;
    }
  if (axis == -2 && std::strcmp(line, "GRID") == 0) axis = -1;
  if (axis == -2) {
    show_message(get_message_text(MESSAGE_NOT_AVAILABLE), 0);
  } else {
    bool set = false;
    if (axis == -1) {
      set = set_grid_from_position(AXIS_X);
      set = set_grid_from_position(AXIS_Z) || set;
    } else {
      set = set_grid_from_position(axis);
    }
    show_message(get_message_text(set ? MESSAGE_GRID_OFFSET_DONE : MESSAGE_NO_ZERO), 0);
  }
  clear_input_line();
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
}
