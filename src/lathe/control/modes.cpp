// The lathe's steps of mode switching, the HAND JOG key during a door hold,
// the mode window's debug line and the program end (CNC thread). The common
// bodies call them; nothing here is battery-backed.
#include "lathe/control/modes.h"

#include <cctype>

#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_tracking.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/device_ticks.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"  // clear_spindle_orient_state (executive/spindle.cpp)

namespace {

constexpr int16_t JOG_AXIS_Z = 2;            // the jog axis taken when none is selected
constexpr int16_t CHUCK_CLOSER_FITTED = 1;   // CHUCK CLOSER TYPE of the chuck closer
constexpr int16_t DEBUG_LINE_STATES = 9;     // X Y Z A B C U V W

}  // namespace

void enter_lathe_jog_mode(int16_t mode) {
  // The remote handle's axis is read before the call, and the axis check below has to follow it,
  // so that a handle_axis still negative after the start is replaced by 2.
  start_handle_jog(read_remote_jog_axis(), mode);
  feed_by_handle = 0;
  spindle_by_handle = 0;
  if (handle_axis < 0) handle_axis = JOG_AXIS_Z;
}

// A refused axis returns early, so handle_axis, both handwheel assignments and the typed text stay
// as they were; only an accepted one changes them and uses up the input line.
void select_door_hold_handle_axis() {
  // The cast keeps a character above 127 from reaching toupper as a negative value, which is
  // undefined; an empty line gives 0.
  int16_t letter = input_line_length > 0 ? int16_t(std::toupper(static_cast<unsigned char>(input_line[0]))) : int16_t(0);
  // A typed letter wins even when it is unusable: "B" ends in the message although the remote
  // handle may stand on X.
  if (letter == 0) letter = read_remote_jog_axis();
  const int16_t axis = letter == 'X' ? 0 : letter == 'Z' ? 2 : letter == 'A' ? 3 : -1;
  // The negative test comes first so that axis_selectable is not asked about -1.
  if (axis < 0 || !axis_selectable(axis)) {
    show_message(get_message_text(MESSAGE_INVALID_AXIS), -1);
    return;
  }
  handle_axis = axis;
  feed_by_handle = 0;
  spindle_by_handle = 0;
  clear_input_line();
}

void lathe_state_letters(char out[10]) {
  for (int16_t a = 0; a < DEBUG_LINE_STATES; ++a) {
    const int16_t s = axis_jog_states[a];
    // The range test keeps a state outside 0 to 19 from indexing past the letters; -1 or 20 shows
    // as '?'.
    out[a] = s >= 0 && s < 20 ? axis_state_chars[s] : '?';
  }
  out[DEBUG_LINE_STATES] = 0;
}

void draw_lathe_mode_debug_line(window_rec* w) {
  char c[10];
  lathe_state_letters(c);
  char line[48];
  // At their widest the numbers take 6 and 11 characters, so 9 + 1 + 6 + 1 + 11 and the terminator
  // make 29 of the 48 bytes.
  format_string(line, "%c%c%c%c%c%c%c%c%c %3d %3d", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
                int16_t(controller_device_command.load(std::memory_order_relaxed)), int32_t(rdyq.load()));
  const int16_t colour = w->colour;
  set_window_colour(w, 23);
  draw_window_text(w, 8, 3, line, 48);
  // Puts back the colour saved above, so that later drawing in this window does not inherit 23.
  set_window_colour(w, colour);
}

void stop_spindles_at_program_end() {
  clear_spindle_orient_state();
  if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
  if (common_switch_3() & LCS3_LIVE_TOOLING) stop_live_tooling();
}

int16_t request_door_at_program_end() {
  const bool run_mode = operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC;
  // A door-open error time of 0 counts as no automatic door. One failed condition is enough to
  // return 0, and door_open_request then keeps its value instead of being cleared.
  if (!program_end_pending || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0 || get_setting(SETTING_AUTO_DOOR) != 1 ||
      !run_mode || current_display == DISPLAY_GRAPHICS || !all_axes_zeroed() || machine_ready.load() == 0 ||
      door_blocked() != 0 || read_input(INPUT_DOOR_SAFETY_SWITCH) != 0 ||
      (common_switch_1() & CS1_SAFETY_CIRCUIT))
    return 0;
  door_open_request = 1;
  return 1;
}

void finish_lathe_program_end() {
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == CHUCK_CLOSER_FITTED) clear_chuck_pressure_state();
  // The result is dropped: a refused door request does not hold up the program end.
  request_door_at_program_end();
}
