// The hydraulic tailstock on axis 4 (HYDRAULIC TAILSTOCK, bit 0x40 of
// parameter 278) and its simple form (SIMPLE TAILSTOCK, bit 0x40 of
// parameter 315 also set): the three valve outputs (19 high pressure, 21
// reverse, 22 forward), the foot switch (input 22, 0 while pressed) of both
// forms, M21 and M22, the drift supervision, the stop of the outputs-off
// path, the clearances, the position text and the start of the zero return.
// Positions are motor counts of axis 4; settings positions (0.0001 in or
// 0.001 mm) and the tolerance parameters (0.0001 units) are converted in
// 64-bit arithmetic. The motion-state handlers (states 2, 7, 8 and the
// zero-return end) have no caller on this host: the emulated tailstock
// never moves. CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t tailstock_holding;           // -1 while the tailstock holds a part
extern int16_t tailstock_pedal_direction;   // 1 retracting, 2 advancing, -1 forward (simple), 0 idle
extern int16_t tailstock_motion_state;      // 0 idle, 2 to a target, 7 8 approaching the part, 9 handle jog
extern int16_t tailstock_move_direction;    // 0 forward (towards the spindle), -1 reverse
extern uint8_t tailstock_pedal_latch;       // 1 from a handled press until the switch is released
extern int16_t tailstock_door_pedal_state;  // 0-2: the door-open hold-to-run motion
extern int32_t tailstock_press_tick;        // tick of the simple tailstock's last press or idle release
extern int16_t simple_tailstock_forward_flag;
extern int16_t simple_tailstock_reversed_flag;
extern int16_t simple_tailstock_pressure_flag;
extern int32_t tailstock_target;            // counts: where the pedal or motion-state step drives the tailstock
extern int32_t tailstock_hold_position;     // counts where the hold began
extern int32_t tailstock_drift_tick;        // tick of the drift reference
extern int32_t tailstock_drift_position;    // counts at the drift reference
extern int32_t tailstock_watch_count;       // calls of the no-motion watch without motion
extern int32_t tailstock_watch_position;
extern int16_t tailstock_home_count;        // zero-return calls, up to 2000
extern int16_t tailstock_home_stop_found;   // -1 once the zero return met the end stop
extern int32_t tailstock_home_reference;    // counts: the end stop + HYD TS POS TOLER
extern int16_t tailstock_feed_block;        // -1 when the last tailstock block was a feed block
extern int16_t machine_wait_state;          // -1 holds the program while the tailstock moves by its pedal
extern int16_t controller_busy_word;        // non-zero while the tailstock's approach works
extern int32_t tailstock_x_clearance;       // counts: manual tool moves refuse with X below it
extern int32_t tailstock_z_clearance;       // counts

// --- conversions ---
int32_t tailstock_position();                             // axis 4's reported position (counts)
int32_t tailstock_setting_counts(int64_t units);          // a settings position in counts
int32_t tailstock_tolerance_counts(int32_t value, int32_t divisor);  // value x RATIO / (encoder scale x divisor)

// --- valve patterns ---
void tailstock_forward_slow();
void tailstock_reverse_slow();
void tailstock_forward_fast();
void tailstock_reverse_fast();
void tailstock_valves_off();
void simple_tailstock_forward();
void simple_tailstock_reverse();
void simple_tailstock_off();

// --- entries ---
void run_tailstock_tick();
// The first refusals of every foot pedal (tailstock, sub-spindle, steady
// rest): FOOT PEDAL LOCK OUT ("FUNCTION LOCKED"), then EDIT and LIST PROG
// ("WRONG MODE"); true when refused, its message shown.
bool pedal_refused_by_lock_or_mode();
void run_tailstock_pedal();
void run_tailstock_door_pedal();
void run_simple_tailstock_pedal();
void start_tailstock_pedal_motion();
void move_tailstock_to_target();
void halt_tailstock(int16_t clear_state);
// The front-panel keys choose a handle axis other than the hydraulic
// tailstock's (axis 4) while it is handle-jogged: its jog ends.
void end_tailstock_jog(int16_t axis);
int16_t check_tailstock_drift(int16_t mode);  // 0, 370 or 996
void stop_tailstock_motion();
int16_t tailstock_no_motion(int16_t start);   // 1 restarts the watch; 0: -1 once no motion was seen too long
void queue_tailstock_advance();               // M21 of the full form
void queue_tailstock_retract();               // M22 of the full form
void queue_tailstock_rapid(int32_t position); // settings units
void queue_tailstock_feed(int32_t position);  // settings units
int16_t tailstock_in_position();
int16_t tailstock_at_home();
int16_t format_tailstock_position(int32_t counts, char* text);
void compute_tailstock_clearances();
void derive_tailstock_positions();
void start_tailstock_zero_return();
void run_simple_tailstock_step(int16_t advance);  // run-time codes 221 (1) and 222 (0)
void reset_tailstock_words();

// --- motion-state handlers without a caller on this host ---
int16_t tailstock_busy();
void move_tailstock_slow();
void step_tailstock_to_target();
void step_tailstock_fast_approach();
void step_tailstock_slow_approach();
void finish_tailstock_zero_return();
