// The HELP/CALC page: its three tab sets built from the help menu texts of
// the installed language, the select and content callbacks of every tab, the
// calculator tabs stepped with PgUp/PgDn and the calculator step run while a
// calculator tab is entered, and the return from a topic of the help index
// on CANCEL. Runs on the CNC thread inside the screen pass; all its words are
// ordinary memory.
#include "pages/help_calc_page.h"

#include <cstring>

#include "config.h"
#include "conversational/conversational.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "pages/calculators.h"
#include "program/edit_cursor.h"
#include "screen/display_task.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

tab_list_rec help_tabs;
tab_list_rec help_list_tabs;
tab_list_rec calculator_tabs;
int16_t help_page_built;

namespace {

// The content rectangle of the three tab sets.
constexpr int16_t tabs_x0 = 0, tabs_y0 = 23, tabs_x1 = 629, tabs_y1 = 361;

constexpr int16_t top_tab_calculator = 2;

// Help menu texts of the page: tab titles and what each tab's select
// callback prints (one statement, so the text check sees every one).
constexpr int16_t HELP_MENU_HELP = 0, HELP_MENU_DRILL_TABLE = 1, HELP_MENU_CALCULATOR = 2, HELP_MENU_GCODES = 3,
                  HELP_MENU_MCODES = 4, HELP_MENU_FEATURES = 6, HELP_MENU_INDEX = 7,
                  HELP_MENU_SELECT_HELP = 8,   // "SELECT HELP TOPIC FROM BOTTOM TAB CHOICES"
                  HELP_MENU_SELECT_CALC = 9,   // "SELECT CALC TOPIC FROM BOTTOM TAB CHOICES"
                  HELP_MENU_VIEW_GCODES = 10,  // "PRESS WRITE TO VIEW G CODE LIST"
                  HELP_MENU_VIEW_MCODES = 11, HELP_MENU_VIEW_FEATURES = 13, HELP_MENU_VIEW_INDEX = 14,
                  HELP_MENU_VIEW_DRILLS = 15, HELP_MENU_CIRCLE = 17, HELP_MENU_CIRCLE_CIRCLE = 18,
                  HELP_MENU_CIRCLE_LINE = 19, HELP_MENU_MILLING = 20, HELP_MENU_TRIANGLE = 21;

constexpr int16_t top_titles[] = {HELP_MENU_HELP, HELP_MENU_DRILL_TABLE, HELP_MENU_CALCULATOR};
constexpr int16_t list_titles[] = {HELP_MENU_GCODES, HELP_MENU_MCODES, HELP_MENU_FEATURES, HELP_MENU_INDEX};
// In CALC_* order.
constexpr int16_t calculator_titles[] = {HELP_MENU_TRIANGLE, HELP_MENU_CIRCLE, HELP_MENU_MILLING, HELP_MENU_CIRCLE_LINE,
                                         HELP_MENU_CIRCLE_CIRCLE};

// Every select callback starts from an empty view and says what the tab offers.
void select_with_text(int16_t text) {
  reset_help_view();
  goto_text_cell(20, 12);
  put_text(get_help_menu_text(text));
}

void select_help() { select_with_text(HELP_MENU_SELECT_HELP); }
void select_drill_table() { select_with_text(HELP_MENU_VIEW_DRILLS); }
void select_calculator_tab() { select_with_text(HELP_MENU_SELECT_CALC); }
void select_gcodes() { select_with_text(HELP_MENU_VIEW_GCODES); }
void select_mcodes() { select_with_text(HELP_MENU_VIEW_MCODES); }
void select_features() { select_with_text(HELP_MENU_VIEW_FEATURES); }
void select_index() { select_with_text(HELP_MENU_VIEW_INDEX); }
template <int16_t N>
void select_calculator_title() {
  select_with_text(calculator_titles[N]);
}

template <int16_t N>
void help_list_content(int16_t) {
  enter_help_list(N);
}
void index_content(int16_t) { show_help_index(); }
template <int16_t N>
void calculator_content(int16_t) {
  enter_calculator(N);
}

template <size_t N>
void fetch_titles(const char* (&titles)[tab_count_max], const int16_t (&numbers)[N]) {
  for (auto& t : titles) t = nullptr;
  for (size_t i = 0; i < N; ++i) titles[i] = get_help_menu_text(numbers[i]);
}

void build_help_tabs() {
  help_page_built = 1;
  const char* titles[tab_count_max];
  fetch_titles(titles, top_titles);
  create_tab_list(&help_tabs, titles, 1, tabs_x0, tabs_y0, tabs_x1, tabs_y1);
  fetch_titles(titles, list_titles);
  create_tab_list(&help_list_tabs, titles, -1, tabs_x0, tabs_y0, tabs_x1, tabs_y1);
  fetch_titles(titles, calculator_titles);
  // The lathe names its third calculator itself, whatever the language.
  if constexpr (is_lathe) titles[CALC_MILLING] = "TURNING AND TAPPING";
  create_tab_list(&calculator_tabs, titles, -1, tabs_x0, tabs_y0, tabs_x1, tabs_y1);
  help_tabs.tabs[0].nested = &help_list_tabs;
  help_tabs.tabs[top_tab_calculator].nested = &calculator_tabs;

  help_tabs.tabs[0].focus = select_help;
  help_tabs.tabs[1].focus = select_drill_table;
  help_tabs.tabs[1].content = help_list_content<HELP_VIEW_DRILL_TABLE>;
  help_tabs.tabs[2].focus = select_calculator_tab;
  help_list_tabs.tabs[0].focus = select_gcodes;
  help_list_tabs.tabs[0].content = help_list_content<HELP_VIEW_GCODES>;
  help_list_tabs.tabs[1].focus = select_mcodes;
  help_list_tabs.tabs[1].content = help_list_content<HELP_VIEW_MCODES>;
  help_list_tabs.tabs[2].focus = select_features;
  help_list_tabs.tabs[2].content = help_list_content<HELP_VIEW_FEATURES>;
  help_list_tabs.tabs[3].focus = select_index;
  help_list_tabs.tabs[3].content = index_content;
  calculator_tabs.tabs[0].focus = select_calculator_title<CALC_TRIANGLE>;
  calculator_tabs.tabs[0].content = calculator_content<CALC_TRIANGLE>;
  calculator_tabs.tabs[1].focus = select_calculator_title<CALC_CIRCLE>;
  calculator_tabs.tabs[1].content = calculator_content<CALC_CIRCLE>;
  calculator_tabs.tabs[2].focus = select_calculator_title<CALC_MILLING>;
  calculator_tabs.tabs[2].content = calculator_content<CALC_MILLING>;
  calculator_tabs.tabs[3].focus = select_calculator_title<CALC_CIRCLE_LINE>;
  calculator_tabs.tabs[3].content = calculator_content<CALC_CIRCLE_LINE>;
  calculator_tabs.tabs[4].focus = select_calculator_title<CALC_CIRCLE_CIRCLE>;
  calculator_tabs.tabs[4].content = calculator_content<CALC_CIRCLE_CIRCLE>;
  set_window_opaque_text(&help_list_tabs.window, 1);
}

bool calculator_entered() {
  for (int16_t i = 0; i < calculator_tabs.tab_count && i < tab_count_max; ++i)
    if (calculator_tabs.tabs[i].content_shown) return true;
  return false;
}

}  // namespace

void draw_help_calc_page(screen_window_rec* rec) {
  // 1. the tab sets, once per language
  if (!help_page_built) build_help_tabs();
  // 2. a full drawing, the index after a topic, or the key to the tabs
  if (rec->redraw) {
    set_colour(7);
    draw_tab_list(&help_tabs);
    shown_display = current_display;
    help_view_redraw = -1;
    screen_restart_flag = -2;
  } else if (help_index_return == -1) {
    set_background(255);
    help_topic_open = 0;
    help_view_redraw = -1;
    draw_help_index();
    help_index_return = 0;
  } else {
    set_colour(7);
    handle_tab_list_key(&help_tabs, current_key);
  }
  // 3. PgUp/PgDn step through the calculators
  if (help_tabs.current_tab == top_tab_calculator && (current_key == KPUP || current_key == KPDOWN)) {
    step_calculator_tab(current_key == KPUP ? 1 : -1);
    current_key = 0;
  }
  // 4. the calculator runs only while one of its tabs is entered
  if (calculator_entered()) {
    run_calculator_step();
    screen_restart_flag = 0;
  }
}

int16_t filter_help_calc_key(int16_t key) {
  if (key == KCANCEL && help_topic_from_index == 1) {
    help_index_return = -1;
    help_topic_from_index = 0;
    help_view_redraw = 0;
    current_key = 0;
  }
  return key;
}

void invalidate_help_page() { help_page_built = 0; }

void reset_help_view() {
  help_first_line = 0;
  help_index_selected = 0;
  help_view = HELP_VIEW_NONE;
  help_index_count = 0;
  help_view_redraw = -1;
  clear_help_text_area();
  show_hint_window();
  show_cursor_keys_hint();
}

void enter_calculator(int16_t n) {
  if (current_key == 0) current_key = poll_handle_as_cursor_key();
  if ((current_key == 0 && help_view_redraw == 0) || n == help_view) return;
  help_view = n;
  screen_restart_flag = -2;
  select_calculator(n);
}

void step_calculator_tab(int16_t delta) {
  int16_t t = int16_t(calculator_tabs.current_tab + delta);
  if (t < 0) t = int16_t(calculator_tabs.tab_count - 1);
  if (t >= calculator_tabs.tab_count) t = 0;
  // Mended: the entered mark moves with the step. Left on the tab stepped
  // away from, it would keep the calculator running after CANCEL has left
  // the new tab, taking the strip's keys and the typed digits.
  for (auto& tab : calculator_tabs.tabs) tab.content_shown = 0;
  select_tab_list_page(&help_tabs, top_tab_calculator, t, 0);
  clear_tab_list_area(&help_tabs);
}

void reset_help_calc_page_words() {
  std::memset(&help_tabs, 0, sizeof help_tabs);
  std::memset(&help_list_tabs, 0, sizeof help_list_tabs);
  std::memset(&calculator_tabs, 0, sizeof calculator_tabs);
  help_page_built = 0;
}
