// The PROFILE tab's picture: the chuck with the stock and a stepped part
// outline, and over it the mark of the focused field (the passes of the
// chosen cut, the stock left on diameters and faces, the G73 relief and its
// passes, the spindle's turn, the side the tool is compensated to, the
// coolant, the mirrored outline). Marks are drawn about the part's centre
// line, turned over when MANUAL JOG puts the tool below the part. LATHE;
// CNC thread.
#include <initializer_list>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/profile_tab.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

namespace {

constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_HOLDER = 7, COLOUR_SPRAY = 55, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;      // top of the tab area
constexpr int16_t centre = 76;  // the part's centre line, tab-area rows

bool below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// A stroke in tab-area rows, turned over about the centre line when the
// tool works below the part.
int16_t turn(int16_t y) { return below() ? int16_t(2 * centre - y) : y; }
void stroke(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, int16_t(Y0 + turn(y0)), x1, int16_t(Y0 + turn(y1)));
}
void strokes(std::initializer_list<std::initializer_list<int16_t>> list) {
  for (const auto& s : list) {
    const int16_t* p = s.begin();
    stroke(p[0], p[1], p[2], p[3]);
  }
}
void arrow_towards_centre(int16_t x, int16_t y) {
  if (below()) draw_arrow_up(x, int16_t(Y0 + turn(y)));
  else draw_arrow_down(x, int16_t(Y0 + y));
}
void arrow_away_from_centre(int16_t x, int16_t y) {
  if (below()) draw_arrow_down(x, int16_t(Y0 + turn(y)));
  else draw_arrow_up(x, int16_t(Y0 + y));
}

// The upper half of the outline (the side the tool works on), offset by d
// on the diameter and e on the faces.
void half_outline(int16_t d, int16_t e) {
  strokes({{int16_t(488 - e), int16_t(46 - d), int16_t(488 - e), int16_t(66 - d)},
           {int16_t(488 - e), int16_t(66 - d), int16_t(568 + e), int16_t(66 - d)},
           {int16_t(568 + e), int16_t(66 - d), int16_t(568 + e), centre}});
}

void x_stock_mark() {
  half_outline(5, 0);
  arrow_towards_centre(528, 58);
}

void z_stock_mark() {
  half_outline(0, 5);
  set_colour(COLOUR_MARK);
  draw_arrow_left(int16_t(577), int16_t(Y0 + turn(72)));
}

void cut_type_mark(int16_t cut_type) {
  switch (cut_type) {
    case CUT_HORIZONTAL:
      for (int16_t y : {50, 56, 62}) stroke(490, y, 600, y);
      break;
    case CUT_VERTICAL:
      for (int16_t i = 0; i < 16; ++i) stroke(int16_t(570 + 2 * i), 48, int16_t(570 + 2 * i), 64);
      break;
    case CUT_PROFILE: half_outline(6, 6); break;
    default:
      half_outline(1, 1);
      // the direction of the finishing pass
      if (cut_type == CUT_FINISH_FWD) draw_arrow_left(530, int16_t(Y0 + turn(60)));
      else draw_arrow_right(530, int16_t(Y0 + turn(60)));
      break;
  }
}

void depth_mark(int16_t cut_type) {
  if (cut_type == CUT_HORIZONTAL) {
    for (int16_t y : {46, 52, 58, 64}) stroke(490, y, 600, y);
    arrow_towards_centre(605, 40);
    arrow_away_from_centre(605, 70);
  } else if (cut_type == CUT_VERTICAL) {
    for (int16_t i = 0; i < 16; ++i) stroke(int16_t(570 + 2 * i), 48, int16_t(570 + 2 * i), 64);
    draw_arrow_right(int16_t(560), int16_t(Y0 + turn(42)));
    draw_arrow_left(int16_t(605), int16_t(Y0 + turn(42)));
  }
}

void passes_mark() {
  for (int16_t k = 1; k <= 3; ++k) {
    half_outline(int16_t(4 * k), int16_t(4 * k));
    draw_small_digit(int16_t(590 + 8 * k - 8), int16_t(Y0 + turn(int16_t(66 - 4 * k)) - 3), k);
  }
}

void spindle_mark(int16_t direction) {
  // A turn drawn across the stock's end, its head at the direction's end.
  strokes({{404, 50, 410, 44}, {410, 44, 418, 44}, {418, 44, 424, 50}, {404, 102, 410, 108},
           {410, 108, 418, 108}, {418, 108, 424, 102}, {424, 50, 424, 102}});
  if (direction == 0) draw_arrow_down(404, int16_t(Y0 + 50));
  else draw_arrow_up(404, int16_t(Y0 + 102));
}

// The tool's nose as an octagon resting on the outline, with arrows on the
// side the compensation puts it.
void cutter_comp_mark(int16_t comp) {
  constexpr int16_t cx = 528, cy = 58, r = 6;
  strokes({{cx - 3, cy - r, cx + 3, cy - r}, {cx + 3, cy - r, cx + r, cy - 3}, {cx + r, cy - 3, cx + r, cy + 3},
           {cx + r, cy + 3, cx + 3, cy + r}, {cx + 3, cy + r, cx - 3, cy + r}, {cx - 3, cy + r, cx - r, cy + 3},
           {cx - r, cy + 3, cx - r, cy - 3}, {cx - r, cy - 3, cx - 3, cy - r}});
  if (comp != 2) draw_arrow_left(int16_t(cx + r + 12), int16_t(Y0 + turn(cy)));   // right side
  if (comp != 1) draw_arrow_right(int16_t(cx - r - 12), int16_t(Y0 + turn(cy)));  // left side
}

void coolant_mark(int16_t coolant) {
  set_colour(COLOUR_HOLDER);
  strokes({{583, 31, 597, 17}, {597, 17, 607, 17}, {607, 17, 588, 36}, {588, 36, 583, 31}});
  if (coolant != 0) return;
  set_colour(COLOUR_SPRAY);
  for (int16_t x : {540, 550, 560, 568, 576}) stroke(583, 36, x, 64);
}

void mirror_mark(int16_t on) {
  // The outline on the other side of the centre line when mirrored.
  const int16_t s = on ? int16_t(-1) : int16_t(1);
  auto y = [s](int16_t v) { return int16_t(centre - s * (centre - v)); };
  for (const auto& p : {std::initializer_list<int16_t>{488, 46, 488, 66}, {488, 66, 568, 66}, {568, 66, 568, 76}}) {
    const int16_t* q = p.begin();
    draw_line(q[0], int16_t(Y0 + y(q[1])), q[2], int16_t(Y0 + y(q[3])));
  }
}

}  // namespace

void draw_profile_picture() {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  for (const auto& p : {std::initializer_list<int16_t>{488, 46, 488, 66}, {488, 66, 568, 66}, {568, 66, 568, 86},
                        {568, 86, 488, 86}, {488, 86, 488, 106}}) {
    const int16_t* q = p.begin();
    draw_line(q[0], int16_t(Y0 + q[1]), q[2], int16_t(Y0 + q[3]));
  }
  set_colour(kept);
}

void highlight_profile_field() {
  const int16_t kept = get_colour();
  draw_profile_picture();
  set_colour(COLOUR_MARK);
  const profile_values_rec& v = profile_values;
  const bool roughing = v.cut_type <= CUT_PROFILE;
  const int16_t slot = profile_current_slot ? int16_t(profile_current_slot - profile_fields) : int16_t(-1);
  switch (slot) {
    case PROFILE_SLOT_CUT_TYPE: cut_type_mark(v.cut_type); break;
    case PROFILE_SLOT_X_STOCK:
      if (roughing) x_stock_mark();
      break;
    case PROFILE_SLOT_Z_STOCK:
      if (roughing) z_stock_mark();
      break;
    case PROFILE_SLOT_DEPTH: depth_mark(v.cut_type); break;
    case PROFILE_SLOT_PASSES:
      if (v.cut_type == CUT_PROFILE) passes_mark();
      break;
    case PROFILE_SLOT_X_DISTANCE:
      if (v.cut_type == CUT_PROFILE) x_stock_mark();
      break;
    case PROFILE_SLOT_Z_DISTANCE:
      if (v.cut_type == CUT_PROFILE) z_stock_mark();
      break;
    case PROFILE_SLOT_SPINDLE_DIR: spindle_mark(v.spindle_dir); break;
    case PROFILE_SLOT_CUTTER_COMP: cutter_comp_mark(v.cutter_comp); break;
    case PROFILE_SLOT_COOLANT: coolant_mark(v.coolant); break;
    case PROFILE_SLOT_MIRROR_X: mirror_mark(v.mirror_x); break;
    default: break;  // TOOL NUMBER, WORK OFFSET, FEED, speeds, GRAPHIC MODE, PROFILE NUMBR: no mark
  }
  set_colour(kept);
}
