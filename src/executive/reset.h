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

// --- steps both configurations' reset_control take ---
// "PLEASE WAIT..." and bit 0 of device_sequence_flags set, so that the
// periodic service runs RESET again when the sequence ends; returns 0.
int16_t defer_reset();
// Waits, pausing, until ticks have passed since the tick t0.
void wait_ticks_from(int32_t t0, int32_t ticks);
// Closes the file slots and ends a file transfer, takes the loader screen
// down and ends a software update; true when an update was ended.
bool stop_file_and_updater_work();
// The spindle-load limit lowered the feed override: puts it back.
void restore_load_limited_feed();
// Takes back the newest alarm (107 stays while the E-STOP input is on); a
// spindle drive fault first sets the drive reset output. Returns the wait in
// ticks for the drive reset to act (15, else 0; 0 with no alarm listed).
int16_t take_back_newest_alarm();
// With SAFETY CIRCUIT and the E-STOP cycle's alarm not posted yet: "PRESS
// EMG. STOP" and keypad signal 15, and true (RESET ends there).
bool ask_for_estop_cycle();
// The serial ports renewed when no device program runs, the auxiliary axis
// command cleared, the wait of the drive reset from t0, and the spindle drive
// reset output off.
void end_reset_wait(int32_t t0, int32_t wait);
// The beacon off, the tick of this RESET, and the auxiliary link's restart
// flag cleared once the E-STOP input is off.
void mark_reset_done();
// The file transfer word cleared, a device program's view marked changed and
// redrawn, and the display update bit set.
void redraw_after_reset();
// The handle override, spindle overheat and sleep words RESET clears.
void clear_reset_run_words();

// Puts this area's RAM words back to their values at program start.
void reset_reset_words();
