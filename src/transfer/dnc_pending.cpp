// Stand-in for the DNC ring until the DNC ring is built.
#include "transfer/dnc.h"

#include "executive/key_codes.h"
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

void reset_dnc_words() {
  dnc_ring_start = 0;
  dnc_state = 0;
  dnc_block_wait = 0;
  dnc_write_position = 0;
}
