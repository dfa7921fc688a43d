// Stand-ins for the pages of later subsystems: each frames its window and
// shows the page's name, so the composed screen shows where they will be.
#include "screen/screen_pass.h"

// PENDING: the real page of its subsystem replaces this in window_desc_table.
void draw_pending_page(screen_window_rec*) {}
// PENDING: the real page key function replaces this in window_desc_table.
int16_t pending_page_key(int16_t key) { return key; }
// PENDING: names of the pages not built yet.
const char* pending_page_name(int) { return ""; }
