// RESET: what the RESET key does. It stops whatever runs, takes back one
// alarm per press (107 stays while the E-STOP input is on), turns the servos
// back on when the machine is not ready, and puts the changers, the program
// pointer, the overrides and the machine outputs into their rest state. A
// RESET that finds a device or pallet sequence running leaves bit 0 of
// device_sequence_flags set and the periodic service runs it again when the
// sequence ends. CNC thread.
#pragma once
#include <cstdint>

// --- state ---
// Bit 0: a RESET waits for the running sequence; bit 1: a pallet sequence runs;
// any bit from bit 2 up: a tool-changer or device sequence runs; bit 0x40 is
// read by the spindle override keys.
extern int16_t device_sequence_flags;
extern int32_t last_reset_tick;     // tick_count when the last RESET finished
// Jog state of each axis (X Y Z A B - U V W T; the C slot stays 0): values of set_axis_jog_state.
extern int16_t axis_jog_states[10];

// --- operations ---
// Clears every axis's jog state and stops manual motion; returns 0.
int16_t clear_axis_jog_states();
// The RESET key's action; returns 0.
int16_t reset_control();
// RESET's program pointer step (setting 31 or a device program: back to the
// program's start; else a device file's view back to its end).
void reset_program_pointer();

// Puts this area's RAM words back to their values at program start.
void reset_reset_words();
