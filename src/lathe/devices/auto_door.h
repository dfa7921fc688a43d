// The lathe's automatic door: the opening that the supervision tick runs in
// its door steps, the four door-closing steps of the cycle-start sequence
// (cycle_start_sequence 1..4; 5 hands back to the cycle start), and two
// stand-alone sequences that open or close the door in one routine each (no
// caller: a test drives them). Output 10 opens and output 11 closes the door
// behind the clutch, output 24; input 9 reads 1 while the door is not closed,
// second-bank input 5 reads 0 once it is fully open (DOOR OPEN SWITCH). The
// key handler is handle_auto_door_key (executive/devices/auto_door.h), its
// LATHE body lives here. The door words the supervision declares
// (door_open_request, door_open_deadline, door_switch_deadline,
// cycle_start_sequence; beep_request holds the program while the door moves)
// are used as they are; the MILL door's door_pause_deadline and
// auto_door_key_close serve the lathe's close as well. CNC thread; nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int32_t door_close_deadline;       // tick by which a close must reach the closed switch, 0 none
extern int32_t door_bump_deadline;        // tick the closing bump ends
extern int16_t door_open_sequence_step;   // the stand-alone opening: 0 idle, 1 start, 2 watch
extern int16_t door_close_sequence_step;  // the stand-alone close: 0 idle, 1..4 the close steps

// --- the supervision tick's door steps ---
// Starts an opening that door_open_request asks for when the door may open,
// then watches a running opening. 1 when an opening ran in this pass (the
// cycle-start sequence waits then), else 0.
int16_t run_auto_door_opening();

// --- the door-closing steps (cycle_start_sequence 1..4) ---
int16_t start_door_close();  // 1: clutch and close motor on; 0
int16_t wait_door_closed();  // 2: wait for the closed switch; 0
void pause_door_close();     // 3: the pause before the bump
void bump_door_close();      // 4: the closing bump; 5 (or idle after a key close)
// RESET: a close under way stops (close motor and clutch off) and the
// closing steps go idle, so no cycle start follows the close.
void abandon_door_close();

// --- stand-alone sequences (no caller) ---
int16_t run_door_open_sequence();   // 1 when finished, 0 while running
int16_t run_door_close_sequence();  // 1 when finished, 0 while running

// Puts this area's RAM words back to their values at program start.
void reset_lathe_auto_door_words();
