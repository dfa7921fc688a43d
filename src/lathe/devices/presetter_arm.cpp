// The tool presetter arm (see presetter_arm.h). Offsets are stored in the
// tool offset table's units (ten times finer than the axis units).
#include "lathe/devices/presetter_arm.h"

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "lathe/devices/tailstock.h"
#include "lathe/pages/wear_pane.h"
#include "offsets/offset_tables.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// The supervision sets the ON bit and clears the whole word; the HELD bit passes a touch from
// capture_presetter_touch to store_presetter_offset.
int16_t presetter_mode;
int16_t presetter_touch_direction;
// X and Z stay in raw counts until the store converts them, and only the one named by
// presetter_touch_direction is used.
int32_t presetter_touch_x;
int32_t presetter_touch_z;
int16_t presetter_release_count;
int16_t presetter_arm_was_up;

namespace {

constexpr int16_t axis_x = 0, axis_z = 2;

// The front panel's jog-key bit of each touch direction (byte, bit); 0 = held.
constexpr struct {
  int16_t byte;
  uint8_t bit;
} direction_keys[5] = {{0, 0}, {11, 0x4}, {7, 0x4}, {9, 0x2}, {9, 0x8}};

bool arm_down() { return read_input(LINPUT_TOOL_SETTER_ARM) != 0; }

// The probe is touched: skip input 30 differs from INVERT SKIP's level.
bool touch_active() {
  // With INVERT SKIP set the idle level is 1, so a reading of 0 counts as a touch.
  const int16_t idle = (common_switch_1() & CS1_INVERT_SKIP) ? 1 : 0;
  return read_input(INPUT_SKIP) != idle;
}

bool direction_key_held(int16_t direction) {
  // Direction 0 has to be rejected here: its table entry has mask 0, so the test below would
  // report it as held.
  if (direction < 1 || direction > 4) return false;
  return (keypad_switch_matrix[direction_keys[direction].byte] & direction_keys[direction].bit) == 0;
}

bool any_jog_key_held() {
  for (int16_t d = 1; d <= 4; ++d)
    if (direction_key_held(d)) return true;
  return false;
}

int32_t actual_position(int16_t axis) { return axis_position_regs[axis][0].load(std::memory_order_relaxed); }

// The active work offset's value of axis when T OFS MEAS USES WORK is set, else 0.
int32_t work_term(int16_t axis) {
  if (get_setting(SETTING_T_OFS_MEAS_USES_WORK) == 0) return 0;
  const int16_t row = work_offset_row_of_code(modal_codes[GROUP_WORK_OFFSET], g154_p);
  return row >= 0 && row < work_offset_row_count ? work_offset_table[row][axis] : 0;
}

// The geometry of tool row r from the probe-face value m of axis.
void store_geometry(int16_t r, int16_t axis, int16_t geometry, int16_t wear, int32_t m) {
  // With m 5000, work term 1000, common offset 200 and no G92 shift, coordinate system 0 stores
  // 3800 and any other stores -4200. G92 enters only the first form.
  const int32_t w = work_term(axis);
  const int64_t value = get_setting(SETTING_COORDINATE_SYSTEM) == 0
                            ? int64_t(m) - w + g92_offset[axis] - common_work_offset[axis]
                            : -(int64_t(m) - w + common_work_offset[axis]);
  tool_offset_table[geometry][r] = int32_t(value);
  // A new measurement replaces the old wear correction too, so none is left beside the fresh
  // geometry.
  tool_offset_table[wear][r] = 0;
}

}  // namespace

void supervise_presetter_arm() {
  if (!(common_switch_3() & LCS3_TL_SET_PROBE)) return;
  if (cycle_running && arm_down()) {
    if (tailstock_motion_state != 0) {
      post_alarm(LALARM_PROBE_ARM_DOWN_WHILE_RUNNING);
    } else {
      show_message(get_message_text(LMESSAGE_PROBE_IS_DOWN), -1);
      // Any nonzero value here also makes the chuck, sub-spindle and steady-rest pedals refuse a
      // press.
      door_hold_active = -3;
      clear_display_update_bit(2);
    }
  } else if (arm_down() && operating_mode == MODE_JOG) {
    // Acts once per lowering, so the operator can leave the OFFSET display with the arm still down
    // without being pulled back.
    if (presetter_arm_was_up != 0) {
      presetter_mode = PRESETTER_MODE_ON;
      current_display = DISPLAY_OFFSET;
      presetter_arm_was_up = 0;
      if (jog_rate == 1000) set_jog_step(100);
    }
    if (current_display == DISPLAY_OFFSET && offset_view == OFFSET_VIEW_TOOLS)
      store_presetter_offset();
    else
      presetter_mode &= int16_t(~PRESETTER_TOUCH_HELD);  // the captured touch is dropped
  } else {
    // Leaving JOG also lands here, so returning to JOG with the arm still down enters presetter
    // mode again.
    presetter_arm_was_up = -1;
    presetter_mode = 0;
  }
}

void store_presetter_offset() {
  const int16_t direction = presetter_touch_direction;
  if (direction == 0 || !(presetter_mode & PRESETTER_TOUCH_HELD)) return;
  // Dropped before the row check, so a touch made with no row selected is not stored later when
  // one is picked.
  presetter_mode &= int16_t(~PRESETTER_TOUCH_HELD);
  const int16_t r = tool_offsets_pane_state(PANE_ROW);
  if (r < 0 || r >= tool_offset_count) return;  // no tool row selected: nothing is stored
  if (direction <= 2) {
    const int32_t v = counts_to_units(presetter_touch_x, axis_x) * tool_offset_factor();
    // X takes half the setting: 25 gives p = 250, and m is v - 125.
    const int32_t p = get_setting(direction == 1 ? SETTING_PROBE_OFFSET_X_MINUS : SETTING_PROBE_OFFSET_X_PLUS) * 10;
    const int32_t m = int32_t(double(v) - p / 2.0);
    store_geometry(r, axis_x, TOOL_X_GEOMETRY, TOOL_X_WEAR, m);
  } else {
    const int32_t v = counts_to_units(presetter_touch_z, axis_z) * tool_offset_factor();
    // Z takes the full setting: with v 30000 and a setting of 50, held_word receives 30500 for
    // direction 3 and 29500 for direction 4. The 64-bit sum cannot wrap before that call.
    const int32_t m = held_word(direction == 3 ? v + 10 * int64_t(get_setting(LSETTING_PROBE_OFFSET_Z_MINUS))
                                                : v - 10 * int64_t(get_setting(LSETTING_PROBE_OFFSET_Z_PLUS)));
    store_geometry(r, axis_z, TOOL_Z_GEOMETRY, TOOL_Z_WEAR, m);
  }
  renew_offset_check_word();
}

int16_t capture_presetter_touch() {
  const bool held = any_jog_key_held();
  // Losing presetter mode forgets the direction, which lets the next touch be captured at once.
  if (!(presetter_mode & PRESETTER_MODE_ON)) {
    presetter_touch_direction = 0;
    return 1;
  }
  // A nonzero direction blocks a second capture, so one contact is stored once however many calls
  // it lasts.
  if (touch_active() && held && presetter_touch_direction == 0) {
    if (axis_jog_states[axis_x] != 0) {
      presetter_touch_direction = get_aux_sensor_a_hw() >= 0 ? int16_t(1) : int16_t(2);
      presetter_touch_x = actual_position(axis_x);
    }
    // With both axes jogging, Z is tested last and its direction replaces the X one.
    if (axis_jog_states[axis_z] != 0) {
      presetter_touch_direction = get_aux_sensor_b_hw() >= 0 ? int16_t(3) : int16_t(4);
      presetter_touch_z = actual_position(axis_z);
    }
    presetter_mode |= PRESETTER_TOUCH_HELD;
    presetter_release_count = presetter_release_calls;
    return 0;
  }
  if (presetter_touch_direction != 0 && held) return wait_presetter_release(presetter_release_count);
  return 1;
}

int16_t wait_presetter_release(int16_t& count) {
  // Contact reloads the count, so bounce restarts the wait. The last touching call leaves 249, and
  // the 249th untouched call with the key held clears the direction.
  if (touch_active()) count = presetter_release_calls;
  // Another jog key returns before the decrement, so the count pauses and the direction stays set.
  if (!direction_key_held(presetter_touch_direction)) return 0;
  if (--count < 1) presetter_touch_direction = 0;
  return 1;
}

void reset_presetter_arm_words() {
  presetter_mode = 0;
  presetter_touch_direction = 0;
  presetter_touch_x = 0;
  presetter_touch_z = 0;
  presetter_release_count = 0;
  // Starting at -1 makes an arm that is already down in JOG count as just lowered on the first
  // pass.
  presetter_arm_was_up = -1;
}
