// The lathe's tool offset pages: the tool geometry page of JOG work (page 55,
// descriptor 50) and the program offsets page of MEM mode (page 53,
// descriptor 49) with its tool view. Both show ten of the 50 turret tools in
// a geometry view (X, Z, RADIUS, TAPER, TIP) and a wear view (X, Z, RADIUS)
// and store through enter_tool_offset_value (offsets/offset_entry.h). Each
// view keeps its own cursor; a page redraws its rows only when the shadow of
// what they show differs from the copy kept at the last drawing or a key was
// handled. CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct popup_items_rec;

inline constexpr int16_t lathe_tool_rows = 10;   // rows shown at a time
inline constexpr int16_t lathe_last_column = 7;  // cursor columns 0..7 are the column codes 1..8

// The cursor and prompt state of one tool view.
struct lathe_tool_view {
  int16_t cursor_row;       // 0..49, tool index
  int16_t cursor_column;    // 0..7, column code - 1
  int16_t wear_view;        // 0 geometry (columns 0-4), 1 wear (columns 5-7)
  int16_t question_shown;   // -1 while the setting 142 question is on the prompt line
  int16_t refusal_key;      // ORIGIN while its running refusal is shown, else 0
  int16_t full_redraw;      // -1: draw the whole page
  int16_t rows_redraw;      // -1: draw the rows
  int16_t pending_key;      // the page key of this pass
  int16_t deferred_key;     // ORIGIN handed back by a closing help list, for the next pass
};

// The tool offsets as they lie in battery-backed memory: seven int32 columns
// of the 50 tools, then the 50 tip bytes.
inline constexpr int lathe_tool_offset_bytes = 7 * 50 * 4 + 50;

// Everything the rows show; a difference from the copy kept at the last
// drawing redraws them.
struct lathe_tool_shadow {
  int16_t tool_count, setting_40, setting_33, running;
  uint8_t offsets[lathe_tool_offset_bytes];  // every column the views show, and the tips, copied as they lie
  int16_t current_tool, input_length, cursor_row, cursor_column, wear_view, question_shown, metric, debug;
};

// --- state ---
extern lathe_tool_view tool_geometry;          // the tool geometry page
extern lathe_tool_view program_tool_view;      // the program offsets page's tool view
extern int16_t tool_geometry_diameter_pending; // -1 after X DIA MEASURE until the diameter WRITE or NEXT TOOL
extern int16_t tool_geometry_enter_diam;       // -1 while the prompt shows "ENTER DIAM"
extern int16_t next_tool_warned;               // -1 after "CHK TOOL CLEAR." until the tool changes
extern int32_t next_tool_warned_x, next_tool_warned_z;  // machine positions (counts) at the warning

// --- shared pieces, also for tests ---
// NEXT TOOL's clearance steps (the offsets page's and the conversational TOOL
// screen's): "PROBE IN WAY" while the tool setter arm is down on a tripped
// probe; with setting 132 "CHK TOOL CLEAR." once while X or Z is away from
// home, and again until either has moved since. -1 when refused, else 0.
int16_t refuse_next_tool_if_not_clear();
// A stored value as the pages show it: ten characters, 4 decimals in inch
// and 3 in metric rounded half away from zero, "   0.     " / "    0.    "
// for zero; every stored decimal in the debug display mode.
void format_lathe_tool_value(int32_t value, char* out);
// The text of column (0..7) of tool index t as shown (X geometry doubled on a
// diameter X, the tip "%2d").
void format_lathe_tool_cell(int16_t tool, int16_t column, char* out);
// The X (0) or Z (2) geometry a measure key records: P - W + (G50 row) -
// (row 107), or -(P - W + (row 107)) with setting 33 not 0; P the machine
// position and W the active work offset's value under setting 64, all in
// offset units.
int32_t measured_tool_geometry(int16_t axis);
// An empty input line takes last_measured_diameter (when not 0) as the
// diameter the next X DIA MEASURE asks for.
void prefill_measured_diameter();
void snapshot_tool_geometry_page(const lathe_tool_view* view, lathe_tool_shadow* shadow);
// True when a snapshot taken now would differ from *shadow (one taken by
// snapshot_tool_geometry_page); nothing is copied.
bool tool_geometry_page_differs(const lathe_tool_view* view, const lathe_tool_shadow* shadow);

// --- the tool geometry page (descriptor 50) ---
void draw_tool_geometry_page(screen_window_rec* rec);
int16_t filter_tool_geometry_key(int16_t key);
void handle_tool_geometry_key(int16_t key);
// X DIA MEASURE (KTLM), Z FACE MEASURE (KZSET), NEXT TOOL (KXTL) and the
// diameter WRITE (KWRITE while a diameter is awaited) on tool tool_index.
void run_tool_measure_key(int16_t key, int16_t tool_index);
// F2 on the X column in JOG mode with an empty line: the X geometry becomes
// the distance to the spindle centre line (parameter 254), the X wear 0.
void set_x_offset_to_centre_line(int16_t tool_index);
void fill_tool_geometry_help(popup_items_rec* area);

// --- the program offsets page (descriptor 49) ---
void draw_program_offsets_page(screen_window_rec* rec);
int16_t filter_program_offsets_key(int16_t key);
void handle_program_tool_offsets_key(int16_t key);
void fill_program_tool_offsets_help(popup_items_rec* area);

// The ACTIVE WORK OFFSET view of the program offsets page: lathe/pages/work_offsets_lathe.h.

// The tool wear pane and the tool offsets view's selection: lathe/pages/wear_pane.h.

// Puts this area's RAM words back to their values at program start.
void reset_lathe_tool_page_words();
