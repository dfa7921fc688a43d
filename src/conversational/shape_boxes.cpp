// The boxes around the shape creator's view: the element table of the
// current shape with its type icons, the position box with the current
// row's X and Y in large seven-segment digits under an axis letter that is
// highlighted while its column is current, the distances from the row above,
// the jog-step line with its keys, and the hint for the box under the
// cursor, which gives way to the commit hint while values are dialled and
// not written. The icons and letters are our own pixel pictures. CNC thread.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "emulator/hw_hooks.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

namespace {

// DIMENSIONING 1 means lengths are counted in thousandths; with any other value format_length
// shows four decimals.
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// --- pictures ---

// Type icons, 19 x 13: '#' drawn in the text's colour.
constexpr const char* icon_start[13] = {
    "                   ", "       #####       ", "     ##     ##     ", "    #    #    #    ",
    "   #     #     #   ", "   #     #     #   ", "   #  #######  #   ", "   #     #     #   ",
    "   #     #     #   ", "    #    #    #    ", "     ##     ##     ", "       #####       ",
    "                   "};
constexpr const char* icon_feed[13] = {
    "                   ", "             ##### ", "               ### ", "             ## ## ",
    "           ##   #  ", "         ##        ", "       ##          ", "     ##            ",
    "   ##              ", " ##                ", "##                 ", "                   ",
    "                   "};
constexpr const char* icon_cw[13] = {
    "                   ", "      #######      ", "    ##       ##    ", "   #           #   ",
    "  #             #  ", "  #             #  ", " #               # ", " #            #####",
    " #             ### ", " #              #  ", "                   ", "                   ",
    "                   "};
constexpr const char* icon_ccw[13] = {
    "                   ", "      #######      ", "    ##       ##    ", "   #           #   ",
    "  #             #  ", "  #             #  ", " #               # ", "#####             #",
    " ###             # ", "  #              # ", "                   ", "                   ",
    "                   "};
// The lathe's rapid point: an arrow pointing at a dot.
constexpr const char* icon_rapid[13] = {
    "                   ", "                   ", "          #        ", "           #       ",
    "            #      ", "             #     ", " ############# ### ", "             # ### ",
    "            #      ", "           #       ", "          #        ", "                   ",
    "                   "};
constexpr const char* icon_none[13] = {
    "                   ", "                   ", "                   ", "                   ",
    "                   ", "                   ", "  ###############  ", "                   ",
    "                   ", "                   ", "                   ", "                   ",
    "                   "};

// Axis letters, 5 x 9 cells of 4 x 4 pixels: 20 x 36.
constexpr const char* letter_x[9] = {"#...#", "#...#", ".#.#.", ".#.#.", "..#..", ".#.#.", ".#.#.", "#...#", "#...#"};
constexpr const char* letter_y[9] = {"#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#..", "..#..", "..#..", "..#.."};
constexpr const char* letter_z[9] = {"#####", "....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#....", "#####"};

// These are foreground bytes for set_foreground. set_colour takes a colour number instead, so the
// 7 passed to it elsewhere is not this highlight byte.
constexpr uint8_t white = 255, black = 0, highlight = 7;

// Only the '#' pixels are set, in the foreground the caller chose; blanks leave the screen as it
// is, so the caller clears the 19 x 13 cell first. A picture row shorter than 19 ends at its
// terminator.
void draw_icon(const char* const* picture, int16_t x, int16_t y) {
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < 19 && picture[r][c]; ++c)
      if (picture[r][c] == '#') set_pixel(int16_t(x + c), int16_t(y + r));
}

// Every pixel of the 20 x 36 cell is written, ink or background, so a letter can change its
// highlight without being cleared first. The foreground is left changed; draw_position_box puts
// the colour back.
void draw_letter(const char* const* picture, int16_t x, int16_t y, bool highlighted) {
  for (int r = 0; r < 36; ++r)
    for (int c = 0; c < 20; ++c) {
      // Each picture cell covers 4 x 4 pixels: pixel row 13, column 6 reads picture[3][1], which
      // is ink in letter_x.
      const bool ink = picture[r / 4][c / 4] == '#';
      set_foreground(ink ? (highlighted ? white : black) : (highlighted ? highlight : white));
      set_pixel(int16_t(x + c), int16_t(y + r));
    }
}

// --- the position box ---

struct position_box_rec {
  int16_t shown[6];         // axis letter of each shown slot ('X', 'Y' or 'Z'), 0 for none
  int32_t last[6];          // value last drawn per slot, 0x7fffffff for none
  int16_t units;            // DIMENSIONING it was drawn for, -1 never
  int16_t last_column;      // the current column it was drawn for
  int16_t force;            // -1: everything again
  int16_t style;
  seven_segment_shape_rec digits;
  // Pixels from one shown line to the next for the digits; the letters use a literal 35, so the
  // two must change together.
  int16_t row_pitch;
  window_rec window;
  int16_t created;
};
position_box_rec shape_position_box;

// Leaves all slots empty and every cached value invalid, so the next draw paints the whole box.
// The axis letters must be filled in after this call, as create_position_box does.
void reset_position_box(position_box_rec* box) {
  for (int k = 0; k < 6; ++k) box->shown[k] = 0, box->last[k] = 0x7fffffff;
  box->force = -1;
  box->units = -1;
  box->last_column = -1;
  build_seven_segment_shape(&box->digits, 2.0, 0);
  box->row_pitch = 35;
}

void create_position_box(position_box_rec* box, int16_t style, int16_t x, int16_t y, int16_t w, int16_t h) {
  reset_position_box(box);
  box->style = style;
  // Set before the size test, so a refused rectangle is not tried again on each pass; its slots
  // then stay empty.
  box->created = -1;
  if (x < 0 || y < 0 || w < 1 || h < 1) return;
  create_window(&box->window, "", 0, 7, x, y, w, h);
  set_window_highlight(&box->window, 0, white);
  draw_window(&box->window, -1);
  box->shown[0] = 'X';
  // Only the letter differs on the lathe: its Z is the second field of a row, so the slot still
  // takes the value and the highlight of column SHAPE_Y.
  box->shown[1] = is_mill ? 'Y' : 'Z';
}

// Redraws on three levels: the whole box when forced or when the units changed, the letters when
// the current column moved, and a number only when its own value changed. This keeps the large
// digits from being repainted on every pass.
void draw_position_box(position_box_rec* box, const int32_t* values) {
  const int16_t units = int16_t(get_setting(SETTING_DIMENSIONING));
  // A units change has to count as a full redraw because the stored number stays the same while
  // its text changes: 12345 reads 12.345 with three decimals and 1.2345 with four.
  const bool full = box->force || units != box->units;
  const bool letters = full || shape_current_column != box->last_column;
  if (full) {
    draw_window(&box->window, -1);
    // Redrawing the window wipes the digits, so the cached values must go too, or unchanged
    // numbers would be skipped and stay missing.
    for (int32_t& v : box->last) v = 0x7fffffff;
  }
  const int16_t keep = get_colour();
  int16_t k = 0;
  for (int slot = 0; slot < 6; ++slot) {
    // An empty slot takes no line: k counts only the shown slots and gives the height on screen,
    // while slot indexes the values and the cache.
    if (!box->shown[slot]) continue;
    const int16_t column = box->shown[slot] == 'X' ? int16_t(SHAPE_X) : int16_t(SHAPE_Y);
    if (letters) {
      const char* const* picture = box->shown[slot] == 'X' ? letter_x : box->shown[slot] == 'Y' ? letter_y : letter_z;
      draw_letter(picture, int16_t(box->window.client_x0 + 1), int16_t(box->window.client_y0 + 4 + 35 * k),
                  shape_current_column == column);
    }
    if (values[slot] != box->last[slot]) {
      char text[41];
      format_fixed_decimals(values[slot], text, units == 1 ? 3 : 4);
      const int16_t dx = int16_t(box->window.x0 + 27), dy = int16_t(box->window.y0 + 6 + k * box->row_pitch);
      set_foreground(white);
      // The old number is wiped first, since the new one may have fewer digits. The rectangle ends
      // 3 pixels short of the pitch and so stays off the next line.
      fill_rect_foreground(dx, dy, int16_t(box->window.x1 - 3), int16_t(dy + box->row_pitch - 3));
      set_colour(23);
      draw_seven_segment_text(&box->digits, text, dx, dy);
      box->last[slot] = values[slot];
    }
    ++k;
  }
  set_colour(keep);
  // What was drawn is recorded only at the end, because the tests above compare against the
  // previous call's state.
  box->units = units;
  box->last_column = shape_current_column;
  box->force = 0;
}

// --- deltas, jog step, hint ---

int32_t last_delta[2];
int16_t deltas_drawn;       // 0 until drawn once since the creator opened
// No jog key sets a step of 0, so 0 makes the first call draw the line.
int32_t jog_step_drawn;     // 0 until drawn
int16_t boxes_redraw;       // -1: the jog-step line again
// -1 matches no cell, so the first call shows a hint.
int16_t hint_column = -1, hint_row = -1;
uint8_t commit_hint_up;

// A value dialled but not yet written takes precedence over the table, in the current row only.
// The table rows, the position box and the deltas all read through here and so agree while the
// handle turns.
int32_t shown_value(int16_t row, int16_t column) {
  if (row == shape_current_row && has_pending_shape_value(column)) return get_pending_shape_value(column);
  return shape_table[shape_current_shape][row * shape_row_size + column];
}

void format_length(int32_t value, char* out) {
  if (metric())
    format_fixed3(value, out);
  else
    format_fixed4(value, out);
}

}  // namespace

// The rapid type exists only on the lathe; on the mill it reads as none, as does any number not
// listed, so an odd value in a stored table still gets a text.
const char* format_shape_type(int32_t type) {
  switch (type) {
    case SHAPE_RAPID:
      if constexpr (is_lathe) return shape_text(SHT_TYPE_RAPID);
      return shape_text(SHT_TYPE_NONE);
    case SHAPE_START: return shape_text(SHT_TYPE_START);
    case SHAPE_FEED: return shape_text(SHT_TYPE_FEED);
    case SHAPE_CW: return shape_text(SHT_TYPE_CW);
    case SHAPE_CCW: return shape_text(SHT_TYPE_CCW);
    default: return shape_text(SHT_TYPE_NONE);
  }
}

// Six columns of 96 pixels make the width of 576; the double line at 20 and 22 separates the
// titles from the rows.
void draw_shape_table_outline(int16_t x, int16_t y) {
  const int16_t keep = get_colour();
  set_foreground(black);
  draw_frame(x, int16_t(y + 4), int16_t(x + 576), int16_t(y + 104), 1);
  draw_line(x, int16_t(y + 20), int16_t(x + 576), int16_t(y + 20));
  draw_line(x, int16_t(y + 22), int16_t(x + 576), int16_t(y + 22));
  for (int16_t c = 1; c <= 5; ++c) draw_line(int16_t(x + 96 * c), int16_t(y + 4), int16_t(x + 96 * c), int16_t(y + 104));
  set_colour(keep);
}

// The position arguments are ignored: titles, icons and fields sit at fixed pixels, so moving the
// outline means changing these constants too. Every visible cell is drawn again on each call.
void draw_shape_table_rows(int16_t, int16_t) {
  window_rec* w = &shape_creator_window;
  const shape_text_id titles[6] = {SHT_COL_TYPE, SHT_COL_X, SHT_COL_Y, SHT_COL_ANGLE, SHT_COL_CHAMFER, SHT_COL_RADIUS};
  set_window_colour(w, 0);
  for (int16_t c = 0; c < 6; ++c) draw_window_text(w, int16_t(40 + 98 * c), 279, shape_text(titles[c]), 12);
  const int16_t keep = get_colour();
  for (int16_t i = 0; i < 5; ++i) {
    // Five rows are visible, starting at shape_first_row; near the end of the table fewer are
    // drawn, which keeps the index inside it.
    const int16_t row = int16_t(shape_first_row + i);
    if (row >= shape_row_count) break;
    for (int16_t c = 0; c < 6; ++c) {
      const bool current = row == shape_current_row && c == shape_current_column;
      set_window_colour(w, current ? 7 : 0);
      char text[41];
      const int32_t value = shown_value(row, c);
      if (c == 0) {
        std::snprintf(text, sizeof text, "%s", format_shape_type(value));
        set_foreground(black);
        // The choice follows format_shape_type, so icon and text agree: a rapid on the mill and an
        // unknown type both get the dash.
        const char* const* icon = value == SHAPE_RAPID && is_lathe ? icon_rapid
                                  : value == SHAPE_START ? icon_start
                                  : value == SHAPE_FEED ? icon_feed
                                  : value == SHAPE_CW   ? icon_cw
                                  : value == SHAPE_CCW  ? icon_ccw
                                                        : icon_none;
        set_foreground(white);
        fill_rect_foreground(90, int16_t(320 + 15 * i), 108, int16_t(332 + 15 * i));
        set_foreground(current ? highlight : black);
        draw_icon(icon, 90, int16_t(320 + 15 * i));
      } else if (is_lathe && c == SHAPE_ANGLE) {
        // The lathe's ANGLE is in 0.0001 degree, shown in degrees.
        std::snprintf(text, sizeof text, "%10.3f", value / 10000.0);
      } else {
        format_length(value, text);
      }
      draw_window_field_text(w, int16_t(25 + 96 * c), int16_t(299 + 16 * i), text, 50, 0);
    }
  }
  set_colour(keep);
}

// The box is created on the first call after a reset, and x and y count only then; later calls
// just refresh it. Values 2 to 5 stay 0 and belong to empty slots.
void draw_shape_position_box(int16_t x, int16_t y) {
  if (!shape_position_box.created) create_position_box(&shape_position_box, 0, x, y, 186, 91);
  int32_t values[6] = {};
  values[0] = shown_value(shape_current_row, SHAPE_X);
  values[1] = shown_value(shape_current_row, SHAPE_Y);
  draw_position_box(&shape_position_box, values);
}

// Shows unsigned distances that follow the dialled value: with X 1000 in the row above and 2500
// dialled here, the X delta is 1500 before anything is written.
void draw_shape_deltas() {
  window_rec* w = &shape_creator_window;
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  const int32_t x = shown_value(shape_current_row, SHAPE_X), y = shown_value(shape_current_row, SHAPE_Y);
  int32_t d[2];
  // The first row has nothing above it, so its distances are measured from zero; this also keeps
  // the index below from going negative.
  if (shape_current_row == 0) {
    d[0] = std::abs(x), d[1] = std::abs(y);
  } else {
    // This is the row directly above in the table, whatever its type, and not the previous element
    // along the shape's links.
    const int32_t* above = &shape_table[shape_current_shape][(shape_current_row - 1) * shape_row_size];
    d[0] = std::abs(x - above[SHAPE_X]), d[1] = std::abs(y - above[SHAPE_Y]);
  }
  set_window_colour(w, 0);
  set_window_opaque_text(w, 1);
  for (int k = 0; k < 2; ++k) {
    if (d[k] == last_delta[k] && deltas_drawn) continue;
    char text[41];
    format_length(d[k], text);
    draw_window_field_text(w, int16_t(x0 + 69), int16_t(y0 + 140 + 14 * k), text, 10, 0);
    last_delta[k] = d[k];
  }
  // Set after the loop, so that a forced redraw reaches both distances and not just the first.
  deltas_drawn = -1;
  draw_window_field_text(w, int16_t(x0 + 5), int16_t(y0 + 140), shape_text(SHT_DELTA_X), 8, 0);
  draw_window_field_text(w, int16_t(x0 + 5), int16_t(y0 + 154), shape_text(SHT_DELTA_Y), 8, 0);
}

// Takes the jog-step keys at the start of the creator's pass and clears each one, so the help
// popup and the table editor never see it. The line is then redrawn only if the step changed or a
// redraw was forced.
void handle_shape_jog_step(int16_t x, int16_t y) {
  switch (conversational_key) {
    case KJOG1:
      // The lathe's ANGLE takes no step of 0.0001 degree.
      if (!(is_lathe && shape_current_column == SHAPE_ANGLE)) shape_jog_step = 1;
      conversational_key = 0;
      break;
    // One key serves two steps: pressed at 100 it gives 10, pressed again 10000, and once more 10.
    case KJOG10: shape_jog_step = shape_jog_step == 10 ? 10000 : 10; conversational_key = 0; break;
    case KJOGH: shape_jog_step = 100; conversational_key = 0; break;
    case KJOGT: shape_jog_step = 1000; conversational_key = 0; break;
    default: break;
  }
  if (shape_jog_step == jog_step_drawn && !boxes_redraw) return;
  // The step counts units of 0.0001, so 1000 reads 0.1. All the texts are padded to seven
  // characters, so a shorter one covers the longer one before it.
  const char* step = shape_jog_step == 1      ? " 0.0001"
                     : shape_jog_step == 10   ? " 0.001 "
                     : shape_jog_step == 100  ? " 0.01  "
                     : shape_jog_step == 1000 ? " 0.1   "
                                              : " 1.0   ";
  char text[80];
  std::snprintf(text, sizeof text, "%s%s", shape_text(SHT_JOG_STEP), step);
  window_rec* w = &shape_creator_window;
  set_window_colour(w, 0);
  draw_window_field_text(w, x, y, text, 40, 0);
  jog_step_drawn = shape_jog_step;
  boxes_redraw = 0;
}

// The field hint is drawn when the cursor enters another cell or when force is exactly -1;
// otherwise the text on screen stays.
void show_shape_field_hint(int16_t force) {
  set_colour(7);
  if (shape_current_column != hint_column || shape_current_row != hint_row || force == -1) {
    hint_column = shape_current_column;
    hint_row = shape_current_row;
    clear_text_rect(41, 32, 78, 35);
    // The lathe's row 0 is its rapid point and row 1 its start point.
    const bool rapid = is_lathe && shape_current_row == 0;
    // Rows before the first move only hold points, so their angle, chamfer and radius boxes get
    // the not-used hint.
    const bool start = shape_current_row < shape_first_move_row;
    // Stays in place only for a column outside 0 to 5.
    shape_text_id id = SHT_ERROR;
    switch (shape_current_column) {
      case 0: id = rapid ? SHT_HINT_RAPID_LABEL : start ? SHT_HINT_START_LABEL : SHT_HINT_TYPE; break;
      case 1: id = rapid ? SHT_HINT_RAPID_X : start ? SHT_HINT_START_X : SHT_HINT_X; break;
      case 2: id = rapid ? SHT_HINT_RAPID_Z : start ? SHT_HINT_START_Y : SHT_HINT_Y; break;
      case 3: id = start ? SHT_HINT_NOT_USED : SHT_HINT_ARC; break;
      case 4: id = start ? SHT_HINT_NOT_USED : SHT_HINT_CHAMFER; break;
      case 5: id = start ? SHT_HINT_NOT_USED : SHT_HINT_RADIUS; break;
      default: break;
    }
    show_hint_text(shape_text(id), 0);
  }
  // Tested after the field hint, so the commit hint wins when both fall in one call. The flag lets
  // it be drawn once per series of dialled values, and is cleared when none is pending.
  if (!commit_hint_up && has_pending_shape_value(-1)) {
    clear_text_rect(41, 32, 78, 35);
    show_hint_text(shape_text(SHT_HINT_COMMIT), 0);
    commit_hint_up = 255;
  } else if (!has_pending_shape_value(-1)) {
    commit_hint_up = 0;
  }
}

// Needed whenever the window is painted over, because the boxes otherwise draw only what changed.
// Each flag is cleared by the function that redraws its part; the hint is not covered and needs
// its own force of -1.
void force_shape_boxes_redraw() {
  shape_position_box.force = -1;
  boxes_redraw = -1;
  deltas_drawn = 0;
}

void reset_shape_boxes_words() {
  // Zeroing clears the created mark, so the next draw builds the box again and sets the digit
  // shape, pitch and cache that zeros would not give.
  std::memset(&shape_position_box, 0, sizeof shape_position_box);
  last_delta[0] = last_delta[1] = 0;
  deltas_drawn = 0;
  jog_step_drawn = 0;
  boxes_redraw = 0;
  hint_column = hint_row = -1;
  commit_hint_up = 0;
}
