// Operating mode and current display of the control (CNC thread).
#pragma once
#include <cstdint>

inline constexpr int16_t MODE_MEM = 0;
inline constexpr int16_t MODE_MDI = 1;
inline constexpr int16_t MODE_JOG = 2;
inline constexpr int16_t MODE_ZERO_RET = 3;
inline constexpr int16_t MODE_EDIT = 4;
inline constexpr int16_t MODE_LIST_PROG = 5;
inline constexpr int16_t MODE_DNC = 6;
inline constexpr int16_t MODE_CONV_JOG = 7;

inline constexpr int16_t DISPLAY_PROGRAM = 0;
inline constexpr int16_t DISPLAY_GRAPHICS = 7;

extern int16_t operating_mode;   // MODE_*; changed only by set_operating_mode
extern int16_t current_display;  // DISPLAY_*; -1 before the first display is chosen
