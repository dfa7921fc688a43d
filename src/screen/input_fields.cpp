// Input-field widgets of the conversational screens: the two-state toggle
// and the labelled input field (number with unit, or a choice from a list),
// drawn in 8 x 14 text cells, and the store of a typed number. Runs on the
// CNC thread.
#include "screen/input_fields.h"

#include <cstdint>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/parameters.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/widget_support.h"

namespace {

constexpr int16_t highlight_attribute = 71;  // frames of a highlighted toggle
constexpr uint8_t greyed_colour = 100;
constexpr uint8_t focused_colour = 7;
// The LATHE's screen texts end before the MILL's unit texts; it keeps them lower.
constexpr int16_t SCREEN_INCH = is_mill ? 423 : 17, SCREEN_MM = is_mill ? 424 : 18;
// " deg" is label 30 in both configurations' tables; the LATHE's screen
// texts hold other texts where the MILL's hold it.
constexpr int16_t LABEL_DEGREES = 30;

struct kind_rec {
  int16_t unit_text;   // screen text number, or 0
  int16_t label_text;  // else a label text number, or 0 for the literal below
  const char* literal;
  int16_t decimals;
};
// Kinds 0..6 of the number fields; kinds above 8 show degrees without decimals.
constexpr kind_rec number_kinds[7] = {
    {0, 0, "  ", 3}, {SCREEN_INCH, 0, nullptr, 4}, {SCREEN_INCH, 0, nullptr, 5}, {0, LABEL_DEGREES, nullptr, 3},
    {SCREEN_MM, 0, nullptr, 3}, {0, 0, "   ", 0}, {0, 0, "sec", 4},
};

bool is_choice(int32_t kind) { return kind == INPUT_KIND_CHOICE || kind == INPUT_KIND_CHOICE_ARROWS; }

kind_rec kind_of(int32_t kind) {
  if (kind >= 0 && kind <= 6) return number_kinds[kind];
  return {0, LABEL_DEGREES, nullptr, 0};
}

int32_t read_value(const input_field_rec* f) {
  if (!f->value) return 0;
  return is_choice(f->kind) ? *static_cast<const int16_t*>(f->value) : *static_cast<const int32_t*>(f->value);
}

// An arrow mark: a triangle outline from its tip to a vertical base, partly
// filled by four short vertical lines next to the base.
void draw_arrow(int16_t tip_x, int16_t base_x, int16_t m) {
  draw_line(tip_x, m, base_x, int16_t(m - 7));
  draw_line(base_x, int16_t(m - 7), base_x, int16_t(m + 7));
  draw_line(base_x, int16_t(m + 7), tip_x, m);
  const int16_t dir = base_x > tip_x ? -1 : 1;  // from the base towards the tip
  for (int16_t k = 1; k <= 4; ++k) {
    int16_t x = int16_t(base_x + dir * k);
    int16_t half = int16_t(7 - k - 1);
    draw_line(x, int16_t(m - half), x, int16_t(m + half));
  }
}

}  // namespace

void set_rect(int16_t* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = x1;
  rect[3] = y1;
}

void set_rect_32(int32_t* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = x1;
  rect[3] = y1;
}

void draw_nested_frames(const int16_t* rect, int16_t style, int16_t count) {
  for (int16_t i = 0; i < count; ++i)
    draw_frame(int16_t(rect[0] + i), int16_t(rect[1] + i), int16_t(rect[2] - i), int16_t(rect[3] - i), style);
}

void draw_toggle_widget(toggle_widget_rec* widget, int16_t highlighted, int16_t force) {
  int32_t value = widget->value ? *widget->value : 0;
  if (!force && value == widget->last_value && highlighted == widget->last_highlight) return;
  widget->last_value = value;
  widget->last_highlight = highlighted;
  draw_bitmap(widget->x0, widget->y0, value ? widget->on_bitmap : widget->off_bitmap);
  int16_t rect[4] = {widget->x0, widget->y0, widget->x1, widget->y1};
  if (highlighted) {
    int16_t attribute = get_colour();
    set_colour(highlight_attribute);
    draw_nested_frames(rect, 1, 3);
    set_colour(attribute);
  } else {
    draw_nested_frames(rect, 1, 3);
  }
}

void draw_input_field_widget(input_field_rec* field, int16_t focused) {
  const int16_t c0 = field->col0, r0 = field->row0, c1 = field->col1, r1 = field->row1;
  // 1. colours
  set_background(uint8_t(current_page == PAGE_CONVERSATIONAL ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  const uint8_t line_colour = field->greyed ? greyed_colour : 0;
  set_foreground(line_colour);
  // 2. the frame, with a gap in its top edge for the label
  const int16_t label_cells = int16_t(field->label ? get_text_cells(field->label) : 0);
  const int16_t left = int16_t(8 * c0 - 1), right = int16_t(8 * c1 + 8);
  const int16_t top = int16_t(14 * r0), bottom = int16_t(14 * r1 + 10);
  draw_line(int16_t(8 * c0 + 4), top, left, top);
  draw_line(left, top, left, bottom);
  draw_line(left, bottom, right, bottom);
  draw_line(right, bottom, right, top);
  draw_line(right, top, int16_t(8 * (c0 + label_cells) + 12), top);
  // 3. the label
  if (field->label) {
    goto_text_cell(int16_t(c0 + 2), r0);
    put_text(field->label);
  }
  if (is_choice(field->kind)) {
    // 4. a choice: the index is brought into the list for drawing only
    int16_t count = field->choice_count < 1 ? 1 : field->choice_count;
    if (count > input_field_choice_count) count = input_field_choice_count;
    int32_t index = read_value(field);
    if (index < 0) index = count - 1;
    else if (index > count - 1) index = 0;
    goto_text_cell(int16_t(c0 + 1), r1);
    print_text_padded(" ", int16_t(c1 - c0));
    char choice[input_field_choice_size + 1];
    std::memcpy(choice, field->choices[index], input_field_choice_size);
    choice[input_field_choice_size] = 0;
    const int16_t w = int16_t(get_text_cells(choice));
    if (focused) set_foreground(focused_colour);
    goto_text_cell(int16_t(c1 - 2 - (c1 - c0) / 2 - (w / 2) / 2), r1);
    put_text(choice);
    if (field->kind == INPUT_KIND_CHOICE_ARROWS) {
      const int16_t m = int16_t(7 * r0 + 7 * r1 + 5);
      draw_arrow(int16_t(8 * c0 + 2), int16_t(8 * c0 + 9), m);
      draw_arrow(int16_t(8 * c1 + 6), int16_t(8 * c1 - 1), m);
    }
    set_foreground(line_colour);
    return;
  }
  // 5. a number with its unit
  const kind_rec k = kind_of(field->kind);
  char text[64];
  format_scaled_int(read_value(field), text, k.decimals);
  append_string_bounded(text,
                        k.unit_text    ? get_screen_text(k.unit_text)
                        : k.label_text ? get_label_text(k.label_text)
                                       : k.literal,
                        20);
  if (focused) set_foreground(focused_colour);
  goto_text_cell(int16_t(c1 - get_text_cells(text) + 1), r1);
  put_text(text);
  set_foreground(line_colour);
}

void store_input_line_in_widget(input_field_rec* field) {
  if (!field->value) return;
  field->old_value = read_value(field);
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  int32_t number = 0;
  int16_t code = 0;
  if (parse_address_value(input_line, 0, input_line_length, &number, metric ? 'A' : 'X', &code, 1) != 0) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    return;
  }
  // A number with a decimal point in inch goes to thousandths; a whole
  // number typed without one is stored as typed (1 stays 1).
  const bool whole = letter_class_table[uint8_t(code)] <= 8;
  if (!metric && !whole && (field->kind == 0 || field->kind == 3)) number /= 10;
  if (is_choice(field->kind)) {
    // Sound form: a choice field holds a 16-bit index; a number beyond it is
    // refused as a number it cannot hold, not cut to another index.
    if (number < INT16_MIN || number > INT16_MAX) {
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
      return;
    }
    *static_cast<int16_t*>(field->value) = int16_t(number);
  } else {
    *static_cast<int32_t*>(field->value) = number;
  }
}

void reset_input_widget(input_field_rec* field) {
  field->label = nullptr;
  field->value = nullptr;
  field->state = 0;
  field->state32 = 0;
}

void reset_widget_value(toggle_widget_rec* widget) { widget->value_link = 0; }

void put_text_at_pixel_cell(int16_t x, int16_t y, const char* text) {
  goto_text_cell(int16_t(x / 8), int16_t(y / 14));
  put_text(text);
}

void draw_bevel(const int16_t* rect, int16_t depth, int16_t pressed) {
  int16_t attribute = get_colour();
  set_colour(pressed ? highlight_attribute : 7);
  const int16_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  for (int16_t i = 0; i < depth; ++i) {
    draw_line(x0, int16_t(y0 + i), int16_t(x1 - i), int16_t(y0 + i));
    draw_line(int16_t(x0 + i), y0, int16_t(x0 + i), int16_t(y1 - i));
  }
  for (int16_t d = -1; d <= 1; ++d) draw_line(int16_t(x0 + d), y0, int16_t(x1 + d), y1);
  set_colour(attribute);
}

void draw_triangle_or_erase(const int16_t* rect, int16_t on) {
  const int16_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  if (on) {
    draw_line(x0, y0, x1, y1);
    draw_line(x1, y1, x0, y1);
    draw_line(x0, y1, x0, y0);
  } else {
    draw_and_toggle_line(x0, y0, x1, y0);
    draw_and_toggle_line(x1, y0, x1, y1);
    draw_and_toggle_line(x1, y1, x0, y1);
    draw_and_toggle_line(x0, y1, x0, y0);
  }
}
