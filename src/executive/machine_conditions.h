// Axis availability and machine condition checks shared by the keys and the
// pages: which axes may be chosen, the DC bus voltage, the jog handle as
// cursor keys, and waiting for a key while the periodic service keeps the
// machine supervised. CNC thread.
#pragma once
#include <atomic>
#include <cstdint>

// The raw DC bus reading that set_simulated_bus_voltage chose, 0 until it ran;
// the hardware emulation holds the bus register at it from then on.
extern std::atomic<uint32_t> simulated_bus_register;

extern int32_t pallet_clamp_grace_deadline;  // tick until which an indexing pallet's unclamp is allowed

// --- axes (0..9: X Y Z A B C U V W T) ---
// -1 when the axis cannot be used now (INVIS AXIS, or a locked rotary axis), else 0.
int16_t axis_unavailable(int16_t axis);
// -1 when the axis may be chosen for a jog, a zero return or a move from the keys, else 0.
int16_t axis_selectable(int16_t axis);
// Posts the alarm of every unavailable axis the parsed block names; -1 when any was posted.
int16_t check_axes_disabled();
// The factor (1..10000) the axis's unit scale is multiplied by: ENC. SCALE FACTOR or 3/5/7/9 by its switches.
int16_t get_encoder_scale_factor(int16_t axis);
// A position in counts less the axis's present position, in axis units.
int32_t distance_from_axis_position(int16_t axis, int32_t counts);

// --- the jog handle as keys (HANDLE CURSOR) ---
int16_t poll_handle_as_keys(int16_t down_key, int16_t up_key);  // down_key, up_key or 0
int16_t poll_handle_as_cursor_key();  // KLEFT or KRIGHT, one per call however far it turned; else 0

// --- conditions ---
// The next key (key queue, then the on-line monitor) while the periodic
// service keeps running; 0 when the number of active alarms changed first.
int16_t wait_key_serviced();
// The DC bus voltage in volts from its analog register: ((raw >> 8) + 16675) / 33350.
uint32_t read_dc_bus_voltage();
void set_simulated_bus_voltage();      // the DC bus reads MIN BUSS VOLTAGE x 1.12 from now on
void check_clamp_interlocks();         // pallet and fixture clamps while the spindle turns (180, 973)
// INPUT INVERT (parameter 734) handed to the input board: bit n - 1 set
// inverts discrete input n before it reaches the input words.
extern std::atomic<uint32_t> input_inversion_mask;
void rebuild_input_inversion_mask();
// Spindle, feed and rapid overrides back to 100 %, applied.
void reset_overrides();

// Puts this area's RAM words back to their values at program start.
void reset_machine_condition_words();
