// The bar feeder's variables #3100-#3113 through the lathe macro variables
// (program lines, the receiver's store, the feeder types' rules and scales,
// the stored cell order) and the bar feeder page's keys and WRITE rules, the
// page drawn into its window, and the status box of the DIAGNOSTICS page.
#include <cstring>
#include <string>
#include <vector>

#include "../interpreter/moves_support.h"
#include "../support/temp_dir.h"

#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "interpreter/motion_queue.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/bar_feeder_pages.h"
#include "lathe/pages/bar_feeder_page.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

void clear_bar_feeder_cells() {
  std::memset(bbu_array<uint8_t>(bbu::bar_feeder_status), 0, bbu::bar_feeder_tables_end - bbu::bar_feeder_status);
}

struct BarFeederVariables : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
    set_setting(SETTING_DIMENSIONING, 0);
    clear_bar_feeder_cells();
    reset_motion_queue();
  }
  void TearDown() override {
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
    clear_bar_feeder_cells();
    reset_motion_queue();
    moves_test::TearDown();
  }
  static bool alarm_queued(int16_t n) {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      if (motion_queue[s].code == -n) return true;
    return false;
  }
  static float read(int32_t n) {
    float v = -1.0f;
    EXPECT_EQ(read_macro_variable(n, &v), 0) << "#" << n;
    return v;
  }
};

// A program line, the cell it leaves and what reading it gives.
TEST_F(BarFeederVariables, ProgramLinesStoreScaledCellsByTheFeedersRules) {
  struct row {
    int16_t type;       // bar_feeder_type
    const char* line;   // the program line
    int32_t number;     // the variable looked at
    int32_t before;     // its cell before the line
    int16_t result;     // the line's parse result
    int32_t cell;       // its cell after the line
    float reads;        // and what a program then reads
    bool refused_512;   // alarm block 512 queued
  };
  const row rows[] = {
      {0, "#3100=1.25", 3100, 0, 0, 12500, 1.25f, false},
      {2, "#3100=1.25", 3100, 0, 0, 12500, 1.25f, false},
      {0, "#3110=5.", 3110, 77, 0, 77, 0.0077f, true},  // the servo feeder's own measurement
      {0, "#3111=5.", 3111, 77, 0, 77, 0.0077f, true},
      {0, "#3112=5.", 3112, 77, 0, 77, 0.0077f, true},
      {2, "#3110=5.", 3110, 77, 0, 50000, 5.0f, false},  // the short feeder's REMAINING is the program's
      {2, "#3111=1.23456", 3111, 0, 0, 123456, 1.23456f, false},
      {2, "#3101=2.", 3101, 77, 0, 77, 0.0077f, false},  // not used by the short feeder: ignored, no alarm
      {2, "#3113=2.", 3113, 77, 0, 77, 0.0077f, false},
      {0, "#3101=2.", 3101, 0, 0, 20000, 2.0f, false},
      {0, "#3103=3.7", 3103, 0, 0, 3, 3.0f, false},  // a whole-number cell
      {0, "#3107=-2.9", 3107, 0, 0, -2, -2.0f, false},
      {0, "#3100=0.7", 3100, 0, 0, 7000, 0.7f, false},  // the float's 0.69999999 keeps its last digit
      {0, "#3113=-0.25", 3113, 0, 0, -2500, -0.25f, false},
      {0, "#3100=300000.", 3100, 77, ALARM_ILLEGAL_ASSIGNMENT, 77, 0.0077f, false},  // x 10000 does not fit
      {2, "#3111=30000.", 3111, 77, ALARM_ILLEGAL_ASSIGNMENT, 77, 0.00077f, false},  // x 100000 does not fit
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, r.type);
    set_bar_cell(r.number, r.before);
    reset_motion_queue();
    EXPECT_EQ(parse(r.line), r.result);
    EXPECT_EQ(get_bar_cell(r.number), r.cell);
    EXPECT_FLOAT_EQ(read(r.number), r.reads);
    EXPECT_EQ(alarm_queued(ALARM_ILLEGAL_ASSIGNMENT_USE), r.refused_512);
  }
}

TEST_F(BarFeederVariables, ReceivedFileStoresWhatAProgramMayNot) {
  set_bar_cell(3110, 77);
  EXPECT_EQ(set_bar_feeder_variable(3110, 5.0f, 0), 1);
  EXPECT_EQ(get_bar_cell(3110), 77);
  EXPECT_TRUE(alarm_queued(ALARM_ILLEGAL_ASSIGNMENT_USE));
  reset_motion_queue();
  EXPECT_EQ(set_bar_feeder_variable(3110, 5.0f, 1), 1);
  EXPECT_EQ(get_bar_cell(3110), 50000);
  EXPECT_FALSE(alarm_queued(ALARM_ILLEGAL_ASSIGNMENT_USE));
  // Outside the range: the servo rule answers 1, the short rule 0; nothing stored.
  EXPECT_EQ(set_servo_bar_variable(3114, 1.0f, 1), 1);
  EXPECT_EQ(set_short_bar_variable(3099, 1.0f), 0);
  EXPECT_EQ(get_bar_feeder_variable(3114), 0.0f);
}

TEST_F(BarFeederVariables, TheScaleOfTheStopPositionsFollowsTheFeederType) {
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 2);
  ASSERT_EQ(parse("#3111=1.23456"), 0);
  EXPECT_EQ(get_bar_cell(3111), 123456);
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
  EXPECT_FLOAT_EQ(read(3111), 12.3456f);
  // Inch whatever the unit setting.
  set_setting(SETTING_DIMENSIONING, 1);
  ASSERT_EQ(parse("#3100=2.5"), 0);
  EXPECT_EQ(get_bar_cell(3100), 25000);
  ASSERT_EQ(parse("#100=#3100"), 0);
  EXPECT_FLOAT_EQ(read(100), 2.5f);
}

// The cells lie in battery-backed memory in their stored order.
TEST_F(BarFeederVariables, CellsAreStoredInTheirOrder) {
  const int32_t order[14] = {3102, 3100, 3101, 3109, 3104, 3103, 3105, 3107, 3106, 3108, 3110, 3111, 3112, 3113};
  for (int16_t i = 0; i < 14; ++i) set_bar_cell(order[i], 1000 + i);
  const int32_t* cells = bbu_array<int32_t>(bbu::bar_feeder_variables);
  for (int16_t i = 0; i < 14; ++i) EXPECT_EQ(cells[i], 1000 + i) << "#" << order[i];
  bar_feeder_status.store(BAR_STATUS_CUTOFF_RUN);
  EXPECT_EQ(bbu_ref<int16_t>(bbu::bar_feeder_status), BAR_STATUS_CUTOFF_RUN);
  bar_feeder_status.store(0);
}

// The cells and the status word go out with the battery-backed image and
// come back with it byte for byte.
TEST_F(BarFeederVariables, CellsSurviveSavingAndLoadingTheImage) {
  const std::vector<uint8_t> kept(bbu_image, bbu_image + bbu_image_size);
  {
    temp_dir dir(true);
    for (int32_t n = BAR_FEEDER_VAR_FIRST; n <= BAR_FEEDER_VAR_LAST; ++n) set_bar_cell(n, n * 1000 - 7);
    bar_feeder_status.store(BAR_STATUS_COMMAND_1);
    const std::vector<uint8_t> table(bbu_image + bbu::bar_feeder_status, bbu_image + bbu::bar_feeder_tables_end);
    ASSERT_EQ(save_memory_images(), 1);
    clear_memory_images();
    EXPECT_EQ(get_bar_cell(3100), 0);
    ASSERT_NE(load_memory_images(), 0);
    EXPECT_EQ(std::vector<uint8_t>(bbu_image + bbu::bar_feeder_status, bbu_image + bbu::bar_feeder_tables_end), table);
    EXPECT_EQ(get_bar_cell(3113), 3113 * 1000 - 7);
    EXPECT_EQ(bar_feeder_status.load(), BAR_STATUS_COMMAND_1);
  }
  std::copy(kept.begin(), kept.end(), bbu_image);
}

// --- the page ---

struct BarFeederPage : BarFeederVariables {
  void SetUp() override {
    BarFeederVariables::SetUp();
    reset_bar_feeder_pages_words();
    reset_bar_feeder_page_words();
    set_setting(SETTING_MACRO_VAR_LOCK, 0);
    message_line_text[0] = 0;
    clear_input_line();
  }
  void TearDown() override {
    set_setting(SETTING_MACRO_VAR_LOCK, 0);
    clear_input_line();
    BarFeederVariables::TearDown();
  }
  // A key through the page's key filter and its handling at the next pass.
  static void key(int16_t k) {
    EXPECT_EQ(handle_bar_feeder_page_key(k), 0) << k;
    handle_bar_feeder_input(bar_feeder_page_key);
    bar_feeder_page_key = 0;
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void write_at(int16_t row, const char* text) {
    key(KHOME);
    for (int i = 0; i < 20 && bar_feeder_page_cursor != row; ++i) key(KDOWN);
    ASSERT_EQ(bar_feeder_page_cursor, row);
    type(text);
    key(KWRITE);
  }
};

TEST_F(BarFeederPage, TheCursorStepsOverTheRowsThatCannotBeTyped) {
  const struct {
    int16_t type;
    std::vector<int16_t> rows;
  } pages[] = {
      {0, {5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 20, 5}},  // row 19, CURRENT BAR LENGTH, is skipped
      {2, {4, 5, 6, 8, 9, 10, 13, 14, 18, 19, 4}},  // row 19, AIR MODE CONSTANT, takes LEFT and RIGHT
  };
  for (const auto& p : pages) {
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, p.type);
    key(KHOME);
    std::vector<int16_t> seen = {bar_feeder_page_cursor};
    for (size_t i = 1; i < p.rows.size(); ++i) {
      key(KDOWN);
      seen.push_back(bar_feeder_page_cursor);
    }
    EXPECT_EQ(seen, p.rows) << "type " << p.type;
    key(KUP);
    EXPECT_EQ(bar_feeder_page_cursor, p.rows[p.rows.size() - 2]) << "KUP from the first row wraps to the last";
  }
}

TEST_F(BarFeederPage, WriteTakesEachRowsKindOfValue) {
  struct row {
    int16_t type;
    int16_t cursor_row;
    const char* typed;
    int32_t number;
    int32_t cell;         // the cell after WRITE (77 before)
    const char* message;  // the message line after WRITE
  };
  const char* invalid = get_message_text(MESSAGE_INVALID_NUMBER);
  const row rows[] = {
      {2, 6, "0.03", 3105, 500, ""},  // STOP CLEARANCE below 0.05 is 0.05
      {2, 6, ".25", 3105, 2500, ""},
      {2, 18, "1.5", 3107, 1500, ""},  // AIR PRECHARGE TIME in ms
      {2, 18, "15", 3107, 15, ""},
      {2, 18, "1.2345", 3107, 77, invalid},
      {2, 4, "-1.", 3100, 77, invalid},  // a length above 0
      {2, 4, "1.25", 3100, 12500, ""},
      {2, 10, "12", 3104, 12, ""},
      {2, 10, "1.5", 3104, 77, invalid},
      {0, 20, "-1.5", 3113, -15000, ""},  // MIN RETRACT POSITION takes any length
      {0, 5, "abc", 3100, 77, invalid},
      {0, 9, "", 3103, 77, ""},  // nothing typed changes nothing
      {0, 9, "0", 3103, 0, ""},
      // past what a row holds: refused, the cell kept
      {2, 4, "214748.3648", 3100, 77, invalid},
      {2, 4, "12345678901.", 3100, 77, invalid},
      {2, 4, "1E5", 3100, 77, invalid},
      {2, 10, "32768", 3104, 77, invalid},
      {2, 10, "123456", 3104, 77, invalid},
      {2, 18, "9999999.", 3107, 77, invalid},
      {0, 20, "-214748.3648", 3113, 77, invalid},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, r.type);
    set_bar_cell(r.number, 77);
    message_line_text[0] = 0;
    write_at(r.cursor_row, r.typed);
    EXPECT_EQ(get_bar_cell(r.number), r.cell);
    EXPECT_STREQ(message_line_text, r.message);
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(BarFeederPage, TheShortPagesLengthsAlsoSetTheFeedWords) {
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 2);
  write_at(4, "2.");
  EXPECT_EQ(bar_feed_request.part_length, 20000);
  write_at(5, "3.");
  EXPECT_EQ(bar_feed_request.min_clamp, 30000);
  // Metric: the typed millimetres are held in inch.
  set_setting(SETTING_DIMENSIONING, 1);
  write_at(13, "25.4");
  EXPECT_EQ(get_bar_cell(3109), 10000);
  // ORIGIN: a new bar (REMAINING = LENGTH, parts this bar 0).
  set_bar_cell(3109, 120000);
  set_bar_cell(3104, 5);
  key(KZORIG);
  EXPECT_EQ(get_bar_cell(3110), 120000);
  EXPECT_EQ(get_bar_cell(3104), 0);
}

TEST_F(BarFeederPage, MacroVarLockRefusesTheLengthsNotTheCounts) {
  set_setting(SETTING_MACRO_VAR_LOCK, 1);
  set_bar_cell(3100, 77);
  write_at(5, "1.25");
  EXPECT_EQ(get_bar_cell(3100), 77);
  EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_FUNCTION_LOCKED));
  write_at(9, "40");
  EXPECT_EQ(get_bar_cell(3103), 40);
  EXPECT_STREQ(message_line_text, "");
  key(KRECV);
  EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_FUNCTION_LOCKED));
}

TEST_F(BarFeederPage, ServoOriginClearsTheRunCountersAndTransfersWantListMode) {
  for (int32_t n : {3106, 3107, 3108, 3103}) set_bar_cell(n, 9);
  key(KZORIG);
  for (int32_t n : {3106, 3107, 3108}) EXPECT_EQ(get_bar_cell(n), 0) << n;
  EXPECT_EQ(get_bar_cell(3103), 9);
  for (int16_t k : {KSEND, KRECV}) {
    message_line_text[0] = 0;
    key(k);
    EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_WRONG_MODE)) << k;
  }
}

TEST_F(BarFeederPage, OtherFeederTypesLetEveryKeyPass) {
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 3);
  EXPECT_EQ(handle_bar_feeder_page_key(KWRITE), KWRITE);
  EXPECT_EQ(poll_bar_feeder_page(), 0);
}

TEST_F(BarFeederPage, InputParsers) {
  const struct {
    const char* typed;
    int32_t digits, thousandths, seconds;
  } rows[] = {
      {"1.5", -1, 1500, 1500},      {"15", 15, 15, 15},        {"1.234", -1, 1234, 1234},
      {"1.2345", -1, -1, -1},       {"1..2", -1, -1, -1},      {"", -1, -1, -1},
      {"12345678", 12345678, -1, 12345678}, {"123456789", -1, -1, -1}, {"-1", -1, -1, -1},
      // the largest each holds, and past it: refused, never wrapped
      {"999999.", -1, 999999000, 999999000}, {"9999999.", -1, -1, -1}, {"2147483.", -1, -1, 2147483000},
      {"2147484.", -1, -1, -1},     {"99999999", 99999999, -1, 99999999}, {"1E5", -1, -1, -1},
  };
  for (const auto& r : rows) {
    type(r.typed);
    EXPECT_EQ(parse_input_digits(), r.digits) << r.typed;
    EXPECT_EQ(parse_input_thousandths(), r.thousandths) << r.typed;
    EXPECT_EQ(parse_input_seconds(), r.seconds) << r.typed;
  }
  int32_t length = 0;
  type("1.25");
  EXPECT_EQ(parse_input_length(4, &length), 1);
  EXPECT_EQ(length, 12500);
  type("");
  EXPECT_EQ(parse_input_length(4, &length), 0);
  type("x");
  EXPECT_EQ(parse_input_length(4, &length), -1);
}

}  // namespace
