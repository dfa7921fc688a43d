// Stand-in for the DNC ring until the DNC ring is built.
#include "transfer/dnc.h"

#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "interpreter/block_executor.h"
#include "transfer/disk_transfer.h"

int32_t dnc_ring_start;
// PENDING: the DNC receiver keeps these as the text arrives.
int16_t dnc_state;
int16_t dnc_block_wait;
int32_t dnc_write_position;

// PENDING: step back one block in the ring, across the wrap mark to the block
// before it, and within program memory before the ring.
int32_t previous_dnc_block(int32_t pos) { return pos; }

// PENDING: draw the received blocks from the block in execution. F3 before
// any DNC text arrived already starts DNC from the typed disk file.
void handle_dnc_display_key(int16_t key) {
  if (key == KFUN3 && dnc_state == 0) start_disk_dnc();
}
// PENDING: -1 while blocks arrived that the DNC display has not shown.
int16_t dnc_display_wants_redraw() { return 0; }

// --- graphics run key poll and help window (stand-ins) ---
int16_t dnc_help_window_open;

// PENDING: the DNC key poll of the graphics run: keys kept for the main loop
// or dropped with "WAIT..." / "LAST KEY ERASED" / "NO DNC PROG YET", the
// hold-to-run poll, the file slots closed on board type 4, the status line.
// Until then: a waiting key is taken; a run-ending key is queued again for
// the main loop (and is the pass's key, which the arc stepping looks at).
int16_t handle_dnc_key() {
  if (!key_waiting()) return 0;
  const int16_t key = pop_key_queue();
  if ((key >= KPROG && key <= KRESET) || key == KESTOP || key == KSET || key == KPOFF) {
    post_key(key, 0);
    current_key = key;
    return -1;
  }
  if (key == KHOLD) hold_request.store(-1);  // hold on
  if (key == KSTART) hold_request.store(0);
  return 0;
}

// PENDING: create and draw the 365 x 340 help window with the lines of the
// current help topic; 0 hides it.
void show_dnc_help_window(int16_t show) { dnc_help_window_open = show ? int16_t(-1) : int16_t(0); }

void reset_dnc_words() {
  dnc_help_window_open = 0;
  dnc_ring_start = 0;
  dnc_state = 0;
  dnc_block_wait = 0;
  dnc_write_position = 0;
}
