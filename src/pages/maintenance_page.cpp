// Maintenance jobs: due points in battery-backed memory, the page record the
// MAINTENANCE page and the debug windows draw from, and the keys that start,
// stop and move a job's due point.
#include "pages/maintenance_page.h"

#include <cstdio>
#include <cstring>

#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "config.h"
#include "executive/mode_words.h"
#include "screen/lang_texts.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Reminds the operator of service work by comparing running counters with stored due points. Keys
// enter through store_maintenance_key, which parks one in the page record; the next pass of
// draw_maintenance_page applies it, reloads the record and draws. The record is a working copy, so
// a due point must be changed in maintenance_due and comes back through load_maintenance_items.
// While the help popup is open it gets the keys, and a chosen item returns as a new pending key.
// The record as last drawn tells an idle pass whether to redraw.
maintenance_page_rec maintenance_page;
maintenance_page_rec maintenance_page_shown;
int16_t maintenance_status;
int16_t maintenance_popup_state;
int16_t maintenance_full_redraw;

namespace {

constexpr int16_t SETUP_MAINTENANCE_DUE = is_mill ? 319 : 359;
constexpr int16_t SETUP_JOB_NAMES = is_mill ? 291 : 331;
// The kind of a job, 1 to 3, is added to this base, which gives 311 to 313 on the mill. Text 310
// itself is the name of job 19, since 291 + 19 = 310.
constexpr int16_t SETUP_UNIT_NAMES = is_mill ? 310 : 350;
constexpr int16_t SETUP_STOPPED = is_mill ? 317 : 357;
constexpr int16_t SETUP_STARTED = is_mill ? 318 : 358;
constexpr int16_t HEADING_MAINTENANCE = 57;
constexpr int16_t KEY_HELP_DECREMENT = 31;
constexpr int16_t KEY_HELP_INCREMENT = 32;
constexpr int16_t HELP_LINE_DECREMENT = 5;
constexpr int16_t HELP_LINE_INCREMENT = 6;
constexpr int16_t PAGE_MAINTENANCE = 58;
constexpr int16_t first_job_y = 56;
constexpr int16_t job_step = 14;

// KDOWN and KHOME search up to the same bound, so on the debug display neither moves the selection
// past the ten listed jobs.
int16_t shown_jobs() { return current_display == DISPLAY_DEBUG_1 ? 10 : maintenance_job_count; }
// An interval of 0 takes a job off the list, and the up and down keys step over it.
bool active(const maintenance_page_rec* r, int16_t job) { return r->interval[job] != 0; }

}  // namespace

// Integer division gives whole hours: 359999 ticks are 1 hour, 360000 are 2. The job must be 0 to
// 19, because it indexes maintenance_kinds unchecked.
int32_t maintenance_counter(int16_t job) {
  switch (maintenance_kinds[job]) {
    case 1: return power_on_time / maintenance_ticks_per_hour;
    case 2: return motion_time / maintenance_ticks_per_hour;
    default: return tool_change_count;
  }
}

// One message is shown however many jobs are reached. A counter equal to the due point counts as
// reached, and the message comes again at each call until monitoring is stopped or the due point
// lies ahead of the counter.
void check_maintenance_due() {
  bool reached = false;
  for (int16_t job = 0; job < maintenance_job_count; ++job)
    if (maintenance_due[job] != -1 && maintenance_counter(job) >= maintenance_due[job]) reached = true;
  if (reached) show_message(get_setup_page_text(SETUP_MAINTENANCE_DUE), 0);
}

// The search runs once after a reset: built then stays -1, so later loads keep the operator's
// selection. With no active job, selected stays -1.
void select_initial_maintenance_item(maintenance_page_rec* r) {
  if (r->built) return;
  r->built = -1;
  r->selected = -1;
  for (int16_t job = 0; job < maintenance_job_count; ++job)
    if (active(r, job)) {
      r->selected = job;
      break;
    }
}

// Each call overwrites r->due, so a value written to the record alone is lost. The selection comes
// last because it looks at the intervals just read.
void load_maintenance_items(maintenance_page_rec* r) {
  // Sound form: the intervals are read in 32 bits, so one above 32767 never turns negative.
  for (int16_t i = 0; i < 30; ++i) {
    r->interval[i] = get_setting(int16_t(SETTING_FIRST_MAINTENANCE_INTERVAL + i));
    r->due[i] = maintenance_due[i];
  }
  select_initial_maintenance_item(r);
}

int16_t store_maintenance_key(int16_t key, maintenance_page_rec* r) {
  switch (key) {
    case KLEFT: case KRIGHT: case KUP: case KDOWN: case KHOME: case KZORIG: case KWRITE: case KCANCEL:
      r->pending_key = key;
      break;
    // HELP is a toggle. The second press only clears the state; the next draw pass finds state 0
    // with a popup still open and closes it.
    case KHELP:
      if (maintenance_popup_state == 0) {
        maintenance_popup_state = 1;
        r->pending_key = key;
      } else {
        maintenance_popup_state = 0;
      }
      break;
    default: break;
  }
  // This tests the waiting key, not the one passed in, so an unrelated key is swallowed too while
  // another waits for the draw pass.
  return r->pending_key ? 0 : key;
}

int16_t filter_maintenance_key(int16_t key) { return store_maintenance_key(key, &maintenance_page); }

// Acts on pending_key and leaves clearing it to the caller. Cursor keys come before the range
// check, so they work without a selection: KDOWN from -1 starts its search at job 0.
void handle_maintenance_key(maintenance_page_rec* r) {
  int16_t job = r->selected;
  int16_t key = r->pending_key;
  maintenance_status = 3;
  if (key == KUP || key == KDOWN || key == KHOME) {
    int16_t n = shown_jobs();
    if (key == KUP) {
      for (int16_t j = int16_t(job - 1); j >= 0; --j)
        if (active(r, j)) { r->selected = j; break; }
    } else if (key == KDOWN) {
      for (int16_t j = int16_t(job + 1); j < n; ++j)
        if (active(r, j)) { r->selected = j; break; }
    } else {
      r->selected = 0;
      for (int16_t j = 0; j < n; ++j)
        if (active(r, j)) { r->selected = j; break; }
    }
    return;
  }
  if (job < 0 || job >= maintenance_job_count) return;
  int32_t& due = maintenance_due[job];
  int32_t now = maintenance_counter(job);
  bool hours = maintenance_kinds[job] != 3;
  switch (key) {
    case KLEFT:
      if (due == -1) break;
      // At least 1 hour stays left: 2 becomes 1, and 1 does not change. Tool changes move by 25
      // and need more than 25 left, so 26 becomes 1 while 25 stays.
      if (hours && due - now >= 2) due -= 1;
      if (!hours && due - now > 25) due -= 25;
      break;
    case KRIGHT:
      if (due == -1) break;
      if (hours && due - now < 10000) due += 1;
      if (!hours && due - now < 1000000) due += 25;
      break;
    case KZORIG:
      if (due == -1) {
        // A restart counts a full interval from now: interval 500 at counter 1200 gives 1700. What
        // was left before the stop is not kept.
        due = r->interval[job] + now;
        maintenance_status = 1;
      } else {
        due = -1;
        maintenance_status = 2;
      }
      break;
    default: break;
  }
}

// Poses as a KHOME key press and then puts the waiting key back, so that it is not lost. The
// intervals must be loaded first, as the search reads them.
void select_first_maintenance_item() {
  int16_t kept = maintenance_page.pending_key;
  maintenance_page.pending_key = KHOME;
  handle_maintenance_key(&maintenance_page);
  maintenance_page.pending_key = kept;
}

void set_maintenance_colours(window_rec* win, int16_t highlight) {
  if (highlight) {
    set_window_colour(win, 192);
    set_window_background(win, 127);
  } else {
    set_window_colour(win, 0);
    set_window_background(win, page_background(PAGE_MAINTENANCE));
  }
}

void draw_maintenance_hint(window_rec* win) {
  draw_window_text(win, 20, 28, "^v to select, ORIGIN to change, <> to adjust", 60);
}

void draw_maintenance_items(window_rec* win, maintenance_page_rec* r) {
  bool current = current_page == PAGE_MAINTENANCE;
  int16_t row = 0;
  for (int16_t job = 0; job < shown_jobs(); ++job) {
    if (!active(r, job)) continue;
    // Only listed jobs advance the row, so the list has no gaps: if jobs 0 and 3 are the first
    // active ones, they stand at y 56 and 70.
    int16_t y = int16_t(first_job_y + job_step * row);
    set_maintenance_colours(win, current && job == r->selected ? -1 : 0);
    char left[16];
    // A passed due point shows as a negative number: due 500 at counter 503 gives -3.
    if (r->due[job] == -1)
      std::snprintf(left, sizeof left, "      --");
    else
      std::snprintf(left, sizeof left, "%8ld", long(r->due[job] - maintenance_counter(job)));
    draw_window_field_text(win, 10, y, get_setup_page_text(int16_t(SETUP_JOB_NAMES + job)), 470, 0);
    draw_window_field_text(win, 480, y, left, 80, 0);
    draw_window_field_text(win, 560, y, get_setup_page_text(int16_t(SETUP_UNIT_NAMES + maintenance_kinds[job])), 56, 0);
    ++row;
  }
  // Rows of jobs no longer listed are cleared.
  set_maintenance_colours(win, 0);
  for (; row < maintenance_job_count; ++row) clear_window_cells(win, 10, int16_t(first_job_y + job_step * row), 76);
}

void draw_maintenance_status(window_rec* win) {
  if (maintenance_status == 0) return;
  // The started text sets the field width for every state, so a new text or the blank covers the
  // same area.
  const char* longest = get_setup_page_text(SETUP_STARTED);
  const char* text = maintenance_status == 1   ? longest
                     : maintenance_status == 2 ? get_setup_page_text(SETUP_STOPPED)
                                               : " ";
  int16_t y = int16_t(win->y1 - 42 - win->client_y0);
  set_maintenance_colours(win, 0);
  draw_window_field_text(win, 140, y, text, int16_t(std::strlen(longest) * 8), 0);
}

void refresh_maintenance_list(window_rec* win, maintenance_page_rec* r) {
  draw_maintenance_items(win, r);
  draw_maintenance_status(win);
}

void fill_maintenance_help(popup_items_rec* a) {
  a->title = get_heading_text(HEADING_MAINTENANCE);
  a->x = 125;
  a->y = 150;
  a->width = 380;
  a->count = 2;
  a->items[0] = {get_key_help_text(KEY_HELP_DECREMENT), get_help_line_text(HELP_LINE_DECREMENT), KLEFT};
  // The second item adds time, as its text says.
  a->items[1] = {get_key_help_text(KEY_HELP_INCREMENT), get_help_line_text(HELP_LINE_INCREMENT), KRIGHT};
  a->help_area = 1;
  a->help_rows = 2;
}

int16_t set_maintenance_popup_key(int16_t key) {
  maintenance_page.pending_key = key;
  return 0;
}

void draw_maintenance_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn)
    create_window(w, get_heading_text(HEADING_MAINTENANCE), 3, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (current_page != PAGE_MAINTENANCE) return;
  maintenance_page_rec* r = &maintenance_page;
  load_maintenance_items(r);
  bool full = false, redraw = false;
  if (rec->redraw) {
    full = true;
    maintenance_popup_state = 0;
  } else if (maintenance_popup_state == 0 && get_popup_depth() > 0) {
    close_all_popups(-1);  // HELP again closes the help
    full = true;
  } else if (maintenance_popup_state != 0) {
    if (maintenance_popup_state == 1) {
      open_popup(fill_maintenance_help, set_maintenance_popup_key, -1, -1);
      maintenance_popup_state = 2;
      r->pending_key = 0;
    } else if (r->pending_key) {
      int16_t key = r->pending_key;
      // Cleared before the popup sees the key, because choosing an item stores a new pending key
      // through set_maintenance_popup_key. Clearing it afterwards would lose the choice.
      r->pending_key = 0;
      handle_popup_key(key);
    }
    // The page is not redrawn while help stays open. Once it closes, a chosen key is still pending
    // and is applied in the full redraw below.
    if (get_popup_depth() > 0) return;
    maintenance_popup_state = 0;
    full = true;
  } else if (r->pending_key == KHELP) {
    // Two HELP presses between passes leave state 0 with KHELP still pending; the key is then
    // dropped without being handled.
    full = true;
  } else if (r->pending_key) {
    redraw = true;
  } else {
    redraw = bytes_differ(r->due, maintenance_page_shown.due, sizeof r->due) ||
             bytes_differ(r->interval, maintenance_page_shown.interval, sizeof r->interval) ||
             r->selected != maintenance_page_shown.selected;
  }
  // Looked at after the return above, so a request made while help is open waits until it closes.
  if (maintenance_full_redraw) {
    full = true;
    maintenance_full_redraw = 0;
  }
  if (full || redraw) {
    if (full) {
      set_window_highlight(w, page_frame_colour(), 255);
      draw_window(w, -1);
    }
    set_window_opaque_text(w, 1);
    set_maintenance_colours(w, 0);
    // The key changes maintenance_due, and the reload after it brings the new due point into the
    // list drawn below.
    if (r->pending_key && r->pending_key != KHELP) handle_maintenance_key(r);
    load_maintenance_items(r);
    if (full) draw_maintenance_hint(w);
    refresh_maintenance_list(w, r);
  }
  r->pending_key = 0;
  maintenance_page_shown = *r;
}

// The due points in battery-backed memory are left alone. Clearing built lets the next load select
// the first active job again.
void reset_maintenance_page_words() {
  std::memset(&maintenance_page, 0, sizeof maintenance_page);
  std::memset(&maintenance_page_shown, 0, sizeof maintenance_page_shown);
  maintenance_page.selected = -1;
  maintenance_status = 0;
  maintenance_popup_state = 0;
  maintenance_full_redraw = 0;
}
