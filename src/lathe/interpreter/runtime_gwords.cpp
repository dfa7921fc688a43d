// The LATHE's run-time G words: G102 sends the commanded end points of the
// axes its block names over RS-232, G152 copies its block's axis values into
// the common work-offset row, and the auxiliary-axis word test that G28
// asks. G102 and G152 run where the executor reaches their block; the test
// runs on the CNC thread while the block is interpreted.
#include <atomic>

#include "executive/controller_registers.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

constexpr char axis_letters[offset_term_axes] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
constexpr int16_t aux_axis_table_size = int16_t(sizeof(aux_axis_letters) / sizeof(aux_axis_letters[0]));

const motion_block_rec& block_at_read_index() {
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
}

}  // namespace

void send_lathe_axis_position(int16_t axis, char letter) {
  const int32_t end_point = axis_position_regs[axis][2].load(std::memory_order_relaxed);
  int32_t value = 0;
  if (axis == AXIS_X || axis == AXIS_Z) {
    // X and Z in tenths with the offset, then back to the axis unit (toward zero).
    value = (counts_to_tenth_units(end_point, axis) + work_offsets_in_effect[axis] * 10) / 10;
  } else {
    value = counts_to_units(end_point, axis) + work_offsets_in_effect[axis];
  }
  value = scale_for_diameter(value, axis, 0);
  // The inch class of the letter, or its metric class (letter + 32) when metric.
  const int16_t code = int16_t(get_setting(SETTING_DIMENSIONING) == 1 ? letter + 32 : letter);
  char word[24];
  format_address_value(word, value, code, -1);
  send_serial_text(word);
  if (get_setting(SETTING_ADD_SPACES_RS232_OUT)) send_serial_text(" ");
}

void apply_g102_output() {
  const motion_block_rec& r = block_at_read_index();
  for (int16_t a = 0; a < offset_term_axes; ++a)
    if (r.kind[a] != 0) send_lathe_axis_position(a, axis_letters[a]);
  send_end_of_block();
}

void apply_g52_shift_copy() {
  const motion_block_rec& r = block_at_read_index();
  bool taken = false;
  for (int16_t a = 0; a < offset_term_axes; ++a) {
    if (r.kind[a] == 0) continue;
    work_offset_table[0][a] = r.target[a] * work_offset_factor(a);
    taken = true;
  }
  if (taken) renew_offset_check_word();
  select_work_offset_row(int16_t(r.feed));
}

int16_t lathe_aux_axis_word_test() {
  const int32_t count = get_setting(SETTING_AUX_AXIS_NUMBER);
  for (int16_t i = 0; i < count && i < aux_axis_table_size; ++i)
    if (block_word_counts[letter_slot(aux_axis_letters[i])] > 0) return -1;
  return 0;
}
