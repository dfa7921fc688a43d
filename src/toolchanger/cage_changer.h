// The cage changer (type 10): its background between changes, the cage door
// cycle, and the sequences the background is built from (carousel
// positioning, positioning with staging, the shuttle transfers). Each
// sequence is called once per pass, start 1 (with its target) on the first
// call and 0 after; it returns 0 while running, a positive value when done
// (the pocket reached, or 1) and the negative alarm number when it fails,
// with tc_alarm_pointer and tc_alarm_code set. MILL only, CNC thread.
#pragma once
#include <cstdint>

#include "toolchanger/tool_changer.h"

// The colour the cage panels' and the cage recovery's texts return to.
inline constexpr int16_t PAR_COLOR_OVERRIDE = 720;

extern int16_t cage_door_hold;              // 1 while the door cycle holds carousel requests
extern int16_t cage_position_only;          // 1 while positioning must not transfer tools
extern int16_t shuttle_transfer_dir;        // direction of the running shuttle transfer
extern int16_t put_away_request;            // bring the spindle tool's pocket in front
extern int16_t recovery_position_request;   // pocket the recovery asks for
extern int16_t recovery_position_result;    // the result of the recovery's positioning or transfer
extern int16_t recovery_transfer_request;   // shuttle direction the recovery asks for
extern int32_t shuttle_delay_deadline;      // tick_count before which no shuttle transfer starts
extern int32_t cage_watchdog;               // the door cycle's ticks without activity left
extern int16_t cage_search_found;           // 1 after the power-up tool search chose a loaded pocket
extern int16_t positioning_step;            // step of the carousel positioning, 0 idle

// The background (reached through run_tool_changer_background).
void run_cage_background_task();
void supervise_cage_changer();
void run_cage_door_cycle();
void start_cage_door_cycle();                // request_cage_door_cycle(1)
void end_cage_door_cycle();                  // the cycle ends where it stands (the recovery takes over)
int16_t get_cage_activity_bits();
void serve_cage_carousel_request();
void track_cage_carousel_request();
int16_t find_next_loaded_pocket_or_warn();   // a pocket, or 0 ("Next pocket not available." when none)
int16_t serve_shuttle_transfer_request();    // 1 while a transfer runs
int16_t serve_put_away_request();            // put_away_active
int16_t serve_cage_recovery_requests();      // 1 while a recovery positioning or transfer runs
void request_staging_return();               // end of a program: return a staged tool
void set_cage_position_only(int16_t on);
void clear_cage_position_only();
void start_shuttle_delay();
int16_t shuttle_delay_passed();

// The sequences.
int16_t run_carousel_positioning(int16_t start, int16_t pocket);
int16_t run_motor_carousel_positioning(int16_t start, int16_t pocket);
void set_motor_positioning_pocket(int16_t pocket);  // the motor positioning's pocket count (the recovery homes it)
int16_t run_servo_carousel_positioning(int16_t start, int16_t pocket);
int16_t run_recovery_positioning(int16_t start, int16_t pocket);
int16_t run_put_away_positioning(int16_t start, int16_t pocket);
int16_t run_cage_manual_positioning();
int16_t run_cage_positioning_motor();
int16_t run_cage_positioning_servo();
int16_t run_pocket_shuttle_transfer(int16_t start, int16_t dir);
int16_t run_shuttle_transfer(int16_t start, int16_t dir);
int16_t run_shuttle_transfer_servo(int16_t start, int16_t dir);
int16_t run_shuttle_transfer_motor(int16_t start, int16_t dir);
int16_t run_recovery_transfer(int16_t start, int16_t dir);
// The positioning with staging of the main sequencer on its own step word.
int16_t run_cage_positioning_steps(int16_t& step);

// The whole background as one state machine for a servo carousel. Not
// started by the program: run_cage_background_task drives the changer.
void run_cage_main_sequencer();
int16_t check_cage_sequencer_ready();  // 1: skip this pass (a disabled axis also parks its alarm)
void clear_cage_sequencer_words();     // the change, command, request and activity words of a stopped cage sequencer
void reset_cage_main_sequencer();      // the sequencer's words cleared, the motors stopped
int16_t get_cage_main_state();

// The diagnostics panels of the side-mount changers.
void update_cage_diagnostics_panel();
void update_side_mount_diagnostics_panel();
void draw_flag_cell(int16_t col, int16_t row, int16_t flag);
extern int32_t side_mount_panel_refresh_tick;  // the recoveries set it to tick_count - 1 on a step change

void reset_cage_background_words();
void reset_cage_positioning_words();
void reset_cage_transfer_words();
// A transfer stopped after the shuttle has left home but before its leaving
// was counted: the tool's record moves with the tool onto the shuttle (the
// pocket's tool for a fetch), as the running transfer would have moved it.
void keep_stopped_transfer_records();
void reset_cage_main_words();
void reset_side_mount_panel_words();
