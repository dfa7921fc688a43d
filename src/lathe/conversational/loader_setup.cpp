// The frame of the parts loader's set-up screens: the content callback's
// pass every screen runs (the return to conversational jog one second after
// a hand-off came to rest, the entry that reloads every field and focuses
// the first, the cursor keys along the slots' links, WRITE through the
// screen's check, F4 ignored, the hint line), the checks' message path, the
// transfer between field values and the loader set-up macro variables, the
// picture frame and the key legend of the screens with function keys.
// LATHE; CNC thread, inside the display task's pass of page 32. The values
// live in the battery-backed common macro variables; nothing here is kept.
#include "lathe/conversational/loader_setup.h"

#include <cmath>
#include <cstring>

#include "conversational/conversational.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

char tempstr[tempstr_size];
int32_t loader_picture_work_type;

namespace {

constexpr int16_t COLOUR_FRAME = 23;
constexpr int16_t COLOUR_LEGEND_TEXT = 192;
constexpr int32_t sent_delay_ticks = 50;  // one second at rest before conversational jog returns
// The picture area, below the top of the tab content area.
constexpr int16_t frame_x0 = 388, frame_x1 = 622;
constexpr int16_t frame_y0 = conv_tab_area_top + 16, frame_y1 = conv_tab_area_top + 156;
// The key legend in the top strip's window.
constexpr int16_t legend_x = 350, legend_y = 200, legend_row = 14, legend_width = 80, legend_erase_width = 225;
constexpr char legend_blank[80] = {};  // erases a legend line that does not apply

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// Step 1: one second after a hand-off came to rest, back to conversational
// jog (only RUN MODE hands off; the other screens' flag stays clear).
void run_sent_delay(const loader_screen_rec* s) {
  if (cycle_running || is_machine_busy() || !*s->sent_flag) return;
  const int32_t now = tick_count.load();
  if (*s->sent_tick == 0) *s->sent_tick = now;
  if (now > *s->sent_tick + sent_delay_ticks) {
    if (on_page()) return_to_conversational_jog();
    *s->sent_flag = 0;
  }
}

void draw_all_slots(const loader_screen_rec* s) {
  for (int16_t i = 0; i < s->slot_count; ++i)
    draw_loader_slot(&s->slots[i], &s->slots[i] == *s->current_slot ? int16_t(-1) : int16_t(0));
}

void show_focused_help(const loader_screen_rec* s, bool clear) {
  const conv_field_slot_rec* f = *s->current_slot;
  if (clear) show_hint_window();
  if (!on_page()) {
    show_activate_tabs_hint();
    return;
  }
  show_hint_text(f && f->help ? f->help : "", -1);
}

}  // namespace

void draw_loader_slot(const conv_field_slot_rec* slot, int16_t focused) {
  if (slot && slot->widget && slot->kind == SLOT_NUMBER)
    draw_input_field_widget(static_cast<input_field_rec*>(slot->widget), focused);
}

void run_loader_screen(const loader_screen_rec* s, int16_t first) {
  // A pass with no key draws nothing: the help line stands until a key may
  // have drawn over it.
  const bool key_seen = conversational_key != 0;
  // 1. the sent delay
  run_sent_delay(s);
  // 2. entry: every field reloaded, the focus on the first
  if (first) {
    if (on_page()) return_to_conversational_jog();
    s->load();
    s->set_up();
    s->draw_picture();
    draw_all_slots(s);
  }
  // 3. any key takes the last check's message away
  if (conversational_key) hide_conv_message();
  // 4. the keys
  conv_field_slot_rec* const old = *s->current_slot;
  conv_field_slot_rec* next = nullptr;
  switch (conversational_key) {
    case KLEFT: next = old->left; conversational_key = 0; break;
    case KRIGHT: next = old->right; conversational_key = 0; break;
    case KUP: next = old->up; conversational_key = 0; break;
    case KDOWN: next = old->down; conversational_key = 0; break;
    case KWRITE:
      if (input_line_length > 0) {
        if (s->check() == 0) {
          commit_field(old);
          if (s->after_commit) s->after_commit();
          s->store_focused();
          draw_loader_slot(old, -1);
          s->draw_picture();
        }
      } else {
        draw_loader_slot(old, -1);
      }
      clear_input_line();  // accepted or not
      conversational_key = 0;
      break;
    case KFUN1:
    case KFUN2:
    case KFUN3:
      if (s->function_key) {
        s->function_key(conversational_key);
        conversational_key = 0;
      }
      break;
    case KFUN4: conversational_key = 0; break;
    default: break;  // left to the page
  }
  // 5. the focus moves
  if (next) {
    draw_loader_slot(old, 0);
    *s->current_slot = next;
    draw_loader_slot(next, -1);
    s->draw_picture();
  }
  // 6. the focused field's help with the exit legend
  if (first || key_seen) show_focused_help(s, first || next);
}

int32_t load_loader_value(float variable, loader_value_kind kind) {
  float scaled = variable;
  switch (kind) {
    case LOADER_LENGTH: scaled = variable * (metric() ? 1000.0f : 10000.0f); break;
    case LOADER_DWELL: scaled = variable / 1000.0f; break;
    case LOADER_COUNT: break;
  }
  // Sound form: a variable a program set beyond the field's range loads
  // saturated instead of through an undefined conversion.
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0f) return INT32_MAX;
  if (scaled <= -2147483648.0f) return INT32_MIN;
  return int32_t(scaled);  // toward zero
}

float store_loader_value(int32_t value, loader_value_kind kind) {
  switch (kind) {
    case LOADER_LENGTH: return float(value) / (metric() ? 1000.0f : 10000.0f);
    case LOADER_DWELL: return float(value) * 1000.0f;
    case LOADER_COUNT: break;
  }
  return float(value);
}

float* loader_variable(int16_t number) {
  if (number >= 100 && number <= 199) return &macro_common_vars[number - 100];
  if (number >= 500 && number <= 699) return &macro_common_vars[number - 400];
  return nullptr;
}

int16_t refuse_loader_input(const char* text) {
  const int16_t colour = get_colour();
  format_string(tempstr, "%s", text);
  show_conv_message(tempstr, 0);
  set_colour(colour);
  return -1;
}

void draw_loader_picture_frame() {
  set_colour(COLOUR_FRAME);
  clear_area(frame_x0, frame_y0, frame_x1, frame_y1);
  draw_frame(frame_x0, frame_y0, frame_x1, frame_y1, 1);
}

void draw_loader_key_legend(const int16_t* applies, const int16_t* texts) {
  window_rec* w = &conversational_tabs[0]->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_LEGEND_TEXT);
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t y = int16_t(legend_y + legend_row * i);
    if (applies[i])
      draw_window_field_text(w, legend_x, y, get_setup_page_text(texts[i]), legend_width, 0);
    else
      draw_window_field_text(w, legend_x, y, legend_blank, legend_erase_width, 0);
  }
}

void reset_loader_setup_words() {
  std::memset(tempstr, 0, sizeof tempstr);
  loader_picture_work_type = 0;
}
