// The recovery wizard of the hydraulic side-mount changer (type 8): from an
// interrupted change back to a known state. One step per display pass on
// the TOOL CHANGER RECOVERY window: the step's screen is drawn when the step
// changed, the footer (arm home, pocket, tool in the arm) on every pass, then
// the step acts. The wizard moves nothing itself: it queues the changer's
// numbered command steps and watches fg_state, bg_state and the hold flag.
// Answers are the first letter of the input line, upper or lower case.
// CNC thread only.
#include "toolchanger/tool_changer.h"

#include <cctype>
#include <cstdio>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "interpreter/axis_targets.h"
#include "screen/format.h"
#include "screen/lang_texts.h"

int16_t tc_recovery_return_step;
int16_t tc_recovery_drawn_step;
int32_t tc_door_open_deadline;
int32_t tc_door_close_deadline;

namespace {

// Prompt texts of the wizard's screens.
enum : int16_t {
  P_WARN_FIRST = 8, P_WARN_LAST = 12, P_CONTINUE = 20, P_FALL_1 = 74, P_FALL_2 = 75, P_ARM_HOME = 132,
  P_CLOSE_CAGE = 104, P_AUTO_MODE = 105, P_MANUAL_FUNCTIONS = 109, P_PRESS_A_AUTO = 110, P_PRESS_M_MANUAL = 111,
  P_AUTO_IN_PROGRESS = 112, P_ESTOP_ABORTS = 113, P_CHECK_POCKET = 114, P_AND_POCKET = 115, P_ARE_EMPTY = 116,
  P_IS_EMPTY = 117, P_SWITCH_TO_MANUAL = 118, P_RECOVERY_COMPLETE = 119, P_NEW_MODE = 120, P_MANUAL_TC_OP = 121,
  P_A_ARM = 122, P_M_MAGAZINE = 123, P_O_OPEN = 124, P_C_CLOSE = 125, P_BUMP_TITLE = 126, P_BUMP_1 = 127,
  P_BUMP_2 = 128, P_BUMP_HOME = 129, P_BUMP_PDOWN = 130, P_BUMP_UP = 131, P_BUMP_DOWN = 133, P_BUMP_END = 134,
  P_BUMP_PUP = 135, P_BUMP_LEFT = 136, P_BUMP_RIGHT = 137, P_MAG_TITLE = 138, P_MAG_HOME = 139, P_OPEN_TITLE = 140,
  P_DOOR_MUST_BE = 141, P_OPEN_TO_PROCEED = 142, P_DOOR_FREE = 143, P_TO_MOVE = 144, P_READY_OPEN = 145,
  P_PUT_AWAY_TITLE = 146, P_TOOL_IN_ARM = 147, P_READY_PUT_AWAY = 148, P_NO_TOOL_TITLE = 149, P_NO_TOOL_1 = 150,
  P_NO_TOOL_2 = 151, P_NO_TOOL_3 = 152, P_NO_TOOL_4 = 153, P_NO_TOOL_5 = 154, P_MAG_NOT_HOME = 155,
  P_CLOSED_TO_FINISH = 156, P_READY_CLOSE = 157, P_CURRENT_POCKET = 158, P_TOOL_IN_ARM_IS = 159,
  P_DOOR_TIMEOUT_1 = 160, P_DOOR_TIMEOUT_2 = 161,
};

// The changer's command steps the wizard queues.
enum : int16_t {
  HYD_STEP_ABORT = 100, HYD_STEP_WAIT_BG = 201, HYD_STEP_HOME_MAG = 2000, HYD_STEP_FINISH = 300,
  HYD_STEP_ARM_BACK = 3000, HYD_STEP_UNDO_PULL = 4000, HYD_STEP_UNDO_TURN = 4100, HYD_STEP_PUT_AWAY = 4200,
  HYD_STEP_PUT_AWAY_SPINDLE = 4300, HYD_STEP_ARM_TO_CCW = 612, HYD_STEP_ARM_TO_CW = 610,
};

constexpr int16_t WARNING_WIDTH = 38;

int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool alarms_or_not_ready() { return alarm_count != 0 || machine_ready.load() == 0; }
bool cage_open_or_manual() { return hyd_cage_open() || hyd_manual_mode(); }
bool door_closed() { return read_input(INPUT_APC_DOOR) != 0; }
char answer() { return input_line_length > 0 ? char(std::toupper(uint8_t(input_line[0]))) : char(0); }
void queue(int16_t step) { queue_tc_step_block(step, 0); }
bool changer_idle() { return chain_tc_state.fg_state == 0 && chain_tc_state.bg_state == 0 && hyd_hold_flag == 0; }

void text(int16_t prompt, int16_t width, int16_t col, int16_t row, int16_t attr = 0) {
  print_text_field(get_prompt_text(prompt), width, col, row, attr, 0);
}

void door_timeout_lines() {
  text(P_DOOR_TIMEOUT_1, 40, 1, 13, 1);
  text(P_DOOR_TIMEOUT_2, 40, 1, 14, 1);
}

void draw_step_texts(int16_t step) {
  char buf[16];
  switch (step) {
    case 14:
      text(P_CLOSE_CAGE, 22, 1, 5, 1);
      text(P_AUTO_MODE, 28, 1, 6, 1);
      break;
    case 10:
      // The warning's lines in fields as wide as the longest of them, so
      // none of it is cut off.
      text(P_FALL_1, WARNING_WIDTH, 2, 4);
      text(P_FALL_2, WARNING_WIDTH, 2, 5);
      for (int16_t p = P_WARN_FIRST; p <= P_WARN_LAST; ++p) text(p, WARNING_WIDTH, 2, int16_t(6 + p - P_WARN_FIRST));
      text(P_MANUAL_FUNCTIONS, 30, 2, 16);
      text(P_CONTINUE, 33, 2, 17);
      break;
    case 21:
      text(P_PRESS_A_AUTO, 33, 1, 5);
      text(P_PRESS_M_MANUAL, 33, 1, 6);
      break;
    case 22:
    case 25:
      text(P_AUTO_IN_PROGRESS, 25, 1, 5);
      text(P_ESTOP_ABORTS, 25, 1, 6);
      break;
    case 23: {
      const int16_t arm = chain_tc_state.arm_tool, spindle = tool_in_spindle.load();
      if (arm != 0 || spindle != 0) {
        text(P_CHECK_POCKET, 30, 1, 5);
        std::snprintf(buf, sizeof buf, "%d ", arm);
        print_text_field(buf, 4, 1, 6, 0, 0);
        if (spindle != 0) {
          text(P_AND_POCKET, 11, 5, 6);
          std::snprintf(buf, sizeof buf, "%d", spindle);
          print_text_field(buf, 4, 16, 6, 0, 0);
          text(P_ARE_EMPTY, 10, 20, 6);
        } else {
          text(P_IS_EMPTY, 10, 5, 6);
        }
        text(P_SWITCH_TO_MANUAL, 50, 1, 8);
      }
      text(P_CONTINUE, 34, 1, 17);
      break;
    }
    case 11:
      text(P_RECOVERY_COMPLETE, 30, 1, 5);
      text(P_NEW_MODE, 20, 1, 6);
      text(P_MANUAL_TC_OP, 30, 1, 7);
      text(P_A_ARM, 8, 1, 9);
      text(P_M_MAGAZINE, 13, 1, 10);
      text(P_O_OPEN, 14, 1, 11);
      text(P_C_CLOSE, 15, 1, 12);
      break;
    case 13:
      text(P_BUMP_TITLE, 32, 1, 4, 1);
      text(P_BUMP_1, 37, 1, 6);
      text(P_BUMP_2, 35, 1, 7);
      text(P_BUMP_HOME, 30, 1, 9);
      text(P_BUMP_PDOWN, 35, 1, 10);
      text(P_BUMP_UP, 11, 1, 11);
      text(P_BUMP_DOWN, 14, 1, 12);
      text(P_BUMP_END, 13, 1, 13);
      text(P_BUMP_PUP, 16, 1, 14);
      text(P_BUMP_LEFT, 17, 1, 15);
      text(P_BUMP_RIGHT, 19, 1, 16);
      text(P_CONTINUE, 34, 1, 17);
      break;
    case 12:
      text(P_MAG_TITLE, 40, 1, 4, 1);
      text(P_MAG_HOME, 17, 1, 6);
      text(P_CONTINUE, 34, 1, 17);
      break;
    case 15:
      text(P_OPEN_TITLE, 22, 1, 4, 1);
      text(P_DOOR_MUST_BE, 30, 1, 6);
      text(P_OPEN_TO_PROCEED, 30, 1, 7);
      text(P_DOOR_FREE, 30, 1, 9);
      text(P_TO_MOVE, 30, 1, 10);
      text(P_READY_OPEN, 32, 1, 12);
      text(P_CONTINUE, 34, 1, 17);
      break;
    case 26:
      text(P_PUT_AWAY_TITLE, 13, 1, 4, 1);
      text(P_TOOL_IN_ARM, 28, 1, 6);
      text(P_READY_PUT_AWAY, 35, 1, 7);
      text(P_CONTINUE, 34, 1, 17);
      break;
    case 27:
      text(P_NO_TOOL_TITLE, 18, 1, 4, 1);
      text(P_NO_TOOL_1, 33, 1, 6);
      text(P_NO_TOOL_2, 34, 1, 7);
      text(P_NO_TOOL_3, 38, 1, 8);
      text(P_NO_TOOL_4, 38, 1, 10);
      text(P_NO_TOOL_5, 41, 1, 11);
      text(P_CONTINUE, 34, 1, 17);
      break;
    case 16:
      text(P_MAG_NOT_HOME, 28, 1, 4, 1);
      text(P_DOOR_MUST_BE, 30, 1, 6);
      text(P_CLOSED_TO_FINISH, 26, 1, 7);
      text(P_DOOR_FREE, 28, 1, 9);
      text(P_TO_MOVE, 38, 1, 10);
      text(P_READY_CLOSE, 41, 1, 12);
      text(P_CONTINUE, 34, 1, 17);
      break;
    default: break;
  }
}

// The footer under every screen: arm home and the magazine's pocket, the tool
// in the arm, and in the debug display mode the sequence states.
void draw_hyd_recovery_footer() {
  char buf[32];
  const int16_t home_width = 8;
  if (hyd_arm_is_home()) text(P_ARM_HOME, home_width, 1, 18, 1);
  else print_text_field("", home_width, 1, 18, 0, 0);
  const int16_t col = home_width + 1;
  if (tc_current_pocket > 0) {
    text(P_CURRENT_POCKET, 17, col, 18, 1);
    std::snprintf(buf, sizeof buf, "%3d", tc_current_pocket);
    print_text_field(buf, 3, int16_t(col + 17), 18, 1, 0);
  } else {
    // Over the whole width of the pocket line, so no digit of an earlier
    // pocket number stays behind the text.
    text(P_MAG_NOT_HOME, 20, col, 18);
  }
  const int16_t empty = chain_tc_state.arm_tool == 0 ? 1 : 0;
  text(P_TOOL_IN_ARM_IS, 14, 1, 19, empty);
  std::snprintf(buf, sizeof buf, "%3d ", chain_tc_state.arm_tool);
  print_text_field(buf, 3, 15, 19, empty, 0);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    std::snprintf(buf, sizeof buf, "FG=%5ld BG=%5d", long(chain_tc_state.fg_state), chain_tc_state.bg_state);
    print_text_field(buf, 20, 20, 20, 0, 0);
    std::snprintf(buf, sizeof buf, "flag = %d ", hyd_hold_flag);
    print_text_field(buf, 15, 20, 21, 0, 0);
  }
}

// A door move: the screen waits for the door's switch and shows the time-out
// lines once the deadline has passed.
int16_t watch_door(int32_t& deadline, bool reached) {
  if (reached) {
    deadline = 0;
    return 1;
  }
  if (deadline > 0 && now() - deadline > 0) door_timeout_lines();
  return 0;
}

// Drives the changer door and sets the deadline by which its switch must
// follow.
void drive_door(int16_t open, int32_t& deadline) {
  write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, open);
  deadline = now() + par<PAR_AIR_TC_DOOR_DELAY>();
}

}  // namespace

void clear_hyd_recovery_area() {
  for (int16_t row = 2; row <= 30; ++row) print_text_field("", 77, 1, row, 0, 0);
}

void draw_hyd_recovery_screen(int16_t step) {
  if (step != tc_recovery_drawn_step) {
    tc_recovery_drawn_step = step;
    clear_hyd_recovery_area();
    draw_step_texts(step);
  }
  draw_hyd_recovery_footer();
}

int16_t run_hyd_magazine_recovery() {
  auto& s = chain_tc_state;
  if (s.bg_state < 0) s.bg_state = 0;
  const char a = answer();
  if (a == 'H') {
    clear_input_line();
    if (s.bg_state < 0) s.bg_state = 0;
    queue(HYD_STEP_HOME_MAG);
    queue(HYD_STEP_FINISH);
    return 0;
  }
  if (a == 'Y') {
    tc_recovery_step = 0;
    clear_input_line();
    return 1;
  }
  if (a == 0 && tc_current_pocket < 0) tc_current_pocket = int16_t(-tc_current_pocket);
  return 0;
}

int16_t run_hyd_bump_arm() {
  auto& s = chain_tc_state;
  if (s.bg_state <= -200) s.bg_state = 0;
  s.fg_state = 0;
  if (answer() == 'Y') {
    clear_input_line();
    return 1;
  }
  int16_t step = 0;
  switch (current_key) {
    case KLEFT: step = 1000; break;
    case KRIGHT: step = 1100; break;
    case KPUP: step = 1200; break;
    case KEND: step = 1300; break;
    case KUP: step = 1400; break;
    case KDOWN: step = 1500; break;
    case KHOME: step = 1600; break;
    case KPDOWN: step = 1700; break;
    default: break;
  }
  if (step != 0) {
    queue(step);
    current_key = 0;
  }
  return 0;
}

int16_t run_hyd_door_open() {
  const char a = answer();
  if (a == 'Y') {
    drive_door(1, tc_door_open_deadline);
    clear_input_line();
    return 0;
  }
  if (a != 0) return 0;  // another answer stays in the line
  return watch_door(tc_door_open_deadline, !door_closed());
}

int16_t run_hyd_door_close() {
  // The door starts closing as soon as the screen is shown.
  if (tc_door_close_deadline == 0) {
    drive_door(0, tc_door_close_deadline);
  }
  const char a = answer();
  if (a == 'Y') {
    drive_door(0, tc_door_close_deadline);
    clear_input_line();
    return 0;
  }
  if (a != 0) return 0;
  return watch_door(tc_door_close_deadline, door_closed());
}

int16_t plan_hyd_auto_recovery() {
  auto& s = chain_tc_state;
  const int32_t fg = s.fg_state;
  const int16_t bg = s.bg_state;
  auto is = [](int32_t v, std::initializer_list<int32_t> list) {
    for (int32_t x : list)
      if (v == x) return true;
    return false;
  };
  // The exchange ended (step 504 found the arm in and swapped the tool
  // records) and the trip back had not begun: the arm stands where step 600
  // starts from, so it goes back as from there. Without this the wizard
  // queued nothing and waited at its step 22 for a command word that
  // nothing clears.
  const bool exchanged = fg == -504 && read_input_bank2(int16_t(HYD_IN_ARM_IN - 32)) == 0;
  int16_t result = 3;
  if (is(fg, {-612, -604, -603, -404, -403})) {
    queue(HYD_STEP_ABORT);
    queue(HYD_STEP_ARM_TO_CCW);
  } else if (is(fg, {-611, -610, -602, -601, -600, -406, -405}) || exchanged) {
    queue(HYD_STEP_ABORT);
    queue(HYD_STEP_ARM_TO_CW);
  } else if (fg >= -503 && fg <= -500) {
    // A failed exchange: the arm turns back with both tools; the operator
    // checks their pockets (step 23) before they are put away.
    hyd_hold_flag = 1;
    queue(HYD_STEP_UNDO_PULL);
    queue_tool_unclamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue(HYD_STEP_UNDO_TURN);
    queue_tool_clamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue(HYD_STEP_ARM_TO_CW);
    result = 23;
  } else if (is(fg, {-402, -401, -400, -1})) {
    queue(HYD_STEP_ABORT);
    queue(HYD_STEP_ARM_BACK);
  } else if (is(bg, {-305, -202, -201, -200})) {
    hyd_hold_flag = 1;
    s.bg_state = 0;
    s.fg_state = 0;
    queue(HYD_STEP_ABORT);
    queue(HYD_STEP_ARM_BACK);
  } else if (is(bg, {-304, -303, -204, -203})) {
    hyd_hold_flag = 1;
    s.bg_state = 1204;
    queue(HYD_STEP_WAIT_BG);
  } else if (is(bg, {-302, -205})) {
    hyd_hold_flag = 1;
    s.bg_state = 1205;
    queue(HYD_STEP_WAIT_BG);
  } else if (is(bg, {-301, -300, -206})) {
    hyd_hold_flag = 1;
    s.bg_state = 1206;
    queue(HYD_STEP_WAIT_BG);
  } else {
    return 3;  // nothing to undo, not even the homing
  }
  queue(HYD_STEP_HOME_MAG);
  queue(HYD_STEP_FINISH);
  return result;
}

void run_hyd_recovery() {
  int16_t& r = tc_recovery_step;
  int16_t& rr = tc_recovery_return_step;
  auto& s = chain_tc_state;
  // Without a ready machine (E-STOP) the wizard waits at its step 1 and
  // starts again from there.
  if (machine_ready.load() == 0) {
    r = 1;
    draw_hyd_recovery_screen(r);
    return;
  }
  draw_hyd_recovery_screen(r);
  const char a = answer();
  auto check_from_2 = [&] {
    if (cage_open_or_manual()) {
      rr = 2;
      r = 14;
    } else if (door_closed()) {
      rr = 2;
      r = 15;
    } else if (!hyd_arm_is_home()) {
      rr = 3;
      r = 10;
    } else {
      return true;  // continue as step 3
    }
    return false;
  };
  auto check_3 = [&] {
    rr = 3;
    if (!hyd_arm_is_home()) r = 13;
    else if (tc_current_pocket < 1) r = 12;
    else if (s.arm_tool != 0) r = 26;
    else if (tool_in_spindle.load() == 0) r = 27;
    else {
      rr = 0;
      r = 16;  // close the door and finish
    }
  };
  switch (r) {
    case 0:
      current_tool_unknown = 0;
      if (cage_open_or_manual()) {
        rr = 0;
        r = 14;
        break;
      }
      if (hyd_arm_is_home() && tc_current_pocket > 0) {
        s.bg_state = 0;
        s.fg_state = 0;
      }
      r = 11;
      break;
    case 1:
      reset_hyd_changer(0);
      if (check_from_2()) check_3();
      break;
    case 2:
      if (check_from_2()) check_3();
      break;
    case 3: check_3(); break;
    case 10:
      if (a == 'Y') r = 21;
      else if (a == 'M') r = 11;
      if (a != 0) clear_input_line();
      break;
    case 11: {
      int16_t next = 0;
      if (a == 'M') next = 12;
      else if (a == 'A') next = 13;
      else if (a == 'O' || a == 'C') {
        rr = 11;
        next = a == 'O' ? 15 : 16;
      }
      if (next != 0) {
        r = next;
        clear_input_line();
      }
      break;
    }
    case 12:
      if (run_hyd_magazine_recovery()) r = rr;
      break;
    case 13:
      if (run_hyd_bump_arm()) r = rr;
      break;
    case 14:
      if (!cage_open_or_manual()) r = rr;
      break;
    case 15:
      if (run_hyd_door_open()) {
        r = rr;
        rr = 0;
      }
      break;
    case 16:
      if (run_hyd_door_close()) {
        r = rr;
        rr = 0;
      }
      break;
    case 21:
      if (a == 'A') {
        rr = plan_hyd_auto_recovery();
        r = 22;
      } else if (a == 'M') {
        r = 0;
      }
      if (a != 0) clear_input_line();
      break;
    case 22:
      if (alarms_or_not_ready()) r = 1;
      else if (changer_idle()) r = rr;
      break;
    case 23:
      if (a == 'Y') r = 24;
      if (a != 0) clear_input_line();
      break;
    case 24:
      hyd_hold_flag = 1;
      queue(HYD_STEP_PUT_AWAY);
      queue(HYD_STEP_PUT_AWAY_SPINDLE);
      r = 25;
      break;
    case 25:
      if (alarms_or_not_ready()) r = 1;
      else if (changer_idle()) r = 3;
      break;
    case 26:
    case 27:
      if (a == 'Y') {
        // The hold flag marks the changer busy from the answer on, as step 24
        // does, so step 22 does not find it idle before the put-away has
        // begun and ask again for the tool it is putting away; the finish
        // step then takes the flag back, since the put-away alone never
        // clears it, and step 22 ends when the background is done.
        hyd_hold_flag = 1;
        queue(HYD_STEP_PUT_AWAY);
        queue(HYD_STEP_FINISH);
        r = 22;
        rr = 3;
      }
      if (a != 0) clear_input_line();
      break;
    default: break;
  }
}

void reset_hyd_recovery_words() {
  tc_recovery_return_step = 0;
  tc_recovery_drawn_step = 0;
  tc_door_open_deadline = 0;
  tc_door_close_deadline = 0;
}
