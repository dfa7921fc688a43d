// The recovery of the cage changer (type 10): the double-arm recovery's
// manual path (tools out by hand or with the manual commands, the arm back
// to its origin, the pocket raised, the carousel homed) and an automatic
// recovery that puts a tool left on the shuttle or at the staging position
// back into its pocket, homes the carousel and brings the arm to its origin,
// again and again until the changer is clean. One step per display pass;
// the cage changer's panel stands above the prompts. CNC thread only.
#include "toolchanger/tool_changer.h"
#include "toolchanger/cage_changer.h"

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/spindle.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "toolchanger/apc_sequence.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

// Drives a step machine held in tc_recovery_step: each pass draws the prompt of the current step,
// then runs its one case, which either leaves the number of the next step behind or stays. The
// manual path advances on operator answers and keys, while the automatic loop runs 510, 520, a
// repair branch, 600 and back to 510 until 520 finds nothing left to repair and picks 610. Steps
// that start a motion store a deadline and a later step tests it, so nothing blocks. Motor
// positioning and the shuttle transfer are handed over through request and result words, which the
// steps set and then poll.
int16_t cage_match_status;
// 1 from step 520 on, while the automatic loop is in charge. Steps shared with the manual path
// test it to choose their way back and to skip their questions; steps 49, 310, 416 and 58 clear
// it.
int16_t cage_auto_flag;
// COND_ bits from evaluate_condition. Step 310 offers the automatic recovery only when the word is
// 0.
int16_t cage_condition_bits;
// The tool being put back and, in the next word, its pocket. Step 120 looks both up afresh before
// any move, and steps 125 to 130 compare the pocket table with them.
int16_t cage_return_tool;
int16_t cage_return_pocket;
// The pocket that step 49 found current. After a homing in the automatic loop the carousel is sent
// back to it if it is above 1.
int16_t cage_saved_pocket;
// The deadline of the wait in progress. All steps share this one word, so a step must set it
// before handing over to a step that tests it.
int32_t cage_second_tick;
int32_t cage_shuttle_deadline;
int32_t cage_shuttle_allowance;
int16_t cage_moving_memory;
int16_t cage_error_word;
int32_t cage_watchdog_deadline;
int16_t cage_recovery_seen_step;
int32_t cage_recovery_panel_step;

namespace {

// The manual key step is also where faults land: its prompt prints the fault text below its other
// lines.
constexpr int16_t FAULT_STEP = 58;
constexpr int16_t ERROR_POSITIONING = 625;
constexpr int16_t WATCHDOG_ALLOWANCE = 250, WATCHDOG_FIRST_HOMING = 500;
// Both are counts of tick_count, as are the watchdog spans above.
constexpr int16_t POCKET_MOVE_TICKS = 250, SETTLE_TICKS = 150;
constexpr int16_t FAULT_COLOUR = 7, STATUS_COLOUR = 192;
constexpr int16_t PROMPT_CAR_AX_NOT_ZERO = 300;
constexpr int16_t PROMPT_NO_TEXT = 510;

// Fault codes and their texts.
enum : int16_t {
  // The codes index fault_prompts, so a new code needs its text at the same position:
  // FAULT_UNKNOWN, 13, finds prompt 492.
  FAULT_CANT_MATCH = 1, FAULT_CAROUSEL = 2, FAULT_POCKET_DOWN = 3, FAULT_NOT_MATCH = 4, FAULT_SHUTTLE = 5,
  FAULT_POCKET_UP = 6, FAULT_TOOL_BACK = 7, FAULT_ARM_NOT_AT_ORIGIN = 8, FAULT_CAR_NOT_ON_MARK = 9,
  FAULT_INVALID_POCKET = 10, FAULT_SHUTTLE_NOT_HOME = 11, FAULT_TOOL_NOT_IN_CAROUSEL = 12, FAULT_UNKNOWN = 13,
};
constexpr int16_t fault_prompts[16] = {PROMPT_NO_TEXT, 480, 481, 482, 483, 484, 485, 486,
                                       487,            488, 489, 490, 491, 492, 519, 493};
// Indexed by cage_match_status. Entries 4 and 12 share text 504; steps 124, 133 and 87 set them
// while they wait for the pocket to rise.
constexpr int16_t status_prompts[14] = {PROMPT_NO_TEXT, 494, 520, 495, 504, 497, 498, 499, 500, 501, 502, 503, 504, 496};

// Condition bits of the evaluation.
enum : int16_t {
  // Separate bits, since several conditions can hold at once.
  COND_ARM_AWAY = 0x01, COND_SHUTTLE_TOOL_HOME = 0x02, COND_STAGING_TOOL_OUT = 0x04, COND_BOTH_TOOLS = 0x08,
  COND_NO_POCKET = 0x10, COND_CAROUSEL_NOT_ZEROED = 0x20,
};

// Numbers above 32 belong to the second bank, which counts from 1 again: input 40 is read there as
// number 8.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
// Deadlines compare by signed difference, so a wrap of tick_count does not
// end them early or late.
bool passed(int32_t deadline) { return int32_t(uint32_t(now()) - uint32_t(deadline)) > 0; }
// The sum is formed unsigned because signed overflow is undefined. passed() wants strictly more
// than the deadline: 25 ticks set at tick 100 give 125, and the wait ends at 126.
int32_t after(int32_t ticks) { return int32_t(uint32_t(now()) + uint32_t(ticks)); }
bool alarms_or_not_ready() { return alarm_count != 0 || machine_ready.load() == 0; }
bool servo_carousel() { return par<PAR_CAROUSEL_TYPE>() == 2; }
// Types 0 and 1 count as motor carousels and 2 as servo. A type above 2 is neither, so "not servo"
// does not imply "motor"; step 700 ends the recovery for such a type.
bool motor_carousel() { return par<PAR_CAROUSEL_TYPE>() < 2; }
// Both switches must agree. While the pocket travels between them pocket_up and pocket_down are
// both false, so the negation of one does not prove the other.
bool pocket_up() { return !in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN); }
bool pocket_down() { return in(INPUT_TOOL_CHANGER_OUT) && !in(INPUT_TOOL_CHANGER_IN); }
bool shuttle_home() { return !in(INPUT_SHUTTLE_AWAY); }
// The motor carousel stands at a pocket (its position switch off) ...
bool motor_on_pocket() { return !is_carousel_moving(); }
// ... and that pocket is pocket one (the pocket-one switch off too).
bool motor_at_pocket() { return motor_on_pocket() && !in(INPUT_TOOL_ONE_IN_POS); }
bool servo_at_rest() { return get_carousel_axis_status() == 0; }
char answer() { return input_line_length > 0 ? input_line[0] : char(0); }
void say_prompt(int16_t prompt) { show_message(get_prompt_text(prompt), 0); }
void wait_ticks(int32_t n) { cage_second_tick = after(n); }

// Only records the fault and the step. A caller that has a motor running must stop it first, as
// step 141 does with the shuttle.
void to_fault(int16_t fault) {
  tc_recovery_fault_code = fault;
  tc_recovery_step = FAULT_STEP;
}

// The origin test of the arm steps: the switches alone while the arm axis
// is not zeroed, else the arm's position too.
bool arm_at_origin() {
  // The flag reads -1, not 1, once the axis is zeroed.
  if (axis_zeroed[side_mount_arm_axis()].load() != -1) return in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP);
  return is_arm_at_origin() != 0;
}

// --- the positioning watchdog of the motor carousel: a deadline its
// allowance in ticks after the last change of the carousel's moving state ---
int32_t watchdog_allowance;
void start_watchdog(int32_t allowance) {
  watchdog_allowance = allowance;
  cage_watchdog_deadline = after(allowance);
  // Remembering the present state means that only a later change restarts the watch; a carousel
  // already turning at the start does not count as one.
  cage_moving_memory = is_carousel_moving();
}
// 1 when the watchdog expired; a change of the moving state restarts it.
bool watchdog_expired(int32_t restart_allowance) {
  const int16_t moving = is_carousel_moving();
  // The change is tested before the deadline, so a carousel that shows progress on the very pass
  // the time runs out is still given a new span. Started at tick 1000 with 250, the deadline is
  // 1250; a change seen at 1200 moves it to 1450.
  if (moving != cage_moving_memory) {
    cage_moving_memory = moving;
    // Step 125 passes the stored allowance back in and so keeps its first span. Step 711 passes
    // 250, so a homing has 500 ticks to its first change and 250 after each later one.
    watchdog_allowance = restart_allowance;
    cage_watchdog_deadline = after(restart_allowance);
    return false;
  }
  return passed(cage_watchdog_deadline);
}

void set_draw_colour(int16_t colour) { set_colour(colour); }
void restore_colour() { set_colour(int16_t(par<PAR_COLOR_OVERRIDE>())); }

void line(int16_t prompt, int16_t row) { print_recovery_prompt(prompt, 77, 2, row); }
void lines(int16_t first, int16_t last, int16_t row) {
  // Both ends are included: lines(55, 57, 15) fills rows 15 to 17.
  for (int16_t p = first; p <= last; ++p) line(p, row++);
}

// Steps that share one standard text with the status and fault lines below it. A step that is
// neither here, nor in carousel_moving_step, nor in the prompt switch falls to the default there
// and has its rows blanked on each pass.
bool automatic_step(int16_t step) {
  switch (step) {
    case 120: case 122: case 123: case 124: case 125: case 126: case 127: case 130: case 131: case 133:
    case 135: case 136: case 137: case 138: case 140: case 141: case 200: case 300: case 310: case 410:
    case 416: case 510: case 520: case 550: case 560: case 570: case 580: case 600: case 610:
      return true;
    default: return false;
  }
}

bool carousel_moving_step(int16_t step) {
  switch (step) {
    case 49: case 491: case 94: case 95: case 96: case 97: case 98: case 99: case 103: case 411: case 412:
    case 413: case 414: case 415: case 700: case 710: case 711: case 750: case 751: case 752: case 753:
    case 754: case 755: case 756:
      return true;
    default: return false;
  }
}

void draw_cage_recovery_prompt(int16_t step) {
  // Stands before the early return, so the jog status stays live while the prompt below it is
  // drawn once per step.
  draw_recovery_jog_status();
  if (step == tc_recovery_prompt_id) return;
  clear_recovery_rows_from_15();
  // Remembers what is on the screen. Setting this word to 0 elsewhere, as step 49 does, forces a
  // redraw on the next pass.
  tc_recovery_prompt_id = step;
  if (carousel_moving_step(step)) {
    line(87, 15);
    return;
  }
  if (automatic_step(step)) {
    line(470, 15);
    // Drawn once on entry and before the step's own work, so it shows the status that the
    // preceding step left.
    draw_cage_status_text(cage_match_status, 2, 17);
    draw_cage_fault_text(tc_recovery_fault_code, 2, 18);
    return;
  }
  switch (step) {
    case 15:
      line(100, 15);
      line(3, 17);
      line(4, 18);
      line(102, 19);
      line(101, 21);
      break;
    case 17: show_recovery_prompt_lines(208, 4, 13); break;
    case 50:
      line(53, 15);
      line(54, 16);
      if (servo_carousel() && !is_carousel_axis_zeroed()) say_prompt(PROMPT_CAR_AX_NOT_ZERO);
      break;
    case 51: lines(55, 57, 15); break;
    case 52:
      line(74, 15);
      line(75, 16);
      lines(8, 12, 17);
      line(20, 23);
      break;
    case 57:
    case 58: {
      line(84, 15);
      lines(76, 81, 17);
      line(466, 23);
      line(469, 24);
      // Counts rows so that the optional lines push down what follows. With neither, prompts 85
      // and 86 stand in rows 26 and 28 and the fault in 30; with both they move to 28, 30 and 32.
      int16_t row = 25;
      if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) line(82, row++);
      if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) print_recovery_prompt(61, 36, 41, row++);
      line(85, ++row);
      row = int16_t(row + 2);
      line(86, row);
      if (tc_recovery_fault_code != 0) draw_cage_fault_text(tc_recovery_fault_code, 2, int16_t(row + 2));
      break;
    }
    case 59:
      line(58, 15);
      line(59, 17);
      line(60, 18);
      lines(63, 66, 19);
      line(67, 24);
      break;
    case 60:
    case 61: line(68, 15); break;
    case 62: line(88, 15); break;
    case 70: line(69, 15); break;
    case 80:
    case 86:
      line(27, 15);
      line(99, 16);
      line(73, 17);
      line(28, 18);
      if (tc_recovery_fault_code == FAULT_TOOL_BACK) draw_cage_fault_text(tc_recovery_fault_code, 2, 20);
      break;
    case 81:
    case 82: break;  // the rows are only blanked
    case 83:
      line(518, 15);
      line(476, 16);
      break;
    case 84:
      line(477, 15);
      line(478, 16);
      break;
    case 85:
    case 87:
      line(PROMPT_NO_TEXT, 15);
      line(479, 16);
      break;
    case 90:
      if (alarms_or_not_ready()) lines(30, 36, 15);
      break;
    case 91: lines(89, 92, 15); break;
    case 92:
    case 93: lines(93, 96, 15); break;
    case 121:
    case 139: lines(505, 509, 15); break;
    case 400:
    case 500:
      set_draw_colour(STATUS_COLOUR);
      // Step 400 blanks the row of the first choice, since its work does not accept A.
      if (step == 400) print_text_field("", 22, 2, 15, 0, 0);
      else print_recovery_prompt(471, 22, 2, 15);
      print_recovery_prompt(472, 22, 2, 16);
      print_recovery_prompt(473, 22, 2, 17);
      // The drawing colour is shared, so it has to be put back before other text is drawn.
      restore_colour();
      break;
    default: tc_recovery_prompt_id = 0; break;
  }
}

// The evaluation's picture of the changer.
void evaluate_condition() {
  // Rebuilt from nothing on each call. The return tool and pocket are written only when exactly
  // one tool is held, so step 300 zeroes them beforehand.
  cage_condition_bits = 0;
  if (!in(INPUT_ARM_AT_ORIGIN)) cage_condition_bits |= COND_ARM_AWAY;
  // Step 130 books a tool as staged when the shuttle is home and as on the shuttle when it is
  // away. This test and the next catch records that contradict the switch in that respect.
  if (shuttle_tool != 0 && shuttle_home()) cage_condition_bits |= COND_SHUTTLE_TOOL_HOME;
  if (staging_tool != 0 && !shuttle_home()) cage_condition_bits |= COND_STAGING_TOOL_OUT;
  if (shuttle_tool != 0 && staging_tool != 0) cage_condition_bits |= COND_BOTH_TOOLS;
  // Comparing the two truth values gives an exclusive or: exactly one of the two places holds a
  // tool.
  if ((shuttle_tool != 0) != (staging_tool != 0)) {
    cage_return_tool = staging_tool != 0 ? staging_tool : shuttle_tool;
    cage_return_pocket = find_tool_pocket(cage_return_tool);
    // A held tool without a pocket of its own borrows the pocket recorded for the spindle's tool
    // for this evaluation. Step 120 repeats the lookup without that fallback and faults on 0.
    if (cage_return_pocket == 0) cage_return_pocket = find_tool_pocket(tool_in_spindle.load());
    if (cage_return_pocket == 0) cage_condition_bits |= COND_NO_POCKET;
  }
  if (servo_carousel() && !is_carousel_axis_zeroed()) cage_condition_bits |= COND_CAROUSEL_NOT_ZEROED;
}

// Step 98's ending: the carousel stands at pocket 1 (motor) or where the
// servo axis says.
void carousel_home_reached() {
  if (servo_carousel()) {
    tc_current_pocket = get_servo_carousel_pocket();
  } else {
    // The motor carousel has no axis to ask, so the pocket number is set to 1 on the strength of
    // the switches that step 98 has just tested.
    set_carousel_motor(0);
    tc_current_pocket = 1;
    set_motor_positioning_pocket(1);
  }
  carousel_home_request = 0;
  tc_target_pocket = 0;
  tc_recovery_command_sent = 0;
  restore_travel(AXIS_X, 0x1);
  restore_travel(AXIS_Y, 0x2);
  // Only the automatic loop turns the carousel back. A saved 0 names no pocket and 1 is where a
  // motor homing ends, so both go straight to the end step; a saved 5 starts a positioning to
  // pocket 5.
  if (cage_auto_flag == 1 && cage_saved_pocket > 1) {
    if (servo_carousel()) {
      if (cage_saved_pocket == tc_current_pocket) {
        choose_cage_end_step();
      } else {
        // Step 99 issues the move itself, once the short wait is over and the servo is ready.
        choose_servo_carousel_way(tc_current_pocket, cage_saved_pocket);
        wait_ticks(10);
        tc_recovery_step = 99;
      }
    } else {
      start_watchdog(WATCHDOG_ALLOWANCE);
      recovery_position_request = cage_saved_pocket;
      // Cleared so that step 103 does not take the result of an earlier positioning for this one.
      recovery_position_result = 0;
      tc_recovery_step = 103;
    }
  } else {
    choose_cage_end_step();
  }
}

// The motor carousel's positioning as steps 103, 125 and 711 watch it: 0
// while it runs, the result when done, -625 when the watchdog expired.
int16_t motor_positioning_result(int32_t restart_allowance) {
  // The result is read before the watchdog, so one that arrives together with the deadline still
  // counts. A positive value means success and a negative one an error; the motor is switched off
  // for either.
  if (recovery_position_result != 0) {
    set_carousel_motor(0);
    return recovery_position_result;
  }
  if (watchdog_expired(restart_allowance)) return int16_t(-ERROR_POSITIONING);
  return 0;
}

// Each round of the automatic loop starts here, so every decision at step 520 is made with the
// shuttle motor, and a motor carousel's motor, switched off.
void start_automatic_recovery_step() {  // step 510
  reset_program_execution();
  set_shuttle_motor(0);
  if (motor_carousel()) set_carousel_motor(0);
  tc_recovery_fault_code = 0;
  // The two switches alone prove pocket one, so the pocket number is corrected here without a
  // homing.
  if (motor_carousel() && motor_at_pocket()) {
    tc_current_pocket = 1;
    carousel_home_request = 0;
  }
  tc_target_pocket = 0;
  current_key = 0;
  clear_input_line();
  tc_recovery_step = 520;
}

// Picks one repair per round, and the order of the tests is the priority: arm, carousel zero,
// shuttle tool, carousel position, staged tool, pocket, empty shuttle left out. Each repair comes
// back through step 600, so a later test can rely on the earlier ones having been settled.
void decide_automatic_step() {  // step 520
  cage_auto_flag = 1;
  const bool at_pocket = motor_carousel() ? motor_on_pocket() : get_servo_carousel_pocket() > 0;
  const bool no_tools = shuttle_tool == 0 && staging_tool == 0;
  int16_t& step = tc_recovery_step;
  if (!arm_at_origin()) {
    bump_tool_arm(1);
    wait_ticks(50);
    step = 550;
  } else if (servo_carousel() && !is_carousel_axis_zeroed()) {
    step = 700;
  } else if (shuttle_tool != 0 && at_pocket) {
    // A tool on the shuttle goes before the test of the pocket number: it needs only a carousel
    // standing at some pocket. A staged tool waits until that number is valid too.
    step = 120;
  } else if (tc_current_pocket < 1 || !at_pocket) {
    cage_second_tick = now();
    step = 96;
  } else if (staging_tool != 0) {
    step = 120;
  } else if (shuttle_home() && !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) {
    set_pocket_solenoid(1);
    wait_ticks(POCKET_MOVE_TICKS);
    step = 133;
  } else if (!shuttle_home() && in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP) &&
             !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && no_tools) {
    step = 135;
  } else if (in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP) && at_pocket && shuttle_home() && no_tools &&
             !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_MOVE_TC_IN) && !out(OUTPUT_MOVE_TC_OUT) &&
             !out(OUTPUT_ROTATE_TC_CW) && !out(OUTPUT_ROTATE_TC_CCW) && !out(OUTPUT_TOOL_CHANGER_DOOR)) {
    // Reached only with the arm at its origin, the shuttle home, no tool held and the pocket,
    // shuttle and carousel outputs off; this is the one way out of the loop that counts as
    // finished.
    step = 610;
  } else {
    // No repair fits. The first cause that applies names the fault, and step 410 leads on to the
    // manual path.
    int16_t fault = FAULT_UNKNOWN;
    if (!in(INPUT_ARM_AT_ORIGIN)) fault = FAULT_ARM_NOT_AT_ORIGIN;
    else if (!at_pocket) fault = FAULT_CAR_NOT_ON_MARK;
    else if (tc_current_pocket < 1) fault = FAULT_INVALID_POCKET;
    else if (!shuttle_home()) fault = FAULT_SHUTTLE_NOT_HOME;
    else if (!no_tools) fault = FAULT_TOOL_NOT_IN_CAROUSEL;
    tc_recovery_fault_code = fault;
    step = 410;
  }
}

// step is a reference to tc_recovery_step, so an assignment takes effect in the global word, but
// the new step is drawn and worked only on the next pass. The answer is sampled once here, so
// clearing the input line inside a case does not change a.
void cage_step_work() {
  int16_t& step = tc_recovery_step;
  const char a = answer();
  switch (step) {
    case 15: serve_z_unsafe_step(a); break;
    case 17: serve_jog_mode_step(a); break;
    case 49:
      reset_side_mount_sequencer();
      // The recovery takes the changer over: a door cycle that RESET started
      // ends here. Left running, it would stop each positioning the recovery
      // asks for at once, and it waits for the changer to be left alone,
      // which it is not until the recovery ends; the recovery returns a
      // staged tool itself.
      end_cage_door_cycle();
      tc_recovery_prompt_id = 0;
      tool_release_active = 0;
      tc_recovery_command_sent = 0;
      tc_target_pocket = 0;
      cage_auto_flag = 0;
      // Has to be saved before anything turns the carousel, because homing overwrites
      // tc_current_pocket.
      cage_saved_pocket = tc_current_pocket;
      open_door_or_ask_for_jog();
      break;
    case 491:
      step = alarms_or_not_ready() ? 90 : 50;
      tc_target_pocket = 0;
      cage_match_status = 0;
      tc_recovery_fault_code = 0;
      set_tc_recovery_shown(1);
      break;
    case 50: answer_yes_no(51, 200, 50); break;
    case 51: answer_yes_no(52, 59, 51); break;
    case 52:
      // These resets run again on each pass for as long as the question stands.
      reset_side_mount_sequencer();
      tc_recovery_fault_code = 0;
      controller_flag_word = 0;
      chain_tc_state.tc_flags = 0;
      request_cage_door_cycle(0);
      clear_cycle_running();
      answer_yes_no(300, 52, 52);
      break;
    case 300:
      current_key = 0;
      // Stops the motors and resets the sequencer first, so evaluate_condition below looks at a
      // changer this recovery has brought to a halt.
      finish_cage_auto_recovery();
      clear_input_line();
      chain_tc_state.tc_flags = 0;
      controller_flag_word = 0;
      clear_cycle_running();
      cage_return_tool = 0;
      cage_return_pocket = 0;
      tc_target_pocket = 0;
      evaluate_condition();
      step = 310;
      break;
    case 310:
      cage_auto_flag = 0;
      step = cage_condition_bits == 0 ? 500 : 400;
      break;
    case 400:
    case 500:
      if (a == 'A' || a == 'a') {
        // At step 400 an A is simply dropped: the conditions found must be dealt with on the
        // manual path.
        if (step == 500) step = 510;
      } else if (a == 'M' || a == 'm') {
        step = 410;
      } else if (a == 'E' || a == 'e') {
        // The automatic flag is 0 since step 310, so this leads to step 80.
        choose_cage_end_step();
      }
      if (a != 0) clear_input_line();
      current_key = 0;
      break;
    case 410:
      reset_program_execution();
      set_shuttle_motor(0);
      // An unzeroed servo carousel is homed before the manual step, but only while the shuttle is
      // home; with the shuttle away the operator goes on without a homing.
      if (servo_carousel() && !is_carousel_axis_zeroed() && shuttle_home()) {
        step = 411;
      } else {
        tc_recovery_fault_code = 0;
        step = 416;
      }
      break;
    case 411:
      // The pocket counts as clear when its lower switch is off and either the upper switch is on
      // or the output is off. OUTPUT_TOOL_CHANGER_DOOR is read throughout these steps as the
      // command that holds the pocket down.
      if (!in(INPUT_TOOL_CHANGER_OUT) && (in(INPUT_TOOL_CHANGER_IN) || !out(OUTPUT_TOOL_CHANGER_DOOR))) {
        step = 414;
      } else {
        set_pocket_solenoid(1);
        wait_ticks(POCKET_MOVE_TICKS);
        step = 412;
      }
      break;
    case 412:
      if (!in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_IN)) {
        wait_ticks(25);
        step = 413;
      } else if (passed(cage_second_tick)) {
        to_fault(FAULT_POCKET_UP);
      }
      break;
    case 413:
      if (passed(cage_second_tick)) step = 414;
      break;
    case 414:
      home_servo_carousel_axis();
      step = 415;
      break;
    case 415:
      // There is no deadline here. The step holds until the homing is done, or until an alarm or
      // an open cage door takes the recovery elsewhere.
      if (is_carousel_axis_zeroed() && servo_at_rest()) {
        tc_current_pocket = get_servo_carousel_pocket();
        if (tc_current_pocket < 1) {
          tc_current_pocket = 0;
          // Step 416 leaves the fault code alone, so this fault is still there for the manual
          // step's prompt.
          tc_recovery_fault_code = FAULT_CAROUSEL;
        } else {
          tc_recovery_fault_code = 0;
        }
        step = 416;
      }
      break;
    case 416:
      clear_text_viewport();
      tc_target_pocket = 0;
      current_key = 0;
      clear_input_line();
      cage_auto_flag = 0;
      step = FAULT_STEP;
      break;
    case 57:
      reset_program_execution();
      tc_recovery_fault_code = 0;
      step = FAULT_STEP;
      break;
    case FAULT_STEP:
      if (current_key == KSPINO) {
        step = 92;
        current_key = 0;
      } else {
        // A fault during the automatic loop lands here, and clearing the flag ends the loop:
        // shared steps now lead to 80 instead of 600.
        cage_auto_flag = 0;
        handle_side_mount_recovery_key();
        answer_yes_no(59, FAULT_STEP, FAULT_STEP);
      }
      draw_arm_position_status();
      break;
    case 59: answer_yes_no(61, 59, 59); break;
    case 60: answer_yes_no(60, 61, 60); break;
    case 61:
      // Allows step 70 to offer the carousel keys of step 91 again.
      tc_recovery_command_sent = 0;
      if (!arm_at_origin()) handle_arm_bump_keys();
      else step = 62;
      draw_arm_position_status();
      break;
    case 62:
      if (arm_at_origin()) {
        handle_arm_bump_keys();
        answer_yes_no(70, 62, 62);
        cage_second_tick = now();
        // Refreshed on each pass, so the carousel's time allowance at step 70 runs from the moment
        // the operator leaves this step.
        tc_recovery_step_tick = now();
      } else {
        step = 61;
      }
      draw_arm_position_status();
      break;
    // The hub of the manual path. It is entered again after a homing from step 91 and after the
    // shuttle came home, and judges the arm, the shuttle and the carousel afresh each time.
    case 70: {
      if (!arm_at_origin()) {
        step = 61;
        break;
      }
      const bool at_pocket = motor_carousel() ? motor_on_pocket() : get_servo_carousel_pocket() > 0;
      if (shuttle_tool != 0 && at_pocket) {
        step = 120;
        break;
      }
      if (!shuttle_home() && !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && shuttle_tool == 0 &&
          staging_tool == 0) {
        step = 135;
        break;
      }
      if (is_carousel_moving()) {
        // The two delays plus 1000, divided by 50, give ticks: with 500 each, 2000 / 50 allows 40
        // ticks. The 64-bit cast keeps large parameter values from overflowing the sum.
        const int64_t allowed = (int64_t(par<PAR_TURRET_START_DELAY>()) + par<PAR_TURRET_STOP_DELAY>() + 1000) / 50;
        if (!passed(held_deadline(tc_recovery_step_tick, allowed))) {
          // The homing keys are offered only while no machine step runs, the pocket is not down
          // and no homing has been sent yet. Without the last test, step 91 would lead back here
          // and be entered again at once.
          if (machine_step_code == 0 && tc_recovery_command_sent == 0 && !in(INPUT_TOOL_CHANGER_OUT)) step = 91;
        } else {
          tc_recovery_fault_code = FAULT_CAROUSEL;
          step = 90;
        }
        break;
      }
      raise_pocket_or_go_on();
      break;
    }
    // Steps 80 to 87 close the manual path one question at a time. Step 81 jumps to the first one
    // that applies, and each step passes on when its own reason is gone.
    case 80: step = 81; break;
    case 81:
      current_key = 0;
      clear_input_line();
      if (staging_tool != 0 || shuttle_tool != 0) step = 82;
      else if (!shuttle_home()) step = 83;
      else if (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) step = 84;
      else step = 86;
      break;
    // A staged tool goes straight to its return. A tool on the shuttle needs the carousel at a
    // pocket, and step 83 then asks first; between pockets it is a fault.
    case 82: {
      const bool at_pocket = motor_carousel() ? motor_on_pocket() : get_servo_carousel_pocket() > 0;
      if (!arm_at_origin()) step = 60;
      else if (staging_tool != 0) step = 120;
      else if (shuttle_tool == 0 || at_pocket) step = 83;
      else to_fault(FAULT_SHUTTLE);
      break;
    }
    case 83: {
      const bool between = motor_carousel() ? is_carousel_moving() != 0 : get_servo_carousel_pocket() <= 0;
      if (shuttle_tool == 0 || between) step = 84;
      else answer_yes_no(120, FAULT_STEP, 83);
      break;
    }
    case 84:
      if (shuttle_home() && !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) answer_yes_no(85, 86, 84);
      else step = 86;
      break;
    case 85:
      // Tested again after the answer, because the shuttle or the pocket may have moved since the
      // question was drawn.
      if (shuttle_home() && !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) {
        set_pocket_solenoid(1);
        wait_ticks(POCKET_MOVE_TICKS);
        step = 87;
      } else {
        step = 86;
      }
      break;
    case 86:
      current_tool_unknown = 0;
      if (a == 0) break;
      // Only a capital Y ends the recovery; another answer is dropped and the question stays.
      if (a == 'Y') abort_cage_recovery();
      clear_input_line();
      break;
    case 87:
      cage_match_status = 12;
      if (pocket_up()) step = 86;
      else if (passed(cage_second_tick)) to_fault(FAULT_POCKET_UP);
      break;
    case 90:
      if (a == 0) break;
      if (a == 'Y') {
        if (!alarms_or_not_ready()) {
          switch_page(PAGE_POCKET_TOOL_TABLE);
        } else {
          // The sequencer is reset only for a real alarm, not for a machine that is merely not
          // ready.
          if (alarm_count != 0) reset_side_mount_sequencer();
          change_display(DISPLAY_ALARMS);
        }
        // Step 0 means that no recovery runs. Until a Y is given the recovery rests at step 90,
        // even after the alarms are gone.
        step = 0;
      }
      clear_input_line();
      break;
    case 91:
      if (carousel_bump_keys_want_home()) {
        // Tells step 70 that a homing is already on its way.
        tc_recovery_command_sent = 1;
        if (!servo_carousel()) {
          queue_carousel_home_block();
          cage_second_tick = now();
          tc_recovery_step_tick = now();
          step = 70;
        } else {
          if (!is_carousel_axis_zeroed()) home_servo_carousel_axis();
          else home_servo_carousel_and_forget();
          wait_ticks(50);
          step = 94;
        }
      }
      current_key = 0;
      break;
    case 92:
      if (a != 0 && serve_spindle_orient_answer(a)) {
        tc_recovery_fault_code = 0;
        step = FAULT_STEP;
      }
      break;
    case 93:
      if (lock_spindle_once_oriented()) {
        tc_recovery_fault_code = 0;
        step = FAULT_STEP;
      }
      break;
    case 94:
      if (passed(cage_second_tick)) step = 95;
      break;
    case 95:
      if (is_carousel_axis_zeroed() && servo_at_rest()) {
        tc_current_pocket = get_servo_carousel_pocket();
        if (tc_current_pocket < 1) {
          tc_current_pocket = 0;
          to_fault(FAULT_CAROUSEL);
        } else if (staging_tool == 0 && shuttle_tool == 0) {
          tc_recovery_fault_code = 0;
          // With no tool held there is nothing left to return, so the recovery ends here;
          // otherwise the closing steps deal with the tool.
          abort_cage_recovery();
        } else {
          choose_cage_end_step();
        }
      }
      break;
    case 96: {
      tc_target_pocket = 0;
      if (motor_carousel()) set_carousel_motor(0);
      const bool at_pocket = motor_carousel() ? motor_on_pocket() : get_servo_carousel_pocket() > 0;
      if (servo_carousel() && !is_carousel_axis_zeroed()) {
        step = 700;
      } else if (shuttle_tool != 0 && at_pocket) {
        step = 120;
      } else {
        // Raised before any homing, since step 97 goes on only with the pocket proven up.
        if (pocket_down()) set_pocket_solenoid(1);
        wait_ticks(POCKET_MOVE_TICKS);
        step = 97;
      }
      break;
    }
    case 97:
      if (pocket_up()) {
        if (motor_carousel() && motor_at_pocket()) {
          step = 98;
        } else if (servo_carousel() && is_carousel_axis_zeroed() && servo_at_rest() &&
                   get_servo_carousel_pocket() > 0) {
          tc_current_pocket = get_servo_carousel_pocket();
          step = 98;
        } else {
          // Not at pocket one yet, or for a servo carousel not at rest on a pocket: the homing
          // steps do the turning and come back to step 98.
          step = 700;
        }
        cage_moving_memory = is_carousel_moving();
        wait_ticks(SETTLE_TICKS);
      } else if (passed(cage_second_tick)) {
        to_fault(FAULT_POCKET_UP);
      }
      break;
    case 98:
      // If the position is not confirmed, the automatic loop gets another try through 600 and 510,
      // while the manual path goes on to step 80.
      if ((motor_carousel() && motor_at_pocket()) || (servo_carousel() && servo_at_rest())) carousel_home_reached();
      else choose_cage_end_step();
      break;
    case 99:
      if (passed(cage_second_tick) && carousel_servo_ready) {
        if (start_servo_carousel_move(cage_saved_pocket) < 0) {
          to_fault(FAULT_CAROUSEL);
        } else {
          // Gives the move time to start. Tested at once, an axis that has not left yet would read
          // as at rest and pass for arrived.
          wait_ticks(50);
          step = 103;
        }
      }
      break;
    case 103:
      cage_match_status = 0;
      if (servo_carousel()) {
        if (passed(cage_second_tick) && servo_at_rest()) {
          tc_current_pocket = get_servo_carousel_pocket();
          choose_cage_end_step();
        }
      } else {
        const int16_t r = motor_positioning_result(WATCHDOG_ALLOWANCE);
        if (r > 0) {
          choose_cage_end_step();
        } else if (r < 0) {
          cage_error_word = r == -ERROR_POSITIONING ? ERROR_POSITIONING : r;
          to_fault(FAULT_CANT_MATCH);
        }
      }
      break;
    case 120:
      current_key = 0;
      clear_input_line();
      cage_match_status = 1;
      tc_recovery_fault_code = 0;
      cage_return_pocket = 0;
      tc_target_pocket = 0;
      // The staged tool is preferred if both places are recorded as holding one.
      cage_return_tool = staging_tool != 0 ? staging_tool : shuttle_tool;
      cage_return_pocket = find_tool_pocket(cage_return_tool);
      if (cage_return_tool == 0 || cage_return_pocket == 0) to_fault(FAULT_CANT_MATCH);
      else step = shuttle_tool == 0 || cage_auto_flag ? 122 : 121;
      break;
    case 121: answer_yes_no(122, FAULT_STEP, 121); break;
    case 122:
      cage_match_status = 2;
      cage_shuttle_deadline = shuttle_max_timeout();
      cage_second_tick = shuttle_start_timeout();
      if (tc_current_pocket == cage_return_pocket &&
          (motor_carousel() ? motor_on_pocket() : get_servo_carousel_pocket() == cage_return_pocket)) {
        // The carousel already stands right, so the turn is skipped. The condition is the opposite
        // of pocket_down(): a pocket not proven down is lowered through 126, one that is down goes
        // straight to the transfer.
        step = !in(INPUT_TOOL_CHANGER_OUT) || in(INPUT_TOOL_CHANGER_IN) ? 126 : 130;
      } else {
        step = 123;
      }
      break;
    case 123:
      cage_match_status = 3;
      // 1 raises the pocket and -1 lowers it. The carousel is not turned before step 124 has seen
      // the pocket up.
      set_pocket_solenoid(1);
      wait_ticks(POCKET_MOVE_TICKS);
      step = 124;
      break;
    case 124:
      cage_match_status = 4;
      if (pocket_up()) {
        if (servo_carousel()) {
          if (!carousel_servo_ready) break;
          if (!is_carousel_axis_zeroed() || start_servo_carousel_move(cage_return_pocket) < 0) {
            to_fault(FAULT_CAROUSEL);
          } else {
            wait_ticks(50);
            step = 125;
          }
        } else {
          carousel_home_request = -1;
          recovery_position_request = cage_return_pocket;
          recovery_position_result = 0;
          // shuttle_max_timeout returns a tick, not a span, so the present tick is taken off
          // again. A parameter of 20000 gives 20000 / 20 = 1000 ticks.
          start_watchdog(int32_t(uint32_t(shuttle_max_timeout()) - uint32_t(now())));
          step = 125;
        }
      } else if (passed(cage_second_tick)) {
        to_fault(FAULT_POCKET_UP);
      }
      break;
    case 125: {
      cage_match_status = 0;
      int16_t error = 0;
      if (servo_carousel()) {
        if (!(passed(cage_second_tick) && servo_at_rest())) break;
        tc_current_pocket = get_servo_carousel_pocket();
        // Arriving is not enough: the table must still assign this pocket to this tool, or the
        // tool would go into another tool's place.
        if (tc_current_pocket == cage_return_pocket && pocket_tool_table[cage_return_pocket] == cage_return_tool)
          step = 126;
        else
          error = int16_t(-ERROR_POSITIONING);
      } else {
        const int16_t r = motor_positioning_result(watchdog_allowance);
        if (r == 0) break;
        // The reported result, the current pocket and the table entry must all agree with what was
        // asked for.
        if (r > 0 && r == cage_return_pocket && tc_current_pocket == cage_return_pocket &&
            pocket_tool_table[cage_return_pocket] == cage_return_tool)
          step = 126;
        else
          error = int16_t(-ERROR_POSITIONING);
      }
      if (error != 0) {
        cage_error_word = error;
        to_fault(FAULT_CANT_MATCH);
      }
      break;
    }
    case 126:
      // The range is checked before the table is indexed, since the current pocket may be 0 or
      // unknown.
      if (tc_current_pocket >= 1 && tc_current_pocket < pocket_table_size &&
          pocket_tool_table[tc_current_pocket] == cage_return_tool) {
        cage_match_status = 7;
        if (tc_current_pocket == 0 || tc_current_pocket != cage_return_pocket) {
          to_fault(FAULT_NOT_MATCH);
        } else if (in(INPUT_TOOL_CHANGER_IN) || (!in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR))) {
          // Lowered only after the tool and the pocket have been matched; step 127 waits for both
          // switches to confirm it.
          set_pocket_solenoid(-1);
          wait_ticks(POCKET_MOVE_TICKS);
          step = 127;
        }
      } else {
        to_fault(FAULT_NOT_MATCH);
      }
      break;
    case 127:
      cage_match_status = 8;
      if (pocket_down()) step = 130;
      else if (passed(cage_second_tick)) to_fault(FAULT_POCKET_DOWN);
      break;
    case 130: {
      const bool in_pocket = tc_current_pocket >= 1 && tc_current_pocket < pocket_table_size &&
                             pocket_tool_table[tc_current_pocket] == cage_return_tool;
      // Checked once more, because step 122 can come here directly without passing the match at
      // 126.
      if (cage_return_tool == 0 || !in_pocket) {
        to_fault(FAULT_NOT_MATCH);
        break;
      }
      cage_match_status = 9;
      // The shuttle switch decides where the tool is booked before the transfer: home means the
      // staging position, away means the shuttle. The other word is cleared so that the tool is
      // not recorded twice.
      if (shuttle_home()) {
        staging_tool = cage_return_tool;
        shuttle_tool = 0;
      } else {
        shuttle_tool = cage_return_tool;
        staging_tool = 0;
      }
      const int32_t delay = par<PAR_POCKET_UP_DN_DELAY>() / 20;
      // Parameter values below 20 divide to 0 and take the default as well: 19 gives 150 ticks,
      // 4000 gives 200.
      cage_shuttle_allowance = delay > 0 ? delay : 150;
      // The allowance comes on top of the transfer time; with both defaults that is 500 + 150 =
      // 650 ticks from now.
      cage_shuttle_deadline = int32_t(uint32_t(shuttle_max_timeout()) + uint32_t(cage_shuttle_allowance));
      cage_moving_memory = is_carousel_moving();
      recovery_transfer_request = -1;
      // Has to be 0 before step 131 polls it, or an old result would end the transfer before it
      // began.
      recovery_position_result = 0;
      step = 131;
      break;
    }
    case 131:
      cage_match_status = 10;
      // A change of the carousel's moving state shows that something still happens, so the full
      // time is granted again.
      if (is_carousel_moving() != cage_moving_memory) {
        cage_moving_memory = is_carousel_moving();
        cage_shuttle_deadline = int32_t(uint32_t(shuttle_max_timeout()) + uint32_t(cage_shuttle_allowance));
      }
      if (recovery_position_result > 0) {
        choose_cage_end_step();
      } else if (recovery_position_result < 0 || passed(cage_shuttle_deadline)) {
        tc_recovery_fault_code = FAULT_SHUTTLE;
        // The shuttle may still be driving when the time runs out, so its motor is stopped before
        // the manual step takes over.
        set_shuttle_motor(0);
        step = FAULT_STEP;
      }
      break;
    case 133:
      cage_match_status = 4;
      if (pocket_up()) choose_cage_end_step();
      else if (passed(cage_second_tick)) to_fault(FAULT_POCKET_UP);
      break;
    case 135:
      // Brings an empty shuttle home. The pocket is raised first if it is down, then the motor
      // runs until the home switch answers.
      if (pocket_down()) {
        set_pocket_solenoid(1);
        wait_ticks(POCKET_MOVE_TICKS);
        step = 136;
      } else {
        step = 138;
      }
      break;
    case 136:
      if (pocket_up()) {
        wait_ticks(25);
        step = 137;
      } else if (passed(cage_second_tick)) {
        to_fault(FAULT_POCKET_UP);
      }
      break;
    case 137:
      if (passed(cage_second_tick)) step = 138;
      break;
    case 138: step = cage_auto_flag == 1 ? 140 : 139; break;
    case 139: answer_yes_no(140, FAULT_STEP, 139); break;
    case 140:
      // -1 drives the shuttle home, and step 141 must switch the motor off on both of its exits,
      // arrival and timeout.
      if (!shuttle_home()) set_shuttle_motor(-1);
      wait_ticks(POCKET_MOVE_TICKS);
      step = 141;
      break;
    case 141:
      if (shuttle_home()) {
        set_shuttle_motor(0);
        if (cage_auto_flag == 1) choose_cage_end_step();
        else step = 70;
      } else if (passed(cage_second_tick)) {
        set_shuttle_motor(0);
        to_fault(FAULT_SHUTTLE);
      }
      break;
    case 200: step = !in(INPUT_ARM_AT_ORIGIN) ? 61 : 300; break;
    case 510: start_automatic_recovery_step(); break;
    case 520: decide_automatic_step(); break;
    // Steps 550 to 580 bring the arm to its origin by single bumps, each judged after a pause. The
    // forward bumps end once the origin switch goes off; then the arm is bumped back until
    // arm_at_origin agrees.
    case 550:
      if (passed(cage_second_tick)) step = arm_at_origin() ? 600 : 560;
      break;
    case 560:
      if (!in(INPUT_ARM_AT_ORIGIN)) {
        bump_tool_arm(-1);
        step = 570;
      } else {
        bump_tool_arm(1);
      }
      wait_ticks(50);
      break;
    case 570:
      if (passed(cage_second_tick)) step = arm_at_origin() ? 600 : 580;
      break;
    case 580:
      if (!in(INPUT_ARM_AT_ORIGIN)) {
        // The switch went off on the way back without the origin being accepted, so the arm is
        // left to the operator.
        step = 57;
      } else {
        bump_tool_arm(-1);
        wait_ticks(50);
        step = 570;
      }
      break;
    case 600:
      if (cage_auto_flag == 1) {
        reset_program_execution();
        tc_target_pocket = 0;
        // Back to the start of the loop: the changer is judged again after each repair, and only
        // step 520 can find it finished.
        step = 510;
      } else {
        step = 610;
      }
      break;
    case 610:
      abort_cage_recovery();
      clear_input_line();
      break;
    case 700:
      if (motor_carousel()) step = 710;
      else if (servo_carousel()) step = 750;
      else abort_cage_recovery();
      break;
    case 710:
      // Must come before the polling at step 711, which reads the deadline and the remembered
      // moving state.
      start_watchdog(WATCHDOG_FIRST_HOMING);
      carousel_home_request = -1;
      recovery_position_request = 1;
      recovery_position_result = 0;
      step = 711;
      break;
    case 711: {
      const int16_t r = motor_positioning_result(WATCHDOG_ALLOWANCE);
      if (r > 0) {
        step = 98;
      } else if (r < 0) {
        cage_error_word = r == -ERROR_POSITIONING ? ERROR_POSITIONING : r;
        to_fault(FAULT_CANT_MATCH);
      }
      break;
    }
    case 750:
      // A zeroed axis in motion is stopped before anything new is asked of it; in all other cases
      // a short pause is enough.
      if (carousel_servo_ready && is_carousel_axis_zeroed() && !servo_at_rest()) {
        stop_carousel_axis();
        cage_second_tick = after(SETTLE_TICKS);
        // Two times run together: cage_second_tick limits the whole stop, and this mark demands
        // continuous rest. Stopped at tick 1000, the limit is 1150; motion last seen at 1040 moves
        // the mark to 1050, and the step goes on at 1051.
        tc_recovery_step_tick = after(10);  // the settle mark
        step = 751;
      } else {
        wait_ticks(50);
        step = 752;
      }
      break;
    case 751:
      if (!servo_at_rest()) {
        tc_recovery_step_tick = after(10);
        if (passed(cage_second_tick)) to_fault(FAULT_CAROUSEL);
      } else if (passed(tc_recovery_step_tick)) {
        wait_ticks(25);
        step = 752;
      } else if (passed(cage_second_tick)) {
        to_fault(FAULT_CAROUSEL);
      }
      break;
    case 752:
      if (passed(cage_second_tick)) step = 753;
      break;
    case 753:
      if (!is_carousel_axis_zeroed()) {
        home_servo_carousel_axis();
      } else {
        tc_current_pocket = get_servo_carousel_pocket();
        // The axis is zeroed but stands at no pocket, so its zero is not relied on and it is homed
        // anew. An axis standing at a pocket is not moved.
        if (tc_current_pocket < 1) home_servo_carousel_and_forget();
      }
      wait_ticks(50);
      step = 754;
      break;
    case 754:
      if (passed(cage_second_tick) && servo_at_rest()) {
        wait_ticks(25);
        // Set before step 755 uses it as an index into the position registers.
        carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
        step = 755;
      }
      break;
    case 755:
      if (passed(cage_second_tick)) {
        const int32_t p = axis_position_regs[carousel_axis][1].load(std::memory_order_relaxed);
        // Brings the position into one turn, from 0 down to but not including
        // units_to_counts(-360000). One turn is shifted per pass and the step repeats, so a
        // position two turns off needs two passes.
        if (p >= 1) {
          shift_carousel_turns(-1);
        } else if (p <= units_to_counts(-360000, carousel_axis)) {
          shift_carousel_turns(1);
        } else {
          wait_ticks(25);
          step = 756;
        }
      }
      break;
    case 756:
      if (passed(cage_second_tick) && servo_at_rest()) {
        tc_current_pocket = get_servo_carousel_pocket();
        if (tc_current_pocket < 0) tc_current_pocket = 0;
        wait_ticks(25);
        step = 98;
      }
      break;
    default:
      // Steps without work clear the matching's status and the fault.
      cage_match_status = 0;
      tc_recovery_fault_code = 0;
      break;
  }
}

}  // namespace

void draw_cage_fault_text(int16_t code, int16_t col, int16_t row) {
  // Fault and status texts appear only in the debug display mode, while the codes are kept in
  // either case.
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  set_draw_colour(FAULT_COLOUR);
  print_recovery_prompt(code >= 0 && code < 16 ? fault_prompts[code] : PROMPT_NO_TEXT, 17, col, row);
  restore_colour();
}

void draw_cage_status_text(int16_t code, int16_t col, int16_t row) {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  set_draw_colour(STATUS_COLOUR);
  print_recovery_prompt(code >= 0 && code < 14 ? status_prompts[code] : PROMPT_NO_TEXT, 17, col, row);
  restore_colour();
}

// Clears the ground rather than ending anything: step 300 calls it to halt the motions and reset
// the sequencer before the evaluation, and the recovery stays on the screen.
void finish_cage_auto_recovery() {
  set_shuttle_motor(0);
  if (servo_carousel() && is_carousel_axis_zeroed() && !servo_at_rest()) {
    carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
    stop_carousel_axis();
  }
  if (motor_carousel()) set_carousel_motor(0);
  if (motor_carousel() && motor_at_pocket()) {
    tc_current_pocket = 1;
    carousel_home_request = 0;
  }
  reset_side_mount_sequencer();
  // With a tool on the shuttle no homing is requested; -1 is the request and carousel_home_reached
  // clears it.
  carousel_home_request = shuttle_tool != 0 ? 0 : -1;
  set_tc_recovery_shown(1);
  reset_program_execution();
  tc_target_pocket = 0;
  cage_match_status = 0;
  tc_recovery_fault_code = 0;
  tc_recovery_shown = 1;
}

// Also the regular end of the recovery, called by steps 86, 95 and 610. It hides the recovery,
// returns to the pocket table and sets step 0, after which the passes do nothing more.
void abort_cage_recovery() {
  reset_side_mount_sequencer();
  reset_program_execution();
  tc_target_pocket = 0;
  set_tc_recovery_shown(0);
  cage_match_status = 0;
  tc_recovery_fault_code = 0;
  switch_page(PAGE_POCKET_TOOL_TABLE);
  tc_recovery_step = 0;
  clear_input_line();
  if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) drive_tc_door(-1);
  // The condition is the exact opposite of pocket_up(), so a pocket caught between its switches is
  // sent up as well.
  if (in(INPUT_TOOL_CHANGER_OUT) || !in(INPUT_TOOL_CHANGER_IN)) move_pocket_by_output(1);
}

// The shared exit of the repair steps: 600 begins the next automatic round, 80 the closing
// questions of the manual path.
void choose_cage_end_step() { tc_recovery_step = cage_auto_flag == 1 ? 600 : 80; }

// Returns the tick at which the time is up, not a span. A parameter of 1000 gives 50 ticks from
// now; below 20 the division yields 0 and 25 is used.
int32_t shuttle_start_timeout() {
  const int32_t p = par<PAR_SHUTTLE_START_DELAY>() / 20;
  return after(p > 0 ? p : 25);
}

int32_t shuttle_max_timeout() {
  // The same scheme with a default of 500 ticks.
  const int32_t p = par<PAR_STG_SHTL_MAX_TIME>() / 20;
  return after(p > 0 ? p : 500);
}

// The order of the checks matters: an open door outranks alarms, and both are settled before the
// step is drawn or worked. Step 49 is allowed to run its resets even with an alarm up; the alarm
// takes hold on the following pass.
void run_cage_changer_recovery() {
  // 1. A new recovery starts on a blank window; the panel follows the step.
  if (follow_recovery_step(cage_recovery_seen_step, cage_recovery_panel_step)) update_cage_diagnostics_panel();
  // 2. An open cage door, the manual key switch or a refused action sends the
  // recovery to the Z-unsafe step.
  if (tc_recovery_step != 0 && (recovery_cage_door_open() || !side_mount_action_allowed(4))) {
    // Happens on each pass while the condition lasts, and the early return skips both prompt and
    // work, so step 15 is first shown once the door is closed and the action allowed.
    blink_tc_manual_status();
    tc_recovery_step = 15;
    return;
  }
  // 3. Alarms end the recovery, except at its start.
  if (alarms_or_not_ready() && tc_recovery_step != 49 && tc_recovery_step != 0) tc_recovery_step = 90;
  // 4. The step's prompt, then its work.
  cage_recovery_seen_step = tc_recovery_step;
  if (tc_recovery_step == 0) return;
  // The prompt comes first, so the screen matches the step whose work runs now; a step chosen by
  // that work is drawn on the next pass.
  draw_cage_recovery_prompt(tc_recovery_step);
  cage_step_work();
}

// Clears only the words defined here. The step, the fault code and the tool records belong to
// other code and keep their values.
void reset_cage_recovery_words() {
  cage_match_status = 0;
  cage_auto_flag = 0;
  cage_condition_bits = 0;
  cage_return_tool = 0;
  cage_return_pocket = 0;
  cage_saved_pocket = 0;
  cage_second_tick = 0;
  cage_shuttle_deadline = 0;
  cage_shuttle_allowance = 0;
  cage_moving_memory = 0;
  cage_error_word = 0;
  cage_watchdog_deadline = 0;
  cage_recovery_seen_step = 0;
  cage_recovery_panel_step = 0;
  watchdog_allowance = 0;
}
