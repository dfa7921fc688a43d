// Tool-changer recovery: the words every recovery shares, the entries of
// the recovery key and of the power-up restore prompt, the dispatcher the
// TOOL CHANGER RECOVERY window calls on every display pass, and the screen
// routines of the recovery steps. The recovery has no task of its own:
// leaving display 14 suspends it at its step. CNC thread only.
#include "toolchanger/tool_changer.h"
#include "toolchanger/cage_changer.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

int16_t tc_recovery_step;
int16_t tc_recovery_prompt_id;
int32_t tc_recovery_step_tick;
int16_t tc_recovery_return_display;
int16_t recovery_jog_shown;
int16_t recovery_window_cleared;
int16_t recovery_prompt_drawn;
int16_t recovery_prompt_block[3];

namespace {

constexpr int16_t RECOVERY_RAPID_PERCENT = 25;
constexpr int16_t STATUS_JOGGING = 7, STATUS_AXIS = 8, STATUS_AT_FEED = 10;

// The key's and the restore prompt's start of a carousel or side-mount
// recovery with Z zeroed: rapids at 25 %, ZERO RET, execution reset.
void start_zeroed_recovery() {
  rapid_override_pct = RECOVERY_RAPID_PERCENT;
  apply_feed_override();
  set_rapid_override(RECOVERY_RAPID_PERCENT);
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
  reset_program_execution();
}

void blank_rows(int16_t first, int16_t last, int16_t width) {
  for (int16_t row = first; row <= last; ++row) print_text_field("", width, 1, row, 0, 0);
}

}  // namespace

int16_t run_tc_recovery() {
  if (tool_changer_type() == 0) classify_tool_changer();
  draw_recovery_jog_status();
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
    post_alarm(ALARM_TOOL_CHANGER_DISABLED);
    return 0;
  }
  recovery_prompt_drawn = 0;
  const int16_t type = tool_changer_type();
  switch (type) {
    case 2:
    case 3:
    case 4: run_carousel_recovery(); break;
    case 5:
    case 6: run_side_mount_recovery(); break;
    case 7: run_chain_tc_recovery(); break;
    case 8: run_hyd_recovery(); break;
    case 10: run_cage_changer_recovery(); break;
    default: run_basic_tc_recovery(); break;
  }
  // The window was cleared for a typed Y or N that left the step waiting on
  // the same question: that question is shown again, so the operator never
  // faces an empty window. (The side-mount steps draw theirs again by the
  // prompt id the clearing reset.)
  const bool basic_or_carousel = (type >= 0 && type <= 4) || type == 9 || type > 10;
  if (recovery_window_cleared && basic_or_carousel && !recovery_prompt_drawn && tc_recovery_step != 0 &&
      recovery_prompt_block[1] > 0) {
    clear_recovery_window_rows();
    for (int16_t i = 0; i < recovery_prompt_block[1]; ++i)
      print_recovery_prompt(int16_t(recovery_prompt_block[0] + i), 40, 21, int16_t(recovery_prompt_block[2] + i));
  }
  recovery_window_cleared = 0;
  return 0;
}

void note_tc_recovery_window_cleared() {
  recovery_window_cleared = 1;
  reset_tc_recovery_prompt();
  tc_recovery_drawn_step = -1;  // the hydraulic wizard draws its screen again
  redraw_chain_tc_recovery();
  side_mount_panel_refresh_tick = int32_t(tick_count.load(std::memory_order_relaxed)) - 1000;  // drawn in full
}

void enter_side_mount_tc_recovery() {
  const int16_t type = tool_changer_type();
  if (type != 5 && type != 6 && type != 10) return;
  reset_tc_recovery_prompt();
  if (axis_zeroed[AXIS_Z].load() == -1) {
    tc_recovery_step = 49;
    tc_recovery_command_sent = 0;
    current_key = 0;
    clear_input_line();
    start_zeroed_recovery();
  } else {
    tc_recovery_step = 15;
  }
  open_tc_recovery_display();
}

void enter_tc_recovery_for_type(int16_t from_key) {
  const int16_t type = tool_changer_type();
  if (type == 5 || type == 6 || type == 10) {
    enter_side_mount_tc_recovery();
    return;
  }
  if (type == 7 || type == 8) {
    tc_recovery_step = 1;
    reset_tc_recovery_prompt();
    // A new wizard starts on a fresh window: its first screen is drawn in full.
    tc_recovery_drawn_step = -1;
    tc_door_open_deadline = 0;
    tc_door_close_deadline = 0;
    enter_chain_tc_recovery();
    return;
  }
  if (type < 1 || type > 4) return;  // the manual changer and unknown types start nothing
  if (axis_zeroed[AXIS_Z].load() == -1 || tc_class == 1) {
    if (common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) {  // the QV carousels
      tc_recovery_step = 7;
      qv_door_flag = 0;
    } else {
      tc_recovery_step = 6;
    }
    if (from_key) {
      current_key = 0;
      clear_input_line();
    }
    start_zeroed_recovery();
  } else {
    tc_recovery_step = 15;
  }
}

void open_tc_recovery_display() {
  const int16_t last = int16_t(int32_t(screen_pass_key & 0xFF) - 1);  // the display of the last screen pass
  tc_recovery_return_display = last == DISPLAY_TC_RECOVERY || last < 0 ? DISPLAY_POSITION : last;
  change_display(DISPLAY_TC_RECOVERY);
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_WORD_ONLY);
  switch_page(PAGE_TC_RECOVERY);
}

int16_t get_tc_recovery_return_display() { return tc_recovery_return_display; }

void reset_tc_recovery_prompt() { tc_recovery_prompt_id = 0; }

// --- screen ---

void print_recovery_prompt(int16_t prompt, int16_t width, int16_t col, int16_t row) {
  print_text_field(get_prompt_text(prompt), width, col, row, 0, 0);
}

void show_recovery_prompt_lines(int16_t first, int16_t count, int16_t row) {
  clear_input_line();
  current_display = DISPLAY_TC_RECOVERY;
  clear_recovery_window_rows();
  for (int16_t i = 0; i < count; ++i) print_recovery_prompt(int16_t(first + i), 40, 21, int16_t(row + i));
  recovery_prompt_drawn = 1;
  recovery_prompt_block[0] = first;
  recovery_prompt_block[1] = count;
  recovery_prompt_block[2] = row;
}

void clear_recovery_window_rows() { blank_rows(2, 31, 77); }
void clear_recovery_rows_from_2() { blank_rows(2, 32, 78); }
void clear_recovery_rows_from_12() { blank_rows(12, 32, 78); }
void clear_recovery_rows_from_15() { blank_rows(15, 32, 78); }

void draw_recovery_jog_status() {
  const int16_t row = int16_t(get_screen_metric(4) - 3);
  if (axis_jog_states[AXIS_Z] == 9) {
    recovery_jog_shown = 1;
    print_text_field(get_status_text(STATUS_JOGGING), 7, 12, row, 0, 0);
    print_text_field(" Z ", 3, 19, row, 0, 0);
    print_text_field(get_status_text(STATUS_AXIS), 4, 22, row, 0, 0);
    print_text_field(" ", 1, 26, row, 0, 0);
    print_text_field(get_status_text(STATUS_AT_FEED), 8, 27, row, 0, 0);
    print_text_field("1.   ", 3, 35, row, 0, 0);
  } else if (recovery_jog_shown) {
    // The jog is over: its status goes, and the jog's end mark (1) with it.
    // Only a jog this status showed is ended here, so a Z selected for the
    // handle meanwhile keeps its selection.
    print_text_field("", 28, 12, row, 0, 0);
    if (axis_jog_states[AXIS_Z] == 1) axis_jog_states[AXIS_Z] = 0;
    recovery_jog_shown = 0;
  }
}

void reset_tc_recovery_words() {
  tc_recovery_step = 0;
  tc_recovery_prompt_id = 0;
  tc_recovery_step_tick = 0;
  tc_recovery_return_display = 0;
  recovery_jog_shown = 0;
  recovery_window_cleared = 0;
  recovery_prompt_drawn = 0;
  recovery_prompt_block[0] = 0;
  recovery_prompt_block[1] = 0;
  recovery_prompt_block[2] = 0;
}
