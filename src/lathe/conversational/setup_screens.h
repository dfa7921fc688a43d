// The lathe conversational page's set-up screens: the SETUP strip's WORK
// screen (the X and Z work zero offsets of G54-G59, G110, G111, G114-G129)
// and TOOL screen (one turret tool's offsets, the measure keys and NEXT
// TOOL), and the top strip's " CHAMFER" window, which sets the handwheel
// taper jog's angle directly or from a rise and a run. The offsets are the
// lathe's battery-backed tables (offsets/offset_tables.h), stored through the
// common offset entry; the taper angle is manual_mode_taper_angle
// (lathe/control/lathe_keys.h). LATHE; CNC thread, inside the display task's
// pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "screen/input_fields.h"

// --- the CHAMFER window (chamfer_window.cpp) ---
inline constexpr int16_t chamfer_window_slot_count = 3;  // ANGLE, RISE (X), RUN (Z)
extern int32_t chamfer_rise;         // X component of the taper direction, 0.0001 in or 0.001 mm
extern int32_t chamfer_run;          // Z component
extern int16_t chamfer_units_seen;   // the DIMENSIONING rise and run are held in
extern conv_field_slot_rec chamfer_fields[chamfer_window_slot_count];
extern input_field_rec chamfer_widgets[chamfer_window_slot_count];
extern conv_field_slot_rec* chamfer_current_slot;

void handle_chamfer_key(int16_t first);  // the tab's content callback
void setup_chamfer_fields();
void convert_chamfer_units();
void draw_chamfer_frame(int16_t x, int16_t y);
void draw_chamfer_picture();
// The commits of the three slots, and the one that calls the slot's commit.
void commit_chamfer_angle();
void commit_chamfer_rise();
void commit_chamfer_run();
void commit_chamfer_field(conv_field_slot_rec* slot);
// The direction (rise, run) from the angle's whole degrees, s = 10000 or 1000
// per unit; and the angle from the direction, in 0.001 degree, truncated.
void chamfer_angle_to_direction(double scale);
void chamfer_direction_to_angle();

// --- shared by the WORK and TOOL screens (setup_tool.cpp) ---
// The hint window with the cursor-keys hint (or, off the page, the hint to
// activate the tabs), and the title, or the not-zeroed screen.
void describe_setup_tab(const char* title);

// --- the WORK screen (setup_work.cpp) ---
inline constexpr int16_t work_offset_mode_count = 24;  // G54-G59, G110, G111, G114-G129
extern int16_t work_offset_mode_index;    // 1..24: the row of work_offset_table shown
extern int16_t work_offset_mode_column;   // 0 the selector, 1 the values
extern int16_t work_offset_mode_row;      // 0 X, 1 Z
extern int16_t work_offset_mode_focus;    // 0 selector, 1 X, 2 Z
extern int16_t work_offset_mode_target_row;   // row and axis WRITE, F1, F2 change
extern int16_t work_offset_mode_target_axis;
extern int16_t work_offset_mode_changed;  // -1: the values are drawn again in this pass
extern int16_t work_offset_mode_hint_shown;  // the focus whose hint was shown last, -1 none

void describe_work_tab();
void handle_work_offset_mode(int16_t first);
void handle_work_offset_keys();
void draw_work_offset_frames();
void draw_work_offset_values();
void show_work_offset_hint(int16_t focus);
// The G code of index 1..24: 54-59, 110, 111, 114-129.
int16_t work_offset_mode_code(int16_t index);
// The text the X (axis 0) or Z (axis 2) box shows for the shown row.
void format_work_offset_mode_value(int16_t axis, char* out);

// --- the TOOL screen (setup_tool.cpp) ---
extern int16_t tool_offset_mode_tool;     // the displayed tool, 1..tools; 0 while not zeroed
extern int16_t tool_offset_mode_column;   // 1 X/Z, 2 R
extern int16_t tool_offset_mode_row;      // 0..3
extern int16_t tool_offset_mode_changed;  // -1: the focus moved; the next drawing shows its help
extern int16_t diameter_entry_pending;    // -1 after X DIA MESUR until a diameter is entered
extern int16_t tool_offset_mode_help_kind;  // the help kind shown last

void describe_tool_tab();
void handle_tool_offset_mode(int16_t first);
void handle_tool_offset_keys();
void draw_tool_offset_labels();
void draw_tool_offset_values();
void show_tool_offset_help(int16_t kind);
// The tools the displayed tool runs over: NUMBER OF TOOLS held to 1..50.
int16_t tool_offset_mode_tool_limit();
// The value text of column 1..2, row 0..3 for the displayed tool.
void format_tool_offset_mode_value(int16_t column, int16_t row, char* out);

// Put this area's RAM words back to their values at program start.
void reset_chamfer_window_words();
void reset_setup_work_words();
void reset_setup_tool_words();
