// The lathe's tool wear pane of the OFFSET display: the X, Z and radius wear
// of the 50 turret tools in text rows, a selected cell that WRITE adds to,
// F1 sets and F2 negates, the calculator key, NEXT TOOL, the disk and
// RS-232 keys of LIST PROG mode, and the position line of the selected
// column's axis. The reset, turret, jog and front-panel routines move its
// selection by request codes. tool_offsets_pane_state keeps the selection of
// the OFFSET display's third view apart from the pane's. CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// The OFFSET display's view: 1 work offset entry, 2 the tool wear pane,
// 3 the tool offsets view (tool_offsets_pane_state).
inline constexpr int16_t OFFSET_VIEW_WORK = 1;
inline constexpr int16_t OFFSET_VIEW_WEAR = 2;
inline constexpr int16_t OFFSET_VIEW_TOOLS = 3;

// Request codes of both routines; 1..50 select that tool.
inline constexpr int16_t PANE_DRAW = -1;        // draw when due and take current_key (pane only)
inline constexpr int16_t PANE_FLAG = -2;        // returns the flag
inline constexpr int16_t PANE_JOG_COLUMN = -3;  // the column of the jog axis (Z unless X)
inline constexpr int16_t PANE_ROWS = -4;        // redraw; returns the rows per page
inline constexpr int16_t PANE_ROW = -5;         // tool_offsets_pane_state: returns its row

struct wear_pane_rec {
  int16_t row;      // tool index 0..49
  int16_t column;   // 1 X wear, 2 Z wear, 3 radius wear (tool_offsets_pane_state: 1..2)
  int16_t flag;     // the pane: set while it is drawn, cleared by requests and handled keys
  int16_t calls;    // draw calls since the last drawing (a drawing at least every 100th)
  int16_t drawn_display;  // current_display at the last drawing
};

extern int16_t offset_view;
extern int16_t offset_page_redraw;  // -1: the pane draws at its next call
extern wear_pane_rec wear_pane;
extern wear_pane_rec pane_state;    // tool_offsets_pane_state's own selection
extern int16_t wear_pane_warned;    // NEXT TOOL: -1 after "CHK TOOL CLEAR." until an axis moved
extern int32_t wear_pane_warned_x, wear_pane_warned_z;  // X and Z (counts) at the warning
extern int16_t wear_pane_holds_screen;  // -1 while the pane owns its screen area and the windows there are held off

int16_t run_tool_offsets_pane(int16_t request);
// The OFFSET display's dispatcher, once a pass after the input line has seen
// the key: while view 2 is up on the WORK ZERO OFFSET page's display the
// pane owns the text rows it draws, the screen windows there are held off
// and the pane takes the page keys; leaving view 2 (a paging key, a display,
// page or mode change) clears that area and redraws every window whole.
void run_offset_display();
// Screen pixels the pane draws on: its text rows 2 .. rows - 5, 80 columns.
void wear_pane_area(int16_t* x, int16_t* y, int16_t* width, int16_t* height);
int16_t tool_offsets_pane_state(int16_t request);
// The status bar's run-state text for the tool offsets view's flag: "ENTER
// DIAM" in the ticks whose bit 4 is set while the flag is set (a blink of
// 32 ticks), else null.
const char* enter_diam_status_text(int32_t tick);

// Rows of tools a page of the pane shows: the screen's text rows less 10.
int16_t wear_pane_rows_per_page();
// A wear value as the pane shows it (ten characters; see format_lathe_tool_value).
void format_wear_value(int32_t value, char* out);
// The position line of the selected column's axis (row rows - 6) and the key
// line under it (row rows - 5).
void show_pane_position_line(int16_t axis, int16_t metric);

// Puts this area's RAM words back to their values at program start.
void reset_wear_pane_words();
