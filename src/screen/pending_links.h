// Operations and words of other subsystems that the page framework needs
// before their owners' headers carry them. Each is defined weakly in
// pending_links_pending.cpp with the least body, so the owner's real
// definition replaces it at link time; when the owner's header declares it,
// the declaration here is removed. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- operating modes and displays ---
extern int16_t shown_program_view_kind;  // program_view_kind at the last display task

// --- diagnostics and debug ---
void send_box_id_trace(int16_t page_id);  // "Box ID = %d\n\r" over RS-232 during a text dump
extern int16_t debug_tab_pending_keys[2]; // keys kept for the two debug tab pages
void draw_sample_plot_frame();
void draw_sample_plot();
void set_plot_state(int16_t state);
void step_live_servo_plot();

// --- execution ---
extern int32_t rdyq;                 // queued blocks ready for the motion controller
extern int16_t run_continues;        // set by cycle start, cleared at blocks that stop the run
extern int16_t executor_wait_word;   // 131: waits for a cycle start
extern int16_t single_block_stop;    // -1 at a single-block stop
extern int16_t feed_motion_active;   // non-zero while the executor moves in feed
extern int16_t rapid_motion_active;  // non-zero while that move is a rapid
extern int16_t modal_codes[20];      // the status bar's mirror field blinks while group 17 holds 14
extern int16_t mirror_image_bits;    // X 0x40, Y 0x80, Z 0x100, A 0x200, B 0x400
int16_t check_axis_faults();         // -1 when an axis status word reports a fault
int16_t is_machine_in_motion();      // -1 while the machine is busy with motion

// --- operator pages, pallets ---
void update_rotary_unclamp_indicator();
int16_t get_pallet_at_machine();

// --- executive words of later Parts ---
extern int16_t single_block_switch;  // -1 while SINGLE BLOCK is on
extern int16_t dryrun_override;      // -1 on
extern int16_t optional_stop_word;   // -1 on
extern int16_t block_delete_word;    // -1 on
extern int16_t jog_lock;             // -1 on
extern int16_t dnc_transfer_flag;    // set while a DNC transfer runs
extern int16_t feed_hold_flag;       // feed hold is on
extern int16_t mf_hold_flag;         // machine-function mode hold is on
extern int16_t door_hold_active;     // the door hold flag
extern int16_t tsc_step;             // through-spindle coolant step, 0 idle
extern int16_t b_function_wait;      // the controller waits for a B-function finish
extern int16_t remote_jog_active;    // the remote jog handle is active
void set_beacon_state(int16_t event);
int16_t get_door_state();            // 0: door open without permission
int16_t blink_status_glyph(int16_t kind);  // JOG AWAY / RETURN / HOLD status text, 0 in the off phase, -1 none
void clear_single_block_key_flags(); // the two flags of the single-block key handling
int16_t get_lube_warning();          // -2: low lube
int16_t get_brake_oil_fault();
int16_t read_nuv_input();

// --- settings types, axes and the position tables kept in RAM ---
int16_t get_setting_type(int16_t index);  // negative for unit-dependent settings
int16_t axis_unavailable(int16_t axis);   // -1 when the axis cannot be used now
int32_t* get_g92_offset_row();            // the G92 work offset row (row 106), or null
void sync_work_offset_mirrors();          // copies the work offset rows into their mirror rows
int32_t* get_manual_jog_position_sets();  // three sets of 10 axis values, or null
int32_t* get_position_overlay_points();   // two sets of 5 axis values, or null
