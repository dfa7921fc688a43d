// Stand-ins for the keyboard-interface link until its area is built.
#include "executive/devices/keypad_link.h"

int16_t keypad_signal;
int16_t keypad_switches_valid;

// PENDING: the poll of the link sends the stored code to the board.
void set_keypad_signal(int16_t code) { keypad_signal = code; }
// PENDING: the link area's signal codes; until then the code is stored as the poll will send it.
void set_keypad_signal_code(int16_t n) { keypad_signal = int16_t(n >= 1 && n <= 27 ? 100 + n : 105); }
// PENDING: detect the board, choose the link mode and the device link types.
void start_keypad_link() {}
int16_t keypad_connected;
int16_t keypad_link_devices[5];

void reset_keypad_link_words() {
  keypad_signal = 0;
  keypad_switches_valid = 0;
  keypad_connected = 0;
  for (int16_t& d : keypad_link_devices) d = 0;
}
