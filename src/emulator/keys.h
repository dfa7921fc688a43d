// Operator keys on the host: the key queue that every key source feeds (PC
// keyboard, mouse buttons, keypad window, serial keypad, keypad-link hook)
// and the CNC thread drains; translation of PC keys into control key codes;
// the mouse wheel as jog handle; the keypad window.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "emulator/platform/platform.h"

// --- key queue (any thread posts, CNC thread takes) ---
extern std::mutex key_queue_mutex;           // guards the queue itself
extern std::atomic<int32_t> key_queue_size;  // read without the mutex by poll_key_queue
extern std::atomic<int16_t> reset_abort_word;  // -1 once a KRESET was queued; device loops clear it
extern std::atomic<int16_t> last_host_key;     // last composite code from the PC keyboard
extern std::atomic<int32_t> jog_handle_count;  // emulated jog handle, +-1 per wheel notch
extern std::atomic<int32_t> last_wheel_delta;  // last raw wheel delta

// Queues a key; with translate non-zero the code is first mapped by
// translate_host_key. A resulting KRESET (151) sets reset_abort_word.
void post_key(int16_t code, uint8_t translate);
// Takes the oldest key, 0 when none.
int16_t pop_key_queue();
// 1 when a key is queued, 0 when not. On a pending restart request it ends
// the calling (CNC) thread instead.
int16_t poll_key_queue();
int16_t pop_key();      // pop_key_queue, never waits
int16_t wait_key();     // waits (20 ms steps) for a key
int16_t key_waiting();  // poll_key_queue as 1 or 0
void clear_key_queue();

// --- PC keyboard and mouse (UI thread) ---
// A window key message with its virtual key: tracks the modifiers and posts
// the composite code (key + 1000 Ctrl + 2000 Shift + 4000 Alt) translated.
void handle_window_key(platform::key_message message, int virtual_key);
// Releases every held modifier (the window lost the focus).
void release_key_modifiers();
// Control key code of a composite code.
int16_t translate_host_key(int32_t composite);

// --- keypad window (UI thread) ---
void create_keypad_window(int main_x, int main_y);
void keypad_mouse_down(int x, int y);
void keypad_mouse_move(int x, int y);
