// Automatic door: two timed step machines open and close the enclosure door
// (or the pallet-loading door) through outputs 55 (power, on through a whole
// sequence), 49 (opening drive) and 48 (closing drive and its bump) while
// watching the door switches. Requests come from the AUTO DOOR key, M80/M81
// blocks, program stops and Cycle Start (which set request flags) and the
// pallet changer. One step per supervision pass, timed in ticks; RESET does
// not stop a running sequence. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

inline constexpr int16_t DOOR_OPENING_COMMAND = 204;  // controller_device_command while the door opens
inline constexpr int16_t DOOR_CLOSING_COMMAND = 205;  // ... while it closes
inline constexpr int16_t PALLET_DOOR_NOT_MOVED = 206; // pallet_fault_code: the door did not start to open

// --- state ---
extern int16_t auto_door_open_step;      // 0 idle, 1-4 the opening sequence
extern int16_t auto_door_close_step;     // 0 idle, 1-6 the closing sequence
extern int16_t auto_door_open_request;   // 1: open as soon as that is allowed (program stop, M30, the key)
extern int16_t auto_door_close_request;  // 1: a close started by the key or by Cycle Start is under way
extern int16_t auto_door_key_close;      // 1: the running close came from the key, nothing starts after it
extern int32_t door_step_deadline;       // tick: end of the present opening step
extern int32_t door_open_timeout;        // tick: end of the allowed opening time
extern int32_t door_close_step_deadline; // tick: end of the present closing step
extern int32_t door_close_timeout;       // tick: end of the allowed closing time
extern int32_t door_pause_deadline;      // tick: end of the pause before the closing bump

// --- blocks ---
// Queues the 'M' 80 record with the direction (+1 open, -1 close, +2/-2 pallet door) and the pallet; 0.
int16_t queue_auto_door_block(int16_t direction, int16_t pallet);
// Run time of the 'M' 80 record at the read index: starts the sequence its direction asks for.
void execute_auto_door_block();

// --- the supervision step ---
// Request 0 each supervision pass; +2 (open) or -2 (close) from the pallet changer.
void run_auto_door(int16_t request);
int16_t step_door_open();   // 1 in the pass in which the opening ends, else 0
int16_t step_door_close();  // 1 in the pass in which the closing ends, else 0
int16_t is_auto_door_idle();  // 1 when neither sequence runs
void handle_auto_door_key();  // acts on current_key (KAUTODOOR)
// Cycle Start with the door open: close it; the cycle starts (or resumes) when it is closed.
void request_auto_door_close_for_cycle();

// Puts this area's RAM words back to their values at program start.
void reset_auto_door_words();
