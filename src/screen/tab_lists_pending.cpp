// Stand-in bodies until the real code is built.
#include "screen/tab_lists.h"

// PENDING: create_tab_list as documented.
void create_tab_list(tab_list_rec*, const char* const*, int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: handle_tab_list_key as documented.
void handle_tab_list_key(tab_list_rec*, int16_t) { }
// PENDING: draw_tab_list as documented.
void draw_tab_list(tab_list_rec*) { }
// PENDING: clear_tab_list_area as documented.
void clear_tab_list_area(tab_list_rec*) { }
// PENDING: draw_tab_list_scroll_bar as documented.
void draw_tab_list_scroll_bar(tab_list_rec*, int16_t, int16_t, int16_t, int32_t, int32_t, int32_t) { }
// PENDING: select_tab_list_page as documented.
void select_tab_list_page(tab_list_rec*, int16_t, int16_t, int16_t) { }
// PENDING: select_tab as documented.
int16_t select_tab(tab_list_rec*, int16_t, int16_t) { return {}; }
// PENDING: focus_tab as documented.
void focus_tab(tab_list_rec*, int16_t) { }
// PENDING: draw_tab_strip as documented.
void draw_tab_strip(tab_list_rec*) { }
// PENDING: draw_tab_outline as documented.
void draw_tab_outline(tab_list_rec*, int16_t, int16_t) { }
// PENDING: draw_tab_title as documented.
void draw_tab_title(const tab_entry_rec*, int16_t) { }
// PENDING: draw_tab_underline as documented.
void draw_tab_underline(tab_list_rec*) { }
// PENDING: handle_tab_strip_key as documented.
int16_t handle_tab_strip_key(tab_list_rec*, int16_t) { return {}; }
// PENDING: is_tab_present as documented.
int16_t is_tab_present(const tab_list_rec*, int16_t) { return {}; }
// PENDING: has_nested_tab_list as documented.
int16_t has_nested_tab_list(const tab_list_rec*) { return {}; }
// PENDING: compute_tab_overlap as documented.
int16_t compute_tab_overlap(int16_t, int16_t, const char* const*) { return {}; }
int32_t tab_list_last_tab;
int32_t tab_list_last_sub_tab;
