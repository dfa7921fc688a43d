// The recovery of the double-arm side-mount changers (types 5, cam arm, and
// 6, servo arm): Z out of an unsafe place, tools taken out of the arm and
// spindle by hand or with the manual commands, the arm back to its origin,
// the pocket raised and the carousel homed to pocket 1, then the pocket tool
// table. One step per display pass; the diagnostics panel stands above the
// prompts. CNC thread only.
#include "toolchanger/tool_changer.h"
#include "toolchanger/cage_changer.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/travel_limits.h"
#include "executive/spindle.h"
#include "executive/controller_registers.h"
#include "toolchanger/apc_sequence.h"
#include "executive/units.h"
#include "executive/controller_mailbox.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

// Nonzero lets jog_z_up_for_recovery jog Z although the draw bar input is off. Step 15 and
// toggle_tool_release set it.
int16_t tc_recovery_release_used;
// The step at which the last pass began its work. Zero means no recovery was running, so the next
// nonzero step starts on a cleared window.
int16_t side_mount_recovery_seen_step;
// The step last reported to the diagnostics panel; a difference makes follow_recovery_step force a
// refresh.
int32_t side_mount_recovery_panel_step;

namespace {

constexpr int16_t PAGE_POCKET_TOOL_TABLE = 57;
constexpr int16_t PROMPT_CAR_AX_NOT_ZERO = 300;

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool alarms_or_not_ready() { return alarm_count != 0 || machine_ready.load() == 0; }
bool servo_carousel() { return par<PAR_CAROUSEL_TYPE>() == 2; }
// Both switches must agree and the output must be off, so a pocket between its switches does not
// count as up.
bool pocket_up() { return in(INPUT_TOOL_CHANGER_IN) && !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR); }
// Only the first typed character counts; 0 means nothing is typed yet.
char answer() { return input_line_length > 0 ? input_line[0] : char(0); }
void say_prompt(int16_t prompt) { show_message(get_prompt_text(prompt), 0); }

void line(int16_t prompt, int16_t row) { print_recovery_prompt(prompt, 77, 2, row); }
// Prints prompts first to last, both included, on consecutive rows: lines(8, 12, 14) fills rows 14
// to 18.
void lines(int16_t first, int16_t last, int16_t row) {
  for (int16_t p = first; p <= last; ++p) line(p, row++);
}

// The jog status is drawn on each pass, the prompt only when the step differs from
// tc_recovery_prompt_id. A step that sets this word to 0 therefore forces a redraw.
void draw_side_mount_recovery_prompt(int16_t step) {
  draw_recovery_jog_status();
  if (step == tc_recovery_prompt_id) return;
  clear_recovery_rows_from_12();
  tc_recovery_prompt_id = step;
  switch (step) {
    case 15:
      line(100, 12);
      line(3, 14);
      line(4, 15);
      line(102, 16);
      line(101, 18);
      break;
    case 17: show_recovery_prompt_lines(208, 4, 13); break;
    case 49:
    case 491:
      if (carousel_request >= 1) line(87, 12);
      break;
    case 50:
      line(53, 12);
      line(54, 13);
      if (servo_carousel() && !is_carousel_axis_zeroed()) say_prompt(PROMPT_CAR_AX_NOT_ZERO);
      break;
    case 51: lines(55, 57, 12); break;
    case 52:
      line(74, 12);
      line(75, 13);
      lines(8, 12, 14);
      line(20, 20);
      break;
    case 53: {
      line(84, 12);
      lines(76, 81, 14);
      // The optional lines push the last two down. With both shown they take rows 20 and 21, and
      // prompts 85 and 86 land on 23 and 25; with neither, on 21 and 23.
      int16_t row = 20;
      if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) line(82, row++);
      if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) print_recovery_prompt(61, 36, 41, row++);
      line(85, ++row);
      line(86, int16_t(row + 2));
      break;
    }
    case 54:
      line(58, 12);
      line(59, 14);
      line(60, 15);
      lines(63, 66, 16);
      line(67, 21);
      break;
    case 61: line(68, 12); break;
    case 62: line(88, 12); break;
    case 70: line(69, 12); break;
    case 80:
      line(27, 12);
      line(99, 13);
      line(73, 14);
      line(28, 15);
      break;
    case 90:
      if (alarms_or_not_ready()) lines(30, 36, 12);
      break;
    case 91: lines(89, 92, 12); break;
    case 92:
    case 93: lines(93, 96, 12); break;
    case 95:
    case 96:
    case 97:
    case 98:
    case 99: line(87, 12); break;
    default: tc_recovery_prompt_id = 0; break;
  }
}

// A servo carousel is done when its wait has run out and its axis status is 0; the others when
// they stand still with the tool-one input off.
bool carousel_home_done() {
  if (!servo_carousel()) return !is_carousel_moving() && !in(INPUT_TOOL_ONE_IN_POS);
  return now() > tc_recovery_step_tick && get_carousel_axis_status() == 0;
}

// Step 70 checks the arm first, then the carousel, and touches the pocket only when both are at
// rest.
void pocket_restore_step() {
  if (!is_arm_at_origin()) {
    tc_recovery_step = 61;
    return;
  }
  if (is_carousel_moving()) {
    // The time limit in ticks, counted from tc_recovery_step_tick: delays of 500 and 500 give 2000
    // / 50 = 40. The 64-bit sum cannot overflow.
    const int64_t allowed = (int64_t(par<PAR_TURRET_START_DELAY>()) + par<PAR_TURRET_STOP_DELAY>() + 1000) / 50;
    if (now() <= tc_recovery_step_tick + allowed) {
      // Step 91 sets the command word before it returns here, which keeps the two steps from
      // handing control back and forth.
      if (machine_step_code == 0 && tc_recovery_command_sent == 0 && !in(INPUT_TOOL_CHANGER_OUT)) tc_recovery_step = 91;
    } else if (servo_carousel()) {
      if (pocket_up()) {
        tc_recovery_step = 96;
      } else {
        set_pocket_solenoid(1);
        tc_recovery_step = 95;
      }
    } else {
      tc_recovery_step = 90;
    }
    return;
  }
  raise_pocket_or_go_on();
}

// Does one step's work per pass. A step set here is served on the next pass, after its prompt is
// drawn.
void side_mount_step_work() {
  const char a = answer();
  switch (tc_recovery_step) {
    case 15: serve_z_unsafe_step(a); break;
    case 17: serve_jog_mode_step(a); break;
    case 49:
      clear_side_mount_pocket_state();
      tc_recovery_prompt_id = 0;
      tool_release_active = 0;
      tc_recovery_command_sent = 0;
      open_door_or_ask_for_jog();
      break;
    case 491:
      if (alarms_or_not_ready()) tc_recovery_step = 90;
      else if (tc_target_pocket < 1) tc_recovery_step = 50;
      break;
    case 50:
      // The command word lets the block be queued once; without it each pass would queue another.
      if (in(INPUT_TOOL_CHANGER_OUT) && tc_recovery_command_sent == 0) {
        queue_mcode_block(OUTPUT_TOOL_CHANGER_DOOR, 1);
        tc_recovery_command_sent = 1;
      }
      // The arguments are the steps for Y, for N and for anything else. An empty line also takes
      // the last one, so it must be the present step in order to wait.
      answer_yes_no(51, 61, 50);
      break;
    case 51:
      tc_recovery_command_sent = 0;
      answer_yes_no(52, 54, 51);
      break;
    case 52:
      answer_yes_no(53, 52, 52);
      set_tc_recovery_shown(1);
      break;
    case 53:
      // Tested before the common key handler, which would consume the key. The answer is skipped
      // on this pass because answer_yes_no would overwrite step 92.
      if (current_key == KSPINO) {
        tc_recovery_step = 92;
        current_key = 0;
      } else {
        handle_side_mount_recovery_key();
        answer_yes_no(54, 53, 53);
      }
      draw_arm_position_status();
      break;
    case 54:
      answer_yes_no(61, 53, 54);
      set_tc_recovery_shown(0);
      break;
    case 61:
      // Step 50 or a tool release may have left this word set, and step 70 queues the pocket's
      // raise only while it is 0.
      tc_recovery_command_sent = 0;
      if (!is_arm_at_origin()) handle_arm_bump_keys();
      else tc_recovery_step = 62;
      draw_arm_position_status();
      break;
    case 62:
      // The bump keys still work here, so the arm can leave its origin again; the recovery then
      // falls back to step 61.
      if (is_arm_at_origin()) {
        handle_arm_bump_keys();
        answer_yes_no(70, 62, 62);
        // Renewed on each pass, so the time limit of step 70 starts at the operator's Y.
        tc_recovery_step_tick = now();
      } else {
        tc_recovery_step = 61;
      }
      draw_arm_position_status();
      break;
    case 70: pocket_restore_step(); break;
    case 80:
      current_tool_unknown = 0;
      // The spindle's tool is the one the pocket table's spindle entry holds:
      // a change stopped between its table exchange and its end left the
      // table's entry on the new tool and the control's on the old, and the
      // next change then exchanged the pocket table at the wrong pocket (a
      // wrong tool in the spindle and in the pockets).
      tool_in_spindle.store(pocket_tool_table[0]);
      // change_tool compares this word with the requested tool when the same tool is to be
      // skipped, so it must agree with the spindle entry.
      commanded_tool = pocket_tool_table[0];
      if (a == 0) break;
      if (a == 'Y') {
        switch_page(PAGE_POCKET_TOOL_TABLE);
        tc_recovery_step = 0;
      }
      clear_input_line();
      break;
    case 90:
      if (a == 0) break;
      if (a == 'Y') {
        if (alarms_or_not_ready()) change_display(DISPLAY_ALARMS);
        else switch_page(PAGE_POCKET_TOOL_TABLE);
        tc_recovery_step = 0;
      }
      clear_input_line();
      break;
    case 91:
      // LEFT and RIGHT bump the carousel and stay in this step; WRITE asks for the homing.
      if (carousel_bump_keys_want_home()) {
        // A servo carousel gets no block here; step 96 homes it once the pocket is up.
        if (par<PAR_CAROUSEL_TYPE>() < 2) queue_carousel_home_block();
        tc_recovery_command_sent = 1;
        tc_recovery_step = 70;
        tc_recovery_step_tick = now();
      }
      current_key = 0;
      break;
    case 92:
      // An O that has to turn the spindle first sets step 93 itself and returns false, so that
      // step is not overwritten.
      if (a != 0 && serve_spindle_orient_answer(a)) tc_recovery_step = 53;
      break;
    case 93:
      if (lock_spindle_once_oriented()) tc_recovery_step = 53;
      break;
    case 95:
      if (pocket_up()) tc_recovery_step = 96;
      break;
    case 96:
      if (!servo_carousel()) {
        // Already standing at tool one: the motor is not started and step 98 finishes directly.
        if (!is_carousel_moving() && !in(INPUT_TOOL_ONE_IN_POS)) {
          carousel_request = 0;
          tc_target_pocket = 0;
          tc_recovery_step = 98;
        } else {
          if (get_carousel_motor() == 0) set_carousel_motor(-1);
          tc_recovery_step = 97;
        }
      } else if (pocket_up()) {
        if (is_carousel_axis_zeroed()) home_servo_carousel_and_forget();
        else home_servo_carousel_axis();
        // Gives the queued homing time to start; a status that is still 0 would otherwise pass for
        // a finished move.
        tc_recovery_step_tick = now() + 50;
        tc_recovery_step = 97;
      } else {
        tc_recovery_step = 70;
      }
      break;
    case 97:
      if (!servo_carousel()) {
        carousel_request = 0;
        tc_target_pocket = 0;
        tc_recovery_step = 98;
      } else if (get_carousel_axis_status() == 0) {
        if (now() > tc_recovery_step_tick) {
          tc_recovery_step_tick = now() + 25;
          tc_recovery_step = 98;
        }
      } else {
        // Each pass with the axis busy moves the deadline on. If it was last busy at tick 1000,
        // step 98 follows at 1026 at the earliest and can finish at 1052.
        tc_recovery_step_tick = now() + 25;
      }
      break;
    case 98:
      if (carousel_home_done()) {
        if (servo_carousel()) {
          // The servo axis can report its pocket; for the others the tool-one input has just shown
          // that it is pocket 1.
          tc_current_pocket = get_servo_carousel_pocket();
        } else {
          set_carousel_motor(0);
          tc_current_pocket = 1;
        }
        carousel_home_request = 0;
        if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) drive_tc_door(-1);
        restore_travel(AXIS_X, 0x1);
        restore_travel(AXIS_Y, 0x2);
        tc_recovery_step = 80;
        tc_recovery_command_sent = 0;
      } else if (!servo_carousel() && !out(OUTPUT_ROTATE_TC_CCW)) {
        set_carousel_motor(-1);
      }
      break;
    default: break;
  }
}

}  // namespace

void run_side_mount_recovery() {
  // 1-2. A new recovery starts on a blank window; the panel follows the step.
  if (follow_recovery_step(side_mount_recovery_seen_step, side_mount_recovery_panel_step))
    update_side_mount_diagnostics_panel();
  // 3. An open cage door or the manual key switch sends the recovery to the Z-unsafe step.
  if (recovery_cage_door_open()) {
    blink_tc_manual_status();
    tc_recovery_step = 15;
    // Nothing is drawn or served while the door counts as open; step 15 has its turn on a later
    // pass.
    return;
  }
  // 4. Alarms end the recovery, except at its start.
  if (alarms_or_not_ready() && tc_recovery_step != 49 && tc_recovery_step != 0) tc_recovery_step = 90;
  // 5. The step's prompt, then its work.
  side_mount_recovery_seen_step = tc_recovery_step;
  if (tc_recovery_step == 0) return;
  draw_side_mount_recovery_prompt(tc_recovery_step);
  side_mount_step_work();
}

void reset_tc_recovery_side_mount_words() {
  tc_recovery_release_used = 0;
  side_mount_recovery_seen_step = 0;
  side_mount_recovery_panel_step = 0;
}
