// Operator keys on the host: the key queue that every key source feeds (PC
// keyboard, mouse buttons, keypad window, serial keypad, keypad-link hook)
// and the CNC thread drains; translation of PC keys into control key codes;
// the mouse wheel as jog handle; the keypad window and its E-STOP.
// The PC keyboard, the mouse and the keypad window run on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "emulator/platform/platform.h"

// --- key queue (any thread posts, CNC thread takes) ---
extern std::mutex key_queue_mutex;           // guards the queue itself
extern std::atomic<int32_t> key_queue_size;  // read without the mutex by poll_key_queue
extern std::atomic<int16_t> reset_abort_word;  // -1 once a KRESET was queued; device loops clear it
extern std::atomic<int16_t> last_host_key;     // last composite code from the PC keyboard
extern std::atomic<int32_t> jog_handle_count;  // emulated jog handle, +-1 per wheel notch
extern std::atomic<int32_t> last_wheel_delta;  // last raw wheel delta

// --- PC keyboard state (UI thread only) ---
// Amounts added to the virtual-key number while a modifier is held; their sum
// plus the key is the composite code (Shift+F1 = 2112, Ctrl+A = 1065).
struct key_modifiers_rec {
  int32_t ctrl;   // 1000 while Ctrl is held, else 0
  int32_t shift;  // 2000 while Shift is held, else 0
  int32_t alt;    // 4000 while Alt is held, else 0
  int32_t alt_repeat_key;  // virtual key last posted with Alt while it stays down (0 none)
};
extern key_modifiers_rec key_modifiers;

// --- emergency stop ---
// The front panel's switch bits as the lathe's keypad board reports them:
// 32 bytes, all ones at start-up (no switch closed); the host writes them
// only then.
extern uint8_t keypad_switch_matrix[32];
extern std::atomic<int16_t> estop_pressed_word;  // -1 once E-STOP was pressed; the keypad's release clears it

// Virtual-key numbers the keyboard code treats specially.
inline constexpr int vk_shift = 16;
inline constexpr int vk_control = 17;
inline constexpr int vk_alt = 18;
inline constexpr int vk_print_screen = 44;

// Queues a key; with translate non-zero the code is first mapped by
// translate_host_key. A resulting KRESET (151) sets reset_abort_word.
void post_key(int16_t code, uint8_t translate);
// Queues a byte the emulated keyboard-interface board answers with (its
// presence and version during the start-up probe): it travels in the key
// queue as the board's answers do, but is not an operator key, so the key
// trace does not list it.
void post_board_answer(int16_t code);
// Takes the oldest key, 0 when none.
int16_t pop_key_queue();
// 1 when a key is queued, 0 when not. On a pending restart request it ends
// the calling (CNC) thread instead.
int16_t poll_key_queue();
int16_t pop_key();      // pop_key_queue, never waits
int16_t peek_key_queue();  // the oldest key without taking it, 0 when none
int16_t wait_key();     // waits (20 ms steps) for a key; never returns 0
int16_t key_waiting();  // poll_key_queue as 1 or 0
void clear_key_queue();

// --- PC keyboard and mouse (UI thread) ---
// A window key message with its virtual key: tracks the modifiers and posts
// the composite code (key + 1000 Ctrl + 2000 Shift + 4000 Alt) translated.
// PrintScreen posts no key (only with Ctrl); its key-up saves a snapshot.
void handle_window_key(platform::key_message message, int virtual_key);
// Releases every held modifier (the window lost the focus).
void release_key_modifiers();
// Control key code of a composite code; unmapped codes come back unchanged.
// Ctrl+E also presses the emergency stop.
int16_t translate_host_key(int32_t composite);
// A mouse button on either window: on the main window left posts KWRITE and
// right KCANCEL; on the keypad window the left button presses a keypad key.
void handle_mouse_down(platform::window_id window, platform::mouse_button button, int x, int y);
// A pointer move: over the main window its coordinates show on the keypad
// window; moves over the keypad window do nothing.
void handle_mouse_move(platform::window_id window, int x, int y);
// A wheel message: the jog handle moves one count, up for a positive delta,
// down for zero or negative, whatever the size of the delta.
void handle_mouse_wheel(int delta);

// E-STOP from the PC or the keypad: machine not ready, estop_pressed_word set,
// alarm 107 left for the periodic service to post.
void press_emergency_stop();
// The E-STOP button (Ctrl+E or the keypad's box): pressed when it was out,
// let out when it was in; the box is drawn in its new state.
void toggle_emergency_stop();

// --- the LATHE's foot pedals from the PC ---
// Pedal 0 is the chuck's foot pedal (input 25), pedal 1 the second pedal
// (input 22: the tailstock's foot switch, or the secondary chuck's pedal).
// A pedal reads 0 while pressed: from its press until its release, and at
// least pedal_least_press_ticks, so a key or a click that comes and goes
// within one tick still counts as a press. UI thread writes; the emulation
// thread holds the inputs.
inline constexpr int16_t foot_pedal_count = 2;
inline constexpr int32_t pedal_least_press_ticks = 10;
extern std::atomic<int16_t> foot_pedal_down[foot_pedal_count];          // non-zero while the key holds it
extern std::atomic<int32_t> foot_pedal_release_tick[foot_pedal_count];  // tick before which it still reads pressed
// Presses (down) or lets go of a pedal; nothing in the MILL.
void press_foot_pedal(int16_t pedal, bool down);
// True while the pedal reads pressed (emulation thread).
bool foot_pedal_pressed(int16_t pedal);

// --- keypad window (UI thread) ---
// One key of the keypad picture: inclusive pixel ranges in client coordinates
// and the code a click posts in each configuration.
struct keypad_key_rec {
  int16_t x0, x1, y0, y1;
  int16_t mill_code;
  int16_t lathe_code;
};
inline constexpr int keypad_width = 696;   // client area and picture
inline constexpr int keypad_height = 230;
inline constexpr int keypad_offset_x = 322;  // from the main window's left
inline constexpr int keypad_offset_y = 538;  // from the main window's top
extern uint8_t keypad_pixels[keypad_height][keypad_width];  // the picture, keypad palette
extern uint32_t keypad_palette_argb[256];

// Creates the keypad window beside the main window (whose top-left corner is
// main_x, main_y), draws its picture and shows it.
void create_keypad_window(int main_x, int main_y);
// A left click in the keypad window: the key under the point is posted
// untranslated; E-STOP toggles (press, then release) and is posted both times.
void keypad_mouse_down(int x, int y);
// Writes "(x, y)" of a pointer move over the main window onto the keypad
// picture at (240, 155), each number 4 wide, and shows it.
void show_pointer_position(int x, int y);
// Code of the keypad key containing the point, 0 outside every key.
int16_t hit_test_keypad(int x, int y);
// Code a keypad key posts in this configuration.
int16_t keypad_code(const keypad_key_rec& key);
// Legend printed on a key: its name shortened, lines split by '\n'.
const char* keypad_legend(int16_t code);
// Pixels across one line of a legend as the keypad picture draws it.
int legend_line_width(std::string_view line);
// Draws the keypad picture from the key table, every key with its legend.
void draw_keypad_picture();
// Draws the E-STOP box, red when pressed and grey when released, and shows it.
void draw_estop_box(bool pressed);
// LATHE: the two foot-pedal boxes beside E-STOP ("CHUCK PEDAL", "TS PEDAL");
// a click taps the pedal. -1 outside both boxes.
int16_t hit_test_pedal_box(int x, int y);
