// The lathe's mailbox copy of a move record (emulation thread): the axis
// words except those of axes in state 20, the arc and thread values, the
// feed pair, the chuck check of rigid taps and the spindle check of a feed
// per revolution. The executor's hand-off (execute_next_block) calls it for
// every record that goes to the controller outside a restart scan.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/turret.h"

namespace {

constexpr int16_t lathe_axes = 9;                 // X Y Z A B C U V W
constexpr int16_t AXIS_B = 4, AXIS_C = 5;
constexpr int16_t OFFSET_X = 0, OFFSET_C = 5;     // elements of block_axis_offsets
constexpr int16_t KIND_C_BY_SPINDLE = 14;         // C positioned by the spindle
constexpr int16_t KIND_X_POLAR = 17;              // X of a polar (G112) move
constexpr int16_t MARK_SPINDLE_SYNC = 0x10;       // a spindle-synchronised feed (code 67 to the controller)
constexpr int16_t CODE_SPINDLE_SYNC = 67;
constexpr int16_t CODE_SPINDLE_POSITION = 194;

bool rigid_tap(int16_t c) { return c == 17 || c == 18 || c == 88 || c == 89; }

void copy_arc_values(controller_block_rec& cb, const motion_block_rec& b) {
  cb.i_value = b.centre_i;
  cb.j_value = b.centre_j;
  cb.c_start = b.c_start;
  cb.x_start = b.x_start;
  cb.x_offset = b.block_axis_offsets[OFFSET_X];
  cb.c_offset = b.block_axis_offsets[OFFSET_C];
}

}  // namespace

int16_t fill_mailbox(motion_block_rec& b) {
  controller_block_rec& cb = controller_block;
  controller_mailbox_rec& mb = controller_mailbox;
  int16_t c = b.code;
  // 3. The axis words; an axis in state 20 keeps out of the block.
  cb.code = c;
  mb.command = c;
  for (int16_t a = 0; a < 10; ++a) {
    mb.axis_kind[a] = 0;
    mb.axis_value[a] = 0;
  }
  for (int16_t a = 0; a < lathe_axes; ++a) {
    cb.word_kind[a] = 0;
    cb.target[a] = 0;
    if (axis_state_words[a].load() == AXIS_AUX_BUSY) continue;
    cb.word_kind[a] = b.kind[a];
    if (b.kind[a] == 0) continue;
    cb.target[a] = (a == AXIS_B && (common_switch_4() & LCS4_SIMPLE_TAILSTOCK)) ? 0 : b.target[a];
    mb.axis_kind[a] = b.kind[a];
    mb.axis_value[a] = cb.target[a];
  }
  // 4. Arc, thread and feed values.
  if (c == 2) {
    copy_arc_values(cb, b);
    cb.r_value = b.radius;
    cb.cos_value = b.cos;
    cb.sin_value = b.sin;
  } else if (c == 1) {
    if (b.marks & MARK_SPINDLE_SYNC) {
      c = CODE_SPINDLE_SYNC;
      cb.code = c;
      mb.command = c;
      cb.spindle_distance = b.spindle_distance;
      cb.r_value = b.radius;
    }
    if (b.kind[0] == KIND_X_POLAR) copy_arc_values(cb, b);
  }
  if (c == 1 || c == 2 || c == CODE_SPINDLE_SYNC) {
    cb.t_value = b.length_2;
    if (executor_inputs.dry_run.load()) {
      cb.feed[0] = b.spindle_feed_offset;
      cb.feed[1] = b.spindle_feed_ratio;
    } else {
      cb.feed[0] = b.feed;
      cb.feed[1] = b.feed_scale;
    }
    mb.centre_i = cb.i_value;
    mb.centre_j = cb.j_value;
    mb.radius = cb.r_value;
    mb.arc_cos = cb.cos_value;
    mb.arc_sin = cb.sin_value;
    mb.feed[0] = cb.feed[0];
    mb.feed[1] = cb.feed[1];
    mb.max_feed[0] = mb.max_feed[1] = 0;
  } else if (rigid_tap(c)) {
    cb.t_value = b.length_2;
    if (check_chuck_open_at_cycle_start() != 0) return MAILBOX_FILL_WAITS;
  }
  // 5. A feed per revolution needs the spindle at speed.
  if ((b.marks & MARK_FEED_PER_REV) && b.kind[AXIS_C] != KIND_C_BY_SPINDLE && !rigid_tap(b.code) &&
      b.code != CODE_SPINDLE_POSITION && spindle_at_speed() == 0)
    c = int16_t(-ALARM_SPINDLE_NOT_TURNING);
  cb.spindle_distance_2 = b.spindle_distance;
  cb.operation = c < 0 ? int16_t(0) : b.ready;
  feed_motion_active.store(c == 1 || c == 2 || c == CODE_SPINDLE_SYNC ? int16_t(1) : int16_t(0));
  rapid_motion_active.store(c == 0 ? int16_t(1) : int16_t(0));
  return c;
}

// A lathe record carries no overtravel permission word.
int32_t block_link_word(const motion_block_rec&) { return 0; }
