// The pieces the mill's field-slot template screens share: the field table
// row, a screen's own data (slots, widgets, values, unit mode), the set-up
// that builds the slots and converts lengths after a change of DIMENSIONING,
// and the line formatting of the generators ("%2.4f" in inch, "%2.3f" in
// metric). Included only by the template screens' files. MILL; CNC thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "emulator/hw_hooks.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace template_kit {

// Units of a field: a length (1 inch or 4 metric by DIMENSIONING), an angle
// in 0.001 degree, a plain number.
constexpr int16_t UNIT_LENGTH = 1, UNIT_ANGLE = 3, UNIT_NUMBER = 5;
constexpr int32_t KIND_METRIC_LENGTH = 4;

// One field of a template screen: label and help (screen texts), text-cell
// rectangle, unit, whether the unit conversion converts it, and the slots
// the four cursor keys lead to.
struct field_def {
  int16_t label;
  int16_t col0, row0, col1, row1;
  int16_t unit;
  int16_t help;
  bool converted;
  int16_t up, down, left, right;
};

constexpr int16_t template_slots_max = 16;

// A template screen's own data: its fields, slots, values and the words of
// its set-up.
struct template_data {
  const field_def* defs;
  int16_t field_count;
  int16_t slot_count;   // slots drawn and walked (FACE keeps three empty ones)
  int16_t r_plane;      // index of R PLANE, set on first use
  int16_t work_offset;  // index of WRK ZERO OFST, 54 at start
  int16_t frame[4];     // the frame around the field area
  const int16_t* conversion_order;  // the converted fields, in their order
  int16_t conversion_count;
  conv_field_slot_rec slots[template_slots_max];
  input_field_rec fields[template_slots_max];
  int32_t values[template_slots_max];
  int16_t first_use;  // -1 until the first set-up gives R PLANE its default
  int16_t unit_mode;  // DIMENSIONING at the last set-up
  // The pockets convert rounded to the nearest unit; the drilling and face
  // templates truncate.
  bool rounded = false;
};

inline bool metric_mode() { return get_setting(SETTING_DIMENSIONING) == 1; }
inline float unit_scale() { return metric_mode() ? 1000.0f : 10000.0f; }

inline void start_values(template_data& d) {
  for (int32_t& v : d.values) v = 0;
  d.values[d.work_offset] = 54;
  d.first_use = -1;
  d.unit_mode = 0;
  for (conv_field_slot_rec& s : d.slots) s = conv_field_slot_rec{};
  for (input_field_rec& f : d.fields) f = input_field_rec{};
}

inline void convert_units(template_data& d) {
  const bool to_metric = metric_mode();
  for (int16_t i = 0; i < d.conversion_count; ++i) {
    int32_t& v = d.values[d.conversion_order[i]];
    if (d.rounded)
      v = to_metric ? inch_to_metric_units(v) : metric_to_inch_units(v);
    else
      v = to_metric ? mul_div(v, 254, 100) : mul_div(v, 100, 254);
  }
}

inline void set_up(template_data& d) {
  // 1. lengths follow a change of DIMENSIONING
  const int16_t mode = int16_t(get_setting(SETTING_DIMENSIONING));
  if (mode != d.unit_mode) {
    convert_units(d);
    d.unit_mode = mode;
  }
  // 2.
  if (d.first_use) {
    d.values[d.r_plane] = mode == 1 ? 5080 : 2000;
    d.first_use = 0;
  }
  // 3.
  set_colour(23);
  draw_frame(d.frame[0], d.frame[1], d.frame[2], d.frame[3], 1);
  set_colour(7);
  // 4.-6.
  for (int16_t i = 0; i < d.field_count; ++i) {
    const field_def& f = d.defs[i];
    input_field_rec* w = &d.fields[i];
    d.slots[i] = {w, SLOT_NUMBER, get_screen_text(f.help), nullptr, nullptr,
                  &d.slots[f.up], &d.slots[f.down], &d.slots[f.left], &d.slots[f.right]};
    reset_input_widget(w);
    w->label = get_screen_text(f.label);
    set_rect(&w->col0, f.col0, f.row0, f.col1, f.row1);
    w->value = &d.values[i];
    w->kind = f.unit == UNIT_LENGTH ? (mode == 1 ? KIND_METRIC_LENGTH : UNIT_LENGTH) : f.unit;
  }
  for (int16_t i = d.field_count; i < template_slots_max; ++i) d.slots[i] = conv_field_slot_rec{};
  // 7.
  conv_current_slot = &d.slots[0];
}

inline int16_t focused_index(const template_data& d, const conv_field_slot_rec* focused) {
  if (!focused || focused < d.slots || focused >= d.slots + d.field_count) return -1;
  return int16_t(focused - d.slots);
}

// --- line formatting: inch formats, "%2.4f" becomes "%2.3f" in metric mode ---
struct line_sink {
  char (*lines)[template_line_size];
  int16_t max_lines;
  int16_t count;
  bool overflow;
};

template <typename... A>
inline void put_line(line_sink& sink, const char* format, const A&... args) {
  if (sink.count >= sink.max_lines) {
    sink.overflow = true;
    return;
  }
  char metric_format[template_line_size];
  const char* used = format;
  if (metric_mode()) {
    size_t n = 0;
    for (const char* p = format; *p && n + 1 < sizeof metric_format; ++p) {
      metric_format[n++] = *p;
      if (p[0] == '2' && p[1] == '.' && p[2] == '4' && p[3] == 'f' && p > format && p[-1] == '%') {
        metric_format[n++] = '.';
        metric_format[n++] = '3';
        metric_format[n++] = 'f';
        p += 3;
      }
    }
    metric_format[n] = 0;
    used = metric_format;
  }
  format_string_n(sink.lines[sink.count++], template_line_size, used, args...);
}

inline int16_t finish(line_sink& sink) { return sink.overflow ? int16_t(-1) : sink.count; }

inline int16_t sign_of(int32_t v) { return int16_t(v < 0 ? -1 : v > 0 ? 1 : 0); }

inline window_rec* tab_window() { return &conversational_tabs[0]->window; }

inline void clear_picture_area() {
  set_colour(23);
  clear_area(412, 37, 612, 177);
  draw_frame(412, 37, 612, 177, 1);
}

// The part under the pocket and hole pictures, in colour 7.
inline void draw_plate() {
  set_colour(7);
  draw_frame(442, 52, 592, 142, 1);
  draw_line(432, 72, 442, 52);
  draw_line(432, 72, 432, 162);
  draw_line(432, 162, 442, 142);
  draw_line(432, 162, 582, 162);
  draw_line(582, 162, 592, 142);
}

inline bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

// The hint of a template's preview: the tab navigation on the conversational
// page, elsewhere the hint that activates the tabs.
inline void template_preview_hint() {
  hide_conv_message();
  if (on_page())
    show_tab_navigation_hint();
  else
    show_activate_tabs_hint();
}

}  // namespace template_kit
