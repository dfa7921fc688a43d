// Machine-function mode, jog away and return (CNC thread). The first jog of a
// held program saves where X, Y and Z stood and what the controller was doing
// with them; the jog keys and the handle then move those axes; Cycle Start
// sends X and Y back, then Z, at a reduced rapid, and the last step puts the
// operating mode, the rapid override and the controller states back. The
// return is stepped from the periodic service on every pass.
#include "executive/jog_away.h"

#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/keypad_link.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/parameters.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "interpreter/machine_queries.h"

int32_t jog_away_state;
int32_t jog_away_phase;
int16_t jog_away_hold;
int16_t jog_away_mode;
int16_t jog_away_axes_moving;
int16_t jog_away_saved_rapid;
int32_t jog_away_saved_command[3];
int32_t jog_away_saved_measured[3];
int32_t jog_away_saved_target[3];
int16_t jog_away_saved_word[3];
int16_t jog_away_saved_device;
int16_t jog_away_saved_mode_byte;
int32_t jog_away_held_words[3][2];
int16_t controller_mode_byte;

namespace {

constexpr int16_t AXIS_WORD_TARGET = 2;          // a saved command word: the axis was moving to a target
constexpr int32_t return_speed_scale = 100000;   // scale of the return speed words
constexpr int16_t max_speed_parameters[3] = {8, 22, 36};  // MAX SPEED of X, Y, Z

int16_t last_selector_letter;  // the handle's axis letter last followed
int16_t last_selector_step;    // the handle's step last followed
int16_t glyph_shown[2];        // once-per-blink flags of the two glyphs
bool held_words_saved;         // the hold took out the motion words

bool any_saved_word_moving() {
  for (int16_t w : jog_away_saved_word)
    if (w == AXIS_WORD_TARGET) return true;
  return false;
}

// With 0 puts back X and Y, with 1 puts back Z.
void restore_targets(int16_t part) {
  jog_away_axes_moving = any_saved_word_moving() ? 1 : 0;
  const int16_t first = part == 0 ? 0 : 2, last = part == 0 ? 1 : 2;
  for (int16_t axis = first; axis <= last; ++axis) {
    if (!axis_selectable(axis)) continue;
    axis_command_position[axis].store(jog_away_saved_measured[axis]);
    axis_jog_states[axis] = JOG_STATE_MOVING;
    if (held_words_saved) {
      axis_command_word[axis].store(int16_t(jog_away_held_words[axis][0]));
      axis_jog_increment[axis] = jog_away_held_words[axis][1];
    }
  }
}

bool axis_back(int16_t axis) {
  const int32_t off = axis_position_regs[axis][0].load() - axis_command_position[axis].load();
  return std::abs(off) <= controller_dead_zone[axis];
}

// A glyph shown in the half of each 32-tick period in which bit 0x10 of the
// tick is clear and dark in the other; the keypad signal once per visible half.
int16_t blink(int16_t glyph, int16_t& shown) {
  if (tick_count.load() & 0x10) {
    shown = 0;
    return 0;
  }
  if (!shown) {
    shown = 1;
    set_keypad_signal_code(JOG_AWAY_KEYPAD_SIGNAL);
  }
  return glyph;
}

}  // namespace

int16_t start_jog_away(int16_t letter, int16_t code) {
  // 1. Enter, stop a return, jog, or leave the back-in-position state.
  if (jog_away_state == 0) {
    jog_rate = 100;
    jog_speed_word = 100;
    jog_away_state = 1;
    for (int16_t axis = 0; axis < 3; ++axis) {
      jog_away_saved_command[axis] = axis_command_position[axis].load();
      jog_away_saved_measured[axis] = axis_position_regs[axis][1].load();
      jog_away_saved_target[axis] = axis_position_regs[axis][2].load();
      jog_away_saved_word[axis] = axis_command_word[axis].load();
    }
    jog_away_saved_device = controller_device_command.load();
    jog_away_saved_mode_byte = controller_mode_byte;
    controller_mode_byte = 0;
    jog_away_mode = int16_t(operating_mode);
    jog_away_axes_moving = 0;
  } else if (jog_away_hold == 1 && (jog_away_state == 2 || jog_away_state == 3)) {
    controller_device_command.store(0);  // the return stops
  } else if (jog_away_state == 1) {
    jog_speed_word = jog_rate;
    start_axis_jog(letter);
  } else if (jog_away_state == 4) {
    jog_away_state = 1;
    jog_away_hold = 0;
  }
  // 2. Only the letter's axis keeps a jog state.
  for (int16_t axis = 0; axis < 3; ++axis) axis_jog_states[axis] = 0;
  if (letter == 'X' || letter == 'Y' || letter == 'Z') axis_jog_states[letter - 'X'] = code;
  // 3.
  jog_away_phase = 2;
  clear_input_line();
  // 4.
  return code == JOG_STATE_KEY && jog_lock ? int16_t(-1) : int16_t(0);
}

void hold_jog_away() {
  jog_away_hold = 1;
  controller_device_command.store(0);
  for (int16_t axis = 0; axis < 3; ++axis) {
    if (!axis_selectable(axis)) continue;
    jog_away_held_words[axis][0] = axis_command_word[axis].load();
    jog_away_held_words[axis][1] = axis_jog_increment[axis];
    axis_command_word[axis].store(0);
    axis_jog_increment[axis] = 0;
    axis_command_position[axis].store(axis_position_regs[axis][0].load());  // stops where it is
  }
  held_words_saved = true;
}

int16_t jog_away_entered_from(int16_t mode) { return jog_away_mode == mode ? int16_t(-1) : int16_t(0); }

void begin_jog_return_rapid() {
  if (jog_away_phase != 1 && jog_away_phase != 2) return;
  jog_away_phase = 0;
  if (jog_away_saved_rapid == 0) {
    jog_away_saved_rapid = rapid_override_pct;
    rapid_override_pct = 5;
  }
}

void start_jog_return() {
  // 1. The return speed of X, Y and Z, and the controller's return mode.
  for (int16_t axis = 0; axis < 3; ++axis)
    send_motion_word_hw(5 * get_parameter_by_number(max_speed_parameters[axis]), return_speed_scale, axis);
  controller_mode_byte = 3;
  // 2-3. X and Y go back first.
  jog_away_hold = 0;
  if ((jog_away_phase == 0 || jog_away_phase == 1) && jog_away_state == 1) {
    jog_away_phase = 0;
    restore_targets(0);
    jog_away_state = 2;
    controller_device_command.store(JOG_RETURN_COMMAND);
  }
}

void step_jog_return() {
  switch (jog_away_state) {
    case 2:  // X and Y on their saved positions: Z goes back
      if (axis_back(0) && axis_back(1)) {
        restore_targets(1);
        jog_away_state = 3;
      }
      return;
    case 3:  // Z back: the mode's states are put back
      if (!axis_back(2)) return;
      jog_away_state = 4;
      tool_release_state = 0;
      jog_away_hold = 0;
      for (int16_t axis = 0; axis < 3; ++axis) axis_jog_states[axis] = jog_away_saved_word[axis];
      controller_device_command.store(jog_away_saved_device);
      controller_mode_byte = jog_away_saved_mode_byte;
      set_operating_mode(jog_away_mode, MODE_REASON_FORCED);
      rapid_override_pct = jog_away_saved_rapid ? jog_away_saved_rapid : int16_t(5);
      door_hold_active = 0;  // the rapid override is sent as outside a door hold
      set_rapid_override(rapid_override_pct);
      door_hold_active = -1;
      jog_away_saved_rapid = 0;
      held_words_saved = false;
      return;
    default:
      return;
  }
}

void cancel_jog_away() {
  jog_away_state = 0;
  if (!jog_away_axes_moving) return;
  for (int16_t axis = 0; axis < 3; ++axis) axis_command_word[axis].store(jog_away_saved_word[axis]);
  jog_away_axes_moving = 0;
  for (int16_t axis = 0; axis < 3; ++axis)
    if (axis_selectable(axis) && jog_away_saved_word[axis] == AXIS_WORD_TARGET)
      axis_command_position[axis].store(jog_away_saved_target[axis]);
}

void reset_jog_away() {
  jog_away_state = 0;
  tool_release_state = 0;
  jog_away_hold = 0;
  held_words_saved = false;
  if (jog_away_saved_rapid > 0) {
    rapid_override_pct = jog_away_saved_rapid;
    set_rapid_override(rapid_override_pct);
  }
  jog_away_saved_rapid = 0;
}

void follow_jog_selectors() {
  if (jog_away_state != 1) return;
  const int16_t letter = get_jog_axis_selector();
  const int16_t step = get_jog_step_selector();
  if (letter != last_selector_letter && letter != 0) start_jog_away(letter, 1);
  if (step != last_selector_step && step != 0) {
    jog_rate = step;
    start_jog_away(letter, 1);
  }
  last_selector_letter = letter;
  last_selector_step = step;
}

int16_t blink_status_glyph(int16_t kind) {
  if (kind == 1) {
    if (jog_away_state < 1 || jog_away_state > 3) return -1;
    const int16_t glyph = jog_away_phase == 2 ? ST_JOG_AWAY : jog_away_phase == 1 ? ST_JOG_HOLD : ST_JOG_RETURN;
    return blink(glyph, glyph_shown[0]);
  }
  if (kind == 2 && door_hold_active == 0 && jog_away_hold == 0) return blink(ST_JOG_RETURN, glyph_shown[1]);
  return -1;
}

void reset_jog_away_words() {
  jog_away_state = 0;
  jog_away_phase = 0;
  jog_away_hold = 0;
  jog_away_mode = 0;
  jog_away_axes_moving = 0;
  jog_away_saved_rapid = 0;
  for (int16_t axis = 0; axis < 3; ++axis) {
    jog_away_saved_command[axis] = 0;
    jog_away_saved_measured[axis] = 0;
    jog_away_saved_target[axis] = 0;
    jog_away_saved_word[axis] = 0;
    jog_away_held_words[axis][0] = 0;
    jog_away_held_words[axis][1] = 0;
  }
  jog_away_saved_device = 0;
  jog_away_saved_mode_byte = 0;
  controller_mode_byte = 0;
  last_selector_letter = 0;
  last_selector_step = 0;
  glyph_shown[0] = 0;
  glyph_shown[1] = 0;
  held_words_saved = false;
}
