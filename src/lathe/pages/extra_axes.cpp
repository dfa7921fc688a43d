// The lathe's extra-axis sub-display, analog outputs and auxiliary-axis moves.
#include "lathe/pages/extra_axes.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "pages/position_services.h"
#include "pages/position_subpages.h"
#include "screen/graphics_driver.h"

namespace {

constexpr int16_t rows_per_axis = 3;
constexpr int16_t first_row = 2;
constexpr int16_t text_column = 2;
constexpr int16_t unit_column = 39;
constexpr int16_t KIND_MACHINE_SIDE = 2;  // word_kind of a machine-side target
// Letters of the extra axes 5 to 11: C, U, V, W, Sp, Tt, Ss.
constexpr char extra_axis_letters[last_extra_axis - first_extra_axis + 2] = "CUVWSTS";
// The order matters: queue_aux_axes_move and home_aux_axes pair entry i here with entry i of their
// own U, V, W arrays.
constexpr int16_t aux_axes[3] = {AXIS_U, AXIS_V, AXIS_W};

bool axis_shown(int16_t axis) { return (axis_switches(axis) & (SW_DISABLED | SW_INVIS_AXIS)) == 0; }

}  // namespace

int16_t draw_extra_axis_positions(int16_t kind) {
  // The kind after SUBPAGE_AUX_FIRST gives system 0, the next one system 1 and so on;
  // SUBPAGE_AUX_FIRST and lower kinds show the distance to go.
  const int16_t system = kind <= SUBPAGE_AUX_FIRST ? int16_t(POS_DIST_TO_GO) : int16_t(kind - SUBPAGE_AUX_FIRST - 1);
  const int32_t tick = tick_count.load(std::memory_order_relaxed);
  int16_t drawn = 0;
  for (int16_t axis = first_extra_axis; axis <= last_extra_axis; ++axis) {
    if (!axis_shown(axis)) continue;
    char units[8] = {};
    const bool three_decimals = get_axis_unit_label(units, axis) == 1;
    // The jog axis blinks: a blank while bits 3 and 4 of the tick are both 0.
    const bool blank = operating_mode == MODE_JOG && axis == jog_axis && (tick & 0x18) == 0;
    // Only the letter is blanked, for 8 of every 32 ticks; the position beside it stays visible.
    const char name[3] = {blank ? ' ' : extra_axis_letters[axis - first_extra_axis], ' ', 0};
    char text[48];
    format_large_value(text, name, get_lathe_axis_display_position(0, system, axis), !three_decimals, false);
    // Rows follow the count of axes drawn, not the axis number, so a hidden axis leaves no gap:
    // the third one shown starts at row 2 + 2 * 3 = 8.
    const int16_t row = int16_t(first_row + drawn * rows_per_axis);
    goto_text_cell(text_column, row);
    put_text_large(text);
    goto_text_cell(unit_column, int16_t(row + 1));
    put_text(units);
    ++drawn;
  }
  return drawn;
}

void set_analog_output(int16_t channel, int32_t value, int16_t on) {
  if (channel == 1) {
    if (on) write_analog_output_a_hw(value);
    else clear_analog_output_a_hw();
  } else if (channel == 2) {
    if (on) write_analog_output_b_hw(value);
    else clear_analog_output_b_hw();
  }
}

void queue_aux_axes_move(int32_t u, int32_t v, int32_t w) {
  // The block is built in place at the write index and handed over only by commit_motion_block at
  // the end.
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;  // rapid
  const int32_t targets[3] = {u, v, w};
  bool moves = false;
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t axis = aux_axes[i];
    // -1 is the accepting answer; a refused axis keeps its old axis_targets entry.
    if (axis_selectable(axis) != -1) continue;
    r.kind[axis] = KIND_MACHINE_SIDE;
    r.target[axis] = targets[i];
    // Updated when the move is queued, not when it ends, so a later home_aux_axes starts from the
    // last queued target.
    axis_targets[axis] = targets[i];
    moves = true;
  }
  // A machine without a selectable U, V or W gets no empty rapid: the slot is left cleared.
  if (moves) commit_motion_block();
}

void home_aux_axes() {
  int32_t first[3];
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t axis = aux_axes[i];
    // A delayed axis is given its present target again and so does not move. With only U delayed
    // and its target at 5000, the two moves are (5000, 0, 0) and (0, 0, 0).
    first[i] = (axis_switches_2(axis) & SW2_DELAY_AXIS_0) ? axis_targets[axis] : 0;
  }
  queue_aux_axes_move(first[0], first[1], first[2]);
  queue_aux_axes_move(0, 0, 0);
}
