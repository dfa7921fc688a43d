// Maintenance reminders: twenty jobs, each with a default interval (settings
// 167-186) counted in power-on hours, motion-time hours or tool changes. The
// operator starts or stops a job's monitoring and moves its due point; the
// supervision's hourly check shows "MAINTENANCE DUE" once a monitored job is
// reached. CNC thread; owns the due points (bbu::maintenance_due).
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

inline constexpr int16_t maintenance_job_count = 20;
inline constexpr int32_t maintenance_ticks_per_hour = 180000;

inline int32_t* const maintenance_due = bbu_array<int32_t>(bbu::maintenance_due);  // [30], -1 not monitored

// Counter of each job: 1 power-on hours, 2 motion-time hours, 3 tool changes.
inline constexpr int32_t maintenance_kinds[maintenance_job_count] = {1, 1, 1, 1, 1, 2, 1, 2, 1, 1,
                                                                     2, 2, 2, 3, 1, 1, 2, 2, 3, 3};

struct maintenance_page_rec {
  int32_t due[30];       // copied from maintenance_due on every pass
  int32_t interval[30];  // settings 167-196; kept in 32 bits, the settings accept up to 99999
  int16_t selected;      // highlighted job, -1 none
  int16_t built;         // -1 once the first selection was made
  int16_t pending_key;
};

extern maintenance_page_rec maintenance_page;
extern int16_t maintenance_status;  // 1 started, 2 stopped, 3 blank, 0 nothing to draw

int32_t maintenance_counter(int16_t job);  // hours or tool changes now, by the job's kind
void check_maintenance_due();              // "MAINTENANCE DUE" when a monitored job is reached
void select_first_maintenance_item();      // KHOME on the page record
void load_maintenance_items(maintenance_page_rec* rec);
void select_initial_maintenance_item(maintenance_page_rec* rec);
int16_t store_maintenance_key(int16_t key, maintenance_page_rec* rec);  // 0 while a key is pending
void handle_maintenance_key(maintenance_page_rec* rec);
int16_t filter_maintenance_key(int16_t key);

struct screen_window_rec;
struct window_rec;
struct popup_items_rec;
extern maintenance_page_rec maintenance_page_shown;  // the record as last drawn
extern int16_t maintenance_popup_state;  // 0 none, 1 open requested, 2 open
extern int16_t maintenance_full_redraw;  // -1: draw the page in full at the next pass

void draw_maintenance_page(screen_window_rec* rec);
// The jobs of rec in win: names, time or tool changes left, units; the selected one highlighted.
void refresh_maintenance_list(window_rec* win, maintenance_page_rec* rec);
void set_maintenance_colours(window_rec* win, int16_t highlight);
void draw_maintenance_hint(window_rec* win);
void draw_maintenance_items(window_rec* win, maintenance_page_rec* rec);
void draw_maintenance_status(window_rec* win);
void fill_maintenance_help(popup_items_rec* area);
int16_t set_maintenance_popup_key(int16_t key);  // the chosen help item's key becomes the pending key; 0

void reset_maintenance_page_words();
