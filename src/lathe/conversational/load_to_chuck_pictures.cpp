// The pictures of the LOAD TO CHUCK tab: one fixed line sketch per focused
// field in the loader picture frame (the gripper over a part on the table
// with the U or W arrows, the machine's front with the loader arm on its
// rail, the spindle side view with the gripper in the open jaws or on the
// centre line, the chuck turning, closing or blown clean), the F1-F3 key
// legend that goes with the field, and the tab's preview on the strip. Slug
// or bar layout follows loader_picture_work_type. LATHE; CNC thread.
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
constexpr int16_t COLOUR_MACHINE = 7, COLOUR_RAW = 39, COLOUR_ARROW = 71, COLOUR_AIR = 55;
// Setup-page texts of the legend lines.
constexpr int16_t SET_F1_RECORD = 300, SET_F2_ROTATE = 301, SET_F3_GRIPPER_1 = 302;

using namespace loader_lines;

// The gripper over a raw part on the table.
void gripper_over_table() { draw_loader_gripper_picture(ox, oy, layout(), 0); }

// The side view of headstock, chuck and jaws with the raw part.
void spindle_side_view() { draw_spindle_side_view(ox, oy, layout(), 0); }

// U: two arrows pointing left and right under the gripper.
void u_arrows() {
  set_colour(COLOUR_ARROW);
  draw_arrow_left(ox + 20, oy + 40);
  draw_arrow_right(ox + 200, oy + 40);
  poly({{35, 40}, {50, 40}});
  poly({{170, 40}, {185, 40}});
}

// W: a vertical two-headed arrow beside the gripper.
void w_arrow() {
  set_colour(COLOUR_ARROW);
  draw_arrow_up(ox + 195, oy + 15);
  draw_arrow_down(ox + 195, oy + 85);
  poly({{195, 30}, {195, 70}});
}

// The machine from the front: the enclosure with its door opening, the
// loader's rail above it, the table at the side, and the arm on the rail at
// x (its gripper raised, or lowered into the door with a part).
void front_view(int16_t arm_x, bool in_door) {
  set_colour(COLOUR_MACHINE);
  box(10, 50, 150, 125);      // the enclosure
  box(50, 50, 110, 90);       // the door opening
  box(160, 95, 215, 125);     // the loader table
  poly({{5, 12}, {218, 12}}); // the rail
  poly({{5, 18}, {218, 18}});
  box(int16_t(arm_x - 10), 8, int16_t(arm_x + 10), 22);  // the carriage
  const int16_t bottom = in_door ? int16_t(62) : int16_t(40);
  poly({{arm_x, 22}, {arm_x, bottom}});
  box(int16_t(arm_x - 12), bottom, int16_t(arm_x + 12), int16_t(bottom + 8));
  set_colour(COLOUR_RAW);
  box(int16_t(arm_x - 8), int16_t(bottom + 9), int16_t(arm_x + 8), int16_t(bottom + 21));
  if (!in_door) {
    set_colour(COLOUR_ARROW);  // W up to clear the top of the machine
    draw_arrow_up(int16_t(ox + arm_x + 25), oy + 24);
    poly({{int16_t(arm_x + 25), 39}, {int16_t(arm_x + 25), 48}});
  }
}

// The chuck seen end on: the body, three jaws and the part in the middle.
void chuck_end_view() {
  set_colour(COLOUR_MACHINE);
  draw_circle(ox + 90, oy + 65, 50);
  box(84, 20, 96, 42);
  box(49, 80, 69, 92);
  box(111, 80, 131, 92);
  set_colour(COLOUR_RAW);
  draw_circle(ox + 90, oy + 65, 16);
}

// An hourglass at the picture's right.
void hourglass() {
  set_colour(COLOUR_MACHINE);
  poly({{170, 35}, {210, 35}, {170, 95}, {210, 95}, {170, 35}});
  poly({{165, 32}, {215, 32}});
  poly({{165, 98}, {215, 98}});
}

// SPINDLE RPM: a curved arrow round the chuck.
void spindle_turning() {
  chuck_end_view();
  set_colour(COLOUR_ARROW);
  poly({{30, 40}, {40, 24}, {56, 12}, {76, 6}, {100, 6}, {120, 12}, {136, 22}, {146, 34}});
  poly({{146, 34}, {138, 31}});
  poly({{146, 34}, {147, 25}});
}

}  // namespace

// CHUCK DWELL: arrows closing the jaws on the part.
void draw_loader_jaws_closing() {
  colour_keeper keep;
  chuck_end_view();
  set_colour(COLOUR_ARROW);
  draw_arrow_down(ox + 90, oy + 17);
  poly({{90, 2}, {90, 16}});
  draw_arrow_right(ox + 46, oy + 86);
  poly({{30, 86}, {31, 86}});
  draw_arrow_left(ox + 134, oy + 86);
  poly({{149, 86}, {150, 86}});
  hourglass();
}

namespace {

// AIR DWELL: air-blast lines towards the jaws.
void air_blast() {
  chuck_end_view();
  set_colour(COLOUR_AIR);
  for (int16_t k = 0; k < 4; ++k) {
    const int16_t y = int16_t(40 + 15 * k);
    poly({{150, int16_t(y + 8)}, {120, y}});
  }
  hourglass();
}

constexpr int16_t legend_texts[3] = {SET_F1_RECORD, SET_F2_ROTATE, SET_F3_GRIPPER_1};

// The legend lines of each field: F1, F2, F3.
constexpr int16_t legend_rows[chuck_load_slot_count][3] = {
    {1, 0, 1},  // U PICKUP POS
    {1, 1, 0},  // W CLEAR POS
    {1, 0, 1},  // LOAD CHK POS
    {0, 0, 0},  // SPINDLE RPM
    {1, 0, 1},  // V PICKUP POS
    {1, 1, 0},  // U POS ABV DR
    {0, 0, 0},  // CHUCK DWELL
    {1, 0, 1},  // W PICKUP POS
    {1, 1, 1},  // W SP CENTER
    {0, 0, 0},  // AIR DWELL
};

}  // namespace

void draw_load_to_chuck_picture() {
  draw_loader_picture_frame();
  colour_keeper keep;
  const int16_t slot = load_to_chuck_slot ? int16_t(load_to_chuck_slot - load_to_chuck_fields) : int16_t(0);
  switch (slot) {
    case LOAD_U_PICKUP:
      gripper_over_table();
      u_arrows();
      break;
    case LOAD_W_CLEAR: front_view(180, false); break;
    case LOAD_CHUCK_U:
      spindle_side_view();
      break;
    case LOAD_SPINDLE_RPM: spindle_turning(); break;
    case LOAD_V_PICKUP: gripper_over_table(); break;
    case LOAD_U_ABOVE_DOOR: front_view(80, true); break;
    case LOAD_CHUCK_DWELL: draw_loader_jaws_closing(); break;
    case LOAD_W_PICKUP:
      gripper_over_table();
      w_arrow();
      break;
    case LOAD_W_SPINDLE_CENTRE:
      spindle_side_view();
      set_colour(COLOUR_ARROW);  // the gripper brought down to the centre line
      draw_arrow_down(ox + 200, oy + 58);
      poly({{200, 30}, {200, 43}});
      break;
    case LOAD_AIR_DWELL: air_blast(); break;
    default: break;
  }
  draw_loader_key_legend(legend_rows[slot], legend_texts);
}

void draw_load_to_chuck_preview() {
  draw_loader_picture_frame();
  colour_keeper keep;
  spindle_side_view();
}
