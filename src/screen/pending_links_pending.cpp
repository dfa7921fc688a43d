// Weak stand-ins for what pending_links.h declares: each gives way to its
// owner's real definition at link time.
#include "screen/pending_links.h"

#define WEAK __attribute__((weak))

// PENDING: the operating modes and displays keep the program view kind shown last.
WEAK int16_t shown_program_view_kind;

// PENDING: the debug subsystem sends "Box ID = %d\n\r" with write_line_rs232.
WEAK void send_box_id_trace(int16_t) {}
WEAK int16_t debug_tab_pending_keys[2];
// PENDING: the debug subsystem draws the servo history plots.
WEAK void draw_sample_plot_frame() {}
WEAK void draw_sample_plot() {}
WEAK void set_plot_state(int16_t) {}
WEAK void step_live_servo_plot() {}

// PENDING: the execution words of the interpreter and block executor.
WEAK int32_t rdyq;
WEAK int16_t run_continues;
WEAK int16_t executor_wait_word;
WEAK int16_t single_block_stop;
WEAK int16_t feed_motion_active;
WEAK int16_t rapid_motion_active;
WEAK int16_t modal_codes[20];
WEAK int16_t mirror_image_bits;
// PENDING: -1 when an axis status word reports a fault.
WEAK int16_t check_axis_faults() { return 0; }
// PENDING: -1 while queued or commanded motion runs.
WEAK int16_t is_machine_in_motion() { return 0; }

// PENDING: the operator pages work out which rotary axes are unclamped.
WEAK void update_rotary_unclamp_indicator() {}
// PENDING: the pallet changer reports the pallet at the machine.
WEAK int16_t get_pallet_at_machine() { return 0; }

// PENDING: words of the operator keys, holds, devices and the remote jog handle.
WEAK int16_t single_block_switch;
WEAK int16_t dryrun_override;
WEAK int16_t optional_stop_word;
WEAK int16_t block_delete_word;
WEAK int16_t jog_lock;
WEAK int16_t dnc_transfer_flag;
WEAK int16_t feed_hold_flag;
WEAK int16_t mf_hold_flag;
WEAK int16_t door_hold_active;
WEAK int16_t tsc_step;
WEAK int16_t b_function_wait;
WEAK int16_t remote_jog_active;
// PENDING: the status beacon takes the event.
WEAK void set_beacon_state(int16_t) {}
// PENDING: the door-interlock permissions report the door state (non-zero: closed or permitted).
WEAK int16_t get_door_state() { return -1; }
// PENDING: the machine-function mode's JOG AWAY / RETURN / HOLD glyph; -1 none.
WEAK int16_t blink_status_glyph(int16_t) { return -1; }
// PENDING: clears the two flags of the single-block key handling.
WEAK void clear_single_block_key_flags() {}
// PENDING: the lubrication monitor's warning (-2 low lube).
WEAK int16_t get_lube_warning() { return 0; }
// PENDING: the brake-oil monitor's fault.
WEAK int16_t get_brake_oil_fault() { return 0; }
// PENDING: the minimum-oil unit's low-oil input.
WEAK int16_t read_nuv_input() { return 0; }

// PENDING: the settings' type table (negative: unit-dependent).
WEAK int16_t get_setting_type(int16_t) { return -2; }
// PENDING: invisible or locked rotary axes are unavailable.
WEAK int16_t axis_unavailable(int16_t) { return 0; }
// PENDING: the offsets subsystem keeps the G92 row and the mirror rows.
WEAK int32_t* get_g92_offset_row() { return nullptr; }
WEAK void sync_work_offset_mirrors() {}
// PENDING: the manual-jog page and the position overlay keep these sets.
WEAK int32_t* get_manual_jog_position_sets() { return nullptr; }
WEAK int32_t* get_position_overlay_points() { return nullptr; }
