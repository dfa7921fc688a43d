// The tailstock settings window (window 74 of JOG mode): the title, the
// labels of the X and Z clearances, the advance distance and the hold point,
// and their values with 4 decimals in inch or 3 in metric. Without a
// tailstock (neither SIMPLE nor HYDRAULIC TAILSTOCK) it shows "N/A". The
// values are compared with those drawn last every 10 ticks and only the
// ones that changed are drawn again. CNC thread (the screen pass).
#include "lathe/devices/tailstock_window.h"

#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// Draws the tailstock settings window from two records: a snapshot refilled from the settings on
// each call, and a copy of what was last put on the screen. The draw function creates the window
// if needed, takes the snapshot, and then either redraws the labels and values or draws just the
// rows that differ. The copy and the redraw flag are updated last, because the value drawing still
// reads both.
tailstock_settings_rec tailstock_settings_snapshot;
tailstock_settings_rec tailstock_settings_shown;
int16_t tailstock_settings_redraw = -1;
int32_t tailstock_settings_next_tick;

namespace {

constexpr int16_t WINDOW_COLOUR = 20;
constexpr int16_t DEBUG_FRAME_COLOUR = 112;
constexpr int16_t TEXT_COLOUR = 0;
constexpr int32_t REFRESH_TICKS = 10;
constexpr int16_t LABEL_X = 5, VALUE_X = 185, LABEL_WIDTH = 14, VALUE_WIDTH = 15;
constexpr int16_t TITLE_Y = 8;
constexpr int16_t ROW_Y[4] = {40, 75, 110, 145};
constexpr const char* TITLE = "TAILSTOCK SETTINGS";
constexpr const char* LABELS[4] = {"93 X CLEARANCE       :", "94 Z CLEARANCE       :", "106 ADVANCE DISTANCE :",
                                   "107 HOLD POINT       :"};
constexpr const char* NO_TAILSTOCK = "N/A";

// Either switch bit is enough; labels and values both ask here, so they agree on whether there are
// rows to show.
bool tailstock_fitted() {
  return (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0 || (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0;
}

void take_snapshot() {
  tailstock_settings_rec& s = tailstock_settings_snapshot;
  s.dimensioning = get_setting(SETTING_DIMENSIONING);
  s.x_clearance = get_setting(LSETTING_TAILSTOCK_X_CLEARANCE);
  s.z_clearance = get_setting(LSETTING_TAILSTOCK_Z_CLEARANCE);
  s.advance = get_setting(LSETTING_TS_ADVANCE_DISTANCE);
  s.hold_point = get_setting(LSETTING_TS_HOLD_POINT);
  s.metric = s.dimensioning == 1 ? int16_t(1) : int16_t(0);
  // The records are compared byte by byte, so the unused field needs a fixed value too.
  s.spare = 0;
}

// The index is the row number shared with LABELS and ROW_Y, so a new order has to be made in all
// three; an index other than 0 to 2 gives the hold point.
int32_t value_of(const tailstock_settings_rec& s, int i) {
  switch (i) {
    case 0: return s.x_clearance;
    case 1: return s.z_clearance;
    case 2: return s.advance;
    default: return s.hold_point;
  }
}

// Text in the font of the query at a window position.
void draw_text_in_font(window_rec* w, int16_t x, int16_t y, const char* text, int16_t width, int32_t height,
                       int32_t font_width) {
  const font_query_rec q = {height, font_width, 1, {0, 0, 0}, get_font_charset()};
  font_select_rec* previous = select_font(find_best_font(&q));
  draw_window_field_text(w, x, y, text, width, 0);
  restore_font(previous);
}

}  // namespace

void draw_tailstock_settings_window(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // The window must exist before anything below draws in it; drawn is only read here, not set.
  if (rec->drawn == 0) {
    create_window(w, "", 0, WINDOW_COLOUR, w->x0, w->y0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(w, 1);
  }
  take_snapshot();
  // A requested redraw skips the tick test and leaves the next refresh tick as it was.
  if (rec->redraw) {
    tailstock_settings_redraw = -1;
  } else {
    const int32_t now = tick_count.load(std::memory_order_relaxed);
    // With the next refresh at 110, tick 105 gives -5 and returns; tick 110 gives 0, goes on and
    // moves the next refresh to 120.
    if (now - tailstock_settings_next_tick < 0) return;
    tailstock_settings_next_tick = now + REFRESH_TICKS;
  }
  bool changed = bytes_differ(&tailstock_settings_snapshot, &tailstock_settings_shown, sizeof(tailstock_settings_rec)) != 0;
  if (tailstock_settings_redraw) {
    set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? DEBUG_FRAME_COLOUR : int16_t(0),
                         get_setting(SETTING_BACKGROUND_COLOR));
    if (rec->redraw) draw_window(w, -1);
    changed = true;
    draw_tailstock_settings_labels(rec);
  }
  if (!changed) return;
  draw_tailstock_settings_values(rec);
  // Must follow the value drawing, which finds the changed rows by comparing the two records;
  // copied earlier, they would be equal and changed rows would be skipped.
  tailstock_settings_shown = tailstock_settings_snapshot;
  tailstock_settings_redraw = 0;
}

void draw_tailstock_settings_labels(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const int16_t colour = set_window_colour(w, TEXT_COLOUR);
  const font_query_rec title_font = {17, 10, 1, {0, 0, 0}, get_font_charset()};
  draw_window_centred_text(w, TITLE_Y, TITLE, &title_font);
  if (tailstock_fitted()) {
    for (int i = 0; i < 4; ++i) draw_window_field_text(w, LABEL_X, ROW_Y[i], LABELS[i], LABEL_WIDTH, 0);
  } else {
    draw_text_in_font(w, 125, 85, NO_TAILSTOCK, 3, 20, 12);
  }
  set_window_colour(w, colour);
}

void draw_tailstock_settings_values(screen_window_rec* rec) {
  if (!tailstock_fitted()) return;
  window_rec* w = &rec->window;
  const int16_t colour = set_window_colour(w, TEXT_COLOUR);
  const tailstock_settings_rec& now = tailstock_settings_snapshot;
  const tailstock_settings_rec& shown = tailstock_settings_shown;
  const int16_t decimals = now.metric ? int16_t(3) : int16_t(4);
  for (int i = 0; i < 4; ++i) {
    // A new dimensioning setting redraws all four rows even when the numbers are equal, since the
    // count of decimals may change. If only the Z clearance changes, row 1 at y 75 is drawn alone.
    if (value_of(now, i) == value_of(shown, i) && now.dimensioning == shown.dimensioning &&
        tailstock_settings_redraw != -1)
      continue;
    char text[41];
    format_fixed_decimals(value_of(now, i), text, decimals);
    draw_window_field_text(w, VALUE_X, ROW_Y[i], text, VALUE_WIDTH, 0);
  }
  set_window_colour(w, colour);
}

void reset_tailstock_window_words() {
  tailstock_settings_snapshot = {};
  tailstock_settings_shown = {};
  // Needed because both records are now zero: settings that are all zero would compare equal and
  // not be drawn without the flag.
  tailstock_settings_redraw = -1;
  tailstock_settings_next_tick = 0;
}
