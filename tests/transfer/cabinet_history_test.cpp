// The cabinet temperature history follows the alarm history on the line the
// alarm history was sent on.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "executive/alarm_pages.h"
#include "executive/bbu_layout.h"
#include "serial_fixture.h"
#include "transfer/transfer_frame.h"

// Runs the alarm history send on a second thread while the test thread keeps collecting the line's
// output, then checks by text position that the temperature table follows the alarm list.
struct cabinet_history : serial_test {};

TEST_F(cabinet_history, FollowsTheAlarmHistoryOnRs232) {
  bbu_array<int32_t>(bbu::cabinet_temperature)[3] = 125;
  std::atomic<bool> done{false};
  // Starts at a value other than 0, so the check for 0 passes only if the send stored it.
  std::atomic<int16_t> result{-5};
  std::thread sender([&] {
    result.store(send_alarm_history(DEST_RS232));
    done.store(true);
  });
  std::string got;
  while (!done.load()) got += received(20);
  sender.join();
  // Picks up text that arrived after the loop's last read.
  got += received(50);
  EXPECT_EQ(result.load(), 0);
  const size_t end_alarms = got.find("End Alarm History");
  const size_t cabinet = got.find("Cabinet Temperature Data History");
  ASSERT_NE(end_alarms, std::string::npos);
  ASSERT_NE(cabinet, std::string::npos);
  EXPECT_LT(end_alarms, cabinet);
  EXPECT_NE(got.find("(DATE      TIME     TEMP-F   SP-FUSE  X-FUSE   Y-FUSE   Z-FUSE   BUS-VOLTAGE)"), std::string::npos);
  // The 125 stored before the send must appear unscaled, padded with blanks.
  EXPECT_NE(got.find("   125    "), std::string::npos);
  EXPECT_NE(got.find("End TEMP History"), std::string::npos);
}
