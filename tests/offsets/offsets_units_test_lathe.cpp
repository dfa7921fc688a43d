// The lathe's offsets on a change of DIMENSIONING: each length column of the
// tools once, taper and tip kept, the work offset rows with the G50 and the
// common row and their copies in force, axes out of use and rotary axes
// kept, the manual-jog limits and a valid check word.
#include <gtest/gtest.h>

#include "executive/switch_bits.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets_fixture.h"
#include "pages/manual_jog.h"
#include "screen/unit_settings.h"

namespace {

struct LatheOffsetUnits : offsets_fixture {};

TEST_F(LatheOffsetUnits, InchToMetricAndBack) {
  // X, Z; A (3) linear in use; B (4) rotary in use; C (5) DISABLED.
  set_axis_parameter(KIND_SWITCHES, 1, SW_DISABLED);
  set_axis_parameter(KIND_SWITCHES, 3, 0);
  set_axis_parameter(KIND_SWITCHES, 4, LSW_ROTARY_AXIS);
  set_axis_parameter(KIND_SWITCHES, 5, SW_DISABLED);
  for (int16_t c = 0; c < tool_offset_column_count; ++c) tool_offset_table[c][6] = 1000;
  tool_offset_table[TOOL_X_GEOMETRY][0] = 100000;
  tool_offset_table[TOOL_TAPER][0] = 100;
  tool_tips[6] = 3;
  const int32_t row_values[6] = {100000, 100000, -50000, 1000, 90000, 90000};
  for (int16_t a = 0; a < 6; ++a) {
    work_offset_table[1][a] = row_values[a];
    work_offset_table[105][a] = row_values[a];
    common_work_offset[a] = row_values[a];
  }
  g92_offset[0] = 10000;
  g92_offset[5] = 777;
  travel_limit_max()[0] = 10000;
  renew_offset_check_word();

  set_setting(SETTING_DIMENSIONING, 1);
  convert_offset_units();
  // Each length column once (twice would give 6452); taper and tip kept.
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], 254000);
  for (int16_t c : {TOOL_X_GEOMETRY, TOOL_X_WEAR, TOOL_Z_GEOMETRY, TOOL_Z_WEAR, TOOL_RADIUS_GEOMETRY, TOOL_RADIUS_WEAR})
    EXPECT_EQ(tool_offset_table[c][6], 2540) << c;
  EXPECT_EQ(tool_offset_table[TOOL_TAPER][6], 1000);
  EXPECT_EQ(tool_offset_table[TOOL_TAPER][0], 100);
  EXPECT_EQ(tool_tips[6], 3);
  // Linear axes in use convert; Y and C (DISABLED) and the rotary B keep theirs.
  const int32_t converted[6] = {254000, 100000, -127000, 2540, 90000, 90000};
  for (int16_t a = 0; a < 6; ++a) {
    EXPECT_EQ(work_offset_table[1][a], converted[a]) << a;
    EXPECT_EQ(work_offset_table[105][a], converted[a]) << a;
    EXPECT_EQ(common_work_offset[a], converted[a]) << a;
  }
  EXPECT_EQ(g92_offset[0], 25400);
  EXPECT_EQ(g92_offset[5], 777);
  // The copies in force follow.
  EXPECT_EQ(work_offset_copy[1][0], 25400);
  EXPECT_EQ(g92_offset_in_effect[0], 25400);
  EXPECT_EQ(interp_position_shift[0], 25400);
  EXPECT_EQ(interp_work_shift[2], -12700);
  EXPECT_EQ(travel_limit_max()[0], 25400);
  EXPECT_TRUE(check_word_valid());

  set_setting(SETTING_DIMENSIONING, 0);
  convert_offset_units();
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], 100000);
  EXPECT_EQ(work_offset_table[1][2], -50000);
  EXPECT_EQ(work_offset_table[1][4], 90000);
  EXPECT_EQ(g92_offset[0], 10000);
  EXPECT_TRUE(check_word_valid());
}

}  // namespace
