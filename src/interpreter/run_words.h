// Run-time word blocks as the block executor starts them (the main loop's
// block start, CNC thread): the M blocks by their run-time code, the spindle
// speed word, the check before every spindle start, and the run-time side of
// the stops, ends, jumps, outputs and the input block. Owns the capture words
// of M93; nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct motion_block_rec;

// --- state ---
extern int16_t capture_axis;   // the axis of M93, -1 none
extern int16_t capture_input;  // its input, -1 none

// --- run-time words (the record at the queue's read index) ---
void execute_m_block(int16_t code);  // the run-time code table
void execute_spindle_speed_block();  // 'S': the speed to the controller after the clamp check
// Before any spindle start: 0, or the alarm (130, 954, 631) that was posted,
// after which the program execution has been reset.
int16_t check_tool_clamped();
void optional_stop(int32_t argument);  // code 32: 1 M01, 6 the stop after a tool change
void count_program_end();              // code 30: the end of M30
void jump_if_input_off();              // code 96
void start_user_input();               // code 109
void execute_output_block();           // code 100: value n x 256 + s
// Codes 93 and 94: M93 takes the axis and the input whose switch captures
// its position; M94 ends the capture (-1, -1).
void set_capture_words(int16_t axis, int16_t input);
// Codes 78 and 79: the skip signal after a G31 move; 78 posts "SKIP SIGNAL
// FOUND" when it switched, 79 "SKIP SIGNAL NOT FOUND" when it did not.
void check_skip_signal(int16_t code);
// The first step of M30's end: with POWER OFF AT M30 the automatic power-down
// starts its countdown (idle time from 0) and the beep asks for attention.
void arm_power_off_at_m30();
// Code 131: the macro stop shows the block's comment (without one the MILL
// says "MACRO STP FOUND") and stops as a program stop.
void run_macro_stop(const motion_block_rec& r);
// Code 132: the block's comment becomes the macro alarm's text, and the
// alarm of the block's value is posted.
void run_macro_alarm(const motion_block_rec& r);

// Puts this area's RAM words back to their values at program start.
void reset_run_words();
