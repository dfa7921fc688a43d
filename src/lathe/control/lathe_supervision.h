// The lathe's supervision tick: the machine monitors (air, regenerative
// overheat, spindle drive, hydraulics, spindle stall, gearbox, motor
// overheats), the emergency stop's take-down, the remote jog handle, the
// automatic door and the door-closing sequence before a cycle start, and the
// ticks of the lathe devices. run_lathe_supervision (machine_control.h) runs
// it once per periodic service. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t supervision_busy;             // is_machine_busy at the start of the tick
extern int16_t interlock_hold;               // get_motion_interlock at the start of the tick
extern int16_t turret_lock_fail_ticks;       // ticks in a row the turret's lock has failed while the machine stood
inline constexpr int16_t turret_lock_confirm_ticks = 3;  // ticks a lock failure may last before alarm 125
extern int16_t estop_handled;                // 1 once the program was reset for the present emergency stop
extern int16_t hydraulic_ticks;              // ticks with LOW HYDRAULIC PRESS on
extern int32_t spindle_fault_deadline;       // tick of alarm 123 after a drive fault, 0 none
extern int16_t stall_speed;                  // the spindle command the stall watch follows, 0 none
extern int16_t stall_gear;                   // the gear that command was given in
extern int32_t stall_ticks;                  // ticks watched
extern int32_t door_open_deadline;           // tick by which the automatic door must be open, 0 none
extern int32_t door_switch_deadline;         // tick the door outputs go off (DOOR OPEN SW DELAY), 0 none
extern int16_t door_open_request;            // non-zero asks the tick to open the automatic door
extern int16_t cycle_start_sequence;         // 0 idle, 1..4 the door-closing steps, 5 start now
extern char remote_axis_seen;                // the remote handle's axis letter last seen, 0 none
extern int16_t remote_step_seen;             // its step last applied
extern int16_t aux_busy_shown;               // -1 once the auxiliary-axis start ran for the present request
extern int32_t motor_overheat_ticks;         // spindle motor overheat: 0 idle, else 1 + ticks counted
extern int32_t motor_overheat_last_tick;
extern int32_t subspindle_overheat_ticks;    // secondary spindle motor overheat, the same
extern int32_t subspindle_overheat_last_tick;
extern int16_t main_spindle_speed;           // rpm of the main spindle as the display and interlock take it
extern int16_t aux_start_request;            // non-zero asks for the auxiliary axes' start (second home)
extern int16_t power_fault_latch;            // 1 after a power fault (119, 650, 985) until cleared

// --- steps of the tick ---
// Spindle motor overheat confirmed for 100 ticks: 254, the spindle outputs off.
void check_spindle_motor_overheat();
// Secondary spindle motor overheat (second board): 728, its outputs off.
void check_subspindle_motor_overheat();
// The secondary spindle's door interlock while it turns; -1 while it scales
// or stops the spindle, else 0.
int16_t supervise_secondary_spindle();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_supervision_words();
