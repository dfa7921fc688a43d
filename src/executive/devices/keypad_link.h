// The keyboard-interface board link as the rest of the control uses it: the
// signal codes any area may ask the board to give, and the link's start-up.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t keypad_signal;  // signal code waiting to be sent to the board, 0 none
extern int16_t keypad_switches_valid;  // -1 once a keyboard-interface board reports its switches

// Stores code in keypad_signal (15 with a warning on the message line, 2 the skip input).
void set_keypad_signal(int16_t code);
// Stores 100 + n in keypad_signal for n 1..27, else 105.
void set_keypad_signal_code(int16_t n);
// Once at control start-up: detects the board and sets the link mode.
void start_keypad_link();
extern int16_t keypad_connected;       // non-zero while a serial keypad is connected
extern int16_t keypad_link_devices[5];  // device flags the link start-up found; [3] takes the auxiliary port

// Puts this area's RAM words back to their values at program start.
void reset_keypad_link_words();
