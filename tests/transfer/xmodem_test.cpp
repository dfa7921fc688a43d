// XMODEM against a scripted peer on a pseudo-terminal, and against lrzsz.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/peer_process.h"
#include "../support/temp_dir.h"
#include "../support/ticker.h"
#include "emulator/keys.h"
#include "program/tokenizer.h"
#include "serial_fixture.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "screen/fonts.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "transfer/rs232.h"
#include "transfer/transfer_frame.h"
#include "transfer/xmodem.h"

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

std::string packet(uint8_t block, std::string data) {
  data.resize(128, '\x1a');
  uint8_t sum = 0;
  for (char c : data) sum = uint8_t(sum + uint8_t(c));
  return "\x01"s + char(block) + char(~block) + data + char(sum);
}

}  // namespace

struct xmodem : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    setting(SETTING_SYNCHRONIZATION, 3);
  }
  // Steps the receiver until it has taken every waiting byte.
  static void take_all() {
    while (xmodem_receive(1) == 5) {
    }
  }
  // One answer step of the receiver (states 5 and 9) and what the peer got.
  std::string answer() {
    xmodem_receive(1);
    return received(30);
  }
};

// The peer plays the receiver: NAK until the first packet, ACK every packet.
TEST_F(xmodem, SenderPacketsOf128ThenEot) {
  for (int total : {300, 256}) {
    std::vector<std::string> packets;
    std::atomic<bool> eot{false};
    std::thread receiver([&] {
      std::string buffer;
      auto deadline = std::chrono::steady_clock::now() + 5s;
      while (!eot.load() && std::chrono::steady_clock::now() < deadline) {
        if (packets.empty() && buffer.empty()) write_all(peer, "\x15");  // until the first packet comes
        buffer += read_peer(peer, 20);
        while (!buffer.empty()) {
          if (buffer[0] == '\x04') {
            eot.store(true);
            write_all(peer, "\x06");
            break;
          }
          if (buffer.size() < 132) break;
          // A NAK of ours that crossed the first packet makes the sender repeat it.
          if (packets.empty() || packets.back()[1] != buffer[1]) packets.push_back(buffer.substr(0, 132));
          buffer.erase(0, 132);
          write_all(peer, "\x06");
        }
      }
    });
    xmodem_send(0);
    std::string text;
    for (int i = 0; i < total; ++i) text += char('A' + i % 26);
    int16_t r = 0;
    for (char c : text) r |= put_transfer_char(3, c);
    r |= xmodem_flush_packet();
    receiver.join();
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(eot.load()) << total;
    ASSERT_EQ(packets.size(), size_t((total + 127) / 128)) << total;
    for (size_t i = 0; i < packets.size(); ++i)
      EXPECT_EQ(packets[i], packet(uint8_t(i + 1), text.substr(i * 128, 128))) << total << " block " << i + 1;
    if (total == 300) {
      EXPECT_EQ(packets[2].substr(3 + 44, 84), std::string(84, '\x1a'));
    }
    EXPECT_EQ(xm_tx_packets, total / 128);
    EXPECT_FALSE(serial_port_raw[2]) << total;  // the line left raw mode at the end
  }
}

TEST_F(xmodem, ReceiverNaksAWrongBlockOneSecondAfterItsLastByte) {
  tick_count.store(0);
  xmodem_receive(0);
  EXPECT_EQ(answer(), "\x15");  // the opening NAK
  send(packet(5, "wrong"));
  tick_count.store(100);
  take_all();
  const struct { int32_t tick; const char* expected; } steps[] = {{120, ""}, {150, ""}, {151, "\x15"}};
  for (const auto& s : steps) {
    tick_count.store(s.tick);
    xmodem_receive(1);  // the time-out
    EXPECT_EQ(answer(), s.expected) << s.tick;
  }
  EXPECT_EQ(xm_rx_packets, 0);
}

TEST_F(xmodem, BothHalvesFullHoldTheAnswerUntilOneIsRead) {
  xmodem_receive(0);
  answer();
  send(packet(1, std::string(128, 'a')));
  take_all();
  EXPECT_EQ(answer(), "\x06");
  send(packet(2, std::string(128, 'b')));
  take_all();
  EXPECT_EQ(answer(), "");  // both halves full: nothing yet
  send(packet(3, "c"));     // the sender's repeat is dropped
  EXPECT_EQ(answer(), "");
  EXPECT_EQ(serial_bytes_waiting(), 0);
  std::string read;
  for (int i = 0; i < 128; ++i) {
    ASSERT_TRUE(serial_rx_ready());
    read += char(serial_rx_byte());
  }
  EXPECT_EQ(read, std::string(128, 'a'));
  EXPECT_EQ(answer(), "\x06");  // half A is free again
}

TEST_F(xmodem, RepeatedLastBlockIsAcknowledgedAndDropped) {
  xmodem_receive(0);
  answer();
  send(packet(1, "first"));
  take_all();
  EXPECT_EQ(answer(), "\x06");
  send(packet(1, "first"));  // our ACK was lost
  take_all();
  EXPECT_EQ(answer(), "\x06");
  send(packet(2, "second"));
  take_all();
  EXPECT_EQ(answer(), "");  // both halves hold data: the repeat took none
  EXPECT_EQ(xm_rx_packets, 2);
  std::string read;
  while (serial_rx_ready()) read += char(serial_rx_byte());
  EXPECT_EQ(read, "first" + std::string(123, '\x1a') + "second" + std::string(122, '\x1a'));
  EXPECT_EQ(answer(), "\x06");
}

TEST_F(xmodem, ThreeCanEndTheReceive) {
  serial_receive_line(0, 1);
  EXPECT_FALSE(serial_rx_ready());
  EXPECT_EQ(received(), "\x15");
  send("\x18\x18");
  EXPECT_EQ(xmodem_receive(1), 5);
  EXPECT_EQ(xmodem_receive(1), 5);
  send("\x18");
  EXPECT_EQ(xmodem_receive(1), -1);
  send("\x18\x18\x18");
  EXPECT_EQ(serial_receive_line(1, 1), -1);  // the reader sees the sender gone
  EXPECT_EQ(received(), "\x18\x18\x18");     // and the receiver ends with three CAN
}

TEST_F(xmodem, BlockCountWrapsAbove99999) {
  const struct { int32_t n; const char* shown; } rows[] = {{1, "    1"}, {99999, "99999"}, {100000, "    1"}, {100044, "   45"}};
  for (const auto& r : rows) {
    char out[16];
    format_xmodem_block_count(r.n, out, sizeof out);
    EXPECT_STREQ(out, r.shown) << r.n;
  }
}

// The block count is drawn over the message window's edge; the transfer's
// end puts back every pixel it covered, so no box of its cells stays.
TEST_F(xmodem, BlockCountLeavesTheScreenAsItWasWhenTheTransferEnds) {
  std::memset(font_area, 0, 64 * 1024);
  load_fonts_from("fonts-none");
  install_fonts();
  select_startup_fonts();
  init_graphics(1);
  enable_glyph_drawing();
  clear_screen_text_map();
  reset_viewport();
  const int16_t columns = get_screen_metric(3), rows = get_screen_metric(4);
  ASSERT_GT(columns, 0);
  const int16_t cell_w = int16_t(get_screen_metric(1) / columns), cell_h = int16_t(get_screen_metric(2) / rows);
  const int16_t x0 = int16_t(10 * cell_w), y0 = int16_t((rows - 2) * cell_h);
  std::vector<uint8_t> before;
  for (int16_t y = y0; y < y0 + cell_h; ++y)
    for (int16_t x = x0; x < x0 + 5 * cell_w; ++x) {
      set_foreground(uint8_t((x * 7 + y * 3) & 0xFF));  // a frame line and two colours of background
      set_pixel(x, y);
      before.push_back(get_pixel(x, y));
    }
  set_foreground(0);
  show_xmodem_block_count(88888);
  show_xmodem_block_count(88889);
  size_t changed = 0, i = 0;
  for (int16_t y = y0; y < y0 + cell_h; ++y)
    for (int16_t x = x0; x < x0 + 5 * cell_w; ++x) changed += get_pixel(x, y) != before[i++];
  EXPECT_GT(changed, 0u);
  EXPECT_EQ(std::string(&screen_text_map[rows - 2][10], 5), "88889");
  clear_xmodem_block_count();
  EXPECT_EQ(std::string(&screen_text_map[rows - 2][10], 5), "     ");
  i = 0;
  for (int16_t y = y0; y < y0 + cell_h; ++y)
    for (int16_t x = x0; x < x0 + 5 * cell_w; ++x) ASSERT_EQ(get_pixel(x, y), before[i++]) << x << "," << y;
  EXPECT_EQ(xm_count_saved, 0);
}

TEST_F(xmodem, RxGetsTheFrameUpToThePadding) {
  real_time_ticker clock;  // the sender's waits for rx's answers are counted in ticks
  temp_dir folder;
  pid_t rx = spawn_on(serial_port_lines[2].name, folder.path, {"rx", "-q", "-t", "10", "got.txt"});
  ASSERT_EQ(send_transfer_start(DEST_RS232), 0);
  ASSERT_EQ(write_line_rs232("G00 X1."), 0);
  ASSERT_EQ(write_line_rs232(std::string(200, 'Y').c_str()), 0);
  ASSERT_EQ(send_transfer_end(DEST_RS232), 0);
  // As in program_texts.XmodemBothWays: a first NAK dropped by the send's
  // start costs rx's 13 s wait.
  EXPECT_EQ(wait_exit(rx, 40), 0);
  std::ifstream in(folder.path + "/got.txt", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::string body = got.str();
  while (!body.empty() && body.back() == '\x1a') body.pop_back();
  EXPECT_EQ(body, "\r\n%\r\nG00 X1.\r\n" + std::string(200, 'Y') + "\r\n%\r\n");
}

TEST_F(xmodem, FileFromSxComesOutLineByLine) {
  temp_dir folder;
  {
    std::ofstream out(folder.path + "/prog.nc", std::ios::binary);
    out << "(header)\r\n%\r\ng01 x1.\r\nM30\r\n%\r\n";
  }
  pid_t sx = spawn_on(serial_port_lines[2].name, folder.path, {"sx", "-q", "prog.nc"});
  ASSERT_TRUE(until_terminal_raw(serial_port_lines[2].name));  // sx waits for our NAK
  serial_receive_line(0, 0);
  std::vector<std::string> lines;
  // Before the first '%' the lines give nothing but that '%'.
  int16_t n = 0;
  for (int i = 0; i < 3 && n == 0; ++i) n = serial_receive_line(1, 0);
  ASSERT_EQ(n, 1);
  lines.push_back(token_text_buffer);
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(serial_receive_line(1, 1), 0);
    lines.push_back(token_text_buffer);
  }
  serial_receive_line(2, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"%", "G01 X1.\n", "M30\n", "%\n"}));
  EXPECT_STREQ(message_line_text, "SERIAL RCV DONE");
  // The reader stopped at the closing '%'; the end answers the sender's EOT,
  // so sx ends with success.
  EXPECT_EQ(wait_exit(sx), 0);
  EXPECT_FALSE(serial_port_raw[2]);
}

// The end of a good receive: packets after the reader's last line are
// acknowledged and dropped, the EOT is acknowledged, and no CAN goes out; an
// aborted receive ends with three CAN to a sender that sent anything, and
// with none when nothing came (they would cancel the next sender).
TEST_F(xmodem, EndOfAGoodReceiveAnswersTheRestAndTheEot) {
  serial_receive_line(0, 1);
  EXPECT_EQ(answer(), "\x15");
  send(packet(1, "%\r\nM30\r\n%\r\n"));
  for (int i = 0; i < 3; ++i) ASSERT_GT(serial_receive_line(1, i == 0 ? 0 : 1), 0);
  EXPECT_EQ(received(), "\x06");
  std::thread sender([&] {
    write_all(peer, packet(2, "(AFTER THE END)"));
    EXPECT_EQ(read_peer(peer, 300), "\x06");
    write_all(peer, "\x04");
  });
  serial_receive_line(2, 1);
  sender.join();
  EXPECT_EQ(received(), "\x06");  // the EOT's
  EXPECT_EQ(xm_rx_state, 255);
  EXPECT_STREQ(message_line_text, "SERIAL RCV DONE");

  const struct { bool packet_first; const char* end; } rows[] = {{false, ""}, {true, "\x18\x18\x18"}};
  for (const auto& r : rows) {
    serial_receive_line(0, 1);
    answer();
    if (r.packet_first) {
      send(packet(1, "%\r\n"));
      serial_receive_line(1, 0);
      received();
      post_key('A', 0);
      EXPECT_EQ(serial_receive_line(1, 1), -1);  // the operator ends it with a key
    }
    serial_receive_line(2, 1);
    EXPECT_EQ(received(), r.end) << r.packet_first;
    EXPECT_FALSE(serial_port_raw[2]);
  }
}

// The sender gives up after ten failed tries and leaves raw mode: a receiver
// asking for CRC ('C'), one that never answers, one that refuses every packet
// (NAK) and one silent after a packet. A receiver that answered anything is
// told with three CAN; to one that never did none goes out.
TEST_F(xmodem, SenderGivesUpAfterTheRetryLimit) {
  enum kind { crc, silent, refused, silent_after_packet };
  for (kind k : {crc, silent, refused, silent_after_packet}) {
    tick_count.store(0);
    xmodem_send(0);
    received();
    xmodem_put_char('A');
    if (k == refused || k == silent_after_packet) {
      send("\x15");
      ASSERT_EQ(xmodem_send(1), 1);  // the first NAK
      ASSERT_EQ(xmodem_send(1), 1);  // the packet
    }
    int16_t r = 1;
    int tries = 0;
    for (; r > 0 && tries < 30; ++tries) {
      switch (k) {
        case crc: send("C"); break;
        case silent: tick_count.store(tick_count.load() + xmodem_start_wait_seconds * 50 + 1); break;
        case refused: send("\x15"); break;
        case silent_after_packet: tick_count.store(tick_count.load() + xmodem_answer_wait_seconds * 50 + 1); break;
      }
      r = xmodem_send(1);
      if (r > 0 && xm_tx_state == 0) r = xmodem_send(1);  // the packet goes again
    }
    EXPECT_EQ(r, -1) << k;
    EXPECT_EQ(tries, 10) << k;
    const std::string got = received();
    const std::string end = got.substr(got.size() < 3 ? 0 : got.size() - 3);
    EXPECT_EQ(end, k == silent ? "" : "\x18\x18\x18") << k;
    EXPECT_FALSE(serial_port_raw[2]) << k;
  }
}

// A packet that the receiver answered with 'C' nine times still goes when
// the NAK comes: fewer tries than the limit do not end the send.
TEST_F(xmodem, SenderStartsOnANakAfterFewerTriesThanTheLimit) {
  xmodem_send(0);
  xmodem_put_char('A');
  for (int i = 0; i < 9; ++i) {
    send("C");
    ASSERT_EQ(xmodem_send(1), 1) << i;
  }
  send("\x15");
  EXPECT_EQ(xmodem_send(1), 1);
  EXPECT_EQ(xmodem_send(1), 1);
  EXPECT_EQ(received().substr(0, 3), "\x01\x01\xfe");
}

// After the last packet's ACK the sender sends EOT and waits for its answer.
// ACK ends the send; NAK, from a receiver that lost the EOT, has it sent
// again; a silence as long as the answer wait ends the send as done (a
// receiver may close its line before its ACK is read); NAKs up to the retry
// limit fail the send with three CAN; other bytes are ignored.
TEST_F(xmodem, EotGoesAgainOnNakUntilItsAckOrASilence) {
  const struct {
    const char* name;
    std::string answers;
    bool silence_after;
    int16_t result;
    size_t eots;
  } rows[] = {
      {"ack", "\x06", false, 0, 1},
      {"nak then ack", "\x15\x06", false, 0, 2},
      {"noise then ack", "C\x06", false, 0, 1},
      {"silence", "", true, 0, 1},
      {"nak then silence", "\x15", true, 0, 2},
      {"refused to the limit", std::string(size_t(xmodem_retry_limit), '\x15'), false, -1, size_t(xmodem_retry_limit)},
  };
  for (const auto& r : rows) {
    tick_count.store(0);
    xmodem_send(0);
    received();
    xmodem_put_char('A');
    send("\x15");
    ASSERT_EQ(xmodem_send(1), 1) << r.name;  // the first NAK
    ASSERT_EQ(xmodem_send(1), 1) << r.name;  // the packet
    send("\x06");
    ASSERT_EQ(xmodem_send(1), 1) << r.name;  // its ACK: EOT goes, its answer is awaited
    int16_t result = 1;
    for (char a : r.answers) {
      send(std::string(1, a));
      result = xmodem_send(1);
      if (result <= 0) break;
    }
    if (r.silence_after) {
      tick_count.store(xmodem_answer_wait_seconds * 50);
      EXPECT_EQ(xmodem_send(1), 1) << r.name;  // not yet
      tick_count.store(xmodem_answer_wait_seconds * 50 + 1);
      result = xmodem_send(1);
    }
    EXPECT_EQ(result, r.result) << r.name;
    const std::string got = received();
    ASSERT_GE(got.size(), 132u) << r.name;
    const std::string after = got.substr(132);
    EXPECT_EQ(after, std::string(r.eots, '\x04') + (r.result < 0 ? "\x18\x18\x18" : "")) << r.name;
    EXPECT_FALSE(serial_port_raw[2]) << r.name;
  }
}
