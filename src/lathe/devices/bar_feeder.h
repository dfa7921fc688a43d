// The bar feeders of the lathe (G105, the short and the servo bar feeder):
// what other areas call of them. CNC thread.
#pragma once
#include <cstdint>

struct window_rec;

// Events of track_cutoff_subprogram.
inline constexpr int16_t cutoff_subprogram_reset = 0;
inline constexpr int16_t cutoff_subprogram_call = 1;    // a subprogram call has raised the nesting level
inline constexpr int16_t cutoff_subprogram_return = 2;  // a subprogram return has restored the caller

// Follows the cutoff subprogram a G105 may call: on its call the G105's
// step is set aside, on the return from it the G105 goes on.
void track_cutoff_subprogram(int16_t event);

// The bar feeder's macro variables #3100-#3113 as float: the value of a
// number, 0 outside the range; the store of one (from_transfer 1 for a
// received variable file), non-zero when stored.
// Placeholders until the bar feeder's variable cells land (the issue "Bar feeders I: G105 control, servo bar
// feeder sequences and the short bar feeder"): the values are kept in RAM cells of their own
// (device_variables_pending.cpp).
float get_bar_feeder_variable(int32_t number);
int16_t set_bar_feeder_variable(int32_t number, float value, int16_t from_transfer);
// Puts the placeholder cells back to 0 at program start.
void reset_device_variable_words();
// Placeholder until its issue lands: the G105 bar feed command (the issue "Bar feeders I: G105 control, servo bar feeder sequences and the
// short bar feeder"), dispatch_services_pending.cpp. Its result is the dispatcher's result.
int16_t start_bar_feed_g105();

// The bar feeder's side of its page (bar_feeder_page_pending.cpp).
// Placeholders until the bar feeder's page lands (the issue "Bar feeders I: G105 control, servo bar feeder
// sequences and the short bar feeder"): non-zero when a shown value changed since the last poll; the page
// drawing of kind 4 (servo bar feeder) or 5 into the framed window; the page's input routine for a kept key;
// the capture of the typed value on WRITE.
int16_t poll_bar_feeder_page();
void draw_bar_feeder_values(window_rec* win, int16_t kind);
void handle_bar_feeder_input(int16_t key);
void capture_bar_feeder_values();
