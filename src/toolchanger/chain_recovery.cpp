// The recovery wizard of the chain changer (type 7) on the TOOL CHANGER
// RECOVERY window: it brings a chain changer whose command or background
// sequence was interrupted back into a known state, by queueing the
// changer's numbered recovery steps or by manual jog functions with a live
// input/output panel and a suggested next action. One pass per display pass;
// the wizard's own step word is rec_step. CNC thread only.
#include "toolchanger/tool_changer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/execution_reset.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "toolchanger/apc_sequence.h"

// Values 0 to 15 are the cases of run_chain_tc_recovery: 0 and 1 start, 2 shows alarms, 3 and 4
// check the machine and choose, 5 waits for the cage, 6 to 9 and 13 to 15 are screens that ask the
// operator, 10 waits for the queued recovery, 11 and 12 are the manual side.
int32_t rec_step;
// The step to go to when steps 5, 10, 12, 13 or 14 end, so whoever enters one of them has to set
// it.
int32_t rec_return_step;
// Counts 1 to 5 inside the put-away of step 7. It is part of the redraw test, so a new sub-step
// gets a cleared page.
int32_t rec_sub_step;
int32_t rec_drawn_step, rec_drawn_sub;
// -1 from the moment the cage screen takes over until step 5 sees the cage closed and the key
// back; it keeps the takeover from being repeated in each pass.
int16_t rec_cage_pause;
int16_t rec_saved_mode;
int16_t rec_saved_display;
int16_t rec_status_codes[3];
// 0 none, 1 opening, 2 closing. While it is set, the manual key handler waits for the door and
// reads no keys.
int32_t door_op_pending;
int32_t door_op_deadline;
// Holds the start window in sub-step 4 and then, rewritten, the limit for finishing in sub-step 5.
int32_t put_away_deadline;
int32_t suggestion_id, shown_suggestion;
int32_t suggestion_blink_deadline;
int16_t suggestion_blink_done;
// 0 leaves the fixed texts alone, -1 and 1 draw them, and -2 is a request that the next pass
// without alarms turns into a cleared page and -1.
int16_t rec_page_redraw;
// 0 means step 1 has not begun to wait, which is why a computed deadline of 0 is stored as 1.
int32_t rec_door_wait_deadline;

namespace {

// Setup-page texts of the wizard.
enum : int16_t {
  S_MANUAL = 59, S_TCR = 60, S_FOR_MANUAL = 61, S_PRESS_A = 62, S_AOC_CONTINUE = 63, S_MODE_KEY = 64,
  S_TO_EXIT = 65, S_PUT_TOOL = 66, S_GO_TABLE = 67, S_ENTER_TOOL = 68, S_PRESS_Y = 69, S_PUT_AWAY_LATE = 70,
  S_TRY_AGAIN = 71, S_CHANGE_MANUAL = 72, S_ATTEMPT_AUTO = 73, S_PRESS_D_OPEN = 74, S_WARN_DOOR = 75,
  S_RETURN_TOOL = 76, S_PRESS_D_CLOSE = 77, S_AXIS_NOT_ZEROED = 78, S_EXIT_AND_ZERO = 79, S_RETURN_RESTORE = 80,
  S_IS_POCKET = 81, S_EMPTY_YN = 82, S_OR_N = 83, S_TOOL_NUMBER = 84, S_MANUAL_RECOVERY = 85, S_IS_IN_ARM = 86,
  S_GO_ENTER = 87, S_EMPTY_POCKET = 88, S_AND_GO_TABLE = 89, S_WHEN_READY = 90, S_SHUTTLE_LABEL = 91,
  S_ROTATE_LABEL = 92, S_INOUT_LABEL = 93, S_NOT_HOME = 94, S_HOME = 95, S_KEY_INDEX = 96, S_CW_LEVEL = 97,
  S_CCW_LEVEL = 98, S_OUT = 99, S_IN = 100, S_PDOWN_CW = 101, S_END_CCW = 102, S_D_DOOR = 103, S_Y_EXIT = 104,
  S_SUGGESTED = 105, S_CAUTION = 106, S_PRESS_DOWN = 107, S_PUSH_OUT = 108, S_PDOWN_OR_END = 109,
  S_ROTATE_LEVEL = 110, S_ROTATE_OLD = 111, S_BACK_TO_SPINDLE = 112, S_TO_PUT_AWAY = 113, S_OR_KEY_INDEX = 114,
  S_PRESS_D = 115, S_TO_CLOSE_DOOR = 116, S_PRESS_TLR = 117, S_THEN_UP = 118, S_CHECK_TOOL = 119,
  S_IN_SPINDLE = 120, S_PRESS_LEFT = 121, S_TO_HOME = 122, S_REMOVE_CHAIN = 123, S_PRESS_RIGHT = 124,
  S_OR_RIGHT = 125,
};
// Prompt texts the wizard shares with the other recoveries.
enum : int16_t {
  P_WARN_FIRST = 8, P_WARN_LAST = 12, P_CONTINUE = 20, P_ALARMS_FIRST = 30, P_FALL_1 = 74, P_FALL_2 = 75,
  P_CLOSE_CAGE = 104, P_AUTO_MODE = 105, P_MANUAL_FUNCTIONS = 109, P_AUTO_IN_PROGRESS = 112,
  P_ESTOP_ABORTS = 113, P_A_ARM = 122, P_O_OPEN = 124, P_C_CLOSE = 125, P_UP_ARM_IN = 131, P_DOWN_ARM_OUT = 133,
  P_LEFT_SLIDE = 136, P_RIGHT_SLIDE = 137, P_OPEN_TITLE = 140, P_DOOR_MUST_BE = 141, P_OPEN_TO_PROCEED = 142,
  P_DOOR_FREE = 143, P_TO_MOVE = 144, P_PUT_AWAY_TITLE = 146, P_NO_TOOL_TITLE = 149, P_NO_TOOL_1 = 150,
  P_MAG_NOT_HOME = 155, P_CLOSED_TO_FINISH = 156,
};

// The changer's recovery steps the wizard queues.
enum : int16_t {
  CHAIN_ABORT = 100, CHAIN_WAIT_BG = 201, CHAIN_FINISH = 300, CHAIN_ARM_BACK = 3000, CHAIN_ARM_TURN_BACK = 3100,
  CHAIN_ARM_IN = 3200, CHAIN_SHUTTLE_HOME = 3300, CHAIN_ARM_OUT = 3400, CHAIN_PUT_AWAY = 4200,
  CHAIN_SLIDE_LEFT = 1000, CHAIN_SLIDE_RIGHT = 1100, CHAIN_ARM_CCW = 1200, CHAIN_ARM_CW = 1300,
  CHAIN_KEY_ARM_IN = 1400, CHAIN_KEY_ARM_OUT = 1500,
};

constexpr int16_t DISPLAY_ALARMS_SCREEN = 4, DISPLAY_POCKET_TABLE = 18;
constexpr int16_t ROW_BLANK_WIDTH = 77;

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool alarms_or_not_ready() { return alarm_count != 0 || machine_ready.load() == 0; }
bool cage_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
// Without the CS4_TOOL_CAGE_DOOR bit the door switch is ignored, and manual() ignores the pendant
// key in the same way, so the cage screen of step 5 is not entered.
bool cage_open() { return cage_bit() && in(INPUT_AUTO_DOOR_SWITCH_2); }
bool manual() { return cage_bit() && (tc_pendant_switches & 0x4) == 0; }
bool cage_or_manual() { return cage_open() || manual(); }
bool arm_mark() { return in(INPUT_TOOL_CHANGER_IN); }
bool arm_cw() { return in(CHAIN_IN_ARM_CW); }
bool arm_ccw() { return in(CHAIN_IN_ARM_CCW); }
bool arm_level() { return arm_mark() && (arm_cw() || arm_ccw()); }
// This input reads 0 with the arm out, as CHAIN_IN_ARM_IN does with the arm in; code below that
// tests in() directly on them is asking for not out or not in.
bool arm_out() { return !in(CHAIN_IN_ARM_OUT); }
bool shuttle_home() { return is_chain_shuttle_home() != 0; }
bool shut_at_spin() { return in(CHAIN_IN_SHUT_AT_SPIN); }
bool shut_at_mark() { return in(CHAIN_IN_SHUT_AT_MARK); }
bool shut_at_chain() { return in(CHAIN_IN_SHUT_AT_CHAIN); }
bool door_closed() { return in(INPUT_APC_DOOR); }
bool axis_zeroed_now() { return axis_zeroed[chain_tc_axis()].load() == -1; }
// The commands the wizard queued have all run: until then the changer's
// states may read idle between two of them (the automatic recovery's last
// arm or shuttle step ends with both states 0 before its closing step has
// run; the put-away has not yet begun when the answer is read).
bool queued_commands_done() { return motion_queue_count.load() == 0; }
// In ticks. Zero makes steps 1, 3 and 11 and the suggestions pass over the door handling.
int16_t door_delay() { return int16_t(par<PAR_AIR_TC_DOOR_DELAY>()); }
char first_char() { return input_line_length > 0 ? input_line[0] : char(0); }
void queue(int16_t code) { queue_tc_step_block(code, 0); }
// The screens' base column: 2 on the recovery display and the debug position displays.
int16_t x0() {
  return current_display == DISPLAY_TC_RECOVERY || current_display == 22 || current_display == 23 ||
                 current_page == PAGE_TC_RECOVERY
             ? 2
             : 0;
}

void put(const char* text, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  print_text_field(text, width, col, row, attr, 0);
}
void put_setup(int16_t n, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  put(get_setup_page_text(n), width, col, row, attr);
}
void put_prompt(int16_t n, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  put(get_prompt_text(n), width, col, row, attr);
}
void number(int32_t value, int16_t width, int16_t col, int16_t row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " %d ", int(value));
  put(buf, width, col, row);
}

// Forgets the sequence only; arm_tool stays, so a tool in the arm is still found by step 4.
void clear_states() {
  chain_tc_state.bg_state = 0;
  chain_tc_state.fg_state = 0;
}

// Leaving the wizard with the shuttle home, the arm level and empty: nothing
// is left in flight, so the interrupted states are forgotten, as step 0 and
// the manual screen forget them. Kept, they would fault the next change
// (266) and send the operator round the wizard again.
void forget_states_when_home() {
  if (shuttle_home() && arm_level() && chain_tc_state.arm_tool == 0) clear_states();
}

// The mode and display put back here are the ones saved by enter_chain_tc_recovery. With a tool in
// the arm or the shuttle away the states are kept, and rec_step is left to the caller.
void exit_wizard() {
  forget_states_when_home();
  clear_recovery_rows_from_2();
  set_operating_mode(rec_saved_mode, MODE_REASON_WORD_ONLY);
  change_display(rec_saved_display);
}

// --- screens (their fixed texts, drawn while the redraw flag is set) ---

void draw_a_and_m_lines(int16_t x) {
  int16_t row = 15;
  if (chain_tc_state.fg_state != 0 || chain_tc_state.bg_state != 0) {
    put_setup(S_PRESS_A, 9, x, 15);
    put_setup(S_ATTEMPT_AUTO, 26, int16_t(x + 9), 15);
    row = 16;
  }
  put_prompt(P_MANUAL_FUNCTIONS, 30, x, row);
}

void draw_screen(int32_t step) {
  if (rec_page_redraw == 0) return;
  const int16_t x = x0();
  switch (step) {
    case 11:
      put_setup(S_MANUAL, 7, x, 4, 1);
      put_setup(S_TCR, 21, int16_t(x + 7), 4, 1);
      put_setup(S_FOR_MANUAL, 40, int16_t(x + 1), 6);
      put_prompt(P_A_ARM, 20, int16_t(x + 1), 8);
      put_prompt(P_O_OPEN, 20, int16_t(x + 1), 10);
      put_prompt(P_C_CLOSE, 20, int16_t(x + 1), 12);
      put_setup(S_PRESS_A, 10, x, 15);
      put_setup(S_AOC_CONTINUE, 36, int16_t(x + 10), 15);
      put_setup(S_MODE_KEY, 27, x, 16);
      put_setup(S_TO_EXIT, 32, int16_t(x + 28), 16);
      break;
    case 5:
      put_setup(S_TCR, 21, x, 4, 1);
      put_prompt(P_CLOSE_CAGE, 22, int16_t(x + 1), 6);
      put_prompt(P_AUTO_MODE, 28, int16_t(x + 1), 7);
      break;
    case 6:
      put_prompt(P_NO_TOOL_TITLE, 19, x, 4, 1);
      put_prompt(P_NO_TOOL_1, 45, int16_t(x + 1), 6);
      put_setup(S_PUT_TOOL, 45, int16_t(x + 1), 7);
      put_setup(S_GO_TABLE, 45, int16_t(x + 1), 8);
      put_setup(S_ENTER_TOOL, 45, int16_t(x + 1), 9);
      put_setup(S_PRESS_Y, 9, x, 15);
      put_setup(S_TO_EXIT, 30, int16_t(x + 9), 15);
      break;
    case 8:
      put_prompt(P_PUT_AWAY_TITLE, 13, x, 4, 1);
      put_setup(S_PUT_AWAY_LATE, 61, int16_t(x + 1), 7);
      put_setup(S_TRY_AGAIN, 59, int16_t(x + 1), 8);
      put_setup(S_CHANGE_MANUAL, 22, int16_t(x + 1), 9);
      draw_a_and_m_lines(x);
      break;
    case 9:
      put_setup(S_TCR, 22, x, 4);
      put_prompt(P_FALL_1, 21, int16_t(x + 1), 6);
      put_prompt(P_FALL_2, 38, int16_t(x + 1), 7);
      for (int16_t p = P_WARN_FIRST; p <= P_WARN_LAST; ++p) put_prompt(p, 38, int16_t(x + 1), int16_t(8 + p - P_WARN_FIRST));
      draw_a_and_m_lines(x);
      break;
    case 10:
      put_prompt(P_AUTO_IN_PROGRESS, 25, x, 4);
      put_prompt(P_ESTOP_ABORTS, 22, x, 6);
      rec_page_redraw = 0;
      break;
    case 13:
      put_prompt(P_OPEN_TITLE, 22, x, 4, 1);
      put_prompt(P_DOOR_MUST_BE, 29, int16_t(x + 1), 5);
      put_prompt(P_OPEN_TO_PROCEED, 29, int16_t(x + 1), 6);
      put_prompt(P_DOOR_FREE, 28, int16_t(x + 1), 7);
      put_prompt(P_TO_MOVE, 8, int16_t(x + 1), 8);
      put_setup(S_PRESS_D_OPEN, 26, x, 15);
      put_prompt(P_MANUAL_FUNCTIONS, 31, x, 16);
      put_setup(S_PRESS_Y, 10, x, 17);
      put_setup(S_TO_EXIT, 30, int16_t(x + 10), 17);
      break;
    case 14:
      put_prompt(P_MAG_NOT_HOME, 22, x, 4, 1);
      put_prompt(P_DOOR_MUST_BE, 29, int16_t(x + 1), 5);
      put_prompt(P_CLOSED_TO_FINISH, 25, int16_t(x + 1), 6);
      put_prompt(P_DOOR_FREE, 28, int16_t(x + 1), 7);
      put_prompt(P_TO_MOVE, 8, int16_t(x + 1), 8);
      put_setup(S_WARN_DOOR, 71, int16_t(x + 1), 10);
      put_setup(S_RETURN_TOOL, 71, int16_t(x + 1), 11);
      put_setup(S_PRESS_D_CLOSE, 27, x, 15);
      put_setup(S_TO_EXIT, 30, int16_t(x + 27), 15);
      put_prompt(P_MANUAL_FUNCTIONS, 30, x, 16);
      break;
    case 15:
      put_setup(S_TCR, 22, x, 4, 1);
      put_setup(S_AXIS_NOT_ZEROED, 36, int16_t(x + 1), 5);
      put_setup(S_EXIT_AND_ZERO, 52, int16_t(x + 1), 6);
      put_setup(S_RETURN_RESTORE, 36, int16_t(x + 1), 7);
      put_setup(S_PRESS_Y, 9, x, 15);
      put_setup(S_TO_EXIT, 30, int16_t(x + 9), 15);
      break;
    default: break;
  }
}

void draw_put_away_screen() {
  if (rec_page_redraw == 0) return;
  const int16_t x = x0();
  put_prompt(P_PUT_AWAY_TITLE, 13, x, 4, 1);
  const int16_t arm = chain_tc_state.arm_tool;
  switch (rec_sub_step) {
    case 1:
      put_setup(S_IS_POCKET, 21, int16_t(x + 1), 6);
      number(find_tool_pocket(arm), 4, int16_t(x + 22), 6);
      put_setup(S_EMPTY_YN, 12, int16_t(x + 26), 6);
      put_setup(S_PRESS_Y, 9, int16_t(x + 1), 15);
      put_setup(S_OR_N, 20, int16_t(x + 10), 15);
      put_prompt(P_MANUAL_FUNCTIONS, 30, int16_t(x + 1), 16);
      break;
    case 2:
      put_setup(S_TOOL_NUMBER, 11, int16_t(x + 1), 6);
      number(arm, 4, int16_t(x + 12), 6);
      put_setup(S_IS_IN_ARM, 20, int16_t(x + 16), 6);
      put_setup(S_GO_ENTER, 50, int16_t(x + 1), 7);
      number(arm, 4, int16_t(x + 51), 7);
      put_setup(S_EMPTY_POCKET, 22, int16_t(x + 1), 8);
      put_setup(S_RETURN_RESTORE, 36, int16_t(x + 23), 8);
      put_setup(S_PRESS_Y, 9, int16_t(x + 1), 15);
      put_setup(S_RETURN_RESTORE, 36, int16_t(x + 10), 15);
      put_setup(S_AND_GO_TABLE, 29, int16_t(x + 46), 15);
      break;
    case 3:
      put_setup(S_PRESS_Y, 9, int16_t(x + 1), 7);
      put_setup(S_WHEN_READY, 28, int16_t(x + 10), 7);
      put_prompt(P_CONTINUE, 34, x, 15);
      put_prompt(P_MANUAL_FUNCTIONS, 31, x, 16);
      put_prompt(P_ESTOP_ABORTS, 22, x, 17);
      break;
    case 4:
    case 5: put_prompt(P_ESTOP_ABORTS, 22, x, 7); break;
    default: break;
  }
}

// --- keys ---

// 'M' on the put-away and time-out screens: back to the start with the
// interrupted states forgotten.
void restart_manual() {
  clear_input_line();
  clear_states();
  // The arm tool is kept. The next pass runs step 0, which leads to the manual prompt of step 11
  // or, with the cage open or the key at manual, to the cage screen.
  rec_step = 0;
  rec_sub_step = 0;
  rec_page_redraw = -1;
}

// The put-away screen by its sub-step; 1 when it reports an end.
int16_t run_put_away() {
  const char a = first_char();
  // Sub-step 1 asks whether the pocket is empty: Y goes to 3, the start confirmation, and N to 2,
  // which sends the operator to the pocket table. Sub-step 4 checks the start window and 5 waits
  // for the finish. A return of 1 makes step 7 set the return step to 4.
  switch (rec_sub_step) {
    case 1:
      // The hold is set while the question stands; sub-step 5 later counts the put-away as
      // finished only once it reads 0 again.
      chain_tc_hold = 1;
      if (a == 'Y' || a == 'N') {
        rec_sub_step = a == 'Y' ? 3 : 2;
        clear_input_line();
        rec_page_redraw = -1;
      } else if (a == 'M') {
        restart_manual();
      }
      return 0;
    case 2:
      if (a == 'Y' || a == 'y') {
        chain_tc_hold = 1;
        rec_step = 4;
        rec_sub_step = 0;
        rec_page_redraw = -1;
        change_display(DISPLAY_POCKET_TABLE);
        clear_input_line();
      }
      return 0;
    case 3:
      if (a == 'Y') {
        queue(CHAIN_PUT_AWAY);
        const int32_t ms = int16_t(par<PAR_ARM_START_TIMEOUT>());
        // Milliseconds become ticks, plus one so that the tick already running does not shorten
        // the window: 500 ms gives half of ticks_per_second plus 1.
        put_away_deadline = now() + 1 + ms * ticks_per_second / 1000;
        rec_sub_step = 4;
        rec_page_redraw = -1;
        clear_input_line();
      } else if (a == 'M') {
        restart_manual();
      }
      return 0;
    case 4:
      if (alarms_or_not_ready()) {
        rec_step = 1;
        return 0;
      }
      // The difference is taken unsigned and read as signed, so the comparison still holds when
      // the tick counter wraps. One pass inside the window is enough to replace it by the
      // finishing limit and go on to sub-step 5 at once.
      if (int32_t(uint32_t(now()) - uint32_t(put_away_deadline)) <= 0) {
        rec_sub_step = 5;
        // Twice the parameter, in ticks: 3000 gives 6 * ticks_per_second. The 64-bit product keeps
        // large values from overflowing before the division.
        put_away_deadline = held_deadline(now(), 2 * int64_t(par<PAR_TURRET_STOP_DELAY>()) * ticks_per_second / 1000);
      } else {
        // The put-away never got going within its start window: the
        // time-out screen, as when it does not finish in time.
        rec_step = 8;
        rec_sub_step = 0;
        chain_tc_hold = 1;
        return 1;
      }
      [[fallthrough]];
    case 5:
      if (int32_t(uint32_t(now()) - uint32_t(put_away_deadline)) > 0) {
        rec_step = 8;
        rec_sub_step = 0;
        chain_tc_hold = 1;
        return 1;
      }
      // All five conditions must hold in the same pass. Success goes to step 14, the door closing
      // screen, with the hold set again.
      if (chain_tc_state.fg_state == 0 && chain_tc_state.bg_state == 0 && chain_tc_hold == 0 && shuttle_home() &&
          queued_commands_done()) {
        rec_step = 14;
        rec_sub_step = 0;
        chain_tc_hold = 1;
        return 1;
      }
      return 0;
    default: return 0;
  }
}

// The manual keys of steps 12, 13 and 14; non-zero reports an end.
int16_t handle_chain_manual_recovery_key() {
  // A door movement is finished before any key is looked at. Opening ends when the switch stops
  // reading closed or the time is up; closing has no such check and waits out the time.
  if (door_op_pending != 0) {
    const bool passed = int32_t(uint32_t(now()) - uint32_t(door_op_deadline)) > 0;
    const bool done = door_op_pending == 1 ? (!door_closed() || passed) : passed;
    if (!done) return 0;
    door_op_pending = 0;
    // With the arm empty, the door movement on the closing screen is the last act, so the wizard
    // exits here. Step 12 gets 0 and stays on the manual screen.
    if (rec_step == 14 && chain_tc_state.arm_tool == 0) exit_wizard();
    return rec_step == 12 ? 0 : 1;
  }
  const char a = first_char();
  // Jog keys count only while the input line is empty; a typed character goes to the letter
  // commands below.
  if (a == 0) {
    if (current_key != 0) {
      if (rec_step == 12) {
        int16_t code = 0;
        switch (current_key) {
          case KLEFT: code = CHAIN_SLIDE_LEFT; break;
          case KRIGHT: code = CHAIN_SLIDE_RIGHT; break;
          case KEND: code = CHAIN_ARM_CCW; break;
          case KPDOWN: code = CHAIN_ARM_CW; break;
          case KUP: code = CHAIN_KEY_ARM_IN; break;
          case KDOWN: code = CHAIN_KEY_ARM_OUT; break;
          case KTLR: toggle_tool_release(); break;
          default: break;
        }
        // A jog is queued only with no machine step running. A key pressed during a movement is
        // thrown away below rather than kept for later, so moves do not pile up.
        if (code != 0 && machine_step_code == 0) queue(code);
      }
      current_key = 0;
    }
    return 0;
  }
  if (alarms_or_not_ready()) return 0;
  switch (a) {
    case 'D':
    case 'd':
      clear_input_line();
      if (machine_step_code != 0) break;
      // Closing needs the shuttle-out input to read 0, the state the panel shows as SHUT OUT 1.
      // Relay 0 closes the door and 1 opens it.
      if (!door_closed() && !in(INPUT_TOOL_CHANGER_OUT)) {
        write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 0);
        if (rec_sub_step == 0) chain_tc_hold = 0;
        door_op_pending = 2;
      } else if (door_closed()) {
        write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 1);
        door_op_pending = 1;
      } else {
        break;  // the door open and the shuttle not out: nothing to do
      }
      // Half the door delay: 100 ticks give 50. With a delay of 0 the time is up one tick later.
      door_op_deadline = now() + door_delay() / 2;
      rec_page_redraw = 0;
      break;
    case 'M':
    case 'm':
      clear_input_line();
      clear_states();
      // Both callers write rec_step again after a non-zero return, so the next step follows from
      // rec_return_step, the arm tool and the states just cleared.
      rec_step = 0;
      return -1;
    case 'Y':
    case 'y':
      clear_input_line();
      clear_recovery_rows_from_2();
      // With a tool still in the arm the wizard does not end: the return value sends step 12 to
      // step 3, whose checks can lead to the put-away.
      if (chain_tc_state.arm_tool == 0) {
        exit_wizard();
        rec_page_redraw = -1;
      }
      return -1;
    default: break;
  }
  return 0;
}

// --- the manual screen ---

struct status_text {
  int16_t text, width, attr;  // text 0: blanks
};
// Indexed by the codes that run_manual_screen passes: 1 and 2 for the shuttle, 3 to 5 for the
// rotation, 6 to 8 for in and out. Reordering the entries changes what each row says.
constexpr status_text status_texts[9] = {{0, 0, 0},          {S_NOT_HOME, 9, 0}, {S_HOME, 4, 1},
                                         {S_CW_LEVEL, 8, 1}, {S_CCW_LEVEL, 9, 1}, {0, 9, 0},
                                         {S_OUT, 3, 1},      {S_IN, 2, 1},        {0, 10, 0}};

void draw_status(int16_t index, int16_t code) {
  if (code == rec_status_codes[index] && rec_page_redraw == 0) return;
  rec_status_codes[index] = code;
  const status_text& t = status_texts[code];
  const int16_t row = int16_t(12 + index);
  // Blanks the whole field first, because the texts differ in width: S_HOME with 4 cells would
  // leave 5 of the 9 cells of S_NOT_HOME standing.
  print_text_field("", 10, 14, row, 0, 0);
  if (t.text != 0) put_setup(t.text, t.width, 14, row, t.attr);
  else put("", t.width, 14, row);
}

int16_t choose_suggestion() {
  // An arm that is not level is handled first, wherever the shuttle is: not yet out gives 1, out
  // gives 3 at the spindle and 2 elsewhere. The later parts can then rely on a level arm.
  if (!arm_level()) {
    if (in(CHAIN_IN_ARM_OUT)) return 1;
    return shut_at_spin() ? 3 : 2;
  }
  if (shuttle_home()) {
    // A tool in the arm outranks the door, so closing the door, 4, and leaving, 5, are suggested
    // only once the arm is empty.
    if (chain_tc_state.arm_tool != 0) return 10;
    if (!door_closed() && door_delay() != 0) return 4;
    return 5;
  }
  if (shut_at_spin() && shut_at_mark()) return in(CHAIN_IN_ARM_IN) ? 6 : 7;
  // Both arm inputs reading 1 mean the arm is neither out nor in, which gives 11, move it out
  // first; at either end 12 follows, bring the shuttle home.
  if (shut_at_chain()) return in(CHAIN_IN_ARM_OUT) && in(CHAIN_IN_ARM_IN) ? 11 : 12;
  return 9;
}

// Each piece starts where the width of the one before ends: widths 10 and 22 give columns 2 and
// 12. The widths must fit the texts, or words are cut or gaps appear.
void print_pieces(int16_t row, std::initializer_list<std::pair<int16_t, int16_t>> pieces) {
  int16_t col = 2;
  for (const auto& [text, width] : pieces) {
    put_setup(text, width, col, row);
    col = int16_t(col + width);
  }
}

void draw_suggestion() {
  const int16_t id = choose_suggestion();
  suggestion_id = id;
  char buf[16];
  switch (id) {
    case 1:
      print_pieces(18, {{S_PRESS_DOWN, 10}, {S_PUSH_OUT, 22}});
      // One-line suggestions blank row 19, so the second line of an earlier one does not stay.
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
    case 2:
      print_pieces(18, {{S_PDOWN_OR_END, 22}, {S_ROTATE_LEVEL, 38}});
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
    case 3:
      print_pieces(18, {{S_PDOWN_OR_END, 22}, {S_ROTATE_OLD, 31}});
      print_pieces(19, {{S_BACK_TO_SPINDLE, 42}});
      break;
    case 10:
      print_pieces(18, {{S_PRESS_Y, 9}, {S_TO_PUT_AWAY, 17}});
      print_pieces(19, {{S_OR_KEY_INDEX, 42}});
      break;
    case 4:
      print_pieces(18, {{S_PRESS_D, 9}, {S_TO_CLOSE_DOOR, 28}});
      print_pieces(19, {{S_WARN_DOOR, 71}});
      break;
    case 5:
      print_pieces(18, {{S_PRESS_Y, 9}, {S_TO_EXIT, 30}});
      print_pieces(19, {{S_OR_KEY_INDEX, 42}});
      break;
    case 6:
      print_pieces(18, {{S_PRESS_TLR, 18}, {S_THEN_UP, 57}});
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
    case 7:
      put_setup(S_CHECK_TOOL, 22, 2, 18);
      std::snprintf(buf, sizeof buf, " %d ", int(tool_in_spindle.load()));
      put(buf, 4, 24, 18);
      put_setup(S_IN_SPINDLE, 40, 28, 18);
      print_pieces(19, {{S_PRESS_LEFT, 10}, {S_TO_HOME, 40}});
      break;
    case 11:
      print_pieces(18, {{S_PRESS_DOWN, 10}, {S_REMOVE_CHAIN, 27}});
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
    case 12:
      print_pieces(18, {{S_PRESS_RIGHT, 11}, {S_TO_HOME, 40}});
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
    default:
      print_pieces(18, {{S_PRESS_LEFT, 10}, {S_OR_RIGHT, 10}, {S_TO_HOME, 40}});
      put("", ROW_BLANK_WIDTH, 2, 19);
      break;
  }
  if (id != shown_suggestion) {
    // A new suggestion: the old one's rows go, and the new text is shown
    // from the next pass on.
    put("", ROW_BLANK_WIDTH, 2, 18);
    put("", ROW_BLANK_WIDTH, 2, 19);
    shown_suggestion = id;
    rec_page_redraw = -1;
  }
}

void run_manual_screen() {
  // The panel samples before the states are cleared, so it can still show values set since the
  // last pass. Once this screen has run, the automatic offer for the interrupted sequence is gone.
  show_chain_tc_diagnostics();
  clear_states();
  if (rec_page_redraw != 0) {
    put_setup(S_MANUAL_RECOVERY, 16, 2, 11, 1);
    put_setup(S_SHUTTLE_LABEL, 12, 2, 12);
    put_setup(S_ROTATE_LABEL, 12, 2, 13);
    put_setup(S_INOUT_LABEL, 12, 2, 14);
  }
  draw_status(0, shuttle_home() && !in(INPUT_TOOL_CHANGER_OUT) ? 2 : 1);
  // Either level text requires the mark, and CW wins if both inputs read 1; code 5 leaves the row
  // blank.
  draw_status(1, arm_mark() && arm_cw() ? 3 : arm_mark() && arm_ccw() ? 4 : 5);
  draw_status(2, arm_out() ? 6 : !in(CHAIN_IN_ARM_IN) ? 7 : 8);
  if (rec_page_redraw != 0) {
    put_setup(S_KEY_INDEX, 9, 30, 11, 1);
    put_prompt(P_LEFT_SLIDE, 26, 30, 12);
    put_prompt(P_RIGHT_SLIDE, 26, 30, 13);
    put_prompt(P_UP_ARM_IN, 26, 30, 14);
    put_prompt(P_DOWN_ARM_OUT, 26, 30, 15);
    put_setup(S_PDOWN_CW, 20, 56, 12);
    put_setup(S_END_CCW, 20, 56, 13);
    put_setup(S_D_DOOR, 20, 56, 14);
    put_setup(S_Y_EXIT, 20, 56, 15);
    // End of the blinking, 494 to 509 ticks ahead, set to 5 past a multiple of 16: at tick 1000,
    // 1504 is already such a multiple and the result is 1509.
    suggestion_blink_deadline = int32_t(((uint32_t(now()) + 504u) & ~0xFu) + 5u);
    suggestion_blink_done = 0;
    put_setup(S_SUGGESTED, 17, 2, 17);
    put_setup(S_CAUTION, 60, 19, 17);
  }
  if (int32_t(uint32_t(now()) - uint32_t(suggestion_blink_deadline)) < 0) {
    // Bit 4 of the tick counter flips every 16 ticks, so the caption is inverse for 16 ticks and
    // plain for 16.
    if (now() & 0x10) set_inverse_cells(2, 17, 16);
    else clear_inverse_cells(2, 17, 16);
  } else if (suggestion_blink_done == 0) {
    set_inverse_cells(2, 17, 16);
    suggestion_blink_done = -1;
  }
  draw_suggestion();
}

// 'A' on the offer: the queued recovery by the interrupted state.
int32_t plan_and_start() {
  const int32_t ret = plan_chain_auto_recovery();
  rec_step = 10;
  rec_page_redraw = -1;
  return ret;
}

}  // namespace

// Queues recovery steps for the interrupted states; the foreground state is looked at first, the
// background one only when that is 0. Returns the step to follow: 4 if a full recovery was queued
// and the machine is to be checked again, 11 if the operator has to continue by hand. For states
// in no branch nothing is queued and 11 is returned.
int32_t plan_chain_auto_recovery() {
  auto& s = chain_tc_state;
  const int32_t fg = s.fg_state;
  const int16_t bg = s.bg_state;
  int32_t result = 11;
  if ((fg >= -608 && fg <= -600) || fg == -500 || (fg >= -413 && fg <= -402)) {
    queue(CHAIN_ABORT);
    queue(CHAIN_ARM_BACK);
    queue(CHAIN_ARM_IN);
    queue(CHAIN_FINISH);
    result = 4;
  } else if (fg >= -506 && fg <= -501) {
    queue(CHAIN_ABORT);
    // State -503 queues, after the abort, unclamp, Z move, arm turn back, arm out, arm back,
    // clamp, Z move, arm in and finish. For -505 and -506 the arm-out step is left out and the
    // others stay.
    queue_tool_unclamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue(CHAIN_ARM_TURN_BACK);
    if (fg != -505 && fg != -506) queue(CHAIN_ARM_OUT);
    queue(CHAIN_ARM_BACK);
    queue_tool_clamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue(CHAIN_ARM_IN);
    queue(CHAIN_FINISH);
    result = 4;
  } else if (fg != 0) {
    result = 11;
  } else if (bg == -309 || bg == -308 || bg == -301 || bg == -300 || bg == -209 || bg == -201 || bg == -200) {
    // Just the abort is queued for these states, with no movement, and the operator continues at
    // step 11.
    queue(CHAIN_ABORT);
    s.fg_state = 0;
    result = 11;
  } else if ((bg >= -307 && bg <= -305) || (bg >= -204 && bg <= -202)) {
    // This group and the next differ in one step: -307 to -305 and -204 to -202 bring the arm
    // back, -304 to -302 and -208 to -205 turn it back. Both wait for the background sequence
    // first and send the shuttle home afterwards.
    queue(CHAIN_ABORT);
    queue(CHAIN_WAIT_BG);
    queue(CHAIN_ARM_BACK);
    queue(CHAIN_SHUTTLE_HOME);
    queue(CHAIN_FINISH);
    result = 4;
  } else if ((bg >= -304 && bg <= -302) || (bg >= -208 && bg <= -205)) {
    queue(CHAIN_ABORT);
    queue(CHAIN_WAIT_BG);
    queue(CHAIN_ARM_TURN_BACK);
    queue(CHAIN_SHUTTLE_HOME);
    queue(CHAIN_FINISH);
    result = 4;
  }
  // bg was copied at the start, so clearing the state does not upset the choice above. A non-zero
  // fg_state is kept here, and step 10 waits until both read 0.
  if (bg != 0) s.bg_state = 0;
  return result;
}

// Null and texts whose first byte has its top bit set are left alone. Trailing blanks are dropped
// before the cut to width, so "HOME  " inverts 4 cells and an all-blank text none.
void invert_text_cells_trimmed(int16_t col, int16_t row, const char* text, int16_t width) {
  if (text == nullptr || (uint8_t(text[0]) & 0x80)) return;
  int16_t n = int16_t(std::strlen(text));
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n > width) n = width;
  if (n > 0) set_inverse_cells(col, row, n);
}

void enter_chain_tc_recovery() {
  if (tool_changer_type() != 7) return;
  // Starts at step 1, not 0, so that mark_chain_tc_interrupted is called and the door is dealt
  // with before anything is checked.
  rec_step = 1;
  rec_sub_step = 0;
  rec_drawn_step = 0;
  rec_drawn_sub = 0;
  rec_cage_pause = 0;
  rec_page_redraw = -1;
  rec_door_wait_deadline = 0;
  door_op_pending = 0;
  shown_suggestion = 0;
  rec_saved_mode = int16_t(get_operating_mode());
  const int16_t drawn = int16_t(int32_t(screen_pass_key & 0xFF) - 1);  // the display of the last screen pass
  // The low byte of the key is taken as the display number plus one: 23 means display 22, and 0
  // gives -1, none. In that case, or if the wizard itself was on screen, leaving goes to the
  // position display instead of back into the wizard.
  rec_saved_display = drawn == DISPLAY_TC_RECOVERY || drawn < 0 ? DISPLAY_POSITION : drawn;
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_WORD_ONLY);
  current_key = 0;
  clear_input_line();
  reset_program_execution();
}

// -2 makes run_chain_tc_recovery clear and redraw the page even though step and sub-step are
// unchanged.
void redraw_chain_tc_recovery() { rec_page_redraw = -2; }

void run_chain_tc_recovery() {
  auto& s = chain_tc_state;
  // 1. The cage door opened or the manual key turned: the cage screen takes over.
  if (rec_cage_pause == 0 && cage_or_manual()) {
    rec_page_redraw = -1;
    rec_cage_pause = -1;
    rec_step = 3;
    rec_drawn_step = 0;
  }
  // 2. Alarms or E-STOP: the alarm screen; else a changed step is drawn anew.
  if (alarms_or_not_ready()) {
    // Flag 1 draws the alarm page on its first pass and 0 keeps it afterwards. This test comes
    // after the cage test, so an alarm wins over the cage screen in the same pass.
    rec_page_redraw = rec_step != 2 ? 1 : 0;
    rec_step = 2;
  } else if (rec_step == rec_drawn_step && rec_sub_step == rec_drawn_sub && rec_page_redraw != -2) {
    rec_page_redraw = 0;
  } else {
    rec_drawn_step = rec_step;
    rec_drawn_sub = rec_sub_step;
    clear_recovery_rows_from_2();
    rec_page_redraw = -1;
  }
  // 3. The step.
  const char a = first_char();
  switch (rec_step) {
    case 0:
      current_tool_unknown = 0;
      if (cage_or_manual()) {
        rec_return_step = 0;
        rec_step = 5;
        break;
      }
      if (shuttle_home() && arm_level()) clear_states();
      rec_step = 11;
      break;
    case 1:
      // Open the air door and wait (over passes) while the door switch still
      // reads closed, at most AIR TC DOOR DELAY ticks.
      if (rec_door_wait_deadline == 0) {
        // Runs once per stay in step 1, since the deadline is non-zero through the waiting passes.
        mark_chain_tc_interrupted(0);
        if (in(INPUT_TOOL_CHANGER_OUT) && door_delay() != 0) {
          write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 1);
          rec_door_wait_deadline = now() + door_delay();
          if (rec_door_wait_deadline == 0) rec_door_wait_deadline = 1;
        }
      }
      if (rec_door_wait_deadline != 0) {
        // Leaving with rec_step still 1 resumes the wait in the next pass, so the display task is
        // not blocked.
        if (door_closed() && int32_t(uint32_t(now()) - uint32_t(rec_door_wait_deadline)) < 0) break;
        rec_door_wait_deadline = 0;
      }
      rec_step = 3;
      [[fallthrough]];
    case 3:
      // The order of these checks counts: cage, then door, then an arm at neither CW nor CCW, then
      // an interrupted sequence with the shuttle away. Getting through all of them falls into step
      // 4 in the same pass.
      if (cage_or_manual()) {
        rec_return_step = 3;
        rec_step = 5;
        break;
      }
      if (door_closed() && door_delay() != 0) {
        rec_return_step = 3;
        rec_step = 13;
        break;
      }
      if (shuttle_home() && !arm_cw() && !arm_ccw()) {
        rec_return_step = 3;
        rec_step = 12;
        break;
      }
      if (!shuttle_home() && (s.bg_state != 0 || s.fg_state != 0)) {
        rec_return_step = 3;
        rec_step = 9;
        break;
      }
      rec_step = 4;
      [[fallthrough]];
    case 4:
      if (cage_or_manual()) {
        rec_return_step = 4;
        rec_step = 5;
      } else if (!shuttle_home() || !(arm_cw() || arm_ccw()) || !arm_mark()) {
        rec_return_step = 4;
        rec_step = 12;
      } else if (s.arm_tool != 0) {
        rec_return_step = 4;
        // The put-away is offered only with the changer's axis zeroed; otherwise step 15 sends the
        // operator to zero it first.
        if (!axis_zeroed_now()) {
          rec_step = 15;
        } else {
          rec_step = 7;
          rec_sub_step = 1;
        }
      } else if (tool_in_spindle.load() == 0) {
        rec_return_step = 4;
        rec_step = 6;
      } else {
        rec_return_step = 0;
        rec_step = 14;
      }
      break;
    case 2:
      if (rec_page_redraw != 0) show_recovery_prompt_lines(P_ALARMS_FIRST, 7, 6);
      if (a == 'Y' || a == 'y') {
        rec_step = 0;
        clear_recovery_rows_from_2();
        change_display(DISPLAY_ALARMS_SCREEN);
        clear_input_line();
      }
      break;
    case 5:
      draw_screen(5);
      if (!cage_open() && !manual()) {
        rec_step = rec_return_step;
        // Clearing the pause lets the next opening of the cage take over again.
        rec_cage_pause = 0;
      }
      break;
    case 6:
      draw_screen(6);
      if (a != 0) {
        if (a == 'Y' || a == 'y') {
          forget_states_when_home();
          clear_recovery_rows_from_2();
          clear_input_line();
          change_display(rec_saved_display);
          set_operating_mode(rec_saved_mode, MODE_REASON_WORD_ONLY);
        } else {
          clear_input_line();
        }
      }
      rec_return_step = 4;
      break;
    case 7:
      draw_put_away_screen();
      if (run_put_away()) rec_return_step = 4;
      break;
    case 8:
      draw_screen(8);
      if (a == 'A' || a == 'a') {
        clear_input_line();
        // Retrying goes through the checks of step 4 again, so a shuttle that stopped away from
        // home leads to the manual screen and not straight into another put-away.
        rec_step = 4;
        rec_page_redraw = -1;
        rec_return_step = 4;
      } else if (a == 'M' || a == 'm') {
        clear_input_line();
        clear_states();
        rec_step = 0;
        rec_page_redraw = -1;
        rec_return_step = 4;
      }
      break;
    case 9:
      draw_screen(9);
      chain_tc_hold = 1;
      if (a == 'A' || a == 'a') {
        clear_input_line();
        rec_return_step = plan_and_start();
      } else if (a == 'M' || a == 'm') {
        clear_input_line();
        clear_states();
        rec_step = 0;
        rec_return_step = 0;
        rec_page_redraw = -1;
      } else if (a != 0) {
        rec_page_redraw = 0;
      }
      break;
    case 10:
      draw_screen(10);
      if (alarms_or_not_ready()) {
        rec_step = 1;
        rec_page_redraw = -1;
      } else if (s.fg_state == 0 && s.bg_state == 0 && shuttle_home() && queued_commands_done()) {
        // An axis that is not zeroed overrides the planned return step.
        rec_step = axis_zeroed_now() ? rec_return_step : 15;
        rec_page_redraw = -1;
      }
      break;
    case 11:
      draw_screen(11);
      if (door_delay() == 0) {
        rec_return_step = 11;
        rec_step = 12;
        break;
      }
      if (a == 'A' || a == 'a') {
        rec_step = 12;
      } else if (a == 'O' || a == 'o' || a == 'C' || a == 'c') {
        // The door switch decides, not the letter: O and C both give the opening screen with the
        // door closed and the closing screen with it open.
        rec_step = door_closed() ? 13 : 14;
      } else {
        break;  // other characters stay in the input line
      }
      clear_input_line();
      rec_return_step = 11;
      break;
    case 12:
      run_manual_screen();
      // A tool in the arm sends the operator through the checks of step 3 again, whatever return
      // step was set.
      if (handle_chain_manual_recovery_key() != 0) rec_step = s.arm_tool != 0 ? 3 : rec_return_step;
      break;
    case 13:
    case 14: {
      draw_screen(rec_step);
      // The handler can change rec_step, so the step that was run is remembered for the test
      // below.
      const int32_t step = rec_step;
      if (handle_chain_manual_recovery_key() == 0) break;
      // After the door opening that step 3 asked for, remaining states lead to the automatic offer
      // in step 9, and none to the prompt in step 11.
      if (step == 13 && rec_return_step == 3) {
        rec_step = s.fg_state == 0 && s.bg_state == 0 ? 11 : 9;
      } else {
        rec_step = rec_return_step;
        rec_return_step = 0;
      }
      break;
    }
    case 15:
      draw_screen(15);
      if (a == 'Y') {
        rec_step = 0;
        clear_recovery_rows_from_2();
        change_display(DISPLAY_POSITION);
        // Goes to the position display in zero return mode instead of the saved pair, since
        // zeroing the axis is what comes next.
        set_operating_mode(MODE_ZERO_RET, MODE_REASON_WORD_ONLY);
        clear_input_line();
      }
      break;
    default: post_alarm(ALARM_MISC_SOFTWARE_ERROR); break;
  }
}

// Clears the saved mode and display as well; enter_chain_tc_recovery fills them again and sets the
// first step.
void reset_chain_recovery_words() {
  rec_step = 0;
  rec_return_step = 0;
  rec_sub_step = 0;
  rec_drawn_step = 0;
  rec_drawn_sub = 0;
  rec_cage_pause = 0;
  rec_saved_mode = 0;
  rec_saved_display = 0;
  rec_status_codes[0] = 0;
  rec_status_codes[1] = 0;
  rec_status_codes[2] = 0;
  door_op_pending = 0;
  door_op_deadline = 0;
  put_away_deadline = 0;
  suggestion_id = 0;
  shown_suggestion = 0;
  suggestion_blink_deadline = 0;
  suggestion_blink_done = 0;
  rec_page_redraw = 0;
  rec_door_wait_deadline = 0;
}
