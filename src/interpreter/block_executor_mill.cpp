// The MILL mailbox copy of a move record (emulation thread): the axis words,
// the arc words and the feed pair (the jog handle's pair while the handle
// controls the rate) with the maximum feed pair; the record's overtravel
// permission word; and the MILL run-time words by their letter (CNC thread).
#include "executive/controller_mailbox.h"
#include "interpreter/block_executor.h"
#include "executive/controller_registers.h"
#include "executive/home_actions.h"
#include "executive/machine_services.h"
#include "executive/machine_parameters.h"
#include "executive/discrete_io.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t CODE_RAPID_AS_FEED = 218;

bool is_motion_code(int16_t code) { return code < 10 || code == 85 || code == 86 || code == CODE_RAPID_AS_FEED; }

void fill_mailbox_feeds(controller_mailbox_rec& mb, const motion_block_rec& r) {
  mb.max_feed[0] = r.max_feed[0];
  mb.max_feed[1] = r.max_feed[1];
  if (executor_inputs.handle_feed.load()) {
    mb.feed[0] = r.handle_feed[0];
    mb.feed[1] = r.handle_feed[1];
  } else {
    mb.feed[0] = r.feed;
    mb.feed[1] = r.feed_limit;
  }
}

}  // namespace

int16_t fill_mailbox(motion_block_rec& r) {
  controller_mailbox_rec& mb = controller_mailbox;
  mb.command = r.code;
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  for (int16_t a = 0; a < 10; ++a) {
    mb.axis_kind[a] = 0;
    mb.axis_value[a] = 0;
    if (a == 5) continue;  // the C slot is not the queue's
    if (a >= 6 && (!board2 || axis_disabled(a))) continue;
    if (axis_state_words[a].load() == AXIS_OUT_OF_PROGRAM) continue;
    mb.axis_kind[a] = r.kind[a];
    if (r.kind[a] != 0) mb.axis_value[a] = r.target[a];
  }
  const int16_t c = r.code;
  if (c == 1 || c == 2 || c == 85 || c == 86 || c == CODE_RAPID_AS_FEED) {
    rapid_as_feed_active.store(c == CODE_RAPID_AS_FEED ? int16_t(-1) : int16_t(0));
    if (c == 2 || c == 86) {
      mb.centre_i = r.centre_i;
      mb.centre_j = r.centre_j;
      mb.radius = r.radius;
      mb.arc_cos = r.cos;
      mb.arc_sin = r.sin;
    }
    mb.path_length = r.length_2;
    fill_mailbox_feeds(mb, r);
  } else if (c == 17 || c == 18) {
    mb.path_length = r.length_2;
    mb.aux_word = int16_t(r.centre_j);
  }
  feed_motion_active.store(c != 0 && is_motion_code(c) ? int16_t(1) : int16_t(0));
  rapid_motion_active.store(c == 0 ? int16_t(1) : int16_t(0));
  return c;
}

int32_t block_link_word(const motion_block_rec& r) { return r.flags_3; }

void execute_queued_word() {
  motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
  switch (r.letter) {
    case 'B': execute_aux_axis_block(); break;
    case 'G': execute_queued_gcode(r.code); break;
    case 'H': execute_home_block(); break;
    case 'J': execute_jog_block(); break;
    case 'M': execute_m_block(r.code); break;
    case 'P': post_controller_dwell(r.value); break;
    case 'S': execute_spindle_speed_block(); break;
    case 'T': execute_device_block(r.value); break;
    case 't':
      if (tool_changer_type() == 9) set_tool_in_spindle(int16_t(r.value));
      else post_tool_change(int16_t(r.value));
      break;
    // The graphics run's sync point: no queue builder of this control makes a
    // 'Z' record and no step waits on such a point, so it has nothing to clear.
    case 'Z': break;
    case 'd': sync_marker_wait.store(0); break;
    default: break;
  }
}

