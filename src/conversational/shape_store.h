// The shape store: the ten shapes kept as program O80000, a program of
// comment blocks only (a start marker, a header per named shape, one line of
// seven values per used element, an end marker); its writer, its reader, the
// conversion of every shape after a change of DIMENSIONING, and the shape
// selector's preview and windows that sit over the irregular pocket screen.
// Common to both configurations (the lathe profile screens use the store);
// CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"
#include "screen/window_widget.h"

inline constexpr int32_t SHAPE_PROGRAM_NUMBER = 80000;
inline constexpr int shape_comment_size = 40;  // the reader's comment buffer: 39 characters and the ending

// DIMENSIONING under which O80000 was last written (battery-backed).
inline int16_t& shape_units_seen = bbu_ref<int16_t>(bbu::shape_units_seen);
// Non-zero while a conversion of the stored shapes is due: O80000 exists and
// was written under another DIMENSIONING. The next read converts and clears it.
extern int16_t shape_units_pending;

// Replaces O80000 with the named shapes of shape_table (EDIT mode meanwhile;
// the program and mode that were current come back). The mill says "PROGRAM
// IN USE" when O80000 is the current program, the lathe writes it anew and
// selects it again; nothing written while memory is locked.
void write_shape_program();
// Fills shape_table and shape_names from O80000 (nothing when it does not
// exist), then converts and rewrites when a conversion is due.
void read_shape_program();
// Every length of the ten shapes (fields 1 to 5; the lathe's ANGLE, field 3,
// is no length) to the unit DIMENSIONING gives now, then O80000 rewritten.
void convert_shape_table_units();
// -1 when O80000 exists and was written under another DIMENSIONING.
int16_t shape_conversion_due();

// --- the shape selector (its window and keys live with the irregular pocket) ---
extern int16_t selector_row;        // the selector's cursor, 0..9
extern int16_t selector_row_drawn;  // the row last drawn as selected
extern int16_t selector_redraw;     // -1: the whole list is drawn at the next pass
// The preview of a shape fitted into the box (x, y, width, height), page pixels.
void draw_shape_preview(int16_t shape, int16_t x, int16_t y, int16_t width, int16_t height);
// The list of the ten shape names in a selector window (the mill's shape
// selector, the lathe's profile list): *redraw -1 draws the divider, every
// name, the selection's "*" and highlight, the hint text and the preview, then
// clears it; a selection changed since *row_drawn moves the mark and renews
// the preview. Leaves the window's colour on the selection colour.
void draw_shape_list(window_rec* win, int16_t* redraw, int16_t* row_drawn, const char* hint);
// The selected row opened for editing: its mark cleared, its name in the
// opened colour.
void mark_shape_list_row_open(window_rec* win, int16_t row);
// A row's mark and name cells cleared (its shape was deleted).
void clear_shape_list_row(window_rec* win, int16_t row);
// Outline pieces of a rectangle for shape pictures (flag 1 draws).
void draw_rect_outline_to_point(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t flag, int16_t xc,
                                int16_t yc);
void draw_rect_outline_inside(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t flag, int16_t xa, int16_t ya,
                              int16_t xb, int16_t yb);
// Hides the selector's and the creator's windows when they are shown.
void close_shape_windows();
// MILL: the selector's window and pass over the irregular pocket screen.
extern window_rec shape_selector_window;
void create_shape_selector_window();  // on the pocket screen's first set-up
void open_shape_selector();           // F1, or WRITE on an empty SHAPE NUMBER
void run_shape_selector();            // one pass while it is open and the creator is not
void reset_shape_selector_words();

// --- what the irregular pocket screen gives the shape creator ---
extern int32_t irregular_pocket_shape_number;       // the pocket's SHAPE NUMBER field
void enter_irregular_pocket_screen(int16_t full);  // closes the shape windows and redraws the pocket screen

// Puts this area's RAM words back to their values at program start.
void reset_shape_store_words();
