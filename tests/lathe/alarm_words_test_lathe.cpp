// The LATHE's hidden command words of the ALARMS page: each word matches
// only the whole input line; PARAMETER LOCK stops the debug display words;
// TRACE, UPDATE and the model names need the debug display mode; a model
// name with the servos on only shows "SERVO IS ON!", with them off it clears
// memory for that model. The input line is cleared in every case.
#include <gtest/gtest.h>

#include <cstring>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "../support/ticker.h"
#include "diagnostics/address_map.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarm_pages.h"
#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "program/directory.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

namespace {

struct lathe_alarm_words : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    directory_check_word = int16_t(~program_directory_crc());
    debug_display_mode = 0;
    debug_variables.debug_flagL6 = 0;
    alarm_page_view = 0;
  }
  void TearDown() override { debug_display_mode = 0; }
  static void enter(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
    run_alarm_page_command();
  }
};

TEST_F(lathe_alarm_words, DebugWordsMatchTheWholeLineWithTheLockOff) {
  const struct {
    int32_t lock;
    int16_t before;
    const char* line;
    int16_t after;
  } rows[] = {
      {0, 0, "TRAVO", 25},     {0, 25, "TRAVO", 0},    {0, 0, "TRAVOON", 25},  {0, 25, "TRAVOOFF", 0},
      {0, 0, "TRAVOX", 0},     {0, 25, "TRAVOX", 25},  {0, 0, "TRAVOONX", 0},  {0, 25, "TRAVOOFF1", 25},
      {0, 0, "TRAV", 0},       {1, 0, "TRAVO", 0},     {1, 0, "TRAVOON", 0},   {1, 25, "TRAVOOFF", 25},
      {1, 25, "TRAVO", 25},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.line) + " lock " + std::to_string(r.lock) + " from " + std::to_string(r.before));
    set_setting(SETTING_PARAMETER_LOCK, r.lock);
    debug_display_mode = r.before;
    enter(r.line);
    EXPECT_EQ(debug_display_mode, r.after);
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(input_line[0], 0);
  }
}

TEST_F(lathe_alarm_words, TraceSwitchesTheSerialTraceInTheDebugModeOnly) {
  enter("TRACE");
  EXPECT_EQ(debug_variables.debug_flagL6, 0);
  debug_display_mode = 25;
  enter("TRACE");
  EXPECT_EQ(debug_variables.debug_flagL6, 1);
  enter("TRACEX");
  EXPECT_EQ(debug_variables.debug_flagL6, 1);
  enter("TRACE");
  EXPECT_EQ(debug_variables.debug_flagL6, 0);
  enter("UPDATEX");
  EXPECT_EQ(alarm_page_view, 0);
}

TEST_F(lathe_alarm_words, AModelNameClearsMemoryOnlyInTheDebugModeWithTheServosOff) {
  ticker tick;  // the language choice and the program store wait on the tick
  std::strcpy(model_name, "ZTL-01");
  set_setting(100, 7);  // a value the clear would take
  set_parameter_by_number(65, 33);
  // Debug mode off: the line is only cleared.
  machine_ready.store(0);
  enter("ZTL-05");
  EXPECT_STREQ(model_name, "ZTL-01");
  EXPECT_EQ(get_setting(100), 7);
  EXPECT_EQ(input_line_length, 0);
  // Servos on: the message, memory as it was.
  debug_display_mode = 25;
  machine_ready.store(1);
  enter("ZTL-05");
  EXPECT_STREQ(message_line_text, get_message_text(108));  // "SERVO IS ON!"
  EXPECT_STREQ(model_name, "ZTL-01");
  EXPECT_EQ(get_setting(100), 7);
  EXPECT_EQ(get_parameter_by_number(65), 33);
  EXPECT_EQ(input_line_length, 0);
  // A name that only begins like a model's matches nothing.
  machine_ready.store(0);
  enter("ZTL-055");
  EXPECT_STREQ(model_name, "ZTL-01");
  EXPECT_EQ(get_setting(100), 7);
  // Servos off: the model's factory values in a cleared memory.
  enter("ZTL-05");
  EXPECT_STREQ(model_name, "ZTL-05");
  EXPECT_EQ(get_setting(100), 0);
  EXPECT_EQ(get_parameter_by_number(65), 12);   // NUMBER OF TOOLS of model 5
  EXPECT_EQ(get_parameter_by_number(131), 6000);  // MAX SPINDLE RPM of model 5
  EXPECT_EQ(input_line_length, 0);
}

}  // namespace
