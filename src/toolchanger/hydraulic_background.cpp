// The hydraulic side-mount changer's (type 8) background: while the machine
// cuts it turns the magazine to the next tool's pocket, takes that tool into
// the arm, then turns the magazine to the spindle tool's pocket so that the
// tool the exchange brings out can be put straight back. It also turns the
// magazine pocket by pocket from the pendant in manual magazine mode, lets
// the foot pedal release a tool there, and pauses the arm while the cage is
// open. Its state is bg_state of chain_tc_state. Runs on the CNC thread when
// a controller drives run_tool_changer_background. The changer's flags in the
// STATUS box (types 7 and 8) are drawn here too.
#include "toolchanger/tool_changer.h"

#include <cstring>

#include "emulator/hw_hooks.h"
#include "executive/discrete_io.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "offsets/pocket_table.h"
#include "screen/lang_texts.h"
#include "screen/window_widget.h"
#include "screen/widget_support.h"

namespace {
constexpr int16_t arm_settle = 250;  // calls the arm rests at the magazine before it moves on
constexpr int16_t state_turn_to_spindle_tool = 57;  // reaching the spindle tool's pocket: no motion shown

int16_t motion_shown;  // "TC MOTION" is on the STATUS box
int16_t manual_shown;  // "TC MAN"
int16_t cage_shown;    // "CAGE OPEN"

int16_t& bg() { return chain_tc_state.bg_state; }
int32_t& T = hyd_bg_target;
int32_t& L = hyd_bg_latched_target;
int32_t& D = hyd_mag_direction;
int32_t& K = hyd_bg_countdown;
int16_t& P = tc_current_pocket;

bool reads(int16_t input) { return read_input_bank2(int16_t(input - 32)) != 0; }
bool at(int16_t input) { return !reads(input); }
void on(int16_t o) { write_output_relay_hw(o, 1); }
void off(int16_t o) { write_output_relay_hw(o, 0); }
void valve(int16_t opposite, int16_t o) {
  off(opposite);
  on(o);
}
int32_t p62() { return par<PAR_SHUTTLE_START_DELAY>(); }
bool cw_pressed() { return (tc_pendant_switches & 0x2) == 0; }
bool ccw_pressed() { return (tc_pendant_switches & 0x1) == 0; }
bool cage_open() { return hyd_cage_open() != 0; }
bool manual() { return hyd_manual_mode() != 0; }
int16_t magazine_size() { return number_of_tools(); }

void advance() {
  bg() = int16_t(bg() + 1);
  K = p62();
}
// One pass of the state's time-out; true when it ran out (the background stopped).
bool tick() {
  if (--K > 0) return false;
  stop_hyd_background();
  return true;
}
// A pocket number wrapped onto the magazine (above N -> 1, below 1 -> N).
int32_t wrap(int32_t p) {
  const int32_t n = magazine_size();
  if (p > n) return 1;
  if (p < 1) return n;
  return p;
}
// Both arm end switches made or both open: the arm's end is unknown.
bool arm_end_unknown() { return at(HYD_IN_ARM_CCW) == at(HYD_IN_ARM_CW); }

// 1. What starts the background: a pendant jog in manual magazine mode, or
// the put-away of the arm's tool and the fetch of the next one.
void enter() {
  const chain_tc_state_rec& st = chain_tc_state;
  if (manual() && st.fg_state == 0 && bg() == 0) {
    if (!cw_pressed() && !ccw_pressed() && hyd_jog_cw_request == 0 && hyd_jog_ccw_request == 0) {
      service_hyd_foot_pedal();
    } else if (cw_pressed() || hyd_jog_cw_request != 0) {
      T = P + 1;
      hyd_jog_cw_request = 0;
      bg() = 2;
    } else {
      T = P - 1;
      hyd_jog_ccw_request = 0;
      bg() = 2;
    }
    return;
  }
  const bool busy_page = current_display == DISPLAY_TC_RECOVERY || current_display == DISPLAY_GRAPHICS;
  if (st.arm_tool != 0 && st.fg_state == 0 && bg() == 0 && tc_target_pocket == 0 && !cage_open() && !busy_page) {
    bg() = 50;
    L = tc_target_pocket;
  } else if (tc_target_pocket > 0 && hyd_pocket_entry(tc_target_pocket) != tool_in_spindle.load() &&
             st.fg_state == 0 && bg() == 0 && !cage_open()) {
    if (busy_page) {
      tc_target_pocket = 0;  // no fetch during the graphics simulation or the recovery
    } else {
      bg() = st.arm_tool != 0 && st.arm_tool != hyd_pocket_entry(tc_target_pocket) ? 50 : 1;
      L = tc_target_pocket;
    }
  }
}

// 2. The magazine: to pocket T and the waits for the arm.
void run_magazine_state() {
  chain_tc_state_rec& st = chain_tc_state;
  switch (bg()) {
    case 1:
      T = tc_target_pocket;
      bg() = 2;
      break;
    case 50:  // to the arm tool's own pocket
      if (st.arm_tool != 0) {
        T = find_tool_pocket(st.arm_tool);
        bg() = T > 0 ? 52 : 0;
      } else {
        bg() = 0;
      }
      break;
    case 51:  // to the spindle tool's pocket, ready for the put-away
      if (tool_in_spindle.load() > 0) {
        T = find_tool_pocket(tool_in_spindle.load());
        bg() = T > 0 ? 52 : 0;
      } else {
        bg() = 0;
      }
      break;
    case 2: case 52: {  // the shorter way round
      const int32_t d = T - P;
      const int32_t abs_d = d < 0 ? -d : d;
      if (abs_d > magazine_size() / 2)
        D = d < 0 ? 1 : -1;
      else
        D = d < 0 ? -1 : 1;
      bg() = int16_t(bg() + 1);
      break;
    }
    case 3: case 53:
      if (P == T) {
        if (cage_open())
          bg() = 0;
        else if (bg() == 3 && st.arm_tool == 0)
          bg() = 10;
        else if (hyd_pocket_entry(P) == st.arm_tool)
          bg() = 60;
        else
          bg() = 0;
        break;
      }
      if (reads(HYD_IN_NOTCH_PIN) || reads(HYD_IN_TC_MARK) || reads(HYD_IN_TOOL_RELEASE)) {
        stop_hyd_background();
        break;
      }
      K = p62();
      on(HYD_OUT_NOTCH_PIN);  // pull the pin
      bg() = int16_t(bg() + 1);
      break;
    case 4: case 54:  // the pin is out: start the motor
      if (tick()) break;
      if (reads(HYD_IN_TOOL_RELEASE)) {
        stop_hyd_background();
        break;
      }
      if (!reads(HYD_IN_NOTCH_PIN)) break;
      if (D == 1) {
        valve(HYD_OUT_MAG_CCW, HYD_OUT_MAG_CW);
      } else if (D == -1) {
        valve(HYD_OUT_MAG_CW, HYD_OUT_MAG_CCW);
      } else {
        stop_hyd_background();
        break;
      }
      advance();
      break;
    case 5: case 55:
      if (tick()) break;
      if (reads(HYD_IN_TOOL_RELEASE)) {
        stop_hyd_background();
        break;
      }
      if (at(HYD_IN_TC_MARK) && at(HYD_IN_TOOL_ONE)) {
        // Still at pocket one's mark: only right when the count says so.
        if (P != 1) {
          stop_hyd_background();
          break;
        }
        bg() = int16_t(bg() + 1);  // on as state 6/56 in this call
        if (at(HYD_IN_TC_MARK)) {
          if (P == T) {
            advance();
          } else {
            bg() = int16_t(bg() - 1);
            K = p62();
          }
        }
        break;
      }
      if (!reads(HYD_IN_TC_MARK)) break;
      P = int16_t(wrap(P + D));  // the mark is left: count the pocket
      if (manual()) {
        // The magazine keeps turning while a button is held.
        T = wrap(ccw_pressed() ? P + 1 : cw_pressed() ? P - 1 : P);
      } else if (tc_target_pocket != L || cage_open()) {
        T = P;  // stop at the next pocket
      }
      if (P == T) off(HYD_OUT_NOTCH_PIN);  // drop the pin at the next mark
      advance();
      break;
    case 6: case 56:
      if (tick()) break;
      if (reads(HYD_IN_TOOL_RELEASE)) {
        stop_hyd_background();
        break;
      }
      if (!at(HYD_IN_TC_MARK)) break;
      if (P == T) {
        advance();
      } else {
        bg() = int16_t(bg() - 1);  // count the next pocket
        K = p62();
      }
      break;
    case 7: case 57:  // the pin is in: motor off
      if (tick()) break;
      if (reads(HYD_IN_TOOL_RELEASE)) {
        stop_hyd_background();
        break;
      }
      if (at(HYD_IN_NOTCH_PIN)) {
        off(HYD_OUT_MAG_CW);
        off(HYD_OUT_MAG_CCW);
        advance();
      }
      break;
    case 8: case 58:
      if (reads(HYD_IN_TC_MARK))
        stop_hyd_background();
      else
        bg() = int16_t(bg() + 1);
      break;
    case 9: case 59:
      if ((P == 1 && reads(HYD_IN_TOOL_ONE)) || (P != 1 && at(HYD_IN_TOOL_ONE))) {
        stop_hyd_background();  // the count does not match pocket one
        break;
      }
      bg() = int16_t(bg() + 1);
      if (manual()) bg() = 0;
      break;
    case 10:  // wait until the command steps leave the arm to the background
      if (cage_open() || tc_target_pocket != L)
        bg() = 0;
      else if (st.fg_state == 0)
        bg() = 200;
      break;
    case 60:
      if (cage_open() || tc_target_pocket != L)
        bg() = 0;
      else if (hyd_pocket_entry(P) == st.arm_tool && st.fg_state == 0)
        bg() = 300;
      break;
    default:
      break;
  }
}

// 3. The arm: 200-206 take the tool out of pocket P, 300-305 put it in.
void run_arm_state() {
  chain_tc_state_rec& st = chain_tc_state;
  switch (bg()) {
    case 200:
      if (cage_open()) {
        bg() = 0;
        break;
      }
      if (st.arm_tool == hyd_pocket_entry(tc_target_pocket) || tc_target_pocket != P || st.arm_tool != 0) {
        bg() = 0;
        break;
      }
      if (reads(HYD_IN_SWING_MAG) || arm_end_unknown()) {
        stop_hyd_background();
        break;
      }
      K = p62();
      valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG);
      valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      if (!hold_hyd_arm_turn()) {
        stop_hyd_background();
        break;
      }
      bg() = 201;
      break;
    case 201:
      if (tick()) break;
      if (at(HYD_IN_ARM_IN)) {
        advance();
        valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT);
      }
      break;
    case 202: {  // the slide has gripped the pocket's tool
      if (tick()) break;
      if (!at(HYD_IN_SLIDE_LEFT)) break;
      const int16_t tool = hyd_pocket_entry(P);
      if (tool < 0) {  // a pocket count beyond the table
        stop_hyd_background();
        break;
      }
      st.arm_tool = tool;
      if (at(HYD_IN_ARM_CW))
        st.arm_end = 0;
      else if (at(HYD_IN_ARM_CCW))
        st.arm_end = 1;
      else
        stop_hyd_background();  // the tool stays recorded
      bg() = int16_t(bg() + 1);
      K = arm_settle;
      break;
    }
    case 203:
      if (--K <= 0) {
        valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
        advance();
      }
      break;
    case 204:
      if (tick()) break;
      if (at(HYD_IN_ARM_OUT)) {
        valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
        advance();
      }
      break;
    case 205:
      if (tick()) break;
      if (at(HYD_IN_SLIDE_RIGHT)) {
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
        advance();
      }
      break;
    case 206:
      if (tick()) break;
      if (!at(HYD_IN_ARM_IN)) break;
      if (hyd_hold_flag == 1) {
        hyd_hold_flag = 0;
        bg() = 0;
      } else {
        bg() = 51;
        hyd_hold_flag = 0;
        K = p62();
      }
      break;
    case 300:
      if (cage_open() || hyd_pocket_entry(P) != st.arm_tool || st.arm_tool == 0) {
        bg() = 0;
        break;
      }
      if (reads(HYD_IN_SWING_MAG) || reads(HYD_IN_SLIDE_RIGHT) || arm_end_unknown()) {
        stop_hyd_background();
        break;
      }
      K = p62();
      valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG);
      valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
      if (!hold_hyd_arm_turn()) {
        stop_hyd_background();
        break;
      }
      valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
      bg() = 301;
      break;
    case 301:
      if (tick()) break;
      if (at(HYD_IN_ARM_OUT)) {
        valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT);
        advance();
      }
      break;
    case 302:
      if (tick()) break;
      if (at(HYD_IN_SLIDE_LEFT)) {
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
        advance();
      }
      break;
    case 303:
      if (tick()) break;
      if (at(HYD_IN_ARM_IN)) {
        bg() = 304;
        K = arm_settle;
      }
      break;
    case 304:  // the tool is in its pocket: the slide lets go of it
      if (--K <= 0) {
        valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
        st.arm_tool = 0;
        advance();
      }
      break;
    case 305:
      if (tick()) break;
      if (at(HYD_IN_SLIDE_RIGHT)) bg() = 0;
      break;
    default:
      break;
  }
}

// The valves a paused arm state switches on again when the cage is closed.
enum resume_valve : int16_t { NONE, SWING_MAG, ARM_IN, ARM_OUT, SLIDE_LEFT, SLIDE_RIGHT, HOLD_TURN };
struct resume_row {
  int16_t state;
  resume_valve valves[4];
};
constexpr resume_row resume_rows[] = {
    {1201, {SWING_MAG, ARM_IN, HOLD_TURN, NONE}},
    {1202, {ARM_IN, HOLD_TURN, SLIDE_LEFT, NONE}},
    {1204, {ARM_OUT, HOLD_TURN, SLIDE_LEFT, NONE}},
    {1205, {ARM_OUT, HOLD_TURN, SLIDE_RIGHT, NONE}},
    {1206, {ARM_IN, HOLD_TURN, SLIDE_RIGHT, NONE}},
    {1301, {SWING_MAG, ARM_OUT, SLIDE_RIGHT, HOLD_TURN}},
    {1302, {SWING_MAG, SLIDE_LEFT, ARM_OUT, HOLD_TURN}},
    {1303, {SWING_MAG, ARM_IN, HOLD_TURN, NONE}},
    {1305, {SWING_MAG, SLIDE_RIGHT, ARM_IN, HOLD_TURN}},
};

// False when the held turn failed.
bool switch_on(resume_valve v) {
  switch (v) {
    case SWING_MAG: valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG); break;
    case ARM_IN: valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN); break;
    case ARM_OUT: valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT); break;
    case SLIDE_LEFT: valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT); break;
    case SLIDE_RIGHT: valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT); break;
    case HOLD_TURN: return hold_hyd_arm_turn();
    case NONE: break;
  }
  return true;
}

// A paused arm state (bg_state + 1000): waits while the cage is open.
void run_paused_state() {
  if (cage_open()) return;
  if (bg() == 1203 || bg() == 1304) {
    // The pause at the magazine goes on; its end moves to the next paused state.
    if (--K <= 0) {
      if (bg() == 1203) {
        valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
      } else {
        valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
        chain_tc_state.arm_tool = 0;
      }
      advance();
    }
    return;
  }
  for (const resume_row& r : resume_rows) {
    if (r.state != bg()) continue;
    for (resume_valve v : r.valves) {
      if (switch_on(v)) continue;
      bg() = int16_t(bg() - 1000);
      stop_hyd_background();
      return;
    }
    bg() = int16_t(bg() - 1000);
    return;
  }
}

bool pausable(int16_t b) { return (b >= 201 && b <= 206) || (b >= 301 && b <= 305); }
bool paused(int16_t b) { return (b >= 1201 && b <= 1206) || (b >= 1301 && b <= 1305); }

// The status box's text of `cells` cells at text column col of its row.
void draw_flag(window_rec* win, int16_t col, const char* text, int16_t cells, bool inverse) {
  char buffer[16];
  std::strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = 0;
  if (std::strlen(buffer) > size_t(cells)) buffer[cells] = 0;
  const int16_t cell = font_cell_width();
  draw_window_field_text(win, int16_t(col * cell), 5, buffer, int16_t(cells * cell), inverse ? FIELD_INVERT : 0);
}
}  // namespace

void service_hyd_foot_pedal() {
  const bool released = !cw_pressed() && !ccw_pressed();
  const bool pedal = (tc_pendant_switches & 0x8) == 0;
  if (released && pedal && at(HYD_IN_NOTCH_PIN) && at(HYD_IN_TC_MARK)) {
    if (hyd_pedal_latch == 0)
      hyd_pedal_latch = 1;
    else
      on(HYD_OUT_TOOL_RELEASE);
  } else if (hyd_pedal_latch != 0) {
    off(HYD_OUT_TOOL_RELEASE);
    hyd_pedal_latch = 0;
  }
}

void run_hyd_background() {
  if (tool_changer_type() != 8) return;
  if (P < 1 && operating_mode != MODE_ZERO_RET) return;
  if (carousel_home_request < 0) return;
  if (machine_ready.load() == 0) {
    hyd_jog_cw_request = hyd_jog_ccw_request = 0;
    return;
  }
  enter();
  // The arm belongs to the command steps while one runs.
  if (chain_tc_state.fg_state > 1 && bg() > 199) return;
  if (paused(bg())) {
    run_paused_state();
    return;
  }
  if (pausable(bg()) && cage_open()) {
    pause_hyd_background();
    return;
  }
  if (bg() >= 200)
    run_arm_state();
  else
    run_magazine_state();
}

void draw_tc_status_flags(window_rec* win) {
  const int16_t type = tool_changer_type();
  if (type != 7 && type != 8) return;
  const bool cage_bit = (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0;
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  const int16_t bg = chain_tc_state.bg_state;
  const bool axis_moves = type == 7 && axis_fault_words[board2 ? 9 : 4].load(std::memory_order_relaxed) != 0;
  if (axis_moves || (bg != 0 && bg != state_turn_to_spindle_tool)) {
    draw_flag(win, 4, get_prompt_text(PROMPT_TC_MOTION), 9, true);
    motion_shown = -1;
  } else {
    if (motion_shown) {
      draw_flag(win, 4, "", 9, false);
      motion_shown = 0;
    }
    if ((type == 8 && manual()) || (type == 7 && cage_bit && manual())) {
      draw_flag(win, 4, get_prompt_text(PROMPT_TC_MANUAL), 6, true);
      manual_shown = -1;
    } else if (manual_shown) {
      draw_flag(win, 4, "", 6, false);
      manual_shown = 0;
    }
  }
  const bool open = (type == 8 && cage_open()) || (type == 7 && cage_bit && read_input_bank2(5) != 0);
  if (open) {
    draw_flag(win, 21, get_prompt_text(PROMPT_CAGE_OPEN), 9, true);
    cage_shown = -1;
  } else if (cage_shown) {
    draw_flag(win, 21, "", 9, false);
    cage_shown = 0;
  }
}

void reset_hyd_background_words() {
  motion_shown = 0;
  manual_shown = 0;
  cage_shown = 0;
}
