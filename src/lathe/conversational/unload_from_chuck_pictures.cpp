// The pictures of the UNLOAD FROM CHUCK tab: one fixed line sketch per
// focused field in the loader picture frame (the spindle side view with
// gripper 2 on the finished part, the gripper pair with a raw and a
// finished part for the flip, the gripper over the table with a finished
// part, the chuck closing), the F1-F3 key legend that goes with the field,
// and the tab's preview on the strip. The flip and second-side pictures
// stay empty while the job has one operation. Slug or bar layout follows
// loader_picture_work_type. LATHE; CNC thread.
#include <cstdint>
#include <initializer_list>

#include "conversational/pictures.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_picture_lines.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "screen/graphics_driver.h"

namespace {

// Colour attributes of the loader pictures.
constexpr int16_t COLOUR_MACHINE = 7, COLOUR_FINISHED = 23, COLOUR_RAW = 39, COLOUR_ARROW = 71;
// Setup-page texts of the legend lines.
constexpr int16_t SET_F1_RECORD = 300, SET_F2_ROTATE = 301, SET_F3_GRIPPER_2 = 303;
constexpr int16_t legend_texts[3] = {SET_F1_RECORD, SET_F2_ROTATE, SET_F3_GRIPPER_2};

// The legend lines of each field: F1, F2, F3.
constexpr int16_t legend_rows[chuck_unload_slot_count][3] = {
    {1, 1, 1},  // U P/U FLIP
    {1, 1, 1},  // U 2ND SIDE
    {1, 1, 1},  // U PICK-UP
    {1, 0, 1},  // U STORE PART
    {1, 1, 1},  // W P/U FLIP
    {1, 1, 1},  // W 2ND SIDE
    {1, 1, 1},  // W PICK-UP
    {1, 0, 1},  // W STORE PART
    {0, 0, 0},  // DWELL TIME
};

using namespace loader_lines;

// The side view with gripper 2 on the finished part in the chuck.
void finished_in_chuck() { draw_spindle_side_view(ox, oy, layout(), 1); }

// The gripper over the table holding a finished part.
void finished_over_table() { draw_loader_gripper_picture(ox, oy, layout(), 1); }

void u_arrows(int16_t y) {
  set_colour(COLOUR_ARROW);
  draw_arrow_left(ox + 20, int16_t(oy + y));
  draw_arrow_right(ox + 200, int16_t(oy + y));
  poly({{35, y}, {50, y}});
  poly({{170, y}, {185, y}});
}

void w_arrows(int16_t x) {
  set_colour(COLOUR_ARROW);
  draw_arrow_up(int16_t(ox + x), oy + 15);
  draw_arrow_down(int16_t(ox + x), oy + 85);
  poly({{x, 30}, {x, 70}});
}

// A raw part held by gripper 1 beside gripper 2 (two outlines by the layout).
void raw_part_in_gripper_1() {
  set_colour(COLOUR_MACHINE);
  box(192, 10, 215, 40);
  set_colour(COLOUR_RAW);
  if (layout() == 1) {
    box(140, 44, 215, 56);
    box(140, 66, 215, 78);
  } else {
    box(180, 44, 215, 64);
    box(180, 68, 215, 88);
  }
}

// The gripper pair clear of the chuck, gripper 2 with the finished part
// above gripper 1 with the raw part; x shifts the pair for the second view.
void gripper_pair_clear(int16_t x) {
  set_colour(COLOUR_MACHINE);
  box(1, 1, 20, 126);  // the headstock
  box(21, 30, 45, 95); // the chuck
  box(x, 45, int16_t(x + 30), 85);
  poly({{int16_t(x + 15), 1}, {int16_t(x + 15), 45}});
  set_colour(COLOUR_FINISHED);
  box(int16_t(x + 31), 48, int16_t(x + 75), 62);
  set_colour(COLOUR_RAW);
  box(int16_t(x + 31), 68, int16_t(x + 75), 82);
}

void centre_line() {
  set_colour(COLOUR_ARROW);
  draw_dashed_hline(ox, int16_t(ox + 222), int16_t(oy + (layout() == 1 ? 61 : 60)));
}

}  // namespace

void draw_unload_from_chuck_picture() {
  draw_loader_picture_frame();
  colour_keeper keep;
  const int16_t slot =
      unload_from_chuck_slot ? int16_t(unload_from_chuck_slot - unload_from_chuck_fields) : int16_t(0);
  const bool two_operations = grid_operations() > 1;
  switch (slot) {
    case UNLOAD_U_FLIP:
      if (!two_operations) break;
      finished_in_chuck();
      raw_part_in_gripper_1();
      u_arrows(110);
      break;
    case UNLOAD_U_SECOND_SIDE:
      if (!two_operations) break;
      finished_in_chuck();
      raw_part_in_gripper_1();
      centre_line();
      u_arrows(110);
      break;
    case UNLOAD_U_PICKUP: finished_in_chuck(); break;
    case UNLOAD_U_STORE:
      finished_over_table();
      u_arrows(40);
      break;
    case UNLOAD_W_FLIP:
      if (!two_operations) break;
      gripper_pair_clear(110);
      w_arrows(200);
      break;
    case UNLOAD_W_SECOND_SIDE:
      if (!two_operations) break;
      gripper_pair_clear(70);
      w_arrows(200);
      break;
    case UNLOAD_W_PICKUP:
      finished_in_chuck();
      centre_line();
      break;
    case UNLOAD_W_STORE:
      finished_over_table();
      w_arrows(195);
      break;
    case UNLOAD_DWELL: draw_loader_jaws_closing(); break;
    default: break;
  }
  draw_loader_key_legend(legend_rows[slot], legend_texts);
}

void draw_unload_from_chuck_preview() {
  draw_loader_picture_frame();
  colour_keeper keep;
  finished_in_chuck();
}
