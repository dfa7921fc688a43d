// Operating mode and current display of the control. The operating mode says
// what the machine does with programs and keys (MEM, MDI, JOG, ZERO RET,
// EDIT, LIST, DNC, conversational JOG); the display says which group of
// pages fills the screen. This area owns both words, the one function that
// changes each, the mode window of the title bar and the return from a
// device-file program to the memory program. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

#include "executive/mode_words.h"  // MODE_*, DISPLAY_*, the mode and display words and the mode queries

struct screen_window_rec;

// Why set_operating_mode is called.
inline constexpr int16_t MODE_REASON_INTERNAL = 0;      // mode word only (JOG modes)
inline constexpr int16_t MODE_REASON_KEY = 1;           // a mode key: the full change
inline constexpr int16_t MODE_REASON_MDI_CLEARED = 2;   // MDI with a cleared MDI program
inline constexpr int16_t MODE_REASON_MDI_FRESH = 3;     // MDI with a fresh empty MDI program
inline constexpr int16_t MODE_REASON_WORD_ONLY = 4;     // tool-changer recovery
inline constexpr int16_t MODE_REASON_FORCED = 5;        // allowed while the machine moves
inline constexpr int16_t MODE_REASON_POWER_UP = 6;      // power-up return to MEM

// --- state ---
extern int16_t remote_program_parked;  // 1 while MDI has set a device-file program aside
extern int16_t program_view_kind;      // program display shows: 0 edit, 1 memory program, 2 MDI program
extern int16_t shown_program_view_kind;  // program_view_kind as the last display task drew it
extern int32_t mode_window_mode;       // mode at this drawing of the mode window
extern int32_t mode_window_drawn_mode; // mode whose text the mode window shows
extern int16_t mode_window_debug_line; // 1 while the debug line is on the mode window
inline constexpr const char axis_state_chars[] = "NJRISCHZzKTtDdOMA1CS";  // one per axis motion state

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

// Puts this area's RAM words back to their values at program start.
void reset_operating_mode_words();
