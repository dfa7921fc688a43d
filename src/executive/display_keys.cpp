// Display keys and the input-line filter (CNC thread): the key steps that
// turn display, mode and transfer keys into display, page and mode changes.
#include "executive/display_keys.h"

#include "conversational/conversational.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_hold.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/devices/keypad_link.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/parameters.h"
#include "executive/reset.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "pages/input_line_pane.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pallet/pallet_changer.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/display_task.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_boot.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "executive/devices/pallet_restore.h"
#ifndef ZELK_MILL
#include "lathe/control/modes.h"
#endif

// Number of the COMMANDS sub-page, 1 to 13. It outlives a change of display, so the COMMANDS key
// reopens the sub-page left last.
int16_t commands_sub_page = 1;
// Holds the previous key while a key step runs, because handle_display_key stores the new one only
// after its switch. mem_key relies on this to notice a second press.
int16_t last_display_step_key;
uint8_t combined_view_is_tools;
int32_t handle_scroll_reference;
// Operation number left by send_key or receive_key; these steps only choose it and transfer
// nothing themselves. Several numbers pair up: 1 sends and 2 receives variables, 3 and 4 settings,
// 5 and 6 offsets, 7 and 8 parameters.
int16_t pending_transfer_op;
// Written only on the lathe, by mdi_key: -1 when MDI was pressed in JOG mode, 0 when it was
// pressed in another mode.
int16_t jog_return_mark;

namespace {

// Message-line texts (message n is operator text 738 + n).
// Texts without an operator-text number of their own.
constexpr const char* TEXT_SENDING_ALARM_HISTORY = "SENDING ALARM HISTORY";
constexpr const char* TEXT_SENDING_WQF_VARS = "SENDING WQF VARS";
constexpr const char* TEXT_SENDING_TASK_DATA = "SENDING TASK DATA";

// Free program memory, in bytes, that a second MDI press needs before it may go on to DNC; exactly
// 8192 is enough.
constexpr int32_t dnc_free_bytes_needed = 8192;

// Pages the keys make current.

void say(int16_t message) { show_message(get_message_text(message), -1); }
void wait_or_reset() { say(MESSAGE_WAIT_OR_RESET); }
bool in_debug_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
bool in_mode(int32_t mode) { return operating_mode == mode; }

// Leaving the EDIT display recomputes the program pointers first.
bool displays_on_leaving_edit() {
  // A refusal by check_displays_on comes first, so the program pointers stay as they are when the
  // caller has to give up the key.
  if (!check_displays_on()) return false;
  if (shown_display == DISPLAY_EDIT) recompute_program_pointers();
  return true;
}

// The COMMANDS sub-pages: sub-display and page of sub-pages 1..12.
struct commands_sub_page_rec {
  int16_t sub_display;
  int16_t page;
};
// Indexed directly by sub-page number, so the order of the rows is the order in which page up and
// page down walk. Entry 0 also serves as the fallback for numbers out of range.
constexpr commands_sub_page_rec commands_sub_pages[13] = {
    {0, 0},     // 0: not a sub-page
    {1, 24},    // 1 OPERATION TIMERS & SETUP
    {2, 12},    // 2 REAL-TIME CLOCK
    {0, 13},    // 3 MACRO SYSTEM VARIABLES
    {12, 35},   // 4 current commands
    {16, 75},   // 5 positions with load bars
    {6, 68},    // 6 TOOL LIFE
    {5, 67},    // 7 TOOL LOAD
    {7, 58},    // 8 MAINTENANCE
    {4, 51},    // 9 advanced tool management
    {10, 57},   // 10 POCKET TOOL TABLE
    {11, 71},   // 11 minimum-oil machining set-up
    {15, 23},   // 12 pallet schedule
};
// The lathe's page 13: the bar feeder page (sub-display 14, window 72).
constexpr commands_sub_page_rec lathe_bar_feeder_sub_page = {14, 72};

commands_sub_page_rec commands_sub_page_entry(int16_t n) {
  if (n == 13) return lathe_bar_feeder_sub_page;  // only the lathe reaches page 13
  return commands_sub_pages[n >= 0 && n <= 12 ? n : 0];
}

// Tells whether this machine has sub-page n. Numbers 1 to 8 apply on every machine, which is why
// select_commands_sub_page tests only 9 to 13. On the lathe the first switch settles 11, 12 and
// 13, while 9 and 10 drop out of it to the tests shared with the mill.
bool sub_page_applies(int16_t n) {
  if constexpr (is_lathe) {
    // The lathe has no minimum-oil or pallet pages: the pallet page's place
    // (12) holds the parts loader page on a machine with AUTO PARTS LOADER.
    // Page 13 is the bar feeder's, shown for the bar feeder types 0 to 2.
    switch (n) {
      case 11: return false;
      case 12: return (common_switch_4() & LCS4_AUTO_PARTS_LOADER) != 0;
      case 13: { const int16_t t = bar_feeder_type(); return t >= 0 && t <= 2; }
      default: break;
    }
  }
  switch (n) {
    case 9: return (common_switch_4() & CS4_ADVANCED_TOOL_MGMT) != 0;
    case 10: return tool_changer_type() >= 5;  // LATHE: the turret type
    case 11: { int32_t t = par<696>(); return t >= 1 && t <= 4; }  // NUV TYPE
    case 12: return pallet_changer_type() > 0;
    case 13: return false;
    default: return true;
  }
}

// --- the keys with steps of their own ---

void mem_key() {
  // Coming from the background editor skips the motion check, so MEM can leave it while the
  // machine moves. Otherwise motion refuses the key, except in jog-away state 1.
  if (current_display == DISPLAY_BGEDITOR) {
    change_display(DISPLAY_PROGRAM);
  } else if (is_machine_in_motion() && jog_away_state != 1) {
    wait_or_reset();
    return;
  }
  update_manual_jog_limits();
  combined_view_is_tools = 0xFF;
  if (jog_away_state) {
    // During a jog-away, MEM does not change the mode: it starts the rapid return if the jog-away
    // began in MEM and is refused if it began elsewhere. The page switch at the end happens in
    // both cases.
    if (jog_away_entered_from(MODE_MEM))
      begin_jog_return_rapid();
    else
      wait_or_reset();
  } else if (!in_mode(MODE_MEM)) {
    set_operating_mode(MODE_MEM, MODE_REASON_KEY);
  } else if ((in_debug_mode() && current_display == DISPLAY_DEBUG_1) || last_display_step_key == KMEM) {
    change_display(DISPLAY_PROGRAM);  // MEM pressed twice
    mark_page_for_redraw(-1);
  }
  switch_page(PAGE_PROGRAM);
}

void mdi_key() {
  if (is_machine_in_motion() && jog_away_state != 1) {
    wait_or_reset();
    return;
  }
  clear_text_viewport();
  update_manual_jog_limits();
  // Must be read before the mode change below, which would hide that the key came from JOG.
  if constexpr (is_lathe) jog_return_mark = in_mode(MODE_JOG) ? int16_t(-1) : int16_t(0);
  if (jog_away_state) {
    // DNC counts as well as MDI because this same key leads from MDI into DNC.
    if (jog_away_entered_from(MODE_MDI) || jog_away_entered_from(MODE_DNC))
      begin_jog_return_rapid();
    else
      wait_or_reset();
  } else if (!in_mode(MODE_MDI) && !(common_switch_4() & CS4_CONVERSATIONAL)) {
    set_operating_mode(MODE_MDI, MODE_REASON_KEY);
  } else if (current_display == DISPLAY_CONVERSATIONAL && in_mode(MODE_MDI)) {
    set_operating_mode(MODE_MDI, MODE_REASON_KEY);
  } else if (in_mode(MODE_MDI) && get_setting(SETTING_DNC_FROM_MDI) && (common_switch_1() & CS1_DNC_FROM_MDI) &&
             get_current_page() == PAGE_PROGRAM) {
    // Free space is the memory size less the end of the used part. With 8191 bytes left the key
    // reports full memory and the mode stays MDI.
    if (program_memory_size - memory_used_end >= dnc_free_bytes_needed)
      set_operating_mode(MODE_DNC, MODE_REASON_KEY);
    else
      say(MESSAGE_MEMORY_FULL);
  } else {
    set_operating_mode(MODE_MDI, MODE_REASON_KEY);
  }
  switch_page(PAGE_PROGRAM);
}

void jog_key() {
  // Runs before every test below, so it takes effect even when the key is then ignored on the
  // graphics display or refused.
  change_feed_override(0);  // the jog-handle feed step
  if (current_display == DISPLAY_GRAPHICS) return;
  update_manual_jog_limits();
#ifndef ZELK_MILL
  // The lathe's handle axis during a door hold: X, Z or A.
  if (door_hold_active) {
    select_door_hold_handle_axis();
    return;
  }
#endif
  // In a door hold JOG starts a jog-away instead of changing the mode. With index_jog_lock at 2
  // this branch is passed over and the key meets the ordinary checks below.
  if (door_hold_active && index_jog_lock != 2) {
    int16_t letter = get_jog_axis_selector();
    // Without a selected axis the first character typed on the input line names it. With a typed
    // Z, for example, axis becomes 2; an empty line or another letter gives -1 and the invalid
    // axis message.
    if (letter == 0) letter = uint8_t(input_line[0]);
    int16_t axis = letter == 'X' ? 0 : letter == 'Y' ? 1 : letter == 'Z' ? 2 : -1;
    if (axis >= 0 && axis_selectable(axis)) {
      start_jog_away(letter, 1);
      feed_by_handle = 0;
      spindle_by_handle = 0;
    } else {
      say(MESSAGE_INVALID_AXIS);
    }
  } else if (jog_away_state) {
    wait_or_reset();
  } else if (pallet_recovery_needed()) {
    show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
  } else {
    set_operating_mode(MODE_JOG, MODE_REASON_KEY);
    change_display(DISPLAY_JOG_OFFSET);
    switch_page(PAGE_JOG_OFFSETS);
  }
}

void setting_key() {
  // Has to precede the display changes below, because it acts only while current_display is still
  // the graphics display.
  end_graphics_dnc_run();
  screen_redraw_request = -1;
  // From the EDIT display one press is enough to reach graphics. This path neither asks
  // check_displays_on nor resets the program run, unlike the second press further down.
  if (in_mode(MODE_EDIT) && current_display == DISPLAY_EDIT) {
    switch_page(PAGE_GRAPHICS);
    change_display(DISPLAY_GRAPHICS);
    return;
  }
  if (!check_displays_on()) return;
  if (current_display != DISPLAY_SETTING) {
    switch_page(PAGE_SETTINGS);
    clear_text_viewport();
    change_display(DISPLAY_SETTING);
    return;
  }
  // SETTING pressed twice: the graphics display.
  if (!(in_mode(MODE_MEM) || in_mode(MODE_MDI) || in_mode(MODE_DNC) || in_mode(MODE_EDIT))) {
    say(MESSAGE_WRONG_MODE);
  } else if (is_machine_busy()) {
    wait_or_reset();
  } else {
    switch_page(PAGE_GRAPHICS);
    change_display(DISPLAY_GRAPHICS);
    graphics_restart_flag = 1;
    reset_program_execution();
    // Set after reset_program_execution so that 99 is the value that remains, whatever the reset
    // does to the state.
    execution_state = 99;
  }
}

// The page's sending text, then the operation SEND chooses.
void send_key() {
  int page = get_current_page();
  // A null text leaves the message line alone but still chooses the operation. The device manager
  // uses this for every device other than 0.
  auto choose = [](const char* text, int16_t op) {
    if (text) show_message(text, -1);
    pending_transfer_op = op;
  };
  switch (page) {
    case PAGE_PARAMETERS: choose(get_message_text(MESSAGE_SENDING_PARS), 7); break;
    case PAGE_SETTINGS: choose(get_message_text(MESSAGE_SENDING_SETTING), 3); break;
    case PAGE_DEVICE_MANAGER:
      choose(get_current_device() == 0 ? get_message_text(MESSAGE_SENDING) : nullptr, 13);
      break;
    case 13: case 23: choose(get_message_text(MESSAGE_SENDING_VARS), 1); break;
    case PAGE_ALARM: choose(TEXT_SENDING_ALARM_HISTORY, 11); break;
    case 51: choose(TEXT_SENDING_WQF_VARS, 10); break;
    case 53: case 54: case 55: case 56: choose(get_message_text(MESSAGE_SENDING_OFFSET), 5); break;
    case PAGE_DEBUG_1: case PAGE_DEBUG_2: {
      // True when either of the two debug windows shows sub-page n. The tests run in the order 13,
      // 16, 18 and the first match wins: with 18 in one window and 13 in the other, SEND chooses
      // operation 16.
      auto either = [](int16_t n) { return get_debug_window_subpage() == n || get_second_debug_window_subpage() == n; };
      if (either(13)) {
        choose(get_message_text(MESSAGE_SENDING_ADDRESS_DUMP), 16);
      } else if (either(16)) {
        choose(TEXT_SENDING_TASK_DATA, 15);
      } else if (either(18)) {
        if (in_mode(MODE_MEM) || in_mode(MODE_MDI))
          choose(get_message_text(MESSAGE_SENDING_VARS), 12);
        else
          say(MESSAGE_WRONG_MODE);
      }
      break;
    }
    default: break;
  }
}

// The operation RECV chooses, after the page's lock checks.
void receive_key() {
  switch (get_current_page()) {
    case PAGE_PARAMETERS:
      if (get_setting(SETTING_PARAMETER_LOCK)) say(MESSAGE_FUNCTION_LOCKED);
      else if (machine_ready.load()) say(MESSAGE_PRESS_EMG_STOP);
      else pending_transfer_op = 8;
      break;
    case PAGE_SETTINGS:
      // The switch bit is inverted: a clear bit means locked. It counts only once
      // keypad_switches_valid is set, so an unread switch word of 0 does not lock the settings.
      if (keypad_switches_valid && !(keypad_switch_word.load() & KEYPAD_MEMORY_LOCK)) {
        say(MESSAGE_FUNCTION_LOCKED);
      } else {
        configure_serial_ports();
        pending_transfer_op = 4;
      }
      break;
    case PAGE_DEVICE_MANAGER: pending_transfer_op = 14; break;
    case 13: case 23:
      if (get_setting(SETTING_MACRO_VAR_LOCK)) say(MESSAGE_FUNCTION_LOCKED);
      else pending_transfer_op = 2;
      break;
    case 51: pending_transfer_op = 9; break;
    case 53: case 54: case 55: case 56:
      if (get_setting(SETTING_OFFSET_LOCK)) say(MESSAGE_FUNCTION_LOCKED);
      else pending_transfer_op = 6;
      break;
    default: break;
  }
}

void position_key() {
  if (in_debug_mode()) {
    // The debug page depends on the mode. In a mode named in neither test, such as DNC, the page
    // stays and only the display changes.
    if (in_mode(MODE_MEM) || in_mode(MODE_MDI) || in_mode(MODE_EDIT)) switch_page(PAGE_DEBUG_RAW);
    else if (in_mode(MODE_JOG) || in_mode(MODE_ZERO_RET) || in_mode(MODE_LIST_PROG)) switch_page(PAGE_DEBUG_1);
    change_display(DISPLAY_DEBUG_1);
    return;
  }
  switch_page(in_mode(MODE_JOG) ? PAGE_JOG_POSITIONS : PAGE_POSITIONS);
  end_graphics_dnc_run();
  // The page has already been switched at this point, so a refusal here, or the graphics display
  // below, holds back only the change of display.
  if (!displays_on_leaving_edit()) return;
  if (shown_display == DISPLAY_GRAPHICS) return;
  if (current_display == DISPLAY_POSITION && position_text_flag) {
    clear_text_viewport();
    position_text_flag = 0;
  }
  change_display(DISPLAY_POSITION);
}

void alarm_key() {
  if (!displays_on_leaving_edit()) return;
  // Repeated presses alternate between the alarm display and the messages display. Arriving from
  // anywhere else opens the alarms, with the view put back to 0 before the history is updated.
  if (current_display != DISPLAY_ALARMS) {
    switch_page(PAGE_ALARM);
    change_display(DISPLAY_ALARMS);
    alarm_page_view = 0;
    update_alarm_history_view();
  } else {
    switch_page(PAGE_MESSAGES);
    change_display(DISPLAY_MESSAGES);
  }
}

void program_list_key() {
  if (is_machine_in_motion()) {
    wait_or_reset();
    return;
  }
  switch_page(PAGE_DEVICE_MANAGER);
  update_manual_jog_limits();
  if (jog_away_state) {
    wait_or_reset();
    return;
  }
  if (!check_displays_on()) return;
  // While dnc_state is 1 the list is shown without leaving the current mode, so looking at the
  // programs does not end the DNC run. On the graphics display the key changes the mode as usual.
  if (dnc_state == 1 && current_display != DISPLAY_GRAPHICS)
    change_display(DISPLAY_LIST);
  else
    set_operating_mode(MODE_LIST_PROG, MODE_REASON_KEY);
}

void zero_return_key() {
  // Motion refuses this key in every jog-away state; the exception that MEM and MDI make for state
  // 1 does not apply here.
  if (is_machine_in_motion()) {
    wait_or_reset();
    return;
  }
  update_manual_jog_limits();
  if (jog_away_state) {
    wait_or_reset();
    return;
  }
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_KEY);
  change_display(DISPLAY_POSITION);
  switch_page(PAGE_POSITIONS);
}

void first_function_key() {
  if (!in_debug_mode()) return;
  // In DNC mode the key toggles bit 1 of display_update_mask. In other modes it moves from the
  // first debug display to the second, or returns to the servo plot page if the second is already
  // up.
  if (in_mode(MODE_DNC)) {
    if (display_update_mask & (1 << 1))
      clear_display_update_bit(1);
    else
      set_display_update_bit(1);
  } else if (current_display == DISPLAY_DEBUG_1) {
    change_display(DISPLAY_DEBUG_2);
    switch_page(PAGE_SERVO_PLOT);
  } else if (current_display == DISPLAY_DEBUG_2) {
    switch_page(PAGE_SERVO_PLOT);
  }
}

}  // namespace

// Always 0 on the lathe, so jog_key never refuses there for a pallet change.
int16_t pallet_recovery_needed() {
  if constexpr (is_mill) return pallet_changer_needs_recovery();
  return 0;
}

// Moves dnc_state from 1 to 2 when a key leaves the graphics display. Callers must run it before
// change_display, since afterwards current_display no longer says graphics and the run would go
// on.
void end_graphics_dnc_run() {
  if (current_display == DISPLAY_GRAPHICS && dnc_state == 1) dnc_state = 2;
}

// Returns -1 only if all five station bits are set, otherwise 0. Each pair is a byte of
// operator_station_image and a bit in it: bit(9, 0) is the lowest bit of byte 9. The conveyor's
// forward and reverse keys depend on it.
int16_t controller_ready_bits_set() {
  auto bit = [](int byte, int b) { return (operator_station_image[byte] >> b) & 1; };
  return bit(13, 1) && bit(1, 1) && bit(19, 1) && bit(9, 0) && bit(2, 1) ? -1 : 0;
}

// Returns what is left of the key, 0 when something used it up. Any key first blanks the message
// line, so a message raised by the later steps stays visible. The input line has first claim, and
// the page's handler sees only what it passes on.
int16_t filter_key_through_input_line(int16_t key) {
  if (key != 0) show_message(get_message_text(MESSAGE_EMPTY), 0);
  key = filter_input_line_key(key);
  if (page_key_handler && key != 0) key = page_key_handler(key);
  return key;
}

// Returns 0 when it has used the key and the key itself otherwise, which includes every key
// pressed outside the COMMANDS display.
int16_t select_commands_sub_page(int16_t key) {
  if (current_display != DISPLAY_COMMANDS) return key;
  int16_t n = commands_sub_page;
  if (key == KPDOWN) {
    ++n;
  } else if (key == KPUP) {
    --n;
  } else if (key != KCCMD) {
    return key;
  }
  if (key == KPUP) {
    if (n <= 0) n = 13;
    // Skip counts in the same direction as n, so one pass clears a whole run of missing pages. On
    // a mill with none of 9 to 12, page up from 1 wraps to 13 and steps through 12, 11, 10 and 9
    // to 8.
    for (int16_t skip = 13; skip >= 9; --skip)
      if (n == skip && !sub_page_applies(skip)) --n;
  } else {
    // Also serves the COMMANDS key, whose stored page may no longer apply. On a mill whose pallet
    // type has become 0, a stored 12 moves to 13, then 14, and wraps to 1.
    for (int16_t skip = 9; skip <= 13; ++skip)
      if (n == skip && !sub_page_applies(skip)) ++n;
    if (n >= 14) n = 1;
  }
  commands_sub_page = n;
  const commands_sub_page_rec entry = commands_sub_page_entry(n);
  set_current_sub_display(entry.sub_display);
  switch_page(entry.page);
  return 0;
}

// Returns the key even when a step here has handled it; only the sub-page selection can turn it
// into 0.
int16_t handle_display_key(int16_t key) {
  if (key == 0) return 0;
  int16_t left = key;
  switch (key) {
    case KRESTART:
      get_boot_device_code();  // the file-server board learns of the restart
      end_cnc_thread_for_restart();
    case KPUP:
    case KPDOWN:
      left = select_commands_sub_page(key);
      break;
    case KPROG:
      end_graphics_dnc_run();
      // The tests below read operating_mode after this change, so the display chosen follows the
      // mode actually reached.
      if (in_mode(MODE_MDI) || in_mode(MODE_CONV_JOG)) {
        switch_page(PAGE_CONVERSATIONAL);
        set_operating_mode(MODE_CONV_JOG, MODE_REASON_KEY);
      }
      if (in_mode(MODE_EDIT))
        enter_edit_mode(0);
      else
        show_display_for_mode();
      break;
    case KPOSIT: position_key(); break;
    case KCCMD:
      // Needed first: select_commands_sub_page hands the key back untouched unless COMMANDS is the
      // current display.
      change_display(DISPLAY_COMMANDS);
      left = select_commands_sub_page(key);
      break;
    case KALARM: alarm_key(); break;
    case KPARAM:
      end_graphics_dnc_run();
      // Notes the handle count as the page opens, so that later handle movement can be measured
      // from here.
      handle_scroll_reference = jog_handle_count.load();
      switch_page(PAGE_PARAMETERS);
      clear_text_viewport();
      change_display(DISPLAY_PARAMETERS);
      break;
    case KHELP:
      switch_page(PAGE_HELP);
      end_graphics_dnc_run();
      if (check_displays_on()) {
        clear_text_viewport();
        if (current_display != DISPLAY_HELP) {
          change_display(DISPLAY_HELP);
          screen_redraw_request = -2;
        }
      }
      break;
    case KRESET: reset_control(); break;
    case KEDIT:
      update_manual_jog_limits();
      enter_edit_mode(-1);
      break;
    case KMEM: mem_key(); break;
    case KMDI: mdi_key(); break;
    case KJOG: jog_key(); break;
    case KZEROR: zero_return_key(); break;
    case KPROGF: program_list_key(); break;
    case KSEND:
      if (cycle_running) say(MESSAGE_NOT_AVAILABLE_RUNNING);
      else send_key();
      break;
    case KRECV:
      if (cycle_running) say(MESSAGE_NOT_AVAILABLE_RUNNING);
      else receive_key();
      break;
    case KSET: setting_key(); break;
    case KFUN1: first_function_key(); break;
    case KCNVFWD:
    case KCNVREV:
      // Forward and reverse need the station's ready bits. Stop, below, is passed on without them,
      // so a running conveyor can still be asked to halt.
      if (controller_ready_bits_set()) request_chip_conveyor(key == KCNVFWD ? 1 : 2);
      break;
    case KCNVSTP: request_chip_conveyor(3); break;
    case KAUTODOOR:
      if (!cycle_running) handle_auto_door_key();
      break;
    default: break;
  }
  // Key 0 returns before this line, so passes without a key do not erase the memory of the last
  // one.
  last_display_step_key = key;
  return left;
}

void reset_display_key_words() {
  // Starts at 1 because entry 0 of the table is not a sub-page.
  commands_sub_page = 1;
  last_display_step_key = 0;
  combined_view_is_tools = 0;
  handle_scroll_reference = 0;
  pending_transfer_op = 0;
  jog_return_mark = 0;
}
