// Factory values of machine model 1 until the factory tables of every model
// are built. The values are our own, chosen to describe a consistent small
// machining centre with a pallet changer and two rotary axes; they write only
// what they name, so everything else keeps its previous value (0 after a
// first-start clear).
#include <cstring>

#include "pages/factory_parameters.h"

#include "config.h"
#include "executive/execution_reset.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"

int32_t rotary_presets[rotary_preset_rows][rotary_preset_values];

// Per-axis parameter kinds by name, for the tables below.
enum : int16_t {
  K_SWITCHES = 0, K_P_GAIN = 1, K_D_GAIN = 2, K_I_GAIN = 3, K_RATIO = 4, K_MAX_TRAVEL = 5,
  K_ACCELERATION = 6, K_MAX_SPEED = 7, K_MAX_ERROR = 8, K_FUSE_LEVEL = 9, K_STEPS_PER_REV = 11,
  K_BACKLASH = 12, K_IN_POSITION = 14, K_MAX_CURRENT = 15, K_DD_GAIN = 16, K_ACC_DEC = 17,
  K_EXACT_STOP = 20, K_ACCEL_FF = 22, K_SCREW_COEF = 23, K_AIR_BRAKE_DELAY = 24, K_SCREW_T_CONST = 29,
  K_SCALE_GAIN = 30, K_LINEAR_SCREW_OFFS = 31, K_SCALES_PER_INCH = 32, K_SCALES_PER_REV = 33,
  K_LEAD_COMP_SHIFT = 42,
};

struct kind_value {
  int16_t kind;
  int32_t value;
};

// Row 0 of the rotary presets; every preset row of the placeholder is this one.
static constexpr kind_value rotary_row_0[] = {
    {K_SWITCHES, 0x2029303}, {K_P_GAIN, 16},        {K_D_GAIN, 500},        {K_I_GAIN, 64},
    {K_RATIO, 16384},        {K_MAX_TRAVEL, 960000}, {K_ACCELERATION, 5500000}, {K_MAX_SPEED, 1810000},
    {K_MAX_ERROR, 16384},    {K_FUSE_LEVEL, 450000}, {K_STEPS_PER_REV, 32768}, {K_BACKLASH, 42},
    {K_IN_POSITION, 4000},   {K_MAX_CURRENT, 1614},  {K_ACC_DEC, 375},        {K_EXACT_STOP, 6},
    {K_ACCEL_FF, 125000},    {K_AIR_BRAKE_DELAY, 100}, {K_SCALE_GAIN, 40},   {K_LINEAR_SCREW_OFFS, 400000},
};

// Common parameters of every model, by operator number.
struct number_value {
  int16_t number;
  int32_t value;
};
static constexpr number_value common_parameters[] = {
    {12, 32768}, {26, 32768}, {40, 32768}, {365, 32768}, {401, 32768}, {437, 32768}, {473, 32768},
    {134, 15}, {135, 15}, {136, 15}, {374, 15},
    {327, 25400}, {328, 25400}, {329, 25400}, {386, 25400}, {422, 25400},
    {333, 50000}, {334, 50000}, {335, 50000}, {423, 50000},
    {279, 40}, {281, 40}, {283, 40}, {384, 40}, {420, 40},
    {159, 16384}, {398, 16384}, {434, 16384}, {363, 3000000}, {435, 3000000}, {369, 4095}, {441, 4095},
    {355, 32}, {366, 12}, {370, 1000}, {371, 200}, {376, -500000}, {377, -6000000}, {383, -24000}, {385, 400000},
    {413, -6000000}, {419, -24000}, {421, 400000}, {465, 64}, {467, 3381927}, {479, 500},
    {195, 10}, {196, 195}, {199, 25}, {200, 75}, {214, 173},
    {66, 5000}, {67, 9000}, {68, 5000}, {77, 200}, {118, 30}, {119, 35}, {207, 2000}, {216, 50}, {217, 50},
    {218, 2000}, {219, 5}, {220, 30000}, {221, 10}, {226, 8998}, {227, 8999}, {228, 9999}, {236, 2000},
    {238, 10000}, {240, 1999999}, {241, 1999999}, {242, 1999999}, {243, 1999999}, {244, -1999999},
    {245, -1999999}, {246, -1999999}, {247, -1999999}, {252, 1000}, {258, 60}, {292, 3}, {293, 2},
    {299, 10}, {300, 20}, {301, 5}, {318, 6000}, {319, 6000}, {352, 1}, {586, 750}, {618, 1}, {619, 100},
    {697, 800}, {698, 100}, {712, 2}, {715, 5}, {716, 4}, {717, 90}, {718, 5}, {719, 48}, {720, 30},
    {745, 198}, {804, 6}, {811, 1000}, {812, 10000}, {814, 20000}, {815, 25}, {816, 52}, {818, 112},
    {819, 30}, {820, 250}, {821, 12}, {822, 28},
};

// Settings of every model, by setting number.
static constexpr number_value common_settings[] = {
    {4, 1}, {5, 1}, {11, 9}, {15, 1}, {22, 100}, {27, 1}, {28, 1}, {31, 1}, {32, 1}, {34, 10000},
    {35, 3000}, {40, 1}, {41, 1}, {43, 1}, {44, 50}, {49, 1}, {54, 7}, {70, 1}, {71, 1000}, {79, 10000},
    {90, 200}, {108, 1}, {115, 2}, {118, 1}, {142, 2500}, {168, 2600}, {169, 2600}, {170, 2600},
    {177, 2600}, {171, 10}, {172, 50}, {174, 50}, {175, 10}, {176, 220}, {180, 3000}, {188, 1000},
    {189, 1000}, {190, 1000}, {191, 1}, {198, 235},
};

// Model 1: tool changer type 6 with 24 pockets, 8000 rpm, 20 x 18 x 13 in,
// pallet changer type 3, A and B rotary axes (preset rows 21 and 22).
static constexpr int32_t model1_ratio = 138718;  // counts per inch of X, Y and Z
static constexpr number_value model1_parameters[] = {
    {57, 0x01400000},  // COMMON SWITCH 1: ENABLE MACRO, HANDLE CURSOR
    {209, 0x8},        // COMMON SWITCH 2: ENABLE CHIP CONVEYR
    {278, 0x4000},     // COMMON SWITCH 3: spindle overheat signal active high
    {315, 0xC000},     // COMMON SWITCH 4: FOURTH AXIS, FIFTH AXIS
    {737, 0x4},        // COMMON SWITCH 5: EXTENDED MEMORY
    {58, 15}, {59, 500}, {65, 24}, {131, 8000}, {150, 1829}, {600, 15}, {736, 1},
    {710, 6}, {605, 3}, {708, 9}, {60, 1000}, {61, 1000}, {62, 500}, {63, 500}, {71, 1000}, {72, 1000},
};
struct axis_set {
  int32_t switches, p_gain, d_gain, i_gain, max_travel, acceleration, max_speed, max_error, fuse_level,
      in_position, max_current, acc_dec;
};
static constexpr axis_set model1_xyz[3] = {
    {0x103, 40, 5000, 16, 20 * model1_ratio, 1200000, 2600000, 3000, 1000000, 250, 1150, 150},
    {0x103, 40, 5000, 16, 18 * model1_ratio, 1200000, 2600000, 3000, 1000000, 250, 1150, 150},
    {0x103, 40, 5000, 16, 13 * model1_ratio, 1000000, 2000000, 3000, 1000000, 250, 1150, 150},
};
static constexpr number_value model1_settings[] = {
    {74, 1}, {75, 1}, {81, 1}, {157, 1}, {65, 20000}, {85, 250}, {130, 4}, {30, 22}, {78, 23},
};

static void write_numbers(const number_value* list, int count, bool settings) {
  for (int i = 0; i < count; ++i) {
    if (settings)
      set_setting(list[i].number, list[i].value);
    else
      set_parameter(parameter_slot(list[i].number), list[i].value);
  }
}

static void fill_rotary_presets() {
  for (auto& row : rotary_presets) {
    for (int32_t& v : row) v = 0;
    for (const kind_value& kv : rotary_row_0) row[kv.kind] = kv.value;
  }
}

static void load_axis_from_preset(int16_t axis, int16_t row) {
  for (int16_t k = 0; k < rotary_preset_values; ++k) set_axis_parameter(k, axis, rotary_presets[row][k]);
}

// PENDING: the factory values of models 2..94 (their model switches); every
// model other than 1 gets only the common block below.
void set_factory_parameters(int16_t model) {
  fill_rotary_presets();
  write_numbers(common_parameters, int(std::size(common_parameters)), false);
  write_numbers(common_settings, int(std::size(common_settings)), true);
  tool_unknown = -1;  // the tool in the spindle has still to be established
  for (int16_t job = 0; job < 30; ++job) bbu_array<int32_t>(bbu::maintenance_due)[job] = -1;  // no job monitored
  if (model != 1) return;

  write_numbers(model1_parameters, int(std::size(model1_parameters)), false);
  write_numbers(model1_settings, int(std::size(model1_settings)), true);
  for (int16_t axis = 0; axis < 3; ++axis) {
    const axis_set& a = model1_xyz[axis];
    set_axis_parameter(K_SWITCHES, axis, a.switches);
    set_axis_parameter(K_P_GAIN, axis, a.p_gain);
    set_axis_parameter(K_D_GAIN, axis, a.d_gain);
    set_axis_parameter(K_I_GAIN, axis, a.i_gain);
    set_axis_parameter(K_RATIO, axis, model1_ratio);
    set_axis_parameter(K_MAX_TRAVEL, axis, a.max_travel);
    set_axis_parameter(K_ACCELERATION, axis, a.acceleration);
    set_axis_parameter(K_MAX_SPEED, axis, a.max_speed);
    set_axis_parameter(K_MAX_ERROR, axis, a.max_error);
    set_axis_parameter(K_FUSE_LEVEL, axis, a.fuse_level);
    set_axis_parameter(K_IN_POSITION, axis, a.in_position);
    set_axis_parameter(K_MAX_CURRENT, axis, a.max_current);
    set_axis_parameter(K_ACC_DEC, axis, a.acc_dec);
  }
  // The axes model 1 does not have: C, and U V W T (no second board).
  for (int16_t axis : {5, 6, 7, 8, 9}) set_axis_parameter(K_SWITCHES, axis, SW_DISABLED);
  if constexpr (is_lathe) {
    for (int16_t axis : {10, 11}) set_axis_parameter(K_SWITCHES, axis, SW_DISABLED);
  }
  load_axis_from_preset(3, 21);  // A: rotary table of setting 30 = 22
  load_axis_from_preset(4, 22);  // B: rotary table of setting 78 = 23
}

void reset_factory_parameter_words() {
  std::memset(rotary_presets, 0, sizeof rotary_presets);
}
