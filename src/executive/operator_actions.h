// Operator key actions: the refusal checks that most keys share, the feed,
// spindle and rapid overrides with their handle control, and the internal
// blocks and program stop that key actions and faults queue. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t feed_override;          // percent, 0..999
extern int16_t spindle_override;       // percent, 0..999
extern int16_t dryrun_override;        // non-zero while the dry-run override is on
extern int16_t feed_by_handle;         // non-zero while the jog handle sets the feed override
extern int16_t spindle_by_handle;      // non-zero while the jog handle sets the spindle override
extern int16_t load_limit_active;      // non-zero while the spindle-load limit holds the feed override down
extern int16_t applied_feed_override;  // the feed override last sent to the controller
extern int16_t saved_feed_override;    // the feed override before the spindle-load limit lowered it
extern int32_t controller_feed_override_word;  // feed override word of the controller: percent x 655.36
extern int16_t last_handle_feed;       // feed override the last handle step applied
extern int16_t last_handle_spindle;    // spindle override the last handle step applied
// True while a DNC program arrives over RS-232 (DNC mode, receiving, not from a disk file).
bool dnc_transfer_running();

// --- refusals (-1 refused after the message, 0 allowed) ---
int16_t refuse_if_alarm(int16_t mode);  // "ALARM ON", "SERVO IS OFF" or "WRONG MODE"; a negative mode: any mode
int16_t refuse_if_alarm_or_busy(int16_t mode);  // as refuse_if_alarm; busy: "WAIT OR RESET"

// --- overrides ---
void apply_feed_override();                   // sends feed_override to the controller
void apply_feed_override_under_load_limit();  // the same under the spindle-load limit
void change_feed_override(int16_t delta);     // key change of feed_override (0: the handle step only)
void change_spindle_override(int16_t key);    // KSPINP, KSPINM, KSPINH
// LATHE: the body change_spindle_override runs (src/lathe/control/overrides.cpp):
// the chuck check of KSPINP (alarm 130), setting 20's "FUNCTION LOCKED", the step.
void spindle_override_key(int16_t key);
void toggle_feed_by_handle();                 // KFEEDJ
void toggle_spindle_by_handle();              // KSPINJ
void adjust_override_by_handle();             // the handle's movement to the chosen override

// --- blocks and stops ---
int16_t queue_internal_z_block();  // queues an internal 'Z' block; the commit's result
int16_t abort_program_on_fault();  // stops the program after a machine fault; 0
int16_t queue_dwell_block(int32_t ms);  // queues a dwell of ms milliseconds; 0, or 324 when out of range
// At a single-block stop: SINGLE BLOCK's "just switched off" state and its
// display-update bit 4 are cleared, as CYCLE START clears them.
void clear_single_block_key_flags();

// Puts this area's RAM words back to their values at program start.
void reset_operator_action_words();
