// Jogging with the remote jog handle (CNC thread): the axis selector walk,
// the shuttle ring's step, direction and tick-mask tables, the increment keys,
// the handle service that feeds jog_handle_count once per tick, and the
// jogging page (axis letters, units, increment bar, positions and the soft
// keys that choose the position system). State is in remote_jog_pages.cpp.
#include <atomic>
#include <cstring>

#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/position_output.h"
#include "executive/units.h"
#include "pages/axis_positions.h"
#include "screen/screen_pass.h"

// --- shuttle tables, indexed by the shuttle position 0..40 (20 centred) ---
// Step: the nearest whole number to 2 to the power |d| / 2, d = position - 20.
inline constexpr int16_t shuttle_steps[41] = {
    1024, 724, 512, 362, 256, 181, 128, 91, 64, 45, 32, 23, 16, 11, 8, 6, 4, 3, 2, 1,  // 0..19
    0,                                                                                // 20
    1, 2, 3, 4, 6, 8, 11, 16, 23, 32, 45, 64, 91, 128, 181, 256, 362, 512, 724, 1024,  // 21..40
};
// Direction: +1 below the centre, -1 above.
inline constexpr int8_t shuttle_directions[41] = {
    1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// Tick mask: 2^k - 1 with k = 10 - (|d| - 1) / 2; a tick every 2^k calls.
inline constexpr uint16_t shuttle_masks[41] = {
    1,    1,    3,    3,    7,   7,   15,  15,  31,  31, 63, 63, 127, 127, 255, 255, 511, 511, 1023, 1023,  // 0..19
    0,                                                                                                  // 20
    1023, 1023, 511,  511,  255, 255, 127, 127, 63,  63, 31, 31, 15,  15,  7,   7,   3,   3,   1,    1,     // 21..40
};

static int32_t hardware_handwheel_count() {
  return 0;  // the host board has no handwheel counter of its own
}

int16_t get_shuttle_step(int16_t device) {
  ++shuttle_tick_counter;
  const uint8_t p = pendant_devices[device].shuttle_position;
  if (p >= 41) return 0;
  if ((shuttle_tick_counter & shuttle_masks[p]) != shuttle_masks[p]) return 0;
  shuttle_step = shuttle_steps[p];
  return shuttle_directions[p];
}

int16_t get_pendant_jog_step() {
  if (!keypad_link_devices[1] || pendant_devices[1].disabled) return 0;
  return shuttle_step ? shuttle_step : pendant_jog_increment;
}

int16_t read_pendant_axis_selector() {
  if (!keypad_link_devices[1]) return 0;
  pendant_device_rec& d = pendant_devices[1];
  if (d.disabled) {
    selected_pendant_axis = 0xFF;
    return 0;
  }
  // 2. A turned selector: positions are sent again; the handle is active again
  // unless the shuttle is turned.
  if (d.axis_selector != d.last_axis_selector) {
    d.last_axis_selector = d.axis_selector;
    for (int32_t& c : d.position_cache) c = 999999999;
    inactive_reason = 0;
    const int16_t current = current_pendant_device == 2 ? int16_t(2) : int16_t(1);
    const uint8_t shuttle = pendant_devices[current].shuttle_position;
    if (shuttle < 18 || shuttle > 22) {
      selected_pendant_axis = 0xFF;
      set_inactive_reason(4, current);
      return 0xFF;
    }
  }
  if (inactive_reason != 0) return 0xFF;  // 3
  // 4. The selector counts the usable axes.
  static constexpr char letters[] = "XYZABCUVWT";
  int16_t count = 0;
  for (int16_t axis = 0; axis < config_axis_count; ++axis) {
    if (pendant_axis_state(axis) != 0) continue;
    if (count++ != d.axis_selector) continue;
    if (axis >= 10) break;  // the LATHE's axes 10 and 11 are counted but never selected
    selected_pendant_axis = uint8_t(axis);
    return letters[axis];
  }
  selected_pendant_axis = 0xFF;
  return 0xFF;
}

// --- increment keys ---

void apply_pendant_increment_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  const bool no_tenth = get_setting(SETTING_DISABLE_01_JOG) == 1;
  if (d.gathered_buttons & PENDANT_DIV10) {
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~PENDANT_DIV10);
    if (no_tenth)
      pendant_jog_increment = pendant_jog_increment / 10 < 1 ? int16_t(100) : int16_t(pendant_jog_increment / 10);
    else if (pendant_jog_increment / 10 >= 1)
      pendant_jog_increment = int16_t(pendant_jog_increment / 10);
  }
  if (d.gathered_buttons & PENDANT_X10) {
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~PENDANT_X10);
    if (no_tenth)
      pendant_jog_increment = pendant_jog_increment * 10 < 1000 ? int16_t(pendant_jog_increment * 10) : int16_t(1);
    else if (pendant_jog_increment * 10 <= 1000)
      pendant_jog_increment = int16_t(pendant_jog_increment * 10);
  }
}

// --- handle service ---

void feed_handle_count() {
  pendant_device_rec& d = pendant_devices[1];
  const int32_t hardware = (hardware_handwheel_count() + 2) >> 2;
  // 1. The control's own handwheel drives.
  if (d.disabled || !keypad_link_devices[1] || inactive_reason != 0) {
    int32_t change;
    if (handle_over_link) {
      change = handle_pulse_slots[handle_pulse_read_index];
      handle_pulse_slots[handle_pulse_read_index] = 0;
      handle_pulse_read_index = int16_t((handle_pulse_read_index + 1) % 50);
    } else {
      change = hardware - handwheel_reference;
      handwheel_reference = hardware;
    }
    if (common_switch_1() & CS1_REVERSE_CRANK_DIR) change = -change;
    if (change) jog_handle_count.fetch_add(change);
    return;
  }
  // 2. The pendant drives.
  handwheel_reference = hardware;
  // 3. On the offset pages shuttle and handwheel edit the field under the cursor.
  const int16_t page = d.current_page;
  const pendant_page_state_rec& p = pendant_pages[1];
  const bool tool_page = page == PENDANT_PAGE_TOOL || page == PENDANT_PAGE_CONV_TOOL;
  const bool work_page = page == PENDANT_PAGE_WORK || page == PENDANT_PAGE_CONV_WORK;
  if ((tool_page && p.tool_cursor != 7) || (work_page && p.work_cursor != 6)) {
    edit_pendant_offsets(page);
    return;
  }
  // 4. Jogging: the handwheel counts while the shuttle is centred.
  if (d.shuttle_position == PENDANT_SHUTTLE_CENTRE) {
    shuttle_step = 0;
    if (d.handwheel_delta) {
      jog_handle_count.fetch_add(d.handwheel_delta);
      d.handwheel_delta = 0;
    }
  }
}

void feed_handle_count_for_ticks(int16_t elapsed) {
  // Once per elapsed tick; beyond 50 ticks every pulse slot has been taken.
  for (int16_t i = 0; i < elapsed && i < 50; ++i) feed_handle_count();
}

// --- jogging page ---

// The first five usable axes among axes 0..6; returns how many.
static int16_t jogging_rows(int16_t* axes) {
  int16_t n = 0;
  for (int16_t axis = 0; axis < 7 && n < 5; ++axis)
    if (pendant_axis_state(axis) == 0) axes[n++] = axis;
  return n;
}

static bool zeroed(int16_t axis) { return axis >= 0 && axis < 10 && axis_zeroed[axis].load() == -1; }

// Step 101.
int16_t pendant_step_jogging_soft_keys(int16_t device) {
  const bool conv = pendant_devices[device].current_page == PENDANT_PAGE_CONV_JOGGING;
  const bool operator_system = pendant_position_system == 0;
  const char* labels[5] = {"", "~WORK~", "~MACH~", "TO GO", conv ? "     " : "\x1FTOOL"};
  labels[0] = conv == operator_system ? "~OPER~" : "~ZERO~";
  for (int i = 0; i < 5; ++i) pendant_highlights[i] = i == pendant_position_system ? 0x80 : 0;
  return pendant_send_soft_keys(device, labels);
}

// Step 104: the unit labels of the zeroed axes.
int16_t pendant_step_axis_units(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  int16_t axes[5];
  const int16_t n = jogging_rows(axes);
  while (d.sub_step < n) {
    const int16_t row = d.sub_step++;
    if (!zeroed(axes[row])) continue;
    char value[48], unit[8];
    format_pendant_axis_position(axes[row], value, unit);
    send_pendant_line(device, int16_t(108 - 22 * row), 200, unit, 1, 0);
    return d.sub_step < n ? 1 : 0;
  }
  return 0;
}

// Step 103: the axis letters, the selected one inverted.
int16_t pendant_step_axis_letters(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  if (!d.full_redraw && pendant_pages[device].drawn_axis == selected_pendant_axis) return 0;
  int16_t axes[5];
  const int16_t n = jogging_rows(axes);
  if (d.sub_step >= n) return 0;
  const int16_t row = d.sub_step++;
  char label[4];
  make_pendant_axis_label(axes[row], label);
  send_pendant_text(device, int16_t(117 - 22 * row), 24, 2, 2, 1, 0, axes[row] == selected_pendant_axis ? 0x80 : 0,
                    label);
  return d.sub_step < n ? 1 : 0;
}

// The increment bar's two texts; the current increment's label inverted.
static void increment_bar_text(int16_t part, char* out) {
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  static constexpr const char* inch[4] = {".0001", ".001", ".01", ".1"};
  static constexpr const char* mm[4] = {".001 ", ".01 ", ".1 ", "1."};
  const char* const* labels = metric ? mm : inch;
  int16_t at = 0;
  auto add = [&](const char* text, bool inverted) {
    for (; *text; ++text) out[at++] = char(uint8_t(*text) | (inverted ? 0x80 : 0));
  };
  const int16_t inc = pendant_jog_increment;
  if (part == 0) {
    out[at++] = 0x1E;
    add("~", false);
    add(labels[0], inc == 1);
    add(" - ", false);
    add(labels[1], inc == 10);
    add(" - ", false);
  } else {
    add(labels[2], inc == 100);
    if (get_setting(SETTING_DISABLE_01_JOG) == 0) {
      add(" - ", false);
      add(labels[3], inc == 1000);
    } else {
      add("     ", false);
    }
    add("~", false);
    out[at++] = 0x1F;
  }
  out[at] = 0;
}

// Step 107.
int16_t pendant_step_increment_bar(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  char text[24];
  auto needs = [&](int16_t part) { return d.full_redraw || p.bar_increments[part] != pendant_jog_increment; };
  if (d.sub_step == 0 && needs(0)) {
    increment_bar_text(0, text);
    p.bar_increments[0] = pendant_jog_increment;
    send_pendant_text(device, 130, 16, 17, 1, 1, 0, 0, text);
    d.sub_step = 1;
    return 1;
  }
  if (needs(1)) {
    increment_bar_text(1, text);
    p.bar_increments[1] = pendant_jog_increment;
    send_pendant_text(device, 130, 148, 10, 1, 1, 0, 0, text);
  }
  return 0;
}

// Step 106: the positions, the selected axis inverted.
int16_t pendant_step_positions(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  int16_t axes[5];
  const int16_t n = jogging_rows(axes);
  const bool new_selection = p.drawn_axis != selected_pendant_axis;
  while (d.sub_step < n) {
    const int16_t row = d.sub_step++;
    const int16_t axis = axes[row];
    const uint8_t mask = axis == selected_pendant_axis ? 0x80 : 0;
    if (zeroed(axis)) {
      char value[48], unit[8];
      format_pendant_axis_position(axis, value, unit);
      if (!d.full_redraw && !new_selection && p.last_value == d.position_cache[axis]) continue;
      d.position_cache[axis] = p.last_value;
      send_pendant_text(device, int16_t(117 - 22 * row), 56, 9, 2, 1, 0, mask, value + 2);
    } else {
      if (!d.full_redraw && !new_selection) continue;
      send_pendant_line(device, int16_t(111 - 22 * row), 80, "AXIS NOT ZEROED", 1, 0);
    }
    return 1;
  }
  d.full_redraw = 0;
  p.drawn_axis = selected_pendant_axis;
  return 0;
}

// --- jogging page keys ---

void handle_pendant_jogging_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  if (device == 2 && d.current_page != PENDANT_PAGE_JOGGING) return;
  apply_pendant_increment_keys(device);
  const uint16_t soft[4] = {PENDANT_SOFT_KEY_1, PENDANT_SOFT_KEY_2, PENDANT_SOFT_KEY_3, PENDANT_SOFT_KEY_4};
  for (int16_t i = 0; i < 4; ++i) {
    if (!(d.gathered_buttons & soft[i])) continue;
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~soft[i]);
    if (i == 0 && pendant_position_system == 0) {
      if (device == 2) {
        push_pendant_key(KZORIG);
      } else if (selected_pendant_axis < 10) {
        // The operator position of the selected axis reads 0 from here.
        const int16_t axis = selected_pendant_axis;
        const int32_t counts = axis_position_regs[axis][0].load();
        // LATHE: X and Z keep their operator offsets in tenths, X on the diameter.
        operator_offsets[axis] = is_lathe && (axis == 0 || axis == 2)
                                     ? -scale_for_diameter(counts_to_display_tenth_units(counts, axis), axis, 0)
                                     : -counts_to_display_units(counts, axis);
      }
      // Sound form: with no axis selected there is nothing to zero.
    } else {
      pendant_position_system = i;
    }
    d.step = 101;
    d.sub_step = 0;
  }
  if (d.gathered_buttons & PENDANT_SOFT_KEY_5) {
    if (d.current_page != PENDANT_PAGE_JOGGING) return;
    d.gathered_buttons = uint16_t(d.gathered_buttons & ~PENDANT_SOFT_KEY_5);
    change_display(DISPLAY_JOG_OFFSET);
    switch_page(55);
  }
}
