// Door, spindle-load and tool-clamp supervision, run by the periodic service:
// the door lock and door hold of machines with a safety circuit, the door-hold
// request of machines without it, the door state that lets a cycle run, the
// spindle load against the tool's limit with its overload actions and the
// automatic feed, the tool-clamp check while the changer is in, and the
// rotary axis's off-index check. CNC thread. The per-tool load limits and
// maxima are battery-backed (diagnostics/tool_load.h holds their views).
#pragma once
#include <cstdint>

// --- state ---
extern int16_t door_hold_word;         // -1: the door asks the read-ahead to hold; bit 0x2: a door hold may not end
extern int16_t spindle_load_pct;       // spindle load, percent, as the load monitor last took it
// load_limit_active (operator_actions.h) is set here.
extern int16_t spindle_settle_timer;   // ticks; the load is judged only at 0
extern int32_t autofeed_deadline;      // tick of the next automatic feed step
extern int16_t autofeed_step_up;       // percent per step
extern int16_t autofeed_step_down;
extern int16_t clamp_fault_count;      // ticks of a tool-clamp fault

// --- supervision ---
void supervise_door();                       // with SAFETY CIRCUIT, every pass
// -1 when the door keeps a program cycle from running, else 0.
int16_t get_cycle_door_state();
// Without SAFETY CIRCUIT: asks the read-ahead to hold while the door is open and the machine busy.
void request_door_hold(int16_t door, int16_t busy);
// The spindle load monitor; 0.
int16_t supervise_spindle_load(int16_t elapsed);
// Every pass while the tool-release output is on.
void supervise_tool_clamp(int16_t elapsed);
// -1 with FRONT DOOR and input 25 while the A axis moves or stands off its index positions.
int16_t rotary_off_index();
// The automatic feed's step from AUTOFEED-STEP-UP or -DOWN: 10 above 100, 1 below 10, else a tenth.
int16_t autofeed_step(int32_t parameter);

// Puts this area's RAM words back to their values at program start.
void reset_door_supervision_words();
