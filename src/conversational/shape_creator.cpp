// The shape creator's screen: its window over the conversational page, the
// pass that routes the keys to the help popup, the exits, the zoom and the
// table editor, and the drawing of the shape: the scale and the extent box,
// the start symbol, the cursor marker (drawn only on white pixels, erased
// only where it is, so it never hides or removes the shape) and the elements
// with their chamfers and roundings, whose cut and restart points go into
// shape_corner_table for the pocket generator. CNC thread.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "config.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/position_output.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/corner_geometry.h"
#include "interpreter/graphics_geometry.h"
#include "program/edit_cursor.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

int16_t shape_creator_open;
window_rec shape_creator_window;
double shape_scale_inch;
double shape_scale_metric;
int32_t shape_extent_w;
int32_t shape_extent_h;
shape_view_rec shape_view;
uint8_t shape_redraw_requested, shape_view_moved, shape_view_centred, shape_zoomed_in, shape_zoomed_out,
    shape_zoom_on, shape_value_written, shape_value_dialled, shape_row_moved, shape_creator_ready;
int16_t shape_cursor_x, shape_cursor_y;

namespace {

constexpr int16_t view_w = 420, view_h = 263;
constexpr double zoom_in_limit = 193.0, zoom_out_limit = 2.0;
constexpr int16_t colour_shape = 23, colour_current = 71, colour_marker = 91, colour_rapid_line = 39,
                  colour_axes = 55;
constexpr uint8_t white = 255;

int16_t scroll_step;
shape_view_rec view_before_key;   // the extent box before this pass's zoom key
shape_view_rec view_saved;        // the extent box of the last placement
int32_t cursor_rel_x, cursor_rel_y;  // the marker relative to the origin, pixels
uint8_t help_opened;
uint8_t corner_drawn;              // the element drawn last ended in a corner
int16_t corner_slot;
uint8_t zoom_drawn;                // the zoom state the legend was last drawn for (2: never)
uint8_t line_too_small_seen;

int16_t x0() { return shape_creator_window.client_x0; }
int16_t y0() { return shape_creator_window.client_y0; }

double& scale() { return get_setting(SETTING_DIMENSIONING) == 1 ? shape_scale_metric : shape_scale_inch; }

int32_t* row_of(int16_t row) { return &shape_table[shape_current_shape][row * shape_row_size]; }

// The view frame, page pixels: strictly inside it a pixel may be drawn.
bool inside_frame(int32_t x, int32_t y) {
  return x > x0() + 195 && x < x0() + 615 && y > y0() + 5 && y < y0() + 268;
}

int32_t origin_x() { return shape_view.x + shape_view.w / 2; }
int32_t origin_y() { return shape_view.y + shape_view.h / 2; }

// --- the help popup ---

struct help_entry {
  const char* label;
  int16_t key;
};
constexpr help_entry help_entries[19] = {
    {"EXIT AND SAVE SHAPE                        (F2)", KFUN2},
    {"EXIT WITHOUT SAVING SHAPE                  (F3)", KFUN3},
    {"ACTIVATE ZOOM                              (F4)", KFUN4},
    {"ZOOM IN                               (PAGE UP)", KPUP},
    {"ZOOM OUT                            (PAGE DOWN)", KPDOWN},
    {"SCROLL UP IN ZOOM               (UP CURSOR KEY)", KUP},
    {"SCROLL DOWN IN ZOOM           (DOWN CURSOR KEY)", KDOWN},
    {"SCROLL RIGHT IN ZOOM         (RIGHT CURSOR KEY)", KRIGHT},
    {"SCROLL LEFT IN ZOOM           (LEFT CURSOR KEY)", KLEFT},
    {"EXIT ZOOM                                  (F4)", KFUN4},
    {"ENTER DATA INTO TABLE             (WRITE/ENTER)", KWRITE},
    {"INSERT LINE INTO TABLE                 (INSERT)", KINSERT},
    {"CLEAR ALL DATA IN TABLE                (ORIGIN)", KZORIG},
    {"GO TO X AXIS DATA BOX               (X JOG KEY)", KJOG},
    {is_mill ? "GO TO Y AXIS DATA BOX               (Y JOG KEY)" : "GO TO Z AXIS DATA BOX               (Z JOG KEY)",
     KJOG},
    {"MOVE UP TO NEXT DATA BOX        (UP CURSOR KEY)", KUP},
    {"MOVE DOWN TO NEXT DATA BOX    (DOWN CURSOR KEY)", KDOWN},
    {"MOVE RIGHT TO NEXT DATA BOX  (RIGHT CURSOR KEY)", KRIGHT},
    {"MOVE LEFT TO NEXT DATA BOX    (LEFT CURSOR KEY)", KLEFT},
};

void fill_shape_help(popup_items_rec* area) {
  area->title = "Shape Creator Help";
  area->x = 200;
  area->y = 20;
  area->width = 410;
  area->count = 19;
  area->help_area = 1;
  // The item's id is its key: the popup hands it back when it is chosen.
  for (int16_t i = 0; i < 19; ++i)
    area->items[i] = {help_entries[i].label, shape_help_text(i), help_entries[i].key};
}

int16_t store_shape_help_key(int16_t id) {
  conversational_key = id;
  return 0;
}

// --- the legend ---

void draw_shape_legend() {
  window_rec* w = &shape_creator_window;
  set_window_colour(w, 0);
  char text[40];
  std::snprintf(text, sizeof text, "Shape Part Number: %d", shape_current_shape + 1);
  draw_window_text(w, int16_t(x0() + 5), int16_t(y0() + 80), text, 40);
  draw_window_text(w, int16_t(x0() + 5), int16_t(y0() + 192), shape_text(SHT_LEGEND_SAVE), 40);
  draw_window_text(w, int16_t(x0() + 5), int16_t(y0() + 206), shape_text(SHT_LEGEND_EXIT), 40);
  const uint8_t zoom = shape_zoom_on ? 1 : 0;
  const bool changed = zoom != zoom_drawn;
  if (changed) clear_window_cells(w, int16_t(x0() + 5), int16_t(y0() + 220), 21);
  if (zoom) {
    draw_window_text(w, int16_t(x0() + 5), int16_t(y0() + 220), shape_text(SHT_LEGEND_ZOOM_ON), 40);
    if (changed) show_hint_text(shape_text(SHT_HINT_ZOOM), 0);
  } else {
    draw_window_text(w, int16_t(x0() + 5), int16_t(y0() + 220), shape_text(SHT_LEGEND_ZOOM_OFF), 40);
    if (changed && zoom_drawn != 2) show_shape_field_hint(-1);
  }
  zoom_drawn = zoom;
}

// --- drawing the elements ---

void draw_shape_element(int32_t type, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t radius) {
  const int16_t keep = get_colour();
  set_colour(xb == shape_cursor_x && yb == shape_cursor_y ? colour_current : colour_shape);
  if (type == 0 || type == SHAPE_FEED)
    draw_clipped_shape_line(xa, ya, xb, yb, 1);
  else if (type == SHAPE_CW || type == SHAPE_CCW)
    draw_arc_through_points(xa, ya, xb, yb, radius, int16_t(type));
  set_colour(keep);
}

int32_t screen_x(int32_t x) { return origin_x() + shape_units_to_pixels(x); }
int32_t screen_y(int32_t y) { return origin_y() - shape_units_to_pixels(y); }

// The drawing's across and up of a stored point (x, y): the mill draws X
// across and Y up, the lathe Z (its second field) across and X up as a radius.
int32_t across(int32_t x, int32_t y) { return is_lathe ? y : x; }
int32_t upward(int32_t x, int32_t y) { return is_lathe ? scale_for_diameter(x, 0, 1) : y; }
int32_t point_sx(int32_t x, int32_t y) { return screen_x(across(x, y)); }
int32_t point_sy(int32_t x, int32_t y) { return screen_y(upward(x, y)); }

// A point at length e from the corner along a line; the landed helper when
// the line is long enough, the same formula otherwise (the creator never
// queues the interpreter's alarm block).
void chamfer_point(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t e, int16_t from_end, int32_t* x,
                   int32_t* y) {
  const double dx = double(xb) - xa, dy = double(yb) - ya, length = std::hypot(dx, dy);
  if (int32_t(length) >= e) {
    chamfer_point_on_line(xa, xb, ya, yb, e, from_end, x, y);
    return;
  }
  const int32_t g = length == 0 ? 0 : int32_t(e * dx / length), h = length == 0 ? 0 : int32_t(e * dy / length);
  *x = from_end ? xb - g : xa + g;
  *y = from_end ? yb - h : ya + h;
}

// The corner slot of a row as an index into the table; a slot out of range
// (a stored table may hold anything) is taken as the row's own.
int16_t slot_of(int16_t row) { return shape_corner_slot(shape_current_shape, row); }

// The corner of a row of a shape: where its move is cut (A), where the next
// move restarts (B), the kind of the piece between; false when no corner
// fits (the move runs to its point).
struct corner_pieces {
  int32_t cut_x, cut_y, restart_x, restart_y, kind_first, kind_second;
  bool fits;
};

// The lathe's corner between two feed moves, worked out on radii in the
// drawing's frame (Z across, X up): X halved going in, doubled coming out.
corner_pieces compute_lathe_corner(const int32_t* p, const int32_t* q, const int32_t* n) {
  corner_pieces c{q[SHAPE_X], q[SHAPE_Z], q[SHAPE_X], q[SHAPE_Z], q[SHAPE_TYPE], CORNER_CHAMFER, true};
  if (q[SHAPE_TYPE] != SHAPE_FEED || n[SHAPE_TYPE] != SHAPE_FEED) {
    c.fits = false;
    return c;
  }
  const int32_t ph = p[SHAPE_Z], pv = p[SHAPE_X] / 2, qh = q[SHAPE_Z], qv = q[SHAPE_X] / 2, nh = n[SHAPE_Z],
                nv = n[SHAPE_X] / 2;
  int32_t ah = qh, av = qv, bh = qh, bv = qv;
  if (q[SHAPE_CHAMFER] != 0) {
    chamfer_point(ph, pv, qh, qv, q[SHAPE_CHAMFER], 1, &ah, &av);
    chamfer_point(qh, qv, nh, nv, q[SHAPE_CHAMFER], 0, &bh, &bv);
  } else {
    corner_moves m{ph, pv, qh, qv, nh, nv, 0, 0, 0, 0, 0, 0, 0, 0};
    corner_result r{};
    if (round_corner_line_line(m, q[SHAPE_CORNER_RADIUS], &r) != 0) {
      c.fits = false;
      return c;
    }
    ah = r.ax, av = r.ay, bh = r.bx, bv = r.by;
    c.kind_second = r.direction == -1 ? CORNER_CW : CORNER_CCW;
  }
  c.cut_x = 2 * av, c.cut_y = ah, c.restart_x = 2 * bv, c.restart_y = bh;
  return c;
}

corner_pieces compute_corner(int16_t shape, int16_t previous, int16_t row, int16_t next) {
  const int32_t* p = &shape_table[shape][previous * shape_row_size];
  const int32_t* q = &shape_table[shape][row * shape_row_size];
  const int32_t* n = &shape_table[shape][next * shape_row_size];
  if constexpr (is_lathe) return compute_lathe_corner(p, q, n);
  const int32_t type = q[SHAPE_TYPE];
  corner_pieces c{q[SHAPE_X], q[SHAPE_Y], q[SHAPE_X], q[SHAPE_Y], type, CORNER_CHAMFER, true};
  const int32_t corner_radius = q[SHAPE_CORNER_RADIUS];
  corner_moves m{p[SHAPE_X], p[SHAPE_Y], q[SHAPE_X], q[SHAPE_Y], n[SHAPE_X], n[SHAPE_Y], 0, 0, 0, 0, 0, 0, 0, 0};
  corner_result r{};
  if (type == SHAPE_FEED && q[SHAPE_CHAMFER] != 0) {
    chamfer_point(p[SHAPE_X], p[SHAPE_Y], q[SHAPE_X], q[SHAPE_Y], q[SHAPE_CHAMFER], 1, &c.cut_x, &c.cut_y);
    chamfer_point(q[SHAPE_X], q[SHAPE_Y], n[SHAPE_X], n[SHAPE_Y], q[SHAPE_CHAMFER], 0, &c.restart_x, &c.restart_y);
  } else if (type == SHAPE_FEED) {
    if (round_corner_line_line(m, corner_radius, &r) == 0) {
      c.cut_x = r.ax, c.cut_y = r.ay, c.restart_x = r.bx, c.restart_y = r.by;
      c.kind_second = r.direction == -1 ? CORNER_CW : CORNER_CCW;
    } else {
      c.fits = false;  // no rounding fits: the line runs to its point
    }
  } else if (corner_radius != 0) {
    // The arc's centre, found in screen orientation (y down) and turned back.
    compute_arc_center(int16_t(type), q[SHAPE_X] - p[SHAPE_X], p[SHAPE_Y] - q[SHAPE_Y], q[SHAPE_ARC_RADIUS]);
    const int32_t cx = q[SHAPE_X] - arc_center_offset[0], cy = q[SHAPE_Y] + arc_center_offset[1];
    m.i1 = cx - p[SHAPE_X];
    m.j1 = cy - p[SHAPE_Y];
    m.r1 = q[SHAPE_ARC_RADIUS];
    m.dir1 = type == SHAPE_CW ? -1 : 1;
    if (round_corner_line_arc(m, corner_radius, &r) == 0) {
      c.cut_x = r.ax, c.cut_y = r.ay, c.restart_x = r.bx, c.restart_y = r.by;
      c.kind_second = r.direction == -1 ? CORNER_CW : CORNER_CCW;
    } else {
      c.fits = false;
    }
  } else {
    c.fits = false;  // a chamfer on an arc: the arc whole, no chamfer
  }
  if (type == SHAPE_FEED) c.kind_first = SHAPE_FEED;
  return c;
}

// The two corner records of a row. The lathe leaves the first record's
// radius word as it was.
void store_corner_records(int16_t slot, const corner_pieces& c, int32_t radius) {
  const int32_t first_radius = is_lathe ? shape_corner_table[slot].radius : 0;
  shape_corner_table[slot] = {c.kind_first, c.cut_x, c.cut_y, first_radius};
  shape_corner_table[slot + 1] = {c.kind_second, c.restart_x, c.restart_y, radius};
}

void draw_shape_corner(int16_t previous, int16_t row, int16_t next, int32_t start_x, int32_t start_y) {
  const int32_t* q = row_of(row);
  const int16_t slot = slot_of(row);
  const int32_t corner_radius = q[SHAPE_CORNER_RADIUS];
  const corner_pieces c = compute_corner(shape_current_shape, previous, row, next);
  const int32_t cut_x = c.cut_x, cut_y = c.cut_y, restart_x = c.restart_x, restart_y = c.restart_y;
  const int32_t kind_first = c.kind_first, kind_second = c.kind_second;
  const bool draw_corner = c.fits;
  if (!is_lathe || draw_corner) store_corner_records(slot, c, corner_radius);
  const bool current = row == shape_current_row;
  const int32_t arc_px = shape_units_to_pixels(q[SHAPE_ARC_RADIUS]);
  if (current) shape_cursor_x = int16_t(point_sx(cut_x, cut_y)), shape_cursor_y = int16_t(point_sy(cut_x, cut_y));
  draw_shape_element(kind_first, start_x, start_y, point_sx(cut_x, cut_y), point_sy(cut_x, cut_y), arc_px);
  if (current)
    shape_cursor_x = int16_t(point_sx(restart_x, restart_y)), shape_cursor_y = int16_t(point_sy(restart_x, restart_y));
  if (draw_corner) {
    const int32_t corner_px = shape_units_to_pixels(corner_radius);
    draw_shape_element(kind_second, point_sx(cut_x, cut_y), point_sy(cut_x, cut_y), point_sx(restart_x, restart_y),
                       point_sy(restart_x, restart_y), corner_px);
  }
  corner_drawn = 255;
  corner_slot = int16_t(corner_slot + 2);
}

// The check before a cornered row is drawn: the corner must fit its next line.
bool corner_fits(int16_t row, int16_t next) {
  const int32_t* q = row_of(row);
  const int32_t* n = row_of(next);
  const double length = std::hypot(double(n[SHAPE_X]) - q[SHAPE_X], double(n[SHAPE_Y]) - q[SHAPE_Y]);
  const int32_t value = shape_units_to_pixels(q[SHAPE_CORNER_RADIUS]) >= 1 ? q[SHAPE_CORNER_RADIUS] : q[SHAPE_CHAMFER];
  return !(value > length) && q[SHAPE_TYPE] != 0 && !line_too_small_seen;
}

// A small closed outline around the point of a row.
void draw_point_symbol(int16_t row, int16_t colour);

void draw_start_symbol() {
  if constexpr (is_lathe) {
    // The lathe: the start point (row 1) and the rapid point (row 0) with a
    // line across the drawing at the rapid point's X.
    const int32_t* rapid = row_of(0);
    const int32_t ry = point_sy(rapid[SHAPE_X], rapid[SHAPE_Y]);
    if (ry > y0() + 5 && ry < y0() + 268) {
      set_colour(colour_rapid_line);
      draw_line(int16_t(x0() + 196), int16_t(ry), int16_t(x0() + 614), int16_t(ry));
    }
    draw_point_symbol(0, colour_shape);
    draw_point_symbol(1, colour_current);
    return;
  }
  draw_point_symbol(0, colour_current);
}

void draw_point_symbol(int16_t row, int16_t colour) {
  static constexpr int8_t points[33][2] = {
      {0, 0},   {1, 0},   {-1, 0},  {0, 1},   {0, -1},  {5, 0},   {5, 1},   {4, 2},   {4, 3},   {3, 4},  {2, 4},
      {1, 5},   {0, 5},   {-1, 5},  {-2, 4},  {-3, 4},  {-4, 3},  {-4, 2},  {-5, 1},  {-5, 0},  {5, -1}, {4, -2},
      {4, -3},  {3, -4},  {2, -4},  {1, -5},  {0, -5},  {-1, -5}, {-2, -4}, {-3, -4}, {-4, -3}, {-4, -2}, {-5, -1}};
  const int32_t* start = row_of(row);
  const int32_t sx = point_sx(start[SHAPE_X], start[SHAPE_Y]), sy = point_sy(start[SHAPE_X], start[SHAPE_Y]);
  set_colour(colour);
  for (const auto& p : points)
    if (inside_frame(sx + p[0], sy + p[1])) set_pixel(int16_t(sx + p[0]), int16_t(sy + p[1]));
}

constexpr int8_t marker_points[32][2] = {
    {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {1, 0},  {2, 0},   {3, 0},   {4, 0},  {0, -4},  {0, -3},  {0, -2},
    {0, -1}, {0, 1},  {0, 2},  {0, 3},  {0, 4},  {-3, 2},  {-3, 1},  {-3, -1}, {-3, -2}, {-2, 3}, {-1, 3},
    {1, 3},  {2, 3},  {3, 2},  {3, 1},  {3, -1}, {3, -2},  {2, -3},  {1, -3},  {-1, -3}, {-2, -3}};

uint8_t marker_byte() {
  const int16_t keep = get_colour();
  set_colour(colour_marker);
  const uint8_t b = get_foreground();
  set_colour(keep);
  return b;
}

}  // namespace

int16_t compute_shape_corners(int16_t shape, uint8_t* cornered) {
  if (shape < 0 || shape >= shape_count) return 0;
  for (int16_t r = 0; r < shape_row_count; ++r) cornered[r] = 0;
  recompute_shape_links(shape);
  const int32_t* links = &shape_table[shape][shape_next_links];
  int16_t previous = -1;
  for (int16_t r = 0; r < shape_row_count; ++r) {
    const int32_t* q = &shape_table[shape][r * shape_row_size];
    if (q[SHAPE_TYPE] == SHAPE_NONE) continue;
    const int16_t before = previous;
    previous = r;
    // The start point has no corner of its own.
    if (r == 0 || (q[SHAPE_CHAMFER] == 0 && q[SHAPE_CORNER_RADIUS] == 0)) continue;
    const int32_t link = links[r];
    const int16_t next = link >= 0 && link < shape_row_count ? int16_t(link) : int16_t(1);
    const int32_t* n = &shape_table[shape][next * shape_row_size];
    // The lathe cuts a corner only between two feed moves; any other corner
    // is never written, so its size refuses nothing.
    if (is_lathe && (q[SHAPE_TYPE] != SHAPE_FEED || n[SHAPE_TYPE] != SHAPE_FEED)) continue;
    const double length = std::hypot(double(n[SHAPE_X]) - q[SHAPE_X], double(n[SHAPE_Y]) - q[SHAPE_Y]);
    const int32_t value = q[SHAPE_CORNER_RADIUS] != 0 ? q[SHAPE_CORNER_RADIUS] : q[SHAPE_CHAMFER];
    if (value > length) return -1;
    // A type 0 row and a row whose next move is no line keep their point.
    if (q[SHAPE_TYPE] == 0 || n[SHAPE_TYPE] != SHAPE_FEED) continue;
    const corner_pieces c = compute_corner(shape, before >= 0 ? before : int16_t(0), r, next);
    const int16_t slot = shape_corner_slot(shape, r);
    if (!is_lathe || c.fits) store_corner_records(slot, c, q[SHAPE_CORNER_RADIUS]);
    cornered[r] = c.fits ? 255 : 0;
  }
  return 0;
}

int16_t shape_corner_slot(int16_t shape, int16_t row) {
  const int32_t slot = shape_table[shape][row * shape_row_size + SHAPE_CORNER_SLOT];
  return slot >= 0 && slot <= shape_corner_count - 2 ? int16_t(slot & ~1) : int16_t(2 * row);
}

// --- scale and view ---

void fit_shape_scale(int32_t w_px, int32_t h_px, int32_t extent_w, int32_t extent_h) {
  // Sound form: a zero extent (set by the selector before any opening) leaves the scale.
  if (extent_w == 0 || extent_h == 0) return;
  const int32_t a = std::abs(w_px * 10000 / extent_w), b = std::abs(h_px * 10000 / extent_h);
  scale() = a < b ? a : b;
}

int32_t shape_units_to_pixels(int32_t value) { return int32_t(value * scale() * 0.0001); }

void compute_shape_view(int16_t x, int16_t y, int16_t w, int16_t h, int32_t extent_w, int32_t extent_h) {
  const int32_t nw = shape_units_to_pixels(extent_w), nh = shape_units_to_pixels(extent_h);
  if (shape_view_moved && (shape_zoomed_in || shape_zoomed_out)) {
    shape_view.x = shape_view.x - (nw - view_before_key.w) / 2;
    shape_view.y = shape_view.y - (nh - view_before_key.h) / 2;
  } else if (!shape_view_moved) {
    // The lathe puts Z 0 175 pixels right of the area's middle less half the
    // extent: 35 pixels inside the right edge when fitted, the part to its left.
    shape_view.x = is_lathe ? x + w + 175 - nw : x + (w - nw) / 2;
    shape_view.y = y + (h - nh) / 2;
  }
  shape_view.w = nw;
  shape_view.h = nh;
  view_saved = shape_view;
}

void place_shape_view(int16_t x, int16_t y, int16_t w, int16_t h, int32_t extent_w, int32_t extent_h) {
  const bool edited = shape_row_moved || shape_value_written || shape_value_dialled;
  if (!(edited && !shape_zoom_on)) {
    if (edited)
      shape_view = view_saved;
    else
      compute_shape_view(x, y, w, h, extent_w, extent_h);
  }
  if (!shape_zoom_on) return;
  if (shape_view_moved) {
    switch (conversational_key) {
      case KLEFT: shape_view.x -= scroll_step; break;
      case KRIGHT: shape_view.x += scroll_step; break;
      case KUP: shape_view.y -= scroll_step; break;
      case KDOWN: shape_view.y += scroll_step; break;
      default: break;
    }
    view_saved = shape_view;
  }
  conversational_key = 0;
}

void handle_shape_zoom_keys() {
  if (conversational_key != KFUN4 && !shape_zoom_on) return;
  view_before_key = shape_view;
  switch (conversational_key) {
    case KFUN4:
      if (shape_zoom_on) {
        shape_zoom_on = 0;
        shape_redraw_requested = shape_view_moved = shape_row_moved = 0;
      } else {
        shape_zoom_on = 255;
        shape_value_written = 0;
        shape_view_moved = 255;
      }
      conversational_key = 0;
      break;
    case KHOME:
      shape_view_moved = 0;
      shape_redraw_requested = 255;
      fit_shape_scale(view_w, view_h, shape_extent_w, shape_extent_h);
      shape_view_centred = 255;
      conversational_key = 0;
      break;
    case KPUP:
      if (scale() < zoom_in_limit) {
        scale() *= 1.5;
        shape_view_moved = shape_zoomed_in = 255;
      }
      conversational_key = 0;
      break;
    case KPDOWN:
      if (scale() > zoom_out_limit) {
        scale() /= 1.5;
        shape_view_moved = shape_zoomed_out = 255;
      }
      conversational_key = 0;
      break;
    case KLEFT: case KRIGHT:
      scroll_step = 10;
      shape_view_moved = 255;
      break;
    case KUP:
      if (shape_view.y + shape_view.h > y0() + 10) scroll_step = 10, shape_view_moved = 255;
      break;
    case KDOWN:
      if (shape_view.y < y0() + 263) scroll_step = 10, shape_view_moved = 255;
      break;
    default:
      break;
  }
}

void draw_shape_view(int16_t x, int16_t y) {
  if (!(shape_redraw_requested || shape_view_moved || shape_value_written || shape_value_dialled || shape_row_moved))
    return;
  shape_redraw_requested = 0;
  const int16_t keep = get_colour();
  set_foreground(white);
  fill_rect_foreground(int16_t(x + 1), int16_t(y + 1), int16_t(x + 419), int16_t(y + 262));
  set_colour(keep);
  place_shape_view(int16_t(x0() + 195), int16_t(y0() + 5), view_w, view_h, shape_extent_w, shape_extent_h);
  shape_value_written = shape_value_dialled = shape_row_moved = 0;
  const int32_t* row = row_of(shape_current_row);
  draw_shape_cursor(row[SHAPE_X], row[SHAPE_Y], -1);
  if constexpr (is_lathe) {
    // The lathe's axis lines through X 0 Z 0.
    set_colour(colour_axes);
    const int32_t ox = origin_x(), oy = origin_y();
    if (oy > y0() + 5 && oy < y0() + 268) draw_dash_dot_hline(int16_t(x0() + 196), int16_t(oy), int16_t(x0() + 614));
    if (ox > x0() + 195 && ox < x0() + 615) draw_dash_dot_vline(int16_t(ox), int16_t(y0() + 6), 0, int16_t(y0() + 267));
  }
  draw_start_symbol();
  set_colour(colour_shape);
  draw_shape_elements(origin_x(), origin_y());
  shape_view_moved = 0;
}

void draw_shape_cursor(int32_t x, int32_t y, int16_t force) {
  if (has_pending_shape_value(SHAPE_X)) x = get_pending_shape_value(SHAPE_X);
  if (has_pending_shape_value(SHAPE_Y)) y = get_pending_shape_value(SHAPE_Y);
  const int32_t rx = shape_units_to_pixels(across(x, y)), ry = -shape_units_to_pixels(upward(x, y));
  int32_t sx = origin_x() + rx, sy = origin_y() + ry;
  if (sx == shape_cursor_x && sy == shape_cursor_y && !force) return;
  const int16_t keep = get_colour();
  const uint8_t marker = marker_byte();
  set_foreground(white);
  for (const auto& p : marker_points) {
    const int32_t px = shape_cursor_x + p[0], py = shape_cursor_y + p[1];
    if (inside_frame(px, py) && get_pixel(int16_t(px), int16_t(py)) == marker) set_pixel(int16_t(px), int16_t(py));
  }
  // A marker beyond an edge scrolls the view one step and sits on the edge.
  if (sx > x0() + 615) shape_view.x -= 20, sx = x0() + 615;
  else if (sx < x0() + 195) shape_view.x += 20, sx = x0() + 195;
  if (sy > y0() + 268) shape_view.y -= 20, sy = y0() + 268;
  else if (sy < y0() + 5) shape_view.y += 20, sy = y0() + 5;
  cursor_rel_x = rx;
  cursor_rel_y = ry;
  shape_cursor_x = int16_t(sx);
  shape_cursor_y = int16_t(sy);
  if (!force) shape_redraw_requested = 255;
  set_foreground(marker);
  for (const auto& p : marker_points) {
    const int32_t px = sx + p[0], py = sy + p[1];
    if (inside_frame(px, py) && get_pixel(int16_t(px), int16_t(py)) == white) set_pixel(int16_t(px), int16_t(py));
  }
  set_colour(keep);
}

void draw_shape_elements(int32_t ox, int32_t oy) {
  (void)ox;
  (void)oy;
  corner_slot = 0;
  corner_drawn = 0;
  line_too_small_seen = 0;
  int16_t last = 0;
  for (int16_t r = 0; r < shape_row_count; ++r)
    if (row_of(r)[SHAPE_TYPE] != SHAPE_NONE) last = r;
  recompute_shape_links(shape_current_shape);
  const int32_t* links = &shape_table[shape_current_shape][shape_next_links];
  int16_t previous = -1;
  for (int16_t r = 0; r <= last; ++r) {
    const int32_t* row = row_of(r);
    if (row[SHAPE_TYPE] == SHAPE_NONE) continue;
    const int32_t ex = point_sx(row[SHAPE_X], row[SHAPE_Y]), ey = point_sy(row[SHAPE_X], row[SHAPE_Y]);
    int32_t sx = ex, sy = ey;
    if (previous >= 0 && corner_drawn) {
      const shape_corner_rec& c = shape_corner_table[slot_of(previous) + 1];
      sx = point_sx(c.x, c.y), sy = point_sy(c.x, c.y);
    } else if (previous >= 0) {
      const int32_t* p = row_of(previous);
      sx = point_sx(p[SHAPE_X], p[SHAPE_Y]), sy = point_sy(p[SHAPE_X], p[SHAPE_Y]);
    }
    const int16_t keep_previous = previous;
    previous = r;
    if (shape_units_to_pixels(row[SHAPE_CHAMFER]) == 0 && shape_units_to_pixels(row[SHAPE_CORNER_RADIUS]) == 0) {
      draw_shape_element(row[SHAPE_TYPE], sx, sy, ex, ey, shape_units_to_pixels(row[SHAPE_ARC_RADIUS]));
      corner_drawn = 0;
      continue;
    }
    const int16_t next = int16_t(links[r]);
    if (!corner_fits(r, next)) {
      show_message(shape_text(SHT_LINE_TOO_SMALL), -1);
      line_too_small_seen = 255;
      corner_drawn = 0;
      continue;
    }
    if (row_of(next)[SHAPE_TYPE] != SHAPE_FEED) return;  // the drawing stops here
    draw_shape_corner(keep_previous >= 0 ? keep_previous : int16_t(0), r, next, sx, sy);
  }
}

void draw_dash_dot_hline(int16_t xa, int16_t y, int16_t xb) {
  const int16_t from = xa < xb ? xa : xb, to = xa < xb ? xb : xa;
  for (int32_t x = from; x <= to; x += 30) {
    draw_line(int16_t(x), y, int16_t(std::min<int32_t>(x + 4, to)), y);
    if (x + 4 >= to || x + 8 > to) return;
    draw_line(int16_t(x + 8), y, int16_t(std::min<int32_t>(x + 26, to)), y);
    if (x + 26 >= to) return;
  }
}

void draw_dash_dot_vline(int16_t x, int16_t ya, int16_t, int16_t yb) {
  const int16_t from = ya < yb ? ya : yb, to = ya < yb ? yb : ya;
  for (int32_t y = from; y <= to; y += 30) {
    draw_line(x, int16_t(y), x, int16_t(std::min<int32_t>(y + 4, to)));
    if (y + 4 >= to || y + 8 > to) return;
    draw_line(x, int16_t(y + 8), x, int16_t(std::min<int32_t>(y + 26, to)));
    if (y + 26 >= to) return;
  }
}

// --- the window and the pass ---

void init_shape_creator() {
  window_rec* w = &shape_creator_window;
  create_window(w, shape_text(SHT_TITLE), WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 7, 0, 0, 629, 400);
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, white);
}

void clear_shape_view_flags() {
  shape_redraw_requested = shape_view_moved = shape_view_centred = shape_zoomed_in = shape_zoomed_out = 0;
  shape_zoom_on = shape_value_written = shape_value_dialled = shape_row_moved = shape_creator_ready = 0;
  shape_jog_step = 1000;
}

void open_shape_creator() {
  if (!shape_creator_window.created) init_shape_creator();
  shape_creator_open = -1;
  draw_window(&shape_creator_window, -1);
  shape_creator_ready = 0;
}

void close_shape_help() {
  close_all_popups(-1);
  help_opened = 0;
  force_shape_boxes_redraw();
  draw_window(&shape_creator_window, -1);
  zoom_drawn = 2;
  shape_redraw_requested = 255;
  run_shape_creator();
}

void run_shape_creator() {
  // 1. The handle serves the creator, not the axes.
  shape_creator_running = 255;
  clear_axis_jog_states();
  // 2.
  handle_shape_jog_step(int16_t(x0() + 5), int16_t(y0() + 120));
  // 3. The help popup takes the keys while it is open.
  if (help_opened && get_popup_depth() != 0) {
    clear_window_cells(&shape_creator_window, int16_t(x0() + 5), int16_t(y0() + 92), 22);
    clear_window_cells(&shape_creator_window, int16_t(x0() + 5), int16_t(y0() + 106), 22);
    shape_redraw_requested = 255;
    fit_shape_scale(view_w, view_h, shape_extent_w, shape_extent_h);
    place_shape_view(int16_t(x0() + 195), int16_t(y0() + 5), view_w, view_h, shape_extent_w, shape_extent_h);
    conversational_key = handle_popup_key(conversational_key);
    if (conversational_key == 0) return;
    close_shape_help();
    if (!shape_creator_open) return;
  }
  // 4. HELP opens the popup.
  if (conversational_key == KHELP) {
    conversational_key = 0;
    help_opened = 255;
    if (get_popup_depth() == 0) open_popup(fill_shape_help, store_shape_help_key, -1, -1);
    return;
  }
  // 5, 6. Save and leave, or leave.
  if (conversational_key == KFUN2) {
    irregular_pocket_shape_number = shape_current_shape + 1;
    std::snprintf(shape_names[shape_current_shape], shape_name_size, "   %ld  ", long(shape_current_shape + 1));
    write_shape_program();
  }
  if (conversational_key == KFUN2 || conversational_key == KFUN3) {
    enter_irregular_pocket_screen(-1);
    screen_restart_flag = -2;  // the tab tree is drawn again in full
    draw_window(&shape_creator_window, 0);
    conversational_key = 0;
    shape_creator_running = 0;
    show_shape_field_hint(0);
    return;
  }
  // 7.
  draw_frame(int16_t(x0() + 195), int16_t(y0() + 5), int16_t(x0() + 195 + view_w), int16_t(y0() + 5 + view_h), 1);
  handle_shape_zoom_keys();
  draw_shape_view(int16_t(x0() + 195), int16_t(y0() + 5));
  draw_shape_deltas();
  // 8. The first pass after opening fits and places the view.
  if (!shape_creator_ready) {
    shape_creator_ready = 255;
    clear_pending_shape_values();
    // Handle counts turned before the opening belong to whoever had the
    // handle then, not to the first box of the creator.
    handle_count_taken = jog_handle_count.load();
    force_shape_boxes_redraw();
    set_graphics_clip_rect(int16_t(x0() + 195), int16_t(y0() + 5), int16_t(x0() + 615), int16_t(y0() + 268));
    shape_redraw_requested = 255;
    fit_shape_scale(view_w, view_h, shape_extent_w, shape_extent_h);
    place_shape_view(int16_t(x0() + 195), int16_t(y0() + 5), view_w, view_h, shape_extent_w, shape_extent_h);
    zoom_drawn = 2;
    const int32_t* row = row_of(shape_current_row);
    draw_shape_cursor(row[SHAPE_X], row[SHAPE_Y], 0);
  }
  // 9, 10.
  run_shape_table_editor(int16_t(x0() + 21), int16_t(y0() + 273));
  draw_shape_position_box(int16_t(x0() + 2), int16_t(y0() + 5));
  draw_shape_legend();
  // 11.
  show_shape_field_hint(0);
}

void reset_shape_creator_view_words() {
  shape_creator_open = 0;
  shape_creator_window = {};
  shape_scale_inch = 10.0;
  shape_scale_metric = 24.0;
  shape_extent_w = shape_extent_h = 0;
  shape_view = {};
  shape_redraw_requested = shape_view_moved = shape_view_centred = shape_zoomed_in = shape_zoomed_out = 0;
  shape_zoom_on = shape_value_written = shape_value_dialled = shape_row_moved = shape_creator_ready = 0;
  shape_cursor_x = shape_cursor_y = 0;
  scroll_step = 10;
  view_before_key = view_saved = {};
  cursor_rel_x = cursor_rel_y = 0;
  help_opened = corner_drawn = 0;
  corner_slot = 0;
  zoom_drawn = 2;
  line_too_small_seen = 0;
}
