// Stand-in bodies until the real code is built.
#include "screen/status_bar.h"

// PENDING: show_message as documented.
void show_message(const char*, int16_t) { }
// PENDING: set_unclamp_indicator as documented.
void set_unclamp_indicator(int16_t) { }
// PENDING: init_status_window as documented.
void init_status_window(screen_window_rec*) { }
// PENDING: draw_status_bar as documented.
void draw_status_bar(screen_window_rec*) { }
// PENDING: update_status_snapshot as documented.
void update_status_snapshot() { }
// PENDING: draw_status_fields as documented.
void draw_status_fields(screen_window_rec*) { }
// PENDING: draw_mirror_field as documented.
void draw_mirror_field(screen_window_rec*) { }
// PENDING: draw_alarm_line as documented.
void draw_alarm_line(screen_window_rec*) { }
// PENDING: build_jog_field as documented.
int16_t build_jog_field(char*, int16_t*) { return {}; }
char message_line_text[message_line_size];
int16_t message_changed;
int16_t status_dirty;
screen_window_rec* message_window;
status_snapshot_rec status_snapshot;
