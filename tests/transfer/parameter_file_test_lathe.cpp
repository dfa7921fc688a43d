// The LATHE parameter file over a pseudo-terminal: its golden text (twelve
// axes, six lead-screw blocks, no rotary tables), the round trip of every
// slot and all six tables, the reader's answers to a MILL file, a missing
// N1000, N6257 and unknown numbers, and the send's refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/key_codes.h"
#include "executive/stored_tables.h"
#include "screen/status_bar.h"
#include "table_text_support.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"
#include "transfer/transfer_ops.h"

namespace {

std::vector<uint8_t> bytes_at(uint32_t offset, uint32_t size) {
  return std::vector<uint8_t>(bbu_image + offset, bbu_image + offset + size);
}

// Parameters, the X..B tables and the C table, as stored.
std::vector<uint8_t> stored_tables() {
  std::vector<uint8_t> v = bytes_at(bbu::parameters, bbu::parameter_count * 4);
  const auto xb = bytes_at(bbu::lead_screw_x, 3 * 256 + 2 * 512);
  const auto c = bytes_at(bbu::lead_screw_c, 512);
  v.insert(v.end(), xb.begin(), xb.end());
  v.insert(v.end(), c.begin(), c.end());
  return v;
}

void wipe_tables() {
  std::memset(bbu_image + bbu::parameters, 0, bbu::parameter_count * 4);
  std::memset(bbu_image + bbu::lead_screw_x, 0, 3 * 256 + 2 * 512);
  std::memset(bbu_image + bbu::lead_screw_c, 0, 512);
}

int count_lines(const std::string& text, size_t from, size_t to) {
  int n = 0;
  for (size_t at = text.find("\r\n", from); at != std::string::npos && at < to; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

}  // namespace

struct lathe_parameter_file : table_text_test {
  void fill() {
    for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, (s % 7 == 0) ? -s * 3 : s * 11);
    for (uint32_t i = 0; i < 3 * 256; ++i) bbu_image[bbu::lead_screw_x + i] = uint8_t(i * 5);
    for (uint32_t i = 0; i < 2 * 256; ++i) bbu_array<int16_t>(bbu::lead_screw_a)[i] = int16_t(i * 97 - 20000);
    for (uint32_t i = 0; i < 256; ++i) bbu_array<int16_t>(bbu::lead_screw_c)[i] = int16_t(i * 61 - 7000);
    renew_all_check_words();
  }
  std::string read_off() { return capture(send_parameters_rs232); }
  int16_t read_back(const std::string& text) {
    alarm_count = 0;
    return feed(text, [] { return read_parameter_file(DEST_RS232); });
  }
};

TEST_F(lathe_parameter_file, GoldenTextAndRoundTrip) {
  fill();
  const auto tables = stored_tables();
  const int16_t words[2] = {table_check_words[CHECK_PARAMETERS], table_check_words[CHECK_LEAD_SCREW]};
  const std::string text = read_off();
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  expect_golden("parameters.lathe.par", text);
  EXPECT_NE(text.find("(12 46 277 0)\r\n"), std::string::npos);
  const size_t axes = text.find("(AXES)\r\n"), common = text.find("(COMMON)\r\n"), n1000 = text.find("N1000 V");
  ASSERT_NE(axes, std::string::npos);
  EXPECT_EQ(count_lines(text, axes + 8, common), 552);
  EXPECT_EQ(count_lines(text, common + 10, n1000), 277);
  EXPECT_NE(text.find("(C LEAD SCREW COMP)\r\n"), std::string::npos);
  EXPECT_EQ(text.find("ROTARY"), std::string::npos);
  EXPECT_EQ(text.find("N7000"), std::string::npos);
  // The last line before the closing '%': the C table's 256th entry.
  EXPECT_NE(text.find("N6256 V" + std::to_string(255 * 61 - 7000) + "\r\n%\r\n"), std::string::npos);

  wipe_tables();
  table_check_words[CHECK_PARAMETERS] = table_check_words[CHECK_LEAD_SCREW] = 0;
  std::memset(alarm_history, 0, alarm_history_size * sizeof(int16_t));
  EXPECT_EQ(read_back(text), 0);
  EXPECT_EQ(stored_tables(), tables);
  EXPECT_EQ(table_check_words[CHECK_PARAMETERS], words[0]);
  EXPECT_EQ(table_check_words[CHECK_LEAD_SCREW], words[1]);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
  EXPECT_NE(std::find(alarm_history, alarm_history + alarm_history_size, HISTORY_PARAMETERS_LOADED_BY_RS232),
            alarm_history + alarm_history_size);
}

TEST_F(lathe_parameter_file, ReaderAnswersAwkwardFiles) {
  fill();
  const std::string text = read_off();
  const int16_t lead_word = table_check_words[CHECK_LEAD_SCREW];
  const std::string n1000 = "N1000 V" + std::to_string(lead_word) + "\r\n";
  auto without = [&](const std::string& line) {
    std::string t = text;
    const size_t at = t.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    return t.erase(at, line.size());
  };
  auto with_line = [&](const std::string& line) {
    std::string t = text;
    return t.insert(t.find("(AXES)\r\n") + 8, line);
  };
  // A MILL file: ten axes of slots, five lead-screw blocks and the rotary section.
  std::string mill = "\r\n%\r\n(PARAMETERS)\r\nN000 V1\r\n(AXES)\r\n";
  for (int n = 1; n <= 460; ++n) mill += "N" + std::to_string(n) + " V0\r\n";
  for (int n = 1001; n <= 5256; n += (n % 1000 == 256 ? 745 : 1)) mill += "N" + std::to_string(n) + " V0\r\n";
  mill += "N7000 V5\r\nN7001 V9\r\n%\r\n";
  struct row {
    const char* name;
    std::string text;
    int16_t result;
    std::vector<int16_t> alarms;
    int16_t lead_word_before;  // the stored lead-screw word the read starts from
  };
  const row rows[] = {
      {"the text as written", text, 0, {}, lead_word},
      {"a MILL file", mill, 0, {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_PARAMETER_CRC, ALARM_LEAD_SCREW_CRC}, lead_word},
      // Without N1000 the old word stays: right, wrong, or missing.
      {"no N1000, old word right", without(n1000), 0, {}, lead_word},
      {"no N1000, old word wrong", without(n1000), 0, {ALARM_LEAD_SCREW_CRC}, int16_t(lead_word + 1)},
      {"no N1000, old word 0", without(n1000), 0, {ALARM_LEAD_SCREW_CRC_MISSING}, 0},
      {"N6257 skipped", with_line("N6257 V5\r\n"), 0, {}, lead_word},
      {"N7000 and N7001 skipped", with_line("N7000 V3\r\nN7001 V5\r\n"), 0, {}, lead_word},
      {"N830: past the highest number, skipped", with_line("N830 V5\r\n"), 0, {}, lead_word},
      {"N-15", with_line("N-15 V1\r\n"), -1, {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_FILE_INVALID_N_CODE}, lead_word},
  };
  for (const row& r : rows) {
    fill();
    const auto tables = stored_tables();
    table_check_words[CHECK_LEAD_SCREW] = r.lead_word_before;
    EXPECT_EQ(read_back(r.text), r.result) << r.name;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.name;
    if (r.text != mill) {
      EXPECT_EQ(stored_tables(), tables) << r.name;
    }
  }
}

// Every number up to the lathe's highest (829) has its slot; a number within
// the highest that the table does not know marks the text bad (402) and
// stores nothing: shown with the highest raised past the table.
TEST_F(lathe_parameter_file, UnknownNumberStoresNothing) {
  ASSERT_EQ(highest_parameter_number, 829);
  for (int16_t n = 1; n <= 829; ++n) EXPECT_GE(parameter_slot(n), 0) << n;
  fill();
  const auto tables = stored_tables();
  highest_parameter_number = 900;
  EXPECT_EQ(read_back("\r\n%\r\nN000 V1\r\nN830 V4321\r\n%\r\n"), 0);
  highest_parameter_number = 829;
  EXPECT_EQ(stored_tables(), tables);
  EXPECT_EQ(transfer_alarms().front(), ALARM_POSSIBLY_CORRUPTED_FILE);
  EXPECT_EQ(read_back("\r\n%\r\nN000 V1\r\nN829 V4321\r\n%\r\n"), 0);
  EXPECT_EQ(get_parameter(parameter_slot(829)), 4321);
}

// A send the operator ends with a key fails with "RS-232 ERROR".
TEST_F(lathe_parameter_file, RefusedSendShowsTheError) {
  fill();
  post_key(KRESET, 0);
  read_off();
  EXPECT_STREQ(message_line_text, "RS-232 ERROR");
}
