// The pictures below the PALLET SCHEDULE TABLE: a line drawing of the pallet
// changer (and of the pool when one is fitted) with the pallet numbers at
// their places, the highlighted row's pallet in its own colour and the part
// the pallet prompt concerns drawn highlighted; for a receiver changer in the
// debug display mode the APC panel of its switches, outputs and sequence
// step. Pure drawing: nothing here changes a state word.
#include "conversational/diagrams.h"
#include "executive/control_utilities.h"
#include "executive/discrete_io.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_pages.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/window_widget.h"
#include "toolchanger/apc_sequence.h"

namespace {

constexpr int16_t plain_origin_x = 297, plain_origin_y = 281;
constexpr int16_t pool_origin_x = 297, pool_origin_x_table_open = 129, pool_origin_y = 305;
constexpr int16_t pool_base_x = 184, pool_base_x_table_open = 16, pool_base_y = 255;
constexpr int16_t shelf_table_shift = pool_origin_x - pool_origin_x_table_open;  // 168 pixels
static_assert(pool_base_x - pool_base_x_table_open == shelf_table_shift);

// Places of the pool's pallet numbers, by location, from the pool's base.
constexpr int16_t pool_places[9][2] = {{89, 138}, {38, 129}, {10, 94}, {10, 42}, {38, 5},
                                       {83, 2},   {129, 69}, {212, 69}, {70, 69}};
// The plain picture's two places: the first and the second pallet place.
constexpr int16_t plain_places[2][2] = {{397, 300}, {315, 300}};

void box(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, y0, x1, y0);
  draw_line(x1, y0, x1, y1);
  draw_line(x1, y1, x0, y1);
  draw_line(x0, y1, x0, y0);
}

// The changer drawn from its origin: the frame with its two pallet places,
// the station box on the left, the side bar below and a detail at the right.
void draw_changer_outline(int16_t ox, int16_t oy, int16_t station_lit, int16_t bar_lit, int16_t with_pool) {
  set_colour(SCHEDULE_COLOUR_HELP);
  box(ox, oy, int16_t(ox + 140), int16_t(oy + 60));                    // the frame
  box(int16_t(ox + 6), int16_t(oy + 8), int16_t(ox + 56), int16_t(oy + 52));     // place at the station side
  box(int16_t(ox + 84), int16_t(oy + 8), int16_t(ox + 134), int16_t(oy + 52));   // place at the machine side
  draw_line(int16_t(ox + 70), int16_t(oy - 6), int16_t(ox + 70), int16_t(oy + 66));  // the turning axis
  // Location markers beside the frame: the pool's G and H when fitted.
  char text[4];
  format_string(text, "%c", with_pool ? 'A' + 6 : ' ');
  print_text_field(text, 1, int16_t((ox + 20) / 8), int16_t((oy + 66) / 14), 0, 0);
  format_string(text, "%c", with_pool ? 'A' + 7 : ' ');
  print_text_field(text, 1, int16_t((ox + 108) / 8), int16_t((oy + 66) / 14), 0, 0);
  set_colour(station_lit ? PICTURE_COLOUR_HIGHLIGHT : SCHEDULE_COLOUR_HELP);
  box(int16_t(ox - 24), int16_t(oy + 12), int16_t(ox - 6), int16_t(oy + 48));   // the station box
  set_colour(bar_lit ? PICTURE_COLOUR_HIGHLIGHT : SCHEDULE_COLOUR_HELP);
  box(int16_t(ox + 6), int16_t(oy + 70), int16_t(ox + 134), int16_t(oy + 76));  // the side bar
  set_colour(SCHEDULE_COLOUR_HELP);
  box(int16_t(ox + 150), int16_t(oy + 20), int16_t(ox + 170), int16_t(oy + 40));  // the detail
  draw_line(int16_t(ox + 140), int16_t(oy + 30), int16_t(ox + 150), int16_t(oy + 30));
}

void draw_number_at(window_rec* win, int16_t x, int16_t y, int32_t pallet, int16_t highlighted) {
  char text[8];
  if (pallet > 0) format_string(text, "%1d", pallet);
  else format_string(text, " ");
  // The highlighted row's pallet stands on its colour's own background (the
  // colour's white glyphs would vanish on the page's white background).
  const bool lit = pallet > 0 && pallet == highlighted;
  set_window_colour(win, lit ? PICTURE_COLOUR_ROW_PALLET : PICTURE_COLOUR_PALLET);
  set_window_background(win, lit ? colour_code_to_background_byte(PICTURE_COLOUR_ROW_PALLET & 15) : 255);
  draw_window_text(win, int16_t(x - win->client_x0), int16_t(y - win->client_y0), text, 1);
}

// The font of height 20 and width 12 of the current character set, opaque
// text on background 255; the previous font comes back with end_numbers.
font_select_rec* begin_numbers(window_rec* win) {
  font_query_rec query = {};
  query.height = 20;
  query.width = 12;
  query.charset = get_font_charset();
  font_select_rec* font = find_font_for_charset(&query);
  set_window_opaque_text(win, 1);
  set_window_background(win, 255);
  return font ? select_font(font) : nullptr;
}
void end_numbers(font_select_rec* previous) {
  if (previous) restore_font(previous);
}

void bit_cell(int16_t column, int16_t row, const char* label, uint8_t bit) {
  print_text_field(label, 10, column, row, 0, 0);
  print_text_field(bit ? "1" : "0", 1, int16_t(column + 12), row, 0, 0);
}

int16_t in(int16_t n) { return n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n); }

// The panel's cells: label, input or output number, inverted (inputs only).
struct panel_bit {
  const char* label;
  int16_t number;
  int16_t inverted;
};
constexpr panel_bit panel_inputs[16] = {
    {"#3 PIN CLR", 33, 0}, {"#4 PIN CLR", 34, 0}, {"PAL 3 HOME", 36, 0}, {"PAL 4 HOME", 35, 0},
    {"DOOR OPEN ", 42, 1}, {"DOOR CLOSD", 41, 1}, {"CE DR OPEN", 39, 0},
    {"#1 PIN CLR", 23, 0}, {"#2 PIN CLR", 24, 0}, {"PAL 1 HOME", 28, 0}, {"PAL 2 HOME", 27, 0},
    {"DOOR OPEN ", 48, 1}, {"DOOR CLOSD", 47, 1}, {"CE DR OPEN", 22, 0},
    {"PAL CLAMPD", 49, 1}, {"RECEIVR SW", 50, 1},
};
constexpr panel_bit panel_outputs[12] = {
    {"CHAIN FWD ", 50, 0}, {"CHAIN REV ", 51, 0}, {"OPEN DOOR ", 24, 0}, {"PAL 3 BTN ", 53, 0}, {"PAL 4 BTN ", 54, 0},
    {"CHAIN FWD ", 8, 0},  {"CHAIN REV ", 9, 0},  {"OPEN DOOR ", 21, 0}, {"PAL 1 BTN ", 2, 0},  {"PAL 2 BTN ", 3, 0},
    {"CLAMP PAL ", 1, 0},  {"PAL BEEPER", 39, 0},
};

void draw_apc_panel_with(int16_t a, const uint8_t* inputs, const uint8_t* outputs, int32_t step, int16_t live) {
  // The live (older) form sits one column left and one row higher below the titles.
  const int16_t shift = live ? 1 : 0;
  const int16_t c0 = int16_t(2 - shift), c1 = int16_t(22 - shift), c2 = int16_t(42 - shift), c3 = int16_t(62 - shift);
  set_colour(SCHEDULE_COLOUR_TEXT);
  print_text_field("APC INPUTS", 10, c0, a, 1, 0);
  print_text_field("APC OUTPUTS", 11, c2, a, 1, 0);
  const int16_t titles = int16_t(a + 2 - shift);
  print_text_field("LEFT LOADER", 11, c0, titles, 1, 0);
  print_text_field("RIGHT LOADER", 12, c1, titles, 1, 0);
  print_text_field("LEFT LOADER", 11, c2, titles, 1, 0);
  print_text_field("RIGHT LOADER", 12, c3, titles, 1, 0);
  const int16_t bits = int16_t(titles + 1);
  auto cell = [&](int16_t column, int16_t row, const panel_bit& b, uint8_t value) {
    if (live) draw_bit_line(column, row, b.label, value, 0);
    else bit_cell(column, row, b.label, value);
  };
  for (int16_t k = 0; k < 7; ++k) {
    cell(c0, int16_t(bits + k), panel_inputs[k], inputs[k]);
    cell(c1, int16_t(bits + k), panel_inputs[7 + k], inputs[7 + k]);
  }
  for (int16_t k = 0; k < 5; ++k) {
    cell(c2, int16_t(bits + k), panel_outputs[k], outputs[k]);
    cell(c3, int16_t(bits + k), panel_outputs[5 + k], outputs[5 + k]);
  }
  const int16_t common = int16_t(bits + (live ? 7 : 8));
  print_text_field("COMMON INPUTS", 13, c0, common, 1, 0);
  print_text_field("COMMON OUTPUTS", 14, c2, common, 1, 0);
  cell(c0, int16_t(common + 1), panel_inputs[14], inputs[14]);
  cell(c1, int16_t(common + 1), panel_inputs[15], inputs[15]);
  cell(c2, int16_t(common + 1), panel_outputs[10], outputs[10]);
  cell(c3, int16_t(common + 1), panel_outputs[11], outputs[11]);
  char text[24];
  if (live) {
    format_string(text, "APC Seq %3ld", step);
    print_text_field(text, 12, c0, int16_t(common + 2), 0, 0);
  } else {
    print_text_field("APC Seq ", 7, c0, int16_t(common + 2), 0, 0);
    format_string(text, "%3ld", step);
    print_text_field(text, 5, 9, int16_t(common + 2), 0, 0);
  }
}

}  // namespace

void pallet_number_place(int16_t pool, int16_t k, int16_t shelf_table_open, int16_t* x, int16_t* y) {
  if (!pool) {
    *x = plain_places[k & 1][0];
    *y = plain_places[k & 1][1];
    return;
  }
  const int16_t base = shelf_table_open ? pool_base_x_table_open : pool_base_x;
  *x = int16_t(base + pool_places[k][0]);
  *y = int16_t(pool_base_y + pool_places[k][1]);
}

void draw_changer_picture() {
  if (pallet_changer_type() == 2) return;
  draw_changer_outline(plain_origin_x, plain_origin_y, pallet_prompt_code == PROMPT_PAL_DOOR_HOLD,
                       pallet_prompt_code == PROMPT_LOCK_PALLET_STATION, pallet_pool_present() > 0);
}

void draw_pool_changer_picture(int16_t shelf_table_open) {
  if (pallet_changer_type() == 2) return;
  const int16_t ox = shelf_table_open ? pool_origin_x_table_open : pool_origin_x;
  const bool station_lit = pallet_prompt_code == PROMPT_LOCK_PALLET_STATION;
  draw_changer_outline(ox, pool_origin_y, station_lit, 0, 1);
  // The pool: the shelves A to F around the lifter, the lifter box and the arm.
  const int16_t base = shelf_table_open ? pool_base_x_table_open : pool_base_x;
  set_colour(SCHEDULE_COLOUR_HELP);
  for (int16_t k = 0; k < 6; ++k)
    draw_shelf_letter(base, pool_base_y, int16_t(pool_places[k][0] + 6), int16_t(pool_places[k][1] + 10), k,
                      int16_t((pool_places[k][0] - 12) / 8), int16_t(pool_places[k][1] / 14 + 1));
  draw_lifter_box(int16_t(base + 115), int16_t(pool_base_y + 36));
  set_colour(station_lit ? PICTURE_COLOUR_HIGHLIGHT : SCHEDULE_COLOUR_HELP);
  const int16_t cx = int16_t(base + 70), cy = int16_t(pool_base_y + 78);
  draw_line(cx, cy, int16_t(base + pool_places[8][0] + 6), int16_t(pool_base_y + pool_places[8][1] + 10));
  draw_line(int16_t(base + 48), cy, int16_t(base + 96), cy);
}

void draw_pallet_numbers(window_rec* win, int16_t shown_row) {
  if (pallet_changer_type() == 2) return;
  font_select_rec* previous = begin_numbers(win);
  const int16_t first = current_pallet == 1 ? int16_t(1) : int16_t(2);
  const int16_t second = current_pallet == 1 ? int16_t(2) : int16_t(1);
  draw_number_at(win, plain_places[0][0], plain_places[0][1], first, shown_row);
  draw_number_at(win, plain_places[1][0], plain_places[1][1], second, shown_row);
  end_numbers(previous);
}

void draw_pool_pallet_numbers(window_rec* win, int16_t shown_row, int16_t shelf_table_open) {
  if (pallet_changer_type() == 2) return;
  font_select_rec* previous = begin_numbers(win);
  const int32_t locations = location_count < pallet_location_limit ? location_count : pallet_location_limit;
  for (int16_t k = 0; k < locations; ++k) {
    int16_t x = 0, y = 0;
    pallet_number_place(1, k, shelf_table_open, &x, &y);
    draw_number_at(win, x, y, get_pallet_at_location(k), shown_row);
  }
  end_numbers(previous);
}

void read_apc_panel_values(apc_panel_values* v) {
  for (int16_t k = 0; k < 16; ++k) {
    const int16_t bit = in(panel_inputs[k].number);
    v->inputs[k] = uint8_t(panel_inputs[k].inverted ? bit == 0 : bit != 0);
  }
  for (int16_t k = 0; k < 12; ++k) v->outputs[k] = uint8_t(read_output(panel_outputs[k].number) != 0);
  v->step = get_apc_sequence_step();
}

void draw_apc_panel(int16_t row, const apc_panel_values* v) {
  draw_apc_panel_with(row, v->inputs, v->outputs, v->step, 0);
}

void draw_apc_panel_live(int16_t row) {
  apc_panel_values v = {};
  read_apc_panel_values(&v);
  draw_apc_panel_with(row, v.inputs, v.outputs, v.step, 1);
}

void draw_shelf_letter(int16_t x, int16_t y, int16_t dx, int16_t dy, int16_t letter, int16_t col, int16_t row) {
  draw_circle(int16_t(x + dx), int16_t(y + dy), 19);
  char text[4];
  format_string(text, "%c", letter < 0 ? ' ' : char('A' + letter));
  print_text_field(text, 1, int16_t(col + x / 8), int16_t(row + y / 14 + 1), 0, 0);
}

void draw_lifter_box(int16_t x, int16_t y) {
  box(int16_t(x - 55), int16_t(y + 27), int16_t(x - 19), int16_t(y + 63));
  print_text_field("I", 1, int16_t(x / 8 - 2), int16_t(y / 14 + 4), 0, 0);
}
