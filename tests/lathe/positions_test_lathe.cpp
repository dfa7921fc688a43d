// The LATHE's axis position routines: the five systems with X on the
// diameter and in tenths, the ORIGIN entry of the OPERATOR position, the
// unit labels, the auxiliary axis line, and the highest tool number.
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "executive/control_utilities.h"
#include "executive/discrete_io.h"
#include "executive/power_up.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/text_formats.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "pages/position_services.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t ratio = 100000;  // counts per inch on X and Z: a count is a tenth of the unit

class LathePositions : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();  // the texts of the messages and labels
    for (int16_t a = 0; a < 12; ++a) {
      kept_switches[a] = axis_switches(a);
      kept_ratio[a] = get_axis_parameter(KIND_RATIO, a);
      set_axis_parameter(KIND_SWITCHES, a, 0);
    }
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
    for (int16_t a : {0, 1, 2}) set_axis_parameter(KIND_RATIO, a, ratio);
    // Inch before the unit scales are derived: an earlier test may leave metric.
    kept_dimensioning = get_setting(SETTING_DIMENSIONING);
    set_setting(SETTING_DIMENSIONING, 0);
    compute_axis_unit_scales();
    reset_axis_position_words();
    for (int16_t a = 0; a < 10; ++a) {
      axis_position_regs[a][1].store(0);
      axis_position_regs[a][2].store(0);
      work_offsets_in_effect[a] = 0;
    }
    for (int16_t a = 0; a < offset_term_axes; ++a) exec_profile_shift[a] = 0;
    operating_mode = MODE_MEM;
    clear_input_line();
    message_line_text[0] = 0;
  }
  void TearDown() override {
    for (int16_t a = 0; a < 12; ++a) {
      set_axis_parameter(KIND_SWITCHES, a, kept_switches[a]);
      set_axis_parameter(KIND_RATIO, a, kept_ratio[a]);
    }
    compute_axis_unit_scales();
    set_setting(SETTING_DIMENSIONING, kept_dimensioning);
    for (int16_t a = 0; a < 10; ++a) {
      axis_position_regs[a][1].store(0);
      axis_position_regs[a][2].store(0);
      work_offsets_in_effect[a] = 0;
    }
    reset_axis_position_words();
    clear_input_line();
    operating_mode = MODE_MEM;
  }
  static void type(const char* text) {
    clear_input_line();
    for (const char* p = text; *p; ++p) input_line[input_line_length++] = *p;
    input_line[input_line_length] = 0;
  }
  int32_t kept_switches[12] = {}, kept_ratio[12] = {};
  int32_t kept_dimensioning = 0;
};

}  // namespace

TEST_F(LathePositions, DiameterXInEverySystem) {
  axis_position_regs[0][1].store(100000);  // X at radius 1.0000 in
  axis_position_regs[0][2].store(150000);  // commanded to radius 1.5000 in
  axis_position_regs[2][1].store(-12345);  // Z at -0.12345 in
  struct system_case {
    int16_t system, axis;
    int32_t expected;  // tenths of the unit
  };
  const system_case cases[] = {
      {POS_OPERATOR, 0, 200000}, {POS_WORK, 0, 200000},  {POS_MACHINE, 0, 200000},
      {POS_DIST_TO_GO, 0, 100000}, {POS_MACHINE, 2, -12345}, {POS_WORK, 2, -12345},
  };
  for (const system_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << " axis " << c.axis);
    EXPECT_EQ(get_lathe_axis_display_position(0, c.system, c.axis), c.expected);
  }
  // A work offset in axis units counts ten times on Z; the profile-cycle shift is left out.
  work_offsets_in_effect[2] = 1000;
  exec_profile_shift[2] = 200;
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_WORK, 2), -12345 + 8000);
  // In JOG mode DIST TO GO is the distance from the jog origin.
  operating_mode = MODE_JOG;
  jog_offsets[0] = 2500;
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_DIST_TO_GO, 0), 2 * (100000 - 25000));
}

TEST_F(LathePositions, OriginEntry) {
  axis_position_regs[0][1].store(100000);
  axis_position_regs[2][1].store(-50000);
  type("X2.0");
  set_operator_origin();
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_OPERATOR, 0), 200000);
  type("Z1.25");
  set_operator_origin();
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_OPERATOR, 2), 125000);
  // The common reading in axis units follows the same origin.
  EXPECT_EQ(get_axis_display_position(0, POS_OPERATOR, 2), 12500);
  EXPECT_EQ(get_axis_display_position(0, POS_OPERATOR, 0), 10000);  // at radius, as the common pages show X
  axis_position_regs[0][1].store(120000);  // X moves out by 0.2 in on the radius
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_OPERATOR, 0), 240000);

  struct refusal_case {
    const char* typed;
    const char* message;
  };
  const refusal_case refusals[] = {{"Q1.0", "INVALID AXIS"}, {"X", "INVALID NUMBER"}, {"X1000.0", "INVALID NUMBER"}};
  for (const refusal_case& r : refusals) {
    SCOPED_TRACE(r.typed);
    message_line_text[0] = 0;
    const int32_t kept = operator_offsets[0];
    type(r.typed);
    set_operator_origin();
    EXPECT_STREQ(message_line_text, r.message);
    EXPECT_EQ(operator_offsets[0], kept);
    EXPECT_GT(input_line_length, 0);  // the typed line stays
  }
  // Without a typed line in JOG mode the jog axis reads 0; axis 5 (C) is allowed.
  clear_input_line();
  operating_mode = MODE_JOG;
  jog_axis = 0;
  set_operator_origin();
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_OPERATOR, 0), 0);
  message_line_text[0] = 0;
  jog_axis = 6;
  set_operator_origin();
  EXPECT_STREQ(message_line_text, "INVALID AXIS");
  jog_axis = 0;
}

TEST_F(LathePositions, UnitLabels) {
  char label[8];
  set_axis_parameter(KIND_SWITCHES, 5, LSW_ROTARY_AXIS);
  EXPECT_EQ(get_axis_unit_label(label, 5), 1);
  EXPECT_STREQ(label, " deg");
  EXPECT_EQ(get_axis_unit_label(label, 0), 0);
  EXPECT_STREQ(label, " in");
  EXPECT_EQ(get_axis_unit_label(label, 6), 0);  // a linear axis without ROTARY AXIS
  set_setting(SETTING_DIMENSIONING, 1);
  EXPECT_EQ(get_axis_unit_label(label, 2), 1);
  EXPECT_STREQ(label, " mm");
}

TEST_F(LathePositions, AuxAxisLine) {
  struct aux_case {
    const char* name;
    int16_t metric, state;
    int32_t counter;
    const char* expected;
  };
  const aux_case cases[] = {
      {"inch", 0, 0, 12345, "U    1.2345 in"},
      {"metric", 1, 0, 10000, "U    25.400 mm"},
      {"unknown inch", 0, -1, 5, "U    *.**** in"},
      {"unknown metric", 1, -3, 5, "U     *.*** mm"},
  };
  for (const aux_case& c : cases) {
    SCOPED_TRACE(c.name);
    set_setting(SETTING_DIMENSIONING, c.metric);
    aux_axis_state[1] = c.state;
    aux_axis_counter[1] = c.counter;
    goto_text_cell(0, 5);
    draw_aux_axis_position(1);
    EXPECT_EQ(pages_test::text_row(5), c.expected);
  }
  aux_axis_state[1] = 0;
  aux_axis_counter[1] = 0;
}

TEST_F(LathePositions, MaxToolNumberAndDriveBits) {
  struct tool_case {
    int16_t turret, method, tools, expected;
  };
  const tool_case cases[] = {
      {2, 0, 12, 12}, {2, 1, 12, 50}, {3, 2, 24, 50}, {3, 3, 24, 24}, {1, 1, 10, 10}, {5, 1, 20, 20},
  };
  const int32_t kept_type = get_parameter_by_number(PAR_TOOL_CHANGER_TYPE);
  const int32_t kept_tools = get_parameter_by_number(PAR_NUMBER_OF_TOOLS);
  const int32_t kept_method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
  for (const tool_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turret " << c.turret << " method " << c.method);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.turret);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, c.tools);
    set_setting(LSETTING_TOOL_CHANGE_METHOD, c.method);
    EXPECT_EQ(get_max_tool_number(), c.expected);
    EXPECT_EQ(validate_tool_number(-1), c.expected);  // the highest tool a tool page offers
    EXPECT_EQ(validate_tool_number(int16_t(c.expected + 1)), 0);
  }
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, kept_type);
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, kept_tools);
  set_setting(LSETTING_TOOL_CHANGE_METHOD, kept_method);

  const int32_t kept_cs3 = common_switch_3();
  set_parameter_by_number(278, kept_cs3 & ~CS3_DIGITAL_SPINDLE_DRIVE);
  EXPECT_EQ(drive_status_bit_char(0), '*');
  set_parameter_by_number(278, kept_cs3 | CS3_DIGITAL_SPINDLE_DRIVE);
  spindle_drive_status_word.store(0x2);
  EXPECT_EQ(drive_status_bit_char(1), '1');
  EXPECT_EQ(drive_status_bit_char(0), '0');
  spindle_drive_status_word.store(0);
  set_parameter_by_number(278, kept_cs3);
}
