// Stand-in bodies until the real code is built.
#include "screen/input_fields.h"

// PENDING: draw_toggle_widget as documented.
void draw_toggle_widget(toggle_widget_rec*, int16_t, int16_t) { }
// PENDING: draw_input_field_widget as documented.
void draw_input_field_widget(input_field_rec*, int16_t) { }
// PENDING: store_input_line_in_widget as documented.
void store_input_line_in_widget(input_field_rec*) { }
// PENDING: reset_input_widget as documented.
void reset_input_widget(input_field_rec*) { }
// PENDING: reset_widget_value as documented.
void reset_widget_value(toggle_widget_rec*) { }
// PENDING: set_rect as documented.
void set_rect(int16_t*, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_nested_frames as documented.
void draw_nested_frames(const int16_t*, int16_t, int16_t) { }
// PENDING: set_rect_32 as documented.
void set_rect_32(int32_t*, int32_t, int32_t, int32_t, int32_t) { }
// PENDING: put_text_at_pixel_cell as documented.
void put_text_at_pixel_cell(int16_t, int16_t, const char*) { }
// PENDING: draw_bevel as documented.
void draw_bevel(const int16_t*, int16_t, int16_t) { }
// PENDING: draw_triangle_or_erase as documented.
void draw_triangle_or_erase(const int16_t*, int16_t) { }
