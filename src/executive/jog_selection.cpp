// Jog axis selection, jog steps, the warm-up warning and the tool entry (CNC
// thread). A jog axis is chosen by letter from the jog keys, the input line or
// the remote handle's selector; its jog state word says how it is selected
// (1 for the handle, 9 by a jog key) and the jog step becomes the
// controller's 16.16 jog speed through the axis's RATIO and unit scale. With a
// gimbal spindle X, Y and Z are jogged together along the tool axis.
#include "executive/jog_selection.h"

#include <cctype>
#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_away.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/supervision.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#include "offsets/pocket_table.h"
#include "pages/manual_jog.h"
#include "program/program_view.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

// Turns an axis letter and a step into the words that drive a jog. select_jog_axis forces the mode
// and passes controller-axis letters to start_axis_jog, which sets jog_axis, applies the refusals
// and works out the speed; auxiliary axes bypass it and leave their letter in aux_jog_letter.
// set_axis_jog_state writes the state words separately, so set_jog_step can re-enter
// start_axis_jog with a blank and have the axis found from them. The selector readers decode the
// remote handle, and the jog-away mode polls them while jogging. The warm-up window and the tool
// entry stand apart from this path.
char last_jog_letter;
int16_t handle_jog_word;
uint8_t handle_axis_override;
int32_t controller_jog_word;
// 1 once V has been selected on a gimbal spindle. It counts in jog_state_sum, and any letter but V
// given to select_jog_axis clears it.
int16_t vector_jog_active;
// Letter of an axis jogged by the auxiliary path, 0 when the controller jogs it. select_jog_axis
// zeroes it before deciding by letter, so an old letter does not outlive a new selection.
int16_t aux_jog_letter;
int16_t jog_speed_word;
char jog_axis_selector_letter;
int16_t remote_selector_active;
// Bytes 0 and 6 carry the axis code and byte 6 also the step code. The reset value 0xFF decodes as
// no axis and no step.
uint8_t handle_selector_bytes[8];
int16_t tool_axis_jog_flag;
double tool_axis_jog_vector[3];
int32_t tool_axis_jog_remainder[3];
// Shared with the jog-away mode, which saves and zeroes the X, Y and Z entries on a hold and puts
// them back for the return.
int32_t axis_jog_increment[10];

namespace {

window_rec warmup_window;  // the cold-machine warning

void say(int16_t message) { show_message(get_message_text(message), -1); }

// Axis slot of a jog letter (X Y Z A B - U V W T), -1 for any other letter.
int16_t letter_axis(int16_t letter) {
  switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'A': return 3;
    case 'B': return 4;
    case 'U': return 6;
    case 'V': return 7;
    case 'W': return 8;
    case 'T': return 9;
    default: return -1;
  }
}
// Indexed by axis slot. C holds slot 5 so that U to T line up with slots 6 to 9, although
// letter_axis does not give that slot out.
constexpr char axis_letters[10] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W', 'T'};

bool board2() { return second_board_present.load() != 0; }
// Outside a mill build the type and the drive kind are both 0. That matches no side-mount or
// carousel type, but the shuttle check for Z in set_axis_jog_state still applies, because it
// excludes type 7, drive kind 1 and the side mounts and lets 0 through.
int16_t changer_type() {
  if constexpr (is_mill) return tool_changer_type();
  return 0;
}
int16_t changer_drive_kind() {
  if constexpr (is_mill) return tc_class;
  return 0;
}
bool side_mount_type(int16_t type) { return type == 5 || type == 6 || type == 10; }
// The carousel rides on B without the second board: type 3, or types 6, 7, 10.
bool carousel_on_b(int16_t type) { return type == 3 || type == 6 || type == 7 || type == 10; }
bool gimbal_spindle() { return (common_switch_3() & CS3_GIMBAL_SPINDLE) != 0; }
bool debug_mode_on() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
// The tool changer stands at its origin: input 1 off and input 2 on.
bool changer_home() { return !read_input(INPUT_TOOL_CHANGER_IN) && read_input(INPUT_TOOL_CHANGER_OUT); }
bool arm_at_origin() { return (input_word_2.load() & 0x4) != 0; }

// One axis on the handle gives 1; a gimbal vector jog gives 1 + 1 + 1 for X, Y, Z plus 1 for
// vector_jog_active, so 4. set_jog_step tests for these two sums; a key jog adds 9 and matches
// neither.
int16_t jog_state_sum() {
  int16_t s = vector_jog_active;
  for (int16_t a = 0; a < 10; ++a) s = int16_t(s + axis_jog_states[a]);
  return s;
}
bool xyz_vector_selected() {
  return axis_jog_states[0] == 1 && axis_jog_states[1] == 1 && axis_jog_states[2] == 1 && vector_jog_active == 1;
}

// The store of one axis after its DISABLED and availability refusals.
void store_state(int16_t axis, int16_t state) {
  // A refused store leaves the axis's earlier state word as it was.
  if (axis_disabled(axis) || axis_unavailable(axis)) {
    say(MESSAGE_DISABLED_AXIS);
    return;
  }
  axis_jog_states[axis] = state;
}

// X and Y of side-mount changers: the arm must stand at its origin.
bool arm_refuses(int16_t spare2_bit_axis) {
  if (!side_mount_type(changer_type())) return false;
  // For X and Y the arm rule counts only when bit 0x8 of the axis's parameter is set. Z passes -1,
  // which skips this test, so the rule holds for Z on every side-mount type.
  if (spare2_bit_axis >= 0 && !(get_axis_parameter(KIND_SPARE_2, spare2_bit_axis) & 0x8)) return false;
  if (arm_at_origin() || debug_mode_on()) return false;
  say(MESSAGE_ARM_NOT_AT_ORGN);
  return true;
}

// Refusals of a jog axis 0-4 or 6-9 that jogs on the controller.
bool refuse_jog_axis(int16_t axis) {
  // A locked A or B would otherwise be refused as unavailable; here the lock alone does not stop
  // it, whereas set_axis_jog_state does refuse a locked rotary axis. A disabled axis also gets
  // past the first test when an auxiliary axis number is set.
  const bool locked_rotary = (axis == 3 || axis == 4) && is_rotary_axis_locked(axis);
  if ((axis_disabled(axis) && get_setting(SETTING_AUX_AXIS_NUMBER) < 1) ||
      (axis_unavailable(axis) && !locked_rotary)) {
    say(MESSAGE_DISABLED_AXIS);
    jog_axis = -1;
    return true;
  }
  // -1 means the axis has been zeroed. The setting waives this refusal, and start_axis_jog then
  // limits the step to 10 instead.
  if (axis_zeroed[axis].load() != -1 && get_setting(SETTING_JOG_WITHOUT_ZERO) == 0) {
    char line[40];
    format_string(line, "%s %c", get_message_text(MESSAGE_NO_ZERO), axis_letters[axis]);
    show_message(line, -1);
    jog_axis = -1;
    // An A or B selection keeps the other rotary axis's word.
    for (int16_t a = 0; a < 10; ++a) {
      if ((axis == 3 && a == 4) || (axis == 4 && a == 3)) continue;
      axis_jog_states[a] = 0;
    }
    stop_manual_motion();
    return true;
  }
  return false;
}

// The tool-axis jog of a gimbal spindle: X, Y and Z along the tilted spindle.
void start_tool_axis_jog() {
  // All five axes are checked before anything moves, since the direction comes from the A and B
  // positions and the motion is in X, Y and Z. A refusal sets jog_axis to -1 so that no axis stays
  // selected.
  for (int16_t axis = 0; axis < 5; ++axis) {
    if ((axis_disabled(axis) && get_setting(SETTING_AUX_AXIS_NUMBER) < 1) || axis_unavailable(axis)) {
      say(MESSAGE_DISABLED_AXIS);
      jog_axis = -1;
      return;
    }
    // Unlike refuse_jog_axis, this does not consult the setting that allows jogging without zero:
    // an axis that is not zeroed ends the vector jog.
    if (axis_zeroed[axis].load() != -1) {
      char line[40];
      format_string(line, "%s%c", get_message_text(MESSAGE_NO_ZERO), axis_letters[axis]);
      show_message(line, -1);
      jog_axis = -1;
      clear_axis_jog_states();
      return;
    }
  }
  if (!vector_jog_active) tool_axis_jog_flag = 1;
  if (jog_rate > 10) jog_rate = 10;
  double tilt[3];
  // Slot 4 (B) is passed before slot 3 (A); swapping them would tilt the vector the wrong way.
  compute_tilt_vector(counts_to_units(axis_position_regs[4][0].load(), 4),
                      counts_to_units(axis_position_regs[3][0].load(), 3), tilt);
  for (int i = 0; i < 3; ++i) {
    // The vector is the negated tilt times the step, and the remainder is what is left of it,
    // scaled, after whole millions. With a tilt component of 0.125 and step 10 the vector is
    // -1.25, scaled -1250000, remainder -250000. Step 1 gives -0.125, but its tenfold larger scale
    // leads to the same -250000. The remainder keeps the sign, as % truncates toward zero.
    tool_axis_jog_vector[i] = -tilt[i] * jog_rate;
    const double scaled = tool_axis_jog_vector[i] * (jog_rate == 1 ? 10000000.0 : 1000000.0);
    tool_axis_jog_remainder[i] = int32_t(int64_t(scaled) % 1000000);
  }
  // The top byte of the word is 0xFF just while the jog states are being cleared, then goes back
  // to 0; the lower 24 bits are kept throughout. With an alarm neither the word nor the states are
  // touched.
  if (refuse_if_alarm(2) == 0) {
    controller_jog_word = int32_t((uint32_t(controller_jog_word) & 0x00FFFFFFu) | 0xFF000000u);
    clear_axis_jog_states();
    controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
  }
}

}  // namespace

// --- jog selection ---

int16_t set_axis_jog_state(int16_t letter, int16_t state) {
  // A non-zero inhibit mask brings the step down to 1 before the letter is looked at, so this
  // happens even if the axis is then refused. The result is 0 on every path; a caller cannot tell
  // a refusal from it.
  if (update_machine_inhibit_mask(12, 0, 0) != 0) set_jog_step(1);
  const int16_t type = changer_type();
  switch (letter) {
    case 'X':
      if (arm_refuses(0)) return 0;
      store_state(0, state);  // a type 7 changer takes X's state through its own setter
      return 0;
    case 'Y':
      // The shuttle blocks Y on drive kind 1 and Z on the other kinds, apart from type 7 and the
      // side mounts, which have the arm check instead.
      if (!changer_home() && changer_drive_kind() == 1 && type != 7) {
        say(MESSAGE_SHUTTLE_IN);
        return 0;
      }
      if (arm_refuses(1)) return 0;
      store_state(1, state);
      return 0;
    case 'Z':
      if (type != 7 && !changer_home() && changer_drive_kind() != 1 && !side_mount_type(type)) {
        say(MESSAGE_SHUTTLE_IN);
        return 0;
      }
      if (arm_refuses(-1)) return 0;
      store_state(2, state);
      return 0;
    case 'A':
    case 'B': {
      const int16_t axis = letter == 'A' ? 3 : 4;
      if (is_rotary_axis_locked(axis)) {
        say(MESSAGE_DISABLED_AXIS);
        return 0;
      }
      store_state(axis, state);
      return 0;
    }
    case 'V':
      // Each of the three calls runs its own axis's refusals. xyz_vector_selected recognises the
      // vector jog only if all three words and vector_jog_active are 1.
      if (gimbal_spindle()) {
        set_axis_jog_state('X', state);
        set_axis_jog_state('Y', state);
        set_axis_jog_state('Z', state);
        vector_jog_active = 1;
      } else if (board2()) {
        if (axis_disabled(7) && servo_channel_count > 1) return 0;  // the auxiliary channel has it
        store_state(7, state);
      }
      return 0;
    case 'U':
    case 'W': {
      const int16_t axis = letter_axis(letter);
      // A missing board or a disabled axis is passed over without a message here, unlike the X, Y
      // and Z refusals.
      if (board2() && !axis_disabled(axis)) store_state(axis, state);
      return 0;
    }
    case 'T':
      // T has its own slot 9 with the second board; without it the carousel types jog it through
      // B's slot 4, and other types store nothing.
      if (board2()) store_state(9, state);
      else if (carousel_on_b(type)) store_state(4, state);
      return 0;
    default:
      say(MESSAGE_INVALID_AXIS);
      return 0;
  }
}

int16_t start_axis_jog(int16_t letter) {
  // 1. The jog limits; a new letter ends a key's locked jog.
  update_manual_jog_limits();
  // A blank means "same axis, new step", so it neither releases the key lock nor replaces the
  // remembered letter.
  if (letter != ' ' && letter != last_jog_letter) {
    for (int16_t a = 0; a < 5; ++a)
      if (axis_jog_states[a] == JOG_STATE_KEY) jog_lock = 0;
    last_jog_letter = char(letter);
  }
  // 2. The jog axis by letter.
  const int16_t type = changer_type();
  switch (letter) {
    case 'X': jog_axis = 0; break;
    case 'Y': jog_axis = 1; break;
    case 'Z': jog_axis = 2; break;
    case 'A': jog_axis = 3; break;
    case 'B': jog_axis = 4; break;
    case 'U':
      if (board2() && !axis_disabled(6)) jog_axis = 6;
      break;
    case 'V':
      if (gimbal_spindle()) jog_axis = JOG_AXIS_TOOL_AXIS;
      else if (board2() && !axis_disabled(7)) jog_axis = 7;
      break;
    case 'W':
      if (board2() && !axis_disabled(8)) jog_axis = 8;
      break;
    case 'T':
      if (board2()) jog_axis = 9;
      else if (carousel_on_b(type)) jog_axis = 4;
      break;
    case JOG_LETTER_NONE:
      say(MESSAGE_DISABLED_AXIS);
      jog_axis = -1;
      return 0;
    default:
      // Reached with the blank from set_jog_step: the axis is found from the state words, the
      // first one in handle state winning in slot order. If none is, as in a key jog, jog_axis
      // stays and the new step applies to the axis already chosen.
      if (xyz_vector_selected()) {
        jog_axis = JOG_AXIS_TOOL_AXIS;
      } else {
        static constexpr int16_t order[9] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
        for (int16_t axis : order) {
          if (axis > 5 && !board2()) break;
          if (axis_jog_states[axis] == JOG_STATE_HANDLE) {
            jog_axis = axis;
            break;
          }
        }
      }
      break;
  }
  // 3-4. A controller axis: its refusals, then the jog speed.
  if ((jog_axis >= 0 && jog_axis <= 4) || (jog_axis >= 6 && jog_axis <= 9)) {
    const int16_t axis = jog_axis;
    if (refuse_jog_axis(axis)) return 0;
    // A single-axis jog ends a vector selection; left set, the words would make the next blank
    // call choose the tool axis again.
    if (xyz_vector_selected()) clear_axis_jog_states();
    // Reached unzeroed only when the setting allows it, and then at step 10 at most.
    if (jog_rate > 10 && axis_zeroed[axis].load() != -1) jog_rate = 10;
    jog_speed_word = jog_rate;
    // The step goes to 16.16 first, then through ratio over scale, then the feed override. Step
    // 100 is 6553600; with ratio equal to scale and an override of 50 the result is 3276800, which
    // is 50 in 16.16.
    jog_rate_counts = mul_div(mul_div(int32_t(jog_rate) << 16, get_axis_parameter(KIND_RATIO, axis),
                                      axis_unit_scale[axis]),
                              feed_override, 100);
    return 0;
  }
  // 5. The tool-axis jog.
  if (jog_axis == JOG_AXIS_TOOL_AXIS && gimbal_spindle()) start_tool_axis_jog();
  return 0;
}

void select_jog_axis(int16_t letter, int16_t mode, int16_t flag) {
  // 1. The mode, forced.
  jog_lock = 0;
  // Kept because the forced change may leave the mode as it was; the targets below are rewritten
  // only when it really differs.
  const int32_t mode_before = operating_mode;
  set_operating_mode(mode, MODE_REASON_FORCED);
  if (feed_override > 999) feed_override = 999;
  // 2. A held run is let go of its hold words unless the V jog runs.
  if (!vector_jog_active && execution_state.load() == 1) hold_request.store(0);
  // 3. The jog targets follow the positions after a mode change.
  if (!advanced_jog_on() && refuse_if_alarm(mode) == 0 && mode_before != operating_mode) {
    for (int16_t axis = 0; axis < 10 && axis < axis_target_count; ++axis) {
      // Slot 5 is left out, as are slots above it that have no second board or are disabled.
      if (axis == 5) continue;
      if (axis > 5 && (!board2() || axis_disabled(axis))) continue;
      axis_target_counts[axis] = axis_position_regs[axis][0].load();
    }
  }
  // 4. MAP 4TH AXIS: "A1" is A and "A2" is B.
  if ((common_switch_4() & CS4_MAP_4TH_AXIS) && input_line_length == 2 && toupper(input_line[0]) == 'A') {
    // Setting the letter is what lets a two-character line through the next test, which otherwise
    // accepts a line of length 1 only.
    if (input_line[1] == '1') letter = 'A';
    if (input_line[1] == '2') letter = 'B';
  }
  // 5. A letter given or typed.
  if (input_line_length == 1 || letter != 0) {
    // With letter 0 the typed character is used; with letter 0 and a line of any other length only
    // the mode changes. The input line is cleared at the end even when the letter came as an
    // argument.
    handle_scroll_reference = jog_handle_count.load();
    aux_jog_letter = 0;
    if (letter == 0) letter = int16_t(toupper(static_cast<unsigned char>(input_line[0])));
    // With the swap, C jogs slot A and A itself gets the disabled-axis message. The A1 mapping has
    // already run, so A1 is refused as well.
    if (common_switch_3() & CS3_SWAP_A_C) {
      if (letter == 'A') letter = JOG_LETTER_NONE;
      else if (letter == 'C') letter = 'A';
    }
    // V keeps the states because the X, Y and Z words together with vector_jog_active are
    // themselves the vector selection.
    if (letter != 'V') {
      for (int16_t a = 0; a < 5; ++a) axis_jog_states[a] = 0;
      vector_jog_active = 0;
    }
    // 6. By letter.
    const int16_t type = changer_type();
    switch (letter) {
      case 'A': case 'B': case 'X': case 'Y': case 'Z':
        start_axis_jog(letter);
        break;
      case 'C':
        if (get_setting(SETTING_AUX_AXIS_NUMBER)) {
          jog_axis = JOG_AXIS_AUX_C;
          aux_jog_letter = 'C';
        } else {
          say(MESSAGE_DISABLED_AXIS);
        }
        break;
      case 'T':
        if (board2() || carousel_on_b(type)) start_axis_jog('T');
        else start_axis_jog(JOG_LETTER_NONE);
        break;
      case 'U': case 'V': case 'W': {
        const int16_t axis = letter_axis(letter);
        // U and V go to the auxiliary path when the second board is missing or their slot is
        // disabled; W does so only on a type 2 changer without the board. U without the board, for
        // example, sets jog_axis to 6 and aux_jog_letter to U, and start_axis_jog with its
        // refusals and speed calculation is not run.
        const bool aux_path = (!board2() || axis_disabled(axis)) && (letter != 'W' || (type == 2 && !board2()));
        if ((letter == 'V' && gimbal_spindle()) || !aux_path) {
          start_axis_jog(letter);
        } else {
          jog_axis = axis;
          aux_jog_letter = letter;
        }
        break;
      }
      default:
        start_axis_jog(JOG_LETTER_NONE);
        break;
    }
    clear_input_line();
  }
  (void)flag;  // the page step of the jog page follows its own flag
}

void set_jog_step(int16_t step) {
  const int16_t s = jog_state_sum();
  if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG || s == 1 || s == 4) {
    // The vector jog is held to 10: step 100 with a state sum of 4 becomes 10, while with a sum of
    // 1 it stays 100.
    jog_rate = step > 10 && s == 4 ? int16_t(10) : step;
    start_axis_jog(' ');
    return;
  }
  if (operating_mode != MODE_MEM && operating_mode != MODE_MDI) {
    say(MESSAGE_WRONG_MODE);
  } else if (dryrun_override) {
    // In MEM and MDI the step serves the dry run, so it is stored directly and no jog axis is
    // started.
    jog_rate = step;
    jog_speed_word = step;
    set_handle_controlled_rates();
  } else {
    say(MESSAGE_NOT_IN_DRYRUN);
  }
}

int16_t get_jog_axis_selector() {
  // Manual motion reads as no axis, which also makes get_jog_step_selector return 0.
  if (manual_motion_active) return 0;
  const int16_t remote = get_remote_jog_axis();
  if (remote) {
    remote_selector_active = -1;
    jog_axis_selector_letter = char(remote);
    return remote;
  }
  // The mask keeps bits 0 and 1 of byte 6, moved to 8 and 9, and bits 5 and 7 of byte 0; byte 6's
  // step bits fall outside it. Byte 6 = 0x03 with byte 0 = 0x80 gives 0x380, which is X. All four
  // bits set means no axis, and then the last letter and the active flag are left alone.
  const int16_t bits = int16_t(((handle_selector_bytes[6] << 8) | handle_selector_bytes[0]) & 0x3A0);
  if (bits == 0x3A0) return 0;
  remote_selector_active = -1;
  const bool zelk_handle = (common_switch_3() & CS3_ZELK_REMOTE_JOG_HDL) != 0;
  char letter = 0;
  switch (bits) {
    case 0x0A0: letter = 'C'; break;
    // Code 0x1A0 is B unless the handle switch is on or fourth_axis_select is 3. With the switch
    // on it is A, and B moves to 0x300, a code that otherwise selects nothing.
    case 0x1A0: letter = zelk_handle || fourth_axis_select == 3 ? 'A' : 'B'; break;
    case 0x280: letter = 'V'; break;
    case 0x2A0: letter = 'Z'; break;
    case 0x300: letter = zelk_handle ? 'B' : 0; break;
    case 0x320: letter = 'Y'; break;
    case 0x380: letter = 'X'; break;
    default: letter = 0; break;
  }
  jog_axis_selector_letter = letter;
  return letter;
}

int16_t get_jog_step_selector() {
  if (get_jog_axis_selector() == 0) return 0;
  // Jogging away happens inside a held program, so state 1 is let through along with the dry run;
  // without it the handle could not change the step there.
  if ((is_machine_in_motion() || dnc_state == 1) && !dryrun_override && jog_away_state != 1) {
    say(MESSAGE_WAIT_OR_RESET);
    return 0;
  }
  const int16_t remote = get_remote_jog_step();
  if (remote) return remote;
  // Bits 2 and 3 of byte 6: 0x04 is step 1, 0x08 is step 10 and 0x0C is none. With both clear the
  // step is 100, cut to 1 while the axes still need zeroing or to 10 on an inhibited mill.
  switch ((handle_selector_bytes[6] >> 2) & 3) {
    case 1: return 1;
    case 2: return 10;
    case 3: return 0;
    default:
      if (require_axes_zeroed()) return 1;
      if constexpr (is_mill)
        if (is_machine_inhibited()) return 10;
      return 100;
  }
}

// Clears the direction and increment words only; jog_axis and the axis jog states are left to the
// caller.
int16_t stop_manual_motion() {
  for (auto& s : jog_direction_states) s = 0;
  for (auto& w : axis_jog_increment) w = 0;
  return 0;
}

// --- warm-up warning and tool entry ---

window_rec* draw_warmup_warning() {
  window_rec* w = &warmup_window;
  create_window(w, "", 0, 0, 312, 284, 400, 200);
  set_window_highlight(w, debug_mode_on() ? 112 : 0, 255);
  set_window_opaque_text(w, 1);
  draw_window(w, -1);
  for (int16_t i = 0; i < 5; ++i)
    draw_window_field_text(w, 10, int16_t(20 + 15 * i), get_setup_page_text(int16_t(SETUP_WARMUP_WARNING + i)), 380,
                           FIELD_CENTRE);
  return w;
}

void show_warmup_warning() {
  window_rec* w = draw_warmup_warning();
  // Blocks until KCANCEL and drops other keys; waiting through the serviced call is what reads
  // them.
  for (;;) {
    const int16_t key = wait_key_serviced();
    if (key == KCANCEL) break;
  }
  draw_window(w, 0);
  w->created = 0;
  invalidate_program_view();
  mark_page_for_redraw(-1);
}

int16_t parse_tool_entry() {
  // Returns the number and clears the line on success. On -1 (wrong form) or -2 (out of range) a
  // message is shown and the line stays for correction. Since 0 is refused as a number, a result
  // of 0 means an empty line.
  const int16_t n = input_line_length;
  const int16_t type = changer_type();
  const bool pocket_allowed = type == 5 || type == 6 || type == 7 || type == 8 || type == 10 ||
                              (common_switch_4() & CS4_EXTRA_LARGE_TOOLS);
  int16_t result = 0;
  if (n == 0) return 0;
  const char first = char(toupper(static_cast<unsigned char>(input_line[0])));
  int32_t number = 0;
  // At most three digits may follow the letter, so the number stays below 1000 and fits the
  // int16_t result. T12 runs 0, 1, 12.
  if (n == 1 || n > 4 || !(first == 'T' || (first == 'P' && pocket_allowed))) {
    result = -1;
  } else {
    for (int16_t i = 1; i < n && result == 0; ++i) {
      if (!isdigit(static_cast<unsigned char>(input_line[i]))) result = -1;
      else number = number * 10 + (input_line[i] - '0');
    }
  }
  // For P the table size is tested before pocket_flags is indexed, so the order of the conditions
  // matters; a pocket flagged '-' is refused too. For T the listed changer types accept up to 200,
  // the others up to the number of tools, even where the extra-large-tools switch is what allows
  // P.
  if (result == 0) {
    // Sound form: a one-digit number gets the same upper limit as a longer one.
    if (number == 0) result = -2;
    else if (first == 'P')
      result = (number > number_of_tools() || number >= pocket_table_size || pocket_flags[number] == '-')
                   ? int16_t(-2) : int16_t(0);
    else if (number > (type == 5 || type == 6 || type == 7 || type == 8 || type == 10 ? 200 : number_of_tools()))
      result = -2;
  }
  if (result == -1) {
    char line[40];
    format_string(line, "%s%s", pocket_allowed ? "PNNN/TNNN " : "TNNN ", get_message_text(MESSAGE_REQUIRED));
    show_message(line, -1);
    return -1;
  }
  if (result == -2) {
    say(MESSAGE_INVALID_NUMBER);
    return -2;
  }
  clear_input_line();
  return int16_t(number);
}

void reset_jog_selection_words() {
  last_jog_letter = 0;
  handle_jog_word = 0;
  handle_axis_override = 0;
  controller_jog_word = 0;
  vector_jog_active = 0;
  aux_jog_letter = 0;
  jog_speed_word = 0;
  jog_axis_selector_letter = 0;
  remote_selector_active = 0;
  // 0xFF rather than 0: with both step bits clear, zero would stand for the largest step, while
  // all ones select nothing.
  for (auto& b : handle_selector_bytes) b = 0xFF;
  tool_axis_jog_flag = 0;
  for (auto& v : tool_axis_jog_vector) v = 0;
  for (auto& r : tool_axis_jog_remainder) r = 0;
  for (auto& i : axis_jog_increment) i = 0;
  warmup_window = {};
}
