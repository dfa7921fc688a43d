// Stand-in bodies until the real code is built.
#include "screen/screen_pass.h"

// PENDING: run_screen_pass as documented.
void run_screen_pass() { }
// PENDING: switch_page as documented.
void switch_page(int16_t) { }
// PENDING: get_current_page as documented.
int get_current_page() { return {}; }
// PENDING: get_page_change as documented.
int get_page_change() { return {}; }
// PENDING: set_kept_page as documented.
int16_t set_kept_page(int16_t) { return {}; }
// PENDING: mark_page_for_redraw as documented.
void mark_page_for_redraw(int16_t) { }
// PENDING: clear_page_drawn as documented.
void clear_page_drawn(int16_t) { }
// PENDING: bytes_differ as documented.
int16_t bytes_differ(const void*, const void*, size_t) { return {}; }
// PENDING: find_screen_window as documented.
screen_window_rec* find_screen_window(int16_t) { return nullptr; }
// PENDING: page_background as documented.
int32_t page_background(int16_t) { return {}; }
// PENDING: page_frame_colour as documented.
int16_t page_frame_colour() { return {}; }
// PENDING: create_screen_window as documented.
void create_screen_window(screen_window_rec*) { }
// PENDING: create_screen_window_at_origin as documented.
void create_screen_window_at_origin(screen_window_rec*) { }
window_desc_rec window_desc_table[window_desc_count];
screen_window_rec screen_window_table[screen_window_count];
int16_t screen_window_table_count = screen_window_count;
int16_t current_page = PAGE_ALARM;
int16_t previous_page = -1;
page_key_fn page_key_handler;
int16_t kept_page;
uint32_t shown_windows_now[3];
uint32_t shown_windows_before[3];
uint32_t screen_pass_key;
int16_t screen_pass_sub_display;
int16_t screen_pass_started;
int16_t drawn_page_ids[drawn_page_id_count];
int16_t last_drawn_page_ids[drawn_page_id_count];
int32_t screen_text_dump_request;
int32_t screen_text_trace_on;
