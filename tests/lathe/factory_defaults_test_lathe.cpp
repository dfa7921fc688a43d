// The LATHE factory values of the 20 models: the tables' shape (every slot
// written at most once, 144-176 values a model), the telling rows and switch
// words, the settings edge cases, the models outside 1..20, and a
// consistency check of every model against the emulated machine (fitted axes
// complete, missing axes disabled, first-board channels, spindle and turret
// values).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "../executive/exec_core_fixture.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "lathe/control/factory_defaults.h"
#include "pages/factory_parameters.h"
#include "pages/maintenance_page.h"

namespace {

constexpr int16_t AX_X = 0, AX_Y = 1, AX_Z = 2, AX_A = 3, AX_B = 4, AX_C = 5, AX_SP = 9, AX_SS = 11;

struct lathe_factory : exec_core_test {
  // Both tables cleared, as the callers leave them, then the model's values.
  void load(int16_t model) {
    for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, 0);
    for (int16_t n = 1; n <= setting_count; ++n) set_setting(n, 0);
    set_factory_parameters(model);
  }
  static int32_t par(int16_t number) { return get_parameter_by_number(number); }
  static int32_t axis(int16_t kind, int16_t a) { return get_axis_parameter(kind, a); }
};

// Every target named once: the common block and the model table share no
// slot and none repeats, and each model's column writes 144 to 176 values.
TEST_F(lathe_factory, EverySlotIsWrittenAtMostOnce) {
  std::set<std::pair<int, int>> seen;  // (0 parameter / 1 setting, number)
  for (const lathe_factory_value& s : lathe_common_settings) EXPECT_TRUE(seen.insert({1, s.number}).second) << s.number;
  for (const lathe_factory_value& p : lathe_common_parameters) EXPECT_TRUE(seen.insert({0, p.number}).second) << p.number;
  EXPECT_EQ(seen.size(), 29u + 257u);
  for (const lathe_model_slot& slot : lathe_model_slots)
    EXPECT_TRUE(seen.insert({slot.target == SLOT_SETTING ? 1 : 0, slot.number}).second) << slot.number;
  EXPECT_EQ(seen.size(), 29u + 257u + 186u);
  for (int16_t model = 1; model <= 20; ++model) {
    int written = 0;
    for (const lathe_model_slot& slot : lathe_model_slots) written += slot.values[model - 1] != not_written;
    EXPECT_GE(written, 144) << model;
    EXPECT_LE(written, 176) << model;
  }
  // The common settings as listed, in their values.
  const std::pair<int16_t, int32_t> settings[] = {
      {4, 1},    {5, 1},      {11, 9},      {22, 100},   {28, 1},   {31, 1},   {32, 1},   {41, 1},
      {43, 1},   {44, 50},    {54, 7},      {70, 1},     {72, 1000}, {73, 500}, {74, 1},  {75, 1},
      {81, 1},   {85, 500},   {90, -80000}, {91, -60000}, {99, 30}, {102, 10000}, {115, 2}, {118, 1},
      {133, 1},  {157, 1},    {179, 100},   {180, 3000}, {198, 235},
  };
  load(7);
  for (const auto& [n, v] : settings) EXPECT_EQ(get_setting(n), v) << n;
}

// Models 0 and 21 (and any number outside 1..20) get the common values and
// the maintenance reset only; 737 COMMON SWITCH 5 keeps what the caller left.
TEST_F(lathe_factory, ModelsOutsideTheTableGetTheCommonValuesOnly) {
  for (int16_t model : {int16_t(0), int16_t(21), int16_t(-3)}) {
    SCOPED_TRACE(model);
    for (int16_t job = 0; job < 30; ++job) maintenance_due[job] = 5;
    load(model);
    std::set<int16_t> common_params, common_settings;
    for (const lathe_factory_value& p : lathe_common_parameters) {
      EXPECT_EQ(par(p.number), p.value) << p.number;
      common_params.insert(p.number);
    }
    for (const lathe_factory_value& s : lathe_common_settings) common_settings.insert(s.number);
    for (int16_t n = 1; n <= parameter_number_limit; ++n)
      if (!common_params.count(n)) EXPECT_EQ(par(n), 0) << "parameter " << n;
    for (int16_t n = 1; n <= setting_count; ++n)
      if (!common_settings.count(n)) EXPECT_EQ(get_setting(n), 0) << "setting " << n;
    for (int16_t job = 0; job < 30; ++job) EXPECT_EQ(maintenance_due[job], -1);
    EXPECT_EQ(axis(KIND_RATIO, AX_X), 0);
    EXPECT_EQ(axis(KIND_MAX_TRAVEL, AX_Z), 0);
  }
  set_parameter_by_number(737, 0x85);
  set_factory_parameters(12);
  EXPECT_EQ(par(737), 0x85);
}

// The telling rows and the switch words of every model.
TEST_F(lathe_factory, TellingRowsAndSwitchWords) {
  constexpr int32_t NW = not_written;
  const struct {
    bool setting;
    int16_t number;
    int32_t values[20];
  } rows[] = {
      {false, 65, {50, 50, 50, 50, 12, 10, 10, 12, 12, 12, 10, 10, 50, 50, 50, 50, 50, 50, 12, 12}},
      {false, 710, {3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 1, 1}},
      {false, 131, {3000, 3000, 3000, 6000, 6000, 4000, 4000, 3400, 3400, 3400, 2400, 2400, 2000, 2000, 1800, 650, 1800,
                    500, 4000, 3400}},
      {false, 150, {975, 975, 975, 975, 975, 975, 975, 1073, 1073, 1073, 744, 744, 975, 975, 975, 202, 558, 155, 1073, 1073}},
      {false, 600, {7, 15, 7, 7, 15, 15, 15, 30, 30, 30, 30, 30, 7, 9, 14, 14, 14, 44, 15, 30}},
      {false, 736, {1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {false, 60, {1000, 1000, 100, 100, 100, 100, 100, 100, 100, 100, 750, 750, 4000, 4000, 1000, 4000, 4000, 4000, 100, 100}},
      {false, 61, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 750, 750, 500, 500, 100, 500, 500, 500, 100, 100}},
      {false, 6, {499386, 499386, 1165227, 1997537, 866988, 1172167, 1172167, 1567513, 1567513, 1567513, 2308206, 2308206,
                  1331691, 1331691, 1997532, 2663376, 2663376, 2496924, 1040385, 1567513}},
      {false, 34, {665848, 998772, 1414927, 1331691, 1942052, 2774360, 3329240, 4716412, 8323080, 4716412, 6103592,
                   11097440, 2496922, 3995075, 4993860, 4993860, 4993860, 6666803, 2427565, 4716412}},
      {true, 93, {-100000, -100000, -100000, -100000, -100000, -100000, -100000, -145000, -145000, -145000, -250000,
                  -250000, -100000, -100000, -100000, -100000, -100000, -100000, -90000, -170000}},
      {true, 94, {-5000, -5000, -5000, -5000, -5000, -5000, -5000, NW, NW, NW, -35000, -35000, -5000, -5000, -5000, -5000,
                  -5000, -5000, -35000, -62500}},
  };
  const uint32_t switches[20][4] = {
      {0xB90C8295, 0x8AA5A001, 0x200C7A10, 0x00000C80}, {0xB90C82B5, 0x8AA5A001, 0xA00C7A10, 0x00000C80},
      {0xA92C8297, 0x8AADA001, 0xA4003010, 0x00001C80}, {0xA92C8297, 0x8AADA009, 0xA4003010, 0x00000C80},
      {0xB90C8295, 0x8AADA009, 0xA00C7A10, 0x00000C80}, {0xF90C82B5, 0x8AADA009, 0xA00C7A10, 0x00000C80},
      {0xF90C82B5, 0x8AADA009, 0xA00C7A10, 0x00000C80}, {0xF90C82B5, 0x8AADA009, 0xA00C7A10, 0x00000C80},
      {0xF90C82B5, 0x8AADA009, 0xA00C7A10, 0x00000C80}, {0xF90C82B5, 0x8AADA009, 0xA00C7A10, 0x00000C80},
      {0xF90C82B1, 0x8AADA009, 0xA00C7A10, 0x00000C80}, {0xF90C82B1, 0x8AADA009, 0xA00C7A10, 0x00000C80},
      {0xB90C82A5, 0x8AA5A001, 0xA0007B10, 0x40001C80}, {0xB90C82A5, 0x8AA5A001, 0x200C7B10, 0x40001C80},
      {0xB90C82A5, 0x8AA5A001, 0x200C7B10, 0x40001C80}, {0xF90C82A1, 0x8AA5A001, 0x20007B10, 0x40001C80},
      {0xFD0C82A1, 0x8AA5A001, 0x200C7B10, 0x40001C80}, {0xFD2C82A1, 0x8AA5A009, 0x200C7B10, 0x40000C80},
      {0xF90C82B5, 0x8AADA009, 0xA20CFA10, 0x00440C80}, {0xF90C82B5, 0x8AADA009, 0xA20CFA10, 0x00440C80},
  };
  for (int16_t model = 1; model <= 20; ++model) {
    SCOPED_TRACE(model);
    load(model);
    for (const auto& r : rows) {
      const int32_t want = r.values[model - 1] == NW ? 0 : r.values[model - 1];
      EXPECT_EQ(r.setting ? get_setting(r.number) : par(r.number), want) << (r.setting ? "setting " : "parameter ") << r.number;
    }
    const int16_t words[4] = {57, 209, 278, 315};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uint32_t(par(words[i])), switches[model - 1][i]) << words[i];
    EXPECT_EQ(par(156), model == 20 ? 4647053 : 0);  // B MAX TRAVEL (STEPS)
  }
}

// The settings that only some models write.
TEST_F(lathe_factory, SettingsEdgeCases) {
  for (int16_t model = 1; model <= 20; ++model) {
    SCOPED_TRACE(model);
    load(model);
    const bool short_list = model == 13 || model == 14 || model == 16 || model == 17;
    for (int16_t s : {168, 169, 172, 174, 175, 176, 177}) EXPECT_EQ(get_setting(s) == 0, short_list) << s;
    EXPECT_EQ(get_setting(170) == 0, model == 13 || model == 14);
    for (int16_t s : {171, 173, 178}) EXPECT_NE(get_setting(s), 0) << s;
    EXPECT_EQ(get_setting(LSETTING_POWERUP_SP_MAX_RPM), model == 16 ? 400 : 0);
    EXPECT_EQ(get_setting(LSETTING_SPINDLE_JOG_RPM), model == 16 ? 10 : 100);
    if (model >= 15 && model <= 17) EXPECT_EQ(par(34), 4993860);
    for (int16_t job = 0; job < 30; ++job) EXPECT_EQ(maintenance_due[job], -1);
  }
}

// Every model against the emulated machine: what it fits is complete and on
// a first-board channel, what it lacks is disabled, and its spindle and
// turret values hold together.
TEST_F(lathe_factory, EveryModelIsConsistent) {
  for (int16_t model = 1; model <= 20; ++model) {
    SCOPED_TRACE(model);
    load(model);
    const int32_t cs1 = par(57), cs3 = par(278);
    // The classes the telling rows show.
    const bool fifty = model <= 4 || (model >= 13 && model <= 18);
    EXPECT_EQ(par(65) == 50, fifty);
    if (!fifty) EXPECT_TRUE(par(65) == 10 || par(65) == 12);
    if (model >= 13 && model <= 18) EXPECT_LE(par(131), 2000);
    EXPECT_EQ((cs3 & LCS3_SUBSPINDLE) != 0, model >= 19);
    EXPECT_EQ((cs3 & LCS3_C_AXIS_DRIVE) != 0, model == 3 || model == 4);
    // The axes fitted.
    std::set<int16_t> fitted = {AX_X, AX_Z};
    if (cs3 & LCS3_C_AXIS_DRIVE) fitted.insert(AX_C);
    if (cs3 & LCS3_SUBSPINDLE) fitted.insert(AX_SS);
    if (model == 20) fitted.insert(AX_B);
    std::set<int16_t> used_channels;
    for (int16_t a = 0; a < parameter_axis_count; ++a) {
      SCOPED_TRACE(a);
      const bool disabled = (axis(KIND_SWITCHES, a) & SW_DISABLED) != 0;
      if (a == AX_SP) {
        EXPECT_EQ(axis(KIND_AXIS_CHANNEL, a), axis(KIND_AXIS_CHANNEL, AX_C));  // the spindle shares C's channel
        continue;
      }
      EXPECT_EQ(disabled, fitted.count(a) == 0);
      const int32_t channel = axis(KIND_AXIS_CHANNEL, a);
      EXPECT_TRUE(used_channels.insert(int16_t(channel)).second) << "channel " << channel;
      EXPECT_TRUE(channel >= 0 && channel <= 11);
      if (a <= AX_C) EXPECT_NE(axis(KIND_RATIO, a), 0);  // the start-up never patches a RATIO
      if (disabled) continue;
      EXPECT_LE(channel, 5);  // no second board on the emulated machine
      // RATIO, MAX TRAVEL, ACCELERATION, MAX SPEED, the gains, MAX ERROR, FUSE
      // LEVEL and MAX CURRENT.
      for (int16_t kind : {KIND_RATIO, KIND_MAX_TRAVEL, int16_t(6), int16_t(7), KIND_P_GAIN, int16_t(2), KIND_I_GAIN,
                           int16_t(8), KIND_FUSE_LEVEL, int16_t(15)})
        EXPECT_GT(axis(kind, a), 0) << "kind " << kind;
    }
    EXPECT_NE(axis(KIND_SWITCHES, AX_X) & LSW_DIAMETER_PRG, 0);
    EXPECT_EQ(axis(KIND_SWITCHES, AX_Z) & LSW_DIAMETER_PRG, 0);
    // Travels of X and Z in inches (138718 steps an inch): a lathe's range,
    // the big models' Z at 18 inches or more.
    for (int16_t a : {AX_X, AX_Z}) {
      const double inches = double(axis(KIND_MAX_TRAVEL, a)) / axis(KIND_RATIO, a);
      EXPECT_GT(inches, 3.0);
      EXPECT_LT(inches, 81.0);
      if (model >= 13 && model <= 18 && a == AX_Z) EXPECT_GE(inches, 17.9);
    }
    // Spindle: a top speed, a low-gear speed at or below it; a gearbox
    // wherever DISABLE GEAR BOX is clear.
    EXPECT_GT(par(150), 0);
    EXPECT_LE(par(150), par(131));
    if (!(cs1 & CS1_DISABLE_GEAR_BOX)) EXPECT_LT(par(150), par(131));
    // The turret: stations within its kind, TOOL CHANGE METHOD where it counts.
    const int32_t turret = par(710);
    if (turret == 2 || turret == 3) {
      EXPECT_EQ(par(65), 50);
      EXPECT_EQ(get_setting(LSETTING_TOOL_CHANGE_METHOD), 1);
    }
    EXPECT_EQ(par(730), 0);  // PWR FAULT THRESHOLD: no power fault watched
  }
}

}  // namespace
