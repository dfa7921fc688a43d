// The tool presetter arm (TL SET PROBE): input 23 reads 1 while the operator
// has swung the probe arm down in front of the turret. The supervision tick
// runs supervise_presetter_arm every pass: the arm down while a program runs
// holds the machine ("PROBE IS DOWN") or, with the tailstock moving, raises
// alarm 216; the arm coming down in JOG puts the OFFSET display into
// presetter mode. capture_presetter_touch takes a tool's touch on the probe
// (skip input 30) with the jog direction; the supervision then stores the X
// or Z geometry offset of the tool selected on the tool offsets view. The
// capture has no caller on this host (a test drives it), so no touch is
// stored in a running control. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

inline constexpr int16_t PRESETTER_MODE_ON = 0x1;     // presetter_mode: the OFFSET display is in presetter mode
inline constexpr int16_t PRESETTER_TOUCH_HELD = 0x2;  // presetter_mode: a captured touch waits to be stored
inline constexpr int16_t presetter_release_calls = 250;  // calls the jog key is held after a touch ends

// --- state ---
extern int16_t presetter_mode;             // PRESETTER_MODE_ON | PRESETTER_TOUCH_HELD
extern int16_t presetter_touch_direction;  // 0 none; 1, 2 an X touch (moving -, +); 3, 4 a Z touch
extern int32_t presetter_touch_x;          // X and Z actual positions (counts) at the touch
extern int32_t presetter_touch_z;
extern int16_t presetter_release_count;    // counts down while the touch's jog key stays held
extern int16_t presetter_arm_was_up;       // -1 while the arm is up or the mode is not JOG, 0 in presetter mode

// The supervision tick's step (every pass).
void supervise_presetter_arm();
// Stores a captured touch as the geometry offset of the selected tool.
void store_presetter_offset();
// 1 idle or released, 0 when a touch was just captured, else wait_presetter_release's result.
int16_t capture_presetter_touch();
// 1 while the jog key of the touch direction is held, else 0; count is the
// release count it decreases.
int16_t wait_presetter_release(int16_t& count);

// Puts this area's RAM words back to their values at program start.
void reset_presetter_arm_words();
