// Input-field widgets of the conversational screens: a two-state toggle
// shown as one of two bitmaps inside a triple frame, and a labelled input
// field that shows a number with its unit or a choice from a list and takes
// a new number from the operator's input line. The screens create and fill
// the records; this area draws them, stores typed values and resets them.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "screen/screen_pass.h"  // page numbers

struct toggle_widget_rec {
  int16_t x0, y0, x1, y1;      // rectangle, pixels (set_rect)
  const uint8_t* on_bitmap;    // "BM" bitmaps for draw_bitmap
  const uint8_t* off_bitmap;
  int32_t value_link;          // cleared by reset_widget_value
  int16_t last_highlight;      // state drawn last
  int32_t* value;              // the value shown
  int32_t last_value;
};

inline constexpr int input_field_choice_count = 22;
inline constexpr int input_field_choice_size = 30;

struct input_field_rec {
  const char* label;                  // dual text
  int16_t col0, row0, col1, row1;     // text-cell rectangle (set_rect)
  int16_t rect2[4];                   // used by the screens
  int16_t state;                      // used by the screens; cleared by reset_input_widget
  void* value;                        // int32_t (number kinds) or int16_t index (choice kinds)
  int16_t choice_count;               // taken as at least 1
  char choices[input_field_choice_count][input_field_choice_size];
  int32_t old_value;                  // before the last store_input_line_in_widget
  int32_t state32;                    // cleared by reset_input_widget
  int32_t kind;                       // INPUT_KIND_* (unit and decimals)
  int16_t greyed;                     // non-zero: lines in colour byte 100
};

inline constexpr int32_t INPUT_KIND_SECONDS = 6;  // 0.0001 s, shown with four decimals and "sec"
inline constexpr int32_t INPUT_KIND_CHOICE = 7;
inline constexpr int32_t INPUT_KIND_CHOICE_ARROWS = 8;

// Draws the toggle when forced or when value or highlight changed since the last drawing.
void draw_toggle_widget(toggle_widget_rec* widget, int16_t highlighted, int16_t force);
void draw_input_field_widget(input_field_rec* field, int16_t focused);
// Parses the input line into the field's value; "INVALID NUMBER" and no change on a parse error.
void store_input_line_in_widget(input_field_rec* field);
void reset_input_widget(input_field_rec* field);
void reset_widget_value(toggle_widget_rec* widget);
void set_rect(int16_t* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void draw_nested_frames(const int16_t* rect, int16_t style, int16_t count);

// Beside them, with no caller in the system.
void set_rect_32(int32_t* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void put_text_at_pixel_cell(int16_t x, int16_t y, const char* text);  // at the cell holding pixel (x, y)
void draw_bevel(const int16_t* rect, int16_t depth, int16_t pressed);
void draw_triangle_or_erase(const int16_t* rect, int16_t on);
