// Stand-in for the machine condition checks until they are built.
#include "executive/machine_conditions.h"

#include "emulator/keys.h"
#include "executive/machine_parameters.h"

std::atomic<uint32_t> simulated_bus_register;

// PENDING: wait for a key from the key queue or the on-line monitor while the
// periodic service runs; 0 when the alarm count changed. Here: the key
// already queued, 0 when none.
int16_t wait_key_serviced() { return pop_key(); }

// PENDING: the rotary locks and the axes this configuration does not have; until then an axis
// may be commanded unless it is unavailable or disabled.
int16_t axis_selectable(int16_t axis) { return axis_unavailable(axis) || axis_disabled(axis) ? 0 : -1; }
// PENDING: the jog handle's movement since the last call as KLEFT / KRIGHT, with HANDLE CURSOR.
int16_t poll_handle_as_cursor_key() { return 0; }
// PENDING: ENC. SCALE FACTOR, or 3/5/7/9 by the switch bits.
int16_t get_encoder_scale_factor(int16_t) { return 1; }
// PENDING: set the bus register from parameter 294.
void set_simulated_bus_voltage() {}
// PENDING: the clamp interlocks (alarms 180, 973).
void check_clamp_interlocks() {}
// PENDING: rebuild the input-inversion mask.
void rebuild_input_inversion_mask() {}
// PENDING: -1 with SWITCHES bit INVIS AXIS or while the rotary axis is locked.
int16_t axis_unavailable(int16_t) { return 0; }

void reset_machine_condition_words() {}
