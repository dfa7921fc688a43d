// Factory parameters of the machine models: the first start's model 1, the
// preset row that model 20 changes for later calls, the telling rows of six
// models, and the rules every one of the 94 models keeps.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <vector>

#include "executive/execution_reset.h"
#include "machine_fixture.h"
#include "offsets/pocket_table.h"
#include "pages/factory_parameters.h"
#include "pages/maintenance_page.h"
#include "pallet/pallet_changer.h"

namespace {

constexpr int16_t X = 0, Y = 1, Z = 2, A = 3, B = 4, C = 5, T = 9;

struct factory_parameters : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's models come with its own tables";
  }
  static int32_t kind(int16_t k, int16_t axis) { return get_axis_parameter(k, axis); }
  static double travel(int16_t axis) {
    return double(kind(KIND_MAX_TRAVEL, axis)) / double(kind(KIND_RATIO, axis));
  }
  static std::vector<int32_t> parameter_block() {
    std::vector<int32_t> v;
    for (int16_t s = 0; s < parameter_slot_count; ++s) v.push_back(get_parameter(s));
    return v;
  }
  static std::vector<int32_t> settings_block() {
    std::vector<int32_t> v;
    for (int16_t s = 1; s <= setting_count; ++s) v.push_back(get_setting(s));
    return v;
  }
  static bool column_is_preset_row(int16_t axis, int16_t row) {
    for (int16_t k = 0; k < rotary_preset_values; ++k)
      if (kind(k, axis) != rotary_presets[row][k]) return false;
    return true;
  }
  // A model on a cleared image, as a model change leaves it.
  static void load_model(int16_t model) {
    std::memset(bbu_image + bbu::parameters, 0, bbu::parameters_end - bbu::parameters);
    for (int16_t s = 1; s <= setting_count; ++s) set_setting(s, 0);
    set_factory_parameters(model);
  }
};

TEST_F(factory_parameters, FirstStartGivesModelOne) {
  for (int16_t p = 0; p < pocket_table_size; ++p) pocket_tool_table[p] = 7;
  tool_unknown = 0;
  if constexpr (is_mill) pallet_count = 0;
  set_factory_parameters(1);
  EXPECT_EQ(par<710>(), 6);     // servo-arm side-mount changer
  EXPECT_EQ(par<65>(), 24);
  EXPECT_EQ(par<131>(), 8000);
  EXPECT_EQ(par<605>(), 3);     // rotary pallet changer
  EXPECT_NEAR(travel(X), 20.0, 0.001);
  EXPECT_NEAR(travel(Y), 18.0, 0.001);
  EXPECT_NEAR(travel(Z), 13.0, 0.001);
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 22);
  EXPECT_TRUE(column_is_preset_row(A, 21));
  // B is the servo arm's axis without the second board: hidden, no rotary table on it.
  EXPECT_EQ(get_setting(SETTING_5TH_AXIS), 0);
  EXPECT_NE(axis_switches(B) & SW_INVIS_AXIS, 0);
  // What keeps the emulated machine healthy.
  EXPECT_NE(common_switch_3() & CS3_SPIN_MOTOR_OTEMP_NC, 0);
  EXPECT_EQ(common_switch_1() & (CS1_OVER_TEMP_IS_NC | CS1_NONINV_SPINDLE_STOP), 0);
  for (int16_t axis = 0; axis < parameter_axis_count; ++axis) EXPECT_EQ(axis_switches(axis) & 0x4000, 0) << axis;
  for (int16_t axis : {C, int16_t(6), int16_t(7), int16_t(8), T}) EXPECT_TRUE(axis_disabled(axis)) << axis;
  for (int16_t axis : {X, Y, Z, A, B}) EXPECT_FALSE(axis_disabled(axis)) << axis;
  // The fixed resets.
  for (int16_t job = 0; job < 30; ++job) EXPECT_EQ(maintenance_due[job], -1) << job;
  for (int16_t p = 0; p < pocket_table_size; ++p) EXPECT_EQ(pocket_tool_table[p], 0) << p;
  EXPECT_EQ(tool_unknown, -1);
  if constexpr (is_mill) { EXPECT_EQ(pallet_count, 2); }
}

TEST_F(factory_parameters, WritesOnlyWhatItNamesAndReadsNothingOfIt) {
  // On an image of zeroes and on one of a pattern the named parameters come
  // out the same; every other one keeps its value, so a first start leaves it 0.
  set_factory_parameters(1);
  std::vector<int32_t> from_zero = parameter_block();
  for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, 0x5A5A5A5A);
  set_factory_parameters(1);
  std::vector<int32_t> from_pattern = parameter_block();
  int named = 0;
  for (int16_t s = 0; s < parameter_slot_count; ++s) {
    if (from_pattern[size_t(s)] == 0x5A5A5A5A) {
      EXPECT_EQ(from_zero[size_t(s)], 0) << "slot " << s;
    } else {
      EXPECT_EQ(from_pattern[size_t(s)], from_zero[size_t(s)]) << "slot " << s;
      ++named;
    }
  }
  EXPECT_GT(named, 250);
  EXPECT_LT(named, parameter_slot_count);
}

TEST_F(factory_parameters, NumbersOutsideTheModelsGetTheCommonValues) {
  load_model(0);
  std::vector<int32_t> parameters_0 = parameter_block(), settings_0 = settings_block();
  std::vector<int32_t> presets_0(&rotary_presets[0][0], &rotary_presets[0][0] + 23 * 46);
  load_model(95);
  EXPECT_EQ(parameter_block(), parameters_0);
  EXPECT_EQ(settings_block(), settings_0);
  EXPECT_EQ(std::vector<int32_t>(&rotary_presets[0][0], &rotary_presets[0][0] + 23 * 46), presets_0);
  EXPECT_EQ(par<66>(), 5000);  // SPINDLE ORI DELAY, a common value
  EXPECT_EQ(par<710>(), 0);    // no model data
  EXPECT_EQ(maintenance_due[29], -1);
}

TEST_F(factory_parameters, ModelTwentyLeavesItsRowTwelveForLaterCalls) {
  EXPECT_EQ(rotary_presets[12][30], 40);  // before any call
  load_model(20);
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 13);
  EXPECT_EQ(rotary_presets[12][30], 2048);
  EXPECT_EQ(kind(30, A), 2048);
  EXPECT_TRUE(column_is_preset_row(A, 12));
  load_model(1);
  EXPECT_EQ(rotary_presets[12][30], 2048);
}

TEST_F(factory_parameters, TellingRows) {
  struct row {
    int16_t model;
    int32_t changer_type, tools, rpm;
    double x, y, z;
    int16_t a_row, b_row;  // preset row of the A and B column, -1 none
    int32_t pallet_type, spindle_type;
  };
  const row rows[] = {
      {1, 6, 24, 8000, 20, 18, 13, 21, -1, 3, 1},  // B is the changer's arm
      {13, 1, 10, 10000, 50, 103, 6.4, -1, -1, 0, 1},
      {20, 8, 38, 5000, 150, 50, 60, 12, -1, 0, 1},
      {29, 9, 50, 50000, 8, 8, 8, -1, -1, 0, 2},
      {45, 1, 20, 7500, 20.25, 20, 12.5, -1, -1, 0, 1},
      {94, 5, 30, 7500, 150, 50, 14.1, -1, -1, 0, 1},
  };
  for (const row& r : rows) {
    load_model(r.model);
    SCOPED_TRACE(r.model);
    EXPECT_EQ(par<710>(), r.changer_type);
    EXPECT_EQ(par<65>(), r.tools);
    EXPECT_EQ(par<131>(), r.rpm);
    EXPECT_NEAR(travel(X), r.x, 0.001);
    EXPECT_NEAR(travel(Y), r.y, 0.001);
    EXPECT_NEAR(travel(Z), r.z, 0.001);
    EXPECT_EQ(get_setting(SETTING_4TH_AXIS), r.a_row + 1);
    EXPECT_EQ(get_setting(SETTING_5TH_AXIS), r.b_row + 1);
    if (r.a_row >= 0) { EXPECT_TRUE(column_is_preset_row(A, r.a_row)); }
    if (r.b_row >= 0) { EXPECT_TRUE(column_is_preset_row(B, r.b_row)); }
    EXPECT_EQ(par<605>(), r.pallet_type);
    EXPECT_EQ(par<736>(), r.spindle_type);
  }
  load_model(94);
  EXPECT_EQ(kind(2, X), 12000);  // X D GAIN
  EXPECT_EQ(par<150>(), 2358);
}

TEST_F(factory_parameters, FiveAxisModelsTakeTheirPresetRows) {
  struct row {
    int16_t model;
    int16_t a_row, b_row;
  };
  const row rows[] = {
      {2, 21, -1}, {5, 21, -1}, {89, 21, 22}, {90, -1, 22}, {91, 21, 22}, {92, 21, 22},
      {50, 15, 16}, {51, 15, 16}, {68, 17, 18}, {69, 17, 18}, {73, 19, 20}, {74, 19, -1},  // 74's servo arm keeps B
  };
  for (const row& r : rows) {
    load_model(r.model);
    SCOPED_TRACE(r.model);
    if (r.a_row >= 0) {
      EXPECT_EQ(get_setting(SETTING_4TH_AXIS), r.a_row + 1);
      EXPECT_TRUE(column_is_preset_row(A, r.a_row));
    }
    EXPECT_EQ(get_setting(SETTING_5TH_AXIS), r.b_row + 1);
    if (r.b_row >= 0) { EXPECT_TRUE(column_is_preset_row(B, r.b_row)); }
  }
  // Models with their own columns name a rotary table as well.
  for (int16_t model : {12, 22, 24, 26, 90}) {
    load_model(model);
    EXPECT_NE(get_setting(SETTING_4TH_AXIS), 0) << model;
    EXPECT_FALSE(axis_disabled(A)) << model;
  }
}

// The travels (inches) each model group keeps to.
struct group_row {
  int16_t first, last;
  double x_min, x_max, y_min, y_max, z_min, z_max;
};
constexpr group_row groups[] = {
    {1, 5, 20, 50, 18, 40, 13, 36},        // pallet-changer machines
    {6, 11, 64, 120, 40, 40, 20, 40},      // long beds, Y 40
    {12, 12, 20, 40, 16, 30, 16, 25},      // the five-axis machine
    {13, 18, 50, 209, 60, 103, 6.4, 6.4},  // large tables, 6.4 in of Z
    {19, 26, 84, 150, 40, 60, 60, 60},     // travelling columns, Z 60
    {27, 41, 8, 40, 8, 20, 8, 25},         // small and special machines
    {42, 92, 20, 200, 16, 60, 12.5, 36},   // the main series
    {93, 94, 100, 150, 40, 60, 12, 16},    // the wide machines
};

TEST_F(factory_parameters, EveryModelKeepsTheRules) {
  // Inputs the supervision watches: no model inverts them.
  const uint32_t watched_inputs = 0x10103F88u;  // LOW TSC, E-STOP, DOOR, M-FIN, BUSS, AIR, LUBE, REGEN, LOW TRANS OIL, GROUND FAULT
  const int32_t changer_types[] = {1, 5, 6, 8, 9, 10};
  for (const group_row& g : groups) {
    for (int16_t model = g.first; model <= g.last; ++model) {
      SCOPED_TRACE(model);
      load_model(model);
      bool used[10] = {true, true, true};
      used[A] = get_setting(SETTING_4TH_AXIS) != 0;
      used[B] = get_setting(SETTING_5TH_AXIS) != 0;
      int32_t changer = par<710>();
      if (changer == 6 || changer == 10) {  // the servo arm: hidden, and no rotary table on it
        used[B] = true;
        EXPECT_NE(axis_switches(B) & SW_INVIS_AXIS, 0);
        EXPECT_EQ(get_setting(SETTING_5TH_AXIS), 0);
      }
      if (par<618>() == 2) used[par<804>()] = true;       // a servo carousel
      int32_t pallet_axis = par<605>() != 0 ? par<708>() : -1;
      if (pallet_axis >= 0) {
        ASSERT_TRUE(pallet_axis >= 0 && pallet_axis < 10);
        EXPECT_FALSE(pallet_axis == A && get_setting(SETTING_4TH_AXIS) != 0);
        EXPECT_FALSE(pallet_axis == B && get_setting(SETTING_5TH_AXIS) != 0);
        used[pallet_axis] = true;
      }
      for (int16_t axis = 0; axis < 10; ++axis) {
        if (!used[axis]) {
          if (axis >= A) { EXPECT_TRUE(axis_disabled(axis)) << "axis " << axis; }
          continue;
        }
        for (int16_t k : {KIND_RATIO, KIND_MAX_TRAVEL, int16_t(7), int16_t(6), int16_t(1), int16_t(2), KIND_I_GAIN,
                          int16_t(8), KIND_FUSE_LEVEL, int16_t(15)})
          EXPECT_NE(kind(k, axis), 0) << "axis " << axis << " kind " << k;
        if (axis != pallet_axis) { EXPECT_FALSE(axis_disabled(axis)) << "axis " << axis; }
      }
      for (int16_t axis = X; axis <= B; ++axis) EXPECT_NE(kind(KIND_RATIO, axis), 0) << "axis " << axis;
      EXPECT_NE(par<131>(), 0);
      EXPECT_NE(par<59>(), 0);
      EXPECT_GE(par<65>(), 1);
      EXPECT_LE(par<65>(), 200);
      EXPECT_NE(std::find(std::begin(changer_types), std::end(changer_types), changer), std::end(changer_types));
      // The changer that carries numbered steps reaches the controller only on the QV series.
      if (changer == 8) { EXPECT_NE(common_switch_2() & CS2_QV_SERIES_CNC, 0); }
      int32_t pallet = par<605>();
      EXPECT_TRUE(pallet == 0 || pallet == 3 || pallet == 4 || pallet == 5);
      // Polarities under which the emulated machine reads healthy.
      EXPECT_EQ(common_switch_1() & (CS1_OVER_TEMP_IS_NC | CS1_NONINV_SPINDLE_STOP | CS1_INV_BUSS_PWR_FAULT), 0);
      EXPECT_NE(common_switch_3() & CS3_SPIN_MOTOR_OTEMP_NC, 0);
      EXPECT_EQ(common_switch_3() & (CS3_DOOR_SAFETY_SW_INV | CS3_DIGITAL_SPINDLE_DRIVE), 0);
      EXPECT_EQ(uint32_t(input_invert()) & watched_inputs, 0u);
      for (int16_t axis = 0; axis < 10; ++axis) EXPECT_EQ(axis_switches(axis) & 0x4000, 0) << "axis " << axis;
      // The travels of the model's group.
      EXPECT_GE(travel(X), g.x_min - 0.001);
      EXPECT_LE(travel(X), g.x_max + 0.001);
      EXPECT_GE(travel(Y), g.y_min - 0.001);
      EXPECT_LE(travel(Y), g.y_max + 0.001);
      EXPECT_GE(travel(Z), g.z_min - 0.001);
      EXPECT_LE(travel(Z), g.z_max + 0.001);
      for (int16_t job = 0; job < 30; ++job) ASSERT_EQ(maintenance_due[job], -1);
    }
  }
}

}  // namespace
