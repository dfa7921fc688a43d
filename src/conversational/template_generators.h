// The drilling templates (BOLT CIRCLE, BOLT LINE, SINGLE HOLE), the face
// milling template and the rectangular and circular pockets of the mill's
// conversational page: their field values,
// their screens as the common template frame sees them, and their unit
// conversions. MILL; CNC thread.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"

// Field values in the fixed point of the template fields (lengths in 0.0001
// in or 0.001 mm by DIMENSIONING, angles in 0.001 degree, plain integers),
// indexed by slot.
inline constexpr int16_t bolt_circle_field_count = 16;
inline constexpr int16_t bolt_line_field_count = 15;
inline constexpr int16_t single_hole_field_count = 12;
inline constexpr int16_t face_field_count = 7;
inline constexpr int16_t face_slot_count = 10;  // room for ten slots, seven used
inline constexpr int16_t rect_pocket_field_count = 10;
inline constexpr int16_t circ_pocket_field_count = 10;

// Slots of the bolt circle (the bolt line and single hole share 0..11 where
// the fields are the same; see their tables).
enum bolt_circle_slot : int16_t {
  BC_CENTER_DRILL, BC_CENTER_DEPTH, BC_CENTER_PECK, BC_DRILL_TOOL, BC_DRILL_DEPTH, BC_DRILL_PECK,
  BC_TAP_TOOL, BC_TAP_DEPTH, BC_WORK_OFFSET, BC_X_CENTER, BC_Y_CENTER, BC_R_PLANE, BC_DIAMETER,
  BC_ANGLE, BC_HOLES, BC_CENTER_HOLE
};
enum bolt_line_slot : int16_t { BL_DISTANCE = 12, BL_START_ANGLE = 13, BL_HOLES = 14 };
enum single_hole_slot : int16_t { SH_Y_CENTER = 10, SH_R_PLANE = 11 };  // 0..9 as the bolt circle
enum face_slot : int16_t {
  FC_END_MILL, FC_WORK_OFFSET, FC_X_DIMENSION, FC_Y_DIMENSION, FC_R_PLANE, FC_DEPTH, FC_CLEARANCE
};

// Slots of the rectangular pocket, in KDOWN order.
enum rect_pocket_slot : int16_t {
  RP_CENTER_DRILL, RP_END_MILL, RP_WORK_OFFSET, RP_X_START, RP_Y_START, RP_R_PLANE, RP_DEPTH, RP_INC_DEPTH,
  RP_DISTANCE_X, RP_DISTANCE_Y
};
// Slots of the circular pocket, in KDOWN order; PASSES is 1 at start.
enum circ_pocket_slot : int16_t {
  CP_CENTER_DRILL, CP_HOLE_DEPTH, CP_END_MILL, CP_WORK_OFFSET, CP_X_START, CP_Y_START, CP_R_PLANE, CP_DIAMETER,
  CP_TOTAL_DEPTH, CP_PASSES
};

int32_t* bolt_circle_values();
int32_t* bolt_line_values();
int32_t* single_hole_values();
int32_t* face_values();
int32_t* rect_pocket_values();
int32_t* circ_pocket_values();

extern template_screen_rec bolt_circle_template;
extern template_screen_rec bolt_line_template;
extern template_screen_rec single_hole_template;
extern template_screen_rec face_template;
extern template_screen_rec rect_pocket_template;
extern template_screen_rec circ_pocket_template;

// Converts the screen's length fields to the unit mode DIMENSIONING now
// gives (x 254 / 100 to metric, x 100 / 254 to inch, truncated, 64-bit
// product; the pockets round to the nearest unit).
void convert_bolt_circle_units();
void convert_bolt_line_units();
void convert_single_hole_units();
void convert_face_units();
void convert_rect_pocket_units();
void convert_circ_pocket_units();

void setup_bolt_circle_fields();
void setup_bolt_line_fields();
void setup_single_hole_fields();
void setup_face_fields();
void setup_rect_pocket_fields();
void setup_circ_pocket_fields();

// Puts this area's RAM words back to their values at program start.
void reset_template_generator_words();
void reset_pocket_template_words();
