// The line-drawn pictures against their stroke lists (draw_line calls
// recorded through the graphics driver), the primitives' rules, the lathe
// placements by COMMON SWITCH 4 bit 0x1000, the circle rasteriser's radii,
// and a sheet of the mill pictures written as a picture to look at.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../screen/pages_support.h"
#include "conversational/diagrams.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "screen/graphics_driver.h"

namespace {

// One recorded draw_line call. The end points keep the order in which they were passed, so a line
// drawn from B to A does not equal the same line drawn from A to B.
struct stroke {
  int x0, y0, x1, y1;
  bool operator==(const stroke&) const = default;
};
// Prints in the same form as the picture lists, so a stroke in a failure message can be searched
// for in the text once the anchor is subtracted. It must stay in the namespace of stroke for gtest
// to find it.
std::ostream& operator<<(std::ostream& o, const stroke& s) {
  return o << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ")";
}

// The recordings live at namespace scope because the driver's entries are set to plain functions,
// which have no fixture to write into. record() empties them, and they stay readable after stop().
std::vector<stroke> strokes;
std::vector<std::pair<int, int>> pixels;
std::vector<int> stroke_colours;

// Stands in for the driver's draw_line while recording. It only stores its arguments, unsorted and
// unclipped, and draws nothing itself.
void record_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour) {
  strokes.push_back({x0, y0, x1, y1});
  stroke_colours.push_back(colour);
}
void record_pixel(int16_t x, int16_t y, uint8_t) { pixels.emplace_back(x, y); }
// Keeps toggle lines out of the recording, so a picture that draws them adds nothing to strokes.
void ignore_toggle(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t) {}

// Strokes relative to an anchor from the text form "(a,b)-(c,d)-(e,f); (g,h)-(i,j)".
std::vector<stroke> parse(const std::string& text, int ax, int ay) {
  std::vector<stroke> out;
  std::stringstream polylines(text);
  std::string polyline;
  // The semicolon is what breaks the pen's path: without it the last point of one polyline would
  // be joined to the first point of the next.
  while (std::getline(polylines, polyline, ';')) {
    std::vector<std::pair<int, int>> points;
    // Jumps from one opening bracket to the next and never looks at the separators. The dash
    // between points therefore cannot be mistaken for a sign, and (-10,-60) still reads as two
    // negative numbers.
    for (size_t p = polyline.find('('); p != std::string::npos; p = polyline.find('(', p + 1)) {
      int x = 0, y = 0;
      std::sscanf(polyline.c_str() + p, "(%d,%d)", &x, &y);
      points.emplace_back(x, y);
    }
    // A polyline of n points gives n - 1 strokes, and a single point gives none. With the anchor
    // at 300,300, "(0,20)-(10,10)-(40,10)" becomes (300,320)-(310,310) and (310,310)-(340,310).
    for (size_t i = 1; i < points.size(); ++i)
      out.push_back({ax + points[i - 1].first, ay + points[i - 1].second, ax + points[i].first, ay + points[i].second});
  }
  return out;
}

// The lists below go as far up as y -89, which lands on 211, so negative offsets still give
// positive screen coordinates.
constexpr int ax = 300, ay = 300;  // anchor, away from the clipping at 0

struct pictures : ::testing::Test {
  // The driver's own entries, taken after fresh_pages() has run. Both stop() and TearDown() put
  // them back, so a test that ends early cannot leave the recorders installed for the next one.
  graphics_driver_ops saved{};
  void SetUp() override {
    pages_test::fresh_pages();
    set_viewport(0, 0, 1024, 768);
    saved = current_graphics_driver->ops;
    // Begins each test with bit 0x1000 clear. TearDown() clears it again because the lathe test
    // leaves its last state set.
    set_parameter_by_number(315, 0);
  }
  void TearDown() override {
    current_graphics_driver->ops = saved;
    set_parameter_by_number(315, 0);
  }
  // Starts an empty recording and diverts the driver. It may be called again without stop() in
  // between, since it never touches saved.
  void record() {
    strokes.clear();
    pixels.clear();
    stroke_colours.clear();
    current_graphics_driver->ops.draw_line = record_line;
    current_graphics_driver->ops.set_pixel = record_pixel;
    current_graphics_driver->ops.draw_toggle_line = ignore_toggle;
  }
  // Gives drawing back to the real driver but keeps what was recorded, which is why the tests
  // compare after calling it.
  void stop() { current_graphics_driver->ops = saved; }
};

// --- the mill pictures in use, stroke for stroke ---

struct listed_picture {
  // Shown in failure traces, and also used as a selector: the colour test checks only entries
  // whose name begins with "probe", so renaming an entry can change what is tested.
  const char* name;
  void (*draw)(int16_t, int16_t);
  // Offsets from the anchor in the form parse() reads, in drawing order and drawing direction.
  const char* strokes;
};

// Long lists are split over adjacent string literals that the compiler joins. A polyline may run
// across the split, as in the tap, where a literal ends in a dash and the next one continues the
// same path.
const listed_picture listed[] = {
    {"drill", draw_drill_sketch,
     "(45,75)-(60,85)-(65,85)-(80,75); (45,75)-(55,75)-(80,75)-(73,55); (55,75)-(80,45); (45,70)-(45,75); "
     "(45,70)-(80,25)-(80,45); (80,25)-(73,10); (45,40)-(80,0); (45,15)-(60,0); (47,0)-(51,10); "
     "(45,15)-(45,40)-(52,60); (55,75)-(60,85)"},
    {"end mill", draw_end_mill_sketch,
     "(35,85)-(90,85)-(85,65); (70,85)-(90,60); (65,85)-(90,55); (40,85)-(90,25); (35,85)-(90,20); "
     "(35,55)-(40,80); (85,30)-(90,55); (86,0)-(90,20); (35,55)-(80,0); (35,50)-(75,0); (35,10)-(40,45); "
     "(35,10)-(45,0); (35,5)-(40,0); (90,20)-(90,25); (90,55)-(90,60); (35,5)-(35,10); (35,50)-(35,55)"},
    {"centre drill", draw_center_drill_sketch,
     "(55,75)-(65,82)-(75,75); (65,75)-(75,75); (55,50)-(55,75); (65,50)-(65,82); (75,50)-(75,75); "
     "(65,50)-(75,50); (45,35)-(55,50); (50,35)-(55,50); (70,20)-(55,50); (70,20)-(65,50); (85,35)-(75,50); "
     "(68,35)-(85,35); (45,0)-(45,35); (50,30)-(50,35); (60,15)-(50,30); (85,0)-(85,35); "
     "(60,15)-(65,15)-(70,20); (45,35)-(50,35)"},
    {"shell mill", draw_shell_mill_sketch,
     "(35,0)-(35,45); (30,45)-(95,45); (30,45)-(30,55)-(25,55)-(20,60)-(20,80); (15,70)-(20,70); "
     "(15,70)-(15,85)-(25,85); (20,80)-(35,80); (35,70)-(35,85); (35,70)-(40,70)-(40,80)-(60,80); "
     "(25,80)-(25,85); (35,85)-(45,85); (45,80)-(45,85); (60,70)-(60,85); (60,70)-(65,70)-(65,85); "
     "(60,85)-(65,85); (65,80)-(85,80); (80,80)-(80,85)-(90,85); (90,70)-(90,85); (85,70)-(85,80); "
     "(85,70)-(90,70); (90,80)-(105,80); (100,80)-(100,85)-(110,85); (110,70)-(110,85); (105,60)-(105,80); "
     "(105,70)-(110,70); (100,55)-(105,60); (95,55)-(100,55); (95,45)-(95,55); (90,0)-(90,45)"},
    {"tap", draw_tap_sketch,
     "(45,0)-(50,5)-(45,10)-(50,15)-(45,20)-(50,25)-(45,30)-(50,35)-(45,40)-(50,45)-(45,50)-(50,55)-(45,60)-"
     "(50,65)-(45,70)-(50,75)-(45,80)-(50,85)-(75,85)-(80,80)-(75,75)-(80,70)-(75,65)-(80,60)-(75,55)-(80,50)-"
     "(75,45)-(80,40)-(75,35)-(80,30)-(75,25)-(80,20)-(75,15)-(80,10)-(75,5)-(80,0); (55,5)-(70,5); "
     "(55,10)-(70,10); (55,15)-(70,15); (55,20)-(70,20); (55,25)-(70,25); (55,30)-(70,30); (55,35)-(70,35); "
     "(55,40)-(70,40); (55,45)-(70,45); (55,50)-(70,50); (55,55)-(70,55); (55,60)-(70,60); (55,65)-(70,65); "
     "(55,70)-(70,70); (55,75)-(70,75); (55,80)-(70,80); (55,0)-(55,85); (70,0)-(70,85)"},
    {"tool setter", draw_tool_setter,
     "(10,10)-(40,10)-(40,20); (0,20)-(10,10); (0,20)-(30,20)-(40,10); (0,20)-(0,30)-(30,30); "
     "(30,20)-(30,30)-(40,20); (15,30)-(15,60); (25,30)-(25,60)"},
    {"probe stylus", draw_probe_stylus, "(7,0)-(7,35); (13,0)-(13,35)"},
    {"probe touch", draw_probe_touch_picture,
     "(142,0)-(142,35); (148,0)-(148,35); (143,70)-(143,55); (143,70)-(138,65); (143,70)-(148,65); "
     "(143,48)-(143,70); (153,50)-(153,65); (153,50)-(148,55); (153,50)-(158,55); "
     "(100,70)-(199,70)-(199,122)-(100,122)-(100,70)"},
    {"probe web", draw_probe_web_picture,
     "(40,95)-(80,95)-(80,80)-(120,80)-(120,95)-(160,95)-(160,110)-(40,110)-(40,95); (40,110)-(20,50); "
     "(40,95)-(20,35); (20,50)-(20,35); (80,95)-(60,35); (20,35)-(60,35); (80,80)-(60,20); (120,80)-(100,20); "
     "(84,20)-(60,20); (100,20)-(90,20); (60,20)-(60,35); (160,95)-(135,35)-(105,35); (84,1)-(84,45); "
     "(90,1)-(90,45)-(84,45); (100,53)-(135,53)-(135,65)-(115,65)-(120,60); (115,65)-(120,70); "
     "(75,53)-(50,53)-(50,65)-(73,65)-(68,60); (73,65)-(68,70)"},
    {"probe slot", draw_probe_slot_picture,
     "(40,80)-(70,80)-(70,95)-(130,95)-(130,80)-(160,80)-(160,110)-(40,110)-(40,80); (40,110)-(20,50); "
     "(40,80)-(20,20); (20,50)-(20,20); (70,80)-(45,20); (20,20)-(45,20); (130,95)-(105,35); "
     "(130,80)-(105,20); (105,35)-(90,35); (84,35)-(50,35); (105,20)-(105,35); (160,80)-(135,20)-(105,20); "
     "(84,1)-(84,45); (90,1)-(90,45)-(84,45); (100,52)-(115,52)-(110,47); (115,52)-(110,57); (60,52)-(75,52); "
     "(60,52)-(65,47); (60,52)-(65,57)"},
    {"probe step", draw_probe_step_picture,
     "(20,95)-(140,95)-(140,110)-(20,110)-(20,95); (140,95)-(150,80); (20,95)-(30,80)-(150,80); "
     "(30,80)-(30,60)-(150,60)-(150,80); (150,60)-(160,45); "
     "(30,60)-(40,45)-(160,45)-(160,65)-(170,50)-(170,65)-(140,110); (170,50)-(160,50); "
     "(85,1)-(90,1)-(90,20)-(85,20)-(85,1); (87,53)-(87,38); (87,53)-(82,48); (87,53)-(92,48)"},
    {"probe corner a", draw_probe_corner_picture_a,
     "(0,70)-(40,10)-(65,10); (75,10)-(140,10); (120,40)-(140,10)-(140,30); (120,60)-(140,30); "
     "(120,40)-(120,60); (70,40)-(120,40); (50,70)-(70,40)-(70,60); (50,90)-(70,60); (0,70)-(50,70); "
     "(0,90)-(50,90); (70,60)-(120,60); (50,70)-(50,90); (0,70)-(0,90); (70,60)-(85,60); "
     "(67,-10)-(67,25); (73,-10)-(73,25)"},
    {"probe corner b", draw_probe_corner_picture_b,
     "(40,80)-(130,80)-(130,100)-(40,100)-(40,80)-(80,50); (130,80)-(160,50); "
     "(80,50)-(160,50)-(160,70)-(130,100); (74,0)-(74,35); (80,0)-(80,35); (68,55)-(53,55); (68,55)-(63,50); "
     "(68,55)-(63,60); (95,48)-(95,33); (95,48)-(90,43); (95,48)-(100,43)"},
};

// Compares whole vectors, so a missing, additional, reversed or reordered stroke fails, even where
// the finished picture would look the same.
TEST_F(pictures, MillPicturesDrawTheirStrokeListsInOrder) {
  for (const listed_picture& p : listed) {
    SCOPED_TRACE(p.name);
    record();
    p.draw(ax, ay);
    stop();
    EXPECT_EQ(strokes, parse(p.strokes, ax, ay));
  }
}

// Runs without record(), so the pictures go through the real driver. The colour is set to 39
// before each one, so a picture that changes it cannot affect the result of the next.
TEST_F(pictures, ProbePicturesRestoreTheCallersColour) {
  for (const listed_picture& p : listed) {
    SCOPED_TRACE(p.name);
    set_colour(39);
    p.draw(ax, ay);
    // rfind with start position 0 can match only at the beginning of the name, which makes it a
    // prefix test.
    if (std::string(p.name).rfind("probe", 0) == 0) EXPECT_EQ(get_colour(), 39);
  }
}

TEST_F(pictures, FixedOutlineDrawsAtItsPlaceAndEndsInColour23) {
  record();
  draw_fixed_outline_picture();
  stop();
  // The picture takes no anchor, so its list holds absolute screen coordinates and is parsed with
  // an offset of 0,0.
  EXPECT_EQ(strokes, parse("(302,230)-(302,350); (302,240)-(472,240)-(472,278); (302,340)-(472,340); "
                           "(472,302)-(472,340); (344,290)-(350,278)-(382,278); (344,290)-(350,302)-(382,302)",
                           0, 0));
  EXPECT_EQ(get_colour(), 23);
}

// --- the lathe tool pictures: one placement per state of bit 0x1000 ---

struct placed_picture {
  const char* name;
  void (*draw)(int16_t, int16_t);
  const char* bit_clear;
  // Null means that the bit makes no difference: the bit_clear list is then expected in both
  // states.
  const char* bit_set;
};

// The two lists of a tool are not one list shifted or mirrored. The OD tool's outline starts
// towards (5,-75) in one state and towards (15,5) in the other, and the OD groove tool's shank
// ends 29 pixels from the tip line in one and 30 in the other. Each state therefore needs its own
// strokes.
const placed_picture placed[] = {
    {"OD tool", draw_od_tool_picture,
     "(0,-60)-(5,-75)-(20,-80)-(15,-65)-(0,-60); (5,-75)-(5,-89); (30,-65)-(30,-89); (15,-65)-(30,-65)",
     "(0,0)-(15,5)-(20,20)-(5,15)-(0,0); (15,5)-(30,5)-(30,35); (5,15)-(5,35)"},
    {"ID tool", draw_id_tool_picture,
     "(0,-20)-(15,-15)-(20,0)-(5,-5)-(0,-20); (5,-5)-(5,5)-(35,5); (15,-15)-(35,-15)",
     "(0,0)-(5,-15)-(20,-20)-(15,-5)-(0,0); (5,-15)-(5,-25)-(35,-25); (15,-5)-(35,-5)"},
    {"OD thread tool", draw_od_thread_tool_picture, "(0,-40)-(10,-50)-(10,-60)-(-10,-60)-(-10,-50)-(0,-40)",
     "(0,0)-(10,10)-(10,20)-(-10,20)-(-10,10)-(0,0)"},
    {"ID thread tool", draw_id_thread_tool_picture, "(0,-40)-(10,-30)-(10,-20)-(-10,-20)-(-10,-30)-(0,-40)",
     "(0,0)-(10,-10)-(10,-20)-(-10,-20)-(-10,-10)-(0,0)"},
    {"OD groove tool", draw_od_groove_tool_picture,
     "(0,-60)-(10,-60)-(10,-80)-(0,-80)-(0,-60); (10,-70)-(25,-70)-(25,-89); (0,-80)-(0,-89); "
     "(15,-70)-(15,-85)-(0,-85)",
     "(0,0)-(10,0)-(10,20)-(0,20)-(0,0); (10,10)-(25,10)-(25,30); (0,20)-(0,30); (15,10)-(15,25)-(0,25)"},
    {"ID groove tool", draw_id_groove_tool_picture,
     "(0,0)-(10,0)-(10,-20)-(0,-20)-(0,0); (0,0)-(0,15)-(30,15); (10,-10)-(30,-10); (0,5)-(15,5)-(15,-10)",
     "(0,0)-(10,0)-(10,-20)-(0,-20)-(0,0); (0,-20)-(0,-35)-(30,-35); (10,-10)-(30,-10); "
     "(0,-25)-(15,-25)-(15,-10)"},
    {"part off tool", draw_part_off_tool_picture,
     "(0,-60)-(10,-60)-(10,-80)-(0,-80)-(0,-60); (0,-81)-(10,-81)-(10,-89); (0,-81)-(0,-89)",
     "(0,0)-(10,0)-(10,20)-(0,20)-(0,0); (0,21)-(10,21)-(10,30); (0,21)-(0,30)"},
    {"lathe drill", draw_lathe_drill_picture,
     "(0,0)-(6,-12)-(36,12); (13,-6)-(24,-12)-(54,12); (24,-12)-(42,-12)-(57,0); (48,-8)-(54,-12)-(62,-12); "
     "(0,0)-(6,12)-(12,8); (0,0)-(18,12)-(36,12)-(47,6); (54,12)-(62,12)",
     nullptr},
    {"chuck", draw_chuck_with_stock,
     "(21,30)-(21,90); (21,30)-(100,30); (21,90)-(100,90); (20,1)-(20,120); (20,10)-(50,10)-(60,20)-(60,29); "
     "(20,29)-(60,29); (20,91)-(60,91)-(60,100)-(50,110)-(20,110)",
     nullptr},
};

TEST_F(pictures, LatheToolPicturesMoveWithBit0x1000OfParameter315) {
  for (const placed_picture& p : placed) {
    SCOPED_TRACE(p.name);
    for (int32_t bit : {0, 0x1000}) {
      // Must come before the draw call, because the placement is expected to follow the
      // parameter's value at that time.
      set_parameter_by_number(315, bit);
      record();
      p.draw(ax, ay);
      stop();
      // Picks bit_set only when the bit is on and the picture has a second list. The lathe drill
      // and the chuck fall back to bit_clear both times.
      const char* expected = bit && p.bit_set ? p.bit_set : p.bit_clear;
      EXPECT_EQ(strokes, parse(expected, ax, ay)) << "bit " << bit;
    }
  }
}

// --- primitives ---

TEST_F(pictures, ThreadZigzagFollowsItsRule) {
  record();
  // One tooth is three strokes, (+5,+5), (+10,-2) and (+5,+5), which advance 20 across and 8 down.
  // Six teeth cover 120 by 48 exactly, which gives the returned 6 and the 18 strokes checked
  // below.
  EXPECT_EQ(draw_thread_zigzag(0, 0, 120, 48), 6);
  stop();
  // Fatal on purpose, since the next lines index into strokes.
  ASSERT_EQ(strokes.size(), 18u);
  const stroke first[] = {{0, 0, 5, 5}, {5, 5, 15, 3}, {15, 3, 20, 8}, {20, 8, 25, 13}, {25, 13, 35, 11}};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(strokes[i], first[i]);
  EXPECT_EQ(strokes.back(), (stroke{115, 43, 120, 48}));
  struct small_case {
    int16_t x1, y1;
    int e;
  };
  // On these short runs the first step shrinks from 5 pixels to 1. Its sign follows the x
  // direction on both axes: for (-20,10) the first stroke goes to (199,199), although the end
  // point lies lower on the screen.
  for (const small_case c : {small_case{20, 10, 1}, small_case{-20, 10, -1}, small_case{-30, -30, -1}}) {
    record();
    draw_thread_zigzag(200, 200, int16_t(200 + c.x1), int16_t(200 + c.y1));
    stop();
    EXPECT_EQ(strokes[0], (stroke{200, 200, 200 + c.e, 200 + c.e})) << c.x1 << "," << c.y1;
  }
}

TEST_F(pictures, CellFrameOutlineTitleAndFill) {
  for (int16_t fill : {0, 1}) {
    SCOPED_TRACE(fill);
    record();
    draw_cell_frame(10, 10, 30, 14, "ABC", fill);
    stop();
    // The outline starts at x 84, goes round by the left, bottom and right edges and stops at x
    // 116, leaving the top edge open between those two points.
    const std::vector<stroke> outline = {{84, 140, 79, 140}, {79, 140, 79, 206},   {79, 206, 248, 206},
                                         {248, 140, 248, 206}, {248, 140, 116, 140}};
    // Guards the begin() + 5 below, which would run past the end of a shorter recording.
    ASSERT_GE(strokes.size(), outline.size());
    EXPECT_EQ(std::vector<stroke>(strokes.begin(), strokes.begin() + 5), outline);
    const size_t fills = strokes.size() - 5;
    // The fill is one horizontal stroke per row, 49 in all. It ends at row 205, just above the
    // bottom edge at 206, and spans x 84 to 244 inside edges at 79 and 248.
    EXPECT_EQ(fills, fill ? size_t(206 - 157) : 0u);  // y 157 .. 205
    if (fill) {
      EXPECT_EQ(strokes[5], (stroke{84, 157, 244, 157}));
      EXPECT_EQ(strokes.back(), (stroke{84, 205, 244, 205}));
    }
    // The title goes into the text map, not through draw_line, so it adds no strokes. It starts at
    // column 12, two columns in from the frame's left column 10.
    EXPECT_EQ(std::string(&screen_text_map[10][12], 3), "ABC");
  }
}

TEST_F(pictures, PartZeroMarkerByMode) {
  struct marker_case {
    // Only the sign of sx and sy matters to the expected counts. The mode selects what is added to
    // the symbol: 0 a centre cross, 1 corner brackets, 2 nothing.
    int16_t sx, sy, mode;
    size_t ticks;  // corner brackets, four strokes each
    bool cross;
  };
  // In mode 1 each zero sign doubles the brackets: one corner for (-1,-1), two for (1,0) or (0,5),
  // and all four for (0,0).
  const marker_case cases[] = {{-1, -1, 2, 0, false}, {-1, -1, 0, 0, true}, {-1, -1, 1, 1, false},
                               {1, 0, 1, 2, false},   {0, 0, 1, 4, false},  {0, 5, 1, 2, false}};
  for (const marker_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sx) + " " + std::to_string(c.sy) + " mode " + std::to_string(c.mode));
    record();
    draw_part_zero_marker(c.sx, c.sy, 200, 200, 300, 260, c.mode);
    stop();
    const size_t symbol = 10;  // two axis lines and eight quarter fills; the ring is pixels
    // For signs 0,0 in mode 1 this gives 10 + 0 + 16 = 26 strokes, and in mode 0 with the cross it
    // gives 12.
    EXPECT_EQ(strokes.size(), symbol + (c.cross ? 2 : 0) + 4 * c.ticks);
    EXPECT_FALSE(pixels.empty());
    // The cross comes before the symbol, so its first arm is stroke 0. It is centred on the
    // rectangle: (200 + 300) / 2 = 250 and (200 + 260) / 2 = 230, with 5 pixels to either side.
    if (c.cross) EXPECT_EQ(strokes[0], (stroke{245, 230, 255, 230}));
  }
  // the symbol's place follows the signs
  record();
  // A negative sx puts the zero 5 pixels beyond the right edge, and a positive sy puts it 5 below
  // the bottom edge. Mode 2 adds no strokes ahead of the symbol, so stroke 0 is its horizontal
  // axis line.
  draw_part_zero_marker(-1, 1, 200, 200, 300, 260, 2);
  stop();
  EXPECT_EQ(strokes[0], (stroke{300, 265, 310, 265}));  // zero at (305, 265)
}

TEST_F(pictures, SmallDigitsAsTheirTableSays) {
  // Strokes expected per digit, indexed by the digit itself.
  const size_t counts[] = {4, 1, 5, 4, 3, 5, 5, 2, 5, 5};
  for (int16_t d = 0; d <= 9; ++d) {
    record();
    draw_small_digit(ax, ay, d);
    stop();
    EXPECT_EQ(strokes.size(), counts[d]) << d;
  }
  record();
  draw_small_digit(ax, ay, 3);
  stop();
  // The counts alone would not notice a misplaced stroke, so the middle bar of the 3 is looked up
  // by position, wherever it comes in the drawing order.
  EXPECT_NE(std::find(strokes.begin(), strokes.end(), stroke{ax + 1, ay + 2, ax + 3, ay + 2}), strokes.end());
  record();
  // Values just outside 0 to 9 must draw nothing. Both calls share one recording, so a stroke from
  // either of them fails the check.
  draw_small_digit(ax, ay, 10);
  draw_small_digit(ax, ay, -1);
  stop();
  EXPECT_TRUE(strokes.empty());
}

TEST_F(pictures, DashesSitOnTheEightPixelGrid) {
  record();
  // Dashes start at multiples of 8, not at the given start, and reach 3 pixels further. From 5 to
  // 30 they begin at 8, 16 and 24; the next would be 32, past the end.
  draw_dashed_hline(5, 30, 100);
  stop();
  EXPECT_EQ(strokes, (std::vector<stroke>{{8, 100, 11, 100}, {16, 100, 19, 100}, {24, 100, 27, 100}}));
  record();
  // The first two arguments are now the y range and the third is the fixed x.
  draw_dashed_vline(5, 30, 100);
  stop();
  EXPECT_EQ(strokes, (std::vector<stroke>{{100, 8, 100, 11}, {100, 16, 100, 19}, {100, 24, 100, 27}}));
}

TEST_F(pictures, ArrowsAndArcsEndWhereTheySay) {
  struct end_case {
    const char* name;
    void (*draw)(int16_t, int16_t);
    size_t count;
    stroke first, last;
  };
  // An arrow's anchor is its tip, from which the 15 pixel shaft and both barbs are drawn. For the
  // right-hand arcs the anchor is the centre of the circle, but for the left-hand ones it is a
  // corner of the arc's box: the top left arc runs from (ax + 20, ay) to (ax, ay + 20), so its
  // centre is at (ax + 20, ay + 20).
  const end_case cases[] = {
      {"down", draw_arrow_down, 3, {ax, ay, ax, ay - 15}, {ax, ay, ax + 5, ay - 5}},
      {"up", draw_arrow_up, 3, {ax, ay, ax, ay + 15}, {ax, ay, ax + 5, ay + 5}},
      {"right", draw_arrow_right, 3, {ax, ay, ax - 15, ay}, {ax, ay, ax - 5, ay + 5}},
      {"left", draw_arrow_left, 3, {ax, ay, ax + 15, ay}, {ax, ay, ax + 5, ay + 5}},
      {"arc top right", draw_arc_top_right, 9, {ax, ay - 20, ax + 3, ay - 20}, {ax + 20, ay - 3, ax + 20, ay}},
      {"arc bottom right", draw_arc_bottom_right, 9, {ax, ay + 20, ax + 3, ay + 20}, {ax + 20, ay + 3, ax + 20, ay}},
      {"arc top left", draw_arc_top_left, 9, {ax + 20, ay, ax + 17, ay}, {ax, ay + 17, ax, ay + 20}},
      {"arc bottom left", draw_arc_bottom_left, 9, {ax, ay - 20, ax, ay - 17}, {ax + 17, ay, ax + 20, ay}},
      {"arc30 top right", draw_arc30_top_right, 15, {ax, ay - 30, ax + 4, ay - 30}, {ax + 30, ay - 4, ax + 30, ay}},
      {"arc30 bottom right", draw_arc30_bottom_right, 15, {ax, ay + 30, ax + 4, ay + 30},
       {ax + 30, ay + 4, ax + 30, ay}},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.name);
    record();
    c.draw(ax, ay);
    stop();
    // Fatal because front() and back() need a stroke to exist. A wrong count therefore ends the
    // test before the remaining cases.
    ASSERT_EQ(strokes.size(), c.count);
    EXPECT_EQ(strokes.front(), c.first);
    EXPECT_EQ(strokes.back(), c.last);
  }
}

// --- the pictures whose strokes are the program's own: within their extents ---

void spindle_side_view_0(int16_t x, int16_t y) { draw_spindle_side_view(x, y, 0, 0); }
// The table below holds functions of x and y only, so these wrappers fix the last two arguments,
// once as 0,0 and once as 1,1, to cover both variants.
void spindle_side_view_1(int16_t x, int16_t y) { draw_spindle_side_view(x, y, 1, 1); }
void loader_gripper_0(int16_t x, int16_t y) { draw_loader_gripper_picture(x, y, 0, 0); }
void loader_gripper_1(int16_t x, int16_t y) { draw_loader_gripper_picture(x, y, 1, 1); }

TEST_F(pictures, OwnPicturesStayWithinTheirExtents) {
  struct extent_case {
    const char* name;
    void (*draw)(int16_t, int16_t);
    // Inclusive limits as offsets from the anchor. Top can be negative, as for the turned end,
    // which reaches 57 pixels above its anchor.
    int left, top, right, bottom;
    // True where the caller's colour must be back after drawing; for the others the final colour
    // is not checked.
    bool restores;
  };
  const extent_case cases[] = {
      {"spindle side view 0", spindle_side_view_0, 1, 1, 221, 126, true},
      {"spindle side view 1", spindle_side_view_1, 1, 1, 221, 126, true},
      {"loader gripper 0", loader_gripper_0, 10, 1, 210, 110, true},
      {"loader gripper 1", loader_gripper_1, 10, 1, 210, 110, true},
      {"turned end", draw_turned_end_picture, 0, -57, 222, 67, false},
      {"probe bore", draw_probe_bore_picture, 20, 1, 180, 110, true},
      {"probe boss", draw_probe_boss_picture, 20, 1, 180, 110, true},
      {"drilled part", draw_drilled_part_picture, 25, 0, 175, 110, true},
      {"pocketed part", draw_pocketed_part_picture, 25, 0, 175, 110, true},
      {"tool probe", draw_tool_probe_picture, 20, 1, 199, 122, true},
      {"probe pocket", draw_probe_pocket_picture, 20, 1, 160, 110, true},
      {"probe circle", draw_probe_circle_picture, 15, 1, 160, 110, true},
      {"tool sketch a", draw_tool_sketch_a, 45, 0, 95, 70, false},
      {"tool sketch b", draw_tool_sketch_b, 55, 0, 105, 80, false},
      {"tool sketch c", draw_tool_sketch_c, 45, 0, 90, 80, false},
      {"tool sketch d", draw_tool_sketch_d, 45, 0, 85, 65, false},
      {"stepped block", draw_stepped_block_picture, 20, 30, 170, 110, true},
  };
  for (const extent_case& c : cases) {
    SCOPED_TRACE(c.name);
    set_colour(39);
    record();
    c.draw(ax, ay);
    stop();
    // Without this a picture that drew nothing would pass, because the loop below would have no
    // strokes to test.
    EXPECT_FALSE(strokes.empty());
    // Both exceptions apply to each case in the table. With the anchor at 300, the first covers
    // strokes starting at least 120 to the right and 2 to 125 above it.
    for (const stroke& s : strokes) {
      // the fixed frame of the bore and boss pictures and the spindle's dashed centre line lie outside
      if (s.y0 >= 175 && s.y0 <= 298 && s.x0 >= 420) continue;
      // The shape of one dash from the grid: horizontal, 3 pixels from end to end and starting at
      // a multiple of 8, for example x 304 to 307.
      if (s.y0 == s.y1 && s.x1 - s.x0 == 3 && s.x0 % 8 == 0) continue;
      // Testing both end points is enough, since a straight line between two points of a rectangle
      // stays inside it.
      EXPECT_TRUE(s.x0 >= ax + c.left && s.x1 >= ax + c.left && s.x0 <= ax + c.right && s.x1 <= ax + c.right &&
                  s.y0 >= ay + c.top && s.y1 >= ay + c.top && s.y0 <= ay + c.bottom && s.y1 <= ay + c.bottom)
          << s;
    }
    if (c.restores) EXPECT_EQ(get_colour(), 39);
  }
}

// --- the circle rasteriser ---

std::set<std::pair<int, int>> circle_pixels(int16_t r) {
  // Needs a recording in progress, as pixels is filled only by record_pixel. Returning a set drops
  // the order and the repeats, so callers compare just the positions covered.
  pixels.clear();
  draw_circle(500, 400, r);
  return {pixels.begin(), pixels.end()};
}

TEST_F(pictures, CircleRadii) {
  record();
  const bool stretched = get_screen_metric(5) == 0;
  // When stretched, x is divided by 1.45, cut to a whole number and scaled back, which loses a
  // little: 500 gives 344, and 344 * 145 / 100 gives 498.
  const int centre_x = stretched ? int(int(500 / 1.45) * 145 / 100) : 500;
  // r 1 and (mended) r 0: the centre pixel only
  for (int16_t r : {1, 0}) {
    const auto set = circle_pixels(r);
    EXPECT_EQ(set, (std::set<std::pair<int, int>>{{centre_x, 400}})) << r;
  }
  // r 300: only the first row's eight points
  pixels.clear();
  // Counts the recorded calls themselves and not a set, so points that fall on the same position
  // still count towards the eight.
  draw_circle(500, 400, 300);
  EXPECT_EQ(pixels.size(), 8u);
  // The outermost points lie at radius - 1, so the rows allowed are 101, 400 and 699.
  for (const auto& p : pixels) EXPECT_TRUE(p.second == 400 || p.second == 400 - 299 || p.second == 400 + 299);
  // a negative radius draws as its magnitude
  EXPECT_EQ(circle_pixels(-5), circle_pixels(5));
  // Shows that radius 5 goes beyond the eight points of a first row, so the comparison above is
  // not between two empty or cut-off circles.
  EXPECT_GT(circle_pixels(5).size(), 8u);
  stop();
}

// --- a sheet of the mill pictures, to look at (pages-snapshots/conv_pictures_mill.ppm) ---

TEST_F(pictures, SheetOfTheMillPictures) {
  // Colour 255 is the background, and the count at the end treats each pixel of another value as
  // drawn. There is no record() here, because the strokes must reach the frame buffer.
  fill_screen_rect(0, 0, 1024, 768, 255);
  set_colour(23);
  const struct {
    void (*draw)(int16_t, int16_t);
    int16_t x, y;
  } sheet[] = {{draw_drill_sketch, 0, 10},          {draw_end_mill_sketch, 100, 10},
               {draw_center_drill_sketch, 200, 10}, {draw_shell_mill_sketch, 300, 10},
               {draw_tap_sketch, 420, 10},          {draw_tool_setter, 560, 20},
               {draw_probe_touch_picture, 0, 130},  {draw_probe_web_picture, 220, 130},
               {draw_probe_slot_picture, 400, 130}, {draw_probe_step_picture, 580, 130},
               {draw_probe_corner_picture_a, 20, 290}, {draw_probe_corner_picture_b, 200, 270}};
  for (const auto& s : sheet) {
    // Set again for each picture, because not all of them are required to give the caller's colour
    // back.
    set_colour(23);
    s.draw(s.x, s.y);
  }
  set_colour(23);
  draw_part_zero_marker(-1, -1, 400, 300, 520, 380, 1);
  draw_part_zero_marker(0, 0, 560, 300, 680, 380, 0);
  draw_cell_frame(90, 22, 110, 26, "FRAME", 0);
  for (int16_t d = 0; d <= 9; ++d) draw_small_digit(int16_t(720 + 8 * d), 390, d);
  draw_circle(780, 60, 30);
  const std::string path = pages_test::save_region("conv_pictures_mill", 0, 0, 900, 420);
  EXPECT_FALSE(path.empty());
  int drawn = 0;
  // Walks the saved 900 by 420 region inside a screen with rows 1024 wide: i = 901 is row 1,
  // column 1, and so index 1025.
  for (int i = 0; i < 900 * 420; ++i) drawn += frame_buffer[(i / 900) * 1024 + i % 900] != 255;
  // A loose lower bound that only rules out a nearly blank sheet; exact strokes are left to the
  // tests above.
  EXPECT_GT(drawn, 2000);
}

}  // namespace
