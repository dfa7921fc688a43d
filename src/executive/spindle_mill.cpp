// The MILL's spindle stop blocks (the lathe's form is in
// src/lathe/control/command_blocks.cpp). CNC thread.
#include "executive/block_builders.h"
#include "executive/io_numbers.h"
#include "executive/spindle.h"

void queue_spindle_stop() {
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  queue_spindle_check_block();
  spindle_direction = 0;
}
