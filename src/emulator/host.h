// The host program around the control: start-up, the three worker threads
// (CNC, file server, hardware emulation), the restart path and the orderly
// exit. Globals here are shared between threads and are atomics.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "emulator/tick_count.h"

// --- shared words (tick_count: tick_count.h) ---
extern std::atomic<uint8_t> restart_requested;  // 0xFF asks the CNC thread to end at its next key poll
extern std::atomic<uint8_t> cnc_thread_ended;   // set once the CNC thread ended for a restart
extern std::atomic<bool> host_stopping;          // set when the program is ending: CNC and file server stop
extern std::atomic<bool> hw_emulation_stopping;  // set last, once the images are saved
extern char software_id_text[8];                 // "*Z4W"
extern char build_stamp[5][16];                  // date, time, creator, client, change list; the
                                                 // controller's identification block shows them
extern uint8_t k_bits[32];                       // 256 input flags of the controller interface, all 1 from
                                                 // host start; nothing writes them afterwards
extern int32_t desktop_width;
extern int32_t desktop_height;

inline constexpr int main_window_width = 1024;   // client area
inline constexpr int main_window_height = 768;
inline constexpr const char* main_window_title = "ZELK for Windows";

// Thrown on the CNC thread to end it for a restart; caught only at the top of
// the thread. Deliberately not derived from std::exception.
struct cnc_thread_restart {};
// Thrown on the CNC thread at a pass boundary when the program ends.
struct cnc_thread_stop {};

// Host start before any worker thread starts.
void start_host_control();
// Starts (or restarts) the CNC thread running the control main loop.
bool start_cnc_thread();
// Ends the calling CNC thread for a restart; the memory images stay in memory.
[[noreturn]] void end_cnc_thread_for_restart();
// Called by the main loop at each pass boundary: ends the CNC thread when the
// program is stopping, and saves the memory images a few seconds after they
// last changed (no operation is half done there).
// At rest on the real clock it sleeps until the next tick or key.
void cnc_main_loop_boundary();
// Ends a resting CNC thread's sleep: a key was queued or the tick moved on.
void wake_cnc_thread();
extern std::atomic<uint32_t> cnc_wake_word;  // what wake_cnc_thread wakes; a resting or answer-waiting CNC sleeps on it
extern std::atomic<bool> cnc_thread_may_rest;  // set by the program's start: a pass harness never rests
// Called by the waiting loops inside an operation (a transfer, a question, a
// start-up step). When the program is stopping, the operation is first ended
// the way RESET ends it (RESET is posted, and the abort word set), so that
// program memory and its directory are whole before the images are saved;
// the thread then stops at the main loop's boundary. An operation that does
// not end within exit_operation_grace_ms is stopped where it waits.
void cnc_pass_boundary();
inline constexpr uint64_t exit_operation_grace_ms = 2000;
// After the CNC thread stopped for the exit: ends an operation that spans
// main-loop passes the way RESET ends it, before the images are saved.
void end_operation_for_exit();
void reset_exit_words();  // a new CNC thread starts with no exit RESET posted
// Script tooling: a setting or parameter the script asks for, stored by the
// CNC thread at its next pass boundary (table 0: none waiting).
inline constexpr int32_t script_store_setting = 1;
inline constexpr int32_t script_store_parameter = 2;
extern std::atomic<int32_t> script_store_table;
extern std::atomic<int32_t> script_store_number;  // setting 1..200 or operator parameter number
extern std::atomic<int32_t> script_store_value;
// Ask the CNC thread to store setting n (1..200) or operator parameter n and
// wait until it has (moving the virtual clock on in small steps); false with
// the reason for an unknown number or when it did not within a second.
bool store_setting_from_script(int n, int32_t value, std::string* error);
bool store_parameter_from_script(int n, int32_t value, std::string* error);
// Holds emulated input n (1..64) at on (0 or 1); false with the reason when out of range.
bool hold_input_from_script(int n, int on, std::string* error);
bool inject_fault_from_script(const std::string& name, long index, long value, std::string* error);
// Stops the worker threads in order and saves the images (exit path).
void stop_host_threads();
void save_memory_images_on_exit();
// Runs the whole host program; returns the process exit status.
int host_main(int argc, char** argv);
