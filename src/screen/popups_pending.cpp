// Stand-in bodies until the real code is built.
#include "screen/popups.h"

// PENDING: open_popup as documented.
void open_popup(popup_fill_fn, popup_select_fn, int16_t, int16_t) { }
// PENDING: handle_popup_key as documented.
int16_t handle_popup_key(int16_t) { return {}; }
// PENDING: close_popup as documented.
void close_popup(int16_t, int16_t) { }
// PENDING: close_all_popups as documented.
void close_all_popups(int16_t) { }
// PENDING: redraw_popups as documented.
void redraw_popups() { }
// PENDING: get_popup_depth as documented.
int16_t get_popup_depth() { return {}; }
// PENDING: get_popup_items as documented.
popup_items_rec* get_popup_items() { return nullptr; }
// PENDING: set_popup_notify as documented.
void set_popup_notify(popup_notify_fn) { }
// PENDING: set_popup_colours as documented.
void set_popup_colours(int32_t, int32_t) { }
// PENDING: draw_top_popup as documented.
void draw_top_popup(int16_t) { }
// PENDING: init_progress_bar as documented.
void init_progress_bar(progress_bar_rec*, int16_t, int16_t, int16_t, const char*, int32_t, int32_t) { }
// PENDING: draw_progress_bar as documented.
void draw_progress_bar(int16_t, progress_bar_rec*, int32_t) { }
// PENDING: draw_servo_plot_page as documented.
void draw_servo_plot_page(screen_window_rec*) { }
// PENDING: servo_plot_page_key as documented.
int16_t servo_plot_page_key(int16_t) { return {}; }
// PENDING: draw_servo_tool_help as documented.
void draw_servo_tool_help(screen_window_rec*) { }
popup_menu_rec popup_stack[popup_max_depth + 1];
int16_t popup_depth;
window_rec progress_window;
int16_t progress_last_column;
int16_t servo_plot_state = 1;
int16_t servo_plot_redraw_request;
int16_t servo_plot_pending_key;
int16_t servo_help_pending = -1;
