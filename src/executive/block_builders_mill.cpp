// The MILL bodies of the builders the lathe gives its own forms of
// (src/lathe/control/command_blocks.cpp): the output block, the spindle
// speed block, the auxiliary-axis move and the jog block. CNC thread.
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"

namespace {

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

}  // namespace

void queue_mcode_block(int16_t output, int16_t state) {
  builder_word_block('M', int32_t(output) * 256 + state);
  commit_motion_block();
}

void queue_spindle_speed_block(int32_t speed, int16_t) {
  // The limit may queue its own special block first; this record follows it.
  const int32_t limited = limit_spindle_speed(speed);
  builder_word_block('S', limited);
  commit_motion_block();
}

int16_t queue_axis_move_block(int32_t target, int16_t gcode, int16_t axis, int32_t feed) {
  if (feed != 0) flush_pending_sync_block();
  // Feeds are kept in 0.1 inch/min or whole mm/min; the carousel of changer
  // type 2 without the second board always takes the inch form.
  const bool carousel = axis == 3 && tool_changer_type() == 2 && !board2();
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  motion_block_rec& r = builder_record(false);
  r.letter = 'B';
  r.code = INTERNAL_WORD_CODE;
  r.value = target;
  r.kind[AXIS_A] = gcode;
  r.target[AXIS_A] = axis;
  block_parameter_c(r) = (metric && !carousel) ? feed : feed / 10;
  commit_motion_block();
  return 0;
}

void queue_axis_jog_block(int16_t axis) {
  motion_block_rec& r = builder_word_block('J', axis);
  if (axis >= 0 && axis <= 4)
    r.target[axis] = axis_targets[axis];
  else if (axis >= 6 && axis <= 9 && board2() && !axis_disabled(axis))
    r.target[axis] = axis_targets[axis];
  commit_motion_block();
}
