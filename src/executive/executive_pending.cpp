// Stand-ins for executive steps that the main loop calls, until their areas
// are built.
#include "emulator/hw_hooks.h"
#include "executive/executive_services.h"

int16_t sleep_time_left;
int16_t mf_mode_state;
int16_t display_update_mask;

// PENDING: language and font checks, initialisations, power-up, run state, keypad link.
void run_control_startup() {}
// PENDING: count down the automatic power-down.
void run_power_down_step() {}
// PENDING: draw the sleep screen and wake on a key.
void run_sleep_screen(int16_t) {}
// PENDING: shorten a running sleep to 10 ticks and raise the wake flags.
void wake_sleep_screen() {
  if (sleep_time_left > 10) sleep_time_left = 10;
}
// PENDING: message line, input-line editor and the page key function.
int16_t filter_key_through_input_line(int16_t key) { return key; }
// PENDING: display keys, mode keys and the other global keys.
int16_t handle_global_keys(int16_t key) { return key; }
// PENDING: spindle, coolant, jog and the other machine keys.
void handle_machine_keys(int16_t) {}
// PENDING: while the through-spindle coolant switches, every pass's key becomes KCLNTAU.
int16_t substitute_coolant_key(int16_t key) { return key; }
// PENDING: counters, monitors and supervision; the pacing below is the real part.
void run_periodic_service() { throttle_cnc_loop(); }
// PENDING: recompute the door-interlock permission of the class.
void update_interlock_permission(int16_t, int16_t) {}
// PENDING: restart the chip-conveyor run timer.
void restart_conveyor_timer() {}
// PENDING: the pendant's ring of four keys.
int16_t pop_pendant_key() { return 0; }
// PENDING: the serial keypad link step.
void run_keypad_link_step() {}
// PENDING: the remote jog handle protocol service.
void run_jog_handle_service() {}
// PENDING: the remote jog handle display pages.
void run_jog_handle_pages() {}
