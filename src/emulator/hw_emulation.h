// The hardware-emulation thread: the 20 ms tick, the fixed emulated inputs and
// status bits, the motion-controller mailbox answered with emulated timing,
// the block executor steps while the mailbox is idle, and the restart of the
// CNC thread after it ended itself.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"

// Mailbox emulation state: 0 idle, 1 command taken, 2 waiting, 3 completing.
extern int32_t emulated_command_state;
extern uint64_t emulated_command_deadline;  // millisecond clock value a waiting command completes at
extern uint64_t next_tick_deadline;         // millisecond clock value of the next tick
// Inputs a test script holds (the `input` command), per bank: [0] input_word
// (inputs 1..32), [1] input_word_2 (33..64). Applied after the emulated
// pattern on every pass, so a held 0 also drops an input the pattern sets.
extern std::atomic<uint32_t> held_inputs_on[2];
extern std::atomic<uint32_t> held_inputs_off[2];

// Holds input n (1..64) at on (0 or 1) until held again; applied at once and
// on every later pass. False for a number outside 1..64.
bool hold_script_input(int16_t n, int16_t on);

// Once at thread start: the fixed inputs and status bits.
void init_hardware_emulation();
// The board's fixed input pattern, status words and bus reading, as every
// pass of the thread holds them.
void hold_emulated_inputs();
// One pass of the thread at millisecond clock value now (tests call it directly).
void hardware_emulation_pass(uint64_t now);
// True when the emulation has nothing to do before its next tick: no mailbox
// command and no queued block.
bool hardware_emulation_at_rest();
// The thread routine: passes until the host stops.
void run_hardware_emulation();
