// Stand-ins for the network settings tab until it is built.
#include "transfer/network_settings.h"

// PENDING: draw the 16 network rows from the file board's settings, the current one highlighted.
void draw_network_settings_tab(window_rec*, const char*, const int16_t*, int16_t) {}
// PENDING: edit the current network row; return the keys the tab does not use.
int16_t handle_network_settings_key(int16_t key) { return key; }
// PENDING: ask the file board for the network settings again.
void set_network_tab_refresh(int16_t) {}
// PENDING: the label of a network row as the tab draws it.
const char* get_network_row_label(int16_t) { return ""; }
// PENDING: the tab's hint for the current row.
const char* get_network_hint() { return ""; }
// PENDING: the tab's hint for the current row's value.
const char* get_network_value_hint() { return ""; }
