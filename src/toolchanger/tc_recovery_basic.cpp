// The basic tool-changer recovery (changer type 1, the manual changer and
// every type without a recovery of its own) and the carousel recovery of the
// horizontal carousels with a shuttle (types 2 to 4). Both ask about the tool
// in the spindle and answer by queueing block sequences that the block
// executor carries out; each prompt is drawn once, then the step waits for
// the operator's answer in the input line. CNC thread only.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "emulator/hw_hooks.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/power_up.h"
#include "executive/spindle.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "program/edit_cursor.h"

// Carousel recovery only: names the question whose answer carousel_answer expects, and 0 means
// none. It is separate from tc_recovery_step because that step is parked at -1 while the operator
// thinks, so this word alone remembers what was asked.
int16_t tc_recovery_wait_step;
// Set once step 7 has switched the door output on, so later passes only poll the door input.
// Whoever starts step 7 must clear it first.
int16_t qv_door_flag;
// The step the basic recovery last served, taken after an alarm has replaced it by 12, so it can
// differ from tc_recovery_step.
int16_t tc_recovery_shown_step;

namespace {

constexpr int16_t Z_HOME_SWITCH_BIT = 0x2000;

bool in(int16_t n) { return read_input(n) != 0; }
// The zeroed word counts as true only at -1; any other value is treated as not zeroed.
bool z_zeroed() { return axis_zeroed[AXIS_Z].load() == -1; }
bool alarms_or_not_ready() { return alarm_count != 0 || machine_ready.load() == 0; }
bool air_door() { return par<PAR_AIR_TC_DOOR_DELAY>() != 0; }
// Either no-shuttle-step bit selects the QV sequences. Where the two kinds differ, the code tests
// qv2_carousel first, so it wins if both bits are set.
bool qv_carousel() { return (common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) != 0; }
bool qv2_carousel() { return (common_switch_3() & CS3_NO_SHUTTLE_STEPS_1) != 0; }
bool qv3_carousel() { return (common_switch_3() & CS3_NO_SHUTTLE_STEPS_2) != 0; }

// The answer typed: the first character of the input line, 0 when it is empty.
char answer() { return input_line_length > 0 ? input_line[0] : char(0); }

// The tool-change offset is stored in counts, while the move builders here take axis units, so
// every use of it goes through this conversion.
int32_t tc_position(int16_t axis) {
  return counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, axis), axis);
}
bool zero_axis_tc(int16_t axis) { return (get_axis_parameter(KIND_SPARE_2, axis) & SW2_ZERO_AXIS_TC) != 0; }

// Targets are passed for all five axes, but only those in mask are meant to move; the zeros given
// for the others are fillers, not positions.
void rapid(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t mask) {
  queue_machine_move(x, y, z, a, b, 0, 0, 0, 0, 0, 1, mask);
}
void rapid_z(int32_t z) { rapid(0, 0, z, 0, 0, MOVE_Z); }
void rapid_y(int32_t y) { rapid(0, y, 0, 0, 0, MOVE_Y); }

// A straight feed move of Y alone at DRAW BAR Z VEL UNCL.
void feed_y(int32_t y) {
  // The block is built in place at the queue's write index and becomes part of the queue only by
  // the commit. When the builder returns a negative value nothing is committed, and the stale slot
  // is cleared by the next use. The other axes are given their present targets so that Y moves
  // alone.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (build_feed_move(MOVE_Y, axis_targets[AXIS_X], y, axis_targets[AXIS_Z], axis_targets[AXIS_A],
                      axis_targets[AXIS_B], par<PAR_DRAW_BAR_Z_VEL_UNCL>(), CODE_LINE, 1) >= 0)
    commit_motion_block();
}

// The carousel to the pocket of a tool.
void carousel_to_tool(int16_t tool) {
  // Type 2 without the second board is positioned by pocket number; every other case goes through
  // step_carousel.
  if (tool_changer_type() == 2 && !second_board_present.load()) move_carousel_to_pocket(tool, 0);
  else step_carousel(tool, 1);
}

// Y to 0: with the air door straight there; without it out of the draw-bar
// stroke first, then the stroke at its feed.
void y_to_zero() {
  if (air_door()) {
    rapid_y(0);
    return;
  }
  rapid_y(counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Y));
  flush_pending_sync_block();
  feed_y(0);
}

// Queues the opening only while the door input still reads on. Step 7 waits for the same input to
// go off, so off stands for an open door and nothing needs queueing then. The wait block keeps the
// following Y move from starting before the door has moved.
void open_door() {
  if (air_door() && in(INPUT_APC_DOOR)) {
    queue_tc_door_block(0);
    queue_tc_door_wait_block();
  }
}

// Must be paired with end_marks: both words are global and affect whatever is queued afterwards,
// so a sequence that returned early would leave machine coordinates forced for later blocks.
void begin_marks() {
  force_machine_coordinates = -1;
  queued_sequence_kind = -2;
}
void end_marks() {
  // Clears only bit 0, which begin_restore sets. The basic sequences never set it through
  // begin_marks, and the other mark bits are left as they are.
  sequence_block_marks &= int16_t(~1);
  force_machine_coordinates = 0;
  queued_sequence_kind = 0;
}

// The bracket of the carousel restore sequences: coolant off with its state
// remembered, and back as it was at the end.
void begin_restore() {
  begin_marks();
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 4);
  sequence_block_marks |= 1;
}
void end_restore() {
  queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
  // The coolant is restored before end_marks, so this block is still queued under the sequence's
  // marks.
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 3);
  end_marks();
}

// --- basic recovery sequences ---

void queue_tc_position_move() {
  // First half of the basic tool return, queued by step 11. It ends with the shuttle in and waits
  // there for the operator's Y; queue_basic_tool_return then does the second half. Z must be
  // zeroed beforehand, as the move is to a machine position.
  begin_marks();
  queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
  int32_t mask = MOVE_Z;
  // A and B join the Z move, to 0, only if their own parameter asks for it. With the bit set for A
  // alone the mask is MOVE_Z | MOVE_A, and B stays where it is.
  if (zero_axis_tc(AXIS_A)) mask |= MOVE_A;
  if (zero_axis_tc(AXIS_B)) mask |= MOVE_B;
  rapid(0, 0, counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z), 0, 0, mask);
  queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), -1);
  queue_shuttle_in_block();
  if (par<PAR_PRE_CHARGE_DELAY>() != 0) queue_mcode_block(OUTPUT_TSC_PRE_CHARGE, 0);
  end_marks();
}

// Expects the shuttle in and Z at the tool-change position, as queue_tc_position_move left them.
// The order matters: the tool is unclamped before Z moves to the draw-bar offset, and the shuttle
// cycles only after that move, so it never travels with the spindle still on the tool.
void queue_basic_tool_return() {
  begin_marks();
  if (par<PAR_PRE_CHARGE_DELAY>() != 0) {
    queue_mcode_block(OUTPUT_TSC_PRE_CHARGE, 1);
    queue_dwell_block(par<PAR_PRE_CHARGE_DELAY>());
  }
  queue_tool_unclamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  rapid_z(counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z));
  queue_tool_clamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_shuttle_cycle();
  queue_tool_change_end_block();
  end_marks();
}

// Prompt texts in a field of width at a column, one per row.
void prompt_at(int16_t prompt, int16_t width, int16_t col, int16_t row) {
  print_recovery_prompt(prompt, width, col, row);
}

// Leaves the recovery for a display: rows cleared, step 0.
void leave_recovery(int16_t display) {
  // Step 0 makes run_basic_tc_recovery return at once, so the recovery starts afresh the next time
  // a step is set.
  clear_recovery_window_rows();
  tc_recovery_step = 0;
  change_display(display);
}

// The Z-unsafe step's keys, shared by the basic and the carousel recovery.
void serve_z_unsafe_keys() {
  // Callers come here only while the Z home switch bit is off and the input line is empty. Each
  // key is zeroed once served, so one press acts once and not on every display pass.
  if (current_key == KJOGZP) {
    jog_z_up_for_basic_recovery();
    current_key = 0;
  } else if (current_key == KTLR) {
    tc_recovery_release_used_basic = 1;
    toggle_tool_release();
    current_key = 0;
  }
}

// --- carousel recovery sequences ---

void queue_carousel_restore() {
  // Return of the tool for carousels that approach it with Y. Without an air door Y feeds through
  // the draw-bar stroke and then rapids to the change position; y_to_zero runs the same two stages
  // backwards. The shuttle cycles between unclamp and clamp, while Y is still at the change
  // position.
  begin_restore();
  reposition_carousel();
  queue_shuttle_in_block();
  if (air_door()) queue_tc_door_wait_block();
  else feed_y(counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Y));
  rapid_y(tc_position(AXIS_Y));
  queue_precharge_output();
  queue_tool_unclamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_shuttle_cycle();
  queue_tool_clamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  y_to_zero();
  queue_home_axes_block(1 << AXIS_Y);
  queue_tool_change_end_block();
  end_restore();
}

// The QV return leaves the tool with Z instead of Y: the shuttle comes in at the change height,
// the tool is unclamped, Z rises to 0, and only then may the shuttle cycle.
void queue_carousel_restore_qv() {
  begin_restore();
  reposition_carousel();
  if (qv2_carousel()) {
    // Z goes to 0 in the same move that brings X and Y over, and rapid_z lowers it only
    // afterwards, once the door wait is queued.
    rapid(tc_position(AXIS_X), tc_position(AXIS_Y), 0, 0, 0, MOVE_X | MOVE_Y | MOVE_Z);
    if (air_door()) queue_tc_door_wait_block();
  } else if (qv3_carousel()) {
    rapid_y(tc_position(AXIS_Y));
  }
  rapid_z(tc_position(AXIS_Z));
  queue_precharge_output();
  queue_shuttle_in_block();
  queue_tool_unclamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  rapid_z(0);
  queue_tool_clamp_sequence();
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_shuttle_cycle();
  if (qv2_carousel()) queue_tool_change_end_block();
  end_restore();
}

// Step 6: finish what the interrupted change left, by the shuttle and
// draw-bar switches.
void queue_interrupted_change() {
  // Three switch patterns are handled: in only, both on, and out only with the draw bar closed and
  // not open. With any other pattern nothing is queued, and step 6 still goes on to the question
  // of step 1.
  const bool shuttle_in = in(INPUT_TOOL_CHANGER_IN), shuttle_out = in(INPUT_TOOL_CHANGER_OUT);
  if (shuttle_in && !shuttle_out) {
    carousel_to_tool(tool_in_spindle);
    open_door();
    y_to_zero();
    queue_shuttle_cycle();
    if (air_door()) queue_mcode_block(OUTPUT_TOOL_CHANGER_DOOR, 0);
  } else if (shuttle_in && shuttle_out) {
    queue_precharge_output();
    queue_tool_unclamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue_mcode_block(OUTPUT_QV_SHUTTLE, 1);
    queue_dwell_block(200);
    open_door();
    y_to_zero();
    carousel_to_tool(tool_in_spindle);
    queue_shuttle_cycle();
    queue_tool_clamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    if (air_door()) queue_mcode_block(OUTPUT_TOOL_CHANGER_DOOR, 0);
  } else if (!shuttle_in && shuttle_out && !in(INPUT_DRAW_BAR_OPEN) && in(INPUT_DRAW_BAR_CLOSED)) {
    y_to_zero();
    if (air_door()) queue_mcode_block(OUTPUT_TOOL_CHANGER_DOOR, 0);
  }
}

void axis_prompt() {
  // The arguments are first prompt, count and first row: prompts 48 to 52 go on rows 4 to 8. Wait
  // 9 then accepts only Y, which leaves for the position display.
  show_recovery_prompt_lines(48, 5, 4);
  tc_recovery_wait_step = 9;
}

// Step 8: the shuttle and the draw bar decide where the recovery goes on.
void check_shuttle_and_draw_bar() {
  // With in = 0 and out = 1 the recovery goes to step 1; with both 0 and the draw bar closed, to
  // step 10; with both 0 and it not closed, or with in = 1, to step 4. Both draw-bar switches on
  // raise an alarm unless the shuttle is out, and the next pass then shows step 12. Each path
  // needs Z zeroed, otherwise the axis prompt replaces it.
  const bool shuttle_in = in(INPUT_TOOL_CHANGER_IN), shuttle_out = in(INPUT_TOOL_CHANGER_OUT);
  const bool open = in(INPUT_DRAW_BAR_OPEN), closed = in(INPUT_DRAW_BAR_CLOSED);
  if (!shuttle_in && shuttle_out) {
    queue_tool_change_end_block();
    if (!z_zeroed()) return axis_prompt();
    rapid_z(0);
    tc_recovery_step = 1;
  } else if (!shuttle_in) {
    if (open && closed) return post_alarm(ALARM_TOOL_CLAMP_FAULT);
    if (closed) {
      queue_shuttle_cycle();
      queue_tool_change_end_block();
      if (!z_zeroed()) return axis_prompt();
      rapid_z(0);
      tc_recovery_step = 10;
    } else {
      if (!z_zeroed()) return axis_prompt();
      tc_recovery_step = 4;
    }
  } else {
    if (open && closed) return post_alarm(ALARM_TOOL_CLAMP_FAULT);
    if (!z_zeroed()) return axis_prompt();
    tc_recovery_step = 4;
  }
}

// Carries out a step once. A prompt step records its question in tc_recovery_wait_step, and
// carousel_answer, called in the same pass, then parks the step at -1, which matches no case here,
// so nothing is drawn or queued twice.
void carousel_step_action(int16_t step) {
  switch (step) {
    case 1:
      show_recovery_prompt_lines(0, 2, 4);
      tc_recovery_wait_step = 2;
      break;
    case 3:
      show_recovery_prompt_lines(2, 4, 5);
      // Cleared so that only a release made after this prompt counts as its answer.
      tool_release_active = 0;
      tc_recovery_wait_step = 5;
      break;
    case 4:
      show_recovery_prompt_lines(6, 15, 4);
      tc_recovery_wait_step = 11;
      break;
    case 5:
      show_recovery_prompt_lines(21, 3, 6);
      tc_recovery_wait_step = 4;
      break;
    case 6:
      queue_interrupted_change();
      tc_recovery_step = 1;
      tc_recovery_wait_step = 0;
      break;
    case 7:
      // Only the first QV kind opens the door here, and only if the shuttle is not already out.
      // The first pass switches the output and later passes stay in step 7 until the door input
      // goes off; there is no time limit.
      if (!qv2_carousel() || in(INPUT_TOOL_CHANGER_OUT)) {
        tc_recovery_step = 8;
      } else if (!qv_door_flag) {
        qv_door_flag = 1;
        write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 1);
      } else if (!in(INPUT_APC_DOOR)) {
        tc_recovery_step = 8;
      }
      break;
    case 8: check_shuttle_and_draw_bar(); break;
    case 10:
      show_recovery_prompt_lines(27, 3, 6);
      tc_recovery_wait_step = 9;
      current_tool_unknown = 0;
      break;
    case 11:
      if (qv_carousel()) queue_carousel_restore_qv();
      else queue_carousel_restore();
      tc_recovery_step = 10;
      tc_recovery_wait_step = 0;
      break;
    case 12:
      show_recovery_prompt_lines(30, 7, 6);
      tc_recovery_wait_step = 10;
      break;
    case 13:
      queue_precharge_output();
      queue_dwell_block(200);
      queue_tool_unclamp_sequence();
      queue_z_move_block(axis_targets[AXIS_Z]);
      rapid_z(tc_position(AXIS_Z));
      queue_shuttle_cycle();
      queue_tool_change_end_block();
      queue_tool_clamp_sequence();
      queue_z_move_block(axis_targets[AXIS_Z]);
      carousel_to_tool(tool_in_spindle);
      // Set on purpose together with wait 5: carousel_answer sees the release as done in this same
      // pass, moves to step 1 and clears the flag, so the recovery asks its first question again
      // without a key.
      tool_release_active = 1;
      tc_recovery_wait_step = 5;
      break;
    case 15:
      clear_recovery_window_rows();
      prompt_at(100, 77, 2, 8);
      prompt_at(3, 77, 2, 10);
      prompt_at(4, 77, 2, 11);
      prompt_at(102, 77, 2, 12);
      prompt_at(101, 77, 2, 14);
      tc_recovery_wait_step = 15;
      break;
    default: break;
  }
}

void carousel_answer() {
  const int16_t wait = tc_recovery_wait_step;
  if (wait == 0) return;
  // Wait 5 is answered by a tool release, not by typing, so it is tested before the input line is
  // looked at.
  if (wait == 5) {
    if (tool_release_active) {
      tc_recovery_step = 1;
      tool_release_active = 0;
    } else {
      tc_recovery_step = -1;
    }
    return;
  }
  if (wait == 15) {
    // The Z-unsafe prompt: KEY JOG Z PLUS and TOOL RELEASE as in the basic
    // recovery, 'Y' goes on with the recovery as the prompt says.
    if (input_line_length == 0) {
      tc_recovery_step = -1;
      if (!(z_home_switch_word & Z_HOME_SWITCH_BIT)) serve_z_unsafe_keys();
      return;
    }
    if (answer() == 'Y') {
      tc_recovery_step = qv_carousel() ? 7 : 6;
      // The wait must be 0 here. Left at 15, the empty input line would park step 7 at -1 after
      // its first pass, and the door would never be polled.
      tc_recovery_wait_step = 0;
      qv_door_flag = 0;
      clear_recovery_window_rows();
    }
    clear_input_line();
    return;
  }
  // No answer yet: the step is parked so that the prompt is not redrawn on each pass, while the
  // wait word keeps the question open.
  if (input_line_length == 0) {
    tc_recovery_step = -1;
    return;
  }
  const bool yes = answer() == 'Y';
  switch (wait) {
    // Any letter other than Y counts as no here and for wait 4, whereas waits 9, 10 and 11 ignore
    // it and keep waiting.
    case 2: tc_recovery_step = yes ? 3 : 5; break;
    case 4:
      if (yes) {
        if (!qv_carousel()) {
          // Y is sent home only if its position register is zero or above; below zero nothing is
          // queued, but the step still advances to 10.
          if (axis_position_regs[AXIS_Y][0].load() >= 0) queue_home_axes_block(1 << AXIS_Y);
        } else {
          queue_shuttle_cycle();
          queue_tool_change_end_block();
          rapid_z(0);
        }
        tc_recovery_step = 10;
      } else {
        tc_recovery_step = 11;
      }
      break;
    case 9:
    case 10:
      if (yes) {
        clear_recovery_window_rows();
        change_display(wait == 9 ? DISPLAY_POSITION : DISPLAY_ALARMS);
        tc_recovery_wait_step = 0;
      }
      tc_recovery_step = -1;
      break;
    case 11:
      if (yes) tc_recovery_step = 13;
      break;
    default: break;
  }
  clear_input_line();
}

}  // namespace

void run_carousel_recovery() {
  draw_recovery_jog_status();
  int16_t step = tc_recovery_step;
  // An alarm or a machine that is not ready overrides the current step with the alarm prompt. Wait
  // 10 means that prompt is already up; without this test it would be redrawn on every pass and
  // would clear the typed answer.
  if (alarms_or_not_ready() && tc_recovery_wait_step != 10) step = 12;
  carousel_step_action(step);
  carousel_answer();
}

// Steps come in pairs: step n draws or queues once and hands over to 100 + n, or 1000 + n from 10
// on, which waits. So 1 goes to 101 and 12 to 1012. Only the waiting steps read the input, apart
// from the check in step 11 and the fallthrough of 8, 9, 13 and 15.
void run_basic_tc_recovery() {
  if (tc_recovery_step == 0) return;
  int16_t step = tc_recovery_step;
  // Step 12 overwrites tc_recovery_step with 1012, so the interrupted step is not resumed after
  // the alarm.
  if (alarms_or_not_ready() && step != 1012) step = 12;
  tc_recovery_shown_step = step;
  // Read once, before the switch. Prompt steps that empty the line therefore do not affect this
  // value, and their waiting step sees the empty line on the next pass.
  const char a = answer();
  switch (step) {
    case 1:
      show_recovery_prompt_lines(0, 2, 4);
      tc_recovery_step = 101;
      break;
    case 101:
      if (a == 0) break;
      // A no leads to the question of step 5 if a pocket is in position, otherwise to step 9,
      // which first brings the carousel to tool one. Other letters are wiped and the question
      // stays.
      if (a == 'Y') tc_recovery_step = 3;
      else if (a == 'N') tc_recovery_step = in(INPUT_TOOL_IN_POSITION) ? 5 : 9;
      clear_input_line();
      break;
    case 3:
      show_recovery_prompt_lines(2, 4, 5);
      tool_release_active = 0;
      tc_recovery_step = 103;
      break;
    case 103:
      // A tool release answers this prompt, and so does any typed character; both return to the
      // first question.
      if (tool_release_active) {
        tc_recovery_step = 1;
      } else if (a != 0) {
        clear_input_line();
        tc_recovery_step = 1;
      }
      break;
    case 4:
      show_recovery_prompt_lines(6, 15, 4);
      tc_recovery_step = 104;
      break;
    case 104:
      if (a == 0) break;
      if (a == 'Y') tc_recovery_step = 13;
      clear_input_line();
      break;
    case 5:
      show_recovery_prompt_lines(21, 3, 6);
      tc_recovery_step = 105;
      break;
    case 105:
      if (a == 0) break;
      if (a == 'Y') tc_recovery_step = 10;
      else if (a == 'N') tc_recovery_step = 11;
      clear_input_line();
      break;
    case 6:
      show_recovery_prompt_lines(24, 3, 6);
      clear_input_line();
      tc_recovery_step = 106;
      break;
    case 106:
      if (a == 0) break;
      if (a == 'Y') tc_recovery_step = 4;
      else if (a == 'N') tc_recovery_step = 8;
      clear_input_line();
      break;
    case 8:
      queue_shuttle_cycle();
      queue_tool_change_end_block();
      tc_recovery_step = 108;
      [[fallthrough]];
    case 108:
      if (in(INPUT_TOOL_CHANGER_OUT)) tc_recovery_step = in(INPUT_TOOL_IN_POSITION) ? 5 : 9;
      break;
    case 9:
      // The spindle is declared empty before the carousel is sent to tool one; once that switch
      // reads on, the questions start over.
      tool_in_spindle = 0;
      queue_tool_number_block(1);
      tc_recovery_step = 109;
      [[fallthrough]];
    case 109:
      if (in(INPUT_TOOL_ONE_IN_POS)) tc_recovery_step = 1;
      break;
    case 10:
      show_recovery_prompt_lines(27, 3, 6);
      current_tool_unknown = 0;
      tc_recovery_step = 1010;
      break;
    case 1010:
    case 1014:
      if (a == 0) break;
      if (a == 'Y') leave_recovery(get_tc_recovery_return_display());
      clear_input_line();
      break;
    case 11:
      if (!z_zeroed()) {
        post_alarm(ALARM_Z_AXIS_NOT_ZEROED);  // the step stays: the next pass shows the alarm step
        break;
      }
      queue_tc_position_move();
      show_recovery_prompt_lines(37, 11, 4);
      tc_recovery_step = 1011;
      break;
    case 1011:
      if (a == 'Y') tc_recovery_step = 14;  // the next prompt clears the line
      break;
    case 12:
      show_recovery_prompt_lines(30, 7, 6);
      tc_recovery_step = 1012;
      break;
    case 1012:
      if (a == 0) break;
      clear_input_line();
      if (a == 'Y') leave_recovery(DISPLAY_ALARMS);
      break;
    case 13:
      queue_shuttle_cycle();
      queue_tool_change_end_block();
      tc_recovery_step = 1013;
      [[fallthrough]];
    case 1013:
      // Unlike step 108, a shuttle that is out with a pocket in position leads back to question 1
      // and not to 5.
      if (in(INPUT_TOOL_CHANGER_OUT)) tc_recovery_step = in(INPUT_TOOL_IN_POSITION) ? 1 : 9;
      break;
    case 14:
      queue_basic_tool_return();
      show_recovery_prompt_lines(27, 3, 6);
      tc_recovery_step = 1014;
      break;
    case 15:
      clear_recovery_window_rows();
      prompt_at(100, 70, 5, 8);
      prompt_at(3, 70, 5, 10);
      prompt_at(4, 70, 5, 11);
      prompt_at(102, 70, 5, 13);
      prompt_at(108, 70, 5, 14);
      prompt_at(107, 70, 5, 16);
      tc_recovery_step = 1015;
      [[fallthrough]];
    case 1015:
      if (a == 0) {
        // Z has reached its home switch, so the jog prompt gives way to step 16, which offers the
        // zero return.
        if (z_home_switch_word & Z_HOME_SWITCH_BIT) {
          clear_recovery_window_rows();
          tc_recovery_step = 16;
        } else {
          serve_z_unsafe_keys();
        }
      } else if (a == 'E') {
        clear_recovery_window_rows();
        set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
        change_display(get_tc_recovery_return_display());
        tc_recovery_step = 0;
        screen_restart_flag = -1;
        clear_input_line();
      }
      break;
    case 16:
      clear_recovery_window_rows();
      prompt_at(103, 77, 2, 9);
      prompt_at(106, 77, 2, 11);
      prompt_at(107, 77, 2, 13);
      tc_recovery_step = 1016;
      break;
    case 1016:
      if (a == 'Y') {
        clear_input_line();
        clear_recovery_window_rows();
        set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
        change_display(get_tc_recovery_return_display());
        tc_recovery_step = 0;
        // The zero return of Z: its letter in the input line names the axis.
        input_line[0] = 'Z';
        input_line[1] = 0;
        input_line_length = 1;
        run_zero_return(1, 1);
        screen_restart_flag = -1;
      } else if (a == 'E') {
        clear_input_line();
        clear_recovery_window_rows();
        set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
        change_display(DISPLAY_POSITION);
        tc_recovery_step = 0;
        screen_restart_flag = -1;
      }
      break;
    default: break;
  }
}

// Clears the words defined here; tc_recovery_step and the prompt block belong to
// reset_tc_recovery_words, so a full restart needs both calls.
void reset_tc_recovery_basic_words() {
  tc_recovery_wait_step = 0;
  qv_door_flag = 0;
  tc_recovery_shown_step = 0;
}
