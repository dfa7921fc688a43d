// What the turret sequence files share: the step-function convention and its
// dispatcher, the debounce count, the station arithmetic and the ends of a
// sequence. Internal to src/lathe/devices/turret_*.cpp.
#pragma once
#include <cstdint>

// A step function: start 1 begins at step 1, 0 continues; 1 once finished
// (success or fault), 0 while it waits.
using turret_step_fn = int16_t (*)(int16_t start);
// The step function of a code of one family, or null.
using turret_step_lookup = turret_step_fn (*)(int32_t code);
// Starts a code (its step := 0, the function called with 1), continues the
// stored one (-1), or ends for any other code; clears the stored code once
// the function finished.
int16_t dispatch_turret_step(int32_t code, turret_step_lookup lookup);

// Counts consecutive calls on which held is true (a false call restarts the
// count); true on the fifth.
bool turret_debounced(bool held);
// Moves to step n with a fresh timer and debounce count.
void turret_next_step(int16_t n);

// The turret's station count (NUMBER OF TOOLS).
int16_t turret_stations();
// The tool of the running command (its argument, / 100 from 100 on).
int16_t turret_command_tool();
// The rotation start of both motor families: the current tool (0 when it is
// outside the stations or setting 113 changed since the last start) and the
// target (wrapped into the stations).
void start_turret_rotation(int16_t* cur, int16_t* target);
// 1 (and remembers it) when TOOL TURRET OFFSET differs from the value seen last.
int16_t turret_offset_changed();
// Setting 113 as the last rotation, gang or tool-post start saw it.
extern int16_t turret_method_seen;

// The end of a motor-turret sequence on a fault: the alarm is posted, the
// command counts as done and the tool at the working position is unknown.
void motor_turret_fault(int16_t alarm);
void set_machine_status_bit(int16_t bit, bool on);

// The step functions of the motor turrets' codes (turret_motor.cpp).
turret_step_fn motor_2_lookup(int32_t code);
turret_step_fn motor_3_lookup(int32_t code);
