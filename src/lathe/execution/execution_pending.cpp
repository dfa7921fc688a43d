// Placeholders of lathe program execution (subsystem 13) for what its later
// issues build. Each keeps the LATHE running as it does on the common
// interpreter until then.
#include "emulator/hw_hooks.h"
#include "executive/travel_limits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/move_feed.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/machine_state_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/execution/tool_words.h"
#include "interpreter/motion_queue.h"

void post_pending_monitor_alarms() {
  // PENDING: the alarms the lathe supervision monitors leave pending (the issue "Lathe program run: block layer,
  // motion-group step, block preparation and the LATHE motion trace"). Nothing yet: the monitors that run now post
  // their alarms themselves.
}

void post_deferred_axis_alarms() {
  // PENDING: the per-axis alarms deferred for 50 ticks (the issue "Lathe program run: block layer, motion-group
  // step, block preparation and the LATHE motion trace"). Nothing yet: nothing defers an axis alarm now.
}
