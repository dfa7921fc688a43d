// Maintenance jobs: due points in battery-backed memory, the page record the
// MAINTENANCE page and the debug windows draw from, and the keys that start,
// stop and move a job's due point.
#include "pages/maintenance_page.h"

#include <cstring>

#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "config.h"
#include "executive/mode_words.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

maintenance_page_rec maintenance_page;
int16_t maintenance_status;

namespace {

constexpr int16_t SETUP_MAINTENANCE_DUE = is_mill ? 319 : 359;
int16_t help_popup_state;

int16_t shown_jobs() { return current_display == DISPLAY_DEBUG_1 ? 10 : maintenance_job_count; }
bool active(const maintenance_page_rec* r, int16_t job) { return r->interval[job] != 0; }

}  // namespace

int32_t maintenance_counter(int16_t job) {
  switch (maintenance_kinds[job]) {
    case 1: return power_on_time / maintenance_ticks_per_hour;
    case 2: return motion_time / maintenance_ticks_per_hour;
    default: return tool_change_count;
  }
}

void check_maintenance_due() {
  bool reached = false;
  for (int16_t job = 0; job < maintenance_job_count; ++job)
    if (maintenance_due[job] != -1 && maintenance_counter(job) >= maintenance_due[job]) reached = true;
  if (reached) show_message(get_setup_page_text(SETUP_MAINTENANCE_DUE), 0);
}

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
    case KHELP:
      if (help_popup_state == 0) {
        help_popup_state = 1;
        r->pending_key = key;
      } else {
        help_popup_state = 0;
      }
      break;
    default: break;
  }
  return r->pending_key ? 0 : key;
}

int16_t filter_maintenance_key(int16_t key) { return store_maintenance_key(key, &maintenance_page); }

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

void select_first_maintenance_item() {
  int16_t kept = maintenance_page.pending_key;
  maintenance_page.pending_key = KHOME;
  handle_maintenance_key(&maintenance_page);
  maintenance_page.pending_key = kept;
}

void reset_maintenance_page_words() {
  std::memset(&maintenance_page, 0, sizeof maintenance_page);
  maintenance_page.selected = -1;
  maintenance_status = 0;
  help_popup_state = 0;
}
