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
#include "pages/factory_parameters.h"
#include "pages/settings_table.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "table_text_support.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"
#include "transfer/transfer_ops.h"

namespace {

// Copies a range of the battery-backed image by value, so a test can keep the bytes it had before
// a wipe and compare them after the load. offset counts bytes from the start of bbu_image and size
// is in bytes too; neither is checked against the image, so callers pass the bbu:: layout
// constants.
std::vector<uint8_t> bytes_at(uint32_t offset, uint32_t size) {
  return std::vector<uint8_t>(bbu_image + offset, bbu_image + offset + size);
}
// Clears a table behind the control's back: the check word is left as it was. The round trips use
// it between send and receive so that the bytes found afterwards must have come from the text.
void zero_at(uint32_t offset, uint32_t size) { std::memset(bbu_image + offset, 0, size); }

// A framed text as the control's writers send it (CR LF).
std::string framed(std::initializer_list<const char*> lines) {
  // The first and the last percent line enclose the data, with a line end before the opening one.
  // framed({"N07 V4321"}) gives CR LF, %, CR LF, N07 V4321, CR LF, %, CR LF.
  std::string t = "\r\n%\r\n";
  for (const char* l : lines) t += std::string(l) + "\r\n";
  return t + "%\r\n";
}

}  // namespace

// Adds nothing to the serial fixture. It names the suite for tests that need no fill of their own,
// and the table fixtures below derive from it.
struct table_texts : table_text_test {};

// --- parameter file ---

struct parameter_file : table_texts {
  // Gives the tables a repeatable pattern with positive and negative values: slot 1 holds 11, slot
  // 7 holds -21. The awkward-file rows depend on these formulas, since they look for the literal
  // line "N015 V11", and 11 is the value of slot 1 alone. Changing a factor here means changing
  // those lines and the golden text.
  void fill() {
    for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, (s % 7 == 0) ? -s * 3 : s * 11);
    // The cast wraps at 256 (i = 52 gives 260, stored as 4), and because 5 and 256 share no
    // factor, a run of 256 entries takes on every byte value, including those that are negative as
    // signed bytes.
    for (uint32_t i = 0; i < 3 * 256; ++i) bbu_image[bbu::lead_screw_x + i] = uint8_t(i * 5);
    // Runs from -20000 at i = 0 to 511 * 97 - 20000 = 29567, so both signs appear and the result
    // stays inside 16 bits. For small i the unsigned subtraction wraps, and the cast brings the
    // negative number back.
    for (uint32_t i = 0; i < 2 * 256; ++i) bbu_array<int16_t>(bbu::lead_screw_a)[i] = int16_t(i * 97 - 20000);
    for (int16_t i = 0; i < rotary_table_models * rotary_table_values; ++i) rotary_tables[i] = i * 1001 - 5;
    // Has to come last: the check words are computed over the values stored above, and the tests
    // take them as the expected words.
    renew_all_check_words();
  }
  // One byte range from the start of the rotary tables to the end of the lead screw tables, so a
  // single copy or wipe covers both. It relies on the rotary tables coming first in the layout.
  static constexpr uint32_t span = bbu::lead_screw_tables_end - bbu::rotary_tables;
};

TEST_F(parameter_file, RoundTripRestoresTablesAndCheckWords) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's file with rotary tables (parameter_file_test_lathe)";
  fill();
  const auto params = bytes_at(bbu::parameters, bbu::parameter_count * 4);
  const auto tables = bytes_at(bbu::rotary_tables, span);
  const int16_t words[3] = {table_check_words[CHECK_PARAMETERS], table_check_words[CHECK_LEAD_SCREW],
                            table_check_words[CHECK_ROTARY]};
  const std::string text = capture(send_parameters_rs232);
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  expect_golden(is_mill ? "parameters.mill.par" : "parameters.lathe.par", text);
  // Tables and check words are cleared together. If the words were left standing, the comparisons
  // at the end would pass even when the reader had not set them.
  zero_at(bbu::parameters, bbu::parameter_count * 4);
  zero_at(bbu::rotary_tables, span);
  table_check_words[CHECK_PARAMETERS] = table_check_words[CHECK_LEAD_SCREW] = table_check_words[CHECK_ROTARY] = 0;
  // Empties the active alarm list: transfer_alarms() looks at the first alarm_count entries of
  // alarm_list, so alarms from the filling or the sending would otherwise be counted against the
  // reader.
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
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's file with rotary tables (parameter_file_test_lathe)";
  fill();
  const std::string text = capture(send_parameters_rs232);
  // The word that belongs to the filled table. It is both the value in the N000 line of the text
  // and what must still stand after a load that stops with -1.
  const int16_t checksum = table_check_words[CHECK_PARAMETERS];
  // Returns the good text with one line taken out. The EXPECT does not leave the lambda, but erase
  // at npos throws std::out_of_range, so a line that is not in the text ends the test here. The
  // lambda returns a copy, although erase itself returns a reference to the local string.
  auto without = [&](const std::string& line) {
    std::string t = text;
    const size_t at = t.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    return t.erase(at, line.size());
  };
  // Puts an extra line first in the axes section; 8 is the length of "(AXES)" plus CR LF. The text
  // must contain that header, as the result of find is used without a test.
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
  // Each row differs from a good file by one line, so the alarms can be put down to that line.
  // 4294967307 is 2^32 + 11: cut to 32 bits it would be 11, exactly the value N015 already has,
  // and the mistake would not show in the table. The alarms are compared as a vector, so their
  // order in the active list counts as well.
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
    // The row before may have loaded part of its file or renewed the word. Filling again restores
    // the very values the text was made from, which is what lets one captured text serve every
    // row.
    fill();
    alarm_count = 0;
    EXPECT_EQ(feed(r.text, [] { return read_parameter_file(DEST_RS232); }), r.result) << r.name;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.name;
    // A load that runs to its end renews the check word, even when it raised an alarm; one that
    // stops with -1 leaves the word from fill().
    EXPECT_EQ(table_check_words[CHECK_PARAMETERS], r.result == 0 ? int16_t(parameter_checksum()) : checksum)
        << r.name;
    // fill() put 45 * 1001 - 5 = 45040 here, in the last entry of the first rotary table, and none
    // of the rows may disturb it.
    EXPECT_EQ(rotary_tables[45], 45 * 1001 - 5) << r.name;  // N7046
  }
  // N07 is parameter 7.
  fill();
  alarm_count = 0;
  // A file of a single line still returns 0. The alarms such a short file may raise are not looked
  // at here; the point is that the parameter is found by its number and not by its slot.
  EXPECT_EQ(feed(framed({"N07 V4321"}), [] { return read_parameter_file(DEST_RS232); }), 0);
  EXPECT_EQ(get_parameter(parameter_slot(7)), 4321);
}

TEST(parameter_words, NumberAndValueWords) {
  // -409 stands for a refused number and -1 for a comment line that has none. The length counts as
  // well as the value: N32767 is the largest number taken, while N000007 is refused for its six
  // digits although it means 7.
  const struct { const char* line; int16_t number; } numbers[] = {
      {"N07 V1", 7}, {"N0 V1", 0}, {"N32767 V1", 32767}, {"N32768 V1", -409}, {"N000007 V1", -409},
      {"N V1", -409}, {"N1-2 V1", -409}, {"(COMMENT)", -1}, {"X1 V2", -409},
  };
  for (const auto& r : numbers) EXPECT_EQ(parse_number_word(r.line), r.number) << r.line;
  // A refused value gives 0 together with -410. The range is symmetric, so -2147483648 is refused
  // although an int32 could hold it. A newline right after the digits ends the value, but a blank
  // there is an error, and a V beyond the newline is not found.
  const struct { const char* line; int32_t value; int16_t error; } values[] = {
      {"N1 V-5\n", -5, 0}, {"N1 V2147483647", 2147483647, 0}, {"N1 V-2147483647", -2147483647, 0}, {"N1 V-2147483648", 0, -410},
      {"N1 V2147483648", 0, -410}, {"N1 V", 0, -410}, {"N1 V5 ", 0, -410}, {"N1\n V5", 0, -410},
      {"N1 V1-1", 0, -410},
  };
  for (const auto& r : values) {
    int16_t error = 0;
    EXPECT_EQ(parse_value_word(r.line, &error), r.value) << r.line;
    EXPECT_EQ(error, r.error) << r.line;
  }
  // Table t owns the 46 numbers from 7001 + 100 * (t - 1) on. Table 23 therefore starts at 9201
  // and ends at 9246; the numbers between two tables, such as 7047 to 7100, belong to none.
  const struct { int16_t number, table; } rotaries[] = {
      {7000, -1}, {7001, 1}, {7046, 1}, {7047, -1}, {7100, -1}, {7101, 2}, {9246, 23}, {9247, -1},
  };
  for (const auto& r : rotaries) EXPECT_EQ(rotary_table_of_number(r.number), r.table) << r.number;
}

// --- settings file ---

struct settings_file : table_texts {
  // Keeps every value inside its setting's range, because the reader refuses a value above it and
  // the round trip would then lose it. The remainder runs from 0 to limit - 1, and a limit of 1 or
  // less gives 0. Settings count from 1 but setting_limits from 0, hence s - 1.
  void fill() {
    for (int16_t s = 1; s <= setting_count; ++s) {
      const int32_t limit = setting_limits[size_t(s - 1)];
      set_setting(s, limit > 1 ? (s * 37) % limit : 0);
    }
    // These three are set back after the loop gave them a value from the formula, and before the
    // checksum, which has to cover the final values. The round trip then chooses the end-of-block
    // pattern itself.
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
    // The LATHE's own kinds (34 a letter, 113 a whole number) fill other values.
    if (eob == 0) expect_golden(is_mill ? "settings.set" : "settings_lathe.set", text);
    // Pattern 0 ends a line with CR LF and pattern 3 with CR alone. The two searches cannot be
    // mistaken for each other: in a CR LF text a line feed stands between the CR and N001, so
    // "\rN001 V" is not found there.
    EXPECT_NE(text.find(eob == 3 ? "\rN001 V" : "\r\nN001 V"), std::string::npos);
    // Wipes what the text can bring back. The parameter lock and the serial number are never
    // loaded from a file, so clearing them could make the byte comparison below fail, and the
    // end-of-block pattern has to stay as it was when the text was sent.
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

// A settings file the control writes from its factory values loads back
// without an alarm: every factory value lies within its setting's limit.
TEST_F(settings_file, FactoryValuesLoadBack) {
  for (int16_t model : {int16_t(1), int16_t(11), int16_t(20)}) {
    set_factory_parameters(model);
    table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
    const auto before = bytes_at(bbu::settings, 800);
    const std::string text = capture([] { return send_settings(DEST_RS232); });
    alarm_count = 0;
    // The settings are not wiped before this load, so a skipped line would leave the right value
    // in place. It is the empty alarm list that shows no factory value was refused.
    EXPECT_EQ(feed(text, [] { return receive_settings(DEST_RS232); }), 0) << model;
    EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{}) << model;
    EXPECT_EQ(bytes_at(bbu::settings, 800), before) << model;
  }
}

TEST_F(settings_file, ReaderAnswersAwkwardLines) {
  // A refused line leaves its setting at 0 and the load still returns 0, so the alarm is the one
  // sign of it. V7 and V1000000 are both too large for setting 9 but raise different alarms: the
  // first breaks the setting's own range, the second the range of a number in the text. V-1 is
  // accepted.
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
    if (r.setting) {
      EXPECT_EQ(get_setting(r.setting), r.value) << r.line;
    }
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.line;
    EXPECT_EQ(table_check_words[CHECK_SETTINGS], int16_t(settings_checksum())) << r.line;
  }
}

// --- macro variables ---

TEST_F(table_texts, MacroVariablesRoundTripAfterSixDecimals) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's text carries its device variables too (lathe_data_files_test_lathe)";
  for (uint32_t i = 0; i < bbu::macro_common_var_words; ++i) macro_common_vars[i] = 0.0f;
  // The variables are packed without gaps: #100 to #199 take words 0 to 99, #500 to #699 words 100
  // to 299, and #800 to #999 words 300 to 499. So #999 is 300 + 199 = 499, and N700 in the next
  // test names no variable.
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
  // Nine instead of zero, so that variables whose value is 0, such as word 2, also have to come
  // from the text. The loop stops at the 500 variables and leaves the words behind them alone.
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
  // Both strings are 14 characters long, so the rest of the text stays in place and its check line
  // still belongs to the old value.
  changed.replace(changed.find("N100 V1.500000"), 14, "N100 V1.250000");
  alarm_count = 0;
  feed(changed, [] { return receive_macro_variables(DEST_RS232); });
  EXPECT_EQ(macro_common_vars[0], 1.25f);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{ALARM_MACRO_VARIABLE_FILE_CRC});
}

TEST_F(table_texts, MacroVariableReaderAnswersAwkwardLines) {
  // These texts carry no check line, and the good rows show that this alone raises no alarm here,
  // unlike a parameter file without N000. 123456789.5 has no exact float: the expected literal and
  // the stored value both become 123456792, which is why they can be compared for equality.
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

// --- offsets ---

struct offsets_text : table_texts {
  void SetUp() override {
    table_texts::SetUp();
    setting(SETTING_LOAD_POCKET_TABLES, 1);
  }
  // Sets the parameters that decide which sections the offsets text has. Parameter 57 is written
  // whole, so any other bit in it is cleared. Changer type 0 stands for a machine without pocket
  // rows.
  static void machine(int16_t tools, bool spigot, int16_t changer) {
    set_par<PAR_NUMBER_OF_TOOLS>(tools);
    set_par<PAR_TOOL_CHANGER_TYPE>(changer);
    set_par<57>(spigot ? CS1_COOLANT_SPIGOT : 0);
  }
  // Values differ between neighbours and change sign, so a swapped column or a lost minus shows:
  // tool index 3 in column 1 holds -(393 + 7) = -400. The pocket table uses 2p modulo 201, which
  // gives 200 different tool numbers (p = 101 gives 1), and the flags go through six letters, the
  // blank among them. The check word is renewed last, over the finished tables.
  static void fill() {
    for (int16_t c = 0; c < 4; ++c)
      for (int16_t t = 0; t < 200; ++t) tool_offset_table[c][t] = (t * 131 + c * 7) * (t % 3 == 0 ? -1 : 1);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < 5; ++a) work_offset_table[r][a] = (r * 5 + a) * 1237 * ((r + a) % 2 ? -1 : 1);
    for (int16_t t = 0; t < 200; ++t) coolant_positions[t] = int16_t(t % 34), tool_flutes[t] = int16_t(1 + t % 10);
    for (int16_t p = 0; p < 200; ++p) pocket_tool_table[p] = int16_t(p * 2 % 201), pocket_flags[p] = "-lLhH "[p % 6];
    for (int16_t a = 0; a < 5; ++a) g92_offset[a] = a * -2500;
    renew_offset_check_word();
  }
  struct snapshot {
    std::vector<uint8_t> offsets, pockets;
    std::vector<int32_t> g92;
    int16_t word;
    bool operator==(const snapshot&) const = default;
  };
  // Copies tools + 1 pockets, since pocket 0 is the spindle and the numbered pockets follow.
  // Entries beyond that are left out because the text does not bring them back after a wipe. Tools
  // are two bytes each, flags one byte, and both go into one vector.
  static snapshot take(int16_t tools) {
    return {bytes_at(bbu::tool_offsets, 4 * 800), [&] {
              auto v = bytes_at(bbu::pocket_tool_table, uint32_t(2 * (tools + 1)));
              auto f = bytes_at(bbu::pocket_flags, uint32_t(tools + 1));
              v.insert(v.end(), f.begin(), f.end());
              return v;
            }(),
            std::vector<int32_t>(g92_offset, g92_offset + 5), table_check_words[CHECK_OFFSETS]};
  }
  // Zeroes what the text carries: the numbered form has no flutes and no G92
  // row, the spigot positions only with COOLANT SPIGOT, the pockets only on a
  // pocket changer.
  static void wipe(bool table_form = true, bool spigot = true, bool pockets = true) {
    zero_at(bbu::tool_offsets, 4 * 800);
    zero_at(bbu::work_offsets, 106 * 5 * 4);
    // What the text does not carry must stay unwiped: the snapshot comparison expects the old
    // values, and nothing in the load would restore them.
    if (table_form || spigot) zero_at(bbu::coolant_positions, 400);
    if (table_form) zero_at(bbu::tool_flutes, 400), std::fill(g92_offset, g92_offset + 5, 0);
    if (pockets) zero_at(bbu::pocket_tool_table, bbu::pocket_tables_end - bbu::pocket_tool_table);
  }
};

TEST_F(offsets_text, RoundTripsInBothForms) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's layout: 200 tools of five columns, rows of five axes";
  // Covers both forms, inch and metric, radius and diameter, with and without pockets. The row of
  // 199 tools has no golden text and is checked by its round trip alone; with its 199 + 1 pockets
  // it uses the full 200 entries of the pocket arrays.
  const struct {
    const char* golden;
    int32_t form, dimensioning, diameter;
    int16_t tools;
    bool spigot;
    int16_t changer;
  } rows[] = {
      {"offsets_table_inch.ofs", 1, 0, 0, 20, false, 0},
      {"offsets_table_mm_pockets.ofs", 1, 1, 1, 40, true, 6},
      {"offsets_numbered_96.ofs", 0, 0, 0, 96, false, 5},
      {"offsets_numbered_120_spigot.ofs", 0, 0, 0, 120, true, 8},
      {nullptr, 0, 0, 0, 199, true, 10},
  };
  for (const auto& r : rows) {
    machine(r.tools, r.spigot, r.changer);
    setting(SETTING_OFFSET_FORMAT_TYPE, r.form);
    setting(SETTING_DIMENSIONING, r.dimensioning);
    setting(SETTING_TOOL_OFFSET_MEASURE, r.diameter);
    fill();
    const snapshot before = take(r.tools);
    const std::string text = capture(send_offsets_rs232);
    EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
    if (r.golden) expect_golden(r.golden, text);
    wipe(r.form == 1, r.spigot, r.changer != 0);
    alarm_count = 0;
    EXPECT_EQ(feed(text, [] { return receive_offsets(DEST_RS232); }), 0);
    const snapshot after = take(r.tools);
    EXPECT_EQ(after.offsets, before.offsets) << r.tools << " tools, form " << r.form;
    if (r.changer) {
      EXPECT_EQ(after.pockets, before.pockets) << r.tools << " tools, form " << r.form;
    }
    // Holds for both forms in different ways: the table form has to bring the wiped G92 row back,
    // while the numbered form was not wiped and must leave it untouched.
    EXPECT_EQ(after.g92, before.g92) << r.tools << " tools, form " << r.form;
    EXPECT_EQ(after.word, before.word) << r.tools << " tools, form " << r.form;
    if (r.form == 1 || r.spigot) {
      for (int16_t t = 0; t < 200; ++t) EXPECT_EQ(coolant_positions[t], t % 34) << t;
    }
    if (r.changer) {
      EXPECT_EQ(tool_in_spindle.load(), pocket_tool_table[0]);
    }
    EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{}) << r.tools;
  }
}

TEST_F(offsets_text, TableFormWritesNegatedWorkOffsets) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's layout: 200 tools of five columns, rows of five axes";
  machine(20, false, 0);
  setting(SETTING_OFFSET_FORMAT_TYPE, 1);
  wipe();
  // Stored in ten-thousandths of an inch, so 12345 is 1.2345 and appears in the text as X-1.2345.
  // The reader turns the sign round again. Clearing this one cell before the load proves that the
  // number came back from the text with its sign restored.
  work_offset_table[1][0] = 12345;  // G54 X
  renew_offset_check_word();
  const std::string text = capture(send_offsets_rs232);
  EXPECT_NE(text.find("G54     X-1.2345  Y0.0000  Z0.0000  A0.000  B0.000  \r\n"), std::string::npos);
  work_offset_table[1][0] = 0;
  feed(text, [] { return receive_offsets(DEST_RS232); });
  EXPECT_EQ(work_offset_table[1][0], 12345);
}

TEST_F(offsets_text, ReaderAnswersAwkwardLines) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's layout: 200 tools of five columns, rows of five axes";
  machine(20, false, 5);
  const char* const inch = "(DIMENSIONING= INCH)";
  // L1.5 is stored as 15000, whereas N0001 V777 stores 777 unscaled. A stopped read keeps the
  // lines before the conflict, so the length stays 15000 and L2.5 is not reached. A line that
  // fails itself stores nothing: in "H01 L1.5 R0.5" the length stays 0 although it stands before
  // the conflicting R. T22 is out of range because the machine has 20 tools.
  const struct {
    std::vector<const char*> lines;
    int32_t dimensioning, diameter, pockets;
    int16_t result;
    const char* message;
    std::vector<int16_t> alarms;
    int32_t tool1_length;  // tool 1's length geometry afterwards
  } rows[] = {
      {{"H01 L1.5"}, 0, 0, 1, 0, "SERIAL RCV DONE", {}, 15000},
      {{"H01 L1.5", "(DIMENSIONING= MM)", "H01 L2.5"}, 0, 0, 1, -1, "INCH/MM CONFLICT", {}, 15000},
      {{inch, "H01 L1.5", "H01 D0.5"}, 0, 0, 1, -1, "RAD/DIA CONFLICT", {}, 15000},
      {{"H01 L1.5 R0.5"}, 0, 1, 1, -1, "RAD/DIA CONFLICT", {}, 0},
      {{"H201 L1.5"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"G53 X1.0"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"G154 P20 X1.0"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"T22 P5"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"(SPIGOT OFFSETS)", "N0801 V5"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"N9999 V5"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_NUMBER_RANGE}, 0},
      {{"N0001 V777"}, 0, 0, 1, 0, "SERIAL RCV DONE", {}, 777},
      {{"N0000 V1"}, 0, 0, 1, 0, "OFFSET CRC ERROR", {ALARM_OFFSET_CRC}, 0},
      // a bad character: 407, then 420 and the word error -5
      {{"H01 L1.5 $"}, 0, 0, 1, 0, "SERIAL RCV DONE", {ALARM_RS232_INVALID_CODE, ALARM_RS232_OVERRUN}, 0},
  };
  for (const auto& r : rows) {
    setting(SETTING_DIMENSIONING, r.dimensioning);
    setting(SETTING_TOOL_OFFSET_MEASURE, r.diameter);
    setting(SETTING_LOAD_POCKET_TABLES, r.pockets);
    // Every row starts from empty tables whose check word matches them. That word is kept as the
    // expected one for reads that stop.
    wipe();
    renew_offset_check_word();
    const int16_t word = table_check_words[CHECK_OFFSETS];
    std::string text = "\r\n%\r\n";
    for (const char* l : r.lines) text += std::string(l) + "\r\n";
    text += "%\r\n";
    alarm_count = 0;
    EXPECT_EQ(feed(text, [] { return read_offsets_text(DEST_RS232, 0); }), r.result) << r.lines[0];
    EXPECT_STREQ(message_line_text, r.message) << r.lines.back();
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.lines.back();
    EXPECT_EQ(tool_offset_table[0][0], r.tool1_length) << r.lines.back();
    if (r.result == 0) { EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc())); }
    else EXPECT_EQ(table_check_words[CHECK_OFFSETS], word);  // a stopped read leaves the word
  }
  // Without setting 155 the pocket rows are read and ignored.
  setting(SETTING_LOAD_POCKET_TABLES, 0);
  wipe();
  alarm_count = 0;
  feed(framed({"T01 P7 L45", "T02 P9 L45"}), [] { return read_offsets_text(DEST_RS232, 0); });
  EXPECT_EQ(pocket_tool_table[0], 0);
  EXPECT_EQ(pocket_tool_table[1], 0);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

// --- tool management ---

struct tool_management_text : table_texts {
  // The usage limits start at 60000, above the largest int16, so a signed conversion on the way
  // would show. The last byte of each description, 0xE9, does the same for characters, and the
  // tool life runs negative. Group 30's usage, 60030, is looked for again at the end of the reader
  // test.
  static void fill() {
    for (int16_t g = 0; g < tool_group_limit; ++g) {
      group_allowed_usage[g] = uint16_t(60000 + g);
      group_allowed_feed_time[g] = uint16_t(g * 3);
      group_allowed_total_time[g] = uint16_t(g * 5);
      group_allowed_holes[g] = uint16_t(g * 7);
      group_allowed_tool_wear[g] = uint16_t(g);
      group_allowed_load[g] = uint16_t(g % 150);
      tool_group_ids[g] = int16_t(1000 + g);
      tool_group_rules[g] = int16_t(g % 3);
      group_load_action[g] = group_vib_action[g] = int16_t(g % 4);
      for (int16_t m = 0; m < group_member_count; ++m) tool_group_members[g][m] = int16_t((g + m) % 201);
      std::snprintf(group_descriptions[g], group_description_size, "GROUP %d \xE9", g);
    }
    for (int16_t t = 0; t < group_tool_limit; ++t) {
      group_tool_h_codes[t] = group_tool_d_codes[t] = uint16_t(t);
      tool_group_map[t] = uint16_t(t % 121);
      group_tool_life[t] = int16_t(-t);
      group_tool_use_counts[t] = int16_t(t * 9);
      tool_expired_flags[t] = int16_t(t & 1);
    }
    tool_group_count = 77;
    renew_tool_management_check_word();
  }
  // From the group numbers through the group count; the 2 takes in the count's own two bytes, so
  // the count is wiped and compared too.
  static constexpr uint32_t span = bbu::tool_group_count + 2 - bbu::tool_group_ids;
};

TEST_F(tool_management_text, RoundTripKeepsCheckWord) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe reads the text without applying it (lathe_data_files_test_lathe)";
  fill();
  const auto before = bytes_at(bbu::tool_group_ids, span);
  const int16_t word = table_check_words[CHECK_TOOL_MGMT];
  // Plants a typed entry so that the length of 0 expected after the operation shows the operation
  // cleared the input line.
  input_line_length = 2, std::strcpy(input_line, "T1");
  const std::string text = capture([] { return serial_transfer_ops[9](); });  // operation 10
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  EXPECT_EQ(input_line_length, 0);
  expect_golden("tool_management.wqf", text);
  EXPECT_NE(text.find("\r\nN0000 V" + std::to_string(word) + "\r\n"), std::string::npos);
  // Descriptions are sent as one character code per line: 71 and 82 are the G and R of "GROUP 0".
  EXPECT_NE(text.find("(ADV TOOL DESCRIPTION)\r\nN0000  V71\r\nN0001  V82\r\n"), std::string::npos);
  zero_at(bbu::tool_group_ids, span);
  const uint16_t vibration = group_allowed_vibration[0];
  alarm_count = 0;
  EXPECT_EQ(feed(text, [] { return receive_tool_management(DEST_RS232); }), 0);
  // The allowed vibration is not in the text.
  EXPECT_EQ(group_allowed_vibration[0], vibration);
  EXPECT_EQ(bytes_at(bbu::tool_group_ids, span), before);
  EXPECT_EQ(table_check_words[CHECK_TOOL_MGMT], word);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

TEST_F(tool_management_text, ReaderKeepsIndexesInsideTheirTables) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe reads the text without applying it (lathe_data_files_test_lathe)";
  const struct {
    // None of these texts has a check line. ALARM_WQF_CRC appears in the rows that change a table,
    // such as H code 4 becoming 0, and not in the first, which changes nothing. In the last row
    // the bad character keeps the whole line out: group 1's holes stay at 7, and no check alarm
    // joins the 407.
    std::vector<const char*> lines;
    std::vector<int16_t> alarms;
  } rows[] = {
      {{"(ALLOWED HOLES)", "N150  V5"}, {}},                          // beyond the section: ignored
      {{"(VALID GROUP)", "N0000  V500"}, {ALARM_WQF_CRC}},             // clamped to 120
      {{"(ADV TOOL DATA)", "N0003  V300"}, {ALARM_WQF_CRC}},           // member 300 becomes 0
      {{"(ADV TOOL HCODE)", "N0004  V201"}, {ALARM_WQF_CRC}},          // H code 201 becomes 0
      {{"(ALLOWED HOLES)", "N-1  V5"}, {ALARM_FILE_INVALID_N_CODE}},
      {{"(ALLOWED HOLES)", "N0001  V5 #"}, {ALARM_RS232_INVALID_CODE}},
  };
  for (const auto& r : rows) {
    // Filling again gives tables and check word that agree, so a check alarm can come only from
    // what this row's line changed.
    fill();
    std::string text = "\r\n%\r\n";
    for (const char* l : r.lines) text += std::string(l) + "\r\n";
    text += "%\r\n";
    alarm_count = 0;
    feed(text, [] { return receive_tool_management(DEST_RS232); });
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.lines[1];
    EXPECT_EQ(table_check_words[CHECK_TOOL_MGMT], int16_t(~tool_management_checksum())) << r.lines[1];
  }
  fill();
  feed(framed({"(VALID GROUP)", "N0000  V500", "(ADV TOOL DATA)", "N0003  V300", "(ALLOWED HOLES)", "N0150  V5"}),
       [] { return receive_tool_management(DEST_RS232); });
  EXPECT_EQ(tool_group_count, 120);
  EXPECT_EQ(tool_group_members[0][3], 0);
  EXPECT_EQ(group_allowed_holes[0], 0);
  // Index 150 in a table of 120 entries would land 30 entries into the one behind it. fill() put
  // 60000 + 30 there, and that must still be the value.
  EXPECT_EQ(group_allowed_usage[150 - 120], 60030);  // the next table untouched
}

// --- pallet positions ---

struct pallet_text : table_texts {
  // The positions cross zero: shelf 0 starts at -30000 and shelf 1 at 3 * 10001 - 30000 = 3. Seven
  // shelves have three axis positions, 84 bytes, and all nine have a pallet number, another 36,
  // which makes the 120 bytes the test copies and wipes.
  static void fill() {
    for (int16_t s = 0; s < shelf_position_count; ++s)
      for (int16_t a = 0; a < 3; ++a) pool_shelf_offsets[s][a] = (s * 3 + a) * 10001 - 30000;
    for (int16_t s = 0; s < shelf_count; ++s) pallet_at_location[s] = s + 1;
    table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
  }
};

TEST_F(pallet_text, RoundTripAndUnitConflict) {
  fill();
  const auto before = bytes_at(bbu::pallet_schedule, 120);
  const int16_t word = table_check_words[CHECK_PALLET];
  const std::string text = capture([] {
    // The three writers return 0 on success, so || runs them in order and a failing one skips the
    // rest.
    return send_transfer_start(DEST_RS232) || write_pallet_positions_text(DEST_RS232) || send_transfer_end(DEST_RS232);
  });
  expect_golden("pallet_positions.pal", text);
  zero_at(bbu::pallet_schedule, 120);
  alarm_count = 0;
  EXPECT_EQ(feed(text, [] { return receive_pallet_positions(DEST_RS232); }), 0);
  EXPECT_EQ(bytes_at(bbu::pallet_schedule, 120), before);
  EXPECT_EQ(table_check_words[CHECK_PALLET], word);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
  // A metric text on an inch control stops at its dimensioning line, the shelves read before kept.
  zero_at(bbu::pallet_schedule, 120);
  EXPECT_EQ(feed(framed({"  S0 A1 B2 C3 P4", "(DIMENSIONING= MM)", "  S1 A5 B6 C7 P8"}),
                 [] { return receive_pallet_positions(DEST_RS232); }),
            -1);
  EXPECT_STREQ(message_line_text, "(INCH/MM CONFLICT)");
  EXPECT_EQ(pool_shelf_offsets[0][2], 3);
  EXPECT_EQ(pallet_at_location[0], 4);
  EXPECT_EQ(pool_shelf_offsets[1][0], 0);
  // Shelves 7 and 8 take a pallet number only; a letter the text does not use raises 407 and 410.
  zero_at(bbu::pallet_schedule, 120);
  const auto empty = bytes_at(bbu::pallet_schedule, 84);
  alarm_count = 0;
  // Shelf 8 is the last one, so its pallet number is stored, its three positions are dropped
  // without an alarm, and S9 is refused as a number. The first 84 bytes, the positions, must
  // therefore stay empty.
  feed(framed({"  S8 A1 B2 C3 P9", "  S9 P1", "  S2 Q1"}), [] { return receive_pallet_positions(DEST_RS232); });
  EXPECT_EQ(bytes_at(bbu::pallet_schedule, 84), empty);
  EXPECT_EQ(pallet_at_location[8], 9);
  // The extra parentheses keep the commas of the braced list from being taken as separators of the
  // macro's arguments.
  EXPECT_EQ(transfer_alarms(),
            (std::vector<int16_t>{ALARM_FILE_INVALID_N_CODE, ALARM_RS232_INVALID_CODE, ALARM_FILE_INVALID_V_CODE}));
}
