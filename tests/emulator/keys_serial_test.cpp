// The serial keypad: the byte protocol, and the reader thread driven through
// a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../support/wait_until.h"
#include "emulator/keys.h"
#include "emulator/serial_keypad.h"

namespace {

std::vector<int16_t> decode(std::vector<uint8_t> bytes) {
  serial_keypad_decoder_rec state{true, false};
  std::vector<int16_t> posted;
  for (uint8_t b : bytes) {
    serial_keypad_decoded d = decode_serial_keypad_byte(state, b);
    state = d.state;
    if (d.code >= 0) posted.push_back(d.code);
  }
  return posted;
}

TEST(SerialKeypad, ByteProtocol) {
  struct {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> posted;
  } rows[] = {
      {{224, 65}, {65}},             // the greeting as first byte is dropped
      {{65, 224}, {65, 224}},        // only as the first byte
      {{151}, {151}},                // a first byte other than 224 is a key
      {{65, 240, 65, 66}, {65, 66}},  // 240 and the released key are dropped
      {{65, 240, 240, 67}, {65, 67}},  // a 240 after 240 is the released key
      {{240, 151}, {}},              // a release as first bytes posts nothing
      {{224, 240, 151, 151}, {151}},
      {{65, 0, 255}, {65, 0, 255}},  // every other byte is posted as it is
  };
  for (auto& r : rows) EXPECT_EQ(decode(r.bytes), r.posted);
}

std::vector<int16_t> wait_for_keys(size_t count) {
  std::vector<int16_t> keys;
  wait_until([&] {
    while (int16_t k = pop_key()) keys.push_back(k);
    return keys.size() >= count;
  });
  return keys;
}

TEST(SerialKeypad, ReaderThroughAPseudoTerminal) {
  clear_key_queue();
  reset_abort_word.store(0);
  ASSERT_EQ(open_serial_keypad_port("pty"), 1);
  int peer = open(serial_keypad_port_name(), O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0) << serial_keypad_port_name();
  start_serial_keypad_reader();

  // The start greets the keypad with 246.
  pollfd p{peer, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  uint8_t greeting = 0;
  ASSERT_EQ(read(peer, &greeting, 1), 1);
  EXPECT_EQ(greeting, 246);

  const uint8_t bytes[] = {224, 65, 240, 66, 151};
  ASSERT_EQ(write(peer, bytes, sizeof bytes), ssize_t(sizeof bytes));
  EXPECT_EQ(wait_for_keys(2), (std::vector<int16_t>{65, 151}));
  EXPECT_EQ(reset_abort_word.load(), -1);

  close(peer);
  close_serial_keypad_port();
  EXPECT_EQ(serial_keypad_fd.load(), -1);
}

// The keypad on a terminal line whose far end goes away: the reader ends, and
// the next start runs a new reader instead of refusing.
TEST(SerialKeypad, ReaderEndedByALineFailureCanBeStartedAgain) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_EQ(open_serial_keypad_port(ptsname(master)), 1);
  start_serial_keypad_reader();
  EXPECT_TRUE(serial_keypad_reader_running.load());
  close(master);  // the line hangs up
  ASSERT_TRUE(wait_until([] { return !serial_keypad_reader_running.load(); }));

  testing::internal::CaptureStderr();
  start_serial_keypad_reader();
  std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.find("Thread already running"), std::string::npos) << boxes;
  close_serial_keypad_port();
  EXPECT_FALSE(serial_keypad_reader_running.load());
}

TEST(SerialKeypad, RefusesAPathThatIsNotATerminal) {
  EXPECT_EQ(open_serial_keypad_port("/dev/null"), -1);
  EXPECT_EQ(open_serial_keypad_port("/nonexistent/tty"), -1);
  EXPECT_EQ(serial_keypad_fd.load(), -1);
}

}  // namespace
