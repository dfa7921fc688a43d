// Display keys and the input-line filter: two key steps of every main-loop
// pass. The filter runs first: it clears the message line on a key, lets the
// input-line editor take the key and hands what is left to the current
// page's key function. The display-key step runs at the start of the global
// keys: it turns the display, mode and transfer keys into display, page and
// operating-mode changes. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "executive/key_codes.h"
#include "transfer/dnc.h"  // dnc_state: 1 while a DNC program arrives

// --- state ---
extern int16_t commands_sub_page;       // page shown inside DISPLAY_COMMANDS, 1..13; start 1
extern int16_t last_display_step_key;   // last non-zero key that reached the display-key step
extern uint8_t combined_view_is_tools;  // 0xFF: page 53 shows the tool offsets, 0 the active work offsets
extern int32_t handle_scroll_reference; // jog-handle count from which a page scrolls with the handle
extern int16_t pending_transfer_op;     // send or receive operation 1..16 chosen by SEND or RECV
extern int16_t jog_return_mark;         // LATHE: -1 when MDI/DNC was entered by its key from JOG, else 0

// --- key steps ---
// Message line, input-line editor, then the page's key function; returns the key left (0 consumed).
int16_t filter_key_through_input_line(int16_t key);
// The display keys; returns the key left for the global and machine keys.
int16_t handle_display_key(int16_t key);
// Steps and shows the COMMANDS sub-pages (KPUP, KPDOWN, KCCMD) on DISPLAY_COMMANDS; returns the key left.
int16_t select_commands_sub_page(int16_t key);

// UP, DOWN, HOME, END, PAGE UP, PAGE DOWN: the keys that move through the
// lines of a list or a program.
constexpr bool is_line_move_key(int16_t key) { return key >= KUP && key <= KPDOWN; }

// --- shared with the global keys ---
// Leaving the graphics display ends a DNC program that arrives for it.
void end_graphics_dnc_run();
// -1 when all five controller-ready bits are set (the manual keys need them).
int16_t controller_ready_bits_set();
// -1 when the pallet changer must be recovered first (pallet changers exist only on the mill).
int16_t pallet_recovery_needed();

// Puts this area's RAM words back to their values at program start.
void reset_display_key_words();
