// The position overlay of the distance to go. The scan reads the mailbox and
// the queue as the other threads left them; a torn read is corrected at the
// next pass.
#include "pages/position_overlay.h"

#include <cstdlib>
#include <cstring>

#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "executive/machine_services.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"

position_overlay_rec position_overlay_state;

namespace {

constexpr int16_t MAILBOX_END_OF_SEQUENCE = 0x20;  // flags bit of the mailbox's executing block
constexpr int16_t EXECUTOR_NO_OVERLAY = 0x02;      // executor flag: a machine-function sequence keeps it off

// Rate thresholds: whole part of x * 104038 / 60000 (17 for 10, 86 for 50).
constexpr uint32_t rate_threshold(uint32_t x) { return x * 104038u / 60000u; }

bool is_motion_block(const motion_block_rec& b) {
  return (b.code == 0 || b.code == 1 || b.code == 2 || b.code == 17 || b.code == 18) && b.letter != 'E';
}

// The rate word: the first word of the mailbox's argument block.
int32_t rate_word() { return controller_mailbox.param[0]; }

void scan_motion() {
  position_overlay_rec& s = position_overlay_state;
  // 1. Clear.
  std::memset(s.end_points, 0, sizeof s.end_points);
  std::memset(s.distances, 0, sizeof s.distances);
  std::memset(s.axis_codes, 0, sizeof s.axis_codes);
  s.grade = 3;
  // 2. The command waiting in the mailbox.
  uint32_t rate = 0;
  int32_t sequence = -1;
  bool scan_queue = true;
  const int16_t slot = controller_mailbox.block_slot;
  if (controller_mailbox.pending.load(std::memory_order_acquire) != 0 && slot >= 0 && slot < motion_queue_size &&
      is_motion_block(motion_queue[slot])) {
    for (int16_t a = 0; a < overlay_scan_axes; ++a) {
      if (controller_mailbox.axis_kind[a] == 0) continue;
      s.axis_codes[a] = controller_mailbox.axis_kind[a];
      s.end_points[a] = controller_mailbox.axis_value[a];
      if (uint32_t(rate_word()) > rate) rate = uint32_t(rate_word());
    }
    sequence = controller_mailbox.serial;
    if (controller_mailbox.block_flags & MAILBOX_END_OF_SEQUENCE) scan_queue = false;
  }
  // 3. The queued blocks of the same sequence, from the read index on.
  int16_t i = motion_queue_read_index.load(std::memory_order_acquire);
  for (int16_t n = 0; scan_queue && n < motion_queue_size; ++n) {
    if (i < 0 || i >= motion_queue_size || i == motion_queue_write_index) break;
    const motion_block_rec& b = motion_queue[i];
    if (sequence != -1 && b.serial != sequence) break;
    if (is_motion_block(b)) {
      for (int16_t a = 0; a < overlay_scan_axes; ++a) {
        if (b.kind[a] == 0) continue;
        const int32_t d = std::abs(distance_from_position(a, b.target[a]));
        if (d > s.distances[a]) {
          s.axis_codes[a] = b.kind[a];
          s.end_points[a] = b.target[a];
          s.distances[a] = d;
        }
      }
      if (uint32_t(rate_word()) > rate) rate = uint32_t(rate_word());
    }
    sequence = b.serial;
    if (b.flags & BLOCK_END_OF_SEQUENCE) break;
    i = int16_t(i + 1 == motion_queue_size ? 0 : i + 1);
  }
  // 4. Nothing of a sequence: grade 3 stands.
  if (sequence == -1) return;
  // 5. Grade by the move codes and the rate.
  bool arc_code = false, line_code = false;
  for (int16_t a = 0; a < overlay_scan_axes; ++a) {
    if (s.axis_codes[a] == 2) arc_code = true;
    if (s.axis_codes[a] >= 3 && s.axis_codes[a] <= 5) line_code = true;
  }
  if (arc_code) s.grade = 3;
  else if (line_code) s.grade = rate < rate_threshold(10) ? 1 : rate < rate_threshold(50) ? 2 : 3;
  else s.grade = 0;
}

}  // namespace

void update_position_overlay(int16_t off) {
  position_overlay_rec& s = position_overlay_state;
  // 1-2.
  s.active = 0;
  if (off != 0) return;
  std::memset(s.axis_codes, 0, sizeof s.axis_codes);
  // 3. Only while a program or MDI may run, and a manual function could act.
  if (operating_mode != MODE_MEM && operating_mode != MODE_MDI) return;
  if (manual_function_allowed() == 0) return;
  if (machine_function_busy != 0 && (controller_flags & EXECUTOR_NO_OVERLAY) == 0) {
    // 3.1 A machine-function sequence runs.
    if (block_executor_marked() == -1) s.active = 1;
    scan_motion();
  } else if (cycle_running != 0 && word_block_pending.load() == 0 && check_axis_faults() == 0 &&
             controller_device_command.load() == 0) {
    // 3.2 A program cycle moves through its blocks.
    s.active = 1;
    scan_motion();
  } else if (is_machine_busy() == 0 && hold_request == 0) {
    // 3.3 The machine stands idle: dashes.
    s.active = 1;
    s.grade = OVERLAY_GRADE_IDLE;
  }
}

void reset_position_overlay() {
  position_overlay_rec& s = position_overlay_state;
  std::memset(s.end_points, 0, sizeof s.end_points);
  std::memset(s.distances, 0, sizeof s.distances);
  std::memset(s.axis_codes, 0, sizeof s.axis_codes);
  s.active = 0;
}

int32_t is_position_overlay_active() { return position_overlay_state.active; }

int32_t get_position_overlay_grade() {
  const position_overlay_rec& s = position_overlay_state;
  return s.active > 0 && s.grade >= 1 && s.grade <= 4 ? s.grade : 0;
}

int16_t overlay_holds_axis(int16_t axis) {
  if (axis < 0 || axis >= config_axis_count) return 0;
  return position_overlay_state.active && position_overlay_state.axis_codes[axis] != 0 ? -1 : 0;
}

int32_t get_overlay_end_point(int16_t axis) {
  if (axis < 0 || axis >= config_axis_count) return 0;
  if (overlay_holds_axis(axis)) return position_overlay_state.end_points[axis];
  if (current_display == DISPLAY_GRAPHICS) return axis < 10 ? graphics_targets[axis] : 0;
  return axis < 10 ? axis_position_regs[axis][2].load(std::memory_order_relaxed) : 0;
}

void mask_position_digits(char* text, int16_t length) {
  for (int16_t i = 0; i < length && text[i]; ++i)
    if (text[i] != '.') text[i] = '-';
}

void reset_position_overlay_words() {
  std::memset(&position_overlay_state, 0, sizeof position_overlay_state);
}
