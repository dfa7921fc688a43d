// The lathe's spindle, coolant and I/O helpers: the image of the discrete
// outputs, the door interlock of the two spindles, the spindle stops, the
// coolant and high-pressure-coolant keys, the auxiliary-axis serial link, the
// transmission-oil pump and its pressure watch, the secondary spindle's fan,
// the skip-input change indicator, the motion interlock and the remote tool
// release button. CNC thread; nothing in battery-backed memory. The spindle
// limits (clamp_spindle_speed) and read_input keep their owners' headers
// (executive/spindle.h, executive/discrete_io.h) with a LATHE branch.
#pragma once
#include <cstdint>

// --- state ---
extern int32_t transmission_oil_timer;       // ticks of low oil pressure, or of the pump's start and run-on
extern int32_t sub_spindle_fan_timer;        // ticks of the secondary spindle's fan start and run-on
extern int16_t remote_tool_release_request;  // 1 once the remote tool release button asked for a release
extern int16_t skip_input_calls;             // calls of monitor_skip_input that only recorded the input (up to 5)
extern int16_t skip_input_seen;              // the skip input as last recorded, 0 or 1
extern int16_t device_stop_state;            // 20 once a monitor stopped the spindle with the high-pressure coolant on
extern int16_t sub_spindle_speed_actual;     // rpm of the secondary spindle as the interlock scales it
extern int32_t spindle_speed_limit;          // rpm the main spindle may reach (setting 164 or MAX SPINDLE RPM at start-up, G50 S); 0 none

// --- queries ---
// The main spindle's direction outputs: bits 0x6 of the controller's output
// image, or of the drive's image with the vector drive.
uint32_t main_spindle_output_bits();
// The main spindle stands: input 83 equals NONINV SPINDLE STOP.
bool main_spindle_stopped();
// -1 while axis motion is refused by the door interlock (its permission is
// neither 1 nor -1), else 0.
int16_t get_motion_interlock();
// True when the axis-motion permission is 0 (nothing calls it).
bool motion_interlock_closed();

// --- raw word readers (nothing calls them) ---
// Bit 31 - n of the input word, of the drive's status word (the controller's
// status word for inputs above 64) and of the second board's input word; 0 for
// n outside 0..31.
int16_t read_input_word_bit(int16_t n);
int16_t read_status_word_bit(int16_t n);
int16_t read_board_word_bit(int16_t n);
// Input n (1..64) through the board's map from the second input word; 0 outside.
int16_t read_input_second_word(int16_t n);

// --- the speed-variation indicator's blink (nothing calls it) ---
inline constexpr int16_t speed_variation_blink_ticks = 100;
extern int16_t speed_variation_blink_count;  // 0..100, counted up then down one per call
extern int16_t speed_variation_blink_down;   // 1 while the count runs down
// One call a tick: 0 while the count runs up to 100, 1 while it runs back to 0.
int16_t speed_variation_blink();

// The LATHE's clamp_spindle_speed (executive/spindle.h): 199 and 0 for a
// negative speed, else at most the gear's maximum, the G50 limit and, while a
// chuck step waits, CHUCK UNCLAMP RPM (or 0 with the chuck closer).
int32_t clamp_lathe_spindle_speed(int32_t rpm);

// --- outputs ---
// Sets (on non-zero, above 1 taken as 1) or clears output 0..55 in the output
// image; other outputs and a negative on change nothing.
void set_output_relay(int16_t output, int16_t on);
// Both spindle direction words cleared, outputs 65 and 66 off.
void switch_main_spindle_off();
// The secondary spindle's state words cleared, its relays 65 and 66 off.
void stop_secondary_spindle();
// live_tool_state 2 and the live tool's speed 0.
void stop_live_tooling();
// The main spindle's outputs back to the direction of the last output block
// (spindle_output_bits), then a wait of MIN SPIN DELAY TIME and of up to MAX
// SPIN DELAY TIME (twice it for a reversal) for the spindle; a stop not seen
// within it is alarm 149. Nothing changes while the outputs agree, a gear
// fault stands or a restart scan runs.
void restore_spindle_state();
// The same for the secondary spindle (SUBSPINDLE machines), after a door hold:
// restore_secondary_spindle's return to the remembered direction and its delay.
void restart_secondary_spindle();
// The main spindle's acceleration for spindle motion tied to the feed; the
// rigid tap takes SPINDLE ACC/DECEL when it is not positive (always: 0).
int32_t compute_synced_spindle_accel();

// --- the spindles' door interlock ---
// Recomputes interlock class 2 and hands the spindle scale to the drive.
void update_spindle_interlock();
void update_sub_spindle_interlock();
// The spindle scale while the door is open: at most MAX DOOR OPN SP RPM.
void apply_spindle_interlock_speed();
void apply_sub_spindle_interlock_speed();
// Each supervision tick while a main-spindle output is on; -1 while the
// interlock scales or stops the spindle, else 0.
int16_t supervise_spindle_interlock();

// --- keys ---
void coolant_key();      // KCOOL: output 5 toggled (the high-pressure coolant stops first)
void coolant_alt_key();  // KCLNTALT: the high-pressure coolant on or off
// Ends a high-pressure-coolant stop a monitor asked for (state 20, or 6
// unless COOLANT OVERRIDE is 2): output 27 off, both words 0.
void finish_device_stop();
// The remote tool release button: refusals, then remote_tool_release_request 1.
void handle_remote_tool_release();

// --- monitors (elapsed: ticks since the last service) ---
// One step of the auxiliary-axis serial link; 0.
int16_t service_aux_axis_link(int16_t elapsed);
void monitor_transmission_oil(int16_t elapsed);
void run_sub_spindle_fan(int16_t elapsed);
// A non-zero argument unchanged; else -1 while the skip input is active after
// a change (keypad signal 4 sent at the change), 0 otherwise.
int16_t monitor_skip_input(int16_t argument);
// A feed hold while the interlock holds a busy, feeding machine.
void hold_on_interlock(int16_t interlock, int16_t busy);

// --- spindle speed variation and surface-speed tracking (nothing calls the step yet) ---
struct ssv_state_rec {
  int32_t step;       // steps of the present swing
  int32_t sub_step;   // 0..99, the steps towards the next cycle count
  int32_t cycle;      // cycle counts, up to SSV CYCLE (0.1)SECS
  int32_t last_x;     // |X| in units at the last tracking step
  int32_t css_speed;  // rpm of the surface speed at that X
};
extern ssv_state_rec ssv_state;
extern int16_t spindle_speed_mode_word;  // bit 0x1000 while the surface speed follows X on the running spindle
// One step a tick: the tracked surface speed, then the variation round the
// base speed (at least 10 rpm), sent to the running spindle.
void run_spindle_speed_variation();
// The variation's offset in rpm at step of a cycle of cycle_tenths x 100
// steps (0 for a cycle of 0): a triangle of +-variation_rpm.
int32_t speed_variation_offset(int32_t step, int32_t cycle_tenths, int32_t variation_rpm);
// The clamped speed to the main (secondary) spindle's hook, then its door interlock.
void set_spindle_speed_now(int32_t rpm);
void set_sub_spindle_speed_now(int32_t rpm);

// Puts this area's RAM words back to their values at program start.
void reset_spindle_io_words();
void reset_spindle_variation_words();
void reset_io_reader_words();
