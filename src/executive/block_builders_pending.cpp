// Stand-ins for the block builders until the motion queue is built.
#include "executive/block_builders.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_state.h"

int16_t special_block_slot = -1;

// Waits for the controller to finish its command, at most 250 ticks.
static void wait_mailbox_free() {
  int32_t t0 = tick_count.load();
  while (controller_mailbox.pending.load(std::memory_order_acquire) && tick_count.load() - t0 < 250)
    wait_pause_hw();
}

// PENDING: queue an H block for execute_home_block; until the motion queue
// exists the home command is posted at once, one command at a time.
void queue_home_axes_block(int32_t mask) {
  for (int axis = 0; axis < 10; ++axis)
    if (mask & (1 << axis)) axis_zeroed[axis].store(0);
  wait_mailbox_free();
  post_home_axes(mask);
}
// PENDING: queue a P block (0..999999 ms); until then the dwell is not queued.
int16_t queue_dwell_block(int32_t ms) { return (ms < 0 || ms > 999999) ? 324 : 0; }

// PENDING: queue the 'T' command 180 (device code 10158) while the pending flag is set, or after a
// drilling rapid in G96; until the synchronisation flag exists nothing is pending.
int16_t flush_pending_sync_block() { return 0; }

// PENDING: a non-zero feed first flushes the synchronisation block; the 'B' record carries
// target, kind and feed of the auxiliary axis for its run-time word.
void queue_axis_move_block(int32_t, int16_t, int16_t, int32_t) {}

void reset_block_builder_words() {
  special_block_slot = -1;
}
