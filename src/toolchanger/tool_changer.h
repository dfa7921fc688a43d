// The mill's tool changers as the executive sees them: the power-up check,
// the carousel drive kind, the side-mount changer's sequencer and rapid
// limit. Built in the MILL configuration only; common code calls these
// inside `if constexpr (is_mill)`. Runs on the CNC thread.
#pragma once
#include <cstdint>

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
extern int8_t manual_action_active;   // -1 while a tool key queues its action

// 1 when the fitted changer has its own diagnostics panel (types 5, 6, 7, 8, 10), else 0.
inline int16_t has_tc_diagnostics() {
  int16_t t = tool_changer_type();
  return (t >= 5 && t <= 8) || t == 10 ? 1 : 0;
}
// Draws the fitted changer's diagnostics panel at its own fixed positions.
void show_tc_diagnostics();

// The tool changer's power-up position check; 0.
int16_t check_tool_changer_power_up();
// 't': the tool in the spindle without a change; for changer type 9 the direct form.
void set_spindle_tool_number(int16_t tool);
void set_spindle_tool_number_direct(int16_t tool);

// Power-up: types 1-4 raise 125 on a changer away from home; types 5, 6, 10 check the side-mount changer.
void check_tool_changer_at_power_up();
// Type 10: clears all side-mount sequencer words and starts the sequencer anew.
void reset_side_mount_sequencer();
// Types 5, 6, 10: clears the side-mount step words and the target pocket.
void clear_side_mount_pocket_state();
// Non-zero while the side-mount changer limits the rapid override.
int16_t get_side_mount_rapid_limit();
// Tells the side-mount changer the new rapid override.
void set_side_mount_rapid(int16_t percent);
// -1 when machine_inhibit_mask is non-zero or, with changer type 7, input 2 is on.
int16_t is_machine_inhibited();
// Asks door-interlock class 2 for the spindle and returns the permission.
int16_t update_spindle_interlock(int16_t request);
// Clears the two spindle command words and switches outputs 65 and 66 off.
void clear_spindle_orient_state();
// Run-time 'T' word: the tool-changer device block of code value at the queue's read index.
void execute_device_block(int32_t value);
int16_t get_tc_command_code();  // the tool-changer device command being executed (debug status line)
int16_t get_tc_status_word();   // the changer status (debug status line)
extern int16_t tc_current_pocket;     // current carousel pocket
extern int16_t tc_target_pocket;      // pocket a change is heading for; -625 after RESET
extern int16_t tc_previous_pocket;    // pocket before the target
extern int16_t tc_sequence_step;      // the changer's sequence step (40, 41 after RESET)
extern int16_t chain_tc_flags;        // the chain changer's flag word
extern int16_t side_mount_recovery_flag;  // 1: the side-mount changer needs recovery
extern int16_t side_mount_sequencer_busy; // non-zero while the side-mount sequencer runs
extern int16_t tc_request_word;       // the tool-changer request word
int16_t check_pocket_table();          // 1 sound, -1 after alarm 422
void show_side_mount_status();         // type 10: the side-mount status text
void settle_type8_tc_tools(int16_t ready);
void settle_chain_tc_tools(int16_t ready);
int16_t get_chain_tc_arm_tool();
void set_chain_tc_arm_tool(int16_t tool);
int32_t side_mount_step_timer(int32_t tick);  // sets (tick not negative) and returns the step start tick
void clear_spindle_lock_flag();
void manual_tool_change_prompt(int16_t action);
void clear_tc_run_words();             // staging pocket, aux word and step word of a program reset
void tool_changer_power_up_step();     // the changer's step after the servo-on
void side_mount_power_up_step();       // type 10 after the servo-on
void classify_tool_changer();          // tc_class from TOOL CHANGER TYPE and the second board
void run_tc_service_step();            // the periodic service's tool-changer step
// One step of the tool changer recovery dialog on the TC RECOVERY window:
// draws its question and reads the key of the pass.
void run_tool_changer_recovery();
void supervise_side_mount();
int16_t supervise_spindle_door_interlock();
int16_t chain_tc_arm_inputs_on();      // -1 when the chain changer's arm is home
void queue_gear_change(int16_t high);  // queues the gear step, gear_state 42 or 41
void queue_changer_home_steps();       // the changer's and pallet changer's own zero-return steps
void load_power_up_tool();             // POWER UP/RESTART: the tool of setting 81 by the changer's path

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
// Internal command 180 and its device codes (the value and first parameter of a 'T' record).
inline constexpr int32_t DEVICE_COMMAND_180 = 180;
inline constexpr int32_t DEVICE_SPINDLE_ORIENT_DRIVE = 10077;  // orientation by the digital spindle drive
inline constexpr int32_t DEVICE_SHUTTLE_OUT = 10150;
inline constexpr int32_t DEVICE_SHUTTLE_CYCLE = 10151;          // shuttle out and in
inline constexpr int32_t DEVICE_SPINDLE_ORIENT = 10152;
inline constexpr int32_t DEVICE_TOOL_CLAMP = 10155;
inline constexpr int32_t DEVICE_TOOL_UNCLAMP = 10156;
inline constexpr int32_t DEVICE_SPINDLE_CHECK = 10158;
inline constexpr int32_t DEVICE_TURRET_END = 10164;
// Queues the orientation to angle (0.001 degree): flag 0 device 10152, flag -1 device 10077
// (nothing without the digital spindle drive); 0.
int16_t queue_spindle_orient(int32_t angle, int16_t flag);
// The spindle-running check after a speed or direction change (device 10158).
void queue_spindle_check();
int16_t find_tool_pocket(int16_t tool);   // the pocket that holds the tool, 0 none
void queue_tool_number_block(int16_t tool);  // 't': the tool in the spindle without a change
void queue_shuttle_out();                 // device 10150
void queue_shuttle_cycle();               // device 10151
void finish_turret_rotation();            // device 10164, the end step of M39
void queue_tool_unclamp_step();           // M82: two Z blocks at the present target, device 10156
void queue_tool_clamp_step();             // M86: the same with device 10155
void queue_z_target_block(int32_t z);     // a Z positioning block to z; z becomes the Z target
void finish_tool_changer_program();       // type 10: the end-of-program step

// Services the manual machine keys and cycle start call.
int16_t check_tool_changer_home();         // 0 when the changer stands home; -1 refused (its message shown)
// The tool keys after the input line is cleared: 0 orient (KSPINO), 1 next tool, -1 previous tool.
void handle_tool_key(int16_t step);
// Rapid (override at most 25 %) of Z, X, Y to their tool-change positions; refused with the door open.
void move_to_tool_change_position();
// The recovery key of a changer with its own recovery (types 5 to 8 and 10): its prompt and recovery step.
void enter_tool_changer_recovery(int16_t type);
// -1 when Z may not move now because of the tool changer (its message shown), else 0.
int16_t check_z_tool_interlock();
void queue_tc_door_step();  // device 10163: the changer's air door opens before a carousel move

// Stops an axis that moves on its own (a rotary table, a pallet or carousel
// axis) at its stopping distance and makes that its target (command word 14).
void stop_axis_motion(int16_t axis);
// The restore of the tool changer: 1 when the side-mount changer (types 5, 6, 10) is home.
int16_t side_mount_is_home();

// --- the frame of a change and its staged pairs ---
int16_t set_tc_phase(int16_t phase);  // phase >= 0 stores it; -1 only reads; the phase
void queue_tc_begin_flags();           // controller flags 0x20 (and 0x40) of a change, unless the second of a pair
void queue_tc_end_blocks();            // closing blocks and marks; the first of a pair moves to phase 2
int16_t find_pocket_by_flag(char code);  // first entry 0..N with the code; 0 when none (or only the spindle)
// --- run-time entries of the changer's step executors (nothing drives them in this build) ---
int16_t dispatch_tc_device_command(int16_t code);  // -1 continues; non-zero when the command has ended
void run_tool_changer_background();

// --- the middle of a change by changer type, and the blocks around it ---
void change_tool_vertical_carousel(int16_t tool);    // type 1
void change_tool_horizontal_carousel(int16_t tool);  // types 2, 3, 4
void change_tool_side_mount(int16_t tool);           // types 5, 6, 10
void change_tool_by_pocket_steps(int16_t tool);      // types 7, 8
void change_tool_manual(int16_t tool);               // type 9
void queue_tool_change_end_block();  // device 10164 after the change
void queue_m00_after_m06_block();    // 'M' 6 stop-after-change check
void queue_attention_off_block();    // 'T' 169

// --- what the side-mount, cage, chain and hydraulic changers and the device
// step sequences give the command (their own issues build them) ---
extern int16_t tc_alarm_pointer;       // where the changer's last fault was found
extern int16_t tc_alarm_code;          // that fault's negative alarm number
extern int16_t carousel_home_request;  // non-zero: the next carousel move first seeks pocket 1
extern int16_t carousel_task_state;    // the side-mount carousel task's state
extern int16_t cage_door_state;        // type 10: non-zero while the cage door is not closed
extern int16_t chain_tc_bg_state;      // the chain changer's background state
int16_t check_side_mount_home();       // 1 home; else 0 after its alarm
int16_t check_chain_shuttle_retracted();  // 1 retracted; else 0 after alarm 269
int16_t check_hyd_arm_home();          // 1 home; else 0 after alarm 269
int16_t mark_pocket_tick(int16_t tick);  // tick >= 0 stores the pocket settle tick; returns it
void start_cage_power_up_tool();
void return_power_up_tool_chain();
void restart_hyd_changer();
int16_t reset_hyd_changer(int16_t soft);
void mark_chain_tc_interrupted(int16_t ready);
int16_t get_chain_pocket_at_change_position();
int16_t run_device_sequence(int16_t code);        // codes 10000 and above; 1 when ended
int16_t run_side_mount_command(int16_t code);
int16_t run_chain_tc_command(int16_t code);
int16_t run_hyd_command_step(int16_t code);
void run_side_mount_background_task();
void run_chain_tc_background();
void run_hyd_background();
void show_side_mount_diagnostics();     // types 5 and 6
void show_cage_changer_diagnostics();   // type 10
int16_t show_chain_tc_diagnostics();
void show_hyd_diagnostics();

// Puts this area's RAM words back to their values at program start.
void reset_tool_changer_words();
