// The hardware-emulation thread: the 20 ms tick, the fixed emulated inputs and
// status bits, the motion-controller mailbox answered with emulated timing,
// the block executor steps while the mailbox is idle, and the restart of the
// CNC thread after it ended itself.
#pragma once
#include <cstdint>

#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"

// Mailbox emulation state: 0 idle, 1 command taken, 2 waiting, 3 completing.
extern int32_t emulated_command_state;
extern uint64_t emulated_command_deadline;  // millisecond clock value a waiting command completes at
extern uint64_t next_tick_deadline;         // millisecond clock value of the next tick

// Once at thread start: the fixed inputs and status bits.
void init_hardware_emulation();
// One pass of the thread at millisecond clock value now (tests call it directly).
void hardware_emulation_pass(uint64_t now);
// True when the emulation has nothing to do before its next tick: no mailbox
// command and no queued block.
bool hardware_emulation_at_rest();
// The thread routine: passes until the host stops.
void run_hardware_emulation();
