// The inch/metric conversion of the unit-dependent settings and the stored
// position tables, done when DIMENSIONING changes. Runs on the CNC thread;
// converts settings, tool and work offsets and the pallet schedule
// positions in battery-backed memory in place.
#pragma once
#include <cstdint>

inline constexpr int unit_setting_list_length = 40;  // 39 indices and the -1 end

extern const int16_t unit_setting_list[unit_setting_list_length];  // setting indices (setting s at s - 1), -1 ends
extern uint8_t unit_setting_flags[200];  // 1 for each index in the list

// Converts the listed settings to the unit DIMENSIONING now holds.
void convert_unit_settings();
// Converts the stored position tables to the unit DIMENSIONING now holds.
void convert_offset_units();
void mark_unit_settings();

// Puts this area's RAM words back to their values at program start.
void reset_unit_setting_words();
