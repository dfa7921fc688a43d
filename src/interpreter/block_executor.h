// The block executor: takes the preprocessed records of the motion queue in
// order at the read index and hands motion to the controller mailbox, leaves
// run-time words (M, S, T, G10, work offsets, homes, jogs) to the main loop,
// handles execution-control and alarm records itself, and owns feed hold,
// single-block stops and the stop in position at a single-block point.
// step_block_executor and retire_word_block run on the hardware-emulation
// thread whenever the mailbox is idle; start_block_execution and
// service_block_interpreter run on the CNC thread. Every word both threads
// touch is an atomic; a run-time word is handed over through the pair
// word_block_pending / word_done_marker, each written by one side at a time.
// What the emulation thread reads of the CNC thread's state it reads from
// executor_inputs, which the CNC thread publishes once a pass. Owns nothing
// in battery-backed memory.
#pragma once
#include <atomic>
#include <cstdint>

#include "interpreter/motion_queue.h"

struct controller_mailbox_rec;

// Values of execution_state (positive values stop the stepping).
inline constexpr int16_t EXEC_RUNNING = 0;
inline constexpr int16_t EXEC_PROGRAM_STOP = 1;
inline constexpr int16_t EXEC_PROGRAM_END_M30 = 4;
inline constexpr int16_t EXEC_PROGRAM_END_M02 = 5;
inline constexpr int16_t EXEC_FEED_HOLD = 98;
inline constexpr int16_t EXEC_JOG_HALT = 99;
inline constexpr int16_t EXEC_ALARM_STOP = -99;
inline constexpr int16_t EXEC_QUEUE_END = -1;
inline constexpr int16_t EXEC_TRAVEL_ERROR = -2;

// Values of hold_request that have a meaning here.
inline constexpr int16_t HOLD_AT_SINGLE_BLOCK_POINT = -1;
inline constexpr int16_t HOLD_TOOL_OVERLOAD = -2;

// Values of executing_block_state.
inline constexpr int16_t EXECUTING_BLOCK_END = 1;
inline constexpr int16_t EXECUTING_SINGLE_BLOCK_END = 2;

// deferred_executor_event value of a hold entered inside the emulation step.
inline constexpr int16_t DEFERRED_HOLD = 1;

// --- words shared by the two threads ---
extern std::atomic<int16_t> execution_state;       // EXEC_*
extern std::atomic<int16_t> hold_request;          // non-zero while a feed hold is asked for (-1 single-block point, -2 tool overload)
extern std::atomic<int16_t> single_block_requests[2];  // two further single-block requests, acting like the switch
extern std::atomic<int16_t> single_block_stop;     // -1 once a "BEG" record passed in single block: wait for cycle start
extern std::atomic<int16_t> single_block_e_stop;   // 1 while waiting in front of an 'E' record that begins a block
extern std::atomic<int16_t> word_block_pending;    // 1 the main loop must start the word at the read index; -1 started; 0 none
extern std::atomic<int16_t> word_done_marker;      // slot of the started word while it runs; -2 once finished
extern std::atomic<int16_t> executor_active;       // -1 while a stepping call handles records
extern std::atomic<int16_t> executor_busy;         // -1 for the duration of step_block_executor
extern std::atomic<int16_t> deferred_executor_event;  // alarm code or DEFERRED_HOLD noted inside the emulation step
extern std::atomic<int16_t> executor_stop_request;    // non-zero asks the executor to stop (2: program data fault)
extern std::atomic<int16_t> executor_hold;            // non-zero while the CNC thread rewrites the records (a program reset)
extern std::atomic<int16_t> executing_block_state;    // EXECUTING_* of the record loaded last
extern std::atomic<int16_t> executing_block_begins;   // 1 when the record loaded last carries "BEG"
extern std::atomic<int16_t> executing_block_flags;    // flag word of the block the executor runs (BLOCK_TAP while tapping)
extern std::atomic<int16_t> executing_exact_stop;     // 1 when it carries "EXT"
extern std::atomic<int16_t> executing_sequence_flags; // its "CAN", "ATC" and "TAP" bits
extern std::atomic<int16_t> rapid_as_feed_active;     // -1 while the command sent last has code 218
extern std::atomic<int16_t> in_position_stop;         // -1 after a stop at a single-block point was entered
extern std::atomic<int16_t> feed_motion_active;       // non-zero while the command sent last is a feed move
extern std::atomic<int16_t> rapid_motion_active;      // non-zero while it is a rapid
extern std::atomic<int16_t> executor_wait_count;      // emulation steps with nothing to take since the wait flags were cleared
extern std::atomic<int16_t> executor_step_count;      // emulation steps since the executor last took a record

// The identity of the record loaded last (the mailbox's block identity),
// readable from the CNC thread.
struct executing_identity_rec {
  std::atomic<int32_t> memory_position;
  std::atomic<int16_t> program_index;
  std::atomic<int16_t> source_flags;
  std::atomic<int16_t> marks;
  std::atomic<int16_t> slot;
  std::atomic<int32_t> serial;
  std::atomic<int32_t> flags_3;
};
extern executing_identity_rec executing_identity;

// What the emulation thread needs of the CNC thread's state, published by
// publish_executor_inputs on the CNC thread.
struct executor_inputs_rec {
  std::atomic<int16_t> graphics;           // the GRAPHICS display is current
  std::atomic<int16_t> alarms_active;      // an alarm is listed
  std::atomic<int16_t> single_block;       // SINGLE BLOCK is on
  std::atomic<int16_t> single_9xxx;        // setting 75 "9xxx PROGS SINGLE BLK"
  std::atomic<int16_t> restart_mode;       // the read-ahead's restart mode
  std::atomic<int16_t> handle_feed;        // the jog handle controls the feed rate
  std::atomic<int16_t> tool_changer_busy;  // a tool-changer step runs
  std::atomic<int16_t> dry_run;            // DRY RUN is on
  std::atomic<int16_t> spindles_swapped;   // LATHE: G14 in force, the secondary spindle feeds per revolution
  std::atomic<int16_t> tailstock_holds;    // LATHE: the hydraulic tailstock holds its part (B counts as in position)
  std::atomic<int16_t> machine_waits;      // LATHE: a machine function holds the program (machine_wait_state)
};
extern executor_inputs_rec executor_inputs;

// --- hardware-emulation thread ---
void run_block_executor_pass();  // retires a finished word and steps, unless the CNC thread holds the records
void step_block_executor();    // one machine-path step (at most one controller command)
int16_t execute_next_block();  // handles the record at the read index; -1 go on, 0 stop
void retire_word_block();      // advances past a finished run-time word

// --- CNC thread ---
void hold_block_executor();       // keeps the emulation step out of the records; returns once it is out
void release_block_executor();    // lets it in again (holds nest)
void publish_executor_inputs();   // refreshes executor_inputs
void start_block_execution();     // starts the run-time word the executor left to the main loop
void service_block_interpreter(); // alarm stop, one preprocessing step, the pending stop
void handle_deferred_executor_event();  // an alarm or hold noted inside the emulation step
void execute_queued_word();       // the run-time word of the record at the read index, by its letter
void execute_queued_gcode(int16_t code);  // run-time G words: work offset rows, G92, G102, G107, G10
void execute_queued_g10();        // G10 at run time: a tool or work offset
// Raises the alarm of an alarm record (code -n: alarm n from -100 down; -1..-99: 300 + n).
void raise_alarm_block(int16_t code);
void enter_feed_hold();           // the hold in front of the next record (either thread)
void clear_execution_wait_flags();  // the sync-marker wait and the executor's two wait counters

// --- shared services ---
void advance_queue_read_index();  // read index + 1, rdyq - 1, sent count + 1
void load_block_identity();       // the record at the read index becomes the executing one
// The controller command of a move record into the mailbox (emulation
// thread; MILL body in block_executor_mill.cpp, LATHE body in
// src/lathe/control/block_hand_off.cpp). Returns the code to hand on: the
// record's code, a negative alarm code (LATHE: -186 for a feed per
// revolution while the spindle is not at speed), or MAILBOX_FILL_WAITS when
// the record may not go yet (LATHE: a rigid tap while the chuck is open).
int16_t fill_mailbox(motion_block_rec& r);
inline constexpr int16_t MAILBOX_FILL_WAITS = 0x7FFF;
int32_t block_link_word(const motion_block_rec& r);  // the record's overtravel permission word (MILL)
void check_restart_block_reached();  // a restart scan that reached its block ends
int16_t mark_completed_blocks();  // ready := 0 on finished records from the done index; the slot where it stopped
int16_t check_axis_faults();      // -1 when an axis (0-4, 6-9) reports a fault other than 14
int16_t is_stopped_in_position(); // -1 after a stop at a single-block point
int16_t block_executor_marked();  // -1 while the executor is handling records
void decrement_counter(std::atomic<int32_t>* counter);
void increment_counter(std::atomic<int32_t>* counter);
void clear_counter(std::atomic<int32_t>* counter);
void decrement_prepared_moves();
void increment_prepared_moves();
void decrement_rdyq();
void increment_rdyq();

// Puts this area's RAM words back to their values at program start.
void reset_block_executor_words();
