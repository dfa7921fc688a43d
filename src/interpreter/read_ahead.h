// The block read-ahead: walks the running program block by block and turns
// each block into motion-queue records ahead of their execution. A small step
// machine that the main loop steps once a pass: it never blocks, and whatever
// must be waited for (queue room, a tool changer, a sync point, more DNC
// text, a device-file read) is tried again on a later pass. It also serves
// the interpreter's pending stop (PROGRAM END, alarms found while reading)
// and the sync points, which the block executor calls. Runs on the CNC
// thread; sync_marker_wait is also written by the block executor on the
// hardware-emulation thread.
#pragma once
#include <atomic>
#include <cstdint>

// Pending stop codes with a meaning of their own.
inline constexpr int16_t STOP_NORMAL = 301;       // M02 and M30
inline constexpr int16_t STOP_PROGRAM_END = 312;  // the end of the program text
inline constexpr int16_t STOP_DEVICE_READ = 241;  // a device file could not be read

// Steps of read_ahead_state.
inline constexpr int16_t READ_BLOCK = 1;    // read and parse the next block
inline constexpr int16_t READ_RESTART = 2;  // the repositioning of a program restart
inline constexpr int16_t READ_INTERPRET = 3;  // interpret the block over as many passes as it needs
inline constexpr int16_t READ_NEXT = 4;     // in DNC mode: wait for the next block's text

// --- state ---
extern int16_t read_ahead_running;   // 1 while the read-ahead runs; cycle start sets it, stops clear it
extern int16_t read_ahead_state;     // READ_BLOCK .. READ_NEXT
extern int16_t multistep_code_state; // 0 the block is done; 1..9 while its codes take several passes
extern int16_t pending_stop_code;    // 0 none, 301, 312, negative a queued alarm, else an alarm (below 100: 300 + n)
extern int16_t repeat_counts[21];    // per nesting depth: repetitions left of the current block
extern int32_t restart_block_position;  // position of the block a program restart scans to
extern int16_t restart_mode;         // 0 normal, -2 a restart scan runs, -1 the restart block reached
extern std::atomic<int16_t> sync_marker_wait;  // >0 the read-ahead waits; the executor negates it at the marker
extern uint16_t lookahead_limit;     // most program blocks queued ahead (G103 P), 0 no limit
extern int32_t run_position;         // program-memory position of the next block to read
extern int16_t run_program_index;    // directory index of the program the run continues in
extern int32_t last_block_position;  // position of the block the read-ahead left last
extern int32_t measured_positions[5];         // X..B as the last sync point measured them (units, probe offsets in)
extern int32_t probe_reference_positions[5];  // X..B measured positions that a later G136 subtracts (M75 stores them)
extern int32_t probe_skip_reference[5];       // X..B skip positions that a later G35 measures from (M75 stores them)

// --- the read-ahead's steps ---
void run_read_ahead();            // one step
void advance_to_next_block();     // the block's repeats, then the position of the next block
int16_t position_for_restart();   // the next state (stays READ_RESTART while the queue lacks room)
// 0 when the block is complete and its end marked; -1 while it needs more
// passes, is stopped, or the queue lacks room.
int16_t continue_multistep_code();
// Queues the end record of a block that queued nothing of its own: END, or
// the stop record (flags -1) while a stop other than the plain program end is pending.
void commit_end_record();

// --- served for the block executor ---
void serve_pending_stop();        // the pending stop once the queue before it has drained
int16_t stop_code_alarm(int16_t code);  // the alarm of a stop code: codes below 100 stand for 300 + code
int16_t count_unsettled_axes();   // axes still moving or outside their in-position limit
void finish_sync_point();         // positions (and measuring results) taken over at a sync point
// 2 the block holds I, J, K or R; 1 it holds an axis word (X Y Z A B, LATHE also C); else 0.
int16_t classify_block_words();
// -1 while the executor's wait count is below 5 or the next slot to preprocess
// is the one compensation holds back; else 0.
int16_t executor_marker_reached();

// Puts the read-ahead's state back (the motion-queue reset calls it).
void reset_read_ahead_state();

// Puts this area's RAM words back to their values at program start.
void reset_read_ahead_words();
