// Debug data collection with the main-loop passes (the periodic service
// samples once per elapsed millisecond), its start conditions and its dump;
// the memory dump and the queue page's view offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/pass_harness.h"
#include "diagnostics/address_map.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "interpreter/motion_queue.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"

namespace {

TEST(DataCollection, RowsHoldTheSetChannelsInOrderAtOneRowAMillisecond) {
  pass_harness h;
  h.run(3, 1);
  watch_addresses[0] = debug_flag_address(9);   // L1
  watch_addresses[2] = debug_flag_address(11);  // L3
  debug_variables.debug_flagL1 = 111;
  debug_variables.debug_flagL3 = 333;
  data_collection_rate = 1;
  // The debug mode's motion measurement waits for ticks the test does not
  // give: the mode is on only for the start, the sampler runs without it.
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  start_data_collection_if_armed();
  debug_display_mode = 0;
  ASSERT_EQ(data_collection_active, 1);
  EXPECT_EQ(data_collection_channels, 2);
  h.run(1, 1);  // one tick: 20 sampler calls
  // The first call after the start only counts the delay up; then a row every call.
  EXPECT_GE(data_collection_index, 36);
  EXPECT_LE(data_collection_index, 40);
  EXPECT_EQ(data_collection_index % 2, 0);
  for (int32_t i = 0; i < data_collection_index; i += 2) {
    EXPECT_EQ(data_collection_buffer[i], 111) << i;
    EXPECT_EQ(data_collection_buffer[i + 1], 333) << i;
  }
  EXPECT_EQ(data_collection_running, -1);
}

TEST(DataCollection, StartNeedsDebugModeAnAddressAndNoRunningCollection) {
  diag_test::plain_machine();
  reset_data_collection_words();
  watch_addresses[1] = debug_flag_address(9);
  data_collection_rate = 5;
  debug_display_mode = 0;
  start_data_collection_if_armed();
  EXPECT_EQ(data_collection_active, 0);
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  watch_addresses[1] = 0;
  start_data_collection_if_armed();
  EXPECT_EQ(data_collection_active, 0);
  watch_addresses[1] = debug_flag_address(9);
  start_data_collection_if_armed();
  EXPECT_EQ(data_collection_active, 1);
  EXPECT_EQ(data_collection_rate, 5);
  data_collection_index = 77;
  start_data_collection_if_armed();  // already running: nothing
  EXPECT_EQ(data_collection_index, 77);
  // A rate of 0 starts at 1; so does TR on the input line.
  data_collection_active = 0;
  data_collection_rate = 0;
  start_data_collection();
  EXPECT_EQ(data_collection_rate, 1);
  debug_display_mode = 0;
}

TEST(DataCollection, EndsAt9996EntriesAndAnUnmappedAddressReadsZero) {
  diag_test::plain_machine();
  reset_data_collection_words();
  watch_addresses[0] = debug_flag_address(9);
  watch_addresses[1] = debug_flag_address(10);
  watch_addresses[2] = debug_flag_address(11);
  debug_variables.debug_flagL1 = 7;
  start_data_collection();
  sample_pointers[1] = 0x7FFFFFF0;  // names no mapped word
  for (int i = 0; i < 20000 && data_collection_active; ++i) sample_data_collection();
  EXPECT_EQ(data_collection_active, 0);
  EXPECT_EQ(data_collection_buffer[3], 7);
  EXPECT_EQ(data_collection_buffer[4], 0);
  EXPECT_EQ(data_collection_buffer[9996], 0);  // 3332 rows of three
}

std::vector<std::string> lines;
int16_t record_line(const char* text) {
  lines.emplace_back(text);
  return 0;
}
int16_t refuse_tenth(const char* text) {
  lines.emplace_back(text);
  return lines.size() == 10 ? int16_t(-1) : int16_t(0);
}

TEST(DataCollection, DumpWritesWholeRowsOfTheChannelCount) {
  diag_test::plain_machine();
  reset_data_collection_words();
  for (int32_t i = 0; i < data_collection_size; ++i) data_collection_buffer[i] = i;
  const struct { int16_t channels; size_t count; const char* last; } cases[] = {
      {1, 10000, "9999"}, {2, 5000, "9998,9999"}, {3, 3333, "9996,9997,9998"}, {4, 2500, "9996,9997,9998,9999"}};
  for (const auto& c : cases) {
    lines.clear();
    data_collection_channels = c.channels;
    show_message("", 0);
    EXPECT_EQ(write_data_collection_lines(record_line), 0);
    ASSERT_EQ(lines.size(), c.count) << c.channels;
    EXPECT_EQ(lines.back(), c.last);
    EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_ADDRESS_DUMP_FINISHED));
  }
  lines.clear();
  EXPECT_EQ(write_data_collection_lines(refuse_tenth), -1);
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_EQ(write_no_data(), 0);
}

TEST(DebugDumps, MemoryDumpShowsHexAndCharacters) {
  diag_test::plain_machine();
  debug_variables.debug_flagC1 = 0x41;
  debug_variables.debug_flagC2 = 0x42;
  debug_variables.debug_flagC3 = 0x0A;
  draw_memory_dump(ADDRESS_DEBUG_VARIABLES);
  const std::string row = pages_test::text_row(5);
  EXPECT_NE(row.find("0900000 41 42 0a 00"), std::string::npos) << row;
  EXPECT_NE(row.find(" AB......"), std::string::npos) << row;
  // Bytes past the map read 0.
  draw_memory_dump(0x7FFFFFF0);
  EXPECT_NE(pages_test::text_row(5).find("7ffffff0 00 00"), std::string::npos);
}

TEST(DebugDumps, QueueViewOffsetWrapsAtSixty) {
  diag_test::plain_machine();
  const struct { int16_t offset, key, want; } cases[] = {{60, KUP, -60}, {-60, KDOWN, 60}, {5, KUP, 6}, {0, KDOWN, -1}};
  for (const auto& c : cases) {
    queue_view_offset = c.offset;
    current_key = c.key;
    draw_command_block_queue();
    EXPECT_EQ(queue_view_offset, c.want) << c.offset;
    EXPECT_EQ(current_key, 0);
  }
  queue_view_offset = 0;
}

TEST(DebugDumps, CommandBlockPagesOfTheCycling) {
  diag_test::plain_machine();
  saved_command_block = motion_block_rec{};
  saved_command_block.kind[0] = 0xF0F;
  saved_command_block.target[0] = 1234;
  draw_debug_command_page(13);
  EXPECT_NE(pages_test::text_row(2).find("SAVED COMMAND BLOCK"), std::string::npos) << pages_test::text_row(2);
  EXPECT_NE(pages_test::text_row(6).find("X:           1234"), std::string::npos) << pages_test::text_row(6);
  // The test grid: its lines at y 58 and x 71, nothing between.
  pages_test::fresh_pages();
  draw_debug_command_page(14);
  EXPECT_NE(pages_test::px(30, 58), 255);
  EXPECT_NE(pages_test::px(71, 30), 255);
  EXPECT_EQ(pages_test::px(30, 30), 255);
  saved_command_block = motion_block_rec{};
}

}  // namespace
