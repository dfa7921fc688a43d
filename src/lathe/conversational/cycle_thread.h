// The OD THREAD and ID THREAD cycle screens of the THREADING strip (one G76
// threading cycle with its approach and retract), and the TAP and REVERSE
// TAP screens of the DRILL & TAP strip (a G84 or G184 tapping cycle on the
// spindle centre line). Twin screens over the cycle-screen frame; each keeps
// its own values. LATHE; CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

// --- OD THREAD and ID THREAD ---
struct thread_values_rec {
  int32_t tool, work_offset;
  int32_t z_start, length, minor, major;  // lengths: 0.0001 in or 0.001 mm; diameters on X
  int32_t pitch;                          // inch: threads per inch in thousandths; metric: pitch in 0.001 mm
  int32_t depth;                          // length: depth of the first pass
  int32_t rpm;                            // count
  int32_t taper;                          // length: change of diameter per foot (or per 304.8 mm)
  // The choices, in the width of the choice widget's index.
  int16_t direction;  // 0 RIGHT, 1 LEFT
  int16_t chamfer;    // 0 ON, 1 OFF
  int16_t coolant;    // 0 ON, 1 OFF
};
inline constexpr int16_t thread_slot_count = 13, thread_error_count = 14;
// Slots of the three choice fields.
inline constexpr int16_t THREAD_SLOT_DIRECTION = 10, THREAD_SLOT_CHAMFER = 11, THREAD_SLOT_COOLANT = 12;

extern thread_values_rec od_thread_values, id_thread_values;
extern conv_field_slot_rec od_thread_fields[thread_slot_count], id_thread_fields[thread_slot_count];
extern conv_field_slot_rec *od_thread_current_slot, *id_thread_current_slot;
extern int16_t od_thread_errors[thread_error_count], id_thread_errors[thread_error_count];
extern int16_t od_thread_sent_flag, id_thread_sent_flag;
extern int32_t od_thread_sent_tick, id_thread_sent_tick;
extern int16_t od_thread_defaults_set, id_thread_defaults_set;
extern int16_t od_thread_units_seen, id_thread_units_seen;

void highlight_od_thread_field();
void setup_od_thread_fields();
void generate_od_thread_code();
int16_t check_od_thread_fields(int16_t recompute);
void get_od_thread_error_text();
void convert_od_thread_units();
void highlight_id_thread_field();
void setup_id_thread_fields();
void generate_id_thread_code();
int16_t check_id_thread_fields(int16_t recompute);
void get_id_thread_error_text();
void convert_id_thread_units();

// The generated lines (ID THREAD has the sixth), each in a buffer that
// holds the longest text its format can give.
struct thread_lines_rec {
  char head[cycle_line_room(";(OD THREAD); T%ld; G%ld; G97 S%ld M%d;")];
  char approach[cycle_line_room("G00 X%2.4f; Z%2.4f;")];
  char dwell[cycle_line_room("G04 P1.; M%d; M%d;")];
  char cycle[cycle_line_room("G76 X%2.4f Z%2.4f K%2.4f I%2.4f D%2.4f F%2.4f;")];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f; M09;")];
  char coolant_off[cycle_line_room("M09;")];
};
// Step 8 of the generation; the count of lines (5 OD, 6 ID).
int16_t format_od_thread_lines(thread_lines_rec* out);
int16_t format_id_thread_lines(thread_lines_rec* out);

// The thread pictures' marks, shared with the thread repair screens (outside:
// the OD picture, else the ID picture). Coordinates are pixels with y from
// the top of the tab area; each draws in the colour set before it, the tools
// leave colour 71 set.
bool thread_tools_below();  // MANUAL JOG: the tool below the part
void draw_thread_tool_at(bool outside, int16_t x, int16_t y);
void draw_thread_side_tool(bool outside, bool below);  // where the direction and chamfer marks put it
// The taper mark; od_below_x is where the OD picture's two lines start with the tool below.
void draw_thread_taper_mark(bool outside, bool below, int16_t od_below_x);
void draw_thread_direction_mark(bool outside, bool below, int16_t direction);
void draw_thread_chamfer_mark(bool outside, bool below, int16_t chamfer);
void draw_thread_coolant_mark(bool outside, int16_t coolant);

// --- TAP and REVERSE TAP ---
struct tap_values_rec {
  int32_t tool, work_offset;
  int32_t z_start, depth;  // lengths
  int32_t pitch;           // inch: threads per inch in thousandths; metric: pitch in 0.001 mm
  int32_t rpm;             // count
};
inline constexpr int16_t tap_slot_count = 6, tap_error_count = 7;

extern tap_values_rec tap_values, reverse_tap_values;
extern conv_field_slot_rec tap_fields[tap_slot_count], reverse_tap_fields[tap_slot_count];
extern conv_field_slot_rec *tap_current_slot, *reverse_tap_current_slot;
extern int16_t tap_errors[tap_error_count], reverse_tap_errors[tap_error_count];
extern int16_t tap_sent_flag, reverse_tap_sent_flag;
extern int32_t tap_sent_tick, reverse_tap_sent_tick;
extern int16_t tap_units_seen, reverse_tap_units_seen;

void highlight_tap_field();
void setup_tap_fields();
void generate_tap_code();
int16_t check_tap_fields(int16_t recompute);
void get_tap_error_text();
void convert_tap_units();
void highlight_reverse_tap_field();
void setup_reverse_tap_fields();
void generate_reverse_tap_code();
int16_t check_reverse_tap_fields(int16_t recompute);
void get_reverse_tap_error_text();
void convert_reverse_tap_units();

struct tap_lines_rec {
  char head[cycle_line_room(";(REVERSE TAP); T%ld; G%ld; G97 S%ld;")];
  char approach[cycle_line_room("G00 X%2.4f; Z%2.4f;")];
  char cycle[cycle_line_room("G184 X%2.4f Z%2.4f R%2.4f F%2.4f;")];
  char cancel[cycle_line_room("G80;")];
};
void format_tap_lines(tap_lines_rec* out);
void format_reverse_tap_lines(tap_lines_rec* out);

// Put this area's RAM words back to their values at program start.
void reset_cycle_thread_words();
void reset_cycle_tap_words();
