// The NETWORK page of the settings as the SETTINGS page shows it: the
// network settings tab draws its 16 rows (900-915) in the page's content
// area and takes the keys while that page is current. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct window_rec;

// Draws the 16 rows with the row of `slot` highlighted, or the waiting text until the file board answers.
void draw_network_settings_tab(window_rec* win, const char* title, const int16_t* rows, int16_t slot);
// The key left to the settings page, 0 when the tab used it.
int16_t handle_network_settings_key(int16_t key);
void set_network_tab_refresh(int16_t flag);      // -1: fetch and draw the rows again
const char* get_network_row_label(int16_t row);  // row 900..915
const char* get_network_hint();
const char* get_network_value_hint();
