// What the on-line monitor sends in bulk: the run-length screen dump (decoded
// back into pixels), the screen text dump of a real screen, and the command
// block queue listing to a drive file and over the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "config.h"
#include "diagnostics_support.h"
#include "emulator/host.h"
#include "diagnostics/text_trace.h"
#include "emulator/keys.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "interpreter/motion_queue.h"
#include "monitor_support.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/status_bar.h"

namespace {

const char* const begin_line = "Begin Video Bit Map Compression:";
const char* const end_line = "\n\rEnd Video Bit Map Compression";

uint8_t letter_value(uint8_t p) {
  switch (p) {
    case 0: return 'B';
    case 7: return 'R';
    case 56: return 'G';
    case 63: return 'Y';
    case 192: return 'A';
    case 199: return 'M';
    case 248: return 'C';
    case 255: return 'W';
    default: return p;
  }
}

// Decodes a screen dump into rows of pixel values (letters as sent, or the
// bytes of the hexadecimal form). Checks every run's "-length" against the
// column of the run after it.
std::vector<std::vector<uint8_t>> decode_dump(const std::string& s, int width, bool region) {
  std::vector<std::vector<uint8_t>> rows;
  size_t p = std::string(begin_line).size();
  EXPECT_EQ(s.compare(0, p, begin_line), 0);
  auto number = [&](void) {
    int v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') v = v * 10 + (s[p++] - '0');
    return v;
  };
  while (s.compare(p, std::string(end_line).size(), end_line) != 0) {
    EXPECT_EQ(s.compare(p, 2, "\n\r"), 0) << "at " << p;
    p += 2;
    EXPECT_EQ(number(), int(rows.size()));
    EXPECT_EQ(s[p++], ' ');
    std::vector<uint8_t> row;
    int pending_length = -1;  // a "-n" seen for the last run
    for (;;) {
      uint8_t value;
      if (region) {
        value = uint8_t(std::stoi(s.substr(p, s.find(':', p) - p), nullptr, 16));
        p = s.find(':', p) + 1;
      } else {
        value = uint8_t(s[p++]);
      }
      const int column = number();
      if (pending_length >= 0) { EXPECT_EQ(int(row.size()), column); }
      EXPECT_EQ(int(row.size()), column) << "row " << rows.size();
      row.push_back(value);
      pending_length = -1;
      // The run continues until the next run's column (or the row's end).
      if (s[p] == '-') {
        ++p;
        const int length = number();
        row.insert(row.end(), size_t(length - 1), value);
        pending_length = length;
      }
      if (s[p] == ' ') {
        ++p;
        continue;
      }
      break;  // "\n\r" of the next row or the end line
    }
    EXPECT_EQ(int(row.size()), width) << "row " << rows.size();
    rows.push_back(row);
  }
  EXPECT_EQ(p + std::string(end_line).size(), s.size());
  return rows;
}

struct MonitorListings : monitor_test {
  void SetUp() override {
    monitor_test::SetUp();
    diag_test::plain_machine();
  }
};

}  // namespace

TEST_F(MonitorListings, ScreenDumpRebuildsTheDefaultArea) {
  // A screen with something on it: rectangles of the named colours and others.
  const uint8_t colours[] = {0, 7, 56, 63, 192, 199, 248, 255, 13, 10, 32, 45, 66, 235};
  for (int i = 0; i < int(sizeof colours); ++i) fill_screen_rect(16 + i * 37, 14 + i * 29, 41 + i, 33, colours[i]);
  for (int x = 0; x < 640; x += 3) frame_buffer[(14 + 200) * 1024 + 16 + x] = uint8_t(x);
  unlock();
  const std::string got = reply("G");
  const std::string tail = "\r\n>";
  ASSERT_GT(got.size(), tail.size());
  const auto rows = decode_dump(got.substr(0, got.size() - tail.size()), 640, false);
  ASSERT_EQ(rows.size(), 480u);
  int mismatches = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (rows[size_t(y)][size_t(x)] != letter_value(frame_buffer[(14 + y) * 1024 + 16 + x])) ++mismatches;
  EXPECT_EQ(mismatches, 0);
}

TEST_F(MonitorListings, ScreenDumpRegionIsClippedToTheScreen) {
  fill_screen_rect(1000, 760, 24, 8, 0x3C);
  frame_buffer[767 * 1024 + 1023] = 0xA5;
  unlock();
  // A region reaching past the right and bottom edges: 24 x 8 pixels are sent.
  std::string got = reply("G1000 760 100 100");
  got.resize(got.size() - 3);
  const auto rows = decode_dump(got, 24, true);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0][0], 0x3C);
  EXPECT_EQ(rows[7][23], 0xA5);
  // Hexadecimal values in region form.
  EXPECT_NE(got.find("\n\r7 3C:0-23 A5:23"), std::string::npos) << got;
  // A region wholly off the screen: only the begin and end lines.
  EXPECT_EQ(reply("G2000 10 5 5"), std::string(begin_line) + end_line + "\r\n>");
  EXPECT_EQ(reply("G10 10 0 5"), std::string(begin_line) + end_line + "\r\n>");
}

TEST_F(MonitorListings, ScreenTextDumpOfARealScreen) {
  operating_mode = MODE_MEM;
  current_display = DISPLAY_PROGRAM;
  run_screen_pass();  // the first drawing
  unlock();
  reply("T");
  run_screen_pass();
  const std::string got = take();
  EXPECT_EQ(got.compare(0, 33, "Begin 80 Column Text Display:\n\r\r\n"), 0) << got.substr(0, 80);
  const std::string end = "\n\rEnd 80 Column Text Display:\r\n";
  ASSERT_GE(got.size(), end.size());
  EXPECT_EQ(got.substr(got.size() - end.size()), end);
  // One Box ID per window drawn.
  int boxes = 0, visible = 0;
  for (size_t at = got.find("Box ID = "); at != std::string::npos; at = got.find("Box ID = ", at + 1)) ++boxes;
  for (int i = 0; i < screen_window_count; ++i) {
    const screen_window_rec& r = screen_window_table[i];
    auto has = [](uint32_t m, int v) { return (m >> (uint32_t(v) % 32)) & 1; };
    if (!r.disabled && has(r.mode_mask, operating_mode) && has(r.display_mask, current_display) &&
        has(r.sub_display_mask, current_sub_display))
      ++visible;
  }
  EXPECT_GT(boxes, 0);
  EXPECT_EQ(boxes, visible);
  // A known label's record: "INPUT:" of the input pane, as 16-bit characters.
  std::string hex;
  for (char c : std::string("INPUT:")) {
    char two[8];
    std::snprintf(two, sizeof two, "00%02x", unsigned(uint8_t(c)));
    hex += two;
  }
  const size_t at = got.find("\r\n" + hex + "\r\n>\r\n");
  ASSERT_NE(at, std::string::npos) << got.substr(0, 2000);
  // Back over the record: colours, font name, height y x.
  const size_t head = got.rfind("<", at);
  std::istringstream lines(got.substr(head, at - head));
  std::string colours, font, place;
  std::getline(lines, colours);
  std::getline(lines, font);
  std::getline(lines, place);
  unsigned fg = 0, bg = 0, height = 0, y = 0, x = 0;
  EXPECT_EQ(std::sscanf(colours.c_str(), "<%x %x", &fg, &bg), 2) << colours;
  EXPECT_FALSE(font.empty());
  EXPECT_EQ(std::sscanf(place.c_str(), "%x %x %x", &height, &y, &x), 3) << place;
  EXPECT_EQ(height, 14u);
  // The text lies on the screen where the record says.
  const std::string row = pages_test::text_row(int(y / 14));
  EXPECT_EQ(row.compare(x / 8, 6, "INPUT:"), 0) << row;
}

TEST_F(MonitorListings, TextTraceOfEightAndSixteenBitTexts) {
  send_text_trace(0x1F, 0xEB, "FONT8X14", 14, 0x2A, 0x100, "AB");
  send_text_trace(0x1F, 0xEB, "FONT8X14", 14, 0x2A, 0x100, "");  // an empty text sends nothing
  char wide[8];
  const char16_t units[] = {0xFFFE, u'A', 0x3042, 0};
  std::memcpy(wide, units, sizeof units);
  send_text_trace(7, 0, "F", 20, 0, 8, wide);
  send_char_trace(7, 0, "F", 20, 14, 16, 0x3042);
  send_box_id_trace(12);
  EXPECT_EQ(take(), "<1f eb\r\nFONT8X14\r\ne 2a 100\r\n4142\r\n>\r\n"
                    "<7 0\r\nF\r\n14 0 8\r\n00413042\r\n>\r\n"
                    "<7 0\r\nF\r\n14 e 10\r\n3042\r\n>\r\n"
                    "Box ID = 12\n\r\r\n");
}

// --- the command block queue listing ---

namespace {

// The maximum-feed word of a record that has one (MILL).
template <class block>
void set_mill_max_feed(block& b, int32_t value) {
  if constexpr (requires { b.max_feed; }) b.max_feed[0] = value;
}

// The LATHE record's spindle distance and X and C starts.
template <class block>
void set_lathe_starts(block& b) {
  if constexpr (requires { b.spindle_distance; }) {
    b.spindle_distance = 3600;
    b.x_start = -25;
    b.c_start = 999999;
  }
}

std::vector<std::string> recorded;
FILE* drive_file = nullptr;
int16_t fail_after = -1;  // lines the recording writer takes before it fails, -1 never

// The writer a table save (kind 4) hands the listing to: one line into the drive file.
int16_t record_line(const char* text) {
  if (fail_after == 0) return -1;
  if (fail_after > 0) --fail_after;
  recorded.push_back(text);
  std::fprintf(drive_file, "%s\r\n", text);
  return 0;
}

void fill_queue() {
  reset_motion_queue();
  motion_block_rec& b = motion_queue[5];
  b.code = 1;
  b.kind[0] = 3;
  b.target[0] = -123456;
  b.kind[1] = 2;
  b.target[1] = 42;
  b.letter = 'M';
  b.value = 30;
  b.kind[3] = 4;
  b.target[3] = 90000;
  b.feed = 1500;
  b.length_2 = 7;
  b.centre_i = -1;
  b.centre_j = 2;
  b.radius = 3;
  b.cos = 1000;
  b.sin = -1000;
  set_mill_max_feed(b, 2);
  set_lathe_starts(b);
  b.flags = int16_t(0x8041);
  b.kind[5] = 1;
  b.target[5] = 55;
  b.kind[8] = 9;
  b.target[8] = -9;
  motion_queue[6].letter = 2;  // an arc: the class is not a letter
  motion_queue_write_index.store(7);
}

}  // namespace

TEST_F(MonitorListings, QueueListingToADriveFile) {
  fill_queue();
  set_setting(SETTING_SERIAL_NUMBER, 98765);
  temp_dir dir;
  const std::string path = dir.file("QUEUE.TXT");
  drive_file = std::fopen(path.c_str(), "wb");
  recorded.clear();
  fail_after = -1;
  ASSERT_EQ(write_block_queue_lines(record_line), 0);
  std::fclose(drive_file);
  ASSERT_EQ(recorded.size(), 4u + 120u);
  char first[80];
  std::snprintf(first, sizeof first, "(%s %.16s %.16s)", get_version_text(), build_stamp[0], build_stamp[1]);
  EXPECT_EQ(recorded[0], first);
  EXPECT_EQ(recorded[1], "(S/N 98765)");
  EXPECT_EQ(recorded[2], "IN QUE:  7");
  // The third piece: the MILL's maximum feed (times 60000), the LATHE's
  // spindle distance and X and C starts.
  EXPECT_EQ(recorded[3],
            std::string("inx OP_m   X_m       X_tg   Y_m       Y_tg   Z_m       Z_tg  M_fl      M_tg "
                        "  A_m      A_tg   B_m      B_tg     F_tg     T_tg     I_tg     J_tg       R_tg ") +
                (is_mill ? "       Cos        Sin       MaxF          FLG "
                         : "       Cos        Sin        SpD       XSta       CSta          FLG ") +
                "  C_m       C_tg   U_m       U_tg   W_m       W_tg   V_m       V_tg ");
  const std::string third = is_mill ? "     120000" : "       3600        -25     999999";
  EXPECT_EQ(recorded[4 + 5],
            "  5    1     3    -123456     2         42     0          0     M        30 "
            "    4     90000     0         0     1500        7       -1        2          3 "
            "      1000      -1000" + third + "         8041"
            "     1         55     0          0     0          0     9         -9");
  EXPECT_EQ(recorded[4 + 6].substr(0, 66), "  6    0     0          0     0          0     0          0     2 ");
  EXPECT_EQ(recorded[4 + 119].substr(0, 4), "119 ");
  // The drive file holds the same lines.
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string want;
  for (const auto& l : recorded) want += l + "\r\n";
  EXPECT_EQ(all.str(), want);
}

TEST_F(MonitorListings, FailingWriterEndsTheListing) {
  fill_queue();
  temp_dir dir;
  drive_file = std::fopen(dir.file("Q.TXT").c_str(), "wb");
  recorded.clear();
  fail_after = 10;
  EXPECT_EQ(write_block_queue_lines(record_line), -1);
  std::fclose(drive_file);
  EXPECT_EQ(recorded.size(), 10u);
  fail_after = -1;
}

TEST_F(MonitorListings, QueueListingOverTheLine) {
  fill_queue();
  send_block_queue_rs232();
  const std::string got = take();
  EXPECT_EQ(got.compare(0, 5, "\r\n%\r\n"), 0);
  EXPECT_EQ(got.substr(got.size() - 3), "%\r\n");
  int lines = 0;
  for (size_t at = got.find("\r\n"); at != std::string::npos; at = got.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 3 + 4 + 120);
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  // A send the operator ends with a key fails: "RS-232 ERROR".
  post_key(KRESET, 0);
  send_block_queue_rs232();
  EXPECT_STREQ(message_line_text, "RS-232 ERROR");
  take();
}

TEST_F(MonitorListings, BlockTraceOfTheBlockAtTheReadPosition) {
  fill_queue();
  motion_queue_read_index.store(5);
  write_block_trace();  // locked: nothing
  EXPECT_EQ(take(), "");
  unlock();
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  tick_count.store(10);
  write_block_trace();
  tick_count.store(13);
  write_block_trace();
  debug_display_mode = 0;
  motion_queue_read_index.store(0);  // the block executor's word: no reset puts it back
  const std::string block = "\r\nN\r\nPM1 MF77 MT30 FT1500\r\nIT-1 JT2 RT3 TT7\r\neob1\r\nQx3,Tx-123456\r\n"
                            "Qy2,Tx42\r\nQa4,Tx90000\r\n";
  EXPECT_EQ(take(), "/* time=200*/\r\n" + block + "/* time=60*/\r\n" + block);
}
