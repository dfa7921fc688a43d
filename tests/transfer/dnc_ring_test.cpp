// The DNC ring: characters from the serial line become blocks in a ring in
// the free part of program memory; the writer wraps only once the block in
// execution has moved far enough from the ring start, and pauses (full bit)
// until it has. A second thread, as the block executor does, moves the
// position in execution while lines arrive.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "emulator/memory_images.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/setting_numbers.h"
#include "program/detokenizer.h"
#include "program/tokenizer.h"
#include "screen/status_bar.h"
#include "serial_fixture.h"
#include "../screen/pages_support.h"
#include "program/edit_cursor.h"
#include "transfer/dnc.h"
#include "transfer/program_texts.h"
#include "transfer/xmodem.h"

namespace {

constexpr int32_t area_end = int32_t(bbu_area_last) + 1 - int32_t(bbu::program_memory);

bool alarm_is_active(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

bool ring_full() { return (transfer_status_word.load() & dnc_ring_full_bit) != 0; }

// Starts DNC with a ring of size bytes at the end of the program area.
void start_ring(int32_t size) {
  memory_used_end = area_end - size;
  operating_mode = MODE_DNC;
  start_dnc();
  dnc_state = 1;
}

// Stores one line as the reader does at its LF; false when it waits for room.
bool store_line(const std::string& text) {
  std::memcpy(token_text_buffer, text.data(), text.size());
  dnc_line_length = int16_t(text.size());
  store_dnc_line();
  return dnc_line_held == 0;
}

// The block the tokeniser makes of text, as store_received_block frames it.
std::vector<uint8_t> block_of(const std::string& text) {
  std::memcpy(token_text_buffer, text.data(), text.size());
  const int16_t items = tokenize_block_text(int16_t(text.size()));
  EXPECT_GE(items, 0) << text;
  const int32_t at = 1000;
  const int32_t end = store_received_block(at, int16_t(text.size()), int16_t(items + 4));
  return {program_memory + at, program_memory + end};
}

std::vector<uint8_t> ring_bytes(int32_t from, size_t count) {
  return {program_memory + from, program_memory + from + count};
}

// A line of about 60 characters whose N number tells it apart.
std::string numbered_line(int n) { return "N" + std::to_string(n) + " G01 X1.2345 Y2.3456 Z-0.5 F100. (FILL FILL FILL FILL)"; }

}  // namespace

struct HostDncRing : serial_test {};

TEST_F(HostDncRing, TerminalTextBecomesCleanUpperCaseBlocks) {
  setting(SETTING_SYNCHRONIZATION, 0);
  memory_used_end = area_end - 100000;
  operating_mode = MODE_DNC;
  start_dnc();
  const int32_t start = dnc_ring_start.load();
  // Text before the first '%' is not stored; lower case is raised, characters
  // after ']' and control characters other than LF are dropped.
  send("G00 X9.\r\n%\r\ng01 x1.5^_{|}\x07 y2.\r\n");
  for (int i = 0; i < 4; ++i) poll_dnc_input();
  EXPECT_EQ(dnc_state.load(), 1);
  EXPECT_NE(std::strstr(message_line_text, "DNC PROG READY"), nullptr);
  // The end of the '%' line is an empty line: an empty block.
  const std::vector<uint8_t> empty = block_of("");
  const std::vector<uint8_t> first = block_of("G01 X1.5 Y2.");
  EXPECT_EQ(ring_bytes(start, empty.size()), empty);
  EXPECT_EQ(ring_bytes(start + int32_t(empty.size()), first.size()), first);
  EXPECT_EQ(dnc_write_pos.load(), start + int32_t(empty.size() + first.size()));
  EXPECT_EQ(program_memory[dnc_write_pos.load()], 0);  // the end mark follows
  send("m30\r\n%\r\n");
  for (int i = 0; i < 4; ++i) poll_dnc_input();
  EXPECT_EQ(dnc_state.load(), 2);
  EXPECT_NE(std::strstr(message_line_text, "DNC END FOUND"), nullptr);
  EXPECT_EQ(ring_bytes(start + int32_t(empty.size() + first.size()), block_of("M30").size()), block_of("M30"));
}

TEST_F(HostDncRing, OneLineAPassAtMost) {
  memory_used_end = area_end - 100000;
  operating_mode = MODE_DNC;
  start_dnc();
  send("%G00\nG01\n");
  poll_dnc_input();
  const int32_t after_one = dnc_write_pos.load();
  EXPECT_EQ(after_one - dnc_ring_start.load(), int32_t(block_of("G00").size()));
  poll_dnc_input();
  EXPECT_GT(dnc_write_pos.load(), after_one);
}

TEST_F(HostDncRing, OverlongLineRaises414AndIsDroppedAtItsEnd) {
  memory_used_end = area_end - 100000;
  operating_mode = MODE_DNC;
  start_dnc();
  const int32_t start = dnc_ring_start.load();
  send("%(" + std::string(499, 'A') + ")");
  for (int i = 0; i < 4; ++i) poll_dnc_input();
  EXPECT_TRUE(alarm_is_active(ALARM_RS232_BUFFER_OVERFLOW));
  EXPECT_EQ(dnc_line_length, 500);
  // While the alarm is active the line's end drops it: nothing is stored.
  send("\n");
  poll_dnc_input();
  EXPECT_EQ(dnc_write_pos.load(), start);
  EXPECT_EQ(dnc_line_length, 0);
}

TEST_F(HostDncRing, LinesAreDroppedWhileAnAlarmIsActive) {
  start_ring(100000);
  const int32_t start = dnc_ring_start.load();
  post_alarm(ALARM_RS232_BUFFER_OVERFLOW);
  store_line("G01 X1.");
  EXPECT_EQ(dnc_write_pos.load(), start);
  alarm_count = 0;
  store_line("G01 X1.");
  EXPECT_EQ(dnc_write_pos.load(), start + int32_t(block_of("G01 X1.").size()));
}

TEST_F(HostDncRing, CtrlZBeforeTheClosingPercentEndsWith412) {
  memory_used_end = area_end - 100000;
  operating_mode = MODE_DNC;
  start_dnc();
  send("%\nG00\n\x1a");
  int16_t result = 0;
  for (int i = 0; i < 4 && result == 0; ++i) result = poll_dnc_input();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(dnc_state.load(), 2);
  EXPECT_TRUE(alarm_is_active(ALARM_RS232_UNEXPECTED_END));
}

TEST_F(HostDncRing, DcCodesSendXonEvery5SecondsWhileTheRingIsEmpty) {
  setting(SETTING_SYNCHRONIZATION, 2);
  memory_used_end = area_end - 100000;
  operating_mode = MODE_DNC;
  start_dnc();
  received();  // the XON of the receiver's start
  const struct {
    int32_t tick;
    bool empty;
    const char* expect;
  } cases[] = {
      {249, true, ""},
      {250, true, "\x11"},
      {400, true, ""},
      {500, true, "\x11"},
      {800, false, ""},
  };
  for (const auto& c : cases) {
    if (!c.empty) dnc_write_pos = dnc_ring_start.load() + 8;
    tick_count.store(c.tick);
    poll_dnc_input();
    EXPECT_EQ(received(), c.expect) << c.tick;
  }
}

// A ring of 3000 bytes: the writer wraps only once the block in execution
// lies more than 500 bytes past the ring start, and pauses until then.
TEST_F(HostDncRing, WrapsOnlyOnceTheExecutedBlockIsPast500Bytes) {
  start_ring(3000);
  const int32_t start = dnc_ring_start.load();
  std::vector<int32_t> blocks;
  int n = 0;
  while (!ring_full()) {
    blocks.push_back(dnc_write_pos.load());
    ASSERT_TRUE(store_line(numbered_line(n++)));
  }
  const int32_t stop = dnc_write_pos.load();
  EXPECT_GT(stop + line_text_limit, start + 3000);
  EXPECT_EQ(dnc_wrap_pos.load(), start);  // no wrap yet
  struct row {
    int block;   // block in execution
    bool wraps;  // the block before it lies more than 500 bytes past the start
  };
  std::vector<row> rows;
  for (int b = 0; b < int(blocks.size()); ++b) rows.push_back({b, b > 0 && blocks[b - 1] - start > line_text_limit});
  for (const row& r : rows) {
    set_dnc_exec_pos(blocks[r.block]);
    check_dnc_buffer_space(1);  // the executor's check never moves the writer
    EXPECT_EQ(dnc_write_pos.load(), stop) << r.block;
    check_dnc_buffer_space();
    EXPECT_EQ(dnc_write_pos.load() == start, r.wraps) << r.block;
    EXPECT_EQ(ring_full(), !r.wraps) << r.block;
    if (r.wraps) {
      EXPECT_EQ(program_memory[stop], dnc_wrap_mark);
      EXPECT_EQ(dnc_wrap_pos.load(), stop);
      EXPECT_EQ(previous_dnc_block(start), blocks.back());
      break;
    }
  }
  // After the wrap the writer may come up to 500 bytes before the needed block.
  const int32_t needed = dnc_keep_pos.load();
  while (!ring_full()) ASSERT_TRUE(store_line(numbered_line(n++)));
  EXPECT_LE(dnc_write_pos.load(), needed);
  EXPECT_GT(dnc_write_pos.load() + line_text_limit, needed);
  // A line arriving now waits for room instead of being written.
  transfer_status_word.fetch_and(uint16_t(~dnc_ring_full_bit));
  const int32_t w = dnc_write_pos.load();
  EXPECT_FALSE(store_line(numbered_line(n)));
  EXPECT_EQ(dnc_write_pos.load(), w);
}

TEST_F(HostDncRing, PreviousBlockStepsBackAcrossTheWrapAndInMemory) {
  start_ring(100000);
  const int32_t start = dnc_ring_start.load();
  store_line("G00");
  const int32_t second = dnc_write_pos.load();
  store_line("G01 X1.");
  EXPECT_EQ(previous_dnc_block(second), start);
  EXPECT_EQ(previous_dnc_block(start), start);  // no wrap mark: stays
  // A broken length before a ring block: SYSTEM ERROR and alarm 251.
  program_memory[second - 1] = 3;
  EXPECT_EQ(previous_dnc_block(second), second);
  EXPECT_TRUE(alarm_is_active(ALARM_PROG_DATA_STRUCT_ERROR));
}

// The block executor's thread moves the position in execution through the
// blocks while the reader stores lines: every block it reaches is intact, and
// at the end positions and full bit agree.
TEST_F(HostDncRing, ExecutorThreadMovesThePositionWhileLinesArrive) {
  start_ring(3000);
  const int32_t start = dnc_ring_start.load();
  constexpr int lines = 1500;
  std::vector<int32_t> where(lines);
  std::vector<std::vector<uint8_t>> bytes(lines);
  std::atomic<int> stored{0};
  std::atomic<bool> bad{false};
  std::thread executor([&] {
    int i = 0;
    while (i < lines) {
      if (i + 1 >= stored.load(std::memory_order_acquire)) {
        std::this_thread::yield();
        continue;
      }
      const std::vector<uint8_t>& want = bytes[size_t(i)];
      if (std::memcmp(program_memory + where[size_t(i)], want.data(), want.size()) != 0) bad = true;
      ++i;
      dnc_keep_pos = where[size_t(i - 1)];
      dnc_exec_pos = where[size_t(i)];
      check_dnc_buffer_space(1);
      if (i + 1 == lines) break;
    }
  });
  for (int n = 0; n < lines;) {
    if (ring_full()) check_dnc_buffer_space();
    if (ring_full()) {
      std::this_thread::yield();
      continue;
    }
    if (dnc_line_held) {
      dnc_line_held = 0;
    }
    if (!store_line(numbered_line(n))) {
      std::this_thread::yield();
      continue;
    }
    const int32_t end = dnc_write_pos.load();
    const int32_t at = end - program_memory[end - 1];
    where[size_t(n)] = at;
    bytes[size_t(n)].assign(program_memory + at, program_memory + end);
    stored.store(++n, std::memory_order_release);
  }
  executor.join();
  EXPECT_FALSE(bad.load());
  const int32_t w = dnc_write_pos.load();
  EXPECT_GE(w, start);
  EXPECT_LE(w + line_text_limit, start + 3000 + line_text_limit);
  check_dnc_buffer_space();
  const int32_t keep = dnc_keep_pos.load();
  const bool room = w >= keep ? w + line_text_limit <= start + 3000 || keep - start > line_text_limit
                              : w + line_text_limit <= keep;
  EXPECT_EQ(ring_full(), !room);
}

// The pane: from the block before the one in execution, which is shown
// highlighted; "WAITING FOR DNC..." before the first '%'.
TEST_F(HostDncRing, PaneListsTheBlocksFromTheOneBeforeTheRunPosition) {
  pages_test::fresh_pages();
  start_ring(100000);
  dnc_state = 0;
  text_column = 2;
  program_line_width = 40;
  last_text_row = 12;
  draw_dnc_program(0);
  EXPECT_EQ(pages_test::text_row(3), "  WAITING FOR DNC...");
  dnc_state = 1;
  const char* lines[] = {"G00 G90 X0. Y0.", "G01 X1. F100.", "G01 Y1.", "G01 X0.", "M30"};
  std::vector<int32_t> at;
  for (const char* line : lines) {
    at.push_back(dnc_write_pos.load());
    store_line(line);
  }
  set_dnc_exec_pos(at[2]);
  draw_dnc_program(0);
  EXPECT_EQ(pages_test::text_row(3), "  G01 X1. F100. ;");
  EXPECT_EQ(pages_test::text_row(4), "  G01 Y1. ;");
  EXPECT_EQ(pages_test::text_row(6), "  M30 ;");
  EXPECT_EQ(pages_test::text_row(7), "");
  EXPECT_EQ(edit_position, at[1]);
  // Only the block in execution is inverse.
  EXPECT_NE(pages_test::region_hash(2 * 8, 4 * 14, 8, 14), pages_test::region_hash(2 * 8, 5 * 14, 8, 14));
  std::printf("snapshot: %s\n", pages_test::save_region("dnc_pane", 0, 0, 400, 12 * 14).c_str());
}
