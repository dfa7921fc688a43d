// The transfer frame read byte for byte off a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "executive/key_codes.h"
#include "serial_fixture.h"
#include "transfer/rs232.h"
#include "transfer/transfer_frame.h"

using namespace std::string_literals;

// Drives a whole transfer through start, lines and end, then compares every byte that reached the
// peer with a literal frame. The tests vary the settings for control codes, leader and end of
// block before sending, since these shape the bytes. A failed step stops the helper at once, and
// its negative result tells which step it was.
struct transfer_frame : serial_test {
  // Start, the lines, end; the results of the three steps.
  int16_t send_frame(std::initializer_list<const char*> lines) {
    if (send_transfer_start(DEST_RS232) != 0) return -1;
    for (const char* l : lines)
      if (write_line_rs232(l) != 0) return -2;
    return send_transfer_end(DEST_RS232) != 0 ? -3 : 0;
  }
};

TEST_F(transfer_frame, DcCodesWithNulLeader) {
  setting(SETTING_SYNCHRONIZATION, 2);
  setting(SETTING_LEADER_TO_PUNCH, 2);
  ASSERT_EQ(send_frame({"G00 X1.", "M30"}), 0);
  // The control codes stand outermost, and the leader of 240 NULs is twice as long as the 120
  // after the closing percent.
  const std::string expected = "\x12"s + std::string(240, '\0') + "\r\n%\r\nG00 X1.\r\nM30\r\n%\r\n" +
                               std::string(120, '\0') + "\x14";
  EXPECT_EQ(received(), expected);
}

TEST_F(transfer_frame, BlankLeaderWithoutDcCodes) {
  setting(SETTING_LEADER_TO_PUNCH, 1);
  ASSERT_EQ(send_frame({"N1"}), 0);
  EXPECT_EQ(received(), std::string(240, ' ') + "\r\n%\r\nN1\r\n%\r\n" + std::string(120, ' '));
}

TEST_F(transfer_frame, EndOfBlockBySetting25AndAlwaysCrLfToDisk) {
  const struct { int32_t eob; const char* rs232; } rows[] = {
      {0, "\r\n"}, {1, "\n"}, {2, "\n\r\r"}, {3, "\r"}, {4, ""}, {-1, ""},
  };
  for (const auto& r : rows) {
    setting(SETTING_EOB_PATTERN, r.eob);
    char out[8];
    format_end_of_block(DEST_RS232, out);
    EXPECT_STREQ(out, r.rs232) << r.eob;
    format_end_of_block(DEST_DISK, out);
    EXPECT_STREQ(out, "\r\n") << r.eob;
    ASSERT_EQ(send_frame({"N1"}), 0);
    const std::string eob = r.rs232;
    // The pattern also precedes the first percent; with an empty one, as for 4 and -1, the frame
    // shrinks to "%N1%".
    EXPECT_EQ(received(), eob + "%" + eob + "N1" + eob + "%" + eob) << r.eob;
  }
}

TEST_F(transfer_frame, KeyWaitingMidSendEndsItWithoutClosingPercent) {
  setting(SETTING_SYNCHRONIZATION, 2);
  ASSERT_EQ(send_transfer_start(DEST_RS232), 0);
  ASSERT_EQ(write_line_rs232("G01 X1."), 0);
  // Posted between two lines, so the first goes out whole and nothing of M30 follows, nor a
  // closing \x14.
  post_key(KCANCEL, 0);
  EXPECT_EQ(write_line_rs232("M30"), -1);
  EXPECT_EQ(send_transfer_end(DEST_RS232), -1);
  EXPECT_EQ(received(), "\x12\r\n%\r\nG01 X1.\r\n");
}
