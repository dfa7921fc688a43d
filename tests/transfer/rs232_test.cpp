// Port set-up, line input and the port test through a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "executive/alarm_numbers.h"
#include "executive/alarm_pages.h"
#include "executive/key_codes.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "../support/wait_until.h"
#include "emulator/hw_hooks.h"
#include "serial_fixture.h"
#include "transfer/rs232.h"

using namespace std::chrono_literals;

struct rs232 : serial_test {
  // The terminal's end sends XOFF; once the line has taken it, a byte the
  // control writes is refused as busy.
  static void stop_line_with_xoff(int master) {
    write_all(master, "\x13");
    ASSERT_TRUE(wait_until([] { return write_serial_byte_hw(2, '.') == 1; }));
  }
  // The waiting loop on another thread has looked at the clock since this
  // call: it made two more passes through its pause (the first may have read
  // the clock before the call).
  static void until_loop_saw_the_clock() {
    const uint32_t passes = wait_pause_passes.load();
    ASSERT_TRUE(wait_until([=] { return wait_pause_passes.load() - passes >= 2; }));
  }
  // What the peer reads until it has `count` bytes (or the bound passed).
  std::string received_bytes(size_t count) {
    std::string got;
    wait_until([&] {
      got += read_peer(peer, 1);
      return got.size() >= count;
    });
    return got;
  }
  static bool alarm_listed(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};

TEST_F(rs232, BaudOutOfRangeResetsThePortSettings) {
  setting(SETTING_BAUD_RATE, 13);
  setting(SETTING_PARITY_SELECT, 2);
  setting(SETTING_STOP_BIT, 1);
  setting(SETTING_SYNCHRONIZATION, 3);
  setting(SETTING_RS232_DATA_BITS, 1);
  EXPECT_EQ(configure_serial_ports(), 0);
  EXPECT_TRUE(alarm_listed(ALARM_SETTING_CRC));
  for (int16_t s : {SETTING_PARITY_SELECT, SETTING_STOP_BIT, SETTING_SYNCHRONIZATION, SETTING_RS232_DATA_BITS})
    EXPECT_EQ(get_setting(s), 0) << s;
  EXPECT_EQ(get_setting(SETTING_BAUD_RATE), 9);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  // What the port was set to: 9600 baud, 7 data bits, even parity, one stop bit, XON/XOFF.
  const platform::serial_line_mode& m = serial_port_modes[2];
  EXPECT_EQ(m.baud, 9600);
  EXPECT_EQ(m.data_bits, 7);
  EXPECT_EQ(m.parity, platform::serial_parity::even);
  EXPECT_EQ(m.stop_bits, 1);
  EXPECT_TRUE(m.xon_xoff);
  EXPECT_FALSE(m.rts_cts);
}

TEST_F(rs232, PortRecordFromTheSettings) {
  const struct { int32_t baud, parity, stop, protocol, data; int32_t want_baud; uint8_t bits; platform::serial_parity p;
                 uint8_t stops; bool xon, rts; } rows[] = {
      {12, 2, 1, 1, 1, 115200, 8, platform::serial_parity::none, 2, false, true},
      {0, 1, 0, 2, 0, 50, 7, platform::serial_parity::odd, 1, false, false},
      {8, 3, 0, 3, 1, 7200, 8, platform::serial_parity::space, 1, false, false},
  };
  for (const auto& r : rows) {
    setting(SETTING_BAUD_RATE, r.baud);
    setting(SETTING_PARITY_SELECT, r.parity);
    setting(SETTING_STOP_BIT, r.stop);
    setting(SETTING_SYNCHRONIZATION, r.protocol);
    setting(SETTING_RS232_DATA_BITS, r.data);
    configure_serial_ports();
    const platform::serial_line_mode& m = serial_port_modes[2];
    EXPECT_EQ(m.baud, r.want_baud);
    EXPECT_EQ(m.data_bits, r.bits);
    EXPECT_EQ(m.parity, r.p);
    EXPECT_EQ(m.stop_bits, r.stops);
    EXPECT_EQ(m.xon_xoff, r.xon);
    EXPECT_EQ(m.rts_cts, r.rts);
  }
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(rs232, AuxPortOutOfRangeTakes4800Baud) {
  setting(SETTING_AUX_AXIS_BAUD_RATE, 12);
  configure_serial_ports();
  EXPECT_TRUE(alarm_listed(ALARM_SETTING_CRC));
  EXPECT_EQ(get_setting(SETTING_AUX_AXIS_BAUD_RATE), 7);
  EXPECT_EQ(serial_port_modes[1].baud, 4800);
  EXPECT_EQ(serial_port_modes[1].data_bits, 7);
  EXPECT_EQ(serial_port_modes[1].parity, platform::serial_parity::even);
}

TEST_F(rs232, LineErrorBitsRaiseTheirAlarms) {
  const struct { int16_t bits, alarm, result; } rows[] = {
      {0x100, ALARM_RS232_BUFFER_OVERFLOW, -1}, {0x10, ALARM_RS232_OVERRUN, -1},
      {0x20, ALARM_RS232_PARITY_ERROR, -1},     {0x40, ALARM_RS232_FRAMING_ERROR, -1},
      {0x80, ALARM_RS232_BREAK, -1},            {0x0F, 0, 0},
  };
  for (const auto& r : rows) {
    alarm_count = 0;
    EXPECT_EQ(check_serial_errors(r.bits), r.result) << r.bits;
    EXPECT_EQ(alarm_count, r.alarm ? 1 : 0) << r.bits;
    if (r.alarm) {
      EXPECT_TRUE(alarm_listed(r.alarm)) << r.bits;
    }
  }
}

TEST_F(rs232, ReceiveLineEdgeCases) {
  const struct { int16_t state; int32_t eob; const char* input; int16_t result; const char* line; int16_t alarm; } rows[] = {
      // letters upper-cased outside the comment, its blanks as one, ';' a blank, CR dropped
      {1, 0, "g01 x1.5 (Note  lower) ;y2\r\n", 26, "G01 X1.5 (Note lower)  Y2\n", 0},
      {1, 0, "G0   X1\n", 6, "G0 X1\n", 0},               // a blank run stored once
      {1, 0, "a\t b\n", 5, "A  B\n", 0},                   // TAB a blank, and the blank after it too
      {1, 0, "M30\x1a", 5, "M30%\n", 0},                   // Ctrl-Z ends the program
      {1, 0, "%\n", 2, "%\n", 0},
      {1, 3, "G1\r", 3, "G1\n", 0},                        // CR ONLY: CR ends the line
      {1, 3, "G1\nG2\r", 5, "G1G2\n", 0},                  // ... and LF is dropped
      {0, 0, "head % line\n", 1, "%", 0},                  // before the first '%': just '%'
      {0, 0, "no percent;", 0, "", 0},                     // ';' ends a line there too
      {0, 0, "junk\x1a", -1, nullptr, ALARM_RS232_UNEXPECTED_END},
  };
  for (const auto& r : rows) {
    alarm_count = 0;
    setting(SETTING_EOB_PATTERN, r.eob);
    ASSERT_EQ(serial_receive_line(0, 0), 0);
    send(r.input);
    EXPECT_EQ(serial_receive_line(1, r.state), r.result) << r.input;
    if (r.line) {
      EXPECT_STREQ(token_text_buffer, r.line) << r.input;
    }
    if (r.alarm) {
      EXPECT_TRUE(alarm_listed(r.alarm)) << r.input;
    }
    EXPECT_EQ(serial_rx_aborted, r.result < 0 ? -1 : 0) << r.input;
    serial_receive_line(3, 0);
    flush_serial_input();
  }
}

TEST_F(rs232, ReceiveEndsWithItsMessage) {
  serial_receive_line(0, 1);
  EXPECT_STREQ(message_line_text, get_message_text(147));  // "WAITNG FOR DATA"
  send("N1\n");
  EXPECT_EQ(serial_receive_line(1, 1), 3);
  serial_receive_line(2, 1);
  EXPECT_STREQ(message_line_text, "SERIAL RCV DONE");
  serial_receive_line(0, 1);
  post_key(KCANCEL, 0);
  EXPECT_EQ(serial_receive_line(1, 1), -1);
  serial_receive_line(2, 1);
  EXPECT_STREQ(message_line_text, "RS-232 ABORT");
}

// DC CODES with no data: XON at the start, then again every 250 ticks. The
// test holds the clock; the line is read on a thread of its own.
TEST_F(rs232, DcCodesRepeatXonEvery250Ticks) {
  setting(SETTING_SYNCHRONIZATION, 2);
  tick_count.store(1000);
  serial_receive_line(0, 1);
  EXPECT_EQ(received(), "\x11");
  std::atomic<int16_t> result{1};
  std::thread reader([&] { result.store(serial_receive_line(1, 1)); });
  until_loop_saw_the_clock();  // the reader has taken tick 1000 as its start
  const struct { int32_t tick; const char* expected; } steps[] = {
      {1249, ""}, {1250, "\x11"}, {1499, ""}, {1500, "\x11"}, {1740, ""},
  };
  for (const auto& s : steps) {
    tick_count.store(s.tick);
    if (*s.expected) {
      EXPECT_EQ(received_bytes(1), s.expected) << s.tick;
    } else {
      until_loop_saw_the_clock();
      EXPECT_EQ(received(10), s.expected) << s.tick;
    }
    until_loop_saw_the_clock();  // after an XON: the reader took its new start
  }
  post_key(KCANCEL, 0);
  reader.join();
  EXPECT_EQ(result.load(), -1);
  serial_receive_line(3, 1);
  EXPECT_EQ(received(), "\x13");  // XOFF at the end
}

TEST_F(rs232, PortTestPassesAgainstAnEchoingPeer) {
  std::atomic<bool> run{true};
  std::thread echo([&] {
    while (run.load()) {
      std::string got = read_peer(peer, 5);
      if (!got.empty()) write_all(peer, got);
    }
  });
  test_serial_loopback();
  run.store(false);
  echo.join();
  EXPECT_STREQ(message_line_text, "SERIAL PASSED");
}

TEST_F(rs232, PortTestFailsFiftyTicksAfterTheFirstLetterWithNothingAttached) {
  close_serial_ports();
  tick_count.store(0);
  std::atomic<bool> done{false};
  std::thread test([&] {
    test_serial_loopback();
    done.store(true);
  });
  until_loop_saw_the_clock();  // the first letter went out at tick 0
  for (int32_t t : {1, 13, 25, 37, 49}) {
    tick_count.store(t);
    until_loop_saw_the_clock();
    EXPECT_FALSE(done.load()) << t;
  }
  tick_count.store(50);
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  tick_count.store(1000000);  // lets a late test end
  test.join();
  EXPECT_STREQ(message_line_text, "SERIAL FAILED");
}

// RESET while the line stays busy gives the send up; further busy sends give
// up at once until a byte goes out again.
TEST_F(rs232, ResetGivesUpABusySend) {
  close(peer);
  peer = -1;
  close_serial_ports();
  // A terminal device whose own end stops reading: our pseudo-terminal's slave.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  ASSERT_TRUE(attach_serial_port(2, ptsname(master)));
  configure_serial_ports();  // XON/XOFF: the line honours XOFF
  stop_line_with_xoff(master);
  std::atomic<int16_t> result{0};
  std::thread sender([&] { result.store(send_byte_rs232('A')); });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(result.load(), 0);  // still trying
  post_key(KRESET, 0);         // sets reset_abort_word
  sender.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(send_abort_flag, -1);
  EXPECT_EQ(send_byte_rs232('B'), 1);  // given up at once
  EXPECT_EQ(serial_sends_given_up, 2);
  close(master);
}

// SEND on the ALARMS display to a terminal that cannot take more: the send
// holds until RESET, which ends it with "RS-232 ABORT".
TEST_F(rs232, ResetEndsAHeldAlarmHistorySend) {
  close(peer);
  peer = -1;
  close_serial_ports();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  ASSERT_TRUE(attach_serial_port(2, ptsname(master)));
  configure_serial_ports();
  stop_line_with_xoff(master);
  std::atomic<bool> done{false};
  std::atomic<int16_t> result{0};
  std::thread sender([&] {
    result.store(send_alarm_history_rs232());
    done.store(true);
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(done.load());
  post_key(KRESET, 0);
  sender.join();
  EXPECT_EQ(result.load(), -1);
  EXPECT_STREQ(message_line_text, "RS-232 ABORT");
  close(master);
}

// Only the value 3 selects XMODEM: a damaged synchronization setting whose
// low half reads 3 (0x10003) sends the text as it stands, not in packets
// that wait out a sender's retries for a peer that never speaks XMODEM.
TEST_F(rs232, DamagedSynchronizationSendsPlainText) {
  setting(SETTING_SYNCHRONIZATION, 0x10003);
  EXPECT_EQ(send_text_rs232("G01X1."), 0);
  EXPECT_EQ(received_bytes(6), "G01X1.");
}
