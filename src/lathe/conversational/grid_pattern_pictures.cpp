// The pictures of the GRID PATTERN tab: one fixed line sketch per focused
// field in the loader picture frame (the part with one or two turned ends,
// the loader table's grid of slugs or bars with its numbering and spacing,
// the gripper's OD or ID clamp of a raw or a finished part, slug or bar in
// the chuck, stacked parts, a thickness dimension), and the tab's preview on
// the strip. The sketches do not scale with the values. LATHE; CNC thread.
#include <cstdint>
#include <initializer_list>

#include "conversational/diagrams.h"
#include "conversational/pictures.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_picture_lines.h"
#include "lathe/conversational/loader_setup.h"
#include "screen/graphics_driver.h"

namespace {

// Colour attributes of the loader pictures.
constexpr int16_t COLOUR_MACHINE = 7, COLOUR_FINISHED = 23, COLOUR_RAW = 39, COLOUR_DIMENSION = 71;

using namespace loader_lines;

// --- the table grid: 4 x 3 positions, row 0 at the top ---
constexpr int16_t grid_rows[3] = {18, 53, 88};
int16_t slug_x(int16_t i) { return int16_t(50 + 45 * i); }
int16_t bar_x(int16_t i) { return int16_t(42 + 50 * i); }  // the centre of a 40-pixel bar
int16_t position_x(int16_t i, bool bars) { return bars ? bar_x(i) : slug_x(i); }

void draw_table_grid(bool bars) {
  box(12, 0, 222, 112);
  for (int16_t row : grid_rows)
    for (int16_t i = 0; i < 4; ++i) {
      if (bars)
        box(int16_t(bar_x(i) - 20), int16_t(row - 7), int16_t(bar_x(i) + 20), int16_t(row + 8));
      else
        draw_circle(int16_t(ox + slug_x(i)), int16_t(oy + row), 15);
    }
}

// The bottom row numbered 1 to 4 under short leader lines.
void number_bottom_row(bool bars) {
  set_colour(COLOUR_DIMENSION);
  for (int16_t i = 0; i < 4; ++i) {
    const int16_t x = position_x(i, bars);
    poly({{x, 104}, {x, 116}});
    draw_small_digit(int16_t(ox + x - 1), oy + 119, int16_t(i + 1));
  }
}

// The left column numbered 1 (bottom) to 3 beside short leader lines.
void number_left_column() {
  set_colour(COLOUR_DIMENSION);
  for (int16_t k = 0; k < 3; ++k) {
    const int16_t y = grid_rows[2 - k];
    poly({{6, y}, {24, y}});
    draw_small_digit(ox + 0, int16_t(oy + y - 2), int16_t(k + 1));
  }
}

void draw_u_distance(bool bars) {
  set_colour(COLOUR_DIMENSION);
  const int16_t x0 = position_x(0, bars), x1 = position_x(1, bars), y = 118, bottom = grid_rows[2];
  poly({{x0, bottom}, {x0, 124}});
  poly({{x1, bottom}, {x1, 124}});
  draw_arrow_left(int16_t(ox + x0), oy + y);
  draw_arrow_right(int16_t(ox + x1), oy + y);
  poly({{int16_t(x0 + 15), y}, {int16_t(x1 - 15), y}});
}

void draw_v_distance(bool bars) {
  set_colour(COLOUR_DIMENSION);
  const int16_t x = 6, top = grid_rows[1], bottom = grid_rows[2], centre = position_x(0, bars);
  poly({{0, top}, {centre, top}});
  poly({{0, bottom}, {centre, bottom}});
  draw_arrow_up(ox + x, int16_t(oy + top));
  draw_arrow_down(ox + x, int16_t(oy + bottom));
  poly({{x, int16_t(top + 15)}, {x, int16_t(bottom - 15)}});
}

// NUM OF OPS: the part with a turned step on one end (1) or both ends (2).
void draw_operations_part(int32_t operations) {
  if (operations == 1)
    poly({{20, 25}, {150, 25}, {150, 40}, {200, 40}, {200, 80}, {150, 80}, {150, 95}, {20, 95}, {20, 25}});
  else if (operations == 2)
    poly({{10, 40}, {50, 40}, {50, 25}, {170, 25}, {170, 40}, {210, 40}, {210, 80}, {170, 80}, {170, 95}, {50, 95},
          {50, 80}, {10, 80}, {10, 40}});
}

// The gripper over the loader table holding a raw or finished part: 0 jaws
// on the outside of the part, 1 jaws inside it; other modes no part.
void draw_gripper(int32_t mode, int16_t part_colour) {
  set_colour(COLOUR_MACHINE);
  box(55, 1, 165, 19);
  poly({{60, 20}, {160, 20}, {140, 34}, {80, 34}, {60, 20}});
  box(90, 35, 130, 49);
  box(70, 50, 150, 65);
  box(10, 100, 210, 110);
  if (mode == 0) {
    box(83, 66, 93, 88);
    box(137, 66, 147, 88);
    set_colour(part_colour);
    box(95, 72, 135, 98);
  } else if (mode == 1) {
    set_colour(part_colour);
    box(75, 72, 155, 98);
    set_colour(COLOUR_DIMENSION);
    poly({{105, 66}, {105, 92}});
    poly({{125, 66}, {125, 92}});
  }
}

// WORK TYPE: the chuck with its jaws; 0 a slug held in the jaws, 1 a bar
// passing through the chuck.
void draw_work_in_chuck(int32_t work_type) {
  if (work_type != 0 && work_type != 1) return;
  set_colour(COLOUR_DIMENSION);
  box(20, 5, 50, 125);
  box(50, 20, 70, 44);
  box(50, 86, 70, 110);
  draw_dashed_hline(ox + 0, ox + 222, oy + 65);
  set_colour(COLOUR_RAW);
  if (work_type == 0) {
    box(50, 45, 110, 85);
  } else {
    poly({{0, 45}, {200, 45}, {200, 85}, {0, 85}});
  }
}

// NUM STKD PTS: 1 to 3 raw parts stacked on the table, numbered from the bottom.
void draw_stacked_parts(int32_t count) {
  if (count < 1 || count > 3) return;
  set_colour(COLOUR_MACHINE);
  box(10, 100, 210, 110);
  for (int16_t k = 0; k < count; ++k) {
    const int16_t top = int16_t(75 - 25 * k);
    set_colour(COLOUR_RAW);
    box(60, top, 160, int16_t(top + 24));
    set_colour(COLOUR_DIMENSION);
    draw_small_digit(ox + 108, int16_t(oy + top + 10), int16_t(k + 1));
  }
}

// RAW STOCK and FINISH STOCK: the part with the thickness dimension at its right end.
void draw_thickness(bool finished) {
  if (finished) {
    set_colour(COLOUR_FINISHED);
    poly({{45, 40}, {155, 40}, {160, 45}, {160, 75}, {155, 80}, {45, 80}, {40, 75}, {40, 45}, {45, 40}});
  } else {
    set_colour(COLOUR_RAW);
    box(40, 40, 160, 80);
  }
  set_colour(COLOUR_DIMENSION);
  poly({{164, 40}, {205, 40}});
  poly({{164, 80}, {205, 80}});
  draw_arrow_down(ox + 190, oy + 40);
  draw_arrow_up(ox + 190, oy + 80);
}

}  // namespace

void draw_grid_pattern_picture() {
  draw_loader_picture_frame();
  colour_keeper keep;
  const int32_t* v = grid_pattern_values;
  const bool bars = v[GRID_WORK_TYPE] == 1;
  const int16_t slot = grid_pattern_slot ? int16_t(grid_pattern_slot - grid_pattern_fields) : int16_t(0);
  switch (slot) {
    case GRID_NUM_OPS: draw_operations_part(v[GRID_NUM_OPS]); break;
    case GRID_U_POSITIONS:
      draw_table_grid(bars);
      number_bottom_row(bars);
      break;
    case GRID_U_DISTANCE:
      draw_table_grid(bars);
      draw_u_distance(bars);
      break;
    case GRID_RAW_GRIPPER: draw_gripper(v[GRID_RAW_GRIPPER], COLOUR_RAW); break;
    case GRID_WORK_TYPE:
      loader_picture_work_type = v[GRID_WORK_TYPE];
      draw_work_in_chuck(v[GRID_WORK_TYPE]);
      break;
    case GRID_V_POSITIONS:
      draw_table_grid(bars);
      number_left_column();
      break;
    case GRID_V_DISTANCE:
      draw_table_grid(bars);
      draw_v_distance(bars);
      break;
    case GRID_FINISH_GRIPPER: draw_gripper(v[GRID_FINISH_GRIPPER], COLOUR_FINISHED); break;
    case GRID_STACKED: draw_stacked_parts(v[GRID_STACKED]); break;
    case GRID_RAW_STOCK: draw_thickness(false); break;
    case GRID_FINISH_STOCK: draw_thickness(true); break;
    default: break;  // NUM OF PARTS: the frame only
  }
}

void draw_grid_pattern_preview() {
  draw_loader_picture_frame();
  colour_keeper keep;
  draw_table_grid(false);
  number_left_column();
}
