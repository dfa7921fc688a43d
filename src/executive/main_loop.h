// The control main loop: the body of the CNC thread. It runs the start-up
// sequence once and then one pass after another; each pass takes at most one
// key, lets the key steps act on it, draws the screen, runs the machine keys,
// one read-ahead step and the periodic service, and services the file server.
#pragma once
#include <cstdint>

extern int16_t last_key;                  // last non-zero key of a pass
extern int16_t previous_operating_mode;   // operating mode at the end of the last pass
extern int16_t main_loop_read_index;      // main loop's copy of the motion queue read index
extern int16_t screen_redraw_request;     // 0, -1 redraw the frame, -2 a full-screen page keeps it
extern uint8_t offset_confirm_answer;  // offset entry question: 0 none, 0xFF waiting, else the answer key
extern int16_t program_end_pending;       // set by program end, cleared by track_run_position
extern int16_t busy_lamp_state;           // negative while a device sequence runs
extern int32_t main_loop_pass_count;      // passes run since the CNC thread started
extern uint8_t last_key_byte;            // low byte of the last non-zero key taken in a pass
extern int16_t main_loop_key_marker;      // -2 asks for a beep (vibration group action); the on-line monitor clears it

// Runs the start-up sequence and then passes for ever (ends only by the
// restart or stop exceptions of the host).
[[noreturn]] void run_control_main_loop();
// One pass of the main loop. Each configuration links its own body (MILL
// main_loop_mill.cpp, LATHE src/lathe/control/main_cycle.cpp).
void run_main_loop_pass();
// The first steps of every pass: the host's pass boundary and count, the
// transfer chosen on the last pass, a fresh key word and the door-interlock
// permission of the program cycle.
void begin_main_loop_pass();
// The pass's key: with dnc_only the DNC input is polled and only the key
// queue and the setting-driven sources follow; else the pendant ring, then
// the on-line monitor first. *from_queue says the key came from the queue.
int16_t take_pass_key(bool dnc_only, bool* from_queue);
// The last steps of every pass: the file server, then the mode and key the
// next pass compares with.
void finish_main_loop_pass(int16_t pass_key);
// The file-board and network service at the end of a pass (both configurations).
void service_file_server();
void draw_display_or_sleep_screen(int16_t pass_key);
int16_t take_queue_or_run_key(bool* from_queue);  // the queued key, or a setting-driven run key  // the display task, or the sleep screen

// Puts this area's RAM words back to their values at program start.
void reset_main_loop_words();
