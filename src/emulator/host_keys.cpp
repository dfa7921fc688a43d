// PC keyboard and mouse on the UI thread: the window key messages keep the
// Ctrl, Shift and Alt state, build the composite code (virtual key + 1000
// Ctrl + 2000 Shift + 4000 Alt) and post it through translate_host_key, which
// maps it to the control's key code with the tables below. The mouse buttons
// post WRITE and CANCEL, the wheel turns the emulated jog handle, and Ctrl+E
// (like the keypad's E-STOP) presses the emergency stop. In the LATHE,
// Ctrl+P and Ctrl+T hold the chuck's and the second foot pedal down for as
// long as the key is down.
#include <array>
#include <cstddef>

#include "config.h"
#include "emulator/host_key_table.h"
#include "emulator/keys.h"
#include "emulator/screen_output.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"

key_modifiers_rec key_modifiers;
std::atomic<int16_t> estop_pressed_word;
std::atomic<int16_t> foot_pedal_down[foot_pedal_count];
std::atomic<int32_t> foot_pedal_release_tick[foot_pedal_count];
uint8_t keypad_switch_matrix[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace {

template <size_t N>
int16_t look_up(const std::array<host_key_rec, N>& table, int32_t composite) {
  for (const host_key_rec& k : table)
    if (k.composite == composite) return is_mill ? k.mill : k.lathe;
  return 0;
}

// The foot pedal a Ctrl key holds in the LATHE: P the chuck's, T the second; -1 none.
constexpr int vk_chuck_pedal = 'P', vk_second_pedal = 'T';
int16_t pedal_of_key(int virtual_key) {
  if (!is_lathe) return -1;
  return virtual_key == vk_chuck_pedal ? 0 : virtual_key == vk_second_pedal ? 1 : -1;
}

void post_composite(int virtual_key) {
  int32_t composite = virtual_key + key_modifiers.ctrl + key_modifiers.shift + key_modifiers.alt;
  last_host_key.store(int16_t(composite));
  post_key(int16_t(composite), 1);
}

// Sets or clears the modifier of a Shift, Ctrl or Alt key; false for any
// other key. Modifier keys never post a code, whether the window system
// reports them as ordinary or as system keys (Shift pressed while Alt is held
// comes as a system key).
bool track_modifier(int virtual_key, bool down) {
  switch (virtual_key) {
    case vk_shift: key_modifiers.shift = down ? 2000 : 0; return true;
    case vk_control: key_modifiers.ctrl = down ? 1000 : 0; return true;
    case vk_alt:
      key_modifiers.alt = down ? 4000 : 0;
      if (!down) key_modifiers.alt_repeat_key = 0;
      return true;
    default: return false;
  }
}

}  // namespace

int16_t translate_host_key(int32_t composite) {
  if (composite >= 96 && composite <= 105) return int16_t('0' + (composite - 96));  // numeric pad digits
  if (composite >= 2065 && composite <= 2090) return int16_t('a' + (composite - 2065));  // Shift+A..Z
  int16_t code = 0;
  if (composite < 1000) {
    code = look_up(host_plain_keys, composite);
  } else if (composite < 2000) {
    code = look_up(host_ctrl_keys, composite);
  } else if (composite < 3000) {
    code = look_up(host_shift_keys, composite);
  } else if (composite >= 4000 && composite < 5000) {
    code = look_up(host_alt_keys, composite);
  }
  if (code == 0) return int16_t(composite);
  if (composite == 1069) toggle_emergency_stop();
  return code;
}

void handle_window_key(platform::key_message message, int virtual_key) {
  using platform::key_message;
  bool down = message == key_message::key_down || message == key_message::sys_key_down;
  if (track_modifier(virtual_key, down)) return;
  switch (message) {
    case key_message::key_down:
      // PrintScreen alone is the snapshot key (taken on its key-up); only
      // Ctrl+PrintScreen is a key of the control.
      if (virtual_key == vk_print_screen && key_modifiers.ctrl == 0) return;
      if (const int16_t pedal = pedal_of_key(virtual_key);
          pedal >= 0 && key_modifiers.ctrl != 0 && key_modifiers.shift == 0 && key_modifiers.alt == 0) {
        press_foot_pedal(pedal, true);
        return;
      }
      post_composite(virtual_key);
      return;
    case key_message::key_up:
      if (const int16_t pedal = pedal_of_key(virtual_key); pedal >= 0) press_foot_pedal(pedal, false);
      if (virtual_key == key_modifiers.alt_repeat_key) key_modifiers.alt_repeat_key = 0;
      if (virtual_key == vk_print_screen) save_screen_snapshot(0, 0, 1024, 768);
      return;
    case key_message::sys_key_down:
      if (virtual_key == vk_print_screen && key_modifiers.ctrl == 0) return;
      // The auto-repeat of a key held with Alt is the same Alt key again: a
      // held jog key keeps jogging and never types its letter.
      if (virtual_key == key_modifiers.alt_repeat_key) key_modifiers.alt = 4000;
      post_composite(virtual_key);
      key_modifiers.alt_repeat_key = key_modifiers.alt != 0 ? virtual_key : 0;
      // Kept: Alt counts for one key only; a lost Alt key-up (the window
      // changed meanwhile) cannot leave it stuck.
      key_modifiers.alt = 0;
      return;
    case key_message::sys_key_up:
      if (virtual_key == key_modifiers.alt_repeat_key) key_modifiers.alt_repeat_key = 0;
      return;
  }
}

void release_key_modifiers() { key_modifiers = key_modifiers_rec{}; }

void handle_mouse_down(platform::window_id window, platform::mouse_button button, int x, int y) {
  if (window == platform::window_id::keypad) {
    if (button == platform::mouse_button::left) keypad_mouse_down(x, y);
    return;
  }
  if (button == platform::mouse_button::left) post_key(KWRITE, 0);
  if (button == platform::mouse_button::right) post_key(KCANCEL, 0);
}

void handle_mouse_move(platform::window_id window, int x, int y) {
  if (window == platform::window_id::main) show_pointer_position(x, y);
}

void handle_mouse_wheel(int delta) {
  last_wheel_delta.store(delta);
  jog_handle_count.fetch_add(delta > 0 ? 1 : -1);
}

void press_emergency_stop() {
  machine_ready.store(0);
  estop_pressed_word.store(-1);
  pending_fault_alarm.store(ALARM_EMERGENCY_OFF);  // posted by the periodic service
}

// The emergency-stop button latches: one press holds it in, the next one
// lets it out. Ctrl+E and the keypad's box are the same button, so either
// releases what the other pressed.
void toggle_emergency_stop() {
  if (input_word.load() & input_bit_emergency_stop) {
    // Released: clearing the pressed word is what lets the machine come
    // back after an E-STOP (RESET, then POWER UP/RESTART).
    input_word.fetch_and(~input_bit_emergency_stop);
    estop_pressed_word.store(0);
    draw_estop_box(false);
  } else {
    press_emergency_stop();
    input_word.fetch_or(input_bit_emergency_stop);
    draw_estop_box(true);
  }
}

void press_foot_pedal(int16_t pedal, bool down) {
  if (!is_lathe || pedal < 0 || pedal >= foot_pedal_count) return;
  if (!down) {
    foot_pedal_down[pedal].store(0, std::memory_order_release);
    return;
  }
  if (foot_pedal_down[pedal].load(std::memory_order_acquire) == 0)
    foot_pedal_release_tick[pedal].store(int32_t(uint32_t(tick_count.load()) + pedal_least_press_ticks),
                                         std::memory_order_relaxed);
  foot_pedal_down[pedal].store(1, std::memory_order_release);
}

bool foot_pedal_pressed(int16_t pedal) {
  if (foot_pedal_down[pedal].load(std::memory_order_acquire) != 0) return true;
  const int32_t until = foot_pedal_release_tick[pedal].load(std::memory_order_relaxed);
  return int32_t(uint32_t(until) - uint32_t(tick_count.load())) > 0;
}
