// Stand-ins for the pages of subsystems not built yet: each frames its
// window as a page does and shows the page's name, so the composed screen
// shows where every page will be. Runs on the CNC thread.
#include "config.h"
#include "screen/screen_pass.h"

namespace {

const char* const pending_page_names[window_desc_count] = {
    "ALARM / ACTIVE CODES",  // 0
    "CURRENT TOOL",  // 1
    "CURRENT TOOL",  // 2
    "MESSAGES",  // 3
    "",  // 4 settled: no screen window uses the alarm pane
    "ALARMS",  // 5
    "POSITIONS (JOG)",  // 6
    "",  // 7 built: the tool-management pane (MILL), the tailstock settings window (LATHE)
    "ADVANCED TOOL MANAGEMENT",  // 8
    "CLIPBOARD",  // 9
    "REAL-TIME CLOCK",  // 10
    "CURRENT COMMANDS",  // 11
    "COOLANT",  // 12
    "PROGRAM",  // 13
    "DEBUG HELP",  // 14
    "DEBUG WINDOW 1",  // 15
    "DEBUG RAW DATA",  // 16
    "SERVO HISTORY",  // 17
    "DEBUG WINDOW 2",  // 18
    "STATUS",  // 19
    "EDITOR",  // 20
    "BACKGROUND EDITOR",  // 21
    "EDITOR HELP",  // 22
    "",  // 23 built: the GRAPHICS page
    "",  // 24 built: the HELP/CALC page
    "INPUT",  // 25
    "",  // 26 built: the conversational page
    "",  // 27 built: the device manager page
    "MACRO SYSTEM VARIABLES",  // 28
    "MAINTENANCE",  // 29
    "MESSAGES",  // 30
    "",  // 31 built: the minimum-oil set-up page (MILL), the bar feeder page (LATHE)
    "TITLE BAR",  // 32
    "",  // 33 built: the PALLET SCHEDULE TABLE page
    "PARAMETERS",  // 34
    "POCKET TOOL TABLE",  // 35
    "HEAVY AND LARGE TOOLS",  // 36
    "POSITIONS",  // 37
    "POSITIONS AND LOADS",  // 38
    "SERVO TOOL HELP",  // 39
    "SETTINGS",  // 40
    "MAIN SPINDLE",  // 41
    "SPINDLE AND FEED",  // 42
    "OPERATION TIMERS & SETUP",  // 43
    "TIMERS & COUNTERS",  // 44
    "TOOL CHANGER RECOVERY",  // 45
    "PALLET CHANGER RECOVERY",  // 46
    "TOOL LIFE",  // 47
    "TOOL LOAD",  // 48
    "TOOL AND WORK OFFSETS",  // 49
    "PROGRAM TOOL OFFSETS",  // 50
    "WORK ZERO OFFSET",  // 51
};

}  // namespace

// PENDING: the real page of its subsystem replaces this in window_desc_table.
void draw_pending_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0)
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  if (!rec->redraw) return;
  set_window_highlight(win, page_frame_colour(), page_background(rec->page_id));
  draw_window(win, -1);
  set_window_colour(win, 0);
  set_window_opaque_text(win, 0);
  draw_window_text(win, 6, 2, pending_page_name(int(rec->desc - window_desc_table)), 60);
  draw_window_text(win, 6, 18, "PENDING", 60);
}

// PENDING: the real page key function replaces this in window_desc_table.
int16_t pending_page_key(int16_t key) { return key; }

// PENDING: names of the pages not built yet.
const char* pending_page_name(int desc_index) {
  return desc_index >= 0 && desc_index < window_desc_count ? pending_page_names[desc_index] : "";
}
