// The LATHE's data files over a pseudo-terminal: the offsets text in its
// numbered and its sectioned layout (golden texts in inch and mm, round trips,
// the reader's answers line by line), the macro-variable text with the bar
// feeder's and the parts loader's variables, the settings file, the
// tool-management text it reads without applying, and the program memory walk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "pages/settings_table.h"
#include "program/block_store.h"
#include "program/program_memory.h"
#include "screen/status_bar.h"
#include "table_text_support.h"
#include "transfer/memory_walk.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"
#include "transfer/transfer_ops.h"

namespace {

std::vector<uint8_t> bytes_at(uint32_t offset, uint32_t size) {
  return std::vector<uint8_t>(bbu_image + offset, bbu_image + offset + size);
}

std::string framed(std::initializer_list<const char*> lines) {
  std::string t = "\r\n%\r\n";
  for (const char* l : lines) t += std::string(l) + "\r\n";
  return t + "%\r\n";
}

// The offset records: tool columns, tips, work offset rows and the common row.
std::vector<uint8_t> offset_records() {
  std::vector<uint8_t> v = bytes_at(bbu::tool_offsets, tool_offset_column_count * bbu::tool_offset_column_size);
  const auto tips = bytes_at(bbu::tool_tips, 50);
  const auto rows = bytes_at(bbu::work_offsets, 106 * bbu::work_offset_row_size);
  const auto common = bytes_at(bbu::common_work_offset, 6 * 4);
  v.insert(v.end(), tips.begin(), tips.end());
  v.insert(v.end(), rows.begin(), rows.end());
  v.insert(v.end(), common.begin(), common.end());
  return v;
}

void wipe_offsets() {
  for (int16_t c = 0; c < tool_offset_column_count; ++c)
    for (int16_t t = 0; t < tool_offset_count; ++t) tool_offset_table[c][t] = 0;
  for (int16_t t = 0; t < tool_offset_count; ++t) tool_tips[t] = 0;
  for (int16_t r = 0; r < work_offset_row_count; ++r)
    for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[r][a] = 0;
  for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = 0, g92_offset[a] = 0;
}

}  // namespace

struct lathe_offsets : table_text_test {
  void SetUp() override {
    table_text_test::SetUp();
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);  // X in diameter
    set_axis_parameter(KIND_SWITCHES, 3, 0);
    set_axis_parameter(KIND_SWITCHES, 4, 0);
    set_axis_parameter(KIND_SWITCHES, 5, LSW_ROTARY_AXIS);  // C in degrees
    setting(SETTING_DIMENSIONING, 0);
    setting(SETTING_OFFSET_FORMAT_TYPE, 1);
    wipe_offsets();
    renew_offset_check_word();
  }
  // Values every layout carries exactly: lengths on the 0.001 mm grid
  // (multiples of 10 table units), whole 0.001 degrees, four-decimal tapers.
  static void fill() {
    for (int16_t c = 0; c < tool_offset_column_count; ++c)
      for (int16_t t = 0; t < tool_offset_count; ++t)
        tool_offset_table[c][t] = (t * 131 + c * 7) * 10 * (t % 3 == 0 ? -1 : 1);
    for (int16_t t = 0; t < tool_offset_count; ++t) tool_tips[t] = uint8_t(t % 10);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < work_offset_axis_count; ++a)
        work_offset_table[r][a] = (r * 6 + a) * 1230 * ((r + a) % 2 ? -1 : 1);
    for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = a * 1110 - 2500, g92_offset[a] = a * 37 - 90;
    renew_offset_check_word();
  }
  std::string send() { return capture(send_offsets_rs232); }
  int16_t receive(const std::string& text) {
    return feed(text, [] { return receive_offsets(DEST_RS232); });
  }
};

// Each layout in each unit: the golden text, then the tables it carries
// restored from it with the check word and no alarm. The numbered layout
// carries no G50 shift and no common row.
TEST_F(lathe_offsets, LayoutsRoundTripInInchAndMm) {
  const struct {
    const char* golden;
    int32_t layout, metric;
  } rows[] = {
      {"offsets_lathe_numbered_inch.ofs", 0, 0},
      {"offsets_lathe_numbered_mm.ofs", 0, 1},
      {"offsets_lathe_sectioned_inch.ofs", 1, 0},
      {"offsets_lathe_sectioned_mm.ofs", 1, 1},
  };
  for (const auto& r : rows) {
    setting(SETTING_OFFSET_FORMAT_TYPE, r.layout);
    setting(SETTING_DIMENSIONING, r.metric);
    fill();
    const auto before = offset_records();
    const std::vector<int32_t> g50(g92_offset, g92_offset + 6);
    const int16_t word = table_check_words[CHECK_OFFSETS];
    const std::string text = send();
    EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
    expect_golden(r.golden, text);
    wipe_offsets();
    if (r.layout == 0)
      for (int16_t a = 0; a < 6; ++a) common_work_offset[a] = a * 1110 - 2500, g92_offset[a] = a * 37 - 90;
    alarm_count = 0;
    EXPECT_EQ(receive(text), 0) << r.golden;
    EXPECT_EQ(offset_records(), before) << r.golden;
    EXPECT_EQ(std::vector<int32_t>(g92_offset, g92_offset + 6), g50) << r.golden;
    EXPECT_EQ(table_check_words[CHECK_OFFSETS], word) << r.golden;
    EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{}) << r.golden;
  }
}

// What the sectioned layout writes for stored values and what reading it
// back stores: four decimals in inch, five when the table's last digit is
// not 0, so every value reads back as stored; X geometry doubled.
TEST_F(lathe_offsets, SectionedValuesAsWrittenAndRead) {
  const struct {
    int16_t column;
    int32_t stored;
    const char* written;
    int32_t read;
    std::vector<int16_t> alarms;
  } rows[] = {
      {TOOL_X_GEOMETRY, 50000, "H01  X1.0000  Z0.0000", 50000, {}},
      // A fifth decimal is written, so the check word holds.
      {TOOL_Z_GEOMETRY, 12345, "H01  X0.0000  Z0.12345  R0.0000", 12345, {}},
      {TOOL_Z_GEOMETRY, -7, "H01  X0.0000  Z-0.00007  R0.0000", -7, {}},
      // The doubled diameter has no fifth digit; halved it is the stored radius.
      {TOOL_X_GEOMETRY, 12345, "H01  X0.2469  Z0.0000", 12345, {}},
      {TOOL_X_WEAR, 12345, "D01   X0.12345   Z0.0000", 12345, {}},
  };
  for (const auto& r : rows) {
    wipe_offsets();
    tool_offset_table[r.column][0] = r.stored;
    renew_offset_check_word();
    const std::string text = send();
    EXPECT_NE(text.find(r.written), std::string::npos) << r.written;
    tool_offset_table[r.column][0] = 0;
    alarm_count = 0;
    receive(text);
    EXPECT_EQ(tool_offset_table[r.column][0], r.read) << r.written;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.written;
  }
  // A rotary C of 90 degrees.
  wipe_offsets();
  work_offset_table[1][5] = 90000;
  renew_offset_check_word();
  std::string text = send();
  EXPECT_NE(text.find("G54      X0.0000  Y0.0000  Z0.0000  A0.0000  B0.0000  C90.0000 \r\n"), std::string::npos);
  work_offset_table[1][5] = 0;
  receive(text);
  EXPECT_EQ(work_offset_table[1][5], 90000);
  setting(SETTING_DIMENSIONING, 1);
  text = send();
  EXPECT_NE(text.find("C90.000  \r\n"), std::string::npos);
  work_offset_table[1][5] = 0;
  receive(text);
  EXPECT_EQ(work_offset_table[1][5], 90000);
}

// The reader's answers, one file each: what it stores, the alarms, what it
// leaves alone.
TEST_F(lathe_offsets, ReaderAnswersLineByLine) {
  const struct {
    std::vector<const char*> lines;
    std::vector<int16_t> alarms;
    int32_t* target;
    int32_t value;  // of target after the read
  } rows[] = {
      // The numbered layout's work offsets are raw integers (Y: not halved).
      {{"N0352 V-777"}, {}, &work_offset_table[0][1], -777},
      {{"N0351 V12346"}, {}, &work_offset_table[0][0], 6173},  // X diameter halved
      {{"N0001 V4321"}, {}, &tool_offset_table[TOOL_Z_GEOMETRY][0], 4321},
      {{"N0301 V100000"}, {}, &tool_offset_table[TOOL_TAPER][0], 100000},
      // A mixed file: numbered and sectioned lines together.
      {{"N0002 V500", "H02 Z0.5", "D02 X-0.0012"}, {}, &tool_offset_table[TOOL_X_WEAR][1], -120},
      {{"N0002 V500", "H02 Z0.5"}, {}, &tool_offset_table[TOOL_Z_GEOMETRY][1], 50000},
      {{"H05 Z-1.5"}, {}, &tool_offset_table[TOOL_Z_GEOMETRY][4], -150000},
      {{"H03 T0.12345"}, {}, &tool_offset_table[TOOL_TAPER][2], 12345},
      {{"G154 P20 X1.0"}, {}, &work_offset_table[26][0], 50000},
      {{"G154 X1.0"}, {}, &work_offset_table[0][0], 0},
      {{"G114 Z-2.0"}, {}, &work_offset_table[9][2], -200000},
      {{"COMM Z0.25"}, {}, &common_work_offset[2], 25000},
      {{"G50 Z0.25"}, {}, &g92_offset[2], 2500},  // the G50 shift is kept in axis units
      // No line writes outside a table: 408 and nothing stored.
      {{"H51 Z1.0"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      {{"D51 Z1.0"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      {{"G60 X1.0"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      {{"G211 X1.0"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      {{"(TIP OFFSET)", "N0400 V3"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      {{"N1037 V3"}, {ALARM_RS232_NUMBER_RANGE}, nullptr, 0},
      // Bad words: 407 and the alarm of the word error; the line is skipped.
      {{"H01 Z0.12345"}, {}, &tool_offset_table[TOOL_Z_GEOMETRY][0], 12345},  // the table's own decimals
      {{"G55 Z-1.00001"}, {}, &work_offset_table[2][2], -100001},
      {{"H01 Z0.123456"}, {ALARM_RS232_INVALID_CODE, ALARM_RS232_FRAMING_ERROR}, nullptr, 0},
      {{"H01 Z214748.3647"}, {ALARM_RS232_INVALID_CODE, ALARM_RS232_FRAMING_ERROR}, nullptr, 0},  // ten times too big to store
      {{"H01 Z0.1 (OPEN"}, {ALARM_RS232_INVALID_CODE, ALARM_RS232_PARITY_ERROR}, nullptr, 0},
      {{"H01 Z0.1 #"}, {ALARM_RS232_INVALID_CODE, ALARM_RS232_OVERRUN}, nullptr, 0},
      // A check line that does not match: 204, and the word renewed.
      {{"N0000 V1", "H01 Z0.1"}, {ALARM_OFFSET_CRC}, &tool_offset_table[TOOL_Z_GEOMETRY][0], 10000},
  };
  for (const auto& r : rows) {
    wipe_offsets();
    renew_offset_check_word();
    const auto before = offset_records();
    std::string text = "\r\n%\r\n";
    for (const char* l : r.lines) text += std::string(l) + "\r\n";
    text += "%\r\n";
    alarm_count = 0;
    EXPECT_EQ(receive(text), 0) << r.lines.back();
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.lines.back();
    if (r.target) {
      EXPECT_EQ(*r.target, r.value) << r.lines.back();
    } else {
      EXPECT_EQ(offset_records(), before) << r.lines.back();
    }
    EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc())) << r.lines.back();
  }
  // H05 Z-1.5 changes that one value only.
  wipe_offsets();
  auto before = offset_records();
  receive(framed({"H05 Z-1.5"}));
  tool_offset_table[TOOL_Z_GEOMETRY][4] = 0;
  EXPECT_EQ(offset_records(), before);
}

// A unit line that contradicts the unit setting stops the read: lines before
// it stay applied, none after it, and the check word is left as it was.
TEST_F(lathe_offsets, UnitConflictStopsTheRead) {
  const int16_t word = table_check_words[CHECK_OFFSETS];
  alarm_count = 0;
  EXPECT_EQ(feed(framed({"H01 Z0.1", "(DIMENSIONING=MM)", "H02 Z0.2"}),
                 [] { return read_offsets_text(DEST_RS232, 0); }), -1);
  EXPECT_STREQ(message_line_text, "INCH/MM CONFLICT");
  EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][0], 10000);
  EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][1], 0);
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], word);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
  setting(SETTING_DIMENSIONING, 1);
  EXPECT_EQ(feed(framed({"(DIMENSIONING=INCH)", "H02 Z0.2"}), [] { return read_offsets_text(DEST_RS232, 0); }), -1);
  EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][1], 0);
}

// --- macro variables ---

struct lathe_macro_variables : table_text_test {};

TEST_F(lathe_macro_variables, RoundTripWithDeviceVariables) {
  for (uint32_t i = 0; i < bbu::macro_common_var_words; ++i) macro_common_vars[i] = 0.0f;
  for (int32_t n = 3100; n <= 3113; ++n) set_bar_cell(n, 0);
  macro_common_vars[0] = 1.5f;        // #100
  macro_common_vars[1] = -2.0f;       // #101
  macro_common_vars[100] = 1.0f / 3;  // #500
  macro_common_vars[499] = 2000000;   // #999
  macro_common_vars[300] = 1e-7f;     // #800
  set_bar_feeder_variable(3100, 12.5f, 0);
  set_bar_feeder_variable(3113, -0.25f, 0);
  set_bar_cell(3110, 50000);  // the servo feeder's current bar length: a program may not set it, a file may
  set_parts_loader_variable(3200, 3.0f, 0);
  set_parts_loader_variable(3213, 1.0f / 3, 0);
  const std::string text = capture(send_macro_variables_rs232);
  EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  expect_golden("macro_variables_lathe.var", text);
  EXPECT_NE(text.find("N999 V2000000.000000\r\nN3100 V12.500000\r\n"), std::string::npos);
  // The loader cell keeps four decimals (value x 10000).
  EXPECT_NE(text.find("N3213 V0.333300\r\nN9999 V"), std::string::npos);
  for (int16_t i = 0; i < 500; ++i) macro_common_vars[i] = 9.0f;
  for (int32_t n = 3100; n <= 3113; ++n) set_bar_cell(n, 0);
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
  for (int16_t i = 0; i < parts_loader_cell_count; ++i) parts_loader_cells()[i] = 0;
  alarm_count = 0;
  EXPECT_EQ(feed(text, [] { return receive_macro_variables(DEST_RS232); }), 0);
  EXPECT_EQ(macro_common_vars[0], 1.5f);
  EXPECT_EQ(macro_common_vars[1], -2.0f);
  EXPECT_EQ(macro_common_vars[100], 0.333333f);
  EXPECT_EQ(macro_common_vars[499], 2000000.0f);
  EXPECT_EQ(macro_common_vars[300], 0.0f);  // six decimals carry nothing of 1e-7
  EXPECT_EQ(get_bar_feeder_variable(3100), 12.5f);
  EXPECT_EQ(get_bar_feeder_variable(3113), -0.25f);
  EXPECT_EQ(get_bar_cell(3110), 50000);
  EXPECT_EQ(get_parts_loader_variable(3200), 3.0f);
  EXPECT_EQ(get_parts_loader_variable(3213), 0.3333f);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

TEST_F(lathe_macro_variables, ReaderAnswersAwkwardLines) {
  const struct {
    const char* line;
    int16_t index;
    float value;
    std::vector<int16_t> alarms;
  } rows[] = {
      {"N150 V-1.5", 50, -1.5f, {}},
      {"N150 V1.5.2", 50, 0.0f, {ALARM_FILE_INVALID_V_CODE}},
      {"N150 V5", 50, 5.0f, {}},
      {"N2000 V1.0", 50, 0.0f, {ALARM_FILE_INVALID_N_CODE}},
      {"N3114 V1.0", 50, 0.0f, {ALARM_FILE_INVALID_N_CODE}},
  };
  for (const auto& r : rows) {
    for (int16_t i = 0; i < 500; ++i) macro_common_vars[i] = 0.0f;
    alarm_count = 0;
    feed(framed({r.line}), [] { return receive_macro_variables(DEST_RS232); });
    EXPECT_EQ(macro_common_vars[r.index], r.value) << r.line;
    EXPECT_EQ(transfer_alarms(), r.alarms) << r.line;
  }
  // 529 N words are a whole file; the 530th gives 408 and is not stored.
  std::string text = "\r\n%\r\n";
  for (int16_t i = 0; i < 529; ++i) text += "N100 V1.0\r\n";
  text += "N101 V2.0\r\n%\r\n";
  macro_common_vars[1] = 0.0f;
  alarm_count = 0;
  feed(text, [] { return receive_macro_variables(DEST_RS232); });
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{ALARM_RS232_NUMBER_RANGE});
  EXPECT_EQ(macro_common_vars[0], 1.0f);
  EXPECT_EQ(macro_common_vars[1], 0.0f);
}

// --- settings, tool management ---

TEST_F(lathe_macro_variables, SettingsFileKeepsSerialNumberAndTakesSetting116) {
  setting(SETTING_SERIAL_NUMBER, 4711);
  setting(SETTING_PIVOT_LENGTH, 0);
  alarm_count = 0;
  feed(framed({"N026 V1234", "N116 V5"}), [] { return receive_settings(DEST_RS232); });
  EXPECT_EQ(get_setting(SETTING_SERIAL_NUMBER), 4711);
  EXPECT_EQ(get_setting(SETTING_PIVOT_LENGTH), 5);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

TEST_F(lathe_macro_variables, ToolManagementTextIsReadNotApplied) {
  const auto before = bytes_at(bbu::tool_group_ids, bbu::tool_group_count + 2 - bbu::tool_group_ids);
  table_check_words[CHECK_TOOL_MGMT] = 1;
  alarm_count = 0;
  EXPECT_EQ(feed(framed({"N0000 V1", "(VALID GROUP)", "N0000  V500", "N0001  V5 #"}),
                 [] { return receive_tool_management(DEST_RS232); }), 0);
  EXPECT_EQ(bytes_at(bbu::tool_group_ids, bbu::tool_group_count + 2 - bbu::tool_group_ids), before);
  EXPECT_EQ(table_check_words[CHECK_TOOL_MGMT], int16_t(~tool_management_checksum()));
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
}

// --- program memory walk ---

TEST_F(lathe_macro_variables, MemoryWalkEndsOnABlockOfLengthZero) {
  const auto kept = bytes_at(bbu::program_memory, 64);
  const int32_t kept_end = memory_used_end;
  std::memset(program_memory, 0, 64);
  // One program whose second block claims length 0.
  const uint8_t store[] = {'@', 6, 'O', 1, ';', 6, '@', 0, ';', 0};
  std::memcpy(program_memory, store, sizeof store);
  memory_used_end = 40;
  int16_t count = -1;
  EXPECT_LT(walk_program_memory(&count), 0);
  EXPECT_GE(count, 0);
  // An empty store ends where it is used: 0.
  std::memset(program_memory, 0, 64);
  memory_used_end = 0;
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(count, 0);
  std::memcpy(program_memory, kept.data(), kept.size());
  memory_used_end = kept_end;
}
