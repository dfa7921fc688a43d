// The bar feeders of the lathe (G105, the short and the servo bar feeder):
// what other areas call of them. CNC thread.
#pragma once
#include <cstdint>

// Events of track_cutoff_subprogram.
inline constexpr int16_t cutoff_subprogram_reset = 0;
inline constexpr int16_t cutoff_subprogram_call = 1;    // a subprogram call has raised the nesting level
inline constexpr int16_t cutoff_subprogram_return = 2;  // a subprogram return has restored the caller

// Follows the cutoff subprogram a G105 may call: on its call the G105's
// step is set aside, on the return from it the G105 goes on.
void track_cutoff_subprogram(int16_t event);
