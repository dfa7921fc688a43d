// The SETTINGS page: one tab per settings group on the tabbed list, rows of
// "number name  value" for the shown settings of the group's current page,
// the keys that move the group's cursor across pages and groups, the search
// by number or name, and the keys that change the current setting.
#include "pages/settings_page.h"

#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_boot.h"
#include "screen/languages.h"
#include "screen/screen_pass.h"
#include "transfer/network_settings.h"

tab_list_rec settings_tabs;
settings_cursor_rec settings_cursors[settings_group_count];
int16_t settings_group;
int32_t settings_page_background;
int16_t settings_name_width;
int16_t settings_cursor_row;
int16_t settings_content_redraw;
int16_t settings_full_redraw;
int16_t settings_rebuild;
int16_t settings_pending_key;
int16_t settings_blink_shown;

namespace {

constexpr int16_t name_column = 420;
constexpr int16_t wide_name_column = 500;  // the maintenance interval names are longer
constexpr int16_t value_width = 80;
constexpr int16_t first_row_y = 40;
constexpr int16_t row_step = 14;
constexpr int16_t odd_row_colour = 189;
constexpr int16_t LABEL_KEY_IN_NUMBER = 8;
constexpr int16_t LABEL_USE_ARROWS = 9;
constexpr int16_t LABEL_KEY_IN_POSITIVE = is_mill ? 98 : 92;
constexpr int16_t SETUP_ROTARY_NAME_HINT = 256;
constexpr int16_t rotary_hint_y = 324;  // below the longest page that holds settings 30 and 78

settings_cursor_rec& cursor() { return settings_cursors[settings_group]; }

const settings_page_rec* page_of(int16_t group, int16_t page) {
  const settings_group_rec& g = settings_page_groups[size_t(group)];
  if (page < 0 || page >= g.page_count) return nullptr;
  return &g.pages[page];
}

// The setting index a slot shows, -1 when it shows none. The network page's rows count as shown.
int16_t slot_index(const settings_page_rec* p, int16_t slot) {
  if (!p || slot < 0 || slot >= settings_slots_per_page) return -1;
  int16_t number = p->slots[size_t(slot)];
  if (number == 0) return -1;
  if (p->special) return int16_t(number - 1);
  return setting_index_if_shown(number);
}

int16_t first_shown_slot(const settings_page_rec* p, int16_t from) {
  for (int16_t s = from; s < settings_slots_per_page; ++s)
    if (slot_index(p, s) >= 0) return s;
  return -1;
}
int16_t last_shown_slot(const settings_page_rec* p, int16_t from) {
  for (int16_t s = from; s >= 0; --s)
    if (slot_index(p, s) >= 0) return s;
  return -1;
}

int32_t stored_value(int16_t index) {
  if (index < 0 || index >= 200) return 0;  // network rows hold no setting
  return get_setting(int16_t(index + 1));
}

void set_background_for_page() {
  settings_page_background = current_page == PAGE_SETTINGS ? 255 : get_setting(SETTING_BACKGROUND_COLOR);
}

window_rec* content_window() { return &settings_tabs.window; }

void draw_value_field(int16_t row, const char* text, int16_t swapped) {
  window_rec* w = content_window();
  set_window_background(w, (row & 1) ? settings_page_background : odd_row_colour);
  char field[16];
  std::snprintf(field, sizeof field, "%s ", text);
  draw_window_field_text(w, int16_t(settings_name_width + 15), int16_t(first_row_y + row_step * row), field,
                         value_width, int16_t(FIELD_RIGHT | (swapped ? FIELD_INVERT : 0)));
}

void draw_rows() {
  const settings_page_rec* p = current_settings_page();
  window_rec* w = content_window();
  settings_cursor_rec& c = cursor();
  settings_name_width = name_column;
  for (int16_t s = 0; s < settings_slots_per_page; ++s)
    if (p->slots[size_t(s)] >= SETTING_FIRST_MAINTENANCE_INTERVAL &&
        p->slots[size_t(s)] <= SETTING_LAST_MAINTENANCE_INTERVAL)
      settings_name_width = wide_name_column;
  settings_cursor_row = -1;
  int16_t row = 0;
  for (int16_t s = 0; s < settings_slots_per_page; ++s) {
    int16_t index = slot_index(p, s);
    if (index < 0) continue;
    set_window_colour(w, 0);
    set_window_background(w, (row & 1) ? settings_page_background : odd_row_colour);
    char name[96];
    std::snprintf(name, sizeof name, " %3d %s", index + 1, get_setting_display_name(index));
    name[settings_name_width / 8] = 0;
    draw_window_field_text(w, 15, int16_t(first_row_y + row_step * row), name, settings_name_width, 0);
    bool current = s == c.slot;
    char value[16];
    format_setting_value(index, current ? c.edit_value : stored_value(index), value);
    draw_value_field(row, value, current ? -1 : 0);
    if (current) settings_cursor_row = row;
    ++row;
  }
  settings_blink_shown = -1;
}

// A word-list choice not yet written blinks on the current row.
void blink_pending_choice() {
  settings_cursor_rec& c = cursor();
  if (settings_cursor_row < 0 || get_setting_type(c.index) < 0) return;
  if (stored_value(c.index) == c.edit_value) {
    settings_blink_shown = -1;
    return;
  }
  int16_t phase = (tick_count.load() & 0x20) ? 1 : 0;
  if (phase == settings_blink_shown) return;  // drawn in this phase already
  settings_blink_shown = phase;
  char value[16];
  format_setting_value(c.index, c.edit_value, value);
  set_window_colour(content_window(), 0);
  draw_value_field(settings_cursor_row, value, phase ? -1 : 0);
}

void draw_rotary_name_hint() {
  settings_cursor_rec& c = cursor();
  int16_t number = int16_t(c.index + 1);
  window_rec* w = content_window();
  set_window_background(w, settings_page_background);
  if ((number == SETTING_4TH_AXIS || number == SETTING_5TH_AXIS) && (c.edit_value == 22 || c.edit_value == 23))
    draw_window_field_text(w, 8, rotary_hint_y, get_setup_page_text(SETUP_ROTARY_NAME_HINT), 600, 0);
  else
    clear_window_cells(w, 8, rotary_hint_y, 75);
}

void go_to_slot(int16_t slot) {
  if (slot >= 0) cursor().slot = slot;
  sync_settings_cursor();
  settings_content_redraw = -1;
}

void navigation_key(int16_t key) {
  settings_cursor_rec& c = cursor();
  switch (key) {
    case KDOWN: {
      int16_t s = first_shown_slot(current_settings_page(), int16_t(c.slot + 1));
      if (s < 0) {
        change_settings_page(+1);
        s = first_shown_slot(current_settings_page(), 0);
      }
      go_to_slot(s);
      break;
    }
    case KUP: {
      int16_t s = last_shown_slot(current_settings_page(), int16_t(c.slot - 1));
      if (s < 0) {
        change_settings_page(-1);
        s = last_shown_slot(current_settings_page(), settings_slots_per_page - 1);
      }
      go_to_slot(s);
      break;
    }
    case KHOME:
      clear_tab_list_area(&settings_tabs);
      c.page = 0;
      c.slot = 0;
      go_to_slot(first_shown_slot(current_settings_page(), 0));
      break;
    case KEND: {
      int16_t last = int16_t(count_group_pages(settings_group) - 1);
      if (c.page != last) {
        clear_tab_list_area(&settings_tabs);
        c.page = last;
      }
      go_to_slot(last_shown_slot(current_settings_page(), settings_slots_per_page - 1));
      break;
    }
    case KPUP: change_settings_page(-1); settings_content_redraw = -1; break;
    case KPDOWN: change_settings_page(+1); settings_content_redraw = -1; break;
    default: break;
  }
}

}  // namespace

const settings_page_rec* current_settings_page() { return page_of(settings_group, cursor().page); }

void format_setting_value(int16_t index, int32_t value, char* out) {
  char text[48];
  int16_t kind = get_setting_type(index);
  int16_t number = int16_t(index + 1);
  if (kind == SETTING_FIXED || kind == SETTING_FIXED_POSITIVE) {
    if (get_setting(SETTING_DIMENSIONING) == 1 || setting_in_thousandths(number))
      std::snprintf(text, sizeof text, "%10.3f", value / 1000.0);
    else
      std::snprintf(text, sizeof text, "%10.4f", value / 10000.0);
    std::snprintf(out, 10, "%s", text + 2);
    return;
  }
  if (kind < 0) {
    std::snprintf(out, 10, "%8ld", long(value));
    return;
  }
  int16_t entry = int16_t(value & 0xFFFF);
  const char* word;
  if (kind == word_list_letter) {
    std::snprintf(out, 10, "       %c", char('A' + (entry & 0x3F)));
    return;
  }
  if (kind == word_list_setup_texts) {
    word = get_setup_page_text(int16_t(setting_word_lists[size_t(kind)] + entry));
  } else if (kind == word_list_rotary && (entry == 22 || entry == 23) && rotary_user_names[entry - 22][0] != 0 &&
             std::strspn(rotary_user_names[entry - 22], " ") < 8) {
    word = rotary_user_names[entry - 22];
  } else if (kind == word_list_languages) {
    if (entry > language_count) entry = 0;
    if (entry < 0) entry = language_count;
    word = get_language_name(entry);
  } else {
    word = get_label_text(int16_t(setting_word_lists[size_t(kind)] + entry));
  }
  std::snprintf(text, sizeof text, "%s", word ? word : "");
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  // Texts keep their leading blanks: the lists are right-aligned in 8 characters.
  std::snprintf(out, 10, "%s", text);
}

void sync_settings_cursor() {
  settings_cursor_rec& c = cursor();
  const settings_page_rec* p = current_settings_page();
  int16_t number = p && c.slot >= 0 && c.slot < settings_slots_per_page ? p->slots[size_t(c.slot)] : 0;
  c.index = int16_t(number - 1);
  c.edit_value = stored_value(c.index);
}

void reset_settings_cursor() {
  cursor().page = 0;
  cursor().slot = 0;
  if constexpr (is_mill) load_rotary_diameters();  // the lathe's reset does nothing else
  sync_settings_cursor();
}

void change_settings_page(int16_t direction) {
  settings_cursor_rec* c = &cursor();
  if (direction < 0) {
    if (--c->page < 0) {
      c->page = 0;
      settings_group = int16_t(settings_group == 0 ? settings_tabs.tab_count - 1 : settings_group - 1);
      c = &cursor();
      c->page = int16_t(count_group_pages(settings_group) - 1);
      select_tab_list_page(&settings_tabs, settings_group, 0, 0);
    }
  } else {
    if (++c->page >= count_group_pages(settings_group)) {
      c->page = int16_t(count_group_pages(settings_group) - 1);
      settings_group = int16_t(settings_group >= settings_tabs.tab_count - 1 ? 0 : settings_group + 1);
      c = &cursor();
      c->page = 0;
      select_tab_list_page(&settings_tabs, settings_group, 0, 0);
    }
  }
  clear_tab_list_area(&settings_tabs);
  const settings_page_rec* p = current_settings_page();
  int16_t s = last_shown_slot(p, c->slot);
  c->slot = s >= 0 ? s : int16_t(first_shown_slot(p, 0) < 0 ? 0 : first_shown_slot(p, 0));
  sync_settings_cursor();
}

void search_settings() {
  int16_t n = get_input_line_number();
  for (int16_t g = 0; g < settings_group_count; ++g) {
    for (int16_t pg = 0; pg < count_group_pages(g); ++pg) {
      const settings_page_rec* p = page_of(g, pg);
      for (int16_t s = 0; s < settings_slots_per_page; ++s) {
        int16_t index = slot_index(p, s);
        if (index < 0) continue;
        bool match;
        if (n >= 1) {
          match = index + 1 == n;
        } else if (n == -1) {
          const char* name =
              p->special ? get_network_row_caption(int16_t(s)) : get_setting_display_name(index);
          match = name && find_substring(name, input_line) != nullptr;
        } else {
          match = false;
        }
        if (!match) continue;
        settings_group = g;
        set_background_for_page();
        select_tab_list_page(&settings_tabs, g, 0, 0);
        settings_cursor_rec& c = cursor();
        c.page = pg;
        c.slot = s;
        c.index = index;
        c.edit_value = stored_value(index);
        settings_full_redraw = -1;
        clear_input_line();
        return;
      }
    }
  }
  clear_input_line();
}

void draw_settings_page_heading(const settings_cursor_rec* c, int16_t kind) {
  const settings_page_rec* p = current_settings_page();
  window_rec* w = content_window();
  set_window_colour(w, 0);
  set_window_background(w, settings_page_background);
  const char* title = p ? get_label_text(p->title) : "";
  draw_window_field_text(w, 15, 10, title, 160, 0);
  const char* hint;
  if (p && p->special) {
    int16_t x = int16_t(get_text_cells(title) * 8 + 15);
    draw_window_field_text(w, x, 10, get_network_row_group_text(), 300, 0);
    hint = get_network_row_prompt();
  } else if (kind == SETTING_FIXED_POSITIVE) {
    hint = get_label_text(LABEL_KEY_IN_POSITIVE);
  } else if (kind < 0) {
    hint = get_label_text(LABEL_KEY_IN_NUMBER);
  } else {
    hint = get_label_text(LABEL_USE_ARROWS);
  }
  (void)c;
  show_hint_window();
  show_hint_text(hint, -1);
}

void enter_settings_group() {
  settings_group = settings_tabs.current_tab;
  if (settings_group < 0 || settings_group >= settings_group_count) settings_group = 0;
  sync_settings_cursor();
  window_rec* w = content_window();
  set_window_colour(w, 0);
  set_window_background(w, settings_page_background);
  int16_t area_width = int16_t(settings_tabs.x1 - settings_tabs.x0);
  draw_window_field_text(w, int16_t(area_width / 2 - 150), 150,
                         get_label_text(settings_page_groups[size_t(settings_group)].title), 300, FIELD_CENTRE);
  show_hint_window();
  show_cursor_keys_hint();
}

void handle_settings_content(int16_t redraw) {
  if (redraw) settings_content_redraw = -1;
  settings_cursor_rec& c = cursor();
  const settings_page_rec* p = current_settings_page();
  if (!p) return;
  if (settings_content_redraw && get_loader_screen_state() == 0)
    draw_tab_list_scroll_bar(&settings_tabs, 0, 0, -1, count_group_pages(settings_group), 1, c.page);
  int16_t key = settings_pending_key;
  if (p->special) {
    if (settings_content_redraw) set_network_tab_refresh(-1);
    draw_network_settings_tab(content_window(), get_label_text(p->title), p->slots.data(), c.slot);
    // The tab redraws itself; the page goes on with the key it leaves.
    key = int16_t(handle_network_settings_key(key) & 0xFFFF);
    if (settings_content_redraw) draw_settings_page_heading(&c, 0);
    settings_content_redraw = 0;
    // The rows are no settings: only the page's moves and F4 apply to them.
    if (key == KLEFT || key == KRIGHT || key == KWRITE || key == KFUN1) key = 0;
  } else {
    if (settings_content_redraw) {
      draw_settings_page_heading(&c, get_setting_type(c.index));
      draw_rows();
    }
    blink_pending_choice();
    if (settings_content_redraw) draw_rotary_name_hint();
    settings_content_redraw = 0;
    if (key == 0) key = poll_handle_as_keys(KUP, KDOWN);
  }
  if (key) input_error_flag = 0;
  switch (key) {
    case KLEFT:
    case KRIGHT:
      if (change_setting_choice(&c, key) == 0) {
        settings_pending_key = 0;
        current_key = 0;
      }
      settings_content_redraw = -1;
      break;
    case KWRITE: write_setting(&c); settings_content_redraw = -1; break;
    case KFUN1:
      settings_content_redraw = -1;
      store_rotary_user_name(&c);
      break;
    case KFUN4:
      settings_content_redraw = -1;
      if (get_loader_screen_state() != 0) {
        set_loader_screen_state(3);
        clear_input_line();
      }
      break;
    case KDOWN:
    case KUP:
    case KHOME:
    case KEND:
    case KPUP:
    case KPDOWN: navigation_key(key); break;
    default: break;
  }
}

int16_t filter_settings_key(int16_t key) {
  settings_pending_key = key;
  return key;
}

void draw_settings_page(screen_window_rec* rec) {
  if (!rec->drawn || settings_rebuild) {
    set_background_for_page();
    settings_rebuild = 0;
    const char* titles[tab_count_max] = {};
    for (int16_t g = 0; g < settings_group_count; ++g) titles[g] = get_label_text(settings_page_groups[size_t(g)].title);
    int16_t w = desc_width(rec->desc), h = desc_height(rec->desc);
    create_tab_list(&settings_tabs, titles, 1, 0, 21, int16_t(w - 1), int16_t(h - 98));
    settings_tabs.tab_count = settings_group_count;
    for (int16_t g = 0; g < settings_group_count; ++g) {
      settings_tabs.tabs[g].content = handle_settings_content;
      settings_tabs.tabs[g].focus = enter_settings_group;
    }
    settings_group = 0;
    reset_settings_cursor();
    set_window_opaque_text(content_window(), 1);
    rec->redraw = 255;
  }
  set_foreground(0);
  set_background(uint8_t(settings_page_background));
  if ((settings_pending_key == KUP || settings_pending_key == KDOWN) && input_line_length > 0) {
    search_settings();
    settings_pending_key = 0;
  }
  if (rec->redraw || settings_full_redraw) {
    settings_full_redraw = 0;
    set_background_for_page();
    draw_tab_list(&settings_tabs);
  }
  // An open network browser takes CANCEL; the tab list would leave the tab.
  int16_t list_key = settings_pending_key;
  if (list_key == KCANCEL && network_browser_open()) list_key = 0;
  handle_tab_list_key(&settings_tabs, list_key);
  settings_pending_key = 0;
}

void reset_settings_page_words() {
  std::memset(&settings_tabs, 0, sizeof settings_tabs);
  std::memset(settings_cursors, 0, sizeof settings_cursors);
  settings_group = 0;
  settings_page_background = 255;
  settings_name_width = name_column;
  settings_cursor_row = -1;
  settings_content_redraw = 0;
  settings_full_redraw = 0;
  settings_rebuild = 0;
  settings_pending_key = 0;
  settings_blink_shown = -1;
}
