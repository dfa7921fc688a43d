// The lathe's turret, tailstock, servo bar feeder moves and parts
// loader as the machine functions reach them: the tool number checks, the
// turret index and lock steps and the tailstock and
// loader blocks. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---

// --- turret ---
// The device command handed to the motion controller last (commands 50 and
// 49): what the controller-side device sequences read.
struct turret_device_command_rec {
  int32_t code;         // the device code (20, 30, 1002-1005, 1010, 2011-2015, 3011-3015)
  int32_t argument;     // the tool of codes 20, 30, 2011 and 3011
  int32_t field_a;      // the block's two integer fields before the device code (centre_i, centre_j)
  int32_t field_b;
  int32_t device_field; // the device-code field itself
};
extern turret_device_command_rec turret_device_command;
extern int16_t turret_selected_tool;          // the tool device code 1010 makes current
extern int16_t turret_change_display_flags;   // bit 0: a motor-turret change was queued outside GRAPHICS
extern int16_t motor_turret_status;           // the type-2 device sequence's last step status (debug texts)
extern int16_t motor_turret_status_3;         // the same of the type-3 sequence

// Turret device codes of the 'T' blocks with word value 180 (device code in
// r_value, argument in t_value).
inline constexpr int32_t TURRET_DEVICE_WORD = 180;
inline constexpr int32_t TURRET_GANG_TOOL = 20;       // select a gang tool (setting 113 = 1)
inline constexpr int32_t TURRET_TOOL_POST = 30;       // ask for a tool on the tool post (setting 113 = 2)
inline constexpr int32_t TURRET_SERVO_BASE = 1000;    // + 2..5 unclamp, wait, clamp, wait; + 10 select tool
inline constexpr int32_t TURRET_MOTOR_2_BASE = 2000;  // + 10 finish, + 11 rotate, + 12..15 (10 + the servo's steps)
inline constexpr int32_t TURRET_MOTOR_3_BASE = 3000;
inline constexpr int32_t TURRET_STEP_FINISH = 10, TURRET_STEP_ROTATE = 11;
inline constexpr int32_t TURRET_STEP_UNCLAMP = 2, TURRET_STEP_WAIT_UNCLAMPED = 3;
inline constexpr int32_t TURRET_STEP_CLAMP = 4, TURRET_STEP_WAIT_CLAMPED = 5;
inline constexpr int16_t TURRET_AXIS = 3;             // the servo turret's axis
inline constexpr int16_t TURRET_NO_AXIS = 99;
inline constexpr int16_t DEVICE_MIRROR_CLAMP_BIT = int16_t(0x8000);  // marks of a clamp-start block

// tool when 0 <= tool <= the station count (50 for turret types 2/3 with setting 113 at 1 or 2, else parameter 65),
// else -1.
int16_t check_turret_tool_number(int32_t tool);
// The tool of a T word (t of 100 or more divided by 100) when it lies in 0..100, else -328.
int16_t tool_from_t_word(int32_t t);
// The index sequence of the turret type for tool (home_first: the turret homes first); 0.
int16_t rotate_turret(int16_t tool, int16_t home_first);
void queue_turret_unclamp();                      // M43
void queue_turret_clamp();                        // M44
// 1 when the tool may be set without an index (DISABLE TOOL CHANGR), else 0 with alarm block 360.
int16_t check_turret_can_change();
int16_t is_turret_locked();                       // 1 locked, 0 not
int16_t turret_lock_fails();                      // 1 when the turret family's locked condition fails, else 0
void check_turret_locked_alarm();                 // alarm 125 when the turret is not locked
int16_t check_turret_position();                  // 1 the turret may stand where it is, 0 refused (alarm 125)
int16_t check_motor_turret_2_position();          // the type-2 form of the position check (nothing calls it)
int16_t check_motor_turret_3_position();          // the type-3 form (nothing calls it)
void reclamp_turret();                            // unclamp and clamp again when found unlocked
void reclamp_servo_turret();                      // the same without the input test (nothing calls it)
int16_t get_turret_axis();                        // 3 for a servo turret, else 99
void home_turret_after_zero_return(int16_t tool);
void return_turret_home();                        // the POWER UP/RESTART home function
// The running-block text of a motor-turret device code (only while the block at the read index carries it).
void show_turret_block_text(int32_t code);
void show_turret_step_texts();                    // the debug step texts (nothing calls it)
void run_remote_tool_release();                   // every tick: the remote tool release pulse on output 24
void end_remote_tool_release();                   // RESET and E-stop: output 24 off, state 0

// --- bar feeder (the chucks: lathe/devices/chuck.h; the tailstock: lathe/devices/tailstock.h) ---
void queue_servo_bar_unclamp();                   // the servo bar feeder's unclamp step before M11
// M164 P, the parts loader's rotation: queue_rotate_grippers_block (parts_loader.h).

// --- run-time steps of the executor (the lathe device issues build them) ---
// 'T' blocks with word value 1-49: the T block at the end of a servo-turret sequence.
void finish_turret_t_block(int16_t tool);
// 'T' blocks with word value 180: posts command 50 (49 for codes 20 and 30); 1 when posted, else 0.
int16_t post_turret_device_command(int32_t code);
int16_t check_turret_clamped();                   // -1 while the turret is not clamped (alarm 125), else 0
// 'T' blocks with word value 159-162: execute_loader_t_code (parts_loader.h).
void run_bar_feeder_step();                       // letter 'b': send_bar_feeder_command (bar_feeder.h)

// Puts this area's RAM words back to their values at program start.
void reset_lathe_device_words();
void reset_turret_words();
