// The table texts over a pseudo-terminal: each writer's text read off the
// line, kept as a golden text, and fed back to its reader, after which the
// table and its check word are what they were; and the readers' answers to
// the awkward lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_management.h"
#include "pages/settings_table.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "table_text_support.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

std::vector<uint8_t> bytes_at(uint32_t offset, uint32_t size) {
  return std::vector<uint8_t>(bbu_image + offset, bbu_image + offset + size);
}
void zero_at(uint32_t offset, uint32_t size) { std::memset(bbu_image + offset, 0, size); }

// A framed text as the control's writers send it (CR LF).
std::string framed(std::initializer_list<const char*> lines) {
  std::string t = "\r\n%\r\n";
  for (const char* l : lines) t += std::string(l) + "\r\n";
  return t + "%\r\n";
}

}  // namespace

struct table_texts : table_text_test {};

// --- parameter file ---

struct parameter_file : table_texts {
  void fill() {
    for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, (s % 7 == 0) ? -s * 3 : s * 11);
    for (uint32_t i = 0; i < 3 * 256; ++i) bbu_image[bbu::lead_screw_x + i] = uint8_t(i * 5);
    for (uint32_t i = 0; i < 2 * 256; ++i) bbu_array<int16_t>(bbu::lead_screw_a)[i] = int16_t(i * 97 - 20000);
    for (int16_t i = 0; i < rotary_table_models * rotary_table_values; ++i) rotary_tables[i] = i * 1001 - 5;
    renew_all_check_words();
  }
  static constexpr uint32_t span = bbu::lead_screw_tables_end - bbu::rotary_tables;
};

TEST_F(parameter_file, RoundTripRestoresTablesAndCheckWords) {
  fill();
  const auto params = bytes_at(bbu::parameters, bbu::parameter_count * 4);
  const auto tables = bytes_at(bbu::rotary_tables, span);
  const int16_t words[3] = {table_check_words[CHECK_PARAMETERS], table_check_words[CHECK_LEAD_SCREW],
                            table_check_words[CHECK_ROTARY]};
  const std::string text = capture(send_parameters_rs232);
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  expect_golden(is_mill ? "parameters.mill.par" : "parameters.lathe.par", text);
  zero_at(bbu::parameters, bbu::parameter_count * 4);
  zero_at(bbu::rotary_tables, span);
  table_check_words[CHECK_PARAMETERS] = table_check_words[CHECK_LEAD_SCREW] = table_check_words[CHECK_ROTARY] = 0;
  alarm_count = 0;
  EXPECT_EQ(feed(text, [] { return read_parameter_file(DEST_RS232); }), 0);
  EXPECT_EQ(bytes_at(bbu::parameters, bbu::parameter_count * 4), params);
  EXPECT_EQ(bytes_at(bbu::rotary_tables, span), tables);
  EXPECT_EQ(table_check_words[CHECK_PARAMETERS], words[0]);
  EXPECT_EQ(table_check_words[CHECK_LEAD_SCREW], words[1]);
  EXPECT_EQ(table_check_words[CHECK_ROTARY], words[2]);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

TEST_F(parameter_file, ReaderAnswersAwkwardFiles) {
  fill();
  const std::string text = capture(send_parameters_rs232);
  const int16_t checksum = table_check_words[CHECK_PARAMETERS];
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
  struct row {
    const char* name;
    std::string text;
    int16_t result;
    std::vector<int16_t> alarms;
  };
  const row rows[] = {
      // every value loads, the check word is recomputed
      {"no N000", without("N000 V" + std::to_string(checksum) + "\r\n"), 0, {ALARM_PARAMETER_CRC_MISSING}},
      {"an axis line missing", without("N015 V11\r\n"), 0, {ALARM_POSSIBLY_CORRUPTED_FILE}},
      // a six-character number stops the load (the counts then fall short too)
      {"N000015", with_line("N000015 V5\r\n"), -1, {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_FILE_INVALID_N_CODE}},
      // mends: N65536 is refused instead of landing on N000, N7100 names no rotary value
      {"N65536", with_line("N65536 V999\r\n"), -1, {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_FILE_INVALID_N_CODE}},
      {"N-15", with_line("N-15 V1\r\n"), -1, {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_FILE_INVALID_N_CODE}},
      {"V beyond 32 bits", with_line("N015 V4294967307\r\n"), -1,
       {ALARM_POSSIBLY_CORRUPTED_FILE, ALARM_FILE_INVALID_V_CODE}},
      {"N7100", with_line("N7100 V77\r\n"), 0, {ALARM_POSSIBLY_CORRUPTED_FILE}},
  };
  for (const row& r : rows) {
    fill();
    alarm_count = 0;
    EXPECT_EQ(feed(r.text, [] { return read_parameter_file(DEST_RS232); }), r.result) << r.name;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.name;
    EXPECT_EQ(table_check_words[CHECK_PARAMETERS], r.result == 0 ? int16_t(parameter_checksum()) : checksum)
        << r.name;
    EXPECT_EQ(rotary_tables[45], 45 * 1001 - 5) << r.name;  // N7046
  }
  // N07 is parameter 7.
  fill();
  alarm_count = 0;
  EXPECT_EQ(feed(framed({"N07 V4321"}), [] { return read_parameter_file(DEST_RS232); }), 0);
  EXPECT_EQ(get_parameter(parameter_slot(7)), 4321);
}

TEST(parameter_words, NumberAndValueWords) {
  const struct { const char* line; int16_t number; } numbers[] = {
      {"N07 V1", 7}, {"N0 V1", 0}, {"N32767 V1", 32767}, {"N32768 V1", -409}, {"N000007 V1", -409},
      {"N V1", -409}, {"N1-2 V1", -409}, {"(COMMENT)", -1}, {"X1 V2", -409},
  };
  for (const auto& r : numbers) EXPECT_EQ(parse_number_word(r.line), r.number) << r.line;
  const struct { const char* line; int32_t value; int16_t error; } values[] = {
      {"N1 V-5\n", -5, 0}, {"N1 V2147483647", 2147483647, 0}, {"N1 V-2147483648", INT32_MIN, 0},
      {"N1 V2147483648", 0, -410}, {"N1 V", 0, -410}, {"N1 V5 ", 0, -410}, {"N1\n V5", 0, -410},
      {"N1 V1-1", 0, -410},
  };
  for (const auto& r : values) {
    int16_t error = 0;
    EXPECT_EQ(parse_value_word(r.line, &error), r.value) << r.line;
    EXPECT_EQ(error, r.error) << r.line;
  }
  const struct { int16_t number, table; } rotaries[] = {
      {7000, -1}, {7001, 1}, {7046, 1}, {7047, -1}, {7100, -1}, {7101, 2}, {9246, 23}, {9247, -1},
  };
  for (const auto& r : rotaries) EXPECT_EQ(rotary_table_of_number(r.number), r.table) << r.number;
}

// --- settings file ---

struct settings_file : table_texts {
  void fill() {
    for (int16_t s = 1; s <= setting_count; ++s) {
      const int32_t limit = setting_limits[size_t(s - 1)];
      set_setting(s, limit > 1 ? (s * 37) % limit : 0);
    }
    set_setting(SETTING_EOB_PATTERN, 0);
    set_setting(SETTING_SYNCHRONIZATION, 0);
    set_setting(SETTING_LEADER_TO_PUNCH, 0);
    table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  }
};

TEST_F(settings_file, RoundTripWithEachEndOfBlock) {
  for (int32_t eob : {0, 3}) {
    fill();
    setting(SETTING_EOB_PATTERN, eob);
    const auto before = bytes_at(bbu::settings, 800);
    const int16_t word = table_check_words[CHECK_SETTINGS];
    const std::string text = capture([] { return send_settings(DEST_RS232); });
    if (eob == 0) expect_golden("settings.set", text);
    EXPECT_NE(text.find(eob == 3 ? "\rN001 V" : "\r\nN001 V"), std::string::npos);
    for (int16_t s = 1; s <= setting_count; ++s)
      if (s != SETTING_EOB_PATTERN && s != SETTING_PARAMETER_LOCK && s != SETTING_SERIAL_NUMBER &&
          s != SETTING_PIVOT_LENGTH)
        set_setting(s, 0);
    alarm_count = 0;
    EXPECT_EQ(feed(text, [] { return receive_settings(DEST_RS232); }), 0);
    EXPECT_EQ(bytes_at(bbu::settings, 800), before) << eob;
    EXPECT_EQ(table_check_words[CHECK_SETTINGS], word) << eob;
    EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{}) << eob;
  }
}

TEST_F(settings_file, ReaderAnswersAwkwardLines) {
  const struct {
    const char* line;
    int16_t setting;
    int32_t value;  // expected afterwards
    std::vector<int16_t> alarms;
  } rows[] = {
      {"N007 V1", SETTING_PARAMETER_LOCK, 0, {}},           // never loaded
      {"N026 V5", SETTING_SERIAL_NUMBER, 0, {}},            // never loaded
      {"N201 V1", 0, 0, {ALARM_RS232_NUMBER_RANGE}},        // while the number is scanned
      {"N009 V1", SETTING_DIMENSIONING, 1, {}},
      {"N009 V-1", SETTING_DIMENSIONING, -1, {}},
      {"N009 V--1", SETTING_DIMENSIONING, 0, {ALARM_FILE_INVALID_V_CODE}},
      {"N0-9 V1", SETTING_DIMENSIONING, 0, {ALARM_FILE_INVALID_N_CODE}},
      {"N009 V7", SETTING_DIMENSIONING, 0, {ALARM_FILE_INVALID_V_CODE}},  // above the setting's range
      {"N009 V1000000", SETTING_DIMENSIONING, 0, {ALARM_RS232_NUMBER_RANGE}},
      {"9 V1", SETTING_DIMENSIONING, 0, {ALARM_RS232_MISSING_CODE}},
      {"N009 Q1", SETTING_DIMENSIONING, 0, {ALARM_RS232_INVALID_CODE}},
  };
  for (const auto& r : rows) {
    for (int16_t s = 1; s <= setting_count; ++s) set_setting(s, 0);
    alarm_count = 0;
    EXPECT_EQ(feed(framed({r.line}), [] { return receive_settings(DEST_RS232); }), 0);
    if (r.setting) EXPECT_EQ(get_setting(r.setting), r.value) << r.line;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.line;
    EXPECT_EQ(table_check_words[CHECK_SETTINGS], int16_t(settings_checksum())) << r.line;
  }
}

// --- macro variables ---

TEST_F(table_texts, MacroVariablesRoundTripAfterSixDecimals) {
  for (uint32_t i = 0; i < bbu::macro_common_var_words; ++i) macro_common_vars[i] = 0.0f;
  macro_common_vars[0] = 1.5f;        // #100
  macro_common_vars[1] = -2.0f;       // #101
  macro_common_vars[100] = 1.0f / 3;  // #500
  macro_common_vars[499] = 2000000;   // #999
  macro_common_vars[510] = 7.0f;      // a word behind the variables
  const std::string text = capture(send_macro_variables_rs232);
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  expect_golden("macro_variables.var", text);
  EXPECT_NE(text.find("N100 V1.500000\r\n"), std::string::npos);
  EXPECT_NE(text.find("N999 V2000000.000000\r\n"), std::string::npos);
  for (int16_t i = 0; i < 500; ++i) macro_common_vars[i] = 9.0f;
  alarm_count = 0;
  EXPECT_EQ(feed(text, [] { return receive_macro_variables(DEST_RS232); }), 0);
  EXPECT_EQ(macro_common_vars[0], 1.5f);
  EXPECT_EQ(macro_common_vars[1], -2.0f);
  EXPECT_EQ(macro_common_vars[100], 0.333333f);  // what "%f" carries of 1/3
  EXPECT_EQ(macro_common_vars[499], 2000000.0f);
  EXPECT_EQ(macro_common_vars[2], 0.0f);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
  // A value changed without its check line raises 265 after the values are stored.
  std::string changed = text;
  changed.replace(changed.find("N100 V1.500000"), 14, "N100 V1.250000");
  alarm_count = 0;
  feed(changed, [] { return receive_macro_variables(DEST_RS232); });
  EXPECT_EQ(macro_common_vars[0], 1.25f);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{ALARM_MACRO_VARIABLE_FILE_CRC});
}

TEST_F(table_texts, MacroVariableReaderAnswersAwkwardLines) {
  const struct {
    const char* line;
    int16_t index;
    float value;
    std::vector<int16_t> alarms;
  } rows[] = {
      {"N100 V1.500000", 0, 1.5f, {}},
      {"N100 V-2", 0, -2.0f, {}},
      {"N700 V1.0", 0, 0.0f, {ALARM_FILE_INVALID_N_CODE}},
      {"N 100 V1.0", 0, 0.0f, {ALARM_RS232_MISSING_CODE}},
      {"N100 V1.0.0", 0, 0.0f, {ALARM_FILE_INVALID_V_CODE}},
      {"N100 V--1", 0, 0.0f, {ALARM_FILE_INVALID_V_CODE}},
      {"N1-00 V1", 0, 0.0f, {ALARM_FILE_INVALID_N_CODE}},
      {"N100 V1?", 0, 0.0f, {ALARM_RS232_INVALID_CODE}},
      {"N800 V123456789.5", 300, 123456789.5f, {}},
      {"N800 V1.0 (COMMENT)", 300, 0.0f, {}},  // '(' ends the line before its end stores it
  };
  for (const auto& r : rows) {
    for (int16_t i = 0; i < 500; ++i) macro_common_vars[i] = 0.0f;
    alarm_count = 0;
    feed(framed({r.line}), [] { return receive_macro_variables(DEST_RS232); });
    EXPECT_EQ(macro_common_vars[r.index], r.value) << r.line;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.line;
  }
}
