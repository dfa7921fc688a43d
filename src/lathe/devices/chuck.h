// The lathe's work holding: the main-spindle chuck (output 14), the
// sub-spindle chuck (output 39), the chuck closer (output 38) and the steady
// rest, their clamp tests, the queued clamp and unclamp sequences, the
// run-time unclamps of M11 and M111, the internal 'M' blocks that bracket
// every work-holding sequence, the three foot pedals and the chuck closer's
// step routine. Everything runs on the CNC thread: the pedals and the
// closer's step on the lathe tick, the sequences while a block is
// interpreted, the run-time parts when the executor starts an 'M' block. The
// closer's words that the executor's code-410 block starts are atomics all
// the same. Nothing in battery-backed memory.
#pragma once
#include <atomic>
#include <cstdint>

// --- state (cleared at start) ---
extern std::atomic<int32_t> chuck_closer_busy;   // 1 while a chuck-closer sequence runs, else 0
extern int16_t manual_function_active;           // -1 (0xFF) while a manual machine function (a pedal) runs
extern uint8_t chuck_pedal_latch;                // 1 after the plain chuck pedal acted, until it is released
extern uint8_t sub_spindle_pedal_latch;          // the same for the sub-spindle chuck pedal
extern uint8_t steady_rest_pedal_latch;          // the same for the steady-rest pedal
extern uint8_t closer_pedal_state;               // 0-6: the closer pedal machine
extern int32_t closer_pedal_deadline;            // a tick_count value
extern std::atomic<int16_t> closer_step;         // 0-8: the chuck-closer sequence; 0 idle
extern std::atomic<int16_t> closer_target;       // the state output 14 is to take in the closer sequence
extern int16_t closer_requested;                 // 1 from a pedal toggle until the closer sequence ends
extern int16_t closer_repeat_presses;            // short presses counted while closer_requested is 1
extern int32_t closer_step_timer;                // countdown of the closer's dwell steps, in calls (a parameter value)

// Codes of the internal 'M' blocks of the work holding.
inline constexpr int16_t CHUCK_CLAMP_CODE = 110;        // main chuck clamp (and the steady rest): begin / end
inline constexpr int16_t CHUCK_UNCLAMP_CODE = 111;      // main chuck unclamp: begin / end
inline constexpr int16_t SUB_CHUCK_CLAMP_CODE = 210;    // sub-spindle chuck clamp: begin / end
inline constexpr int16_t SUB_CHUCK_UNCLAMP_CODE = 211;  // sub-spindle chuck unclamp: begin / end
inline constexpr int16_t CLOSER_TOGGLE_CODE = 410;      // the closer toggle of the pedal; value: output 14's target
inline constexpr int16_t CHUCK_RUN_UNCLAMP_CODE = 11;   // M11 on a plain chuck: execute_chuck_unclamp
inline constexpr int16_t SUB_CHUCK_RUN_UNCLAMP_CODE = 311;  // M111: execute_sub_spindle_chuck_unclamp
inline constexpr int16_t MARKER_BEGIN = -1;             // value of a begin marker
inline constexpr int16_t MARKER_END = 0;                // value of an end marker
inline constexpr int16_t CLOSER_FLAG = 1;               // flag of the markers of the closer sequence
// The text of the message line while the pedal holds the closer air open.
inline constexpr const char* CHUCK_PRESSURE_ADJUST_TEXT = "Chuck PSI Adj.";
inline constexpr int32_t CLOSER_HOLD_TICKS = 250;       // a closer pedal press this long adjusts the pressure

// --- clamp state ---
int16_t chuck_clamped();              // -1 when output 14 agrees with setting 92, else 0
int16_t sub_spindle_chuck_clamped();  // -1 when output 39 agrees with setting 122, else 0

// --- sequences (queued as command blocks) ---
void clamp_chuck();                          // the bar feeders' clamp: by CHUCK CLOSER TYPE
void unclamp_chuck();                        // the bar feeders' unclamp: by CHUCK CLOSER TYPE
void command_chuck(int16_t clamp);           // M10 (clamp 1): the closer sequence or the plain command
void queue_plain_chuck_command(int16_t clamp);
void queue_plain_chuck_clamp();
void queue_plain_chuck_unclamp();
void queue_chuck_closer_sequence(int16_t clamp);
void queue_sub_spindle_chuck_clamp();        // M110
void queue_sub_spindle_chuck_unclamp();      // the sub-spindle pedal's unclamp
void queue_steady_rest_on();
void queue_steady_rest_off();
// A class-'M' block with code, value (sign-extended) and flag (second value), cleared first and committed.
void queue_m_class_block(int16_t code, int16_t value, int16_t flag);

// --- run time (the lathe 'M'-class executor) ---
void execute_chuck_unclamp();                // code 11
void execute_sub_spindle_chuck_unclamp();    // code 311
// Codes 110, 111, 210 and 211: the begin (value -1) or end (0) marker with its flag.
void execute_work_holding_marker(int32_t value, int32_t flag);
// Code 410: the closer toggle to target, only while the spindle stands.
void execute_closer_toggle_block(int32_t target);
// -1 sets bit 0x8000 of block_mode_bits; any other flag ends a machine function (the end marker without the closer).
void set_machine_function_busy(int16_t flag);
// -1 after alarm 130 when CHUCK OPEN CSTART finds the chuck open above CHUCK UNCLAMP RPM, else 0.
int16_t check_chuck_open_at_cycle_start();
// Re-sends outputs 14, 39 and the steady rest's from the output image (control reset).
void refresh_work_holding_outputs();

// --- T words ---
// (tool_from_t_word is declared with the turret, lathe/devices/turret.h.)

// --- pedals and the chuck closer (each tick, in this order) ---
void run_chuck_pedal();
void run_sub_spindle_chuck_pedal();
void run_steady_rest_pedal();
int16_t step_chuck_closer();                 // one step of the closer sequence; the step
void run_plain_chuck_pedal();
void run_chuck_closer_pedal();
int16_t chuck_pedal_refused(int32_t rpm_limit);  // -1 when the main chuck pedal may not act now
int16_t begin_pedal_operation();             // readies a pedal operation; chuck_clamped()
void queue_chuck_closer_toggle(int16_t clamp);
void apply_closer_repeat_presses();
void clear_chuck_closer_state();
int16_t steady_rest_is_off();                // 1 when the steady rest's output is off (or no 32..55 output is set)

// Put this area's RAM words back to their values at program start (chuck,
// pedals, chuck closer).
void reset_work_holding_words();
void reset_pedal_words();
void reset_chuck_closer_words();
