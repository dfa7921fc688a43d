// The mill's tool changers as the executive sees them: the power-up check,
// the carousel drive kind, the side-mount changer's sequencer and rapid
// limit. Built in the MILL configuration only; common code calls these
// inside `if constexpr (is_mill)`. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"

// Changer class from TOOL CHANGER TYPE, set by classify_tool_changer: 1 for
// types 2 and 3 without the second board, 4 with it, 7 and 8 (the carousel
// drive and the alternative I/O names); 2 for type 5; 3 for types 6 and 10;
// else 0.
extern int16_t tc_class;
extern int16_t current_tool_unknown;  // -1 until the tool in the spindle is established, else 0
extern int16_t invalid_tool_number;   // the tool or pocket refused with "INVALID TOOL", 0 after a valid selection
extern int16_t tc_phase;              // staged large-tool pair: 0 none, 1 first change built, 2 second being built
extern int16_t tc_command_code;       // device command last handed to dispatch_tc_device_command
extern int16_t tc_staging_pocket;     // real pocket of the requested tool while a large tool is staged, 0 none
extern uint8_t tc_pendant_switches;   // controller byte of the changer's pendant switches (no host code writes it)
extern int16_t tc_saved_rapid_override;  // rapid override before the move to the tool-change position, percent
extern int8_t manual_action_active;   // -1 from a tool key until the executor reaches the action's end marker

// 1 when the fitted changer has its own diagnostics panel (types 5, 6, 7, 8, 10), else 0.
inline int16_t has_tc_diagnostics() {
  int16_t t = tool_changer_type();
  return (t >= 5 && t <= 8) || t == 10 ? 1 : 0;
}
// Draws the fitted changer's diagnostics panel at its own fixed positions.
void show_tc_diagnostics();
// Where every changer's diagnostics panel stands: its top text row (5 under
// the debug position displays, else 2) and its left column (2 on those, on
// the recovery display and while the recovery window is current, else 0).
int16_t tc_panel_top_row();
int16_t tc_panel_left_col();

// The tool changer's power-up position check; 0.
int16_t check_tool_changer_power_up();

// Power-up: types 1-4 raise 125 on a changer away from home; types 5, 6, 10 check the side-mount changer.
void check_tool_changer_at_power_up();
// Type 10: clears all side-mount sequencer words and starts the sequencer anew.
void reset_side_mount_sequencer();
// Types 5, 6, 10: clears the side-mount step words and the target pocket.
int16_t clear_side_mount_pocket_state();  // returns carousel_task_state
// Non-zero while the side-mount changer limits the rapid override.
int16_t get_side_mount_rapid_limit();
// Tells the side-mount changer the new rapid override.
void set_side_mount_rapid(int16_t percent);
// -1 when machine_inhibit_mask is non-zero or, with changer type 7, input 2 is on.
int16_t is_machine_inhibited();
int16_t get_tc_command_code();  // the tool-changer device command being executed (debug status line)
int16_t get_tc_status_word();   // the changer status (debug status line)
extern int16_t tc_current_pocket;     // current carousel pocket
extern int16_t tc_target_pocket;      // pocket a change is heading for; -625 after RESET
extern int16_t tc_previous_pocket;    // pocket before the target
extern int16_t tc_sequence_step;      // the changer's sequence step (40, 41 after RESET)
extern int16_t side_mount_recovery_flag;  // 1: the side-mount changer's recovery step after a power-up
extern int16_t tc_request_word;       // the tool-changer request word
int16_t check_pocket_table();          // 1 sound, -1 after alarm 422
int16_t get_chain_tc_arm_tool();
void set_chain_tc_arm_tool(int16_t tool);
// RESET: forgets that the vector drive reported an orientation (orient_retry_word).
void clear_orient_retry();
void clear_tc_run_words();             // staging pocket, aux word and step word of a program reset
void tool_changer_power_up_step();     // the changer's step after the servo-on
void side_mount_power_up_step();       // type 10 after the servo-on
void classify_tool_changer();          // tc_class from TOOL CHANGER TYPE and the second board
void load_power_up_tool();             // POWER UP/RESTART: the tool of setting 81 by the changer's path
// The chain and hydraulic changers' last power-up step: a change to the tool
// of setting 81 (tool 1 when it is 0) unless that tool is in the spindle.
void change_to_power_up_tool();

// --- the tool change as the offset pages ask for it ---
extern int16_t commanded_tool;  // the tool last commanded through change_tool
extern int16_t tc_mode_word;    // the motion controller's changer word; 1 selects the Y-first manual change
extern int16_t staging_tool;    // type 10: the tool held in the staging position, 0 none
extern int16_t shuttle_tool;    // type 10: the tool on the shuttle, 0 none
// The tool change command: checks the changer and the tool and queues the change.
void change_tool(int16_t tool);
// Chooses the pocket for a change to the tool; -1 when the tool can be taken, 0 after "INVALID TOOL".
int16_t select_tool_pocket(int16_t tool, int16_t pocket);
void finish_tool_staging();  // completes a pending large-tool staging before the next change
// 1 when the side-mount changer may carry out the manual action (0..9), else 0.
int16_t side_mount_action_allowed(int16_t action);
void show_tc_please_wait(int16_t on);  // "PLEASE WAIT..." on the message line, or cleared
int16_t get_carousel_pocket();         // the pocket at the tool-change position

// --- the changer's blocks that the M codes of a program queue ---
extern int16_t tc_direct_change;  // 1: the changer takes a commanded tool at once (M06 without pocket steps, M39 full rotation)
int16_t find_tool_pocket(int16_t tool);   // the pocket that holds the tool, 0 none
void finish_tool_changer_program();       // type 10: the end-of-program step

// Services the manual machine keys and cycle start call.
int16_t check_tool_changer_home();         // 0 when the changer stands home; -1 refused (its message shown)
// The tool keys after the input line is cleared: 0 orient (KSPINO), 1 next tool, -1 previous tool.
void handle_tool_key(int16_t step);
// Rapid (override at most 25 %) of Z, X, Y to their tool-change positions; refused with the door open.
void move_to_tool_change_position();
// -1 when Z may not move now because of the tool changer (its message shown), else 0.
int16_t check_z_tool_interlock();

// Stops an axis that moves on its own (a rotary table, a pallet or carousel
// axis) at its stopping distance and makes that its target (command word 14).
void stop_axis_motion(int16_t axis);

// --- the frame of a change and its staged pairs ---
int16_t set_tc_phase(int16_t phase);  // phase >= 0 stores it; -1 only reads; the phase
void queue_tc_begin_flags();           // controller flags 0x20 (and 0x40) of a change, unless the second of a pair
void queue_tc_end_blocks();            // closing blocks and marks; the first of a pair moves to phase 2
int16_t find_pocket_by_flag(char code);  // first entry 0..N with the code; 0 when none (or only the spindle)
// --- run-time entries of the changer's step executors (nothing drives them in this build) ---
int16_t dispatch_tc_device_command(int16_t code);  // -1 continues; non-zero when the command has ended
// The control took the running device command back (RESET or E-STOP freed
// the mailbox): the command ends where it stands, through the changer type's
// own abort where it has one.
void end_taken_back_tc_command();
void run_tool_changer_background();

// --- what the side-mount, cage, chain and hydraulic changers and the device
// step sequences give the command (their own issues build them) ---
extern int16_t tc_alarm_pointer;       // where the changer's last fault was found
extern int16_t tc_alarm_code;          // that fault's negative alarm number
extern int16_t carousel_home_request;  // non-zero: the next carousel move first seeks pocket 1
extern int16_t carousel_task_state;    // the side-mount carousel task's state
extern int16_t cage_door_state;        // type 10: non-zero while the cage door is not closed
int16_t check_side_mount_home();       // 1 home; else 0 after its alarm
int16_t check_chain_shuttle_retracted();  // 1 retracted; else 0 after alarm 269
int16_t check_hyd_arm_home();          // 1 home; else 0 after alarm 269
int32_t mark_pocket_tick(int32_t tick);  // tick >= 0 stores the pocket settle tick; returns it
void start_cage_power_up_tool();
void return_power_up_tool_chain();
// POWER UP/RESTART and the zero return: homes the magazine and loads the power-up tool.
void restart_hyd_changer();
// RESET (soft 1 with the machine ready, 0 in emergency stop), the power-up
// check and the recovery: forgets the states that need no recovery.
int16_t reset_hyd_changer(int16_t soft);
void mark_chain_tc_interrupted(int16_t ready);
int16_t get_chain_pocket_at_change_position();
int16_t run_side_mount_command(int16_t code);
int16_t run_chain_tc_command(int16_t code);
// Type 8: code -1 continues the step, any other code starts it; 0 running, 1 done, -266 failed.
int16_t run_hyd_command_step(int16_t code);
void run_side_mount_background_task();
void run_chain_tc_background();
void run_hyd_background();
void show_side_mount_diagnostics();     // types 5 and 6
void show_cage_changer_diagnostics();   // type 10

// --- device step sequences: the controller side of command 180 ---
// Each runs one step per call (every 20 ms service pass); counters count
// calls. A fault leaves its alarm in pending_fault_alarm for the periodic
// service. Nothing on the host drives them: the emulation completes command
// 180 at once; dispatch_tc_device_command is their only caller.
extern int16_t active_device_code;    // device code of the running sequence, 0 none
extern int16_t device_step;           // step of the running sequence; 132, 133 fault ends, 134 normal end
extern int16_t device_timer;          // per-sequence countdowns
extern int16_t device_timer_2;
extern int16_t device_motion_active;  // 1 while a sequence moves a mechanism
extern int16_t orient_step, orient_timer, orient_retries;
extern int16_t orient_stage;          // vector-drive orientation stage 0, 1, 2 (kept between orientations)
extern uint8_t orient_retry_word;     // 1 when the vector drive reported an orientation
extern int16_t orient_error_count;    // position error count of the vector-drive orientation
extern int16_t spindle_check_step, spindle_check_timer;
extern int16_t gear_rock_direction;   // spindle direction before a gear change: 1 forward, 2 reverse, 0 stopped
extern int16_t gear_change_active;    // -1 while a gear change runs
extern int32_t door_deadline;         // tick_count by which the air door must have opened
extern int16_t tc_recovery_command_sent;  // 2 while the recovery's tool release toggle runs
// Controller words the sequences read; no host code writes them.
extern uint8_t spindle_orient_ready;     // non-zero when the digital spindle drive may orient
extern int32_t z_home_switch_word;       // bit 0x2000 once Z has reached its home switch in a jog
extern uint8_t spindle_orient_complete;  // the vector drive's orientation-complete bit
extern uint8_t keypad_status_byte;       // keypad interface byte; bit 0x4 holds the tool release
// Words the sequences write to the controller.
extern int32_t orient_position_command;     // orientation position
extern int32_t spindle_speed_commands[2];   // the two speed command words (speed x 16)
extern int16_t spindle_i_gain_word;         // the spindle drive's integral gain in force

// Starts the sequence of a device code (10077, 10150-10159, 10161-10164,
// 10166, 10167, 10170-10172) or continues the running one (-1); 1 when it
// has ended (normally or after a fault), 0 while it runs. Any other code
// runs nothing and gives 1.
int16_t run_device_sequence(int16_t code);
// The clamp end routine that no sequence starts: output 20 off (with
// PRE-CHARGE DELAY), then input 16 on: a normal end; off: fault code (134
// when code is 0), the motion held; the pending flag cleared; 1.
int16_t finish_tool_clamp(int16_t code);

// Signals of the sequences (the drive word is the digital drive's status
// word with the vector drive, else the first input word; the command word
// the drive's command word, else the output word).
int16_t spindle_at_orient_signal();
int16_t spindle_drive_fault_signal();
int16_t spindle_stopped_signal();
int16_t spindle_at_speed_signal();
int16_t is_spindle_stopped();
int16_t spindle_forward_on();
int16_t spindle_reverse_on();
int16_t spindle_direction_outputs();
int16_t orient_output_on();
int16_t get_shuttle_position();  // 1 in, 2 out, 3 both switches, 0 none
int16_t is_shuttle_out();
int16_t is_shuttle_in();
int16_t is_high_gear();
int16_t is_low_gear();
void select_gear_solenoid(int16_t low);
void gear_solenoids_off();
void drive_tc_door(int16_t direction);  // 1 open, -1 close
void orient_outputs_off();
void stop_spindle_drive();
void run_spindle_forward();
void run_spindle_reverse();
void reverse_spindle_rotation();
void set_spindle_speed_command(int32_t n);
void set_minimum_gear_speed();
void set_orient_position_command(int32_t angle);
void capture_axis_positions();
void reset_device_sequence_words();
// The shuttle, air-door, end-of-change and M-FIN sequences (10150, 10151,
// 10157, 10161-10164, 10166, 10167, 10170, 10171) for run_device_sequence;
// 1 ended, 0 running.
int16_t run_shuttle_door_sequence(int16_t code, int16_t start);
// The two ends of every device sequence, 1 each: the fault end (step 133, the
// alarm left for the periodic service, the motion held and the pending flag
// cleared when asked) and the normal end (step 134).
int16_t device_fault_end(int16_t alarm, bool held, bool clear_pending);
int16_t device_normal_end();
void reset_shuttle_door_words();
int16_t show_chain_tc_diagnostics();
void show_hyd_diagnostics();

// --- the chain changer (type 7): state record, command and background
// sequences, diagnostics panel. Types 7 and 8 share the record. ---
// The changer's record in battery-backed memory, fields in their stored order.
struct chain_tc_state_rec {
  int16_t tc_flags;  // 0x1 a change is queued; 0x2 tested and cleared by the change command
  int16_t bg_state;  // background state; 0 idle, -s interrupted in s
  int32_t fg_state;  // published command step; 0 idle, 1 after a wait step, -s interrupted in s
  int16_t arm_tool;  // tool held by the double arm, 0 empty
  int16_t arm_end;   // level the arm last took a tool at: 0 CW, 1 CCW
};
static_assert(sizeof(chain_tc_state_rec) == 12);
inline chain_tc_state_rec& chain_tc_state = bbu_ref<chain_tc_state_rec>(bbu::chain_tc_state);
// fg_state and bg_state when the abort functions last recorded a fault.
inline int32_t& prev_fg_state = bbu_ref<int32_t>(bbu::chain_tc_prev_fg_state);
inline int32_t& prev_bg_state = bbu_ref<int32_t>(bbu::chain_tc_prev_bg_state);
// Factory values: the whole record and its fault snapshot cleared.
void clear_chain_tc_state();

// The chain changer's signals, named as its panel names them, on the numbers
// of the I/O list (its arm mark is input 1, its shuttle-out switch input 2,
// on: not out; its tool door input 22; its cage door input 37).
inline constexpr int16_t CHAIN_IN_ARM_IN = INPUT_LIFT_FRAME_1;          // 33: off with the arm in
inline constexpr int16_t CHAIN_IN_ARM_OUT = INPUT_LIFT_FRAME_2;         // 34: off with the arm out
inline constexpr int16_t CHAIN_IN_ARM_CCW = INPUT_APC_HOME_PALLET_4;    // 35: arm at the CCW level
inline constexpr int16_t CHAIN_IN_ARM_CW = INPUT_APC_HOME_PALLET_3;     // 36: arm at the CW level
inline constexpr int16_t CHAIN_IN_SHUT_AT_MARK = INPUT_ARM_AT_STOP;     // 43: shuttle at a mark
inline constexpr int16_t CHAIN_IN_SHUT_AT_CHAIN = INPUT_ARM_AT_ORIGIN;  // 44: shuttle at the chain
inline constexpr int16_t CHAIN_IN_SHUT_AT_STAND = INPUT_ARM_AT_CLAMP;   // 45: shuttle at stand-by
inline constexpr int16_t CHAIN_IN_SHUT_AT_SPIN = INPUT_SHUTTLE_AWAY;    // 46: shuttle at the spindle
inline constexpr int16_t CHAIN_OUT_ARM_CW = OUTPUT_AUTO_DOOR_CLOSE;     // 48: rotate the arm clockwise
inline constexpr int16_t CHAIN_OUT_ARM_CCW = OUTPUT_AUTO_DOOR_OPEN;     // 49: rotate it counter-clockwise
inline constexpr int16_t CHAIN_OUT_SHUT_TO_SPIN = OUTPUT_APC_CHAIN_2_DIR_1;   // 50: shuttle to the spindle
inline constexpr int16_t CHAIN_OUT_SHUT_TO_CHAIN = OUTPUT_APC_CHAIN_2_DIR_0;  // 51: shuttle to the chain
inline constexpr int16_t CHAIN_OUT_ARM_IN = OUTPUT_TOOL_CLEAN_BLAST;    // 52: arm cylinder in
inline constexpr int16_t CHAIN_OUT_ARM_OUT = OUTPUT_CHAIN_ARM_OUT;      // 53: arm cylinder out
// The chain changer's signals as its command and background sequences read
// them (inputs above 32 are the second bank's). Defined in chain_commands.cpp.
namespace chain_io {
bool in(int16_t n);    // input n on
bool out(int16_t n);   // output n on
bool arm_mark();       // the arm at its mark (input 1)
bool shut_out();       // the shuttle out (input 2 off)
bool low_air();        // the low-air switch on
bool air_ok();
bool arm_in();         // the arm cylinder in
bool arm_out();        // the arm cylinder out
bool arm_ccw();        // the arm at the CCW level
bool arm_cw();         // the arm at the CW level
bool at_mark();        // the shuttle at a mark
bool at_chain();       // the shuttle at the chain
bool at_stand();       // the shuttle at stand-by
bool at_spin();        // the shuttle at the spindle
bool shuttle_home();   // the shuttle at stand-by and at its mark
bool arm_level();      // the arm at its mark and at either level
}  // namespace chain_io
extern int16_t chain_tc_hold;  // 1: the background may start no new action
int16_t get_chain_tc_arm_tool();          // arm_tool
void set_chain_tc_arm_tool(int16_t tool);
int16_t get_chain_tc_bg_state();
void set_chain_tc_bg_state(int16_t state);
int16_t is_chain_shuttle_home();          // -1 with the shuttle at stand-by and at its mark, else 0
int16_t chain_tc_switches_conflict();     // -1 when the switches contradict each other
int16_t chain_tc_axis();                  // the chain's axis: 9 (T) with the second board, else 4 (B)
int32_t chain_pocket_angle(int16_t pocket);  // 0.001 degree; 0 without pockets
// The pocket table's entry (0 the spindle); -1, matching no tool, for an
// index outside the table (a pocket word left from another pocket count).
int16_t chain_pocket_entry(int32_t pocket);
int16_t set_shuttle_drive(int16_t d);     // 0 to the spindle, 1 to the chain, 2 off; 1, or 0 for another d
void set_arm_drive(int16_t d);            // 1 in, -1 out, else both off
int16_t check_chain_tc_command(int16_t code);  // the gate: an alarm number or 0
int16_t abort_chain_tc_command(int16_t alarm); // -(alarm reported)
void fault_chain_tc_background(int16_t alarm);
void pause_chain_tc_background();
int16_t can_put_away_on_return();
// Type 7's X, Y and Z jog state setter: stores value only with the shuttle out of the way.
void guard_xyz_jog_chain(int16_t axis, int16_t value);
// Background helpers.
int16_t supervise_chain_tc_background();  // 1 skip the pass, 0 run it
void shift_chain_axis_turns(int16_t turns);
int16_t is_chain_at_pocket(int16_t pocket);
int16_t get_chain_axis_jog_state();
void set_chain_axis_jog_state(int16_t value);
// The diagnostics panel.
struct chain_tc_signals_rec {
  int16_t changer_type, arm_mark, arm_in, arm_out, arm_ccw, arm_cw, draw_bar_open, draw_bar_closed;
  int16_t shut_at_stand, shut_at_spin, shut_at_chain, shut_at_mark, shut_out, door_open, spindle_locked;
  int16_t out_shut_to_spin, out_shut_to_chain, out_arm_in, out_arm_out, out_arm_ccw, out_arm_cw;
  int16_t unclamp_precharge, unclamp;
  int32_t fg_state;
  int16_t bg_state, arm_tool, spindle_tool, current_pocket, next_pocket;
};
void draw_chain_tc_diagnostics(int16_t full);
void draw_signal_cell(int16_t col, int16_t row, int16_t on);
void reset_chain_tc_words();
void reset_chain_tc_command_words();
void reset_chain_tc_background_words();
void reset_chain_tc_panel_words();
void reset_chain_background_start();  // bg_start_pocket := 0
// Test access to the command sequence's statics.
void set_chain_tc_mark_count(int16_t count);
int16_t get_chain_tc_fg_step();
int32_t get_chain_tc_early_arm_out();
void set_chain_tc_early_arm_out(int32_t v);

// --- the hydraulic side-mount changer (type 8): a magazine turned by a
// hydraulic motor and located by a notch pin, and a double arm that slides,
// swings, moves in and out and turns between its two ends. It shares
// chain_tc_state with type 7 (bg_state the background, fg_state the command
// step, arm_tool, arm_end). Its switches read 0 when active. ---
inline constexpr int16_t HYD_IN_NOTCH_PIN = INPUT_LIFT_FRAME_1;       // 33: 0 with the pin in (magazine locked)
inline constexpr int16_t HYD_IN_TOOL_RELEASE = INPUT_LIFT_FRAME_2;    // 34: must read 0 while the magazine turns
inline constexpr int16_t HYD_IN_TOOL_ONE = INPUT_APC_HOME_PALLET_4;   // 35: 0 with pocket 1 at the arm
inline constexpr int16_t HYD_IN_TC_MARK = INPUT_APC_HOME_PALLET_3;    // 36: 0 while the magazine stands at a mark
inline constexpr int16_t HYD_IN_ARM_IN = INPUT_AUTO_DOOR_SWITCH_2;    // 37: 0 with the arm in
inline constexpr int16_t HYD_IN_ARM_OUT = INPUT_NUV_LOW_OIL;          // 38: 0 with the arm out
inline constexpr int16_t HYD_IN_ARM_CCW = INPUT_APC_DOOR_B;           // 39: 0 at the CCW end
inline constexpr int16_t HYD_IN_ARM_CW = INPUT_HYD_ARM_CW;            // 40: 0 at the CW end
inline constexpr int16_t HYD_IN_SLIDE_MID = INPUT_HYD_SLIDE_MID;      // 41: 0 with the slide in the middle
inline constexpr int16_t HYD_IN_SLIDE_LEFT = INPUT_APC_DOOR_B_CLOSED; // 42: 0 with the slide left
inline constexpr int16_t HYD_IN_SWING_SPIN = INPUT_ARM_AT_STOP;       // 43: 0 with the arm swung to the spindle
inline constexpr int16_t HYD_IN_SWING_MAG = INPUT_ARM_AT_ORIGIN;      // 44: 0 with the arm swung to the magazine
inline constexpr int16_t HYD_IN_CAGE = INPUT_ARM_AT_CLAMP;            // 45: non-zero with the cage open
inline constexpr int16_t HYD_IN_SLIDE_RIGHT = INPUT_SHUTTLE_AWAY;     // 46: 0 with the slide right
inline constexpr int16_t HYD_OUT_ARM_IN = OUTPUT_AUTO_DOOR_CLOSE;     // 48
inline constexpr int16_t HYD_OUT_ARM_OUT = OUTPUT_AUTO_DOOR_OPEN;     // 49
inline constexpr int16_t HYD_OUT_ARM_CW = OUTPUT_APC_CHAIN_2_DIR_1;   // 50
inline constexpr int16_t HYD_OUT_ARM_CCW = OUTPUT_APC_CHAIN_2_DIR_0;  // 51
inline constexpr int16_t HYD_OUT_SLIDE_LEFT = OUTPUT_TOOL_CLEAN_BLAST;  // 52
inline constexpr int16_t HYD_OUT_SLIDE_RIGHT = OUTPUT_CHAIN_ARM_OUT;  // 53
inline constexpr int16_t HYD_OUT_SWING_MAG = OUTPUT_HYD_SWING_MAG;    // 54
inline constexpr int16_t HYD_OUT_SWING_SPIN = OUTPUT_AUTO_DOOR_POWER; // 55
inline constexpr int16_t HYD_OUT_TOOL_RELEASE = OUTPUT_QV_SHUTTLE;    // 21
inline constexpr int16_t HYD_OUT_NOTCH_PIN = OUTPUT_HYD_NOTCH_PIN;    // 32: on pulls the pin
inline constexpr int16_t HYD_OUT_MAG_CW = OUTPUT_HYD_MAG_CW;          // 34: the pocket count goes up
inline constexpr int16_t HYD_OUT_MAG_CCW = OUTPUT_HYD_MAG_CCW;        // 35

extern int16_t hyd_step_code;          // the command step being run
extern int32_t hyd_step_countdown;     // passes left before that step times out
extern int16_t hyd_arm_turn;           // last arm turn commanded: 1 towards CCW, 0 towards CW
extern int16_t hyd_hold_flag;          // 1: the background stops after its next fetch; the changer is busy
extern int32_t hyd_bg_target;          // pocket the background turns the magazine to
extern int32_t hyd_bg_latched_target;  // tc_target_pocket when the background started; a change cancels the fetch
extern int32_t hyd_mag_direction;      // +1 (MAG CW) or -1: the pocket count direction of the magazine move
extern int32_t hyd_bg_countdown;       // passes left before the background state times out
extern int16_t hyd_jog_cw_request, hyd_jog_ccw_request;  // one-pocket jogs of the manual magazine mode
extern int16_t hyd_pedal_latch;        // the first pass of the foot pedal has been seen

// Valves off on the arm (48-55) and magazine (21, 32, 34, 35) side; fg_state
// made negative, the hold flag cleared; -266.
int16_t stop_hyd_command();
// The background's failure: the valves of its side off, bg_state negative.
void stop_hyd_background();
// The open cage: bg_state + 1000 and every valve off.
void pause_hyd_background();
// Keeps the turn valve on at the end the arm stands at; false at neither end.
bool hold_hyd_arm_turn();
int16_t hyd_arm_is_home();   // 1 with the arm swung to the magazine, slide right, arm in, at an end
int16_t hyd_cage_open();     // 1 while the cage is open
int16_t hyd_manual_mode();   // 1 with the pendant selector in MAN
// The pocket table's entry for a pocket taken from a state word; -1 (no
// tool) for an index outside 0..pocket_count().
int16_t hyd_pocket_entry(int32_t pocket);
// The foot-pedal tool release of the manual magazine mode (the background runs it).
void service_hyd_foot_pedal();
// The changer's flags on text row 1 of the STATUS box (types 7 and 8; others nothing).
struct window_rec;
void draw_tc_status_flags(window_rec* win);
// The diagnostics page's snapshot: 36 int16 fields.
struct hyd_diag_rec {
  int16_t field[36];
};
static_assert(sizeof(hyd_diag_rec) == 72);
extern hyd_diag_rec hyd_diag_snapshot;  // the newest sample
extern hyd_diag_rec hyd_diag_previous;  // the sample on the screen
extern int32_t hyd_diag_next_tick;      // tick_count from which the next sample may be taken
extern int16_t hyd_diag_full_redraw;    // -1: draw labels and every value
void take_hyd_diag_snapshot(hyd_diag_rec& s);
int16_t hyd_diag_changed();               // 1 when the snapshot differs from the one drawn
void draw_hyd_diagnostics(int16_t full);
void draw_io_bit(int16_t col, int16_t row, int16_t value);
void reset_hyd_changer_words();
void reset_hyd_background_words();
void reset_hyd_panel_words();

// Puts this area's RAM words back to their values at program start.
void reset_tool_changer_words();

// --- tool-changer recovery: the TOOL CHANGER RECOVERY window (page 52 on
// display 14) runs one step of the fitted changer's recovery per display
// pass. Answers come from the first character of the input line, keys from
// current_key; both are consumed when used. Nothing here is battery-backed.
extern int16_t tc_recovery_step;           // step of the recovery; 0 none (the carousel recovery waits at -1)
extern int16_t tc_recovery_prompt_id;      // step whose prompt is on the window; 0 draws it again
extern int32_t tc_recovery_step_tick;      // tick_count reference of the timed steps
extern int16_t tc_recovery_return_display; // display the recovery returns to
extern int16_t recovery_jog_shown;         // 1 while the recovery's Z jog status is on the screen
extern int16_t recovery_window_cleared;    // 1 when the window was cleared for a typed answer this pass
extern int16_t recovery_prompt_drawn;      // 1 when the pass drew a question block
extern int16_t recovery_prompt_block[3];   // the last question block: first prompt, count, row
// The window cleared itself for a typed Y or N: the questions are drawn again where the answer left the step.
void note_tc_recovery_window_cleared();
extern int16_t tc_recovery_wait_step;      // carousel recovery: the answer awaited (0, 2, 4, 5, 9, 10, 11, 15)
extern int16_t qv_door_flag;               // carousel recovery: 1 once output 26 was switched on for the QV2 shuttle
extern int16_t tc_recovery_shown_step;     // basic recovery: the step served in this pass
extern int16_t tc_recovery_release_used;       // side-mount: TOOL RELEASE pressed at the Z-unsafe step
extern int16_t tc_recovery_release_used_basic; // basic recovery: the same at its Z-unsafe step
extern int16_t bump_dir;                   // carousel bump direction: 1 RIGHT, -1 LEFT
extern int16_t tc_recovery_fault_code;     // the cage recovery's fault code (15: the shuttle holds no tool)
extern int16_t side_mount_recovery_seen_step;   // side-mount recovery: the step of the previous pass, 0 none
extern int32_t side_mount_recovery_panel_step;  // the step the diagnostics panel last saw
// The window's pass: the jog status, the disabled-changer alarm, then the
// step machine of the fitted changer type; 0.
int16_t run_tc_recovery();
// Entries of the recovery key and the power-up restore prompt.
void enter_side_mount_tc_recovery();   // types 5, 6, 10: step 49 with Z zeroed, else 15
void enter_tc_recovery_for_type(int16_t from_key);  // the per-type entry after the display is open
void open_tc_recovery_display();       // remembers where to return, opens display 14 and page 52
int16_t get_tc_recovery_return_display();
void reset_tc_recovery_prompt();       // the next pass draws the step's prompt again
// Screen routines of the recoveries (text cells of the window).
void show_recovery_prompt_lines(int16_t first, int16_t count, int16_t row);  // 40 cells at column 21
void print_recovery_prompt(int16_t prompt, int16_t width, int16_t col, int16_t row);
void clear_recovery_window_rows();    // rows 2-31, 77 cells
void clear_recovery_rows_from_2();    // rows 2-32, 78 cells
void clear_recovery_rows_from_12();   // rows 12-32, 78 cells
void clear_recovery_rows_from_15();   // rows 15-32, 78 cells
void draw_recovery_jog_status();      // "JOGGING Z AXIS @ FEED" while the recovery's Z+ jog runs
// The step machines.
void run_basic_tc_recovery();         // types 1, 9 and every type without its own
void run_carousel_recovery();         // types 2-4
void run_side_mount_recovery();       // types 5, 6
// The manual commands of the side-mount recoveries and their routines.
int16_t recovery_drained();           // 1 when no machine step runs and no block waits to be sent
void handle_side_mount_recovery_key();
void handle_arm_bump_keys();
void bump_tool_arm(int16_t dir);
void queue_arm_axis_move(int32_t position, int16_t axis);
int16_t is_arm_at_origin();
void draw_arm_position_status();
void bump_carousel(int16_t key);
// Step 91 of the side-mount and cage recoveries: LEFT and RIGHT bump the
// carousel a pocket; true when the key is WRITE, which homes the carousel.
bool carousel_bump_keys_want_home();
int16_t move_pocket_by_output(int16_t dir);
void queue_carousel_home_block();
void home_servo_carousel_axis();
void home_servo_carousel_and_forget();
void answer_yes_no(int16_t yes_step, int16_t no_step, int16_t other_step);
void serve_z_unsafe_step(char a);    // step 15 of the side-mount and cage recoveries
void serve_jog_mode_step(char a);    // step 17: Y switches to JOG, back to step 49
void open_door_or_ask_for_jog();     // end of step 49: step 17, or the door opened and step 491
bool follow_recovery_step(int16_t& seen_step, int32_t& panel_step);  // blank window, panel step; true while a recovery runs
bool recovery_cage_door_open();      // the cage door condition that sends a recovery to step 15
void raise_pocket_or_go_on();        // step 96 when the pocket is up, else its raise queued once and a prompt
bool serve_spindle_orient_answer(char a);  // step 92's answer; true when done (N, or the spindle locked)
bool lock_spindle_once_oriented();   // step 93: stop and lock once oriented; true then
void restore_travel(int16_t axis, int32_t inhibit_bit);  // axis back inside its travel when its tool-change position lies beyond
int16_t set_tc_recovery_shown(int16_t value);
void jog_z_up_for_recovery();
void jog_z_up_for_basic_recovery();
void toggle_tool_release();
void queue_recovery_tool_release();
// The chain changer's recovery wizard (type 7) on its own step word.
extern int32_t rec_step;                   // the wizard's step (0..15)
extern int32_t rec_return_step;            // the step a screen that interrupts another returns to
extern int32_t rec_sub_step;               // the put-away's sub-step (1..5)
extern int32_t rec_drawn_step, rec_drawn_sub;  // step and sub-step of the last full drawing
extern int16_t rec_cage_pause;             // -1 while the cage-door screen has taken over
extern int16_t rec_saved_mode;             // operating mode when the wizard was entered
extern int16_t rec_saved_display;          // display to return to (POSITION when that was 14)
extern int16_t rec_status_codes[3];        // the manual screen's shown status codes
extern int32_t door_op_pending;            // 0 none, 1 the door opening, 2 closing
extern int32_t door_op_deadline;           // tick_count at which the door operation is taken as done
extern int32_t put_away_deadline;          // tick limit of the automatic put-away
extern int32_t suggestion_id, shown_suggestion;  // the suggestion of this pass and the one drawn
extern int32_t suggestion_blink_deadline;  // tick until which "SUGGESTED ACTION" blinks
extern int16_t suggestion_blink_done;      // -1 once it has been left inverse
extern int16_t rec_page_redraw;            // the wizard's redraw flag: non-zero draws the fixed texts, -2 forces it
extern int32_t rec_door_wait_deadline;     // step 1's wait for the air door, 0 none
void enter_chain_tc_recovery();       // type 7: step 1, the saved mode and display, ZERO RET
void run_chain_tc_recovery();
int32_t plan_chain_auto_recovery();   // queues the recovery steps by the interrupted state; 4 check again, 11 menu
void invert_text_cells_trimmed(int16_t col, int16_t row, const char* text, int16_t width);
void redraw_chain_tc_recovery();      // the window was cleared: the next pass draws the screen in full
void reset_chain_recovery_words();
// The cage changer's recovery (type 10): the manual path of the double-arm
// recovery and the automatic return of a staged or shuttled tool to its
// pocket, the carousel homed and the arm at its origin.
extern int16_t cage_match_status;          // 0-13: progress of the pocket matching
extern int16_t cage_auto_flag;             // 1 while the automatic recovery runs
extern int16_t cage_condition_bits;        // the evaluation: 0x01 arm away .. 0x20 servo carousel not zeroed
extern int16_t cage_return_tool, cage_return_pocket;  // the tool to put back and its pocket
extern int16_t cage_saved_pocket;          // tc_current_pocket when the recovery began
extern int32_t cage_second_tick;           // deadline of the timed steps
extern int32_t cage_shuttle_deadline;      // deadline of a shuttle move
extern int32_t cage_shuttle_allowance;     // the transfer's extra ticks (POCKET UP/DN DELAY / 20)
extern int16_t cage_moving_memory;         // is_carousel_moving as last seen
extern int16_t cage_error_word;            // the positioning's error (-625 or its result)
extern int32_t cage_watchdog_deadline;     // the motor carousel's positioning watchdog
extern int16_t cage_recovery_seen_step;    // the step of the previous pass, 0 none
extern int32_t cage_recovery_panel_step;   // the step the panel last saw
void run_cage_changer_recovery();
void draw_cage_fault_text(int16_t code, int16_t col, int16_t row);   // debug display mode only
void draw_cage_status_text(int16_t code, int16_t col, int16_t row);  // debug display mode only
void finish_cage_auto_recovery();     // motors stopped, sequencer reset, the recovery shown
void abort_cage_recovery();           // the end of every branch: the pocket tool table
void choose_cage_end_step();          // 600 during the automatic recovery, else 80
int32_t shuttle_start_timeout();      // tick_count + SHUTTLE START DELAY / 20 (25)
int32_t shuttle_max_timeout();        // tick_count + STG SHTL MAX TIME / 20 (500)
void reset_cage_recovery_words();
// The hydraulic changer's recovery wizard (type 8) on tc_recovery_step: the
// step's screen when the step changed, the footer, then the step's work.
extern int16_t tc_recovery_return_step;    // the step a sub-screen returns to
extern int16_t tc_recovery_drawn_step;     // the step whose screen is on the window; -1 draws it again
extern int32_t tc_door_open_deadline;      // tick_count by which the door must be open; 0 not armed
extern int32_t tc_door_close_deadline;     // the same for closing
void run_hyd_recovery();
void draw_hyd_recovery_screen(int16_t step);
void clear_hyd_recovery_area();       // rows 2-30, 77 cells from column 1
int16_t run_hyd_magazine_recovery();  // the sub-screens: 1 when done
int16_t run_hyd_bump_arm();
int16_t run_hyd_door_open();
int16_t run_hyd_door_close();
int16_t plan_hyd_auto_recovery();     // queues the undoing of the interrupted state; the step to return to
void reset_hyd_recovery_words();
void reset_tc_recovery_words();
void reset_tc_recovery_basic_words();
void reset_tc_recovery_command_words();
void reset_tc_recovery_side_mount_words();

// --- device blocks: the changer's steps as blocks of the motion queue ---
// Each builder clears the record at the write index, fills it and commits it.
// A 'T' block of value 180 carries the device code in parameter A and its
// argument in parameter B; the executor posts it as controller command 180.
inline constexpr int32_t DEVICE_COMMAND_180 = 180;
// Device codes of command 180 (the changer's step sequences carry them out).
inline constexpr int32_t DEVICE_SPINDLE_ORIENT_DRIVE = 10077;  // orient with the vector spindle drive
inline constexpr int32_t DEVICE_SHUTTLE_IN = 10150;            // shuttle in: carousel to the spindle
inline constexpr int32_t DEVICE_SHUTTLE_CYCLE = 10151;         // shuttle out
inline constexpr int32_t DEVICE_SPINDLE_ORIENT = 10152;        // orient the spindle (plain)
inline constexpr int32_t DEVICE_GEAR_HIGH = 10153;
inline constexpr int32_t DEVICE_GEAR_LOW = 10154;
inline constexpr int32_t DEVICE_TOOL_CLAMP = 10155;
inline constexpr int32_t DEVICE_TOOL_UNCLAMP = 10156;
inline constexpr int32_t DEVICE_MFIN_RELAY = 10157;            // an output with the M-FIN handshake
inline constexpr int32_t DEVICE_SPINDLE_CHECK = 10158;         // timed spindle-running check
inline constexpr int32_t DEVICE_TOOL_RELEASE_TOGGLE = 10159;   // the recovery's tool release toggle
inline constexpr int32_t DEVICE_QV_SHUTTLE_IN = 10161;
inline constexpr int32_t DEVICE_QV_SHUTTLE_OUT = 10162;
inline constexpr int32_t DEVICE_TC_DOOR_OPEN = 10163;          // air tool-changer door
inline constexpr int32_t DEVICE_TOOL_CHANGE_END = 10164;       // end of a change: usage limit, stop after M06
inline constexpr int32_t DEVICE_TC_DOOR_WAIT = 10166;          // wait for the air door and the air pressure
inline constexpr int32_t DEVICE_TC_DOOR_CLOSE = 10167;
inline constexpr int32_t DEVICE_SIDE_TC_DOOR_OPEN = 10170;     // side-mount air door
inline constexpr int32_t DEVICE_SIDE_TC_DOOR_CLOSE = 10171;
inline constexpr int32_t DEVICE_SPINDLE_TOOL_COUNT = 10172;    // count the use of the spindle tool
// Run-time codes of 'T' blocks besides 165, 172 and 157 (block_builders.h).
inline constexpr int32_t DEVICE_ATTENTION_ON = 168;
inline constexpr int32_t DEVICE_ATTENTION_OFF = 169;
inline constexpr int32_t DEVICE_TOOL_HOLE_COUNT = 173;

// Run-time words of the device blocks.
extern int16_t controller_flag_word;     // the controller's tool-change mode bits (0x20 change, 0x40 drive lock, 0x04)
extern int16_t attention_flag;           // -1 from run-time code 168 until 169
extern int32_t orient_angle;             // the angle of the last orientation posted
extern int32_t last_device_code;         // code and argument of the last device command posted
extern int32_t last_device_argument;
extern int16_t spindle_output_direction; // the direction the changer's spindle steps switched on: 1, -1, 0

// Builders (CNC thread, read-ahead time).
// The orientation to angle (0.001 degree): oriented 0 device 10152, else
// 10077, which is queued only with the vector spindle drive; spindle_direction 0; 0.
int16_t queue_spindle_orient(int32_t angle, int16_t oriented);
void queue_shuttle_in_block();          // 10150
void queue_shuttle_cycle();             // 10151, marked when no cycle start waits
void queue_gear_change(int16_t high);   // 10153 and gear_state 42, or 10154 and 41
void queue_tool_clamp_sequence();       // Z blocks, 10155, Z less the draw-bar stroke, dwell
void queue_tool_unclamp_sequence();     // Z blocks, 10156, Z up the stroke (never above the TC position), dwell
void queue_mfin_relay_block();          // 10157
// The spindle-running check: with SPINDLE NOWAIT only marked pending, else 10158 now.
void queue_spindle_check();
void queue_tool_release_block();        // 10159
void queue_qv_shuttle_in_block();       // 10161
void queue_qv_shuttle_out_block();      // 10162
void queue_tc_door_block(int16_t close);       // 10167 closes, else 10163 opens
void queue_tc_door_wait_block();               // 10166
void queue_side_tc_door_block(int16_t close);  // 10171 closes, else 10170 opens
void queue_open_tc_door_and_wait();            // 10170 then 10166
void queue_tool_change_end_block();     // 10164
void queue_spindle_tool_count_block();  // 10172
// A rapid Z move to the machine position z; z becomes the Z target.
void queue_z_move_block(int32_t z);
// A numbered step of changer types 7 and 8 (200..600) with its pocket.
void queue_tc_step_block(int16_t step, int16_t pocket);
// 't': at run time the tool becomes the tool in the spindle.
void queue_tool_number_block(int16_t tool);
void queue_attention_on_block();        // run-time code 168
void queue_attention_off_block();       // run-time code 169
// The optional stop after a tool change ('M', kind 32, argument 6); the read-ahead waits for it.
void queue_m00_after_m06_block();

// Run time (block executor, CNC thread).
// Carries out the 'T' block of run-time code at the read index; 0. An
// unknown code leaves 245 for the supervision.
int16_t execute_device_block(int32_t code);
// Posts the device code of the block at the read index as command 180: 1
// when the code is not the block's, 0 posted or nothing to post.
int16_t post_device_command(int32_t device);
// A numbered step of changer types 7 and 8 on QV series machines as command code.
void post_tc_step_command(int32_t code);
// 't' of every changer type but 9: the tool (its group's tool with tool
// groups) through controller command 4.
void post_tool_change(int16_t tool);
// 't' of changer type 9: the tool in the spindle at once.
void set_tool_in_spindle(int16_t tool);

// Spindle services.
// Recomputes the spindle's door permission and hands the override to the controller's scaling.
void update_spindle_interlock();
// Every pass while a spindle output is on: applies the door permission; -1 while it holds or limits the spindle.
int16_t supervise_spindle_door_interlock();
// Both spindle direction outputs off and the direction words cleared (RESET, alarms, stops).
void clear_spindle_orient_state();

// --- tool change sequences by changer type (the middle of a change) ---
void change_tool_vertical_carousel(int16_t tool);    // type 1
void change_tool_horizontal_carousel(int16_t tool);  // types 2, 3, 4
void change_tool_side_mount(int16_t tool);           // types 5, 6, 10
void change_tool_by_pocket_steps(int16_t tool);      // types 7, 8
void change_tool_manual(int16_t tool);               // type 9
// Run time: the stop after a change (setting 42, or the manual prompt of type 9).
void announce_m00_after_m06();
// The side-mount changer's blocks of a change (its own issue builds them).
void queue_side_mount_tool_change(int16_t tool);
int16_t queue_manual_exit_block();      // 0
void queue_prelower_block(int16_t tool);
int16_t post_side_mount_block();        // run time: a side-mount code-180 block; 0

// --- manual tool change prompt (type 9) ---
struct manual_tool_change_prompt_rec {
  int32_t kind;       // 0 none, 1 stop after M06, 2 a tool key
  int16_t pending;    // 1 while the prompt waits for the operator
  int32_t phase;      // 0 idle, 1 shown and waiting for the release, 2 released and waiting for CYCLE START
  char text[48];      // the text shown
  int16_t blink;      // -1 in the dark half of the blink
};
extern manual_tool_change_prompt_rec manual_tool_change_prompt_state;
extern int16_t graphics_tool_number;  // the tool the GRAPHICS display's tool change shows
// Actions: 0 clear, 1 stop after M06, 2 tool key, 3 service each pass, 4 CYCLE START, 5 pending.
int16_t manual_tool_change_prompt(int16_t action);
// -1 when the TOOL RELEASE key is taken for the manual change, else 0.
int16_t accept_manual_tool_release();

// Put the device-block words, the prompt's words, the pocket table's staging word and the change command's words back to their values at program start.
void reset_tool_changer_block_words();
void reset_manual_tool_prompt_words();
void reset_tool_pocket_table_words();
void reset_tool_change_words();

// --- the side-mount changers (types 5, 6 and 10): state, signals, blocks,
// command executor, carousel tasks and the manual tool-changer mode ---
// Faults: each check and step stores where it found its fault in
// tc_alarm_pointer and the negative alarm number in tc_alarm_code and
// returns that number; a background task parks it in tc_target_pocket for the
// next pocket, arm or servo-arm block to post.
inline constexpr int16_t PROMPT_NEXT_POCKET_NOT_AVAILABLE = 512;  // "Next pocket not available."
inline constexpr int16_t PROMPT_TC_MANUAL = 513;                  // "TC MANUAL"
inline constexpr int16_t PROMPT_CRSL_CW = 514;                    // "CRSL CW  "
inline constexpr int16_t PROMPT_CRSL_CCW = 515;                   // "CRSL CCW "
inline constexpr int16_t PROMPT_TC_MOTION = 516;                  // "TC MOTION"
inline constexpr int16_t PROMPT_CAGE_OPEN = 517;                  // "CAGE OPEN"
// Side-mount command codes of the 'T' blocks of value 180 (below 10001).
inline constexpr int16_t SMTC_END = 1004, SMTC_WAIT_AIR = 1005, SMTC_CAGE_READY = 1006, SMTC_POCKET_DOWN = 1090,
                         SMTC_ARM_TO_CLAMP = 1093, SMTC_ARM_SWAP = 1096, SMTC_ARM_TO_ORIGIN = 1099,
                         SMTC_POCKET_UP = 1102, SMTC_HOME_CAROUSEL = 1106, SMTC_PRELOWER = 1119,
                         SMTC_ARM_BUMP_FWD = 1132, SMTC_ARM_BUMP_REV = 1133, SMTC_CAROUSEL_BUMP_FWD = 1135,
                         SMTC_CAROUSEL_BUMP_REV = 1136, SMTC_SHUTTLE_BUMP_FWD = 1137, SMTC_LOWER_POCKET = 1138,
                         SMTC_SHUTTLE_BUMP_REV = 1139, SMTC_SHUTTLE_TO_POCKET = 1140, SMTC_SHUTTLE_FROM_POCKET = 1141,
                         SMTC_SWAP_POCKET_TOOL = 1170, SMTC_MANUAL_EXIT = 1171, SMTC_FINAL_CHECK = 1172,
                         SMTC_COUNT_TOOL_USE = 1173, SMTC_SERVO_ARM = 1180;
// Servo-arm move arguments of 1180.
inline constexpr int16_t ARM_TO_UNCLAMP = 181, ARM_TURN_BACK = 182, ARM_TO_CLAMP = 183;

extern int16_t carousel_request;        // pocket asked of the carousel task (> 0), 0 idle, < 0 its fault
extern int16_t carousel_abort_request;  // non-zero: stop the carousel at the next pocket
extern int16_t carousel_motor_dir;      // motor carousel drive: 1, -1, 0
extern int16_t arm_motor_dir;           // type 5 arm motor: 1, -1, 0
extern int16_t shuttle_motor_dir;       // type 10 staging shuttle drive: 1, -1, 0 (2 a probe)
extern int16_t shuttle_last_dir;        // its last non-zero direction
extern int16_t tc_command;              // side-mount command being executed, 0 none
extern int16_t tc_step;                 // its step, 0 idle
extern int16_t tc_change_active;        // non-zero while a side-mount change holds the changer
extern int16_t tc_block_arg;            // argument of the last posted side-mount block
extern int32_t tc_block_code_arg;       // its code (high half) and argument (low half)
extern int16_t tc_manual_state;         // manual tool-changer mode: 0 off; 5/6: 10 key, 20 stepping, 40 cage
extern int16_t tc_recovery_shown;       // 1 while the TC RECOVERY display is up (type 10)
extern int16_t carousel_axis;           // axis of the servo carousel (parameter 804)
extern int16_t carousel_servo_ready;    // 1 once the servos have been on long enough to move the carousel
extern int16_t tc_please_wait_shown;    // 1 while "PLEASE WAIT..." is shown for the changer
extern int32_t pocket_settle_tick;      // tick_count of the last pocket-table swap
extern int16_t low_air_cancel_flag;     // set by the supervision's alarm 120 while a pocket is requested
extern int16_t servo_arm_busy;          // 1 while a servo-arm move runs
extern int16_t tc_deferred_command;     // a command held back while the changer is busy or manual
// A 0 % rapid override is a value the arm must give back: "none" is -1.
inline constexpr int16_t no_saved_rapid_override = -1;
extern int16_t saved_rapid_override;    // rapid override before the arm limited it, percent; -1 none
extern int16_t manual_step_request;     // 1 next pocket CW, 2 previous pocket CCW
extern int16_t manual_search_state;     // 0, 1 wait for the changer, 2 search
extern int16_t carousel_last_request;   // the request of the last motor carousel start

// Drives (outputs through write_output_relay_hw).
int16_t set_carousel_motor(int16_t dir);
int16_t get_carousel_motor();
void set_arm_motor(int16_t dir);
int16_t set_shuttle_motor(int16_t dir);
int16_t shuttle_may_move();
int16_t set_pocket_solenoid(int16_t dir);
void set_air_blast(int16_t on);
void update_tool_clean_blast(int16_t arm_move);
// Checks: 0 good, else the negative alarm number.
int16_t check_pocket_up();
int16_t check_pocket_down();
int16_t is_pocket_down();
int16_t is_carousel_moving();
int16_t is_carousel_driving();
int16_t check_changer_idle();
int16_t check_changer_idle_for_recovery();
int16_t get_fg_state();
int16_t get_servo_arm_status();
void reset_servo_carousel_pocket();
void request_manual_pocket_search();
int16_t get_tc_change_active();
int16_t side_mount_arm_axis();  // 9 (T) with the second board, else 4 (B)

// Blocks of a change (read-ahead) and their posting (run time).
void queue_arm_block(int16_t direction);
void queue_servo_arm_block(int16_t direction);
void queue_pocket_block(int16_t kind);          // 1 raise (1102), -1 confirm down (1090), -2 lower (1138)
void queue_carousel_bump_block(int16_t direction);
void queue_arm_bump_block(int16_t direction);
void queue_shuttle_block(int16_t kind);
void queue_tc_end_block(int16_t tool);
void queue_air_wait_block();
void queue_cage_ready_block();
void queue_pocket_swap_block();
void queue_final_check_block();
void queue_usage_count_block();
// The zero return's tool-changer steps (types 6 and 10: the air door and the pocket).
void queue_tool_changer_home_steps();

// The command executor (code on the first call, -1 after): 0 running, 1 done, negative failed.
int16_t run_side_mount_command_5_6(int16_t code);
int16_t run_cage_changer_command(int16_t code);
int16_t dispatch_side_mount_command(int16_t code);
void limit_arm_rapid(int16_t on);
int16_t get_arm_slow_flags();

// Carousel tasks.
void run_side_mount_carousel_task();
void track_carousel_request();
int16_t find_next_loaded_pocket();
int16_t get_servo_carousel_pocket();
int16_t compute_servo_carousel_pocket();
int16_t is_servo_carousel_at(int16_t pocket);
int32_t carousel_pocket_angle(int16_t pocket);
int16_t is_carousel_axis_zeroed();
int16_t get_carousel_axis_status();
void set_carousel_axis_status(int16_t value);
void stop_carousel_axis();
void shift_carousel_turns(int16_t turns);
int16_t start_servo_carousel_move(int16_t pocket);
int16_t choose_servo_carousel_way(int16_t from, int16_t to);
void bump_servo_carousel(int16_t dir);
void queue_carousel_axis_move(int32_t value, int16_t axis);
int16_t carousel_axis_may_move(int16_t axis);

// Manual tool-changer mode.
void update_tc_manual_status();
void blink_tc_manual_status();
void show_tc_manual_status();
void clear_tc_please_wait();
void close_tc_air_door();
void close_tc_air_door_quietly();
void reset_side_mount_words();
void reset_side_mount_command_words();
// Types 5 and 6: the running command is dropped; the arm's motor stops and
// a rapid override the servo arm limited is given back.
void drop_side_mount_command();
void reset_side_mount_carousel_words();
void reset_side_mount_manual_words();

// What the cage changer (type 10) gives these Parts (its own issue builds it).
extern int16_t cage_carousel_busy, put_away_active, recovery_position_active, recovery_transfer_active,
    shuttle_transfer_active, cage_manual_hold, positioning_active, pocket_shuttle_active, shuttle_transfer_request;
int16_t get_cage_bg_status();          // the cage background's state (above 3: the changer moves)
int16_t get_cage_door_cycle_state();   // the cage door cycle's state: 0 or 99 not running
void request_cage_door_cycle(int16_t on);
void run_cage_changer_task();          // the type-10 background after the carousel check
