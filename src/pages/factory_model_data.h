// The factory data tables behind set_factory_parameters: the common values
// every model gets, the rotary-table preset rows, and one row per machine
// model naming the value sets of what varies between models. Constant data,
// shared by the factory files of this folder only.
#pragma once
#include <cstdint>

#include "pages/factory_parameters.h"

// A value by operator number (parameters) or setting number (settings).
struct number_value {
  int16_t number;
  int32_t value;
};
// A value of one per-axis kind.
struct kind_value {
  int16_t kind;
  int32_t value;
};

// Per-axis kinds by name, for the value tables.
enum : int16_t {
  K_SWITCHES = 0, K_P_GAIN = 1, K_D_GAIN = 2, K_I_GAIN = 3, K_RATIO = 4, K_MAX_TRAVEL = 5,
  K_ACCELERATION = 6, K_MAX_SPEED = 7, K_MAX_ERROR = 8, K_FUSE_LEVEL = 9, K_STEPS_PER_REV = 11,
  K_BACKLASH = 12, K_IN_POSITION = 14, K_MAX_CURRENT = 15, K_DD_GAIN = 16, K_ACC_DEC = 17,
  K_EXACT_STOP = 20, K_ACCEL_FF = 22, K_AIR_BRAKE_DELAY = 24, K_SCALE_GAIN = 30,
  K_LINEAR_SCREW_OFFS = 31, K_LEAD_COMP_SHIFT = 42,
};

// --- common values (factory_common_values.cpp) ---
extern const number_value factory_common_parameters[];
extern const int16_t factory_common_parameter_count;
extern const number_value factory_common_settings[];
extern const int16_t factory_common_setting_count;

// --- rotary-table preset rows (factory_rotary_presets.cpp) ---
// One rotary table's drive: the kinds a preset row sets; every other kind 0.
struct rotary_row_rec {
  int32_t switches, p_gain, d_gain, i_gain, ratio, max_travel, acceleration, max_speed, max_error, fuse_level,
      steps_per_rev, backlash, in_position, max_current, acc_dec, exact_stop, accel_ff, air_brake_delay,
      scale_gain, linear_screw_offs;
};
inline constexpr int16_t preset_row_user_1 = 21;  // USER 1, the A axis of the five-axis models
inline constexpr int16_t preset_row_user_2 = 22;  // USER 2, their B axis
extern const rotary_row_rec common_preset_rows[rotary_preset_rows];  // rows 12 and 16-22 where a model takes the common row
// The rows that depend on the model: 12 and 16 to 22, and row 10's acceleration.
struct preset_variant_rec {
  int32_t row_10_acceleration;
  int16_t model_rows[8];  // rows 12, 16..22: -2 the common row, -1 not written, else a model_preset_rows index
};
extern const rotary_row_rec model_preset_rows[];
extern const preset_variant_rec preset_variants[];
// The 46 kinds of a row record (every kind it does not set 0).
void rotary_row_values(const rotary_row_rec& r, int32_t* out);
// Writes row r of the presets from a row record.
void write_preset_row(int16_t row, const rotary_row_rec& r);

// --- models (factory_models.cpp) ---
// Drive of one linear axis.
struct axis_drive_rec {
  int32_t switches, p_gain, d_gain, i_gain, acceleration, max_speed, max_error, fuse_level, in_position,
      max_current, acc_dec, accel_ff, backlash;
};
// X and Y share a drive; Z has its own.
struct drive_set_rec {
  axis_drive_rec xy, z;
};
// Spindle: gear and orientation timing, power and kind.
struct spindle_set_rec {
  int32_t min_spin_delay, high_gear_min, low_gear_min, gear_change_speed, gear_rev_time, steps_per_rev,
      max_spin_delay, acc_decel, gear_settle, gear_stroke, high_low_change, draw_bar_vel_clamp, encoder_steps,
      peak_kw, spindle_type;
};
// Tool-changer timing, by the changer's parameters; the list ends at number 0.
struct changer_set_rec {
  number_value values[20];
};
// Pallet changer parameters; the list ends at number 0. Set 0: no changer.
struct pallet_set_rec {
  number_value values[20];
};
// The switch words, before the bits that follow from the model's rotary
// axes and gearbox are added.
struct switch_set_rec {
  int32_t common_1, common_2, common_3, common_4, common_5, input_invert;
};
// Feed smoothness tuning: medium (302, 303, 314), rough (749-751), finish (752-754).
struct smoothness_set_rec {
  int32_t medium[3], rough[3], finish[3];
};
// Settings that differ between models.
struct model_settings_rec {
  int32_t trace_and_single_block;  // 74 and 75
  int32_t tool_at_power_up;        // 81
  int32_t offset_format;           // 157
  int32_t corner_rounding;         // 85
  int32_t tap_retract_speed;       // 130
};
// Rotary axes fitted: none, the preset rows of step 4, or the model's own columns.
enum : int16_t {
  ROT_NONE,
  ROT_A_USER,        // A := row 21 (setting 30 = 22)
  ROT_AB_USER,       // A := row 21, B := row 22
  ROT_B_USER,        // B := row 22, A its own column (setting 30 = 14)
  ROT_A_ROW_12,      // A := row 12 with SCALE GAIN MULT. 2048 (setting 30 = 13)
  ROT_A_OWN_TILT,     // A its own column on the TILT 6 (setting 30 = 13)
  ROT_AB_OWN,        // A and B their own columns (settings 30 = 9, 78 = 2)
  ROT_AB_15_16,      // A := row 15, B := row 16 (settings 16, 17)
  ROT_AB_17_18,      // A := row 17, B := row 18 (settings 18, 19)
  ROT_AB_19_20,      // A := row 19, B := row 20 (settings 20, 21)
};

// The value sets by name, as the model rows pick them.
enum : int16_t { DRIVE_STANDARD, DRIVE_LARGE, DRIVE_GANTRY, DRIVE_FAST };
enum : int16_t {
  SP_GEARED_15KW, SP_GEARED_26KW, SP_GEARED_30KW, SP_GEARED_7KW, SP_DIRECT_12K, SP_HIGH_SPEED, SP_HIGH_SPEED_TYPE_2,
};
enum : int16_t { CH_UMBRELLA, CH_CAM_ARM, CH_SERVO_ARM, CH_CHAIN, CH_HIGH_SPEED, CH_CAGE };
enum : int16_t { PAL_NONE, PAL_ROTARY, PAL_LIFT_FRAME, PAL_LIFT_FRAME_INV };
enum : int16_t {
  SW_PALLET, SW_PALLET_LF, SW_PALLET_CAGE, SW_LARGE, SW_ROUTER, SW_FIVE_AXIS, SW_HIGH_SPEED, SW_SMALL, SW_HIGH_RPM,
  SW_VERTICAL, SW_VERTICAL_TSC, SW_SIDE_MOUNT, SW_LARGE_QV,
};
enum : int16_t { SM_STANDARD, SM_LARGE, SM_FAST };
enum : int16_t { ST_STANDARD, ST_LARGE, ST_SMALL, ST_ROUTER, ST_NO_TRACE };
enum : int16_t { PV_STANDARD, PV_SMALL, PV_HEAVY_USER, PV_GANTRY, PV_TRUNNION_B, PV_FIVE_AXIS };

// One machine model: what varies between models, as value sets.
struct factory_model_rec {
  int16_t model;
  int16_t changer_type, tools;   // 710 TOOL CHANGER TYPE, 65 NUMBER OF TOOLS
  int32_t max_rpm, low_gear_rpm; // 131, 150 (0: no gearbox)
  int32_t ratio;                 // X Y Z RATIO (STEPS/UNIT), steps per inch
  int32_t travel[3];             // X Y Z travel, 0.001 in
  int16_t max_feed, lead_shift;  // 59, 58
  int16_t drive, spindle, changer, pallet, switches, smooth, settings, rotary, presets;
};
inline constexpr int16_t factory_model_count = 94;
extern const factory_model_rec factory_models[factory_model_count];
extern const drive_set_rec drive_sets[];
extern const spindle_set_rec spindle_sets[];
extern const changer_set_rec changer_sets[];
extern const pallet_set_rec pallet_sets[];
extern const switch_set_rec switch_sets[];
extern const smoothness_set_rec smoothness_sets[];
extern const model_settings_rec model_settings_sets[];
// Whole per-axis columns that a model writes kind by kind (count entries).
struct column_rec {
  int16_t count;
  kind_value values[24];
};
extern const column_rec unused_rotary_column;     // A or B not fitted: a RATIO, and DISABLED
extern const column_rec tool_changer_arm_column;  // B as the servo arm of changer types 6 and 10
extern const column_rec pallet_axis_column;       // T as the pallet changer's axis
extern const rotary_row_rec own_large_tilt_column;           // models 22, 24, 26: A on the TILT 6
extern const rotary_row_rec own_tilt_column;          // model 12: A tilt; model 90: A
extern const rotary_row_rec own_rotary_column;        // model 12: B rotary
