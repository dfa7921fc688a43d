// Parameter names by slot and number, the bit-name tables, and the
// PARAMETERS page's groups and lines.
#include <cstring>
#include <string>

#include "exec_core_fixture.h"
#include "executive/machine_parameters.h"
#include "executive/parameter_groups.h"
#include "executive/parameter_names.h"
#include "screen/lang_texts.h"

namespace {

struct parameter_names : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's twelve-axis tables come with its own names";
    install_english();
  }
  static std::string name_of_slot(int16_t slot) {
    char out[parameter_name_size + 8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(get_parameter_name(out, slot), 0);
    return out;
  }
  static std::string name_of(int16_t number) { return name_of_slot(parameter_slot(number)); }
};

TEST_F(parameter_names, NumbersNameTheirAxisAndKind) {
  struct row {
    int16_t number;
    int16_t axis, kind;
    const char* name;
  };
  const row rows[] = {
      {1, 0, 0, "SWITCHES"},           {15, 1, 0, "SWITCHES"},           {2, 0, 1, "P GAIN"},
      {64, 2, 25, "TOOL CHANGE OFFSET"}, {69, 3, 24, "AIR BRAKE DELAY"},
      {132, 1, 23, "SCREW COMP. COEF."}, {133, 2, 23, "SCREW COMP. COEF."},
      {588, 0, 36, "ENC. SCALE FACTOR"}, {597, 5, 36, "ENC. SCALE FACTOR"}, {786, 0, 45, ""},
  };
  for (const row& r : rows) {
    int16_t slot = parameter_slot(r.number);
    EXPECT_EQ(slot, r.kind * parameter_axis_count + r.axis) << r.number;
    EXPECT_EQ(name_of(r.number), r.name) << r.number;
  }
}

TEST_F(parameter_names, CommonNamesFollowTheSlotOrder) {
  struct row {
    int16_t slot;
    int16_t number;
    const char* name;
  };
  const row rows[] = {
      {460, 57, "COMMON SWITCH 1"}, {545, 278, "COMMON SWITCH 3"}, {546, 248, "SMTC RLY ON/OFF DLY"},
      {491, 90, "M MACRO CALL O9009"}, {501, 100, "G MACRO CALL O9019"}, {736, 829, "SPARE PARAMETER"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(parameter_numbers[size_t(r.slot)], r.number);
    EXPECT_EQ(name_of_slot(r.slot), r.name) << r.slot;
  }
  EXPECT_EQ(name_of(818), "SP ROTATION  INTRVL");  // two blanks, as the control shows it
}

TEST_F(parameter_names, C_AxisTakes597Not593) {
  EXPECT_EQ(parameter_slot(593), -1);
  EXPECT_EQ(parameter_slot(597), 36 * parameter_axis_count + 5);
}

TEST_F(parameter_names, SpindleNamesOnlyForTheSpindleColumnWithTheDigitalDrive) {
  struct row {
    int16_t slot;
    bool digital_drive;
    const char* name;
  };
  const row rows[] = {
      {4 * 10 + 5, false, "RATIO (STEPS/UNIT)"}, {4 * 10 + 5, true, "SLIP GAIN"},
      {25 * 10 + 5, true, "D:Y CURRENT RATIO%"}, {36 * 10 + 5, true, "ENC. SCALE FACTOR"},
      {4 * 10 + 0, true, "RATIO (STEPS/UNIT)"},  {4 * 10 + 4, true, "RATIO (STEPS/UNIT)"},
      {545, true, "COMMON SWITCH 3"},
  };
  for (const row& r : rows) {
    parameter(278, r.digital_drive ? CS3_DIGITAL_SPINDLE_DRIVE : 0);
    EXPECT_EQ(name_of_slot(r.slot), r.name) << r.slot << " " << r.digital_drive;
  }
}

TEST_F(parameter_names, SlotOutsideTheTableHasAnEmptyName) {
  EXPECT_EQ(name_of_slot(-1), "");
  EXPECT_EQ(name_of_slot(parameter_slot_count), "");
}

TEST_F(parameter_names, LongNameIsCutToTwentyCharactersAndEnded) {
  // Join the first kind names into one text of more than 20 characters, as a
  // language file with a long name would give.
  const char* first = get_axis_parameter_name_text(0);
  ASSERT_EQ(get_axis_parameter_name_text(1), first + std::strlen(first) + 1);
  ASSERT_EQ(get_axis_parameter_name_text(2), get_axis_parameter_name_text(1) + std::strlen(get_axis_parameter_name_text(1)) + 1);
  char* text = const_cast<char*>(first);
  text[std::strlen(text)] = '-';
  text[std::strlen(text)] = '-';
  ASSERT_GT(std::strlen(first), 20u);
  std::string name = name_of_slot(0);
  EXPECT_EQ(name, std::string(first, 20));
}

TEST_F(parameter_names, BitTablesByParameterNumber) {
  struct row {
    int16_t number;
    int16_t base;
  };
  const row rows[] = {
      {1, 4563},   {15, 4563},  {176, 4563}, {462, 4563},  // axis SWITCHES
      {57, 4595},  {209, 4627}, {278, 4659}, {315, 4723}, {734, 4755}, {737, 4787},
      {266, 4691}, {271, 4691}, {382, 4691}, {490, 4691},  // the second switch words
      {2, 4691},                                            // any other parameter
  };
  for (const row& r : rows) EXPECT_EQ(parameter_bit_name_base(r.number), r.base) << r.number;
  struct bit_row {
    int16_t number, bit;
    const char* name;
  };
  const bit_row bits[] = {
      {43, 3, "DISABLED"},         {278, 11, "ZELK VECTOR DRIVE"}, {278, 14, "SPIN MOTOR OTEMP NC"},
      {734, 13, "REGEN. OVERHEAT"}, {734, 18, "SPARE"},             {737, 2, "EXTENDED MEMORY"},
      {315, 15, "FIFTH  AXIS"},    {266, 9, "TEMP SENSOR"},        {57, 31, "DOOR STOP SPINDLE"},
  };
  for (const bit_row& b : bits) EXPECT_STREQ(get_parameter_bit_name(b.number, b.bit), b.name) << b.number;
  // The bits the Part leaves unnamed have terse names of their own.
  for (int16_t bit : {24, 25}) EXPECT_STRNE(get_parameter_bit_name(278, bit), "");
  EXPECT_STRNE(get_parameter_bit_name(315, 23), "");
}

TEST_F(parameter_names, GroupsInTabOrderWithTheirTitles) {
  const char* titles[] = {"COMMON", "SOFTWARE    ", "INPUT INVERT", " SYSTEM ", " AXIS", "COMPENSATION", "DGNOS"};
  const int16_t lines[] = {12, 4, 2, 10, 0, 0, 0};
  for (int16_t g = 0; g < parameter_group_count; ++g) {
    EXPECT_STREQ(get_parameter_group_title(parameter_groups[g].title_id), titles[g]) << g;
    EXPECT_EQ(parameter_groups[g].line_count, lines[g]) << g;
  }
  EXPECT_EQ(parameter_groups[4].axis_tab_count, 10);
  EXPECT_EQ(parameter_groups[5].axis_tab_count, 6);
  EXPECT_NE(parameter_groups[6].lines, nullptr);  // DGNOS: a marker, no lines
  EXPECT_STREQ(get_parameter_group_title(12), " Sp ");
  EXPECT_STREQ(get_parameter_group_title(16), " TT ");
  EXPECT_STREQ(get_parameter_group_title(20), " SS ");
  EXPECT_EQ(get_parameter_group_title(17), nullptr);
  EXPECT_EQ(get_parameter_group_title(0), nullptr);
}

TEST_F(parameter_names, LinesHoldSlotPlusOneOfTheirParameters) {
  auto number_at = [](const parameter_line_rec& line, int i) {
    return line.entries[i] ? parameter_numbers[size_t(line.entries[i] - 1)] : 0;
  };
  const parameter_line_rec* common = parameter_groups[0].lines;
  EXPECT_EQ(parameter_line_kind(common[4]), LINE_BITS_LOW);
  EXPECT_EQ(parameter_line_kind(common[5]), LINE_BITS_HIGH);
  EXPECT_EQ(number_at(common[5], 0), 278);
  EXPECT_EQ(parameter_line_axis(common[10]), 10);
  EXPECT_EQ(number_at(common[10], 0), 738);
  EXPECT_EQ(number_at(common[10], 18), 809);
  EXPECT_EQ(number_at(common[10], 19), 0);
  EXPECT_EQ(number_at(common[11], 19), 829);
  const parameter_line_rec* system = parameter_groups[3].lines;
  EXPECT_EQ(system[2].title, 328);
  EXPECT_EQ(number_at(system[3], 7), 710);
  // AXIS, tab Z: bits of SWITCHES and SPARE 2, then kinds 1-16, 17-26 29 30 31, 32-43.
  const parameter_group_rec& z = parameter_groups[4].axis_tabs[2];
  EXPECT_EQ(z.title_id, 9);
  EXPECT_EQ(z.lines[0].title, 347);
  EXPECT_EQ(z.lines[6].title, 351);
  EXPECT_EQ(number_at(z.lines[0], 0), 29);
  EXPECT_EQ(number_at(z.lines[2], 0), 268);
  EXPECT_EQ(number_at(z.lines[4], 0), 30);    // Z P GAIN
  EXPECT_EQ(number_at(z.lines[5], 8), 64);    // Z TOOL CHANGE OFFSET
  EXPECT_EQ(number_at(z.lines[5], 10), 274);  // kind 29 after kind 26
  EXPECT_EQ(number_at(z.lines[6], 11), 764);  // Z AIR BRAKE ON DELAY, kind 43
  EXPECT_EQ(number_at(z.lines[6], 12), 0);
  EXPECT_EQ(parameter_groups[4].axis_tabs[9].lines[0].title, 470);
  EXPECT_STREQ(get_label_text(z.lines[0].title), "Z  BIT SW A ");
  EXPECT_STREQ(get_label_text(455), "U BIT SWTCHA");
  EXPECT_STREQ(get_label_text(474), "TT PARAMETRC");
  // COMPENSATION: one lead-screw line per axis X Y Z A B V.
  const int16_t axes[] = {0, 1, 2, 3, 4, 7};
  for (int t = 0; t < 6; ++t) {
    const parameter_line_rec& line = parameter_groups[5].axis_tabs[t].lines[0];
    EXPECT_EQ(parameter_line_kind(line), LINE_LEAD_SCREW);
    EXPECT_EQ(parameter_line_axis(line), axes[t]);
  }
}

TEST_F(parameter_names, CursorsReturnToTheFirstLineOnReset) {
  parameter_groups[0].cursor.line = 7;
  parameter_axis_tabs[3].cursor.column = 5;
  reset_parameter_group_words();
  EXPECT_EQ(parameter_groups[0].cursor.line, 0);
  EXPECT_EQ(parameter_axis_tabs[3].cursor.column, 0);
  EXPECT_EQ(parameter_groups[4].axis_tabs, parameter_axis_tabs);
}

}  // namespace
