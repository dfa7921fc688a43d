// The read-ahead's words: where the running program is read, what stops the
// reading, block repeats and synchronisation waits. The stepping itself is in
// execution.h. Runs on the CNC thread; sync_marker_wait is also written by the
// block executor on the hardware-emulation thread.
#pragma once
#include <atomic>
#include <cstdint>

// Pending stop codes with a meaning of their own.
inline constexpr int16_t STOP_NORMAL = 301;       // M02 and M30
inline constexpr int16_t STOP_PROGRAM_END = 312;  // the end of the program text
inline constexpr int16_t STOP_DEVICE_READ = 241;  // a device file could not be read

// --- state ---
extern int16_t read_ahead_running;   // 1 while the read-ahead runs
extern int16_t read_ahead_state;     // 1..4, the read-ahead's step
extern int16_t pending_stop_code;    // 0 none, 301, 312, negative queued alarm, else an alarm number
extern int16_t repeat_counts[21];    // per nesting depth: repetitions left of the current block
extern int32_t restart_block_position;  // position of the block a program restart scans to
extern std::atomic<int16_t> sync_marker_wait;  // >0 the read-ahead waits; the executor negates it at the marker
extern int32_t run_position;         // program-memory position of the next block to read
extern int16_t run_program_index;    // directory index of the program the run continues in

// Puts the read-ahead's state back (the motion-queue reset calls it).
void reset_read_ahead_state();

// Puts this area's RAM words back to their values at program start.
void reset_read_ahead_words();
