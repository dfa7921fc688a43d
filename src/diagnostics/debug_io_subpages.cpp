// The machine I/O and data subpages as entries of the debug windows' subpage
// index: each window's live record and shown copy of every one of them, and
// the draw steps in the variant each subpage takes (labels on the first
// draw, labels on every refresh, always in full, or one draw with the first
// flag). Runs on the CNC thread.
#include <cstring>

#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_windows.h"
#include "executive/key_codes.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

int32_t irq_entry_count;
int32_t irq_recursion_count;
int32_t irq_bucket_counts[8];
int16_t irq_page_key;
int16_t irq_page_key_waiting;
void (*debug_io_text_recorder)(int16_t x, int16_t y, const char* text);

namespace {

// Each window's records: [0] live, [1] the copy last drawn.
struct io_records {
  discrete_io_rec discrete_io[2];
  discrete_io_2_rec discrete_io_2[2];
  board2_io_rec board2_io[2];
  axis_input_bits_rec inputs_one[2];
  analog_data_rec teldo_one[2];
  teldo_two_rec teldo_two[2];
  axis_input_bits_rec m2_inputs[2];
  serial_keypad_rec serial_keypad[2];
  irq_info_rec irq_info[2];
};
io_records records[2];

template <typename T>
bool pair(T (&r)[2], void** live, void** shown, size_t* size) {
  *live = &r[0];
  *shown = &r[1];
  *size = sizeof(T);
  return true;
}

// The key held for the draw pass of the window the pane belongs to.
int16_t held_key(const screen_window_rec* pane) {
  return pane == second_debug_window_pane ? second_debug_window_key : debug_window_key;
}

template <typename T>
T* as(void* p) {
  return static_cast<T*>(p);
}
template <typename T>
const T* as(const void* p) {
  return static_cast<const T*>(p);
}

}  // namespace

bool debug_io_subpage_record(int16_t window, int16_t n, void** live, void** shown, size_t* size) {
  if (window < 0 || window > 1) return false;
  io_records& r = records[window];
  switch (n) {
    case SUBPAGE_DISCRETE_IO: return pair(r.discrete_io, live, shown, size);
    case SUBPAGE_DISCRETE_IO_2: return pair(r.discrete_io_2, live, shown, size);
    case SUBPAGE_M2_DISCRETE_IO: return pair(r.board2_io, live, shown, size);
    case SUBPAGE_INPUTS_ONE: return pair(r.inputs_one, live, shown, size);
    case SUBPAGE_TELDO_ONE: return pair(r.teldo_one, live, shown, size);
    case SUBPAGE_TELDO_TWO: return pair(r.teldo_two, live, shown, size);
    case SUBPAGE_M2_INPUTS: return pair(r.m2_inputs, live, shown, size);
    case SUBPAGE_SERIAL_KEYPAD: return pair(r.serial_keypad, live, shown, size);
    case SUBPAGE_IRQ_INFO: return pair(r.irq_info, live, shown, size);
    default: return false;
  }
}

// --- 1 DISCRETE I/O: labels on the first draw ---
void discrete_io_subpage_snapshot(int16_t, void* live) { take_discrete_io_snapshot(as<discrete_io_rec>(live)); }
int16_t discrete_io_subpage_compare(void* live, const void* shown) {
  return mark_discrete_input_changes(as<discrete_io_rec>(live), as<discrete_io_rec>(shown));
}
void discrete_io_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  auto* rec = as<discrete_io_rec>(live);
  if (first) {
    find_discrete_io_font(rec);
    draw_discrete_io_headings(rec, pane);
  }
  draw_discrete_inputs(rec, pane, first);
  draw_discrete_outputs(rec, pane, first);
}

// --- 2 DISCRETE I/O 2: labels on every refresh ---
void discrete_io_2_subpage_snapshot(int16_t, void* live) { take_discrete_io_2_snapshot(as<discrete_io_2_rec>(live)); }
int16_t discrete_io_2_subpage_compare(void* live, const void* shown) {
  return mark_discrete_io_2_changes(as<discrete_io_2_rec>(live), as<discrete_io_2_rec>(shown));
}
void discrete_io_2_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_discrete_io_2_labels(pane, as<discrete_io_2_rec>(live));
  draw_discrete_io_2_values(pane, as<discrete_io_2_rec>(live), first);
}

// --- 3 M2 DISCRETE I/O: labels on every refresh ---
void board2_io_subpage_snapshot(int16_t, void* live) { take_board2_io_snapshot(as<board2_io_rec>(live)); }
int16_t board2_io_subpage_compare(void* live, const void* shown) {
  return compare_board2_io(as<board2_io_rec>(live), as<board2_io_rec>(shown));
}
void board2_io_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_board2_io_labels(pane);
  draw_board2_io_values(pane, as<board2_io_rec>(live), first);
}

// --- 4 INPUTS ONE: labels on every refresh ---
void inputs_one_subpage_snapshot(int16_t, void* live) { take_axis_input_snapshot(as<axis_input_bits_rec>(live)); }
int16_t inputs_one_subpage_compare(void* live, const void* shown) {
  return compare_axis_input_bits(as<axis_input_bits_rec>(live), as<axis_input_bits_rec>(shown));
}
void inputs_one_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_axis_input_labels(pane);
  draw_axis_input_values(pane, as<axis_input_bits_rec>(live), first);
}

// --- 5 TELDO ONE: always in full ---
void teldo_one_subpage_snapshot(int16_t, void* live) { take_analog_data_snapshot(as<analog_data_rec>(live)); }
int16_t teldo_one_subpage_compare(void* live, const void* shown) {
  return compare_analog_data(as<analog_data_rec>(live), as<analog_data_rec>(shown));
}
void teldo_one_subpage_draw(screen_window_rec* pane, void* live, int16_t) {
  pane->window.shown = -1;
  draw_analog_data_labels(pane);
  draw_analog_data_values(pane, as<analog_data_rec>(live), 1);
}

// --- 6 TELDO TWO: one draw with the first flag ---
void teldo_two_subpage_snapshot(int16_t, void* live) { take_teldo_two_snapshot(as<teldo_two_rec>(live)); }
int16_t teldo_two_subpage_compare(void* live, const void* shown) {
  return compare_teldo_two(as<teldo_two_rec>(live), as<teldo_two_rec>(shown));
}
void teldo_two_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  draw_teldo_two(pane, as<teldo_two_rec>(live), first);
}

// --- 7 M2 INPUTS: labels on the first draw ---
// LATHE: the subpage shows its title only (gathering and drawing do nothing).
void m2_inputs_subpage_snapshot(int16_t, void* live) {
  if constexpr (is_mill) take_board2_input_snapshot(as<axis_input_bits_rec>(live));
}
int16_t m2_inputs_subpage_compare(void* live, const void* shown) {
  return compare_board2_input_bits(as<axis_input_bits_rec>(live), as<axis_input_bits_rec>(shown));
}
void m2_inputs_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  if constexpr (!is_mill) return;
  pane->window.shown = -1;
  if (first) draw_board2_input_labels(pane);
  draw_board2_input_values(pane, as<axis_input_bits_rec>(live), first);
}

// --- 9 SERIAL KEYPAD INPUTS: the held key's action on every refresh, labels on the first draw ---
void serial_keypad_subpage_snapshot(int16_t, void* live) { take_serial_keypad_snapshot(as<serial_keypad_rec>(live)); }
int16_t serial_keypad_subpage_compare(void* live, const void* shown) {
  return compare_serial_keypad_inputs(as<serial_keypad_rec>(live), as<serial_keypad_rec>(shown));
}
void serial_keypad_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  auto* rec = as<serial_keypad_rec>(live);
  test_key_not_cancel(held_key(pane));  // the result is not used
  if (first || !rec->font) {
    choose_serial_keypad_font(rec);
    draw_serial_keypad_labels(rec, pane);
  }
  draw_serial_keypad_values(rec, pane, first);
}

// --- 15 IRQ-INFO: the held key's action on the first draw ---
void irq_info_subpage_snapshot(int16_t, void* live) { take_irq_info_snapshot(as<irq_info_rec>(live)); }
int16_t irq_info_subpage_compare(void* live, const void* shown) {
  return compare_irq_info(as<irq_info_rec>(live), as<irq_info_rec>(shown));
}
void irq_info_subpage_draw(screen_window_rec* pane, void* live, int16_t first) {
  pane->window.shown = -1;
  if (first) filter_irq_info_key(held_key(pane));
  draw_irq_info_subpage(pane, as<irq_info_rec>(live), first);
}
int16_t irq_info_subpage_key(int16_t, int16_t key) {
  if (key == KCANCEL) return 0;
  return filter_irq_info_key(key) != 0 ? 0 : key;
}

// --- drawing ---

void debug_io_text(window_rec* win, int16_t x, int16_t y, const char* text) {
  draw_window_text(win, x, y, text, int16_t(std::strlen(text)));
  if (debug_io_text_recorder) debug_io_text_recorder(x, y, text);
}

void debug_io_field(window_rec* win, int16_t x, int16_t y, const char* text) {
  draw_window_field_text(win, x, y, text, 1, 0);
  if (debug_io_text_recorder) debug_io_text_recorder(x, y, text);
}

void reset_debug_io_pages_words() {
  std::memset(records, 0, sizeof records);
  irq_entry_count = 0;
  irq_recursion_count = 0;
  std::memset(irq_bucket_counts, 0, sizeof irq_bucket_counts);
  irq_page_key = 0;
  irq_page_key_waiting = 0;
  debug_io_text_recorder = nullptr;
}
