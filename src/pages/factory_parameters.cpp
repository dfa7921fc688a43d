// Factory parameters of a machine model: a fixed sequence of stores of
// constants. The common block first, then the model's own data from its row
// of the model table, then the resets of the tool, maintenance and pallet
// words, then the rotary axes of the five-axis models from the preset rows.
// A later store wins; what no step names keeps its value. CNC thread (the
// host calls it once before the CNC thread starts when no memory image exists).
#include "pages/factory_parameters.h"

#include <climits>
#include <iterator>

#include "config.h"
#include "executive/execution_reset.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#ifndef ZELK_MILL
#include "lathe/control/factory_defaults.h"
#endif
#include "offsets/pocket_table.h"
#include "pages/factory_model_data.h"
#include "pages/maintenance_page.h"
#include "pages/settings_table.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

// Program data: before any call every row holds only SCALE GAIN MULT. 40.
#define PRESET_ROW_AT_START {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}
int32_t rotary_presets[rotary_preset_rows][rotary_preset_values] = {
    PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START,
    PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START,
    PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START,
    PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START,
    PRESET_ROW_AT_START, PRESET_ROW_AT_START, PRESET_ROW_AT_START,
};
#undef PRESET_ROW_AT_START

namespace {

constexpr int16_t AXIS_X = 0, AXIS_A = 3, AXIS_B = 4, AXIS_SPINDLE = 5, AXIS_T = 9;

void set_number(int16_t number, int32_t value) { set_parameter(parameter_slot(number), value); }
void write_numbers(const number_value* list, int count) {
  for (int i = 0; i < count && list[i].number != 0; ++i) set_number(list[i].number, list[i].value);
}
void write_column(int16_t axis, const column_rec& c) {
  for (int i = 0; i < c.count; ++i) set_axis_parameter(c.values[i].kind, axis, c.values[i].value);
}
void write_rotary_column(int16_t axis, const rotary_row_rec& r) {
  int32_t column[rotary_preset_values];
  rotary_row_values(r, column);
  for (int16_t k = 0; k < rotary_preset_values; ++k) set_axis_parameter(k, axis, column[k]);
}
void load_axis_from_preset(int16_t axis, int16_t row) {
  for (int16_t k = 0; k < rotary_preset_values; ++k) set_axis_parameter(k, axis, rotary_presets[row][k]);
}

// --- step 1: the common block ---
void write_common_block() {
  write_numbers(factory_common_parameters, factory_common_parameter_count);
  for (int i = 0; i < factory_common_setting_count; ++i)
    set_setting(factory_common_settings[i].number, factory_common_settings[i].value);
  for (int16_t row = 0; row < rotary_preset_rows; ++row)
    if (row <= 11 || (row >= 13 && row <= 15)) write_preset_row(row, common_preset_rows[row]);
}

// --- step 2: the model's own data ---
// GRAPH SCALE (HEIGHT) follows the X travel (0.001 in).
struct graph_scale_rec {
  int32_t up_to_x;
  int32_t scale;
};
constexpr graph_scale_rec graph_scales[] = {
    {10000, 12000},  {16000, 16000},  {20250, 20000},  {26000, 26000},  {30000, 30000},   {40000, 40000},
    {50000, 50000},  {64000, 64000},  {84000, 84000},  {120000, 100000}, {160000, 110000}, {INT32_MAX, 123845},
};
int32_t graph_scale(int32_t x_travel) {
  for (const graph_scale_rec& g : graph_scales)
    if (x_travel <= g.up_to_x) return g.scale;
  return graph_scales[std::size(graph_scales) - 1].scale;
}

void write_linear_axes(const factory_model_rec& m) {
  const drive_set_rec& set = drive_sets[m.drive];
  for (int16_t axis = 0; axis <= 2; ++axis) {
    const axis_drive_rec& d = axis == 2 ? set.z : set.xy;
    set_axis_parameter(K_SWITCHES, axis, d.switches);
    set_axis_parameter(K_P_GAIN, axis, d.p_gain);
    set_axis_parameter(K_D_GAIN, axis, d.d_gain);
    set_axis_parameter(K_I_GAIN, axis, d.i_gain);
    set_axis_parameter(K_RATIO, axis, m.ratio);
    set_axis_parameter(K_MAX_TRAVEL, axis, int32_t((int64_t(m.ratio) * m.travel[axis] + 500) / 1000));
    set_axis_parameter(K_ACCELERATION, axis, d.acceleration);
    set_axis_parameter(K_MAX_SPEED, axis, d.max_speed);
    set_axis_parameter(K_MAX_ERROR, axis, d.max_error);
    set_axis_parameter(K_FUSE_LEVEL, axis, d.fuse_level);
    set_axis_parameter(K_IN_POSITION, axis, d.in_position);
    set_axis_parameter(K_MAX_CURRENT, axis, d.max_current);
    set_axis_parameter(K_ACC_DEC, axis, d.acc_dec);
    set_axis_parameter(K_ACCEL_FF, axis, d.accel_ff);
    set_axis_parameter(K_BACKLASH, axis, d.backlash);
  }
  if (m.model == 94) set_axis_parameter(K_D_GAIN, AXIS_X, 12000);
}

void write_spindle(const factory_model_rec& m) {
  const spindle_set_rec& s = spindle_sets[m.spindle];
  set_number(131, m.max_rpm);       // MAX SPINDLE RPM
  set_number(150, m.low_gear_rpm);  // MAX SP RPM LOW GEAR
  const number_value values[] = {
      {70, s.min_spin_delay}, {73, s.high_gear_min},     {74, s.low_gear_min},   {75, s.gear_change_speed},
      {78, s.gear_rev_time},  {79, s.steps_per_rev},     {80, s.max_spin_delay}, {120, s.acc_decel},
      {129, s.gear_settle},   {130, s.gear_stroke},      {142, s.high_low_change}, {143, s.draw_bar_vel_clamp},
      {239, s.encoder_steps}, {600, s.peak_kw},          {736, s.spindle_type},
  };
  write_numbers(values, int(std::size(values)));
}

// Which rotary axes a model carries, by the model switches or by step 4.
bool model_has_rotary(const factory_model_rec& m, int16_t axis) {
  switch (m.rotary) {
    case ROT_A_USER: case ROT_A_ROW_12: case ROT_A_OWN_TILT: return axis == AXIS_A;
    case ROT_AB_USER: case ROT_B_USER: case ROT_AB_OWN: case ROT_AB_15_16: case ROT_AB_17_18: case ROT_AB_19_20:
      return true;
    default: return false;
  }
}

void write_switch_words(const factory_model_rec& m) {
  const switch_set_rec& w = switch_sets[m.switches];
  int32_t common_1 = w.common_1 | (m.low_gear_rpm == 0 ? CS1_DISABLE_GEAR_BOX : 0);
  int32_t common_4 = w.common_4 | (model_has_rotary(m, AXIS_A) ? CS4_FOURTH_AXIS : 0) |
                     (model_has_rotary(m, AXIS_B) ? CS4_FIFTH_AXIS : 0);
  set_number(57, common_1);
  set_number(209, w.common_2);
  set_number(278, w.common_3);
  set_number(315, common_4);
  set_number(737, w.common_5);
  set_number(734, w.input_invert);
}

void write_model_settings(const factory_model_rec& m) {
  const model_settings_rec& s = model_settings_sets[m.settings];
  set_setting(SETTING_9XXX_PROGS_TRACE, s.trace_and_single_block);
  set_setting(SETTING_9XXX_PROGS_SINGLE_BLK, s.trace_and_single_block);
  set_setting(SETTING_TOOL_AT_POWER_UP, s.tool_at_power_up);
  set_setting(SETTING_OFFSET_FORMAT_TYPE, s.offset_format);
  set_setting(SETTING_MAX_CORNER_ROUNDING, s.corner_rounding);
  set_setting(SETTING_TAP_RETRACT_SPEED, s.tap_retract_speed);
  set_setting(SETTING_GRAPH_SCALE, graph_scale(m.travel[0]));
}

// Sound form: an axis that the model's tool or pallet changer drives (B as the side-mount
// arm or carousel without the second board, the pallet changer's axis) takes no rotary
// table; the settings page hides its ENABLE setting for the same reason. A rotary written
// there made the arm a visible axis, so the machine could not change a tool (904).
bool rotary_setting_free(int16_t setting) { return setting_index_if_shown(setting) >= 0; }
bool fifth_axis_takes_rotary() { return rotary_setting_free(SETTING_5TH_AXIS); }

// The models whose model switches write their own rotary columns.
void write_own_rotary_axes(const factory_model_rec& m) {
  switch (m.rotary) {
    case ROT_A_OWN_TILT:  // the TILT 6 of the large machines
      set_setting(SETTING_4TH_AXIS, 13);
      write_rotary_column(AXIS_A, own_large_tilt_column);
      break;
    case ROT_AB_OWN:  // tilt A on the TILT 2, B on the RTBL 2
      set_setting(SETTING_4TH_AXIS, 9);
      write_rotary_column(AXIS_A, own_tilt_column);
      if (fifth_axis_takes_rotary()) {
        set_setting(SETTING_5TH_AXIS, 2);
        write_rotary_column(AXIS_B, own_rotary_column);
      }
      break;
    case ROT_B_USER:  // A tilt on the TILT 7; B comes from row 22
      set_setting(SETTING_4TH_AXIS, 14);
      write_rotary_column(AXIS_A, own_tilt_column);
      break;
    default: break;
  }
}

void write_model_presets(const factory_model_rec& m) {
  const preset_variant_rec& v = preset_variants[m.presets];
  rotary_presets[10][K_ACCELERATION] = v.row_10_acceleration;
  static constexpr int16_t rows[8] = {12, 16, 17, 18, 19, 20, 21, 22};
  for (int i = 0; i < 8; ++i) {
    if (v.model_rows[i] == -2) write_preset_row(rows[i], common_preset_rows[rows[i]]);
    if (v.model_rows[i] >= 0) write_preset_row(rows[i], model_preset_rows[v.model_rows[i]]);
  }
}

void write_model(const factory_model_rec& m) {
  write_linear_axes(m);
  // A and B carry a RATIO and stay DISABLED until a rotary axis or the changer's arm takes them.
  write_column(AXIS_A, unused_rotary_column);
  write_column(AXIS_B, unused_rotary_column);
  // The spindle column and the axes of the second board are not fitted.
  for (int16_t axis = AXIS_SPINDLE; axis < parameter_axis_count; ++axis) set_axis_parameter(K_SWITCHES, axis, SW_DISABLED);
  set_number(58, m.lead_shift);   // LEAD COMPENS SHIFT
  set_number(59, m.max_feed);     // MAX FEED (INCH/MIN)
  write_spindle(m);
  set_number(710, m.changer_type);  // TOOL CHANGER TYPE
  set_number(65, m.tools);          // NUMBER OF TOOLS
  write_numbers(changer_sets[m.changer].values, int(std::size(changer_sets[m.changer].values)));
  if (m.changer_type == 6 || m.changer_type == 10) write_column(AXIS_B, tool_changer_arm_column);
  if (m.pallet != PAL_NONE) {
    write_numbers(pallet_sets[m.pallet].values, int(std::size(pallet_sets[m.pallet].values)));
    write_column(AXIS_T, pallet_axis_column);
  }
  write_switch_words(m);
  const smoothness_set_rec& s = smoothness_sets[m.smooth];
  const number_value smoothness[] = {
      {302, s.medium[0]}, {303, s.medium[1]}, {314, s.medium[2]}, {749, s.rough[0]},  {750, s.rough[1]},
      {751, s.rough[2]},  {752, s.finish[0]}, {753, s.finish[1]}, {754, s.finish[2]},
  };
  write_numbers(smoothness, int(std::size(smoothness)));
  write_model_settings(m);
  write_own_rotary_axes(m);
  write_model_presets(m);
}

// --- step 3: the fixed resets ---
void clear_tool_and_pallet_words() {
  for (int16_t p = 0; p < pocket_table_size; ++p) pocket_tool_table[p] = 0;
  for (int16_t job = 0; job < 30; ++job) maintenance_due[job] = -1;  // no job monitored
  tool_unknown = -1;  // the tool in the spindle has still to be established
  if constexpr (is_mill) {
    for (int16_t p = 0; p < pocket_table_size; ++p) pocket_flags[p] = ' ';  // normal pockets
    clear_chain_tc_state();
    pallet_count = 2;
  }
}

// --- step 4: the rotary axes of the five-axis models ---
struct rotary_assignment_rec {
  int16_t models[8];  // 0 ends the list
  int16_t setting;    // 30 4TH AXIS ENABLE or 78 5TH AXIS ENABLE
  int16_t axis;
  int16_t row;        // the setting names row + 1
};
constexpr rotary_assignment_rec rotary_assignments[] = {
    {{1, 2, 3, 4, 5, 89, 91, 92}, SETTING_4TH_AXIS, AXIS_A, 21},
    {{50, 51}, SETTING_4TH_AXIS, AXIS_A, 15},
    {{68, 69}, SETTING_4TH_AXIS, AXIS_A, 17},
    {{73, 74}, SETTING_4TH_AXIS, AXIS_A, 19},
    {{1, 89, 90, 91, 92}, SETTING_5TH_AXIS, AXIS_B, 22},
    {{50, 51}, SETTING_5TH_AXIS, AXIS_B, 16},
    {{68, 69}, SETTING_5TH_AXIS, AXIS_B, 18},
    {{73, 74}, SETTING_5TH_AXIS, AXIS_B, 20},
};

void write_five_axis_rotaries(int16_t model) {
  if (model == 20) {
    set_setting(SETTING_4TH_AXIS, 13);
    load_axis_from_preset(AXIS_A, 12);
    set_axis_parameter(K_SCALE_GAIN, AXIS_A, 2048);
    rotary_presets[12][K_SCALE_GAIN] = 2048;  // kept for later calls
  }
  for (const rotary_assignment_rec& r : rotary_assignments) {
    if (!rotary_setting_free(r.setting)) continue;
    for (int16_t n : r.models) {
      if (n == 0 || n != model) continue;
      set_setting(r.setting, int32_t(r.row + 1));
      load_axis_from_preset(r.axis, r.row);
    }
  }
}

}  // namespace

void set_factory_parameters(int16_t model) {
#ifndef ZELK_MILL
  // The lathe has its own 20 models; the MILL's 94 say nothing about it.
  set_lathe_factory_parameters(model);
  return;
#endif
  write_common_block();                                    // 1.
  if (model >= 1 && model <= factory_model_count)          // 2.
    write_model(factory_models[model - 1]);
  else
    rotary_presets[10][K_ACCELERATION] = 500000;           // the default branches
  clear_tool_and_pallet_words();                           // 3.
  write_five_axis_rotaries(model);                         // 4.
}

void reset_factory_parameter_words() {
  // Program data: every preset row back to SCALE GAIN MULT. 40 alone.
  for (auto& row : rotary_presets) {
    for (int32_t& v : row) v = 0;
    row[K_SCALE_GAIN] = 40;
  }
}
