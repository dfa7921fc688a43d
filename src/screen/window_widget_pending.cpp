// Stand-in bodies until the real code is built.
#include "screen/window_widget.h"

// PENDING: create_window as documented.
window_rec* create_window(window_rec*, const char*, uint32_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return nullptr; }
// PENDING: set_window_rect as documented.
void set_window_rect(window_rec*, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: move_window as documented.
void move_window(window_rec*, int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_window as documented.
void draw_window(window_rec*, int16_t) { }
// PENDING: draw_window_frame as documented.
void draw_window_frame(window_rec*) { }
// PENDING: draw_window_plain_boxes as documented.
void draw_window_plain_boxes(window_rec*) { }
// PENDING: draw_window_title as documented.
void draw_window_title(window_rec*, const char*) { }
// PENDING: set_window_title as documented.
void set_window_title(window_rec*, const char*, int16_t) { }
// PENDING: set_window_colour as documented.
int16_t set_window_colour(window_rec*, int16_t) { return {}; }
// PENDING: set_window_background as documented.
int32_t set_window_background(window_rec*, int32_t) { return {}; }
// PENDING: set_window_opaque_text as documented.
int32_t set_window_opaque_text(window_rec*, int32_t) { return {}; }
// PENDING: set_window_highlight as documented.
void set_window_highlight(window_rec*, int16_t, int32_t) { }
// PENDING: draw_window_text as documented.
void draw_window_text(window_rec*, int16_t, int16_t, const char*, int16_t) { }
// PENDING: draw_window_field_text as documented.
void draw_window_field_text(window_rec*, int16_t, int16_t, const char*, int16_t, int16_t) { }
// PENDING: draw_window_centred_text as documented.
void draw_window_centred_text(window_rec*, int16_t, const char*, const font_query_rec*) { }
// PENDING: draw_window_centred_text_in_colour as documented.
void draw_window_centred_text_in_colour(window_rec*, int16_t, const char*, const font_query_rec*) { }
// PENDING: draw_window_wrapped_text as documented.
int16_t draw_window_wrapped_text(window_rec*, int16_t, int16_t, int16_t, int16_t, const char*, int16_t) { return {}; }
// PENDING: clear_window_cells as documented.
void clear_window_cells(window_rec*, int16_t, int16_t, int16_t) { }
// PENDING: draw_window_box as documented.
void draw_window_box(window_rec*, int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_window_line as documented.
void draw_window_line(window_rec*, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: set_window_pixel as documented.
void set_window_pixel(window_rec*, int16_t, int16_t) { }
// PENDING: draw_window_bitmap as documented.
void draw_window_bitmap(window_rec*, const uint8_t*, int16_t, int16_t) { }
// PENDING: draw_window_image as documented.
void draw_window_image(window_rec*, const uint8_t*, size_t, int16_t, int16_t, int16_t) { }
// PENDING: set_window_scroll_range as documented.
void set_window_scroll_range(window_rec*, int32_t, int32_t, int16_t, int16_t) { }
// PENDING: set_window_scroll_position as documented.
void set_window_scroll_position(window_rec*, int16_t, int32_t, int16_t) { }
// PENDING: draw_window_scroll_bars as documented.
void draw_window_scroll_bars(window_rec*) { }
// PENDING: draw_scroll_bar as documented.
void draw_scroll_bar(const scroll_bar_rec*, int16_t) { }
// PENDING: draw_scroll_arrow as documented.
void draw_scroll_arrow(int16_t, int16_t, int16_t) { }
// PENDING: draw_box as documented.
void draw_box(int16_t, int16_t, int16_t, int16_t, int16_t) { }
