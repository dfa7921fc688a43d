// Run-state words and services of the interpreter and executor that the
// executive's key steps, mode changes and alarms read or call: the cycle
// flags, the queue counters, the modal codes and address values shown by the
// current commands display, the overrides sent to the controller and the
// graphics view resets. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"
#include "interpreter/block_executor.h"  // hold_request, single_block_stop, check_axis_faults
#include "interpreter/run_control.h"     // set_handle_controlled_rates
#include "interpreter/graphics_simulation.h"  // plot_path_segment
#include "interpreter/graphics_view.h"  // the graphics view words, init_graphics_view, enter_graphics_mode


// --- state ---
extern int16_t executor_message_flag;   // non-zero while the executor shows a message
extern int16_t device_state_word;       // the executor's device state; negative while a device step runs
extern int16_t override_lock_word;      // bit 0x20: the program locks the feed and spindle overrides
extern int16_t program_source_word;     // bit 0x40 a device-file program, 0x80 its view
extern int16_t program_source_mirrors[2];  // the two copies of program_source_word
// Ticks of the last finished cycle and the one before it (LAST CYCLE of the timers pages).
inline int32_t* const last_cycle_times = bbu_array<int32_t>(bbu::last_cycle_times);

// --- services ---
void set_run_position(int32_t program_index, int32_t position);  // a negative argument leaves that value
void apply_mirror_image_settings();     // the mirror-image bits from settings 45-48 and 80 anew (G101 bits cleared)
extern int16_t hold_display_word;       // the hold display word the HOLD key clears
int32_t read_index_block_word_value();  // word value of the block at the queue's read index
int32_t read_index_block_target(int16_t axis);  // axis target of the block at the read index, axis units
extern int16_t remote_flags_word;       // bit 0x40: the run continues in a device-file program
void clear_executor_run_words();        // the executor's run words of a program reset
void mark_executor_records_free();     // nothing: the executor's records are the motion queue's
void clear_mcode_sequence_words();      // M-code dispatcher, wait, coolant, conveyor, macro-wait and canned-cycle words
void restore_executor_modal_word();    // nothing: the executor keeps no modal word of its own
extern int16_t run_state_reset_flag;    // 1 after the servo-on put the run state back
// The interpreter's run words an execution reset clears (each area that
// keeps run state of its own clears it from here).
void reset_interpreter_run_state();
extern int16_t controller_question_pending;  // a controller question waits for its answer key
extern int16_t input_key_variable_pending;  // the variable an input block (M109) waits to fill, 0 none
// When a character has been typed while an input block waits: its code into
// the waiting variable, the message and input lines cleared, the wait ended
// (the read-ahead goes on). Called by the periodic service.
void store_input_key_variable();
// The timers of #3001 (ms) and #3002 (hours): op 1 reads; any other op sets
// the timer to value (op 0 with 0 restarts it) and returns value, or -1 for a
// negative value. Bodies in macro_expressions.cpp.
int32_t access_ms_timer(int16_t op, int32_t value);
float access_hour_timer(int16_t op, float value);
void init_macro_function_table();       // start-up: the operator routines and the parameter slots of the macro variables
void clear_macro_variables();           // every stored common macro variable := 0 (clear memory)
void clear_execution_areas();           // start-up: motion queue, block line buffer and interpreter areas zeroed
void raise_wait_marker_count();         // the wait-marker count + 1, at most 100
void update_keypad_busy_lamp();        // nothing: this host's keypad has no busy lamp
// The five program slots of the interpreter: their program numbers, use counters and line lengths.
inline constexpr int16_t interpreter_program_slot_count = 5;
inline constexpr int32_t program_slot_free = -3;
inline constexpr int16_t program_slot_line_length = 80;
extern int32_t interpreter_program_slots[interpreter_program_slot_count];  // program number, -3 free
extern int16_t program_slot_counters[interpreter_program_slot_count];
extern int16_t program_slot_lengths[interpreter_program_slot_count];
void reset_interpreter_program_slots(); // the five program slots -3, counters 0, lengths 80
void reset_program_slot_words();        // the same, as the area's RAM reset
extern int16_t executing_program_flags; // bit 0: a 9000-series program runs
extern int16_t run_request_word;        // negative while a run is requested
extern int16_t program_flag_word;       // bit 0: single-block release without a busy wait; bit 1: a door hold may not end (no program sets them)

// Puts this area's RAM words back to their values at program start.
void reset_run_state_words();
