// Stand-ins for the PC keyboard translation and the keypad window until the
// key Parts are built.
#include "emulator/keys.h"

// PENDING: the modifier state machine of the window keys.
void handle_window_key(platform::key_message message, int virtual_key) {
  if (message == platform::key_message::key_down) post_key(int16_t(virtual_key), 1);
}
// PENDING: clear the Ctrl, Shift and Alt states.
void release_key_modifiers() {}
// PENDING: the plain, Ctrl, Shift and Alt translation tables.
int16_t translate_host_key(int32_t composite) {
  if (composite == 13) return 191;  // Enter is WRITE
  if (composite == 27) return 151;  // Esc is RESET
  return int16_t(composite);
}
// PENDING: create the keypad window with its picture beside the main window.
void create_keypad_window(int, int) {}
// PENDING: hit-test the keypad picture and post the key, toggle E-STOP.
void keypad_mouse_down(int, int) {}
// PENDING: show the pointer position in the keypad window.
void keypad_mouse_move(int, int) {}
