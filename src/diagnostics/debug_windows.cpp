// The two debug windows: draw pass, tab strips, subpage index and key
// function. The windows are two instances of one mechanism; `debug_window_state`
// names each instance's words, and the tab callbacks (which take no window)
// act on the window whose draw pass is running. Runs on the CNC thread.
#include "diagnostics/debug_windows.h"

#include <cstring>
#include <utility>

#include "config.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "emulator/hw_hooks.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/key_history.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "pages/macro_variables_page.h"
#include "pages/maintenance_page.h"
#include "screen/graphics_driver.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/tab_lists.h"
#include "screen/window_widget.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

// Keys and drawing are split into two steps: a window's key filter keeps each key it takes in that
// window's key word, and the next draw pass acts on it. The pass hands the key to the tab strips,
// whose callbacks set the subpage number, and that number then picks a row of handlers and a pair
// of records. The handlers fill the live record, compare it with the shown copy and draw, after
// which live is copied over shown. The callbacks take no window argument, so active_window must be
// set before they run.
int16_t debug_window_subpage;
int16_t second_debug_window_subpage;
int16_t debug_window_last_subpage;
int16_t second_debug_window_last_subpage;
int16_t debug_window_key;
int16_t second_debug_window_key;
int16_t debug_window_refresh;
int16_t second_debug_window_refresh;
screen_window_rec* debug_window_pane;
screen_window_rec* second_debug_window_pane;

namespace {

// One window's words.
struct debug_window_state {
  // Pointers to the public words above, so that one set of functions serves both windows and other
  // code can still read the words by name.
  int16_t* subpage;
  int16_t* last_subpage;
  int16_t* key;
  int16_t* refresh;
  screen_window_rec** pane;
  int16_t page_id;
};
const debug_window_state windows[2] = {
    {&debug_window_subpage, &debug_window_last_subpage, &debug_window_key, &debug_window_refresh, &debug_window_pane,
     PAGE_DEBUG_1},
    {&second_debug_window_subpage, &second_debug_window_last_subpage, &second_debug_window_key,
     &second_debug_window_refresh, &second_debug_window_pane, PAGE_DEBUG_2},
};

// The tab strips of each window: the top strip and the nested strips of top tabs 0-3.
tab_list_rec top_tabs[2];
tab_list_rec nested_tabs[2][4];

// Each window's live record and shown copy of every subpage with a record.
struct subpage_records {
  // In each pair, element 0 is the live record that the snapshot fills and element 1 is the copy
  // of what was last drawn; subpage_record relies on this order.
  system_data_rec system_data[2];
  debug_flags_rec flags[2];
  addresses_rec addresses[2];
  key_history_snapshot_rec key_history[2];
  maintenance_page_rec maintenance[2];
  queue_view_rec queue[2];
};
subpage_records records[2];

// The window whose draw pass (and so whose tab callbacks) is running.
int16_t active_window;

constexpr int16_t tab_none = -1;

// Follows active_window, which both draw_window_pass and filter_window_key set first, so key
// handlers may use it as well as tab callbacks.
const debug_window_state& active() { return windows[active_window]; }

// --- headings ---

struct heading_rec {
  const char* text;
  int16_t col;          // -1: centred
  // When true, showing the heading sets the subpage to 0, so the draw pass stops after the strips
  // and no subpage is painted while the focus is on a tab.
  bool clears_subpage;  // nested tabs and top tabs without nested strips
};
// Indexed by top tab number, in the same order as top_titles and the cases of
// select_debug_subpage; a tab that moves must move in all of them.
constexpr heading_rec top_headings[10] = {
    {"DISCRETE I/O 1", 30, false},       {"DISCRETE I/O 2", 30, false}, {"DEBUG VARIABLES", 30, false},
    {"DATASTORE VARIABLES", -1, false},  {"QUEUE AND LOOKAHEAD DATA", 30, true}, {"MAINTENANCE", 30, true},
    {"MACROS", 35, false},               {"PALLET DEBUG INFO", 30, false},       {"TOOL CHANGER INFO", 30, false},
    {"200 KEY HISTORY", 30, true},
};
// Indexed by top tab 0-3 and then nested tab. Shorter rows are filled up with null texts, so the
// counts given to set_nested_headings must not exceed the headings written here.
constexpr heading_rec nested_headings[4][7] = {
    {{"DISCRETE INPUTS/OUTPUTS", 25, true}, {"INPUTS TELDO ONE", 30, true}, {"TELDO ONE", 30, true},
     {"DISCRETE INPUTS/OUTPUTS 2", 25, true}, {"SERIAL KEYPAD INPUTS", 30, true}},
    {{"DISCRETE  M2 INPUTS/OUTPUTS", 25, true}, {"INPUTS TELDO TWO", 30, true}, {"TELDO TWO", 30, true}},
    {{"DEBUG SYSTEM DATA", 25, true}, {"DEBUG FLAGS", 30, true}, {"DEBUG ADDRESSES", 30, true}, {"BDM", 35, true},
     {"DEBUG IRQ INFORMATION", 30, true}, {"DEBUG TASK INFORMATION", 30, true},
     {"DEBUG SPIGOT INFORMATION", 30, false}},
    {{"DATASTORE NAMES INFORMATION", -1, true}, {"DATASTORE DICTIONARY INFORMATION", -1, true},
     {"DATASTORE DATASETS INFORMATION", -1, true}, {"DATASTORE MEMORY POOL INFORMATION", -1, true},
     {"DATASTORE FREE MEMORY INFORMATION", -1, true}},
};
constexpr const char* top_titles[10] = {"I/O 1",  "I/O 2",  "VAR",    "DATASTORE",    "Q/LOOKAHEAD",
                                        "MAINT",  "MACROS", "PALLET", "TOOL CHANGER", "KEY HISTORY"};
// Shorter rows end in null pointers, and build_debug_window_tabs uses a null title to leave that
// tab without a content callback.
constexpr const char* nested_titles[4][7] = {
    {"DISCRETE I/O", "INPUTS ONE", "TELDO ONE", "DISCRETE I/O 2", "SERIAL KEYPAD INPUTS"},
    {"M2 DISCRETE I/O", "M2 INPUTS", "TELDO TWO"},
    {"RAW DATA", "FLAGS", "ADDRESSES", "BDM", "IRQ-INFO", "TASK-INFO", "SPIGOT-INFO"},
    {"NAMES", "DICTIONARY", "DATASETS", "ALL DRAM", "FREE DRAM"},
};

void print_heading(const heading_rec& h) {
  // Centres on an 80-column line: "DATASTORE VARIABLES" has 19 characters, so (80 - 19) / 2 gives
  // column 30.
  const int16_t col = h.col >= 0 ? h.col : int16_t((80 - int16_t(std::strlen(h.text))) / 2);
  goto_text_cell(col, 10);
  put_text(h.text);
  if (h.clears_subpage) *active().subpage = 0;
}

// show_debug_tab_heading: one heading callback per tab (top tab T, nested tab N or tab_none).
template <int T, int N>
void show_debug_tab_heading() {
  // The choice is made at compile time, so the tab_none instance never indexes nested_headings
  // with -1.
  if constexpr (N == tab_none) print_heading(top_headings[T]);
  else print_heading(nested_headings[T][N]);
}

// --- content callbacks ---

void select_debug_subpage(int16_t) {
  const debug_window_state& w = active();
  tab_list_rec& top = top_tabs[active_window];
  // Unless the top strip reports that the focus is in the content, the number goes to 0, which
  // makes the draw pass return before it touches any subpage.
  if (top.state != TAB_STATE_CONTENT) {
    *w.subpage = 0;
    return;
  }
  const int16_t t = top.current_tab;
  // Only top tabs 0-3 have a nested strip; the test keeps the index inside nested_tabs for the
  // others.
  const int16_t n = t >= 0 && t < 4 ? nested_tabs[active_window][t].current_tab : 0;
  // Starts from the present number, so a case that finds no match, such as a nested index out of
  // range under tab 1, leaves the subpage as it was.
  int16_t s = *w.subpage;
  switch (t) {
    case 0: {
      // Subpage numbers do not follow the tab order, hence the table: the fourth tab, DISCRETE I/O
      // 2, has index 3 and gives subpage 2.
      static constexpr int16_t io1[6] = {1, 4, 5, 2, 9, 8};
      s = n >= 0 && n < 6 ? io1[n] : 1;
      break;
    }
    case 1: {
      static constexpr int16_t io2[3] = {3, 7, 6};
      if (n >= 0 && n < 3) s = io2[n];
      break;
    }
    case 2:
      // Number 11 is skipped: RAW DATA (0) gives 10, FLAGS (1) gives 12 and ADDRESSES (2) gives
      // 13.
      if (n >= 0 && n < 7) s = int16_t(n == 0 ? 10 : 11 + n);
      break;
    case 3:
      if (n >= 0 && n < 5) s = int16_t(22 + n);
      break;
    case 4: s = 18; break;
    case 5: s = 19; break;
    case 6: s = 20; break;
    case 8: s = 21; break;
    case 9: s = 27; break;
    case 7: break;
    default: s = 0; break;
  }
  *w.subpage = s;
}

void show_macros_content(int16_t) {
  const debug_window_state& w = active();
  // The pane pointer is valid here because draw_window_pass stores it before it runs the tab
  // strips.
  window_rec* win = &(*w.pane)->window;
  win->shown = -1;
  // The macro page has no row of handlers, so it gets the held key directly, in addition to the
  // tab list. Both key words are then cleared so that the key is not acted on again.
  handle_macro_variables_key(win, *w.key);
  draw_macro_variables(win);
  *w.key = 0;
  current_key = 0;
}

void show_pallet_content(int16_t) {
  if constexpr (is_mill) draw_pallet_changer_io_panel();
}

void show_tool_changer_content(int16_t) {
  if constexpr (is_mill) show_tc_diagnostics();
}

void show_spigot_content(int16_t) { show_spigot_diagnostics(); }

bool tc_tab_present() {
  if constexpr (is_mill) return has_tc_diagnostics() != 0;
  return false;
}

bool pallet_tab_present() {
  if constexpr (is_mill) return is_lift_frame_pallet_changer() != 0;
  return false;
}

// Expands to one assignment for each N from 0 upwards. The headings are template instances, so the
// tab number has to be a compile-time constant and an ordinary loop could not select them.
template <int T, int... N>
void set_nested_headings(tab_list_rec& list, std::integer_sequence<int, N...>) {
  ((list.tabs[N].focus = show_debug_tab_heading<T, N>), ...);
}

// Step 1 of the tab strips: build the top strip and the nested strips once.
void build_debug_window_tabs(int16_t window) {
  // Read once, so that titles, callbacks and headings of this build agree. A board reported later
  // does not change strips already built; that takes reset_debug_windows_words and a new build.
  const bool board2 = second_board_present.load() != 0;
  const char* titles[tab_count_max] = {};
  for (int i = 0; i < 10; ++i) titles[i] = top_titles[i];
  // An absent tab has its title set to null instead of being removed, so the tabs after it keep
  // their index and the fixed numbers used below and in select_debug_subpage still fit.
  if (!board2) titles[1] = nullptr;
  if (!pallet_tab_present()) titles[7] = nullptr;
  if (!tc_tab_present()) titles[8] = nullptr;
  tab_list_rec& top = top_tabs[window];
  create_tab_list(&top, titles, 1, 0, 21, 629, 305);
  for (int t = 0; t < 4; ++t) {
    const char* nt[tab_count_max] = {};
    for (int n = 0; n < 7; ++n) nt[n] = nested_titles[t][n];
    if (!is_mill && t == 2) nt[6] = nullptr;  // LATHE: no SPIGOT-INFO under VAR
    tab_list_rec& list = nested_tabs[window][t];
    create_tab_list(&list, nt, -1, 0, 21, 629, 305);
    // The top strip keeps a pointer into nested_tabs, so both arrays have to stay in place and be
    // cleared together.
    top.tabs[t].nested = &list;
    const bool callbacks = t != 1 || board2;  // the I/O 2 strips only with the second board
    for (int n = 0; n < 7 && callbacks; ++n)
      if (nt[n]) list.tabs[n].content = select_debug_subpage;
  }
  set_nested_headings<0>(nested_tabs[window][0], std::make_integer_sequence<int, 5>{});
  if (board2) set_nested_headings<1>(nested_tabs[window][1], std::make_integer_sequence<int, 3>{});
  // The count must match the tabs present: seven on a mill, six on a lathe, where the title of tab
  // 6 was set to null above.
  set_nested_headings<2>(nested_tabs[window][2], std::make_integer_sequence<int, is_mill ? 7 : 6>{});
  set_nested_headings<3>(nested_tabs[window][3], std::make_integer_sequence<int, 5>{});
  // Must come after the loop that gave every titled tab select_debug_subpage, or that loop would
  // overwrite it.
  if constexpr (is_mill) nested_tabs[window][2].tabs[6].content = show_spigot_content;
  top.tabs[0].focus = show_debug_tab_heading<0, tab_none>;
  top.tabs[1].focus = show_debug_tab_heading<1, tab_none>;
  top.tabs[2].focus = show_debug_tab_heading<2, tab_none>;
  top.tabs[3].focus = show_debug_tab_heading<3, tab_none>;
  top.tabs[4].focus = show_debug_tab_heading<4, tab_none>;
  top.tabs[5].focus = show_debug_tab_heading<5, tab_none>;
  top.tabs[6].focus = show_debug_tab_heading<6, tab_none>;
  top.tabs[7].focus = show_debug_tab_heading<7, tab_none>;
  top.tabs[8].focus = show_debug_tab_heading<8, tab_none>;
  top.tabs[9].focus = show_debug_tab_heading<9, tab_none>;
  // All ten tabs first get the general callback; the three assignments that follow replace it for
  // the tabs that draw their content themselves, so the order matters.
  for (int t = 0; t < 10; ++t) top.tabs[t].content = select_debug_subpage;
  top.tabs[6].content = show_macros_content;
  top.tabs[7].content = show_pallet_content;
  top.tabs[8].content = show_tool_changer_content;
}

// run_debug_window_tabs: the key to the tab list, then the strips drawn.
void run_debug_window_tabs(int16_t window, int16_t key) {
  tab_list_rec& top = top_tabs[window];
  // Building is put off until the first pass that needs the strips, and the built mark keeps it
  // from being repeated.
  if (!top.built) build_debug_window_tabs(window);
  handle_tab_list_key(&top, key);
  const bool own_page = current_page == windows[window].page_id;
  // The strips are drawn on colour 255 while this window's page is the current one, and on the
  // configured background colour otherwise.
  set_background(uint8_t(own_page ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  set_foreground(0);
  const bool other_current = window == 0 ? (current_page == PAGE_DEBUG_2 || current_page == PAGE_SERVO_PLOT)
                                         : current_page == PAGE_DEBUG_1;
  // current_key is left alone when the other debug page is current, or for the first window also
  // the servo plot page, so that this window's pass does not take a key meant for them.
  if (!other_current) current_key = 0;
  draw_tab_list(&top);
}

// --- the subpage records ---

struct record_pair {
  void* live;
  void* shown;
  size_t size;
};

// Gives the live and shown records of a subpage and their size. The I/O subpages keep theirs
// elsewhere and fill in the result through debug_io_subpage_record; if live stays null, the draw
// pass copies nothing.
record_pair subpage_record(int16_t window, int16_t n) {
  subpage_records& r = records[window];
  switch (n) {
    case SUBPAGE_SYSTEM_DATA: return {&r.system_data[0], &r.system_data[1], sizeof(system_data_rec)};
    case SUBPAGE_FLAGS: return {&r.flags[0], &r.flags[1], sizeof(debug_flags_rec)};
    case SUBPAGE_ADDRESSES: return {&r.addresses[0], &r.addresses[1], sizeof(addresses_rec)};
    case SUBPAGE_KEY_HISTORY: return {&r.key_history[0], &r.key_history[1], sizeof(key_history_snapshot_rec)};
    case SUBPAGE_MAINTENANCE: return {&r.maintenance[0], &r.maintenance[1], sizeof(maintenance_page_rec)};
    case SUBPAGE_QUEUE: return {&r.queue[0], &r.queue[1], sizeof(queue_view_rec)};
    default: {
      record_pair io{nullptr, nullptr, 0};
      debug_io_subpage_record(window, n, &io.live, &io.shown, &io.size);
      return io;
    }
  }
}

bool is_first(int16_t window, screen_window_rec* pane) {
  // A subpage counts as first when its number differs from the last one drawn or the pane asks for
  // a full redraw with 255. Must be asked before last_subpage is updated.
  return *windows[window].subpage != *windows[window].last_subpage || pane->redraw == 255;
}

// --- subpage handlers ---

void system_data_snapshot(int16_t, void* live) { take_system_data_snapshot(static_cast<system_data_rec*>(live)); }
int16_t system_data_compare(void* live, const void* shown) {
  return compare_system_data(static_cast<system_data_rec*>(live), static_cast<const system_data_rec*>(shown));
}
void system_data_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_system_data(pane, static_cast<system_data_rec*>(live), first);
}
int16_t system_data_key(int16_t window, int16_t key) {
  // Returning 0 means the key is taken, so CANCEL is held and reaches the tab strips on the next
  // pass.
  if (key == KCANCEL) return 0;
  // The second window's subpage 10 does not run the command line.
  return window == 0 ? filter_system_data_key(key) : key;
}

void flags_snapshot(int16_t, void* live) { take_debug_flags_snapshot(static_cast<debug_flags_rec*>(live)); }
int16_t flags_compare(void* live, const void* shown) {
  return compare_debug_flags(static_cast<debug_flags_rec*>(live), static_cast<const debug_flags_rec*>(shown));
}
void flags_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_debug_flags_labels(pane);  // the labels on every refresh
  draw_debug_flags_values(pane, static_cast<debug_flags_rec*>(live), first);
}
int16_t flags_and_addresses_key(int16_t, int16_t key) {
  if (key == KCANCEL) return 0;
  // The result is dropped: the flags filter sees the key, but the answer of filter_addresses_key
  // decides whether it is taken.
  filter_debug_flags_key(key);
  // The pane is null until the first draw pass has stored one, hence the test.
  return filter_addresses_key(key, active().pane ? *active().pane : nullptr);
}

void addresses_snapshot(int16_t, void* live) { take_addresses_snapshot(static_cast<addresses_rec*>(live)); }
int16_t addresses_compare(void* live, const void* shown) {
  return compare_addresses_subpage(static_cast<addresses_rec*>(live), static_cast<const addresses_rec*>(shown));
}
void addresses_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  if (first) draw_addresses_labels(pane);
  draw_addresses_values(pane, static_cast<addresses_rec*>(live), first);
}
int16_t addresses_key(int16_t window, int16_t key) { return filter_addresses_key(key, *windows[window].pane); }

// Compare handlers answer 0 for a change and nonzero for none. With -1 here the subpage is
// refreshed only when the pane asks for a redraw.
int16_t never_changes(void*, const void*) { return -1; }
int16_t always_changes(void*, const void*) { return 0; }
void draw_nothing(screen_window_rec*, void*, int16_t) {}
int16_t bdm_key(int16_t, int16_t key) {
  // Gets every key pressed on this subpage, CANCEL included, before the answer is worked out.
  poke_debug_hw(key);
  return key == KCANCEL ? 0 : key;
}
// The empty handlers of TASK-INFO and DATASTORE return 0: the key passes.
int16_t empty_key(int16_t, int16_t key) { return key == KCANCEL ? 0 : key; }

void maintenance_snapshot(int16_t, void* live) { load_maintenance_items(static_cast<maintenance_page_rec*>(live)); }
int16_t maintenance_compare(void* live, const void* shown) {
  // Compares raw bytes, so a difference anywhere in the record, not just in a displayed item,
  // causes a refresh.
  return bytes_differ(live, shown, sizeof(maintenance_page_rec)) ? 0 : -1;
}
void maintenance_draw(screen_window_rec* pane, void* live, int16_t) {
  pane->window.shown = -1;
  auto* rec = static_cast<maintenance_page_rec*>(live);
  // The key is handled before the list is refreshed, so the drawing shows its effect in the same
  // pass.
  handle_maintenance_key(rec);
  refresh_maintenance_list(&pane->window, rec);
}
int16_t maintenance_key(int16_t window, int16_t key) {
  if (key == KCANCEL) return 0;
  // The key goes into the live record, element 0, which is the one the next draw pass hands to
  // maintenance_draw.
  return store_maintenance_key(key, &records[window].maintenance[0]);
}

void queue_snapshot(int16_t, void* live) { take_queue_view_snapshot(static_cast<queue_view_rec*>(live)); }
int16_t queue_compare(void* live, const void* shown) {
  return compare_queue_view(static_cast<queue_view_rec*>(live), static_cast<const queue_view_rec*>(shown));
}
// A key the filter caught makes the drawing full, so that it is acted on.
void queue_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_queue_subpage(pane, static_cast<queue_view_rec*>(live), int16_t(first || queue_subpage_key ? 1 : 0));
}
// The keys the filter does not take go on (SEND to the display keys); CANCEL to the tabs.
int16_t queue_key(int16_t, int16_t key) { return filter_queue_subpage_key(key) == 0 ? 0 : key; }

void key_history_snapshot(int16_t, void* live) { snapshot_key_history(static_cast<key_history_snapshot_rec*>(live)); }
int16_t key_history_compare(void* live, const void* shown) {
  return mark_key_history_changes(static_cast<key_history_snapshot_rec*>(live),
                                  static_cast<const key_history_snapshot_rec*>(shown));
}
void key_history_draw(screen_window_rec* pane, void* live, int16_t) {
  pane->window.shown = -1;
  // The final 1 is passed whatever the draw pass says about first.
  draw_key_history_page(&pane->window, static_cast<const key_history_snapshot_rec*>(live), 1);
}

// The general rule: cursor and page keys, WRITE and CANCEL are consumed.
bool general_rule_consumes(int16_t key) { return (key >= KLEFT && key <= KPDOWN) || key == KWRITE || key == KCANCEL; }

}  // namespace

// A row's position is its subpage number, so rows must keep their place. A row left as {} has a
// null compare, which counts as a change, and a null draw, so nothing is painted for it. Rows 1-7
// and 27 need no key handler because filter_window_key settles those numbers before it looks here.
const debug_subpage_ops_rec debug_subpage_ops[debug_subpage_count + 1] = {
    {},                                                                    // 0
    {discrete_io_subpage_snapshot, discrete_io_subpage_compare, discrete_io_subpage_draw, nullptr},  // 1 DISCRETE I/O
    {discrete_io_2_subpage_snapshot, discrete_io_2_subpage_compare, discrete_io_2_subpage_draw, nullptr},  // 2 DISCRETE I/O 2
    {board2_io_subpage_snapshot, board2_io_subpage_compare, board2_io_subpage_draw, nullptr},  // 3 M2 DISCRETE I/O
    {inputs_one_subpage_snapshot, inputs_one_subpage_compare, inputs_one_subpage_draw, nullptr},  // 4 INPUTS ONE
    {teldo_one_subpage_snapshot, teldo_one_subpage_compare, teldo_one_subpage_draw, nullptr},  // 5 TELDO ONE
    {teldo_two_subpage_snapshot, teldo_two_subpage_compare, teldo_two_subpage_draw, nullptr},  // 6 TELDO TWO
    {m2_inputs_subpage_snapshot, m2_inputs_subpage_compare, m2_inputs_subpage_draw, nullptr},  // 7 M2 INPUTS
    {},                                                                    // 8
    {serial_keypad_subpage_snapshot, serial_keypad_subpage_compare, serial_keypad_subpage_draw,
     flags_and_addresses_key},  // 9 SERIAL KEYPAD
    {system_data_snapshot, system_data_compare, system_data_draw, system_data_key},          // 10 RAW DATA
    {},                                                                                      // 11
    {flags_snapshot, flags_compare, flags_draw, flags_and_addresses_key},                    // 12 FLAGS
    {addresses_snapshot, addresses_compare, addresses_draw, addresses_key},                  // 13 ADDRESSES
    {nullptr, never_changes, draw_nothing, bdm_key},                                         // 14 BDM
    {irq_info_subpage_snapshot, irq_info_subpage_compare, irq_info_subpage_draw, irq_info_subpage_key},  // 15 IRQ-INFO
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 16 TASK-INFO
    {},                                                                                      // 17
    {queue_snapshot, queue_compare, queue_draw, queue_key},                                  // 18 Q/LOOKAHEAD
    {maintenance_snapshot, maintenance_compare, maintenance_draw, maintenance_key},          // 19 MAINT
    {},                                                                                      // 20
    {},                                                                                      // 21
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 22 NAMES
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 23 DICTIONARY
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 24 DATASETS
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 25 ALL DRAM
    {nullptr, always_changes, draw_nothing, empty_key},                                      // 26 FREE DRAM
    {key_history_snapshot, key_history_compare, key_history_draw, nullptr},                  // 27 KEY HISTORY
};

namespace {

void draw_window_pass(int16_t window, screen_window_rec* pane) {
  const debug_window_state& w = windows[window];
  active_window = window;
  const bool own_page = get_current_page() == w.page_id;  // 1
  // Returns with the key word untouched, so a key already held stays held while the debug display
  // mode is off.
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;  // 2
  window_rec* win = &pane->window;
  if (!win->created) {  // 3
    // A newly created window has nothing on it; 255 makes this pass run the tab strips and treat
    // the subpage as first.
    create_window(win, "", 0, 243, 0, 0, desc_width(pane->desc), desc_height(pane->desc));
    pane->redraw = 255;
  }
  set_window_highlight(win, HIGHLIGHT_FRAME_DEBUG, own_page ? 255 : get_setting(SETTING_BACKGROUND_COLOR));  // 4
  *w.pane = pane;  // 5
  // The strips, and with them the callbacks that choose the subpage or draw macros, pallet and
  // tool changer content, run only for a held key or a redraw; other passes just refresh the
  // current subpage.
  if (*w.key || pane->redraw) {  // 6
    *w.refresh = -1;
    // WRITE pressed while no subpage is shown may enter one, so a full redraw is requested before
    // the strips handle the key.
    if (*w.subpage == 0 && *w.key == KWRITE) pane->redraw = 255;
    run_debug_window_tabs(window, *w.key);
  }
  // Read after the strips have run, because their callbacks may just have changed it.
  const int16_t n = *w.subpage;
  // Setting the last subpage to 0 makes a return count as first: going from 13 to the strip and
  // back to 13 compares 13 with 0 and draws the labels again.
  if (n <= 0 || n > debug_subpage_count) {  // 7
    *w.last_subpage = 0;
    *w.refresh = 0;
    *w.key = 0;
    return;
  }
  const debug_subpage_ops_rec& ops = debug_subpage_ops[n];
  const record_pair r = subpage_record(window, n);
  if (ops.snapshot) ops.snapshot(window, r.live);  // 8
  // A pane redraw forces a refresh and skips the compare. Otherwise the answer is turned round:
  // maintenance_compare gives 0 when bytes differ, so refresh is 1, while never_changes gives -1,
  // so refresh is 0.
  int16_t refresh;  // 9
  if (pane->redraw) refresh = -1;
  else refresh = (ops.compare ? ops.compare(r.live, r.shown) : 0) == 0 ? 1 : 0;
  // While this page is current, keys waiting for the other window or the servo plot are dropped,
  // so that they are not acted on there later.
  if (own_page) {  // 10
    *windows[1 - window].key = 0;
    servo_plot_pending_key = 0;
  }
  // LATHE: IRQ-INFO shows its title only in the first window.
  const bool drawn = is_mill || window == 1 || n != SUBPAGE_IRQ_INFO;
  if (refresh) {  // 11
    if (ops.draw && drawn) ops.draw(pane, r.live, is_first(window, pane) ? 1 : 0);
    // Copied after drawing, so the next compare is made against what this pass drew. It is also
    // copied when drawn is false, which keeps the two records in step.
    if (r.live) std::memcpy(r.shown, r.live, r.size);
    *w.last_subpage = n;
  }
  *w.refresh = 0;  // 12
  *w.key = 0;
}

// Returns 0 for a key it takes and the key itself for one it passes on. There is one slot per
// window, so a second key taken before the next draw pass replaces the first.
int16_t filter_window_key(int16_t window, int16_t key) {
  const debug_window_state& w = windows[window];
  active_window = window;
  const int16_t n = *w.subpage;
  bool consume;
  if (n >= 1 && n <= 7) {
    // The I/O subpages 1-7 take just CANCEL; the other keys pass on to the rest of the control.
    consume = key == KCANCEL;
  } else if (n == SUBPAGE_KEY_HISTORY) {
    // The history handler sees every key, but its outcome plays no part in whether the key is
    // taken; the general rule decides that.
    handle_key_history_key(key);
    consume = general_rule_consumes(key);
  } else if (n >= 1 && n <= debug_subpage_count && debug_subpage_ops[n].key) {
    // Only the low byte of the answer is tested, and 0 and CANCEL both mean taken. That is why
    // queue_key can return CANCEL unchanged and still have it held. The word stored is the
    // original key, not the answer.
    const uint8_t result = uint8_t(debug_subpage_ops[n].key(window, key));
    consume = result == 0 || result == KCANCEL;
  } else {
    consume = general_rule_consumes(key);
  }
  if (!consume) return key;
  *w.key = key;
  return 0;
}

}  // namespace

int16_t get_debug_window_subpage() { return debug_window_subpage; }
int16_t get_second_debug_window_subpage() { return second_debug_window_subpage; }

void draw_debug_window(screen_window_rec* pane) { draw_window_pass(0, pane); }
int16_t filter_debug_window_key(int16_t key) { return filter_window_key(0, key); }
void draw_second_debug_window(screen_window_rec* pane) { draw_window_pass(1, pane); }
int16_t filter_second_debug_window_key(int16_t key) { return filter_window_key(1, key); }

void reset_debug_windows_words() {
  debug_window_subpage = second_debug_window_subpage = 0;
  debug_window_last_subpage = second_debug_window_last_subpage = 0;
  debug_window_key = second_debug_window_key = 0;
  debug_window_refresh = second_debug_window_refresh = -1;
  debug_window_pane = second_debug_window_pane = nullptr;
  // Clearing the strips also clears their built mark, so the next pass that needs them builds them
  // again and checks afresh which boards and changers are present.
  std::memset(top_tabs, 0, sizeof top_tabs);
  std::memset(nested_tabs, 0, sizeof nested_tabs);
  // Zeroes both live and shown copies, so no later compare is made against values from before the
  // reset.
  std::memset(records, 0, sizeof records);
  active_window = 0;
}
