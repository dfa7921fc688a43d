// The lathe's turret, chucks, tailstock, servo bar feeder moves and parts
// loader as the machine functions reach them: the tool number checks, the
// turret index and lock steps, the chuck clamps and the tailstock and
// loader blocks. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t bar_feeder_move_flag;  // non-zero while the servo bar feeder queues its own axis moves

// --- turret ---
// tool when 0 <= tool <= the station count (50 for turret types 2/3 with setting 113 at 1 or 2, else parameter 65),
// else a negative value.
int16_t check_turret_tool_number(int32_t tool);
// The tool of a T word (t of 100 or more divided by 100) when it lies in 0..100, else -328.
int16_t tool_from_t_word(int32_t t);
int16_t turret_change_allowed();                  // non-zero when the tool can be set without an index
void queue_turret_rotation(int16_t tool, int16_t flag);  // the turret's index sequence by turret type
void queue_turret_lock_step(int16_t lock);        // M43 (0) unlock, M44 (1) lock, by turret type

// --- chucks and tailstock ---
void clamp_chuck(int16_t clamp);                  // M10 by the chuck type (parameter 800)
void set_chuck_closer(int16_t on);                // the chuck closer of parameter 800 = 1
void queue_servo_bar_unclamp();                   // the servo bar feeder's unclamp step before M11
void clamp_secondary_chuck();                     // M110
int16_t secondary_chuck_clamped();                // non-zero when its clamp sensor confirms clamping
void queue_tailstock_move(int32_t target);        // the hydraulic tailstock to target (M21, M22, B words)
void derive_tailstock_positions();               // the hydraulic tailstock's positions in counts from their parameters
void queue_loader_rotate_block(int32_t p);        // M164 P: the parts loader's rotation

// --- run-time steps of the executor (the lathe device issues build them) ---
void run_turret_index(int16_t tool);              // 'T' device 1-49: the turret's index to the tool
void run_turret_step(int32_t step);               // 'T' device 180: a turret step
int16_t check_turret_clamped();                   // -1 while the turret is not clamped, else 0
bool chuck_clamped();                             // the main chuck is clamped
int16_t check_chuck_open_at_start();              // non-zero when an open chuck refuses the spindle start
bool chuck_closer_waiting();                      // the chuck closer's wait is set
void run_chuck_unclamp_step();                    // M11 at run time
void run_chuck_step(int16_t code);                // the chuck step M111 requests (code 311)
void run_simple_tailstock_step(int16_t advance);  // M21 (1) / M22 (0) of the simple tailstock
void run_parts_loader_step(int16_t code);         // devices 159-162
void run_bar_feeder_step();                       // letter 'b'

// Puts this area's RAM words back to their values at program start.
void reset_lathe_device_words();
