// The lathe's handwheel-axis status marker and its soft-stop capture: the
// "-MAN" and " LIMITED" markers of the handwheel (manual) axes, a soft stop
// taken from an axis's position in one of the coordinate views, the reading
// of a typed position, and the clipped soft-limit pair of the manual screens.
// The capture, the reading and the two helpers have no caller on this
// machine; they are kept with the handwheel axes they belong to. CNC thread.
#include <cstring>

#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "pages/axis_positions.h"
#include "lathe/control/lathe_keys.h"
#include "pages/manual_jog.h"
#include "program/tokenizer.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr char axis_letters[3] = {'X', 'Y', 'Z'};

// Appends text to out (size bytes) as far as it fits.
void append(char* out, size_t size, const char* text) {
  const size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  std::strncat(out, text, size - used - 1);
}

// The view of the limits that a soft-stop column shows: 0 the machine, 1..4
// the operator, work, machine and jog coordinates.
int16_t view_of_column(int16_t column) {
  switch (column) {
    case 1: return MJ_VIEW_OPERATOR;
    case 2: return MJ_VIEW_WORK;
    case 4: return MJ_VIEW_JOG;
    default: return MJ_VIEW_MACHINE;
  }
}

}  // namespace

void manual_axes_markers_text(char* out, size_t size) {
  out[0] = 0;
  if ((common_switch_4() & CS4_MANUAL_JOG) == 0 || size == 0) return;
  char letters[4] = {0, 0, 0, 0};
  int16_t n = 0;
  for (int16_t a : {AXIS_X, AXIS_Z})
    if (axis_jog_states[a] == LJOG_STATE_MANUAL) letters[n++] = axis_letters[a];
  if (n > 0) {
    append(out, size, letters);
    append(out, size, get_status_text(LST_MANUAL_AXES));
  }
  n = 0;
  std::memset(letters, 0, sizeof letters);
  for (int16_t a = 0; a < 3; ++a)
    if (manual_axis_positions[a].limited) letters[n++] = axis_letters[a];
  if (n > 0) {
    if (out[0]) append(out, size, " ");
    append(out, size, letters);
    append(out, size, get_setup_page_text(SETUP_LIMITED));
  }
}

void draw_manual_axis_status() {
  if ((common_switch_4() & CS4_MANUAL_JOG) == 0) return;
  char text[manual_axes_marker_width + 1];
  manual_axes_markers_text(text, sizeof text);
  // The field keeps its width so a marker that went away is blanked.
  const size_t used = std::strlen(text);
  std::memset(text + used, ' ', manual_axes_marker_width - used);
  text[manual_axes_marker_width] = 0;
  goto_text_cell(manual_axes_marker_col, int16_t(screen_rows - 1));
  put_text(text);
}

int32_t soft_stop_view_position(int16_t column, int16_t axis) {
  const int16_t view = view_of_column(column);
  int32_t shift;
  switch (view) {
    case MJ_VIEW_OPERATOR: shift = -operator_offsets[axis]; break;
    case MJ_VIEW_WORK: shift = -work_offsets_in_effect[axis]; break;
    case MJ_VIEW_MACHINE: shift = 0; break;
    default: shift = jog_offsets[axis]; break;
  }
  // The inverse of the limits' conversion: a diameter axis is shown on the diameter.
  int32_t units = counts_to_units(axis_position_regs[axis][0].load(std::memory_order_relaxed), axis);
  if (axis_switches(axis) & LSW_DIAMETER_PRG) units *= 2;
  return units - shift;
}

void set_soft_stop_from_position(int16_t column, int16_t key, int16_t axis) {
  if (axis < 0 || axis >= manual_jog_axes || column < 0 || column > 4) return;
  if (key != 2 && key != 3) return;
  const int32_t p = soft_stop_view_position(column, axis);
  int32_t& lo_limit = travel_limit_min()[axis];
  int32_t& hi_limit = travel_limit_max()[axis];
  // The lathe keeps its minimum at 0 and its maximum at minus the travel, so
  // "inside" is taken between the two whichever way round they lie.
  const int32_t lo = lo_limit < hi_limit ? lo_limit : hi_limit;
  const int32_t hi = lo_limit < hi_limit ? hi_limit : lo_limit;
  if (p < lo || p > hi) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    return;
  }
  (key == 2 ? lo_limit : hi_limit) = p;
  convert_travel_limits_for_view(view_of_column(column));
}

int16_t read_typed_position(int32_t* out) {
  *out = 0;
  if (input_line_length <= 0) return -1;
  const int16_t letter = get_setting(SETTING_DIMENSIONING) == 1 ? 'A' : 'X';
  int16_t code = 0;
  int32_t value = 0;
  if (parse_address_value(input_line, 0, input_line_length, &value, letter, &code, 1) != 0) return -1;
  *out = value;
  return 1;
}

void manual_axes_idle() {}

void manual_mode_soft_limits_clipped(int16_t axis, int32_t* min, int32_t* max) {
  *min = *max = 0;
  if (axis < 0 || axis >= manual_jog_axes) return;
  const int32_t lo = travel_limit_min()[axis], hi = travel_limit_max()[axis];
  *min = lo > 0 ? 0 : lo;
  *max = hi > 0 ? 0 : hi;
}
