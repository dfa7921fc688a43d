// The " CHAMFER" window of the top strip: three fields, the taper jog's angle
// and a rise (X) and run (Z) from which the angle is computed, a picture of
// the direction over a part outline, and a picture of the taper cut. Every
// change re-applies the taper jog at once. It writes no program. LATHE; CNC
// thread, inside the display task's pass of page 32.
#include <array>
#include <cmath>
#include <cstdlib>

#include "conversational/conversational.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/conversational/setup_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/line_pixels.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

// Keeps the taper jog's angle and an equivalent rise and run in step, so that a change on one side
// recomputes the other. A first pass through handle_chamfer_key builds three linked slots and
// their widgets, whose value pointers lead straight to the angle, chamfer_rise and chamfer_run.
// Later passes route a key: arrows follow the slot links, and write runs the slot's commit, which
// stores the line, derives the other side, redraws the picture and refreshes the jog. Keys move or
// commit nothing until that first pass, because chamfer_current_slot is null before it.
int32_t chamfer_rise;
int32_t chamfer_run;
// The dimensioning setting that rise and run are currently stored in; it keeps
// setup_chamfer_fields from converting them twice.
int16_t chamfer_units_seen;
conv_field_slot_rec chamfer_fields[chamfer_window_slot_count];
input_field_rec chamfer_widgets[chamfer_window_slot_count];
conv_field_slot_rec* chamfer_current_slot;

namespace {

constexpr int16_t LT_ANGLE = 2108, LT_RISE = 2232, LT_RUN = 2233;
constexpr int32_t KIND_INCH = 1, KIND_DEGREES = 3, KIND_MM = 4;
constexpr int32_t angle_max = 90000;                      // 90.000 degrees
constexpr double radians_per_degree = 0.017453299835324287;
constexpr double thousandths_per_radian = 57295.75549811321;  // 1000 / 0.0174533
constexpr int16_t colour_clear = 7, colour_outline = 23;
constexpr int16_t frame_x = 376, frame_y = 27;  // the tab area's top (21) + 6
constexpr int16_t picture_x = 0, picture_y = 98;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// --- the taper picture, a planar bitmap built when the program is compiled ---

constexpr int taper_w = 120, taper_h = 100;
// Each colour is a byte with three bits for red, three for green and two for blue;
// make_taper_bitmap tests these groups to fill its three planes.
constexpr uint8_t c_white = 255, c_black = 0, c_red = 7, c_green = 56, c_blue = 192;

struct taper_canvas {
  std::array<uint8_t, taper_w * taper_h> px{};
  constexpr void plot(int x, int y, uint8_t c) {
    // Pixels outside the canvas are dropped, so a line may run over the edge without indexing past
    // px.
    if (x >= 0 && x < taper_w && y >= 0 && y < taper_h) px[size_t(y * taper_w + x)] = c;
  }
  constexpr void line(int x0, int y0, int x1, int y1, uint8_t c) {
    for_each_line_pixel(x0, y0, x1, y1, [this, c](int32_t x, int32_t y) { plot(int(x), int(y), c); });
  }
};

// A turned part held in the chuck, its end turned to a taper, the tool on
// the taper and the taper's direction beside it.
constexpr taper_canvas draw_taper_canvas() {
  taper_canvas k;
  for (auto& p : k.px) p = c_white;
  // the chuck and its jaws
  for (int y = 14; y <= 86; ++y) k.line(4, y, 16, y, c_black);
  k.line(16, 24, 22, 24, c_black);
  k.line(16, 76, 22, 76, c_black);
  // the part: straight to x 60, tapered to the face at x 100
  k.line(22, 30, 60, 30, c_black);
  k.line(60, 30, 100, 42, c_black);
  k.line(100, 42, 100, 58, c_black);
  k.line(100, 58, 60, 70, c_black);
  k.line(60, 70, 22, 70, c_black);
  k.line(22, 30, 22, 70, c_black);
  // the centre line
  for (int x = 18; x < 112; x += 8) k.line(x, 50, x + 4, 50, c_blue);
  // the tool on the taper
  k.line(82, 36, 88, 18, c_red);
  k.line(82, 36, 98, 26, c_red);
  k.line(88, 18, 98, 26, c_red);
  k.line(88, 18, 96, 8, c_red);
  k.line(98, 26, 108, 16, c_red);
  // the direction the taper jog follows
  k.line(58, 20, 78, 26, c_green);
  k.line(78, 26, 72, 21, c_green);
  k.line(78, 26, 71, 27, c_green);
  // the angle from the axis
  k.line(60, 30, 80, 30, c_green);
  return k;
}

// Rounds up to whole 32-pixel groups: (120 + 31) / 32 gives 4 per row, and the last 8 bits of the
// fourth group stay 0.
constexpr size_t taper_groups = (taper_w + 31) / 32;
// Three header words, then for each row and group one word per colour plane: 3 + 100 * 4 * 3 =
// 1203 words.
constexpr size_t taper_words = 3 + size_t(taper_h) * taper_groups * 3;

constexpr std::array<uint8_t, 4 * taper_words> make_taper_bitmap() {
  const taper_canvas k = draw_taper_canvas();
  std::array<uint32_t, taper_words> w{};
  w[0] = 0x4D42;
  w[1] = taper_w;
  w[2] = taper_h;
  size_t at = 3;
  for (int y = 0; y < taper_h; ++y)
    for (size_t g = 0; g < taper_groups; ++g, at += 3)
      for (int i = 0; i < 32 && int(g) * 32 + i < taper_w; ++i) {
        const uint8_t c = k.px[size_t(y * taper_w + int(g) * 32 + i)];
        // The leftmost pixel of a group takes the highest bit: x 33 is group 1, bit index 1, mask
        // 0x40000000. White sets the bit in all three planes, black in none.
        if (c & 7) w[at] |= 0x80000000u >> i;
        if (c & 56) w[at + 1] |= 0x80000000u >> i;
        if (c & 192) w[at + 2] |= 0x80000000u >> i;
      }
  std::array<uint8_t, 4 * taper_words> b{};
  // Words are written out low byte first, whatever the byte order of the building machine: the
  // width 120 becomes 0x78, 0, 0, 0.
  for (size_t i = 0; i < taper_words; ++i)
    for (size_t j = 0; j < 4; ++j) b[4 * i + j] = uint8_t(w[i] >> (8 * j));
  return b;
}

constexpr auto taper_bitmap = make_taper_bitmap();

// --- the fields ---

void (*const commits[chamfer_window_slot_count])() = {commit_chamfer_angle, commit_chamfer_rise, commit_chamfer_run};

// Finds a slot by its address. The index also selects the commit function, so the order of
// commits, labels, rows and values must agree. Null or a slot from elsewhere gives -1.
int16_t slot_index(const conv_field_slot_rec* slot) {
  for (int16_t i = 0; i < chamfer_window_slot_count; ++i)
    if (slot == &chamfer_fields[i]) return i;
  return -1;
}

void draw_slot(conv_field_slot_rec* slot, bool focused) {
  if (slot && slot->widget) draw_input_field_widget(static_cast<input_field_rec*>(slot->widget), focused ? -1 : 0);
}

// The jog refresh takes no arguments, so the caller must have stored the final angle before coming
// here.
void after_change() {
  draw_chamfer_picture();
  refresh_taper_jog();
}

}  // namespace

// Makes a vector of length scale along the angle, truncated to whole units: angle 30000 with scale
// 10000 gives rise 5000 and run 8660.
void chamfer_angle_to_direction(double scale) {
  const double a = double(manual_mode_taper_angle() / 1000) * radians_per_degree;
  chamfer_rise = int32_t(std::sin(a) * scale);
  chamfer_run = int32_t(std::cos(a) * scale);
}

// With rise and run both non-negative the result lies between 0 and 90 degrees. atan2 accepts a
// run of 0, so no division needs guarding: rise 5000 and run 8660 give 30000.
void chamfer_direction_to_angle() {
  manual_mode_taper_angle() = int32_t(std::atan2(double(chamfer_rise), double(chamfer_run)) * thousandths_per_radian);
}

void commit_chamfer_angle() {
  // The widget writes directly into the angle, so the old value has to be saved before the store
  // to be restorable.
  const int32_t old = manual_mode_taper_angle();
  store_input_line_in_widget(&chamfer_widgets[0]);
  const int32_t now = manual_mode_taper_angle();
  if (now < 0 || now > angle_max) {
    manual_mode_taper_angle() = old;
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
  }
  // Also runs after a rejected entry, then working from the restored angle. The scale makes the
  // direction one millimetre or one inch long in stored units.
  chamfer_angle_to_direction(metric() ? 1000.0 : 10000.0);
  after_change();
}

void commit_chamfer_rise() {
  store_input_line_in_widget(&chamfer_widgets[1]);
  // The sign is dropped before the angle is computed, which keeps it within the range that
  // commit_chamfer_angle accepts.
  chamfer_rise = chamfer_rise < 0 ? -chamfer_rise : chamfer_rise;  // |INT32_MIN| cannot be typed
  chamfer_direction_to_angle();
  after_change();
}

void commit_chamfer_run() {
  store_input_line_in_widget(&chamfer_widgets[2]);
  chamfer_run = chamfer_run < 0 ? -chamfer_run : chamfer_run;
  chamfer_direction_to_angle();
  after_change();
}

void commit_chamfer_field(conv_field_slot_rec* slot) {
  const int16_t i = slot_index(slot);
  // The index test comes first, so a null slot is never dereferenced.
  if (i >= 0 && slot->kind == SLOT_NUMBER) commits[i]();
}

// Converts into the unit now set, assuming the values are still in the other one. A second call
// without a unit change would scale them again. The angle is in degrees and needs no conversion.
void convert_chamfer_units() {
  if (metric()) {
    chamfer_rise = inch_to_metric_units(chamfer_rise);
    chamfer_run = inch_to_metric_units(chamfer_run);
  } else {
    chamfer_rise = metric_to_inch_units(chamfer_rise);
    chamfer_run = metric_to_inch_units(chamfer_run);
  }
}

void setup_chamfer_fields() {
  const int16_t units = int16_t(get_setting(SETTING_DIMENSIONING));
  if (units != chamfer_units_seen) {
    convert_chamfer_units();
    chamfer_units_seen = units;
  }
  static constexpr int16_t labels[chamfer_window_slot_count] = {LT_ANGLE, LT_RISE, LT_RUN};
  static constexpr int16_t rows[chamfer_window_slot_count] = {3, 7, 11};
  int32_t* const values[chamfer_window_slot_count] = {&manual_mode_taper_angle(), &chamfer_rise, &chamfer_run};
  const int32_t length_kind = metric() ? KIND_MM : KIND_INCH;
  for (int16_t i = 0; i < chamfer_window_slot_count; ++i) {
    conv_field_slot_rec& s = chamfer_fields[i];
    s = conv_field_slot_rec{};
    s.widget = &chamfer_widgets[i];
    s.kind = SLOT_NUMBER;
    // The slots form a ring; adding the count before the modulo keeps the index from going
    // negative. Up from field 0 leads to field 2, and down from field 2 to field 0.
    s.up = s.left = &chamfer_fields[(i + chamfer_window_slot_count - 1) % chamfer_window_slot_count];
    s.down = s.right = &chamfer_fields[(i + 1) % chamfer_window_slot_count];
    input_field_rec* w = &chamfer_widgets[i];
    reset_input_widget(w);
    w->label = get_lang_text(labels[i]);
    set_rect(&w->col0, 17, rows[i], 31, int16_t(rows[i] + 1));
    // The widget holds a pointer, not a copy, so a recomputed angle, rise or run is what the next
    // draw of its field reads.
    w->value = values[i];
    w->kind = i == 0 ? KIND_DEGREES : length_kind;
  }
  chamfer_current_slot = &chamfer_fields[0];
}

// Leaves the foreground at the outline colour; draw_chamfer_picture saves the caller's colour and
// puts it back.
void draw_chamfer_frame(int16_t x, int16_t y) {
  set_foreground(colour_clear);
  clear_area(x, y, int16_t(x + 218), int16_t(y + 164));
  draw_line(x, y, x, int16_t(y + 160));
  draw_line(x, int16_t(y + 5), int16_t(x + 170), int16_t(y + 5));
  draw_line(int16_t(x + 170), int16_t(y + 5), int16_t(x + 170), int16_t(y + 75));
  draw_line(int16_t(x + 98), int16_t(y + 75), int16_t(x + 170), int16_t(y + 75));
  draw_line(int16_t(x + 98), int16_t(y + 75), int16_t(x + 98), int16_t(y + 85));
  draw_line(int16_t(x + 98), int16_t(y + 85), int16_t(x + 170), int16_t(y + 85));
  draw_line(int16_t(x + 170), int16_t(y + 85), int16_t(x + 170), int16_t(y + 155));
  draw_line(int16_t(x + 170), int16_t(y + 155), x, int16_t(y + 155));
  set_foreground(colour_outline);
}

void draw_chamfer_picture() {
  const uint8_t kept = set_foreground(colour_outline);
  draw_chamfer_frame(frame_x, frame_y);
  // A zero pair, as after a reset or two typed zeros, has no direction, so it is rebuilt from the
  // angle. This changes the field values as well as the picture.
  if (chamfer_rise == 0 && chamfer_run == 0) chamfer_angle_to_direction(10000.0);
  const double rise = chamfer_rise, run = chamfer_run;
  const double length = std::sqrt(rise * rise + run * run);
  // Never both 0 here: the angle's direction has a non-zero sine or cosine.
  const int16_t u = length > 0 ? int16_t(40.0 * run / length) : int16_t(0);
  // Negative because screen y grows downwards. Rise 5000 and run 8660 give u 34 and v -20: one
  // line runs from (546, 153) to (512, 173), the other, at right angles to it, from (546, 141) to
  // (526, 107).
  const int16_t v = length > 0 ? int16_t(-40.0 * rise / length) : int16_t(0);
  constexpr int16_t cx = 546;
  set_foreground(colour_outline);
  draw_line(cx, 153, int16_t(cx - u), int16_t(153 - v));
  draw_line(cx, 141, int16_t(cx + v), int16_t(141 - u));
  set_foreground(kept);
}

void handle_chamfer_key(int16_t first) {
  const bool on_page = current_page == PAGE_CONVERSATIONAL;
  // 1.
  if (first) {
    // Only page 32 switches to the jog mode; shown on another page, the window leaves the
    // operating mode alone.
    if (on_page) return_to_conversational_jog();
    show_hint_window();
    if (on_page)
      show_tab_navigation_hint();
    else
      show_activate_tabs_hint();
    // Must precede the picture, which reads the converted rise and run, and the key step below,
    // which needs the current slot set here.
    setup_chamfer_fields();
    draw_chamfer_picture();
    draw_bitmap(picture_x, picture_y, taper_bitmap.data());
  }
  // 2.
  if (conversational_key) hide_conv_message();
  // 3.
  conv_field_slot_rec* const old = chamfer_current_slot;
  conv_field_slot_rec* target = nullptr;
  bool stored = false;
  if (old) {
    switch (conversational_key) {
      case KLEFT: target = old->left; break;
      case KRIGHT: target = old->right; break;
      case KUP: target = old->up; break;
      case KDOWN: target = old->down; break;
      case KWRITE:
        // The focus stays, and an empty line is committed too.
        commit_chamfer_field(old);
        // Cleared only after the commit, which reads the typed line.
        clear_input_line();
        stored = true;
        break;
      default: break;
    }
  }
  // 4. The widgets draw only what changed; they are drawn when something may have.
  const bool moved = target && target != old;
  if (moved) {
    draw_slot(old, false);
    chamfer_current_slot = target;
    draw_slot(target, true);
  }
  // All three fields are drawn, not just the focused one, because a commit to one can change the
  // others: a new angle rewrites rise and run.
  if (first || moved || stored)
    for (auto& s : chamfer_fields) draw_slot(&s, &s == chamfer_current_slot);
}

void reset_chamfer_window_words() {
  chamfer_rise = 0;
  chamfer_run = 0;
  chamfer_units_seen = 0;
  for (int16_t i = 0; i < chamfer_window_slot_count; ++i) {
    chamfer_fields[i] = conv_field_slot_rec{};
    chamfer_widgets[i] = input_field_rec{};
  }
  // With no current slot, arrow and write keys are ignored until a first pass sets the fields up
  // again.
  chamfer_current_slot = nullptr;
}
