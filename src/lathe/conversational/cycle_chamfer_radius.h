// The OD CHAMFER, ID CHAMFER, OD RADIUS and ID RADIUS cycle screens of the
// CHAMFER & RADIUS strip: their roles over the cycle-screen frame, their
// values and the lines they generate. Each writes a G71 stock removal whose
// two-block profile (N101-N102) is the corner at the end of the part: a
// chamfer line, or a quarter arc of the operator's radius plus the tool
// nose. The OD and ID screens of a pair share their steps and differ in the
// side they approach from, the arc's direction and their last line. LATHE;
// CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

// The ANGLE widget's unit kind: degrees with three decimals, stored in
// 0.001 degree in both unit systems.
inline constexpr int32_t CYCLE_KIND_ANGLE = 3;

// --- OD CHAMFER and ID CHAMFER: members in slot order ---
struct chamfer_values_rec {
  int32_t tool, work_offset;
  int32_t z_start;       // lengths: 0.0001 in or 0.001 mm; diameters on X
  int32_t diameter;      // OUTSIDE DIA. on OD CHAMFER, INSIDE DIA. on ID CHAMFER
  int32_t chamfer;       // Z length of the chamfer
  int32_t angle;         // 0.001 degree from the Z axis, whatever the unit
  int32_t depth_of_cut, feed;
  int32_t max_rpm;       // count
  int32_t tool_nose;
  int32_t sfm;           // count
};
inline constexpr int16_t chamfer_slot_count = 11, chamfer_error_count = 12;

extern chamfer_values_rec od_chamfer_values, id_chamfer_values;
extern conv_field_slot_rec od_chamfer_fields[chamfer_slot_count], id_chamfer_fields[chamfer_slot_count];
extern conv_field_slot_rec *od_chamfer_current_slot, *id_chamfer_current_slot;
extern int16_t od_chamfer_errors[chamfer_error_count], id_chamfer_errors[chamfer_error_count];
extern int16_t od_chamfer_sent_flag, id_chamfer_sent_flag;
extern int32_t od_chamfer_sent_tick, id_chamfer_sent_tick;
extern int16_t od_chamfer_defaults_set, id_chamfer_defaults_set;
extern int16_t od_chamfer_units_seen, id_chamfer_units_seen;

void highlight_od_chamfer_field();
void setup_od_chamfer_fields();
void generate_od_chamfer_code();
int16_t check_od_chamfer_fields(int16_t recompute);
void get_od_chamfer_error_text();
void convert_od_chamfer_units();
void highlight_id_chamfer_field();
void setup_id_chamfer_fields();
void generate_id_chamfer_code();
int16_t check_id_chamfer_fields(int16_t recompute);
void get_id_chamfer_error_text();
void convert_id_chamfer_units();

// --- OD RADIUS and ID RADIUS: members in slot order ---
struct radius_values_rec {
  int32_t tool, work_offset;
  int32_t z_start;       // lengths: 0.0001 in or 0.001 mm; diameters on X
  int32_t diameter;      // OUTSIDE DIA. on OD RADIUS, INSIDE DIA. on ID RADIUS
  int32_t radius;        // the corner radius wanted on the part
  int32_t depth_of_cut, feed;
  int32_t max_rpm;       // count
  int32_t tool_nose;
  int32_t sfm;           // count
};
inline constexpr int16_t radius_slot_count = 10, radius_error_count = 11;

extern radius_values_rec od_radius_values, id_radius_values;
extern conv_field_slot_rec od_radius_fields[radius_slot_count], id_radius_fields[radius_slot_count];
extern conv_field_slot_rec *od_radius_current_slot, *id_radius_current_slot;
extern int16_t od_radius_errors[radius_error_count], id_radius_errors[radius_error_count];
extern int16_t od_radius_sent_flag, id_radius_sent_flag;
extern int32_t od_radius_sent_tick, id_radius_sent_tick;
extern int16_t od_radius_defaults_set, id_radius_defaults_set;
extern int16_t od_radius_units_seen, id_radius_units_seen;

void highlight_od_radius_field();
void setup_od_radius_fields();
void generate_od_radius_code();
int16_t check_od_radius_fields(int16_t recompute);
void get_od_radius_error_text();
void convert_od_radius_units();
void highlight_id_radius_field();
void setup_id_radius_fields();
void generate_id_radius_code();
int16_t check_id_radius_fields(int16_t recompute);
void get_id_radius_error_text();
void convert_id_radius_units();

// The seven generated lines of any of the four screens, each in a buffer
// that holds the longest text its format can give. The chamfer's face X
// carries tan(ANGLE): an ANGLE near 90 degrees gives an X far beyond any
// stored length, so that line has room for the widest float.
inline constexpr char od_chamfer_head[] = ";(OD CHAMFER);  T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr char id_chamfer_head[] = ";(ID CHAMFER);  T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr char od_radius_head[] = ";(OD RADIUS); T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr char id_radius_head[] = ";(ID RADIUS); T%ld; G%ld; G50 S%ld; G96 S%ld M03;";
inline constexpr size_t widest_float_text = 48;  // "-340282346638528859811704183484516925440.0000"
struct corner_lines_rec {
  char head[cycle_line_room(od_chamfer_head)];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char cycle[cycle_line_room("G71 P101 Q102 U0 W0 D%2.4f F%2.4f;")];
  char start[sizeof "N101 G00 X;" + widest_float_text];
  char face[cycle_line_room("G01 Z%2.4f;")];
  char profile[cycle_line_room("N102 G03 X%2.4f Z%2.4f R%2.4f;")];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f;")];
};
void format_od_chamfer_lines(corner_lines_rec* out);
void format_id_chamfer_lines(corner_lines_rec* out);
void format_od_radius_lines(corner_lines_rec* out);
void format_id_radius_lines(corner_lines_rec* out);

// CYCLE START or the record request on a corner screen: the checks, then
// the seven lines handed off (steps of the frame). Shared by the four.
void generate_corner_code(int16_t (*check)(int16_t), void (*format)(corner_lines_rec*), int16_t* sent_flag,
                          int32_t* sent_tick);

// --- steps the four screens share ---
// One field of a grid of three columns of four text-cell rows filled column
// by column: up and down walk the slots and wrap; left and right keep the
// row and wrap across the columns, of which rows from full_rows on have two.
constexpr cycle_field_def corner_grid_field(int16_t slot, int16_t count, int16_t full_rows, int16_t label,
                                            int16_t help, int16_t length) {
  const int16_t col = slot / 4, row = slot % 4, columns = row < full_rows ? 3 : 2;
  return cycle_grid_field(slot, count, label, help, length, int16_t(((col + columns - 1) % columns) * 4 + row),
                          int16_t(((col + 1) % columns) * 4 + row));
}
// First-set-up values in stored units.
struct corner_defaults {
  int32_t depth, feed, nose;
};
// Set-up steps 1-6: lengths converted when DIMENSIONING changed, the
// first-set-up values, then the slots with the unit's texts.
void set_up_corner(const cycle_screen_rec* screen, int32_t* const* lengths, int16_t length_count,
                   int32_t* const* defaults, int16_t* units_seen, int16_t* defaults_set, const corner_defaults& inch,
                   const corner_defaults& metric, const cycle_field_def* inch_fields,
                   const cycle_field_def* metric_fields);
// The shared checks (tool, work offset, tool offsets at offsets_index).
int16_t check_corner(int32_t tool, int32_t work_offset, int16_t* errors, int16_t count, int16_t offsets_index,
                     int16_t recompute);
// Pictures: B is the part's reference row, 26 pixels below the tab area.
inline constexpr int16_t corner_b = 21 + 26;
void draw_corner_frame();                               // the cleared framed box and the chuck with its stock
void corner_line(int16_t x0, int16_t b0, int16_t x1, int16_t b1);  // rows relative to B
bool corner_marks_below();                              // MANUAL JOG: marks on the lower side
void corner_tool_mark(bool outside);                    // the OD or ID tool at the corner
// Rows of a mark on the upper side, or mirrored about the part's axis
// (B+60) when the marks go below.
int16_t corner_side(bool below, int16_t b);
// Vertical arrows with their tips at row b: pointing at the part's axis
// (down on the upper side) or away from it; mirrored below.
void corner_arrow_towards_part(bool below, int16_t x, int16_t b);
void corner_arrow_away_from_part(bool below, int16_t x, int16_t b);
// A diameter: extension lines from ext_x out to x 598 at rows b0 and b1,
// the dimension line at x 583 and arrows at both ends.
void corner_diameter_mark(int16_t ext_x, int16_t b0, int16_t b1);
// The depth of one pass dimensioned at x between rows b0 and b0 + 5
// (mirrored below): extension lines from ext_x out to x 598, a down arrow
// above and an up arrow below them at the rows of the side in use.
struct pass_arrows {
  int16_t down_tip, up_tip;
};
void pass_depth_mark(bool below, int16_t x, int16_t ext_x, int16_t b0, const pass_arrows& above_part,
                     const pass_arrows& below_part);

// Put this area's RAM words back to their values at program start.
void reset_cycle_chamfer_words();
void reset_cycle_radius_words();
