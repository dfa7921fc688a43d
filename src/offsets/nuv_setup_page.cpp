// The minimum-oil machining setup page (page 71): the unit's override mode,
// chosen with LEFT/RIGHT and stored by WRITE, its three default times typed
// in seconds, F1-F3 as manual commands, and in the debug display mode the
// unit's internal state. Runs on the CNC thread; the values it sets are the
// unit's battery-backed values.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/devices/nuv.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "offsets/tool_life.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {

constexpr int16_t PAGE_NUV_SETUP = 71;

// --- texts (setup-page texts) ---
constexpr int16_t TEXT_HELP_FIRST = 327;        // 327..329, F1..F3
// Indexed by pump state less one, so state 3 shows text 333.
constexpr int16_t TEXT_PROCESS_FIRST = 331;     // 331..334 Stopped .. Purging
constexpr int16_t TEXT_DEFAULTS = 335, TEXT_SECONDS = 336;
constexpr int16_t TEXT_FIELD_FIRST = 322;       // 322..325 the four field labels
// The offset from this number is the override mode itself, so the four texts must stay in the
// order of modes 0 to 3.
constexpr int16_t TEXT_MODE_FIRST = 338;        // 338..341 NONE .. MANUAL
// Line i of the debug form takes text 342 + i, and the switch in draw_nuv_setup_debug fills in its
// value under the same i; the two orders must agree.
constexpr int16_t TEXT_STATE_FIRST = 342;       // 342..349 the debug form's state lines
constexpr int16_t TEXT_TITLE = 350;

// --- layout (client pixels) ---
constexpr int16_t COLOUR_TEXT = 0, COLOUR_LABEL = 7;
constexpr int16_t help_y = 30, help_step = 30, defaults_y = 120, field_y = 144, field_step = 20;
constexpr int16_t label_x = 10, value_x = 356, seconds_x = 420;
constexpr int16_t state_x = 330, state_value_x = 460, state_y = 24, state_step = 15;

// Carries a key from filter_nuv_setup_key to the next draw pass, where it is carried out, and
// remembers what was last drawn. There is room for one key: a second one taken before that pass
// replaces the first.
struct nuv_page_rec {
  int16_t row;           // 0 override mode, 1 canned-cycle squirt, 2 squirt time, 3 interval
  int16_t edit_mode;     // the mode being chosen
  int32_t typed;         // thousandths, -1 none
  int16_t pending_key;
  // The unit's status is fetched again once tick_count is past this value.
  int32_t refresh_deadline;
  int16_t blink_on;
  int32_t blink_check;   // tick_count of the next blink check
  int16_t marked;        // -1 once the page has been drawn
  // What is on the screen, so each value is redrawn only when it changed.
  int16_t shown_row, shown_mode, shown_blink;
  int32_t shown_times[3];
};
nuv_page_rec nuv_page;
// The latest status and the one before it; comparing them tells whether the unit's state changed.
nuv_status_rec nuv_status_now, nuv_status_drawn;

// Keeps a step of one inside 0..3: -1 gives 3 and 4 gives 0. The added 4 is needed because % keeps
// the sign of a negative operand.
int16_t wrap4(int16_t v) { return int16_t((v + 4) % 4); }

// Carries out one key, then drops both the key and the typed number, so a number serves only the
// WRITE it was typed for.
void handle_nuv_setup_key(int16_t key) {
  switch (key) {
    case KLEFT:
    case KRIGHT:
      if (nuv_page.row == 0) nuv_page.edit_mode = wrap4(int16_t(nuv_page.edit_mode + (key == KLEFT ? -1 : 1)));
      break;
    case KUP:
    case KDOWN:
      // Leaving the mode row drops a mode chosen without WRITE.
      if (nuv_page.row == 0) nuv_page.edit_mode = nuv_override;
      nuv_page.row = wrap4(int16_t(nuv_page.row + (key == KUP ? -1 : 1)));
      break;
    case KWRITE:
      if (nuv_page.row == 0) {
        if (nuv_page.edit_mode >= 0 && nuv_page.edit_mode <= 3) {
          nuv_override = nuv_page.edit_mode;
          // The chosen mode does not change here, only the stored one, so the comparison would see
          // nothing new. The -1 forces a redraw, which replaces a value left in its blink colours.
          nuv_page.shown_mode = -1;
        }
      } else if (nuv_page.typed >= 0) {
        const int32_t v = nuv_page.typed;
        // Thousandths of a second are milliseconds, so the number is stored unscaled and held to
        // 50..500: 0.25 gives 250, 0.02 gives 50 and 0.75 gives 500.
        if (nuv_page.row == 1) nuv_canned_squirt_ms = v < 50 ? 50 : v > 500 ? 500 : v;
        if (nuv_page.row == 2) nuv_squirt_ms = v < 50 ? 50 : v > 500 ? 500 : v;
        // Only the upper end is limited, to 100 seconds; zero is accepted.
        if (nuv_page.row == 3) nuv_squirt_period_ms = v > 100000 ? 100000 : v;
      }
      break;
    case KFUN1:
    case KFUN2:
    case KFUN3: handle_nuv_page_key(key); break;
    default: break;
  }
  nuv_page.typed = -1;
  nuv_page.pending_key = 0;
}

void set_colours(window_rec* w, int16_t colour) {
  set_window_colour(w, colour);
  set_window_background(w, page_background(PAGE_NUV_SETUP));
}

// Blinks while the chosen mode differs from the stored one, as a sign that WRITE is still due. A
// mode outside 0..3 is set to 0 in the record too, which keeps the text number within the four
// mode names.
void draw_mode_value(window_rec* w) {
  int16_t mode = nuv_page.edit_mode;
  if (mode < 0 || mode > 3) mode = nuv_page.edit_mode = 0;
  const bool blinking = mode != nuv_override && nuv_page.blink_on;
  set_window_colour(w, blinking ? int16_t(255) : COLOUR_TEXT);
  set_window_background(w, blinking ? 0 : page_background(PAGE_NUV_SETUP));
  char s[24];
  // Padding to 12 characters lets a short name cover the rest of a longer one.
  format_string(s, "%-12s", get_setup_page_text(int16_t(TEXT_MODE_FIRST + mode)));
  draw_window_text(w, value_x, field_y, s, 12);
  set_colours(w, COLOUR_TEXT);
}

// Draws all four frames, the unselected ones in the background colour, which wipes the frame of
// the row just left. A frame reaches from y - 3 to y + 15 with rows 20 apart, so wiping one does
// not touch its neighbour.
void draw_row_frames(window_rec* w) {
  for (int16_t r = 0; r < 4; ++r) {
    const int16_t y = int16_t(field_y + r * field_step);
    set_window_colour(w, r == nuv_page.row ? COLOUR_TEXT : int16_t(page_background(PAGE_NUV_SETUP)));
    draw_window_box(w, int16_t(label_x - 4), int16_t(y - 3), int16_t(seconds_x + 40), int16_t(y + 15), 0);
  }
  set_colours(w, COLOUR_TEXT);
}

void draw_nuv_setup_normal(window_rec* w, bool full) {
  set_window_opaque_text(w, 1);
  set_colours(w, COLOUR_TEXT);
  if (full) {
    draw_window_field_text(w, 0, 5, get_setup_page_text(TEXT_TITLE), int16_t(w->client_x1 - w->client_x0), FIELD_CENTRE);
    for (int16_t i = 0; i < 3; ++i)
      draw_window_text(w, label_x, int16_t(help_y + i * help_step), get_setup_page_text(int16_t(TEXT_HELP_FIRST + i)), 40);
    draw_window_text(w, label_x, defaults_y, get_setup_page_text(TEXT_DEFAULTS), 40);
    set_colours(w, COLOUR_LABEL);
    for (int16_t i = 0; i < 4; ++i) {
      const int16_t y = int16_t(field_y + i * field_step);
      draw_window_text(w, label_x, y, get_setup_page_text(int16_t(TEXT_FIELD_FIRST + i)), 42);
      if (i > 0) draw_window_text(w, seconds_x, y, get_setup_page_text(TEXT_SECONDS), 4);
    }
    set_colours(w, COLOUR_TEXT);
  }
  if (full || nuv_page.row != nuv_page.shown_row) draw_row_frames(w);
  if (full || nuv_page.row != nuv_page.shown_row || nuv_page.edit_mode != nuv_page.shown_mode ||
      nuv_page.blink_on != nuv_page.shown_blink)
    draw_mode_value(w);
  // In row order: entry i belongs to row i + 1.
  const int32_t times[3] = {nuv_canned_squirt_ms, nuv_squirt_ms, nuv_squirt_period_ms};
  for (int16_t i = 0; i < 3; ++i) {
    if (!full && times[i] == nuv_page.shown_times[i] && nuv_page.row == nuv_page.shown_row) continue;
    char s[24];
    format_string(s, "%6.3f", double(times[i]) / 1000.0);
    draw_window_text(w, value_x, int16_t(field_y + (i + 1) * field_step), s, 8);
    nuv_page.shown_times[i] = times[i];
  }
  // The shown values are updated last because the frames, the mode and the times are all compared
  // with the old shown_row above.
  nuv_page.shown_row = nuv_page.row;
  nuv_page.shown_mode = nuv_page.edit_mode;
  nuv_page.shown_blink = nuv_page.blink_on;
}

// The normal page comes first, as it sets the opaque text and colours used here. Labels are drawn
// only on a full draw, the values on every call.
void draw_nuv_setup_debug(window_rec* w, bool full) {
  draw_nuv_setup_normal(w, full);
  const nuv_status_rec& s = nuv_status_now;
  char v[32];
  for (int16_t i = 0; i < 8; ++i) {
    const int16_t y = int16_t(state_y + i * state_step);
    if (full) draw_window_text(w, state_x, y, get_setup_page_text(int16_t(TEXT_STATE_FIRST + i)), 16);
    switch (i) {
      case 0: format_string(v, "%s", s.pump_on ? " 1" : " 0"); break;
      case 1: format_string(v, "%s", s.relay ? " 1" : " 0"); break;
      case 2: {
        // States 1..4 become 0..3; anything else shows the first text.
        const int16_t p = s.pump_state >= 1 && s.pump_state <= 4 ? int16_t(s.pump_state - 1) : int16_t(0);
        format_string(v, "%-13s", get_setup_page_text(int16_t(TEXT_PROCESS_FIRST + p)));
        break;
      }
      case 3: format_string(v, "%2d", int32_t(s.pulse_step)); break;
      case 4: format_string(v, "%2d", int32_t(s.last_command)); break;
      case 5: format_string(v, "%2d", int32_t(s.cycle_enable)); break;
      case 6: format_string(v, "%2d     %2d", int32_t(s.pulse_mode), int32_t(s.restart_kind)); break;
      default:
        // A count outside 1..30000 is shown as five blanks, which cover an earlier number.
        if (s.squirts_left >= 1 && s.squirts_left <= 30000) format_string(v, "%5d", int32_t(s.squirts_left));
        else format_string(v, "%5s", "");
        break;
    }
    draw_window_text(w, state_value_x, y, v, 13);
  }
}

}  // namespace

// Returns 0 for a key the page takes and hands any other back unchanged. The range test relies on
// F1 to F3 having consecutive codes.
int16_t filter_nuv_setup_key(int16_t key) {
  const bool taken = key == KWRITE || key == KLEFT || key == KRIGHT || key == KUP || key == KDOWN ||
                     (key >= KFUN1 && key <= KFUN3);
  if (!taken) return key;
  if (key == KWRITE) {
    // The number is read and the line cleared when the key arrives; the value waits in typed until
    // the draw pass stores it.
    nuv_page.typed = parse_input_line_thousandths();
    clear_input_line();
  }
  nuv_page.pending_key = key;
  return 0;
}

void draw_nuv_setup_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const bool is_new = !rec->drawn || rec->redraw;
  if (!rec->drawn) create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  const int32_t now = tick_count.load();
  bool changed = false;
  if (now > nuv_page.refresh_deadline) {
    // With a fetch at tick 100 the next comes at tick 106 at the earliest.
    nuv_page.refresh_deadline = now + 5;
    get_nuv_status(&nuv_status_now);
    // Must be compared before the copy below, or no change would ever be seen.
    changed = bytes_differ(&nuv_status_now, &nuv_status_drawn, sizeof nuv_status_now) != 0;
    nuv_status_drawn = nuv_status_now;
  }
  if (now >= nuv_page.blink_check) {
    nuv_page.blink_check = now + 10;
    // Bit 4 of the tick count flips every 16 ticks, which sets the blink rate; it is sampled at
    // most every 10 ticks.
    nuv_page.blink_on = int16_t((now & 0x10) != 0);
  }
  if (is_new || nuv_page.pending_key || changed) {
    nuv_page.marked = -1;
    // A new or redrawn page starts from the stored mode, dropping a choice not yet written. This
    // precedes the key, so a waiting LEFT or RIGHT steps from the stored mode.
    if (is_new) nuv_page.edit_mode = nuv_override;
    if (nuv_page.pending_key) handle_nuv_setup_key(nuv_page.pending_key);
  }
  // Once set, marked stays set until the reset, so later passes go on to the drawing functions
  // even without a key; the blinking depends on that.
  if (!nuv_page.marked) return;
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, page_background(PAGE_NUV_SETUP));
  if (is_new) draw_window(w, -1);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) draw_nuv_setup_debug(w, is_new);
  else draw_nuv_setup_normal(w, is_new);
}

void reset_nuv_setup_page_words() {
  nuv_page = {};
  nuv_page.typed = -1;
  // -1 matches no row or mode, so the first comparison after a reset finds a difference and draws
  // the frames, the mode and the times.
  nuv_page.shown_row = nuv_page.shown_mode = -1;
  nuv_status_now = nuv_status_drawn = {};
}
