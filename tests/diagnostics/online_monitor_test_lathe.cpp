// The LATHE on-line monitor's own answers: R by the lathe's axis status 20
// over axes 0-5 and, with the second board, 6-11, never "Running" under an
// alarm; the MODE query's names from the LATHE table.
#include <gtest/gtest.h>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/machine_parameters.h"
#include "interpreter/run_state.h"
#include "lathe/control/servo_power.h"
#include "monitor_support.h"

namespace {

// The tests set the control's global words, ask a query through reply() and compare the whole
// answer, closing prompt included. One walks a table of axis status, second board, cycle and
// alarm; the other walks operating modes. Both call unlock() before their first query. Since the
// words are shared globals, the status test clears them before each row and again after the last.
const std::string end_prompt = "\r\n>";

using LatheOnlineMonitor = monitor_test;

TEST_F(LatheOnlineMonitor, RunStatusByTheLatheAxisStatus) {
  const struct {
    const char* what;
    bool second_board;
    int16_t axis, status;
    bool cycle, alarm;
    const char* want;
  } cases[] = {
      {"idle", false, -1, 0, false, false, "Stopped"},
      {"X moving", false, 0, 20, false, false, "Running"},
      {"C moving", false, 5, 20, false, false, "Running"},
      {"MILL's moving status", false, 0, 14, false, false, "Stopped"},
      {"axis 6 without the second board", false, 6, 20, false, false, "Stopped"},
      {"axis 11 without the second board", false, 11, 20, false, false, "Stopped"},
      {"axis 6 with the second board", true, 6, 20, false, false, "Running"},
      {"axis 11 with the second board", true, 11, 20, false, false, "Running"},
      {"cycle", false, -1, 0, true, false, "Running"},
      {"cycle under an alarm", false, -1, 0, true, true, "Stopped"},
      {"moving under an alarm", false, 0, 20, false, true, "Stopped"},
  };
  unlock();
  for (const auto& c : cases) {
    for (int16_t& w : servo_axis_status_words) w = 0;
    second_board_present.store(c.second_board ? 1 : 0);
    // Axis -1 marks a row where no axis has a status, so all words stay 0 and only the cycle flag
    // can give "Running".
    if (c.axis >= 0) servo_axis_status_words[c.axis] = c.status;
    cycle_running = c.cycle ? 1 : 0;
    // Clearing comes before posting, or the alarm of one row would still hold "Stopped" in the
    // next.
    reset_alarm_words();
    if (c.alarm) post_alarm(ALARM_LOW_AIR_PRESSURE);
    EXPECT_EQ(reply("R"), std::string("CNC Status=") + c.want + "\r\n" + end_prompt) << c.what;
  }
  for (int16_t& w : servo_axis_status_words) w = 0;
  second_board_present.store(0);
  cycle_running = 0;
  reset_alarm_words();
}

TEST_F(LatheOnlineMonitor, ModeQueryNamesTheModeFromTheLatheTable) {
  setting(SETTING_MACHINE_DATA_COLLECT, 1);
  unlock();
  const struct {
    int16_t mode;
    const char* want;
  } cases[] = {{MODE_JOG, "MODE, (JOG)"}, {MODE_MEM, "MODE, (MEM)"}, {MODE_DNC, "MODE, (DNC)"}};
  for (const auto& c : cases) {
    operating_mode = c.mode;
    // For MODE_JOG the expected bytes are 0x02, "MODE, (JOG)", 0x17, then CR, LF and ">".
    EXPECT_EQ(reply("Q104"), "\x02" + std::string(c.want) + "\x17" + end_prompt) << c.mode;
  }
}

}  // namespace
