// The mode and display words: which operating mode the control is in and
// which display fills the screen, with their numbers and the queries of the
// mode. Most areas only read these; the routines that change them and the
// mode window are in operating_modes.h. Runs on the CNC thread; owns no
// battery-backed data.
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
inline constexpr int16_t DISPLAY_POSITION = 1;
inline constexpr int16_t DISPLAY_OFFSET = 2;
inline constexpr int16_t DISPLAY_COMMANDS = 3;
inline constexpr int16_t DISPLAY_ALARMS = 4;
inline constexpr int16_t DISPLAY_PARAMETERS = 5;
inline constexpr int16_t DISPLAY_HELP = 6;
inline constexpr int16_t DISPLAY_GRAPHICS = 7;
inline constexpr int16_t DISPLAY_SETTING = 8;
inline constexpr int16_t DISPLAY_MESSAGES = 9;
inline constexpr int16_t DISPLAY_DGNOS = 10;
inline constexpr int16_t DISPLAY_BGEDITOR = 11;
inline constexpr int16_t DISPLAY_LIST = 12;
inline constexpr int16_t DISPLAY_JOG_OFFSET = 13;
inline constexpr int16_t DISPLAY_TC_RECOVERY = 14;
inline constexpr int16_t DISPLAY_QUICK_CODE = 15;
inline constexpr int16_t DISPLAY_REMOTE_PROGRAM = 17;
inline constexpr int16_t DISPLAY_EDIT = 19;
inline constexpr int16_t DISPLAY_RECOVERY = 20;
inline constexpr int16_t DISPLAY_CONVERSATIONAL = 21;
inline constexpr int16_t DISPLAY_DEBUG_1 = 22;
inline constexpr int16_t DISPLAY_DEBUG_2 = 23;

// --- state ---
extern int32_t operating_mode;         // MODE_*; written only by set_operating_mode
extern int16_t current_display;        // DISPLAY_*; -1 before the first display is chosen; written by change_display
extern int16_t current_sub_display;    // the page chosen inside a display; written by set_current_sub_display

// --- queries ---
int32_t get_operating_mode();
int16_t is_mode_mem();       // -1 in MODE_MEM, else 0; likewise below
int16_t is_mode_mdi();
int16_t is_mode_jog();
int16_t is_mode_zero_ret();
int16_t is_mode_edit();
int16_t is_mode_list_prog();
int16_t is_mode_dnc();
int16_t is_mode_conv_jog();
