// The lathe's alarm-history title window: a title window that writes
// "ALARM HISTORY" when the history or the active alarms change. Nothing in
// the control opens it; it is kept for a page that frames the history
// under its own title. CNC thread.
#pragma once
#include <cstdint>

struct screen_window_rec;

// Redraws on the first draw (window colour 243), when forced, or when the
// 4-byte state (history index and alarm count) changed since the last draw.
void draw_alarm_history_title(screen_window_rec* rec);
// The hooks run before the title window and before the next title window draws (empty).
void before_alarm_history_title();
void before_next_title_window();

// Puts this area's RAM words back to their values at program start.
void reset_alarm_history_title_words();
