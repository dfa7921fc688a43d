// The REAL-TIME CLOCK page (page 12 on the COMMANDS display): the control's
// date and time in large letters, set from the input line while the
// emergency stop is engaged. The clock, its texts and the parsing of a typed
// date or time belong to the clock chip (emulator/clock_chip.h,
// emulator/date_time.h). Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "emulator/date_time.h"

struct screen_window_rec;
struct window_rec;
struct popup_items_rec;

inline constexpr int16_t PAGE_CLOCK = 12;

// The two texts as last formatted, compared with their copy at the last drawing.
struct clock_texts_rec {
  char date[20];  // "MM-DD-YYYY"
  char time[20];  // "HH:MM:SS"
};

// --- page state ---
extern clock_texts_rec clock_texts;        // snapshot
extern clock_texts_rec clock_texts_shown;  // as last drawn
extern int32_t clock_next_snapshot_tick;   // tick of the next snapshot
extern int16_t clock_date_changed;         // per pass
extern int16_t clock_time_changed;
extern int16_t clock_full_redraw;
extern int16_t clock_pending_key;

void draw_clock_page(screen_window_rec* rec);
int16_t filter_clock_key(int16_t key);  // 0 when used
// Formats the date and time once the snapshot tick has come (then 25 ticks on);
// a text that differs from the drawn one sets its changed flag.
void snapshot_clock_texts();
void draw_clock_texts(window_rec* win);
void fill_clock_help(popup_items_rec* area);
int16_t set_clock_popup_key(int16_t key);  // the chosen item's key becomes the pending key; 0

// Puts this area's RAM words back to their values at program start.
void reset_clock_page_words();
