// Operating mode and current display of the control. The operating mode says
// what the machine does with programs and keys (MEM, MDI, JOG, ZERO RET,
// EDIT, LIST, DNC, conversational JOG); the display says which group of
// pages fills the screen. This area owns both words, the one function that
// changes each, the mode window of the title bar and the return from a
// device-file program to the memory program. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int16_t MODE_MEM = 0;
inline constexpr int16_t MODE_MDI = 1;
inline constexpr int16_t MODE_JOG = 2;
inline constexpr int16_t MODE_ZERO_RET = 3;
inline constexpr int16_t MODE_EDIT = 4;
inline constexpr int16_t MODE_LIST_PROG = 5;
inline constexpr int16_t MODE_DNC = 6;
inline constexpr int16_t MODE_CONV_JOG = 7;

// Why set_operating_mode is called.
inline constexpr int16_t MODE_REASON_INTERNAL = 0;      // mode word only (JOG modes)
inline constexpr int16_t MODE_REASON_KEY = 1;           // a mode key: the full change
inline constexpr int16_t MODE_REASON_MDI_CLEARED = 2;   // MDI with a cleared MDI program
inline constexpr int16_t MODE_REASON_MDI_FRESH = 3;     // MDI with a fresh empty MDI program
inline constexpr int16_t MODE_REASON_WORD_ONLY = 4;     // tool-changer recovery
inline constexpr int16_t MODE_REASON_FORCED = 5;        // allowed while the machine moves
inline constexpr int16_t MODE_REASON_POWER_UP = 6;      // power-up return to MEM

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
extern int16_t remote_program_parked;  // 1 while MDI has set a device-file program aside
extern int16_t program_view_kind;      // program display shows: 0 edit, 1 memory program, 2 MDI program
extern int16_t shown_program_view_kind;  // program_view_kind as the last display task drew it
extern int32_t mode_window_mode;       // mode at this drawing of the mode window
extern int32_t mode_window_drawn_mode; // mode whose text the mode window shows
extern int16_t mode_window_debug_line; // 1 while the debug line is on the mode window
inline constexpr const char axis_state_chars[] = "NJRISCHZzKTtDdOMA1CS";  // one per axis motion state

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

// --- commands ---
// Changes the mode for a reason (MODE_REASON_*). Refused with "WAIT OR RESET"
// while the machine moves or a DNC program arrives, unless forced; a mode
// above 7 changes nothing.
void set_operating_mode(int16_t mode, int16_t reason);
// Makes n the current display; returns 0.
int16_t change_display(int16_t n);
// Stores n in current_sub_display; returns 0.
int16_t set_current_sub_display(int16_t n);
// Leaves a device-file program for the memory program.
void return_to_memory_program();

// --- the mode window (title bar, page 4; it has no key function) ---
void draw_mode_window(screen_window_rec* rec);
