// The lathe's mode switching, current-commands page cycle, program end,
// F display scale, door checks, override keys and corner rounding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../executive/exec_core_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/smoothness.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/reset.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/read_ahead.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_tracking.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/modes.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/device_ticks.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Feeds keys, mode requests, end codes and display records straight into the lathe's control
// functions and reads the result from the global words and the message line. The fixture clears
// the inputs and outputs, enables only X and Z and empties the message, so a test sets just the
// switches and inputs it depends on. Typed text has to be in the input line before the key that
// uses it is handled. The program-end tests build on this with a state in which the automatic door
// may open, and they run SetUp again for each case because both the case and the finished run
// change global words.
struct lathe_modes : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    // With every input at 0 the door counts as closed; tests open it by setting the bit of the
    // door safety switch.
    for (auto* w : {&input_word, &input_word_2, &output_word, &output_word_2}) w->store(0);
    // Only X and Z keep their switches at 0. A test that needs A or Y has to clear SW_DISABLED for
    // it first.
    for (int16_t axis = 0; axis < 12; ++axis)
      set_axis_parameter(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z) ? 0 : SW_DISABLED);
    show_message("", 0);
  }
  static std::string message() { return std::string(message_line_text); }
  static void type(const char* text) {
    clear_input_line();
    // The copy has no bound, so the text must fit the input line. The length is kept apart from
    // the text and has to be set with it.
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

// --- modes ---

TEST_F(lathe_modes, DoorOrArmMotionRefusesModeChangesButReasonFive) {
  operating_mode = MODE_MEM;
  cycle_start_sequence = 2;  // a door close step runs
  set_operating_mode(MODE_MDI, MODE_REASON_KEY);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_EQ(message(), "WAIT OR RESET");
  // The door step is still running here, so the change goes through on its reason alone.
  set_operating_mode(MODE_MDI, MODE_REASON_FORCED);
  EXPECT_EQ(operating_mode, MODE_MDI);
  cycle_start_sequence = 0;
  // The earlier refusal text is removed, so that the empty message at the end proves the accepted
  // change wrote none.
  show_message("", 0);
  set_operating_mode(MODE_MEM, MODE_REASON_KEY);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_EQ(message(), "");
}

TEST_F(lathe_modes, JogKeyWithNoAxisSelectedTakesZ) {
  // Starts with no axis chosen and the handwheel assigned to both feed and spindle; entering jog
  // must choose Z, which is axis 2, and take the handwheel back from both.
  handle_axis = -1;
  feed_by_handle = -1;
  spindle_by_handle = -1;
  set_operating_mode(MODE_JOG, MODE_REASON_KEY);
  EXPECT_EQ(operating_mode, MODE_JOG);
  EXPECT_EQ(handle_axis, 2);
  EXPECT_EQ(feed_by_handle, 0);
  EXPECT_EQ(spindle_by_handle, 0);
  set_operating_mode(MODE_MEM, MODE_REASON_KEY);
  set_operating_mode(MODE_CONV_JOG, MODE_REASON_KEY);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  EXPECT_EQ(handle_axis, 2);
}

TEST_F(lathe_modes, HandJogDuringDoorHoldTakesXZOrSelectableA) {
  struct row {
    const char* typed;
    bool a_fitted;
    int16_t axis;  // -1: "INVALID AXIS"
  };
  const row rows[] = {
      {"X", false, 0}, {"Z", false, 2}, {"A", true, 3}, {"A", false, -1}, {"Y", false, -1}, {"B", true, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.typed) + (r.a_fitted ? " with A" : ""));
    set_axis_parameter(KIND_SWITCHES, AXIS_A, r.a_fitted ? 0 : SW_DISABLED);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_PROGRAM;
    door_hold_active = -1;
    // Starts on axis 1, which no row expects, so a matching axis afterwards must have been written
    // by the key.
    handle_axis = 1;
    show_message("", 0);
    type(r.typed);
    handle_display_key(KJOG);
    EXPECT_EQ(operating_mode, MODE_MEM);  // the hold's handle axis does not leave the run's mode
    if (r.axis < 0) {
      EXPECT_EQ(message(), "INVALID AXIS");
      EXPECT_NE(handle_axis, 3);
    } else {
      EXPECT_EQ(handle_axis, r.axis);
    }
  }
}

TEST_F(lathe_modes, MdiKeyMarksAJogReturn) {
  operating_mode = MODE_JOG;
  handle_display_key(KMDI);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(jog_return_mark, -1);
  // The second MDI key comes from MEM and not from jog, so the mark set by the first one has to be
  // cleared again.
  handle_display_key(KMEM);
  handle_display_key(KMDI);
  EXPECT_EQ(jog_return_mark, 0);
}

TEST_F(lathe_modes, DebugLineLettersFollowTheNineAxisStates) {
  // All ten states are cleared although only nine letters are made, so a state left by another
  // test cannot alter the string.
  for (int16_t a = 0; a < 10; ++a) axis_jog_states[a] = 0;
  axis_jog_states[0] = 1;
  axis_jog_states[2] = 9;
  axis_jog_states[8] = 19;
  axis_jog_states[4] = 21;
  // Nine letters and the closing zero fill the ten places. State 0 gives N, 1 gives J, 9 gives K
  // and 19 gives S; 21 gives the question mark at index 4.
  char letters[10];
  lathe_state_letters(letters);
  EXPECT_STREQ(letters, "JNKN?NNNS");
}

// --- the current-commands page cycle ---

std::vector<int16_t> walk(int16_t key) {
  std::vector<int16_t> pages;
  // The page key opens the page held in commands_sub_page, so the caller sets that to 1 first. The
  // list then holds each page reached, up to and including the return to page 1.
  handle_display_key(KCCMD);
  pages.push_back(commands_sub_page);
  // The longest expected cycle takes 11 steps. The bound of 13 ends the walk even if page 1 never
  // comes back, and the list then fails to match.
  for (int i = 0; i < 13; ++i) {
    handle_display_key(key);
    pages.push_back(commands_sub_page);
    if (commands_sub_page == 1) break;
  }
  return pages;
}

TEST_F(lathe_modes, CurrentCommandsCycleStepsOverTheMissingPages) {
  struct row {
    int16_t bar_feeder, turret;
    bool cs4_bit;
    std::vector<int16_t> down, up;
  };
  // Three pages depend on the machine: 13 appears with bar feeder 0 but not 3, 10 with turret 5
  // but not 2, and 9 with the parameter 315 bit. Pages 11 and 12 are in no cycle, so with feeder 0
  // and turret 2 the step down from 8 goes to 13.
  const row rows[] = {
      {0, 2, false, {1, 2, 3, 4, 5, 6, 7, 8, 13, 1}, {1, 13, 8, 7, 6, 5, 4, 3, 2, 1}},
      {3, 2, false, {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 8, 7, 6, 5, 4, 3, 2, 1}},
      {3, 5, false, {1, 2, 3, 4, 5, 6, 7, 8, 10, 1}, {1, 10, 8, 7, 6, 5, 4, 3, 2, 1}},
      {0, 5, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 1}, {1, 13, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {3, 2, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, {1, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("bar feeder " + std::to_string(r.bar_feeder) + " turret " + std::to_string(r.turret) +
                 (r.cs4_bit ? " bit set" : " bit clear"));
    set_par<PAR_BAR_FEEDER_TYPE>(r.bar_feeder);
    set_par<PAR_TOOL_CHANGER_TYPE>(r.turret);
    set_par<315>(r.cs4_bit ? 0x10000000 : 0);
    commands_sub_page = 1;
    EXPECT_EQ(walk(KPDOWN), r.down);
    // Sets the page again, so that a downward walk that stopped elsewhere cannot shift the upward
    // one.
    commands_sub_page = 1;
    EXPECT_EQ(walk(KPUP), r.up);
  }
}

TEST_F(lathe_modes, EachCommandsPageSelectsItsSubDisplayAndWindow) {
  // These three values bring in all the optional pages, 9, 10 and 13, so one walk downward meets
  // every row.
  set_par<PAR_BAR_FEEDER_TYPE>(0);
  set_par<PAR_TOOL_CHANGER_TYPE>(5);
  set_par<315>(0x10000000);
  struct row {
    int16_t page, sub_display, window;
  };
  const row rows[] = {{1, 1, 24}, {2, 2, 12}, {3, 0, 13}, {4, 12, 35}, {5, 16, 75}, {6, 6, 68},
                      {7, 5, 67}, {8, 7, 58}, {9, 4, 51}, {10, 10, 57}, {13, 14, 72}};
  handle_display_key(KCCMD);
  EXPECT_EQ(commands_sub_page, 1);
  EXPECT_EQ(current_sub_display, 1);
  EXPECT_EQ(get_current_page(), 24);
  // Row 0 was checked after the page key. Each page-down must land on the next row, so the rows
  // have to stay in the order of the cycle.
  for (size_t i = 1; i < std::size(rows); ++i) {
    handle_display_key(KPDOWN);
    SCOPED_TRACE(rows[i].page);
    EXPECT_EQ(commands_sub_page, rows[i].page);
    EXPECT_EQ(current_sub_display, rows[i].sub_display);
    EXPECT_EQ(get_current_page(), rows[i].window);
  }
}

// --- program end ---

struct lathe_program_end : lathe_modes {
  void SetUp() override {
    lathe_modes::SetUp();
    // A nonzero opening time is what makes the automatic door count as fitted; the row without a
    // door sets it to 0.
    set_par<PAR_A_DOOR_OPEN_ERRTIME>(2000);
    setting(SETTING_AUTO_DOOR, 1);
    for (int16_t a : {AXIS_X, AXIS_Z}) axis_zeroed[a].store(1);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_PROGRAM;
    door_open_request = 0;
    cycle_running = 1;
  }
};

TEST_F(lathe_program_end, EndCodeFourAsksTheAutomaticDoorToOpen) {
  // X and Z are enough here because the fixture disabled the other axes. Without this, every row
  // expecting 0 could pass for the wrong reason.
  ASSERT_EQ(all_axes_zeroed(), 1);
  struct row {
    const char* name;
    int16_t end_code;
    // A plain function pointer suffices because the lambdas capture nothing and change only global
    // words.
    void (*change)();
    int16_t request;
  };
  // The first row meets all the conditions and gets the request. Each later row alters exactly one
  // of them, so a 0 there can be put down to that condition.
  const row rows[] = {
      {"M30", EXEC_PROGRAM_END_M30, [] {}, 1},
      {"M02", EXEC_PROGRAM_END_M02, [] {}, 0},
      {"GRAPHICS shown", EXEC_PROGRAM_END_M30, [] { current_display = DISPLAY_GRAPHICS; }, 0},
      {"AUTO DOOR off", EXEC_PROGRAM_END_M30, [] { setting(SETTING_AUTO_DOOR, 0); }, 0},
      {"no automatic door", EXEC_PROGRAM_END_M30, [] { set_par<PAR_A_DOOR_OPEN_ERRTIME>(0); }, 0},
      {"door open", EXEC_PROGRAM_END_M30, [] { input_word.fetch_or(1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH])); }, 0},
      {"SAFETY CIRCUIT", EXEC_PROGRAM_END_M30, [] { set_par<57>(CS1_SAFETY_CIRCUIT); }, 0},
      {"door blocked", EXEC_PROGRAM_END_M30, [] { door_blocking_state = 1; }, 0},
      {"JOG mode", EXEC_PROGRAM_END_M30, [] { operating_mode = MODE_JOG; }, 0},
      {"servos off", EXEC_PROGRAM_END_M30, [] { machine_ready.store(0); }, 0},
      {"Z not zeroed", EXEC_PROGRAM_END_M30, [] { axis_zeroed[AXIS_Z].store(0); }, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Restores the full starting state before the row's change; otherwise the changes would add up
    // from row to row.
    SetUp();
    r.change();
    execution_state.store(r.end_code);
    finish_program_end();
    EXPECT_EQ(door_open_request, r.request);
    EXPECT_EQ(execution_state.load(), 0);  // the run ended in every case
  }
}

TEST_F(lathe_program_end, EndClearsTheChuckPressureStateOnlyWithTheCloser) {
  for (int32_t closer : {0, 1}) {
    SCOPED_TRACE(closer);
    SetUp();
    set_par<LPAR_CHUCK_CLOSER_TYPE>(closer);
    // The 7 is only a filler that differs from 0, so that cleared words can be told from untouched
    // ones.
    for (auto& w : chuck_pressure_state) w = 7;
    execution_state.store(EXEC_PROGRAM_END_M02);
    finish_program_end();
    for (int16_t w : chuck_pressure_state) EXPECT_EQ(w, closer == 1 ? 0 : 7);
  }
  // Any other end code leaves it and clears the rewind mark.
  SetUp();
  set_par<LPAR_CHUCK_CLOSER_TYPE>(1);
  // Both marks are set before a program stop, which must clear this one and leave the chuck
  // pressure state, although the closer is fitted.
  program_end_pending = 1;
  chuck_pressure_state[0] = 7;
  execution_state.store(EXEC_PROGRAM_STOP);
  finish_program_end();
  EXPECT_EQ(chuck_pressure_state[0], 7);
  EXPECT_EQ(program_end_pending, 0);
}

// --- run-position tracking ---

// A display record at slot: F (value, scale), then S.
void write_f_record(int16_t slot, int32_t f, int16_t scale, int32_t s) {
  // Byte 0 holds 21 + 5 = 26 for F, bytes 1 to 4 its value, bytes 5 and 6 the scale, byte 7 holds
  // 21 + 18 = 39 for S, and bytes 8 to 11 the speed. The values start at uneven offsets, so they
  // are copied with memcpy and not stored through a wider pointer.
  uint8_t* d = display_records[slot];
  std::memset(d, 0, display_record_size);
  int at = 0;
  d[at++] = uint8_t(21 + ('F' - 'A'));
  std::memcpy(d + at, &f, 4);
  at += 4;
  std::memcpy(d + at, &scale, 2);
  at += 2;
  d[at++] = uint8_t(21 + ('S' - 'A'));
  std::memcpy(d + at, &s, 4);
  display_record_valid[slot] = 255;
}

TEST_F(lathe_modes, FItemCarriesItsScaleToTheDisplayAndResetReturnsToOne) {
  EXPECT_EQ(f_display_scale, 1);
  feed_word_scale = 1;  // the modal F is a plain one
  write_f_record(5, 12345, 100, 800);
  // The last argument chooses the target: -1 replays into the shown values, 0 into the pending
  // copies checked further down.
  replay_display_record(1, 5, -1);
  EXPECT_EQ(f_display_scale, 100);
  EXPECT_EQ(shown_word_values['F' - 'A'], 12345);
  // A reader that skipped the two scale bytes wrongly would take the S code from the wrong place
  // and miss 800.
  EXPECT_EQ(shown_word_values['S' - 'A'], 800);  // the word after the scale is read in step
  // Replayed into the pending copies: the scale is a word present in the mask.
  write_f_record(6, 500, 10, 900);
  replay_display_record(1, 6, 0);
  // The tested bit is number 26, the first one after the indexes 0 to 25 that the letters A to Z
  // take.
  EXPECT_NE(pending_word_mask & 0x4000000u, 0u);
  EXPECT_EQ(pending_word_values[feed_scale_slot], 10);
  EXPECT_EQ(pending_word_values['S' - 'A'], 900);
  // RESET resets the tracker: the display scale follows the modal F again.
  reset_program_execution();
  EXPECT_EQ(f_display_scale, 1);
}

TEST_F(lathe_modes, ProgramPositionBeyondProgramMemoryIsAlarm257) {
  // The size itself is already outside, since the last position is one less. Below zero, -2 raises
  // the alarm while -1, tried after the loop, is accepted.
  for (int32_t position : {int32_t(-2), program_memory_size, program_memory_size + 100}) {
    SCOPED_TRACE(position);
    // Cleared for each position, so that the count of 1 and the first list entry belong to this
    // call alone.
    alarm_count = 0;
    position_program_view(position, 0);
    EXPECT_EQ(alarm_count, 1);
    EXPECT_EQ(alarm_list[0], ALARM_PROG_DATA_LOST);
  }
  alarm_count = 0;
  position_program_view(-1, 0);
  EXPECT_EQ(alarm_count, 0);
}

// --- door checks, overrides and corner rounding ---

TEST_F(lathe_modes, DoorCheckHasNoSafetySwitchWordingAndSparesGraphics) {
  set_par<315>(CS4_SAFETY_SWITCH);  // a MILL bit the lathe does not read here
  // Inputs are numbered from the top of the word, so mapped number 0 is bit 31 and number 31 is
  // bit 0.
  input_word.fetch_or(1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH]));
  EXPECT_EQ(refuse_if_door_open(), -1);
  EXPECT_EQ(message(), "DOOR IS OPEN");
  show_message("", 0);
  current_display = DISPLAY_GRAPHICS;
  EXPECT_EQ(refuse_if_door_open(), 0);
  EXPECT_EQ(message(), "");
  // The display is still graphics and the door input still set, so the refusal now comes from
  // door_state alone; graphics does not excuse that check.
  door_state.store(0);
  EXPECT_EQ(refuse_if_door_open(), -1);
  EXPECT_EQ(message(), get_status_text(ST_CYCLE_DOOR));
  EXPECT_EQ(message().rfind("CYCLE DOOR", 0), 0u);
}

TEST_F(lathe_modes, EndingADoorHoldRestartsTheLatheSpindlesAndReleasesTheHold) {
  for (int32_t cs3 : {0, int32_t(LCS3_SUBSPINDLE)}) {
    SCOPED_TRACE(cs3);
    set_par<278>(cs3);
    door_hold_active = -1;
    feed_hold_flag = 1;
    // A value other than 100 shows that the operator's chosen override is applied again, and not a
    // fixed default.
    feed_override = 80;
    end_door_hold();
    EXPECT_EQ(door_hold_active, 0);
    EXPECT_EQ(feed_hold_flag, 0);
    EXPECT_EQ(applied_feed_override, 80);
  }
}

// With the door open the spindle keeps turning for the lathe's orientation
// steps 17 and 18 and for a tap whose executing block began the sequence.
TEST_F(lathe_modes, OpenDoorKeepsTheSpindleForTheLatheStepsAndTapBlocks) {
  input_word.fetch_or(1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH]));
  // This switch makes the open door withhold the spindle permission, as the first row shows; the
  // rows giving -1 are the exceptions to it.
  set_par<57>(CS1_DOOR_STOP_SPINDLE);
  cycle_running = 1;
  struct row {
    const char* name;
    int16_t device;
    int16_t tap_flags, slot_flags;
    int16_t permission;
  };
  const row rows[] = {
      {"nothing", 0, 0, 0, 0},          {"step 17", 17, 0, 0, -1},
      {"step 18", 18, 0, 0, -1},        {"the MILL's step 49", 49, 0, 0, 0},
      {"tap, first block", 0, BLOCK_TAP, BLOCK_BEGIN, -1}, {"tap, later block", 0, BLOCK_TAP, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    controller_device_command.store(r.device);
    executing_block_flags.store(r.tap_flags);
    // The marker names the queue slot whose flags are looked at, so the slot flags go into entry
    // 4. The tap flag comes from the executing block, and both are needed: a tap without the begin
    // flag gets 0.
    word_done_marker.store(4);
    motion_queue[4].flags = r.slot_flags;
    update_interlock_permission(INTERLOCK_SPINDLE);
    EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), r.permission);
  }
  word_done_marker.store(-2);
  executing_block_flags.store(0);
}

TEST_F(lathe_modes, OverrideKeys) {
  // Feed override: the cap only in the jog modes at the coarsest step.
  struct feed_row {
    int32_t mode;
    int16_t step;
    int32_t metric;
    int16_t before, delta, after;
  };
  // In jog at step 1000 the cap is 200 in inch, so 195 + 10 stops at 200, and 590 in metric, so
  // 585 + 10 stops at 590. In the other rows the range is 0 to 999: 995 + 10 gives 999 and 5 - 10
  // gives 0.
  const feed_row feed_rows[] = {
      {MODE_MEM, 1000, 0, 200, 10, 210}, {MODE_JOG, 1000, 0, 195, 10, 200}, {MODE_CONV_JOG, 1000, 1, 585, 10, 590},
      {MODE_JOG, 100, 0, 200, 10, 210},  {MODE_MEM, 1, 0, 995, 10, 999},    {MODE_MDI, 1, 0, 5, -10, 0},
  };
  for (const feed_row& r : feed_rows) {
    SCOPED_TRACE(std::to_string(r.mode) + " step " + std::to_string(r.step));
    setting(SETTING_DIMENSIONING, r.metric);
    operating_mode = r.mode;
    handle_step = r.step;
    feed_override = r.before;
    change_feed_override(r.delta);
    EXPECT_EQ(feed_override, r.after);
  }
  setting(SETTING_DIMENSIONING, 0);
  operating_mode = MODE_MEM;
  // Spindle override: 999 stays 999, setting 20 locks, other keys reset.
  set_output_relay(LOUTPUT_MAIN_CHUCK, 0);
  // The test does not assume which relay level clamps the chuck; it tries the other one if the
  // first leaves it open, and the assertion then makes sure.
  if (chuck_clamped() == 0) set_output_relay(LOUTPUT_MAIN_CHUCK, 1);
  ASSERT_NE(chuck_clamped(), 0);
  spindle_override = 999;
  change_spindle_override(KSPINP);
  EXPECT_EQ(spindle_override, 999);
  change_spindle_override(KSPINH);
  EXPECT_EQ(spindle_override, 100);
  setting(SETTING_SPINDLE_OVERRIDE_LOCK, 1);
  // While locked, the key must leave the 100 alone; the same key after unlocking gives 100 - 10 =
  // 90.
  change_spindle_override(KSPINM);
  EXPECT_EQ(spindle_override, 100);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  setting(SETTING_SPINDLE_OVERRIDE_LOCK, 0);
  change_spindle_override(KSPINM);
  EXPECT_EQ(spindle_override, 90);
  setting(SETTING_FEED_TO_SPINDLE, 1);
  // With this setting on, the key takes over the feed override: the result is 120, where a normal
  // step from 90 would give 100.
  feed_override = 120;
  change_spindle_override(KSPINP);
  EXPECT_EQ(spindle_override, 120);
}

TEST_F(lathe_modes, RaisingTheSpindleWithTheChuckOpenIsAlarm130) {
  set_output_relay(LOUTPUT_MAIN_CHUCK, 1);
  if (chuck_clamped() != 0) set_output_relay(LOUTPUT_MAIN_CHUCK, 0);
  ASSERT_EQ(chuck_clamped(), 0);
  set_par<LPAR_CHUCK_UNCLAMP_RPM>(1000);
  // At 110 per cent the speed is 1100, over the limit of 1000. At 90 per cent it is 900, and the
  // step to 100 gives exactly 1000, which is still allowed.
  commanded_spindle_speed = 1000;
  spindle_override = 100;
  // Input 83 off and NONINV SPINDLE STOP clear agree: no check.
  change_spindle_override(KSPINP);
  EXPECT_EQ(spindle_override, 110);
  EXPECT_EQ(alarm_count, 0);
  // The drive reports it turns (input 83 differs): refused with 130.
  set_par<57>(CS1_NONINV_SPINDLE_STOP);
  change_spindle_override(KSPINP);
  EXPECT_EQ(spindle_override, 110);
  EXPECT_TRUE(alarm_count > 0 && alarm_list[0] == ALARM_TOOL_UNCLAMPED);
  // Lowering is never checked; below the limit raising is allowed.
  alarm_count = 0;
  // Two steps bring 110 down to 90 with the chuck still open and the spindle still reported as
  // turning.
  change_spindle_override(KSPINM);
  change_spindle_override(KSPINM);
  EXPECT_EQ(spindle_override, 90);
  change_spindle_override(KSPINP);
  EXPECT_EQ(spindle_override, 100);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(lathe_modes, CornerRoundingTakesTheSmallestDistanceOfSelectableXYZ) {
  set_axis_parameter(KIND_SWITCHES, AXIS_Y, 0);
  // Equal ratios make a count the same length on all three axes, so only the stop distances decide
  // the result.
  for (int16_t a : {AXIS_X, AXIS_Y, AXIS_Z}) set_axis_parameter(KIND_RATIO, a, 100000);
  set_axis_parameter(KIND_EXACT_STOP_DIST, AXIS_X, 30);
  set_axis_parameter(KIND_EXACT_STOP_DIST, AXIS_Y, 10);
  set_axis_parameter(KIND_EXACT_STOP_DIST, AXIS_Z, 20);
  // A second argument of 0 leaves the choice to the axis distances: the smallest of 30, 10 and 20
  // is 10, and its square 100 is stored with it.
  set_smoothness(2, 0);
  EXPECT_EQ(corner_rounding_counts, 10);
  EXPECT_EQ(corner_rounding_counts_sq, 100);
  // With Y disabled its 10 no longer counts, and the smaller of X's 30 and Z's 20 is taken.
  set_axis_parameter(KIND_SWITCHES, AXIS_Y, SW_DISABLED);
  set_smoothness(2, 0);
  EXPECT_EQ(corner_rounding_counts, 20);
  // No level scaling and no upper limit: 0.5 in on 100000 counts/in at every level.
  for (int16_t level : {1, 2, 3}) {
    // In inch the argument has four decimals, so 5000 is 0.5 in, and 0.5 * 100000 gives 50000
    // counts.
    set_smoothness(level, 5000);
    EXPECT_EQ(corner_rounding_counts, 50000);
  }
  setting(SETTING_DIMENSIONING, 1);
  set_smoothness(1, 2540);  // 2.54 mm = 0.1 in
  EXPECT_EQ(corner_rounding_counts, 10000);
  EXPECT_EQ(smoothness_level, 1);
  // The entered value is kept in its own units beside the converted counts.
  EXPECT_EQ(corner_rounding, 2540);
}

}  // namespace
