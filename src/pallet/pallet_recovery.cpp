// The pallet changer's recovery (changer types 3, 4 and 5). After an
// interrupted pallet change the recovery key opens the RECOVERY display with
// page 123: the machine is slowed to 25 % rapid and switched to ZERO RET, and
// the page offers the choice between the tool-changer and the pallet-changer
// restore, the lift frame's manual recovery panel with its keys, or the
// rotary changer's auto-recovery. The page redraws only when its snapshot of
// the changer's switches and state words changes. Its key function only
// records the key; run_pallet_recovery_keys acts on it once per pass while
// the page is up. Leaving puts back the mode, display and rapid override.
// CNC thread.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/pallet_restore.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Drives the recovery page as a small state machine held in pallet_recovery_state: 0 offers the
// choice, 1 starts the tool-changer restore, 2 and above work the pallet changer, -1 asks for
// alarms to be cleared, and -3 leaves. Keys arrive through record_pallet_recovery_key, wait in one
// word, and are consumed by run_pallet_recovery_keys, which changes the state or queues a step.
// The drawing takes a fresh snapshot, compares it with the one last drawn, and for some states
// also acts, by planting a key, starting the restore or leaving. enter_pallet_recovery must come
// before leave_pallet_recovery, since leaving restores what entering saved.
int16_t pallet_recovery_state;
int16_t pallet_recovery_key;
int16_t pallet_recovery_message;
// Window stage: 0 forces a new window, 1 means the RECOVERY title is up, 2 the PALLET CHANGER
// RECOVERY title.
int16_t recovery_page_drawn;
int16_t pallet_recovery_snapshot[pallet_recovery_snapshot_size];

namespace {

// Prompt texts of the page.
constexpr int16_t PROMPT_ALARMS_FIRST = 30;            // 30-36: the lines asking to clear the alarms
constexpr int16_t PROMPT_ALARMS_LAST = 36;
constexpr int16_t PROMPT_PALLET_ROT = 212;             // "Pallet Rot:", then U/D, clamp and Z (213-215)
constexpr int16_t PROMPT_KEY_LIFT = 227;               // "UP = Lift Pallet"
constexpr int16_t PROMPT_KEY_ROTATE_HOME = 228;        // "END = Rotate Pallet Home"
constexpr int16_t PROMPT_KEY_LOWER = 229;              // "DOWN = Lower Pallet"
constexpr int16_t PROMPT_KEY_TO_HOME = 230;            // "HOME = Pal to Home (z axis)"
constexpr int16_t PROMPT_KEY_UNCLAMP = 231;            // "PAGE UP = Unclamp Pallet"
constexpr int16_t PROMPT_KEY_CLAMP = 232;              // "PAGE DOWN = Clamp Pallet"
constexpr int16_t PROMPT_NEXT_STEP = 233;              // "PRESS Y KEY FOR NEXT STEP TO RESTORE PALLET CHANGER"
constexpr int16_t PROMPT_AXES_NOT_ZEROED = 265;        // "WARNING: AXES NOT ZEROED, ..."
constexpr int16_t PROMPT_DEBUG_RESTRICTIONS_OFF = 266;
constexpr int16_t PROMPT_RESTORE_COMPLETE = 267;       // "PALLET CHANGER RESTORE IS COMPLETE-F2 TO EXIT"
constexpr int16_t PROMPT_AUTO_RECOVERY = 303;          // "PALLET CHANGER AUTO-RECOVERY"
constexpr int16_t PROMPT_AUTO_RESTORE_F1 = 304;
constexpr int16_t PROMPT_AUTO_EXIT_F2 = 305;
constexpr int16_t SETUP_MANUAL_RECOVERY = 85;          // "MANUAL RECOVERY"
constexpr int16_t SETUP_KEY_INDEX = 96;                // "KEY INDEX"

constexpr int16_t AXIS_Z = 2, AXIS_A = 3;
constexpr int32_t z_home_counts = 499;
constexpr int16_t recovery_rapid_percent = 25;
constexpr int16_t PALLET_STEP_CLAMP = 2300, PALLET_STEP_UNCLAMP = 2400;
constexpr uint8_t body_colour = 192, body_background = 255;
constexpr uint8_t complete_colour = 39, warning_colour = 71, message_colour = 23;
constexpr int16_t debug_frame_colour = 112;

// Snapshot indices.
enum : int16_t {
  // These indices are shared by the snapshot taker, the drawing and the Y key, so a new entry has
  // to be added in all the places that use it. The last index is 35, so the array must hold at
  // least 36 words. Some entries, such as S_IN35 and S_IN22, are not printed, but a change in them
  // still causes a redraw.
  S_FRAME_UP = 0, S_FRAME_DOWN = 1, S_UNCLAMPED = 2, S_CLAMPED = 3, S_IN35 = 4, S_STATION_LOCKED = 5, S_IN22 = 6,
  S_LIFTER_UP = 7, S_LIFTER_DOWN = 8, S_OUT_PAL_UP = 9, S_OUT_PAL_DOWN = 10, S_OUT_UNCLAMP = 11, S_OUT_AIR = 12,
  S_OUT_LIFTER = 13, S_PC_STATE = 14, S_ALARM_STATE = 15, S_CURRENT = 16, S_INCOMPLETE = 17, S_ALARM = 18,
  S_STATION = 19, S_ROT_STATUS = 20, S_FRAME_STATUS = 21, S_CLAMP_STATUS = 22, S_Z_STATUS = 23, S_ROT_PROMPT = 24,
  S_FRAME_PROMPT = 25, S_CLAMP_PROMPT = 26, S_Z_PROMPT = 27, S_Z_ZEROED = 28, S_A_ZEROED = 29,
  S_PALLET_ZEROED = 30, S_SLIDE_ZEROED = 31, S_DOWN = 32, S_IS_CLAMPED = 33, S_CLAMP_TEST = 34, S_STATE = 35
};

// Copy of the snapshot at the last drawing. It is kept apart from pallet_recovery_snapshot because
// the Y key refreshes that one between drawings, and the change must still be noticed here.
int16_t drawn_snapshot[pallet_recovery_snapshot_size];
int16_t recovery_redraw;     // 1: the next drawing is a full one
int16_t recovery_key_flag;   // 1 after the page saw a key

// Inputs above 32 are in the second bank, numbered from 1 again: input 33 is read as number 1 of
// bank 2, while 32 still comes from the first bank.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
// The value -1 marks a zeroed axis. An axis number outside 0 to 9 counts as not zeroed, which also
// keeps the array index in range.
bool zeroed(int16_t axis) { return axis >= 0 && axis <= 9 && axis_zeroed[axis].load() == -1; }
bool lift_frame() { return is_lift_frame_pallet_changer() != 0; }
bool device_step_active() { return controller_device_command.load(std::memory_order_relaxed) != 0; }
int32_t position(int16_t axis) {
  return axis >= 0 && axis <= 9 ? axis_position_regs[axis][1].load(std::memory_order_relaxed) : 0;
}

// The frame at station 1 or 2, down and clamped, the pallet axis zeroed.
bool restore_complete(const int16_t* s) {
  // A nonzero clamp switch test is accepted in place of the clamped input. With both clamp inputs
  // on, that is the case the status line shows as "NO PALET", so the restore can complete there
  // too.
  return s[S_PALLET_ZEROED] && s[S_DOWN] && (s[S_IS_CLAMPED] || s[S_CLAMP_TEST]) &&
         (s[S_ROT_STATUS] == 1 || s[S_ROT_STATUS] == 2);
}

void text(const char* t, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  print_text_field(t, width, col, row, attr, 0);
}
void prompt(int16_t n, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  text(get_prompt_text(n), width, col, row, attr);
}

// A column row of the panel: a switch or output " 1  "/" 0  ", or a state word.
void bit_row(int16_t label, int16_t on, int16_t col, int16_t row) {
  prompt(label, 14, col, row);
  // The value occupies columns col + 16 to col + 19. For the inputs column at 2 that is 18 to 21,
  // which ends just before the outputs column at 22.
  print_text_field(on ? " 1  " : " 0  ", 4, int16_t(col + 16), row, 0, 1);
}
void state_row(int16_t label, int32_t value, int16_t col, int16_t row) {
  char t[16];
  // One space and a right-aligned number of at least five places fill the six-character field, so
  // the value ends in the same relative column, col + 19, as the switch rows.
  format_string(t, " %5ld", value);
  prompt(label, 14, col, row);
  print_text_field(t, 6, int16_t(col + 14), row, 0, 1);
}

// The three columns of the I/O panel, from the snapshot.
void draw_recovery_columns(const int16_t* s) {
  const bool pool = pallet_pool_present() > 0;
  const int16_t inputs = 2, outputs = 22, states = 54;
  prompt(PROMPT_PC_INPUTS, 18, inputs, 3, 1);
  bit_row(235, s[S_FRAME_UP], inputs, 4);
  bit_row(236, s[S_FRAME_DOWN], inputs, 5);
  bit_row(237, s[S_UNCLAMPED], inputs, 6);
  bit_row(238, s[S_CLAMPED], inputs, 7);
  bit_row(240, s[S_STATION_LOCKED], inputs, 8);
  // The lifter rows appear only with a pallet pool. Without one, the last input row is 8 and the
  // last output row is 7.
  if (pool) {
    bit_row(241, s[S_LIFTER_UP], inputs, 9);
    bit_row(353, s[S_LIFTER_DOWN], inputs, 10);
  }
  prompt(PROMPT_PC_OUTPUTS, 18, outputs, 3, 1);
  bit_row(243, s[S_OUT_PAL_UP], outputs, 4);
  bit_row(244, s[S_OUT_PAL_DOWN], outputs, 5);
  bit_row(245, s[S_OUT_UNCLAMP], outputs, 6);
  bit_row(246, s[S_OUT_AIR], outputs, 7);
  if (pool) bit_row(241, s[S_OUT_LIFTER], outputs, 8);
  prompt(PROMPT_PC_STATES, 20, states, 3, 1);
  // The first two state words are printed from the live variables. Their snapshot copies,
  // S_PC_STATE and S_ALARM_STATE, are what make the page redraw when they change.
  state_row(248, pallet_changer_state, states, 4);
  state_row(249, pallet_changer_alarm_state, states, 5);
  state_row(250, s[S_CURRENT], states, 6);
  state_row(251, s[S_INCOMPLETE], states, 7);
  state_row(252, s[S_ALARM], states, 8);
}

// The lift frame's manual recovery: the status lines, the key index, the
// completion line, the zero warning and the message row.
void draw_manual_recovery(const int16_t* s) {
  draw_recovery_columns(s);
  if (pallet_recovery_state >= 2) {
    constexpr int16_t status_col = 12, keys_col = 34, heading_row = 12;
    text(get_setup_page_text(SETUP_MANUAL_RECOVERY), 20, status_col, heading_row);
    // The order here must match the four labels that start at PROMPT_PALLET_ROT, because the loop
    // derives the label from the index: 212 rotation, 213 frame, 214 clamp, 215 Z, on rows 14 to
    // 17.
    const int16_t status_prompts[4] = {s[S_ROT_PROMPT], s[S_FRAME_PROMPT], s[S_CLAMP_PROMPT], s[S_Z_PROMPT]};
    for (int16_t i = 0; i < 4; ++i) {
      const int16_t row = int16_t(heading_row + 2 + i);
      prompt(int16_t(PROMPT_PALLET_ROT + i), 11, status_col, row);
      const char* status = "";
      // A prompt number of 0 means there is no prompt text for the state. For Z not zeroed the
      // no-zero message stands in; for a frame between its end positions no status text is chosen.
      if (status_prompts[i] != 0)
        status = get_prompt_text(status_prompts[i]);
      else if (i == 3 && s[S_Z_STATUS] == 13)
        status = get_message_text(MESSAGE_NO_ZERO);
      text(status, 10, int16_t(status_col + 12), row);
    }
    text(get_setup_page_text(SETUP_KEY_INDEX), 20, keys_col, heading_row);
    const int16_t keys[6] = {PROMPT_KEY_LIFT, PROMPT_KEY_LOWER, PROMPT_KEY_UNCLAMP,
                             PROMPT_KEY_CLAMP, PROMPT_KEY_TO_HOME, PROMPT_KEY_ROTATE_HOME};
    for (int16_t i = 0; i < 6; ++i) prompt(keys[i], 30, keys_col, int16_t(heading_row + 2 + i));
  }
  set_contrast_colour(complete_colour);
  // Drawing the completion line also closes the pallet change. The snapshot just drawn may still
  // hold the old incomplete flag, in which case the next pass sees a difference and draws the page
  // once more.
  if (restore_complete(s)) {
    prompt(PROMPT_RESTORE_COMPLETE, 68, 6, 25, 1);
    pallet_change_incomplete = 0;
  } else {
    prompt(PROMPT_NEXT_STEP, 68, 6, 25, 1);
  }
  set_contrast_colour(warning_colour);
  // The zero warning has priority over the debug notice, so the notice appears only when Z, A and
  // the pallet axis are all zeroed.
  if (!(s[S_Z_ZEROED] && s[S_A_ZEROED] && s[S_PALLET_ZEROED]))
    prompt(PROMPT_AXES_NOT_ZEROED, 72, 2, 30, 1);
  else if (debug_display_mode == DEBUG_DISPLAY_MODE_ON)
    prompt(PROMPT_DEBUG_RESTRICTIONS_OFF, 72, 2, 30, 1);
  else
    text("", 72, 2, 30);
  set_contrast_colour(message_colour);
  const char* message = "";
  // The code -1 selects the no-zero message, a positive code is a prompt number, and 0 shows no
  // message.
  if (pallet_recovery_message == -1)
    message = get_message_text(MESSAGE_NO_ZERO);
  else if (pallet_recovery_message > 0)
    message = get_prompt_text(pallet_recovery_message);
  text(message, 70, 6, 26);
  // The message is good for one drawing: the next redraw, whatever causes it, no longer shows it.
  pallet_recovery_message = 0;
  set_contrast_colour(body_colour);
}

void draw_auto_recovery() {
  prompt(PROMPT_AUTO_RECOVERY, 28, 2, 13, 1);
  text("", 48, 30, 13);
  prompt(PROMPT_AUTO_RESTORE_F1, 74, 4, 15);
  prompt(PROMPT_AUTO_EXIT_F2, 74, 4, 17);
}

void create_page_window(screen_window_rec* rec, const char* title) {
  window_rec* win = &rec->window;
  create_window(win, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 243, win->x0, win->y0, desc_width(rec->desc),
                desc_height(rec->desc));
  set_window_opaque_text(win, 1);
}

// The zero return's pallet half: the pool slide out of the changer's way
// before the keys act (pool only, the machine not busy).
void clear_pool_slide() {
  // Nothing is queued while the machine is busy, so a key pressed then does not add a second slide
  // move.
  if (pallet_pool_present() <= 0 || is_machine_busy()) return;
  const int16_t slide = pool_slide_axis();
  if (slide < 0 || slide > 9) return;
  if (!zeroed(slide)) {
    // Homing comes before the position test because a position means nothing until the axis is
    // zeroed. The block takes a bit mask of axes: slide axis 4 gives 1 << 4, or 16.
    queue_home_axes_block(int32_t(1) << slide);
  } else if (position(slide) < par<PAR_POOL_CLEAR_POSITION>()) {
    request_pool_operation(1);
  }
}

// Performs one key for run_pallet_recovery_keys, which has already ruled out moving axes, a
// running device step, alarms and a machine that is not ready. The result is the prompt number for
// the message row, or 0 for no message; the caller stores it and asks for the redraw.
int16_t act_on_key(int16_t key) {
  const int16_t type = pallet_changer_type();
  switch (key) {
    case 'C':
    case 'c':
      // The open change is dropped only in debug mode, but the typed character is cleared from the
      // input line either way.
      if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) pallet_change_incomplete = 0;
      clear_input_line();
      return 0;
    case 'M':
    case 'm':
      pallet_changer_state = 0;
      clear_input_line();
      return 0;
    case 'Y':
    case 'y': {
      if (!lift_frame() || pallet_recovery_state != 2) return 0;
      // The page's snapshot may be older than the latest switch change, so the decision is made on
      // fresh readings.
      take_pallet_recovery_snapshot();
      const int16_t* s = pallet_recovery_snapshot;
      if (restore_complete(s)) {
        pallet_change_incomplete = 0;
        request_pallet_recovery_redraw();
        return 0;
      }
      // The first unmet condition names the next step, in the order rotate, lower, clamp. With the
      // frame between stations, up and unclamped, Y asks for the rotation; once that is done it
      // asks for lowering, then for clamping.
      if ((s[S_ROT_STATUS] != 1 && s[S_ROT_STATUS] != 2) || !s[S_PALLET_ZEROED]) return PROMPT_ROTATE_TO_PALLET_1;
      if (!s[S_DOWN]) return PROMPT_LOWER_PALLET;
      return PROMPT_CLAMP_PALLET;
    }
    case KUP:
      return lift_frame() ? pallet_restore_up_key() : int16_t(0);
    case KDOWN:
      return lift_frame() ? pallet_restore_down_key() : int16_t(0);
    case KHOME:
      return lift_frame() ? pallet_restore_home_key() : int16_t(0);
    case KEND:
      return lift_frame() ? pallet_restore_end_key() : int16_t(0);
    case KPUP:
      // Unclamping has no frame position test, unlike clamping below, which is refused with a
      // message while the frame is not down.
      if (lift_frame() && !device_step_active()) {
        queue_pallet_step_block(PALLET_STEP_UNCLAMP, 0);
        pallet_recovery_state = 2;
      }
      return 0;
    case KPDOWN:
      if (!lift_frame() || device_step_active()) return 0;
      if (in(INPUT_APC_PALLET_1_HOME)) return PROMPT_LOWER_PALLET;  // input 28: the frame is not down
      queue_pallet_step_block(PALLET_STEP_CLAMP, 0);
      pallet_recovery_state = 2;
      return 0;
    case KFUN1:
      // F1 has a meaning here only for the rotary changer; with the other types it is ignored, and
      // F2 is the key that leaves.
      if (type != 3) return 0;
      // The pallet axis home with its clamp steps, then the page is left.
      reset_program_execution();
      queue_pallet_home_short();
      leave_pallet_recovery();
      pallet_recovery_state = -3;
      return 0;
    case KFUN2:
      // The mode, display and rapid override go back at once. The state -3 then keeps the recovery
      // steps from being run or drawn if the page is still up.
      leave_pallet_recovery();
      pallet_recovery_state = -3;
      request_pallet_recovery_redraw();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void set_pallet_recovery_state(int16_t state) { pallet_recovery_state = state; }
void request_pallet_recovery_redraw() { recovery_redraw = 1; }
// Only stores the code. The message is not part of the snapshot, so a caller that wants it shown
// at once must also call request_pallet_recovery_redraw.
void set_pallet_recovery_message(int16_t code) { pallet_recovery_message = code; }

int32_t sum_axis_move_states(int16_t last_axis) {
  int32_t sum = 0;
  // Adds the command words of axes 0 to last_axis, and never reads past axis 9. The key handler
  // takes a nonzero sum as motion: last_axis 3 covers four axes, 9 covers all ten.
  for (int16_t a = 0; a <= last_axis && a < 10; ++a) sum += axis_command_word[a].load(std::memory_order_relaxed);
  return sum;
}

// Gives a start state in the numbering of pallet_recovery_state: 1 for a rotary changer with no
// open change, otherwise 0 for the choice page. It is not a pure query, since it closes the open
// change when the drawbar input is off.
int16_t choose_pallet_recovery_state() {
  if (pallet_changer_type() != 3) return 0;
  if (!in(INPUT_APC_PALLET_2_HOME)) pallet_change_incomplete = 0;  // input 27 off: the drawbar is down
  return pallet_change_incomplete ? int16_t(0) : int16_t(1);
}

void enter_pallet_recovery(int16_t start) {
  pallet_recovery_state = start;
  // The mode, display and rapid are saved only when coming from another display. Saving again on a
  // second entry would record ZERO RET and the reduced rapid as the values to go back to.
  if (current_display != DISPLAY_RECOVERY) {
    restore_saved_mode = int16_t(operating_mode);
    // The tool-changer recovery display is replaced by display 1, so leaving does not lead back
    // into a recovery page.
    restore_saved_display =
        current_display == DISPLAY_TC_RECOVERY || current_display == DISPLAY_RECOVERY ? int16_t(1) : current_display;
    restore_saved_rapid = rapid_override_pct;
    // The override is only ever lowered: 100 becomes 25, while 5 stays at 5.
    if (rapid_override_pct > recovery_rapid_percent) rapid_override_pct = recovery_rapid_percent;
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
    set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
    change_display(DISPLAY_RECOVERY);
  }
  set_pallet_changer_mode(2);
  // Makes the next drawing build the window anew, which also discards any key still waiting from
  // an earlier visit.
  recovery_page_drawn = 0;
  reset_program_execution();
  switch_page(PAGE_PALLET_RECOVERY);
}

void leave_pallet_recovery() {
  set_pallet_changer_mode(1);
  screen_redraw_request = -2;
  set_operating_mode(restore_saved_mode, MODE_REASON_INTERNAL);
  change_display(restore_saved_display == DISPLAY_TC_RECOVERY ? int16_t(1) : restore_saved_display);
  // A saved rapid of 0 or less is not put back, and the current override then stays. Entered at
  // 100 and slowed to 25, the machine returns to 100 here.
  if (restore_saved_rapid > 0) {
    rapid_override_pct = restore_saved_rapid;
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  }
}

// Reads the switches, outputs and state words into the shared array and derives the status codes
// and prompt numbers from them, so the drawing and the completion test work on one set of
// readings. Several inputs are active low and are stored inverted, so that 1 means the named
// condition holds.
void take_pallet_recovery_snapshot() {
  int16_t* s = pallet_recovery_snapshot;
  const int16_t station = get_rotary_station_index();
  const int16_t clamp_test = test_pallet_clamp_switches();
  const int16_t pallet_axis = pallet_changer_axis();
  s[S_FRAME_UP] = read_frame_up();
  s[S_FRAME_DOWN] = read_frame_down();
  s[S_UNCLAMPED] = !in(34);
  s[S_CLAMPED] = !in(33);
  s[S_IN35] = !in(35);
  s[S_STATION_LOCKED] = !in(INPUT_TOOL_UNCLAMP_REMOTE);  // input 25
  s[S_IN22] = !in(22);
  s[S_LIFTER_UP] = in(INPUT_APC_PIN_CLEAR_1);    // input 23
  s[S_LIFTER_DOWN] = in(INPUT_APC_PIN_CLEAR_2);  // input 24
  s[S_OUT_PAL_UP] = read_output(OUTPUT_SPINDLE_REVERSE);
  s[S_OUT_PAL_DOWN] = read_output(OUTPUT_RESET_SPINDLE_DRIVE);
  s[S_OUT_UNCLAMP] = read_output(OUTPUT_APC_DOOR_B);
  s[S_OUT_AIR] = read_output(OUTPUT_FRAME_AIR_BLAST);
  s[S_OUT_LIFTER] = read_output(OUTPUT_QV_SHUTTLE);
  s[S_PC_STATE] = int16_t(pallet_changer_state);
  s[S_ALARM_STATE] = int16_t(pallet_changer_alarm_state);
  s[S_CURRENT] = current_pallet;
  s[S_INCOMPLETE] = pallet_change_incomplete;
  s[S_ALARM] = int16_t(pallet_changer_alarm);
  s[S_STATION] = station;
  if (station == 1 || station == 2) {
    s[S_ROT_STATUS] = station;
    // Station 1 gives prompt 216 and station 2 gives 217; any other station index is reported as
    // no position.
    s[S_ROT_PROMPT] = int16_t(215 + station);  // "PAL #1", "PAL #2"
  } else {
    s[S_ROT_STATUS] = 3;
    s[S_ROT_PROMPT] = 218;  // "NO POSITN"
  }
  // Input 27 is tested first and decides "PAL UP" by itself. Input 28 alone means the frame is
  // between its ends, and both off means it is down.
  if (in(INPUT_APC_PALLET_2_HOME)) {  // input 27
    s[S_FRAME_STATUS] = 4;
    s[S_FRAME_PROMPT] = 219;  // "PAL UP"
  } else if (in(INPUT_APC_PALLET_1_HOME)) {  // input 28
    s[S_FRAME_STATUS] = 6;
    s[S_FRAME_PROMPT] = 0;
  } else {
    s[S_FRAME_STATUS] = 5;
    s[S_FRAME_PROMPT] = 220;  // "PAL DOWN"
  }
  // Both inputs are active low. Input 33 off with 34 on is clamped, and 34 off is unclamped
  // whatever 33 says. With both on, neither end is reached, and the switch test decides between no
  // pallet and no position.
  if (!in(33) && in(34)) {
    s[S_CLAMP_STATUS] = 7;
    s[S_CLAMP_PROMPT] = 221;  // "CLAMPED"
  } else if (!in(34)) {
    s[S_CLAMP_STATUS] = 8;
    s[S_CLAMP_PROMPT] = 222;  // "UNCLAMPD"
  } else if (clamp_test) {
    s[S_CLAMP_STATUS] = 9;
    s[S_CLAMP_PROMPT] = 223;  // "NO PALET"
  } else {
    s[S_CLAMP_STATUS] = 10;
    s[S_CLAMP_PROMPT] = 224;  // "NO POSITN"
  }
  const int32_t z = position(AXIS_Z);
  // The zero state is checked before the position, because counts are meaningless on an axis that
  // is not zeroed. After that, 499 counts either side still reads as home and 500 does not.
  if (!zeroed(AXIS_Z)) {
    s[S_Z_STATUS] = 13;
    s[S_Z_PROMPT] = 0;
  } else if (z > z_home_counts || z < -z_home_counts) {
    s[S_Z_STATUS] = 12;
    s[S_Z_PROMPT] = 226;  // "NOT HOME"
  } else {
    s[S_Z_STATUS] = 11;
    s[S_Z_PROMPT] = 225;  // "PAL HOME"
  }
  s[S_Z_ZEROED] = zeroed(AXIS_Z);
  s[S_A_ZEROED] = zeroed(AXIS_A);
  s[S_PALLET_ZEROED] = zeroed(pallet_axis);
  s[S_SLIDE_ZEROED] = pallet_pool_present() > 0 ? int16_t(zeroed(pool_slide_axis())) : int16_t(0);
  s[S_DOWN] = !in(INPUT_APC_PALLET_1_HOME);
  s[S_IS_CLAMPED] = !in(33);
  s[S_CLAMP_TEST] = clamp_test;
  // Holding the state in the snapshot makes a state change redraw the page even when nobody
  // requested it.
  s[S_STATE] = pallet_recovery_state;
}

// Called with the page's window record. It builds or retitles the window, then draws only on a
// request or a changed snapshot. Since the state actions below sit after that test, they run once
// per redraw, not on each pass.
void draw_pallet_recovery_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  bool full = rec->redraw != 0 || recovery_redraw != 0;
  if (rec->drawn == 0 || recovery_page_drawn == 0) {
    create_page_window(rec, "RECOVERY");
    // A key recorded before the window existed must not act on the page that now opens.
    pallet_recovery_key = 0;
    recovery_page_drawn = 1;
    full = true;
  } else if (recovery_page_drawn == 1 && pallet_recovery_state > 1) {
    create_page_window(rec, "PALLET CHANGER RECOVERY");
    recovery_page_drawn = 2;
    full = true;
  }
  take_pallet_recovery_snapshot();
  if (!full && std::memcmp(pallet_recovery_snapshot, drawn_snapshot, sizeof drawn_snapshot) == 0) return;
  std::memcpy(drawn_snapshot, pallet_recovery_snapshot, sizeof drawn_snapshot);
  recovery_redraw = 0;
  const bool debug = debug_display_mode == DEBUG_DISPLAY_MODE_ON;
  set_window_highlight(win, debug ? debug_frame_colour : int16_t(0),
                       current_page == PAGE_PALLET_RECOVERY ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  draw_window(win, -1);
  set_background(body_background);
  set_contrast_colour(body_colour);
  const int16_t type = pallet_changer_type();
  switch (pallet_recovery_state) {
    case 0:
      // A rotary changer without an open change chooses the pallet restore's F1 at once.
      if (type == 3 && !pallet_recovery_snapshot[S_FRAME_UP]) pallet_change_incomplete = 0;
      // The planted F1 is picked up by run_pallet_recovery_keys, which moves state 0 to 1, and the
      // drawing after that starts the restore.
      if (type == 3 && !pallet_change_incomplete) {
        pallet_recovery_key = KFUN1;
        return;
      }
      pallet_restore_needed = pallet_change_incomplete;
      draw_restore_prompts();
      return;
    case 1:
      start_tool_changer_restore();
      return;
    case -3:
      leave_pallet_recovery();
      return;
    case -1:
      for (int16_t p = PROMPT_ALARMS_FIRST; p <= PROMPT_ALARMS_LAST; ++p)
        prompt(p, 40, 21, int16_t(6 + p - PROMPT_ALARMS_FIRST));
      return;
    default:
      // State -2 ends here with only an empty window; it accepts the same Y key as -1.
      if (pallet_recovery_state < 2) return;
      if (type == 3)
        draw_auto_recovery();
      else
        draw_manual_recovery(pallet_recovery_snapshot);
      return;
  }
}

// Returns 0 for a key it has taken and the key itself for one it leaves to the caller. There is a
// single slot, so a second key before the next pass replaces the first.
int16_t record_pallet_recovery_key(int16_t key) {
  recovery_key_flag = 1;
  switch (key) {
    case 'C':
    case 'M':
    case 'Y':
    case 'c':
    case 'm':
    case 'y':
    case KFUN1:
    case KFUN2: break;
    default:
      if (!is_line_move_key(key)) return key;
  }
  pallet_recovery_key = key;
  return 0;
}

void run_pallet_recovery_keys() {
  const int16_t key = pallet_recovery_key;
  // Emptied before the key is acted on, so each press works once, and a key that the current state
  // does not use is dropped.
  pallet_recovery_key = 0;
  if (key == 0) return;
  int16_t message = 0;
  // With alarms or a machine not ready, the page accepts only Y; the redraw it requests then finds
  // state -3 and leaves.
  if (pallet_recovery_state == -1 || pallet_recovery_state == -2) {
    if (key == 'Y' || key == 'y') {
      pallet_recovery_state = -3;
      clear_input_line();
      request_pallet_recovery_redraw();
    }
  } else if (pallet_recovery_state == 0) {
    if (key == KFUN1 || key == KFUN2) {
      pallet_recovery_state = key == KFUN1 ? int16_t(1) : int16_t(2);
      request_pallet_recovery_redraw();
    }
  } else if (pallet_recovery_state >= 2) {
    const int16_t type = pallet_changer_type();
    // Runs for whatever key was recorded, before the motion test, so even a key that is then
    // refused can start the slide on its way.
    if (type == 4 || type == 5) clear_pool_slide();
    // Motion is tested before alarms, so a key pressed during a move only shows the message and
    // keeps the state. This holds for F2 as well: the page cannot be left by key until the move
    // ends.
    if (sum_axis_move_states(type == 3 ? int16_t(3) : int16_t(9)) != 0 || device_step_active()) {
      show_message(get_message_text(MESSAGE_NOT_AVAILABLE), 0);
    } else if (alarm_count != 0 || machine_ready.load(std::memory_order_relaxed) == 0) {
      pallet_recovery_state = -1;
      request_pallet_recovery_redraw();
    } else {
      message = act_on_key(key);
    }
  }
  if (message != 0) {
    pallet_recovery_message = message;
    request_pallet_recovery_redraw();
  }
}

// The pallet supervision at the end of the scan: the recovery page's keys
// while the page is up.
void supervise_pallets() {
  // Both the display and the page must match. A key recorded at another time stays in its slot
  // until the page runs or a new window discards it.
  if (current_display == DISPLAY_RECOVERY && current_page == PAGE_PALLET_RECOVERY) run_pallet_recovery_keys();
}

// Clears the page's own words only. The open-change flag and the saved mode, display and rapid are
// left as they are.
void reset_pallet_recovery_words() {
  pallet_recovery_state = 0;
  pallet_recovery_key = 0;
  pallet_recovery_message = 0;
  recovery_page_drawn = 0;
  std::memset(pallet_recovery_snapshot, 0, sizeof pallet_recovery_snapshot);
  std::memset(drawn_snapshot, 0, sizeof drawn_snapshot);
  recovery_redraw = 0;
  recovery_key_flag = 0;
}
