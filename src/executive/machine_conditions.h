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

// The next key, or 0 when the number of active alarms changed while waiting.
int16_t wait_key_serviced();
// -1 when the axis may be chosen for a jog, a zero return or a move from the keys, else 0.
int16_t axis_selectable(int16_t axis);
// -1 when the axis cannot be used now (INVIS AXIS, or a locked rotary axis), else 0.
int16_t axis_unavailable(int16_t axis);
// The DC bus voltage in volts from analog word 0: (r / 256 + 16675) / 33350, unsigned.
uint32_t read_dc_bus_voltage();
// KLEFT or KRIGHT when the jog handle moved (with HANDLE CURSOR), else 0.
int16_t poll_handle_as_cursor_key();
int16_t get_encoder_scale_factor(int16_t axis);  // 1..10000
void set_simulated_bus_voltage();      // the DC bus reads MIN BUSS VOLTAGE x 1.12
void check_clamp_interlocks();         // pallet and fixture clamps while the spindle turns
void rebuild_input_inversion_mask();

// Puts this area's RAM words back to their values at program start.
void reset_machine_condition_words();
