// The MILL record's feed words on their way to the controller: the feed pair
// (the jog handle's pair while the handle controls the rate), the maximum
// feed pair and the overtravel permission word (emulation thread), and the
// MILL run-time words by their letter (CNC thread).
#include "executive/controller_mailbox.h"
#include "interpreter/block_executor.h"
#include "executive/home_actions.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "toolchanger/tool_changer.h"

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

