// Executive services the main loop calls each pass: start-up and power
// management, the key steps, the machine keys, the periodic service,
// interlocks, the pendant and keypad link, coolant substitution and the
// conveyor timer. Each area gets its own header as it is built; until then
// the declarations live here with placeholder bodies.
#pragma once
#include <cstdint>

// --- start-up and power management ---
extern int16_t sleep_time_left;  // ticks of the sleep screen left; 0 when awake
void run_control_startup();      // the start-up sequence before the first pass
void run_power_down_step();      // automatic power-down countdown step
void run_sleep_screen(int16_t key);
void wake_sleep_screen();        // a debug-mode key shortens a running sleep

// --- key steps ---
int16_t filter_key_through_input_line(int16_t key);  // message line, input line, page key function
int16_t handle_global_keys(int16_t key);              // display keys, then global keys
void handle_machine_keys(int16_t key);
int16_t substitute_coolant_key(int16_t key);          // machine-function mode coolant sequence
extern int16_t mf_mode_state;                         // machine-function mode state word

// --- supervision and devices ---
void run_periodic_service();
void update_interlock_permission(int16_t interlock_class, int16_t request);
void restart_conveyor_timer();
int16_t pop_pendant_key();    // pendant key ring, 0 when empty
void run_keypad_link_step();  // serial keypad link
void run_jog_handle_service();
void run_jog_handle_pages();

// --- control utilities ---
extern int16_t display_update_mask;  // windows of the screen to update
