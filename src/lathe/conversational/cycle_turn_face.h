// The OD TURN, ID TURN and END FACE cycle screens of the TURN & FACE strip:
// their roles over the cycle-screen frame, their values and the lines they
// generate. OD TURN and ID TURN write a G71 stock removal along Z with a
// two-block profile (N101-N102), with an optional fillet at the shoulder;
// END FACE writes a G72 stock removal along X from Z 0 back to the Z
// dimension. LATHE; CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

// --- OD TURN and ID TURN: one value layout, two separate sets of values ---
struct turn_values_rec {
  int32_t tool, work_offset;
  int32_t z_start;      // lengths: 0.0001 in or 0.001 mm; diameters on X
  int32_t stock_dia;    // OUTSIDE DIA. on OD TURN, INSIDE DIA. on ID TURN
  int32_t cut_dia, z_dimension, depth_of_cut, feed;
  int32_t max_rpm, sfm;  // counts
  int32_t fillet, tool_nose;
};
inline constexpr int16_t turn_slot_count = 12;

extern turn_values_rec od_turn_values, id_turn_values;
extern conv_field_slot_rec od_turn_fields[turn_slot_count], id_turn_fields[turn_slot_count];
extern conv_field_slot_rec *od_turn_current_slot, *id_turn_current_slot;
extern int16_t od_turn_errors[cycle_error_count], id_turn_errors[cycle_error_count];
extern int16_t od_turn_sent_flag, id_turn_sent_flag;
extern int32_t od_turn_sent_tick, id_turn_sent_tick;
extern int16_t od_turn_defaults_set, id_turn_defaults_set;
extern int16_t od_turn_units_seen, id_turn_units_seen;

void draw_od_turn_picture();
void highlight_od_turn_field();
void setup_od_turn_fields();
void generate_od_turn_code();
int16_t check_od_turn_fields(int16_t recompute);
void get_od_turn_error_text();
void convert_od_turn_units();
void draw_id_turn_picture();
void highlight_id_turn_field();
void setup_id_turn_fields();
void generate_id_turn_code();
int16_t check_id_turn_fields(int16_t recompute);
void get_id_turn_error_text();
void convert_id_turn_units();

// The six generated lines, each in a buffer that holds the longest text its
// format can give.
inline constexpr char od_turn_head[] = ";(OD TURN); T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr char id_turn_head[] = ";(ID TURN); T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr char turn_fillet_line_widest[] =
    "G01 X%2.4f Z%2.4f; G03 X%2.4f Z%2.4f R%2.4f; N102 G01 X%2.4f Z%2.4f;";
struct turn_lines_rec {
  char head[cycle_line_room(od_turn_head)];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char cycle[cycle_line_room("G71 P101 Q102 U0 W0 D%2.4f F%2.4f;")];
  char start[cycle_line_room("N101 G00 X%2.4f;")];
  char profile[cycle_line_room(turn_fillet_line_widest)];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f;")];
};
void format_od_turn_lines(turn_lines_rec* out);
void format_id_turn_lines(turn_lines_rec* out);

// --- END FACE ---
struct end_face_values_rec {
  int32_t tool, work_offset;
  int32_t outside_dia, cut_dia, z_dimension, depth_of_cut, feed;  // lengths
  int32_t max_rpm, sfm;                                           // counts
};
inline constexpr int16_t end_face_slot_count = 9, end_face_error_count = 10;

extern end_face_values_rec end_face_values;
extern conv_field_slot_rec end_face_fields[end_face_slot_count];
extern conv_field_slot_rec* end_face_current_slot;
extern int16_t end_face_errors[end_face_error_count];
extern int16_t end_face_sent_flag;
extern int32_t end_face_sent_tick;
extern int16_t end_face_defaults_set;
extern int16_t end_face_units_seen;

void draw_end_face_picture();
void highlight_end_face_field();
void setup_end_face_fields();
void generate_end_face_code();
int16_t check_end_face_fields(int16_t recompute);
void get_end_face_error_text();
void convert_end_face_units();

inline constexpr char end_face_head[] = ";(END FACE); T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
struct end_face_lines_rec {
  char head[cycle_line_room(end_face_head)];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char cycle[cycle_line_room("G72 P101 Q102 U0 W0 D%2.4f F%2.4f;")];
  char start[cycle_line_room("N101 G00 Z%2.4f; G01 X%2.4f;")];
  char profile[cycle_line_room("N102 G01 X%2.4f Z%2.4f;")];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f;")];
};
void format_end_face_lines(end_face_lines_rec* out);

// Put this area's RAM words back to their values at program start.
void reset_cycle_turn_words();
void reset_cycle_face_words();
