// Debug subpage 15 (IRQ-INFO), two pages switched with Page Up and Page
// Down: the serial channels and interrupt sources with the user port's
// transmit counters and the interrupt statistics, and the 256 K-bits. No
// serial channel record is attached on the host and nothing counts
// interrupts, so those figures stay empty or 0. Runs on the CNC thread.
#include <cstring>

#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_windows.h"
#include "emulator/host.h"
#include "executive/key_codes.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "transfer/rs232.h"

namespace {

constexpr int16_t hint_colour = 71;
constexpr int32_t shown_limit = 1000000000;  // a figure of 10^9 or more shows as 0

// 999999999 passes and 1000000000 becomes 0. Negative figures pass unchanged.
int32_t shown_figure(int32_t v) { return v >= shown_limit ? 0 : v; }

// The pane can be drawn while another page is current; the key hints and the page keys depend on
// this test.
bool own_page_current(screen_window_rec* pane) { return get_current_page() == pane->page_id; }

void text(window_rec* win, int16_t x, int16_t y, const char* t) { debug_io_text(win, x, y, t); }

// The limit applies before formatting, so the longest number is a negative one of 11 characters,
// which fits the 16 bytes with its terminator. A wider format would need a larger buffer.
void figure(window_rec* win, int16_t x, int16_t y, const char* format, int32_t v) {
  char line[16];
  format_string(line, format, shown_figure(v));
  text(win, x, y, line);
}

void draw_page_1_labels(screen_window_rec* pane) {
  window_rec* win = &pane->window;
  text(win, 16, 30, "           PSC-0     PSC-1     PSC-2     PSC-3     IRQ 5     IRQ 6     IRQ 7");
  text(win, 16, 44, "           GWELP       AUX      USER   SPECIAL     FOLVA     TELDO   BUS-ERR");
  static constexpr const char* rows[10] = {"Mode",        "Bytes RX'd", "Bytes TX'd", "B Full Cnt", "Discard Cnt",
                                           "Other Error", "Speed",      "Format",     "Flow",       "Init Count"};
  // Row i stands at y = 86 + 14 i; draw_page_1_values relies on these heights for its figures.
  for (int16_t i = 0; i < 10; ++i) text(win, 10, int16_t(86 + 14 * i), rows[i]);
  static constexpr int16_t not_available[11][2] = {{136, 128}, {216, 128}, {296, 128}, {376, 128},
                                                   {136, 142}, {216, 142}, {296, 142}, {376, 142},
                                                   {136, 156}, {216, 156}, {376, 156}};
  for (const auto& at : not_available) text(win, at[0], at[1], "N/A");
  if (own_page_current(pane)) {
    set_window_colour(win, hint_colour);
    text(win, 16, int16_t(desc_height(pane->desc) - 42),
         "PRESS PAGE DOWN TO GO TO THE SECOND PAGE OF IRQ INFORMATION");
    // Back to colour 0, because the values drawn next set no colour of their own.
    set_window_colour(win, 0);
  }
}

// A full drawing writes all the figures; otherwise just those whose change mark is -1, as
// compare_irq_info sets it. The marks are cleared once drawn, so a figure is not repeated until
// the next difference. The state line at the top has no mark and is written on each call.
void draw_page_1_values(screen_window_rec* pane, irq_info_rec* rec, bool full) {
  window_rec* win = &pane->window;
  // No channel record is attached: every column tells the user port's state.
  for (int16_t k = 0; k < 4; ++k)
    text(win, int16_t(88 + 80 * k), 86, send_abort_flag == -1 ? "discarding" : "    normal");
  // These heights are label rows 3, 4 and 5 (86 + 14 * 3 = 128), so the order of rec->rs232 must
  // match "B Full Cnt", "Discard Cnt" and "Other Error".
  static constexpr int16_t rs232_y[3] = {128, 142, 156};
  for (int i = 0; i < 3; ++i)
    if (full || rec->rs232_changed[i] == -1) {
      figure(win, 248, rs232_y[i], "%9ld", rec->rs232[i]);
      rec->rs232_changed[i] = 0;
    }
  if (full) {
    text(win, 504, 84, "Entries");
    text(win, 480, 126, "Recursions");
    text(win, 504, 168, "Buckets");
  }
  if (full || rec->entry_changed == -1) figure(win, 504, 98, "%7ld", rec->entry_count);
  if (full || rec->recursion_changed == -1) figure(win, 504, 140, "%7ld", rec->recursion_count);
  if (full || rec->buckets_changed == -1)
    for (int16_t k = 0; k < 8; ++k) figure(win, 504, int16_t(182 + 14 * k), "%7ld", rec->buckets[k]);
  rec->entry_changed = rec->recursion_changed = rec->buckets_changed = 0;
}

void draw_page_2_labels(screen_window_rec* pane) {
  window_rec* win = &pane->window;
  text(win, 16, 128, "1 = INACTIVE");
  text(win, 16, 142, "0 = ACTIVE");
  text(win, 16, 156, "K-BITS");
  static constexpr const char* rows[4] = {"0 :", "8 :", "16:", "24:"};
  // Each label is the number of the first byte in its row, at the same height as that row's
  // digits.
  for (int16_t r = 0; r < 4; ++r) text(win, 16, int16_t(170 + 14 * r), rows[r]);
  if (own_page_current(pane)) {
    set_window_colour(win, hint_colour);
    text(win, 16, int16_t(desc_height(pane->desc) - 42), "PRESS PAGE UP TO GO TO THE FIRST PAGE OF IRQ INFORMATION");
    set_window_colour(win, 0);
  }
}

// Eight rows of bytes b / 8; each byte eight 8-pixel cells, bit 0 first, one empty cell after it.
void draw_page_2_values(screen_window_rec* pane, irq_info_rec* rec, bool full) {
  // One mark covers all 32 bytes, so a single changed bit redraws the whole block.
  if (!full && rec->k_bits_changed != -1) return;
  window_rec* win = &pane->window;
  for (int16_t b = 0; b < 32; ++b) {
    char digits[9];
    // Bit 0 comes out leftmost: a byte of 5 shows as "10100000".
    for (int j = 0; j < 8; ++j) digits[j] = (rec->k_bits[b] >> j) & 1 ? '1' : '0';
    digits[8] = 0;
    text(win, int16_t(48 + 72 * (b % 8)), int16_t(170 + 14 * (b / 8)), digits);
  }
  rec->k_bits_changed = 0;
}

void draw_page(screen_window_rec* pane, irq_info_rec* rec, bool full) {
  if (rec->page == 2) {
    if (full) draw_page_2_labels(pane);
    draw_page_2_values(pane, rec, full);
  } else {
    if (full) draw_page_1_labels(pane);
    draw_page_1_values(pane, rec, full);
  }
}

}  // namespace

// Fills the live record and settles its page first. A page other than 1 or 2, as in a zeroed
// record, becomes 1. The key is then used up, so one press moves at most one page, and Page Up on
// page 1 or Page Down on page 2 changes nothing.
void take_irq_info_snapshot(irq_info_rec* rec) {
  if (rec->page != 1 && rec->page != 2) rec->page = 1;
  if (irq_page_key == KPUP && rec->page == 2) rec->page = 1;
  if (irq_page_key == KPDOWN && rec->page == 1) rec->page = 2;
  irq_page_key = 0;
  for (int16_t k = 0; k < 4; ++k) rec->channels[k] = nullptr;
  rec->entry_count = irq_entry_count;
  rec->recursion_count = irq_recursion_count;
  std::memcpy(rec->buckets, irq_bucket_counts, sizeof rec->buckets);
  std::memcpy(rec->k_bits, k_bits, sizeof rec->k_bits);
  // The order here fixes which row of page 1 shows which counter.
  rec->rs232[0] = serial_busy_thousands;
  rec->rs232[1] = serial_sends_given_up;
  rec->rs232[2] = serial_send_failures;
}

// Sets marks in the live record and never clears them; the drawing does that. The result doesn't
// tell whether anything differed: it is -1 when both pointers name the same record and 0
// otherwise.
int16_t compare_irq_info(irq_info_rec* live, const irq_info_rec* shown) {
  if (live == shown) return -1;
  if (live->page != shown->page) {
    // A page change calls for a full drawing, which writes every figure of the new page, so the
    // single marks needn't be set.
    live->page_changed = -1;
    return 0;
  }
  if (live->page == 1) {
    for (int i = 0; i < 3; ++i)
      if (live->rs232[i] != shown->rs232[i]) live->rs232_changed[i] = -1;
    if (live->entry_count != shown->entry_count) live->entry_changed = -1;
    if (live->recursion_count != shown->recursion_count) live->recursion_changed = -1;
    for (int k = 0; k < 4; ++k)
      if (live->channels[k] != shown->channels[k]) live->channel_changed[k] = -1;
    // Marked without a comparison, so the eight bucket figures are redrawn after each comparison
    // on page 1.
    live->buckets_changed = -1;
  } else if (std::memcmp(live->k_bits, shown->k_bits, sizeof live->k_bits) != 0) {
    live->k_bits_changed = -1;
  }
  return 0;
}

// Works in three ways: a waiting page key just switches the page and leaves the drawing to a later
// call, a full or page-change call draws labels and values, and any other call draws the marked
// values.
void draw_irq_info_subpage(screen_window_rec* pane, irq_info_rec* rec, int16_t full) {
  window_rec* win = &pane->window;
  set_window_colour(win, 0);
  // New figures are written straight over the old ones with no erasing first, so the text has to
  // cover its background.
  set_window_opaque_text(win, 1);
  if (own_page_current(pane) && irq_page_key_waiting) {
    if (irq_page_key == KPDOWN && rec->page == 1) rec->page = 2;
    if (irq_page_key == KPUP && rec->page == 2) rec->page = 1;
    // The screen pass clears the pane's redraw byte after this call, so the
    // full drawing is asked for through the page mark, drawn on the next pass.
    irq_page_key_waiting = 0;
    // Cleared so that the next snapshot doesn't act on the same key press again.
    irq_page_key = 0;
    rec->page_changed = -1;
    return;
  }
  if (full || rec->page_changed == -1) {
    // The other page's texts go: the area between the tab strips is cleared.
    if (rec->page_changed == -1) {
      // Needed because the two pages put their texts in different places, and drawing one would
      // leave parts of the other standing.
      set_background(uint8_t(win->background));
      clear_area(2, 23, 627, 303);
    }
    draw_page(pane, rec, true);
    // Cleared after the drawing; left at -1 it would clear and redraw the whole area on each pass.
    rec->page_changed = 0;
    return;
  }
  draw_page(pane, rec, false);
}

// Stores the key without switching the page; the switch happens in the snapshot or in the drawing,
// whichever takes the key first. The result is -1 for a key taken here and 0 for any other, which
// also cancels a press still waiting for the drawing.
int16_t filter_irq_info_key(int16_t key) {
  if (key == KPUP || key == KPDOWN) {
    irq_page_key = key;
    irq_page_key_waiting = -1;
    return -1;
  }
  irq_page_key_waiting = 0;
  return 0;
}
