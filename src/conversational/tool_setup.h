// The TOOL tab of the conversational SETUP strip (MILL): the tool data
// operations the machining templates use (the tool-type check, the drill
// point length), the speeds and feeds computed from the tool and work
// materials with their cutting-data table, and the tab's screen state.
// CNC thread.
#pragma once
#include <cstdint>

// Kinds of check_tool_type.
inline constexpr int16_t TOOL_CHECK_DRILLING = 1;         // a drill
inline constexpr int16_t TOOL_CHECK_TAPPING = 2;          // a tap
inline constexpr int16_t TOOL_CHECK_MILLING = 3;          // a shell mill or an end mill (also kind 4)
inline constexpr int16_t TOOL_CHECK_CENTER_DRILLING = 5;  // a center drill or a drill

// Tool types of tool_types.
inline constexpr int16_t TOOL_TYPE_NONE = 0;
inline constexpr int16_t TOOL_TYPE_DRILL = 1;
inline constexpr int16_t TOOL_TYPE_TAP = 2;
inline constexpr int16_t TOOL_TYPE_SHELL_MILL = 3;
inline constexpr int16_t TOOL_TYPE_END_MILL = 4;
inline constexpr int16_t TOOL_TYPE_CENTER_DRILL = 5;

// Chip load (inches per tooth) and surface speed (feet per minute) of one
// tool material cutting one work material.
struct cutting_data_rec {
  double chip_load;
  int32_t surface_speed;
};
inline constexpr int16_t work_material_count = 22;  // 0..20 and 21 (none selected)
// [tool material: 0 carbide, 1 high speed steel][work material]
extern const cutting_data_rec cutting_data_table[2][work_material_count];

// 0 when tool's type suits kind, else -1 after the conversational message.
// A tool number outside 1..200 is refused the same way before any table is read.
int16_t check_tool_type(int32_t tool, int16_t kind);
// 0 when the tool data a template writes for tool is set, else -1 after a
// conversational message naming the TOOL tab's field: the spindle RPM, and
// the feedrate (kinds other than tapping) or the thread (tapping). A 0 there
// would write S0 M03, F0. or a tap feed of rpm / 0, which cannot run. Call
// after check_tool_type accepted the tool.
int16_t check_tool_cutting_data(int32_t tool, int16_t kind);
// Length of the drill point of tool index (tool - 1) in inches or millimetres
// by DIMENSIONING; 0 when its point angle is 0 or the index is outside the tables.
float compute_drill_point_length(int32_t index);
// Spindle speed and feed of tool index (tool - 1) from its material, the work
// material, its actual diameter and flutes; taps are left unchanged; 0 and 0
// when they cannot be computed.
void compute_tool_speeds_and_feeds(int32_t index);
// A rectangle outline thickness pixels wide in colour, pixels of the viewport.
void draw_thick_frame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t thickness, int16_t colour);

// --- the TOOL tab's screen state (kept while the control runs) ---
extern int16_t tool_setup_tool;            // the tool shown, 1..number of tools
extern int16_t tool_setup_edit_type;       // the type being chosen with < and >, 0..5
extern int16_t tool_setup_edit_material;   // the material being chosen, 0..2
extern int16_t tool_setup_column;          // focus: column 0 rows 0-1, columns 1 and 2 rows 0-4
extern int16_t tool_setup_row;
extern int16_t tool_setup_field;           // the focused field 0..11 from column and row
extern int16_t tool_setup_shown_type;      // the type whose picture is drawn, -1 none yet
extern int16_t tool_setup_last_hint;       // the field whose hint was shown last, -1 none
extern int16_t tool_setup_after_next_tool; // 1 after NEXT TOOL: "WRITE TO SET" stays off until a type is chosen

// The tool change of the tab (NEXT TOOL, a typed tool with ATC FWD / ATC
// REV): the checks of a manual action, then the change by the changer's
// kind; the tool becomes the shown one.
void change_tool_from_setup(int16_t tool);
// The same steps; update_tab 0 leaves the TOOL tab's shown tool and labels alone.
void change_tool_from_setup_steps(int16_t tool, int16_t update_tab);
// The type's picture (1 drill .. 5 center drill; nothing for 0) at (x, y).
void draw_tool_picture(int16_t type, int16_t x, int16_t y);
// The tab's cells with their labels (dimmed where the value does not apply)
// and the texts of the browse and NEXT TOOL keys.
void draw_tool_setup_labels();

// Puts this area's RAM words back to their values at program start.
void reset_tool_setup_words();
