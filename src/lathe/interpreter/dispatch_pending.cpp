// Placeholders of the LATHE's non-modal dispatcher for the builders that
// later issues build. Nothing is queued, so that no program hangs on a code
// whose builder is missing.
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "executive/position_output.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

int16_t queue_rigid_tap_move(int16_t) {
  // PENDING: the rigid-tap builder of G195/G196 on a vertical turning centre (needs tap_feed_ratio). Nothing is
  // queued: the spindle is not driven as a tap.
  return 0;
}

int16_t queue_live_tool_tap_move(int16_t) {
  // PENDING: the live-tool tap builder of G195/G196 (needs tap_feed_ratio). Nothing is queued.
  return 0;
}
