// The DRILL and PECK DRILL cycle screens of the DRILL & TAP strip: a hole on
// the spindle centre line drilled from the face, with a dwell at the bottom
// (G82) or in pecks (G83). Twin screens of seven fields over the
// cycle-screen frame; each keeps its own values. LATHE; CNC thread, inside
// the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

struct drill_values_rec {
  int32_t tool, work_offset;
  int32_t z_start, depth, peck, feed;  // lengths: 0.0001 in or 0.001 mm
  int32_t rpm;                         // count
  int32_t dwell;                       // 0.0001 s in both unit systems
};
inline constexpr int16_t drill_slot_count = 7, drill_error_count = 8;

extern drill_values_rec drill_values, peck_drill_values;
extern conv_field_slot_rec drill_fields[drill_slot_count], peck_drill_fields[drill_slot_count];
extern conv_field_slot_rec *drill_current_slot, *peck_drill_current_slot;
extern int16_t drill_errors[drill_error_count], peck_drill_errors[drill_error_count];
extern int16_t drill_sent_flag, peck_drill_sent_flag;
extern int32_t drill_sent_tick, peck_drill_sent_tick;
extern int16_t drill_defaults_set, peck_drill_defaults_set;
extern int16_t drill_units_seen, peck_drill_units_seen;

void highlight_drill_field();
void setup_drill_fields();
void generate_drill_code();
int16_t check_drill_fields(int16_t recompute);
void get_drill_error_text();
void convert_drill_units();
void highlight_peck_drill_field();
void setup_peck_drill_fields();
void generate_peck_drill_code();
int16_t check_peck_drill_fields(int16_t recompute);
void get_peck_drill_error_text();
void convert_peck_drill_units();

// The four generated lines, each in a buffer that holds the longest text
// its format can give.
struct drill_lines_rec {
  char head[cycle_line_room(";(PECK DRILL); T%ld; G%ld; G97 S%ld M03;")];
  char approach[cycle_line_room("G00 X%2.4f; Z%2.4f;")];
  char cycle[cycle_line_room("G83 X%2.4f Z%2.4f Q%2.4f F%2.4f;")];
  char retract[cycle_line_room("G80; G00 Z%2.4f;")];
};
void format_drill_lines(drill_lines_rec* out);
void format_peck_drill_lines(drill_lines_rec* out);

// Put this area's RAM words back to their values at program start.
void reset_cycle_drill_words();
