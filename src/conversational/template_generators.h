// The drilling templates (BOLT CIRCLE, BOLT LINE, SINGLE HOLE), the face
// milling template and the rectangular and circular pockets of the mill's
// conversational page: their field values,
// their screens as the common template frame sees them, and their unit
// conversions. MILL; CNC thread.
#pragma once
#include <cstddef>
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
// The rectangle pocket's picture (the irregular pocket draws it too).
void draw_rect_pocket_picture();

// --- the IRREGULAR pocket: 13 fields in 14 slots (the fifth never filled) ---
inline constexpr int16_t irregular_pocket_slot_count = 14;
extern template_screen_rec irregular_pocket_template;
int32_t* irregular_pocket_values();  // by slot; SHAPE NUMBER is irregular_pocket_shape_number
void convert_irregular_pocket_units();
// Every entry: creator flags cleared, WRK ZERO OFST 54, ROUGH CUT DIR 1,
// CUTTER COMP 1, a shape conversion noted when due; the first after start-up
// also sets up the creator, clears the ten shapes, makes the selector window
// and gives R PLANE and the creator's view extents their defaults.
void setup_irregular_pocket_fields();

// --- the ENGRAVING strip: STRAIGHT LINE and SERIAL NUMBER ---
// Their fields sit in a two-column grid with its own cursor (no field slots);
// lengths and angles are in the fixed point of the template fields (the
// angle in 0.0001 degree in inch mode, 0.001 degree in metric).
inline constexpr int16_t text_engraving_field_count = 9;  // eight numbers and the text
inline constexpr int16_t text_engraving_number_count = 8;
inline constexpr int16_t serial_engraving_field_count = 10;
inline constexpr size_t engraving_text_size = 44;  // at most 43 characters and the ending
inline constexpr int16_t engraving_text_max = 40;  // characters an entry keeps
inline constexpr int16_t serial_mask_size = 24;    // "#" characters the digit mask can hold

enum text_engraving_field : int16_t {
  TE_TOOL, TE_WORK_OFFSET, TE_X_START, TE_Y_START, TE_ANGLE, TE_TEXT_HEIGHT, TE_R_PLANE, TE_DEPTH, TE_TEXT
};
enum serial_engraving_field : int16_t {
  SE_TOOL, SE_WORK_OFFSET, SE_X_START, SE_Y_START, SE_ANGLE, SE_TEXT_HEIGHT, SE_R_PLANE, SE_DEPTH, SE_DIGITS,
  SE_SERIAL_NUMBER
};

extern char engraving_text[engraving_text_size];  // the text to engrave; the language's default at every tree build
extern int16_t engraving_cursor_column;           // 0 or 1
extern int16_t engraving_cursor_row;              // 0..4; row 4 is the text in either column
extern int16_t engraving_field;                   // the field under the cursor, 0..8
extern int16_t engraving_units_seen;              // DIMENSIONING at the last conversion
extern int16_t engraving_help_shown;              // the field whose help is up; -1 none
extern int32_t text_engraving_values[text_engraving_number_count];  // by text_engraving_field
extern int16_t serial_cursor_column;
extern int16_t serial_cursor_row;
extern int16_t serial_field;  // column x 5 + row
extern int16_t serial_units_seen;
extern int16_t serial_help_shown;
extern int32_t serial_engraving_values[serial_engraving_field_count];  // by serial_engraving_field

extern template_screen_rec text_engraving_template;
extern template_screen_rec serial_engraving_template;

void convert_text_engraving_units();    // lengths as the pockets; the angle by a factor of 10
void convert_serial_engraving_units();
void draw_text_engraving_picture();     // the angle rose, then the conversion when DIMENSIONING changed
void draw_serial_engraving_picture();
void handle_text_engraving_key();       // the grid cursor and WRITE
void handle_serial_engraving_key();     // likewise; SERIAL NUMBER also goes to #599
void draw_text_engraving_values();      // the values that changed and the focused field's help
void show_serial_engraving_help();
void generate_text_engraving_program();    // the hand-off on CYCLE START or recorder output
void generate_serial_engraving_program();

// Puts this area's RAM words back to their values at program start.
void reset_template_generator_words();
void reset_engraving_template_words();
void reset_pocket_template_words();
