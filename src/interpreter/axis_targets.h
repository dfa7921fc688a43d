// Axis targets: per axis the commanded target (machine side: program value
// minus the offset in effect) and the offset in effect. Every motion builder
// turns a programmed word into a target here, with mirror image, G90/G91 and
// G53 applied. Also the rotary services (the length of a rotary move, the wrap
// of a rotary axis past a full turn) and G107 cylindrical mapping, which maps
// a linear axis onto a rotary axis of a given diameter. Runs on the CNC
// thread (the execution context of the mapping is the executor's).
#pragma once
#include <cstdint>

struct motion_block_rec;

// Axis indices.
inline constexpr int16_t AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2, AXIS_A = 3, AXIS_B = 4, AXIS_C = 5;
inline constexpr int16_t AXIS_U = 6, AXIS_V = 7, AXIS_W = 8, AXIS_T = 9;
inline constexpr int32_t units_per_turn = 360000;  // a full turn of a rotary axis, 0.001 degree

// One cylindrical mapping context.
struct cylindrical_map_rec {
  int16_t linear_axis;   // axis index of the mapped linear axis
  int16_t rotary_axis;   // A 3 or B 4; 0 mapping off
  int32_t diameter_a;    // rotary diameters of A and B, internal units
  int32_t diameter_b;
  int32_t linear_start;
  int32_t rotary_start;
  double ratio;          // degrees (0.001) per unit of linear travel
};
// Contexts of the mapping.
inline constexpr int16_t MAP_INTERPRETER = 0, MAP_PREPROCESSING = 1, MAP_EXECUTION = 2;

// --- state ---
extern int32_t axis_targets[10];           // commanded target per axis X Y Z A B C U V W T
extern int32_t axis_targets_previous[10];  // the target before the last set_axis_target
extern int32_t axis_offsets[10];           // offset in effect per axis
extern cylindrical_map_rec cylindrical_maps[3];  // interpreter, preprocessing, execution
extern cylindrical_map_rec& cylindrical_map;     // the interpreter's context
extern int32_t mapping_saved_targets[5];   // targets of X..B when the mapping began, kept at commit

// --- targets ---
// The target of value for axis under mode (91 incremental), mirrored unless
// the block is a skip, probe or G53 block; stored and returned.
int32_t set_axis_target(int32_t value, int16_t axis, int16_t mode);
int32_t compute_axis_target(int32_t value, int16_t axis, int16_t mode);  // the same, nothing stored
int32_t get_program_position(int16_t axis);  // target + offset
int16_t set_block_axis_word(int16_t axis, int16_t kind, int32_t target);  // into the record at the write index; 0
// The four position copies of an axis (target, previous target, last move
// target, mapping start) := units.
void set_axis_position_copies(int16_t axis, int32_t units);

// --- mirror image ---
int32_t mirror_value(int32_t value, int16_t axis);  // negated while the axis is mirrored
int16_t mirror_arc_direction(int16_t direction);    // G02/G03 swapped when one axis of the plane is mirrored
int32_t mirror_centre_offset(int32_t value, int16_t which);  // the sign of I (0), J (1) or K (2) under mirror

// --- rotary axes ---
// Linear length of a rotary move of angle (0.001 degree) on the axis's diameter in that context.
int32_t rotary_move_length(int16_t context, int32_t angle, int16_t axis);
int32_t map_units_to_counts(int16_t context, int32_t value, int16_t axis);
int32_t map_counts_to_units(int16_t context, int32_t value, int16_t axis);
// Brings a wrappable rotary axis past a full turn back within one; -1 when done, else 0.
int16_t wrap_rotary_axis_position(int16_t axis);

// --- cylindrical mapping (G107) ---
void start_cylindrical_mapping();
void cancel_cylindrical_mapping();
void update_cylindrical_mapping(motion_block_rec* record);
void queue_cylindrical_map_block(int16_t context);
void copy_cylindrical_map_block(int16_t context, const motion_block_rec* record);
void restore_rotary_diameters();  // the two working contexts back to the loaded diameters, mapping off
// Every context takes the A diameter from setting 34 and the B diameter from setting 79.
void load_rotary_diameters();

// Puts this area's RAM words back to their values at program start.
void reset_axis_target_words();
