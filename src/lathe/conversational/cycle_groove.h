// The OD GROOVE and ID GROOVE cycle screens of the GROOVING strip: one
// rectangular groove on the outside diameter or in a bore, roughed by a G75
// cycle in overlapping plunges and finished along its bottom. Twin screens
// of eleven fields over the cycle-screen frame; each keeps its own values.
// LATHE; CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

struct groove_values_rec {
  int32_t tool, work_offset;
  int32_t z_start;    // lengths: 0.0001 in or 0.001 mm; diameters on X
  int32_t stock_dia;  // INSIDE DIA. on ID GROOVE, OUTSIDE DIA. on OD GROOVE
  int32_t cut_dia, z_dimension, groove_width, tool_width, feed;
  int32_t max_rpm, sfm;  // counts
};
inline constexpr int16_t groove_slot_count = 11, groove_error_count = 12;

extern groove_values_rec od_groove_values, id_groove_values;
extern conv_field_slot_rec od_groove_fields[groove_slot_count], id_groove_fields[groove_slot_count];
extern conv_field_slot_rec *od_groove_current_slot, *id_groove_current_slot;
extern int16_t od_groove_errors[groove_error_count], id_groove_errors[groove_error_count];
extern int16_t od_groove_sent_flag, id_groove_sent_flag;
extern int32_t od_groove_sent_tick, id_groove_sent_tick;
extern int16_t od_groove_defaults_set, id_groove_defaults_set;
extern int16_t od_groove_units_seen, id_groove_units_seen;

void highlight_od_groove_field();
void setup_od_groove_fields();
void generate_od_groove_code();
int16_t check_od_groove_fields(int16_t recompute);
void get_od_groove_error_text();
void convert_od_groove_units();
void highlight_id_groove_field();
void setup_id_groove_fields();
void generate_id_groove_code();
int16_t check_id_groove_fields(int16_t recompute);
void get_id_groove_error_text();
void convert_id_groove_units();

// The seven generated lines, each in a buffer that holds the longest text
// its format can give.
struct groove_lines_rec {
  char head[cycle_line_room(";(OD GROOVE); T%ld; G%ld; G50 S%ld; G96 S%ld M03;")];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char start[cycle_line_room("G00 X%2.4f Z%2.4f;")];
  char cycle[cycle_line_room("G75 X%2.4f Z%2.4f K%2.4f F%2.4f;")];
  char finish_start[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char finish[cycle_line_room("G01 X%2.4f F%2.4f; G01 Z%2.4f; G01 X%2.4f;")];
  char retract[cycle_line_room("G00 Z%2.3f; G00 X%2.3f;")];
};
void format_od_groove_lines(groove_lines_rec* out);
void format_id_groove_lines(groove_lines_rec* out);

// --- PART OFF and PART OFF WITH PECK: a finished part cut off the bar at
// one Z position, in one feed move or in the G75 cycle's pecks ---
struct part_off_values_rec {
  int32_t tool, work_offset;
  int32_t z_start, outside_dia, cut_dia, part_length, tool_width, feed;  // lengths
  int32_t max_rpm, sfm;                                                  // counts
  int32_t peck;                                                          // length (PECK only)
};
// The plain part-off screen fills the first 10 of its 11 slots; the eleventh stays empty.
inline constexpr int16_t part_off_slot_count = 11, part_off_used_slots = 10, part_off_error_count = 12;

extern part_off_values_rec part_off_values, part_off_peck_values;
extern conv_field_slot_rec part_off_fields[part_off_slot_count], part_off_peck_fields[part_off_slot_count];
extern conv_field_slot_rec *part_off_current_slot, *part_off_peck_current_slot;
extern int16_t part_off_errors[part_off_error_count], part_off_peck_errors[part_off_error_count];
extern int16_t part_off_sent_flag, part_off_peck_sent_flag;
extern int32_t part_off_sent_tick, part_off_peck_sent_tick;
extern int16_t part_off_defaults_set, part_off_peck_defaults_set;
extern int16_t part_off_units_seen, part_off_peck_units_seen;

void highlight_part_off_field();
void setup_part_off_fields();
void generate_part_off_code();
int16_t check_part_off_fields(int16_t recompute);
void get_part_off_error_text();
void convert_part_off_units();
void highlight_part_off_peck_field();
void setup_part_off_peck_fields();
void generate_part_off_peck_code();
int16_t check_part_off_peck_fields(int16_t recompute);
void get_part_off_peck_error_text();
void convert_part_off_peck_units();

struct part_off_lines_rec {
  char head[cycle_line_room(";(PART OFF WITH PECK); T%ld; G%ld; G50 S%ld; G96 S%ld M03;")];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char start[cycle_line_room("G00 X%2.4f Z%2.4f;")];
  char cut[cycle_line_room("G75 X%2.4f Z%2.4f I%2.4f F%2.4f;")];
  char clear[cycle_line_room("G00 X%2.4f;")];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f;")];
};
void format_part_off_lines(part_off_lines_rec* out);
void format_part_off_peck_lines(part_off_lines_rec* out);

// Put this area's RAM words back to their values at program start.
void reset_cycle_groove_words();
void reset_cycle_part_off_words();
