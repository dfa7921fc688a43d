// The LATHE form of the debug data views (CNC thread): the spindle lines
// of the system times subpage (type 10), the command-block
// queue's value rows (type 18), the POSITION page's servo data view (view 5)
// and machine data view (view 16) with their memory dump, and the surface
// speed they show. The common routines of src/diagnostics call these in the
// LATHE build; the analog and system data subpages (types 5, 6), the
// ADDRESSES subpage's timer and the sample plot are common bodies that branch
// by configuration. Owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct window_rec;
struct motion_block_rec;
struct system_data_rec;

// --- state (defined in debug_views_system_times.cpp) ---
// Spindle words of the motion controller that the debug views read. The
// controller side would write them; the emulated boards report none, so
// they stay 0 unless a test sets them.
extern int32_t spindle_z_channel_travel;         // main spindle's Z-channel travel counter
extern int32_t second_spindle_z_channel_travel;  // the second board's spindle Z-channel travel counter
extern int32_t spindle_motor_z_channel_count;    // spindle motor's Z-channel counter
extern int32_t spindle_motor_encoder_rpm;        // spindle motor encoder speed, rpm
extern int32_t spindle_position_counts;          // spindle position word ("SP %08lx")
extern uint32_t debug_watch_word_2;              // the machine data view's second watch word
extern uint32_t debug_watch_address_3;           // and its third watch address (a map address)
extern int16_t servo_view_dump_flag_saved;       // the servo data view's saved copy of memory_dump_request

// --- the debug window subpages ---
// Type 10: the spindle lines the LATHE adds to the system times subpage
// (the common gathering, compare and drawing call these).
void take_lathe_spindle_lines(system_data_rec* live);
void compare_lathe_spindle_lines(system_data_rec* live, const system_data_rec* shown);
void draw_lathe_spindle_lines(window_rec* w, system_data_rec* live, bool full);
// Type 18: the right column's value rows and the bottom line of the block b.
void draw_lathe_queue_value_rows(window_rec* w, const motion_block_rec& b);
void draw_lathe_queue_bottom_line(window_rec* w, const motion_block_rec& b);

// --- the surface speed of the debug views ---
// |X work position| as a radius (10 when it is 0) x 71 x rpm over 11300000
// (metric) or 1356000 (inch), in floating point, truncated.
int32_t lathe_debug_surface_speed(int32_t rpm);

// --- the POSITION page's debug views ---
// View 5: the servo table of six axes, DP and the memory dump. Result: the dump flag.
int16_t draw_lathe_servo_data_view();
// View 16: the machine data view and its dump loop. Result 0.
int16_t draw_lathe_machine_data_view();
// The dump address after a page step of delta bytes, kept inside the map
// area that holds address (unchanged when no area holds it).
uint32_t step_dump_address(uint32_t address, int32_t delta);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_debug_view_words();
