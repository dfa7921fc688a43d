// The shape creator: the ten pocket shapes of the irregular pocket (each a
// table of up to 30 elements: a start point, feed lines and arcs, with a
// chamfer or a rounding at an element's end), the table editor that changes
// them from typed values, the jog handle and the table keys, and the creator
// window with its zoomable drawing of the shape, the element table, the
// position box, the deltas, the jog-step line and the field hints. The shape
// store (program O80000), the shape selector and the irregular pocket screen
// around it are their own areas. CNC thread, inside the conversational page's
// pass; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"
#include "screen/draw_primitives.h"
#include "screen/window_widget.h"
#include "conversational/shape_store.h"

// --- the shape table ---
inline constexpr int shape_count = 10;
inline constexpr int shape_row_count = 30;
inline constexpr int shape_row_size = 7;         // int32 of a row
inline constexpr int shape_block_size = 270;     // int32 of a shape: rows, next links, previous links
inline constexpr int shape_next_links = 210;     // index of row 0's next link
inline constexpr int shape_previous_links = 240; // index of row 0's previous link
inline constexpr int shape_name_size = 24;
inline constexpr int shape_corner_count = 60;

// Fields of a row, in the order of the table's columns.
inline constexpr int SHAPE_TYPE = 0, SHAPE_X = 1, SHAPE_Y = 2, SHAPE_ARC_RADIUS = 3, SHAPE_CHAMFER = 4,
                     SHAPE_CORNER_RADIUS = 5, SHAPE_CORNER_SLOT = 6;
// The lathe's names of the columns: Z across the drawing, the ANGLE of a feed.
inline constexpr int SHAPE_Z = SHAPE_Y, SHAPE_ANGLE = SHAPE_ARC_RADIUS;
// Element types: START only in row 0 (the lathe: RAPID in row 0, START in
// row 1), NONE an unused row.
inline constexpr int32_t SHAPE_RAPID = -2, SHAPE_START = -1, SHAPE_FEED = 1, SHAPE_CW = 2, SHAPE_CCW = 3,
                         SHAPE_NONE = 4;
// The first row that holds a move: after the start (and the lathe's rapid) point.
inline constexpr int16_t shape_first_move_row = is_lathe ? 2 : 1;
// Kinds of a corner entry's second half: a chamfer line or a rounding arc.
inline constexpr int32_t CORNER_CHAMFER = 1, CORNER_CW = 2, CORNER_CCW = 3;

struct shape_corner_rec {
  int32_t kind;   // element kind of the piece that ends at (x, y)
  int32_t x, y;   // internal units
  int32_t radius; // the corner radius (second entry only)
};

extern int32_t shape_table[shape_count][shape_block_size];  // lengths in 0.0001 in or 0.001 mm
extern char shape_names[shape_count][shape_name_size];      // "Empty " or "   N  "
extern shape_corner_rec shape_corner_table[shape_corner_count];  // written while a shape is drawn

// Values dialled with the handle and not yet written, one per column of the
// current row, with their entered marks (0 or 255).
extern int32_t shape_pending_values[6];
extern uint8_t shape_pending_marks[6];

// --- the editor position ---
extern int16_t shape_current_shape;   // 0..9
extern int16_t shape_current_row;     // 0..29
extern int16_t shape_first_row;       // first of the five rows on screen
extern int16_t shape_current_column;  // 0..5
extern int32_t shape_jog_step;        // internal units per handle count: 1, 10, 100, 1000 or 10000
extern int32_t handle_count_taken;    // jog_handle_count as the creator last took it

// --- the creator window and its view ---
extern int16_t shape_creator_open;     // -1 while the shape creator is open on its shape
extern window_rec shape_creator_window;
extern double shape_scale_inch;        // pixels per 10000 internal units, DIMENSIONING 0
extern double shape_scale_metric;      // the same, DIMENSIONING 1
extern int32_t shape_extent_w;         // nominal drawing area, internal units
extern int32_t shape_extent_h;
struct shape_view_rec {
  int32_t x, w, y, h;  // the extent box in page pixels: left, width, top, height
};
extern shape_view_rec shape_view;
// The view's state flags (255 set).
extern uint8_t shape_redraw_requested, shape_view_moved, shape_view_centred, shape_zoomed_in, shape_zoomed_out,
    shape_zoom_on, shape_value_written, shape_value_dialled, shape_row_moved, shape_creator_ready;
extern int16_t shape_cursor_x, shape_cursor_y;  // the cursor marker on screen (page pixels)

// --- pending values ---
void set_pending_shape_value(int16_t column, int32_t value);
int32_t get_pending_shape_value(int16_t column);
uint8_t has_pending_shape_value(int16_t column);  // column -1: 255 when any is entered
void clear_pending_shape_value(int16_t column);
void clear_pending_shape_values();

// --- the shape store's parts the creator uses ---
void clear_shape(int16_t shape);  // row 0 START at (0, 0), rows 1..29 NONE; corner slots kept
void reset_shape_names();         // the ten shape names back to the language's "Empty "
void recompute_shape_links(int16_t shape);  // next and previous links over the used rows

// --- the table editor ---
// One pass of the editor: handle, type digit, keys, then the element table
// drawn at (x, y) (page pixels).
void run_shape_table_editor(int16_t x, int16_t y);
// The table's cursor: one row down (the five rows shown follow it), and one
// column on after a WRITE (past RADIUS the next row's TYPE, row 29 at most).
void step_shape_rows_down();
void step_shape_focus_on();
// What a configuration's shape table does itself on the table's keys.
struct shape_table_actions {
  void (*write_typed)();          // WRITE with a value typed in the input line
  void (*commit_pending)();       // WRITE on an empty input line, with a value pending
  void (*insert_row)();           // INSERT
  void (*own_key)(int16_t key);   // every other key but RESET
};
// The table's keys on conversational_key, consumed: HOME goes to row 0's X,
// ORIGIN empties the current shape and its name, UP and DOWN step the row
// (the rows shown follow), LEFT and RIGHT the column round, WRITE enters
// the typed value, or commits the pending ones and steps the focus on.
// RESET is left for the page.
void handle_shape_table_key(const shape_table_actions& actions);
// Rows row..28 of the current shape one down (row 29 dropped), each corner
// record index going with its row, grown by 2.
void open_shape_row(int16_t row);
// E x ((x_to/E - x_from/E) / 2 x tan(270 - angle) + y_base/E), angle in 0.0001 degree.
int32_t coordinate_at_angle(int32_t x_from, int32_t y_base, int32_t x_to, int32_t angle);

// --- the creator ---
void init_shape_creator();       // column titles and the creator window (once)
void clear_shape_view_flags();   // the selector's set-up: view and state flags cleared, jog step 1000
void open_shape_creator();       // as the selector opens it: open word -1, window drawn in full, not ready
void run_shape_creator();        // one pass while the creator is open
void close_shape_help();         // closes the popups, redraws the window and runs one pass
void fit_shape_scale(int32_t w_px, int32_t h_px, int32_t extent_w, int32_t extent_h);
int32_t shape_units_to_pixels(int32_t value);
void compute_shape_view(int16_t x, int16_t y, int16_t w, int16_t h, int32_t extent_w, int32_t extent_h);
void place_shape_view(int16_t x, int16_t y, int16_t w, int16_t h, int32_t extent_w, int32_t extent_h);
void handle_shape_zoom_keys();
void draw_shape_view(int16_t x, int16_t y);
void draw_shape_cursor(int32_t x, int32_t y, int16_t force);
void draw_shape_elements(int32_t origin_x, int32_t origin_y);
// The corner pass of the drawing without pixels, for one shape: the corner
// entries of every cornered row written to shape_corner_table and cornered[r]
// 255 where row r is cut by its corner (0 where its next move is no line or
// no corner fits). -1 (nothing more computed) when a corner is larger than
// its next line, else 0.
int16_t compute_shape_corners(int16_t shape, uint8_t* cornered);
// The row's corner slot in shape_corner_table (its field 6, made even; a
// slot outside the table is the row's own, 2 x row).
int16_t shape_corner_slot(int16_t shape, int16_t row);
// Dash-dot centre lines (nothing in the mill's creator draws them).
void draw_dash_dot_hline(int16_t x0, int16_t y, int16_t x1);
void draw_dash_dot_vline(int16_t x, int16_t y0, int16_t ignored, int16_t y1);

// --- the boxes around the view ---
void handle_shape_jog_step(int16_t x, int16_t y);
void draw_shape_position_box(int16_t x, int16_t y);
void draw_shape_deltas();
void show_shape_field_hint(int16_t force);
void draw_shape_table_outline(int16_t x, int16_t y);  // the element table's frame and column lines
void draw_shape_table_rows(int16_t x, int16_t y);     // its titles and the five rows shown
void force_shape_boxes_redraw();  // the position box and the jog-step line drawn again
const char* format_shape_type(int32_t type);  // the type's name

// --- the creator's texts, by the configuration's numbers ---
enum shape_text_id : int16_t {
  SHT_TITLE, SHT_EMPTY, SHT_JOG_STEP, SHT_COL_TYPE, SHT_COL_X, SHT_COL_Y, SHT_COL_ANGLE, SHT_COL_CHAMFER,
  SHT_COL_RADIUS, SHT_TYPE_START, SHT_TYPE_FEED, SHT_TYPE_CW, SHT_TYPE_CCW, SHT_TYPE_NONE, SHT_HINT_START_LABEL,
  SHT_HINT_TYPE, SHT_HINT_START_X, SHT_HINT_X, SHT_HINT_START_Y, SHT_HINT_Y, SHT_HINT_NOT_USED, SHT_HINT_ARC,
  SHT_HINT_RADIUS, SHT_HINT_CHAMFER, SHT_HINT_COMMIT, SHT_HINT_ZOOM, SHT_LEGEND_SAVE, SHT_LEGEND_EXIT,
  SHT_LEGEND_ZOOM_ON, SHT_LEGEND_ZOOM_OFF, SHT_LINE_TOO_SMALL, SHT_ERROR, SHT_DELTA_X, SHT_DELTA_Y,
  SHT_TYPE_RAPID, SHT_HINT_RAPID_LABEL, SHT_HINT_RAPID_X, SHT_HINT_RAPID_Z
};
const char* shape_text(shape_text_id id);
const char* shape_help_text(int16_t entry);  // the help popup's explanation of entry 0..18


// Puts this area's RAM words back to their values at program start (the
// table, the creator's view and the boxes, each file its own).
void reset_shape_creator_words();
void reset_shape_table_words();
void reset_shape_creator_view_words();
void reset_shape_boxes_words();
