// Jog selection, jog steps and the tool entry of the tool-changer keys: the
// tool entry's results and messages, the jog step of a V jog, the handle's
// axis selector patterns and the refusal of an unzeroed axis.
#include <gtest/gtest.h>

#include "config.h"

#include <cstring>
#include <string>

#include "executive/controller_mailbox.h"
#include "executive/global_keys.h"
#include "executive/operator_actions.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "exec_core_fixture.h"
#include "machine_fixture.h"
#include "offsets/pocket_table.h"
#include "screen/status_bar.h"

namespace {

// Drives jog selection, jog steps and the tool entry through the globals that the operator's keys
// and the handle would change, then checks results, global words and the message line. Tool entry
// reads the input line together with parameters 710 and 65; the jog tests set mode, axis states
// and zero flags before the call. Messages are compared as English text, so SetUp installs that
// language after the base fixture has reset the machine. Table tests share one machine across
// their rows and therefore put back the words they check before each call.
struct JogSelection : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
  }
  // Sets the text and its length together, as the two are separate globals. The text must fit
  // input_line, since strcpy does not check.
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static std::string message() { return message_line_text; }
};

TEST_F(JogSelection, ToolEntryGivesTheNumberOrItsRefusal) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  // A positive result is the number, 0 an empty line, -1 a wrong form and -2 a number out of
  // range. With 20 tools, type 1 refuses T21, while type 5 takes T150 and refuses T201; its
  // pockets still stop at the tool count, so P25 is refused.
  struct {
    const char* typed;
    int16_t changer_type, tools;
    int16_t want;
    const char* message;
  } rows[] = {
      {"", 1, 20, 0, ""},
      {"T0", 1, 20, -2, "INVALID NUMBER"},
      {"T", 1, 20, -1, "TNNN REQUIRED"},
      {"T12345", 1, 20, -1, "TNNN REQUIRED"},
      {"t5", 1, 20, 5, ""},
      {"T12", 1, 20, 12, ""},
      {"T21", 1, 20, -2, "INVALID NUMBER"},
      {"T9", 1, 8, -2, "INVALID NUMBER"},  // one digit gets the same limit as two
      {"T150", 5, 20, 150, ""},            // side-mount changers: up to 200
      {"T201", 5, 20, -2, "INVALID NUMBER"},
      {"P3", 1, 20, -1, "TNNN REQUIRED"},  // pockets only on changers that have them
      {"P3", 5, 20, 3, ""},
      {"P25", 5, 20, -2, "INVALID NUMBER"},
      {"TX1", 1, 20, -1, "TNNN REQUIRED"},
      {"Q5", 5, 20, -1, "PNNN/TNNN REQUIRED"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    parameter(710, row.changer_type);
    parameter(65, row.tools);
    show_message("", 0);
    type(row.typed);
    EXPECT_EQ(parse_tool_entry(), row.want);
    EXPECT_EQ(message(), row.message);
    // A refused entry stays on the line with its full length. For the empty row both branches give
    // 0.
    EXPECT_EQ(input_line_length, row.want > 0 ? 0 : int16_t(std::strlen(row.typed))) << "a good number clears the line";
  }
}

TEST_F(JogSelection, FlaggedPocketIsOutOfRange) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  parameter(710, 5);
  parameter(65, 20);
  // Pocket 4 lies within the 20 pockets, so the '-' flag alone causes the refusal.
  pocket_flags[4] = '-';
  type("P4");
  EXPECT_EQ(parse_tool_entry(), -2);
  EXPECT_EQ(message(), "INVALID NUMBER");
}

TEST_F(JogSelection, VJogOfXYZKeepsTheStepAtTen) {
  operating_mode = MODE_MEM;
  for (int16_t a = 0; a < 3; ++a) axis_jog_states[a] = JOG_STATE_HANDLE;
  // With X, Y and Z all in handle jog and the vector jog on, the requested step of 100 is held to
  // 10.
  vector_jog_active = 1;
  jog_rate = 1;
  set_jog_step(100);
  EXPECT_EQ(jog_rate, 10);
}

TEST_F(JogSelection, JogStepOutsideTheJogModes) {
  // Marks the axes as zeroed, so that a missing zero return plays no part in these refusals.
  for (auto& z : axis_zeroed) z.store(-1);
  struct {
    int16_t mode, dry_run;
    int16_t want_rate;
    const char* message;
  } rows[] = {
      {MODE_JOG, 0, 100, ""},
      {MODE_EDIT, 0, 1, "WRONG MODE"},
      {MODE_MEM, 0, 1, "NOT IN DRYRUN"},
      {MODE_MDI, -1, 100, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    operating_mode = row.mode;
    dryrun_override = row.dry_run;
    // Starting from 1 shows that a refused step leaves the old rate alone, while an accepted one
    // gives 100.
    jog_rate = 1;
    show_message("", 0);
    set_jog_step(100);
    EXPECT_EQ(jog_rate, row.want_rate);
    EXPECT_EQ(message(), row.message);
  }
}

TEST_F(JogSelection, HandleSelectorPatterns) {
  // The selector lines are active low: 0x3A0 has all four set. X clears 0x20, Y clears 0x80, Z
  // clears 0x100, C clears 0x200 and 0x100, and V clears 0x100 and 0x20. Other combinations, such
  // as 0x300, give no letter.
  struct {
    uint16_t bits;
    char want;
  } rows[] = {
      {0x3A0, 0}, {0x380, 'X'}, {0x320, 'Y'}, {0x2A0, 'Z'}, {0x0A0, 'C'}, {0x280, 'V'}, {0x300, 0}, {0x020, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bits);
    // The pattern is split over two bytes that are not adjacent: for 0x2A0, byte 0 gets 0xA0 and
    // byte 6 gets 0x02.
    handle_selector_bytes[0] = uint8_t(row.bits & 0xFF);
    handle_selector_bytes[6] = uint8_t(row.bits >> 8);
    remote_selector_active = 0;
    EXPECT_EQ(get_jog_axis_selector(), row.want);
    // A pattern without a letter, such as 0x300, still marks the remote selector as active.
    EXPECT_EQ(remote_selector_active, row.bits == 0x3A0 ? 0 : -1) << "only the all-set pattern is off";
  }
}

TEST_F(JogSelection, UnzeroedAxisShowsNoZeroAndSelectsNoAxis) {
  set_setting(SETTING_JOG_WITHOUT_ZERO, 0);
  axis_zeroed[0].store(0);
  // Y is being jogged when X is asked for, so the refusal can be seen to drop the old selection as
  // well as the new one.
  axis_jog_states[1] = JOG_STATE_HANDLE;
  jog_axis = 1;
  start_axis_jog('X');
  EXPECT_EQ(jog_axis, -1);
  EXPECT_EQ(message(), "NO ZERO X");
  EXPECT_EQ(axis_jog_states[1], 0) << "every jog state is cleared";

  // X is still unzeroed; the setting alone changes the outcome.
  set_setting(SETTING_JOG_WITHOUT_ZERO, 1);
  start_axis_jog('X');
  EXPECT_EQ(jog_axis, 0) << "JOG W/O ZERO RETURN lets it jog";
}

TEST_F(JogSelection, UnknownLetterIsInvalidAxis) {
  set_axis_jog_state('Q', JOG_STATE_HANDLE);
  EXPECT_EQ(message(), "INVALID AXIS");
}

TEST_F(JogSelection, StopManualMotionClearsTheJogWords) {
  // Two different axes are used, so clearing one slot would not be enough to pass.
  jog_direction_states[2] = -1;
  axis_jog_increment[4] = 7;
  EXPECT_EQ(stop_manual_motion(), 0);
  EXPECT_EQ(jog_direction_states[2], 0);
  EXPECT_EQ(axis_jog_increment[4], 0);
}

}  // namespace
