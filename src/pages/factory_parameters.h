// Factory parameter defaults per machine model: the machine parameters, many
// settings and the rotary-table presets of one model, written as constants.
// Runs on the CNC thread (the host calls it once before the CNC thread starts
// when no memory image exists).
#pragma once
#include <cstdint>

inline constexpr int16_t rotary_preset_rows = 23;
inline constexpr int16_t rotary_preset_values = 46;

// Per-axis parameter sets of the 23 rotary-table models (kinds 0..45); held by
// the program, copied into the battery-backed rotary tables by a model change.
extern int32_t rotary_presets[rotary_preset_rows][rotary_preset_values];

// Writes the factory parameters and settings of machine model `model` (1..94;
// other numbers get the common values) and fills the rotary presets.
void set_factory_parameters(int16_t model);

// Puts this area's RAM words back to their values at program start.
void reset_factory_parameter_words();
