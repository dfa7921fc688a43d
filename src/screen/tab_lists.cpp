// Tabbed lists and tab strips: building a list from its titles, drawing the
// strip with raised and lowered tabs, the key state machine (not entered,
// tab strip, nested strip, content) and the content area's scroll bar. Runs
// on the CNC thread.
#include "screen/tab_lists.h"

#include <cmath>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/widget_support.h"

// Keeps a tab list's layout, focus and drawing together in one tab_list_rec. create_tab_list must
// run first, because it fills the geometry the drawing functions read; fit_tab_titles may then lay
// the tabs out again side by side. Keys enter through handle_tab_list_key, whose state decides
// whether they go to the outer strip, to the nested list of the current tab or to the content
// callback. Moving along a strip runs select_tab, which redraws the tabs, and then focus_tab,
// which clears the rectangle and calls the new tab's focus callback. The content_request word
// tells the content callback that a full drawing is due.
int32_t tab_list_last_tab;
// Holds -1 while the outer strip has the focus, and also when the current tab has no nested list.
int32_t tab_list_last_sub_tab;

namespace {

// Placeholder callbacks that create_tab_list installs, so a tab without its own content or focus
// function can still be entered.
void no_content(int16_t) {}
void no_focus() {}

// Corner pixels (a, b) of a tab's slanted corners.
constexpr int8_t corner_pixels[15][2] = {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 6}, {6, 7},
                                         {1, 1}, {2, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {6, 6}};
// How far both ends of the first inside rows move outwards after each row.
constexpr int8_t inside_row_growth[4] = {2, 1, 0, 1};

// An entry counts as a tab by its first title byte alone, so an entry with an empty title is a gap
// that is neither drawn nor selected.
bool present(const tab_entry_rec& e) { return e.title[0] != 0; }

// Checks the range only: a gap between two tabs passes, so callers that need a visible tab use
// is_tab_present as well.
bool valid_index(const tab_list_rec* tabs, int16_t i) { return i >= 0 && i < tabs->tab_count && i < tab_count_max; }

// y is the tab's outer edge. A tab of side 1 grows 21 pixels down from it towards the rectangle
// below; with another side it grows 21 pixels up, so the same points serve both strips.
void build_shape(tab_entry_rec& e, int16_t x, int16_t y, int16_t w, int16_t side) {
  const int16_t ey = int16_t(side == 1 ? y + 7 : y - 7);
  const int16_t fy = int16_t(side == 1 ? y + 21 : y - 21);
  const int16_t ty = int16_t(side == 1 ? y + 5 : y - 17);
  // Point 0 is where the title starts. Points 1 to 12 form six pairs, one per edge: left corner,
  // outer edge, right corner, right side, base, left side. Neighbouring edges share a position,
  // which is why most points appear twice.
  const int16_t pts[13][2] = {{x, ty},
                              {x, ey},
                              {int16_t(x + 7), y},
                              {int16_t(x + 7), y},
                              {int16_t(x + w - 7), y},
                              {int16_t(x + w - 7), y},
                              {int16_t(x + w), ey},
                              {int16_t(x + w), ey},
                              {int16_t(x + w), fy},
                              {int16_t(x + w), fy},
                              {x, fy},
                              {x, fy},
                              {x, ey}};
  std::memcpy(e.shape, pts, sizeof pts);
}

// Edge k joins shape points 2k + 1 and 2k + 2.
void draw_edge(const tab_entry_rec& e, int k, int16_t dx, int16_t dy) {
  const int16_t* a = e.shape[2 * k + 1];
  const int16_t* b = e.shape[2 * k + 2];
  draw_line(int16_t(a[0] + dx), int16_t(a[1] + dy), int16_t(b[0] + dx), int16_t(b[1] + dy));
}

void call_content(tab_entry_rec& e, int16_t full) {
  if (e.content) e.content(full);
}

}  // namespace

// Gives the pixels by which neighbouring tabs must overlap so that the strip fits between x0 and
// x1, or 0 when it fits already. It counts in 8-pixel cells and adds 2 cells of padding per title.
// Three titles of 10 cells between 0 and 240 need 36 cells where 30 exist; the missing 6 are
// shared by two joints, so each overlap is 3 cells, or 24 pixels.
int16_t compute_tab_overlap(int16_t x0, int16_t x1, const char* const* titles) {
  int32_t sum = 0, n = 0;
  for (int j = 0; j < tab_count_max; ++j) {
    if (!titles[j]) continue;
    int32_t cells = get_text_cells(titles[j]);
    sum += cells < tab_title_cells ? cells + 2 : tab_title_cells + 2;
    if (j == 0 || titles[j - 1]) {
      ++n;
    } else {
      // After a gap the count is taken from the index instead of being increased: titles at 0, 1
      // and 3 give 3, which means two joints.
      n = j;
      sum += 2;
    }
  }
  // A single tab has no joint to overlap, and the division below would be by zero.
  if (n <= 1) return 0;
  // Rounding up makes the overlap a little too large rather than letting the last tab pass x1.
  double v = double(sum + x0 / 8 - x1 / 8) / double(n - 1);
  return v < 0 ? 0 : int16_t(std::ceil(v) * 8);
}

// Resets the whole record and lays the tabs out from left to right. Content, focus and nested
// pointers are overwritten here, so a caller has to set them after this call. A null title leaves
// a gap whose index stays reserved.
void create_tab_list(tab_list_rec* tabs, const char* const* titles, int16_t side, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1) {
  const int16_t overlap = compute_tab_overlap(x0, x1, titles);
  // The baseline is the strip's outer edge: above the rectangle for side 1, below it otherwise.
  const int16_t baseline = int16_t(side == 1 ? y0 - tab_strip_height : y1 + tab_strip_height);

  tabs->x0 = x0;
  tabs->y0 = y0;
  tabs->x1 = x1;
  tabs->y1 = y1;
  tabs->state = TAB_STATE_NOT_ENTERED;
  tabs->current_tab = 0;
  tabs->tab_count = 0;
  tabs->built = -1;
  tabs->underline_off = 0;
  tabs->outline_colour = 0;
  tabs->track_colour = 255;

  window_rec* win = &tabs->window;
  create_window(win, "", 0, 0, x0, int16_t(y0 - tab_strip_height), int16_t(x1 - x0), int16_t(y1 - y0 + 42));
  win->shown = -1;  // text may be written into it without a frame being drawn
  win->client_y0 = int16_t(win->y0 + 23);
  win->client_y1 = int16_t(win->y1 - 23);
  set_window_highlight(win, page_frame_colour(), 255);

  for (int i = 0; i < tab_count_max; ++i) {
    tab_entry_rec& e = tabs->tabs[i];
    const tab_entry_rec* prev = i > 0 ? &tabs->tabs[i - 1] : nullptr;
    e.content_request = 0;
    e.content_shown = 0;
    e.content = no_content;
    e.focus = no_focus;
    e.nested = nullptr;
    const int16_t prev_x1 = prev ? prev->line_x1 : x0;
    if (titles[i]) {
      e.side = side;
      // Mended: a 16-bit title is cut to what the 52-byte buffer holds; an
      // 8-bit title to its first 50 characters.
      copy_dual_text_bounded(e.title, titles[i], tab_title_size);
      // Cutting at a byte index suits 8-bit text only, so a 16-bit title is left as the bounded
      // copy made it.
      if (!is_wide_text(e.title) && get_text_length(e.title) > tab_title_cells) e.title[tab_title_cells] = 0;
      e.width = int16_t(get_text_cells(e.title) * language_cell_width + 16);
      e.line_x0 = prev ? int16_t(prev_x1 - overlap) : x0;
      e.line_x1 = prev ? int16_t(prev_x1 + e.width - overlap) : int16_t(x0 + e.width);
      e.line_y0 = e.line_y1 = baseline;
      build_shape(e, e.line_x0, baseline, e.width, side);
      // Mended: the tab before this one is drawn over its first `overlap`
      // pixels, where a centred title (8 pixels in) would lose its first
      // letters; the title starts one pixel clear of that tab's side instead.
      if (prev && overlap > 0) e.shape[0][0] = int16_t(e.shape[0][0] + overlap - 7);
      // Both branches give i + 1, so tab_count is one past the last title with gaps included:
      // titles at 0, 1 and 3 give 4. Loops up to tab_count therefore still have to test for
      // presence.
      tabs->tab_count = (!prev || !present(*prev)) ? int16_t(i + 1) : int16_t(tabs->tab_count + 1);
    } else {
      e.side = 0;
      std::memset(e.title, 0, sizeof e.title);
      e.width = 0;
      // A gap has zero width and sits at the end of the tab before it, so the next tab continues
      // from there.
      e.line_x0 = e.line_x1 = prev_x1;
      e.line_y0 = e.line_y1 = baseline;
      std::memset(e.shape, 0, sizeof e.shape);
    }
  }
}

// An 8-bit title without the blanks some texts carry around the word (the
// padding of a strip laid out with full-width tabs).
static void trim_title_blanks(tab_entry_rec& e) {
  // The scan below compares single bytes, which is only meaningful for 8-bit text.
  if (is_wide_text(e.title)) return;
  size_t start = 0, end = std::strlen(e.title);
  while (start < end && e.title[start] == ' ') ++start;
  while (end > start && e.title[end - 1] == ' ') --end;
  if (start == end) return;  // a blank title keeps its blanks: it stays present
  // Source and destination overlap, so this has to be memmove and not memcpy.
  std::memmove(e.title, e.title + start, end - start);
  e.title[end - start] = 0;
}

// Replaces the overlapping layout by tabs that touch each other, if the trimmed titles leave room.
// It needs the side and baseline that create_tab_list stored. Titles stay trimmed even when the
// layout is kept.
void fit_tab_titles(tab_list_rec* tabs) {
  int32_t text = 0, count = 0;
  for (tab_entry_rec& e : tabs->tabs)
    if (present(e)) {
      trim_title_blanks(e);
      text += get_text_cells(e.title) * language_cell_width;
      ++count;
    }
  if (count == 0) return;
  const int32_t room = tabs->x1 - tabs->x0 - text;
  if (room < count * 2) return;  // not even a pixel each side: the overlapping layout stays
  // The spare room is shared equally, up to 16 pixels per tab. With 600 pixels, five tabs and 560
  // pixels of text, 40 are left and each tab gets 8.
  const int16_t pad = int16_t(room / count < 16 ? room / count : 16);
  int16_t x = tabs->x0;
  for (tab_entry_rec& e : tabs->tabs) {
    if (!present(e)) {
      e.line_x0 = e.line_x1 = x;
      continue;
    }
    e.width = int16_t(get_text_cells(e.title) * language_cell_width + pad);
    e.line_x0 = x;
    e.line_x1 = int16_t(x + e.width);
    // Rebuilding the shape also puts the title's start back at the tab's left side, removing the
    // shift made for overlapping tabs.
    build_shape(e, x, e.line_y0, e.width, e.side);
    x = e.line_x1;
  }
}

// The inset of 2 pixels spares the doubled frame that draw_tab_strip puts around the rectangle.
void clear_tab_list_area(tab_list_rec* tabs) {
  clear_area(int16_t(tabs->x0 + 2), int16_t(tabs->y0 + 2), int16_t(tabs->x1 - 2), int16_t(tabs->y1 - 2));
}

// Any index is accepted and one out of range simply reads as absent, so callers may pass -1
// without a test of their own.
int16_t is_tab_present(const tab_list_rec* tabs, int16_t index) {
  return index >= 0 && index < tab_count_max && present(tabs->tabs[index]) ? -1 : 0;
}

int16_t has_nested_tab_list(const tab_list_rec* tabs) {
  return valid_index(tabs, tabs->current_tab) && tabs->tabs[tabs->current_tab].nested ? -1 : 0;
}

// Draws the body and erases its inside, which also wipes the title and whatever part of a
// neighbour lies beneath. The title must therefore be drawn after the outline, and the tab drawn
// last ends up on top.
void draw_tab_outline(tab_list_rec* tabs, int16_t index, int16_t raised) {
  if (!is_tab_present(tabs, index)) return;
  const tab_entry_rec& e = tabs->tabs[index];
  const int16_t side = e.side;
  const int16_t away = int16_t(side == 1 ? 1 : -1);  // one pixel away from the baseline
  const int16_t x = e.line_x0, y = e.line_y0, w = e.width;
  // 1. top, right side, base and left side, each doubled
  draw_edge(e, 1, 0, 0);
  draw_edge(e, 1, 0, away);
  draw_edge(e, 3, 0, 0);
  draw_edge(e, 3, -1, 0);
  draw_edge(e, 4, 0, 0);
  draw_edge(e, 4, 0, away);
  draw_edge(e, 5, 0, 0);
  draw_edge(e, 5, 1, 0);
  // 2. the slanted corners
  const int16_t* p1 = e.shape[1];
  const int16_t* p5 = e.shape[5];
  for (const auto& c : corner_pixels) {
    if (side == 1) {
      set_pixel(int16_t(p1[0] + c[0]), int16_t(p1[1] - c[1]));
      // The right corner uses the same table with the two offsets swapped, which turns the left
      // corner's slant into its counterpart.
      set_pixel(int16_t(p5[0] + c[1]), int16_t(p5[1] + c[0]));
    } else {
      set_pixel(int16_t(p1[0] + c[0]), int16_t(p1[1] + c[1]));
      set_pixel(int16_t(p5[0] + c[1]), int16_t(p5[1] - c[0]));
    }
  }
  // 3. the inside; a raised tab also clears its base and opens into the rectangle
  const int rows = raised ? 21 : 19;
  // The inside starts narrow to follow the slanted corners: the left end goes from x + 6 to x + 4,
  // x + 3, x + 3 and then stays at x + 2. Nineteen rows stop just short of the doubled base at 21
  // and 22 pixels from the baseline; the two extra rows of a raised tab erase it.
  int16_t left = int16_t(x + 6), right = int16_t(x + w - 6);
  for (int r = 0; r < rows; ++r) {
    erase_hline(left, right, int16_t(y + away * (2 + r)));
    if (r < 4) {
      left = int16_t(left - inside_row_growth[r]);
      right = int16_t(right + inside_row_growth[r]);
    }
  }
}

void draw_tab_title(const tab_entry_rec* entry, int16_t highlight) {
  if (!present(*entry)) return;
  int32_t cells = get_text_cells(entry->title);
  int16_t offset = cells * 8 < entry->width ? int16_t((entry->width - cells * 8) / 2) : 0;
  const int16_t x = int16_t(entry->shape[0][0] + offset);
  // Mended: a title moved clear of the tab before it (overlapping tabs) is
  // cut to what fits before its own tab's side, not written into the next tab.
  char shown[tab_title_size];
  std::memcpy(shown, entry->title, sizeof shown);
  // Whole cells left before the tab's right side. A tab at 100, 96 wide, with a 10-cell title and
  // an overlap of 24 starts its text at 125, so 72 pixels remain and 9 characters are shown.
  const int32_t fit = (entry->line_x0 + entry->width + 1 - x) / 8;
  if (!is_wide_text(shown) && fit >= 0 && fit < cells && fit < tab_title_size) shown[fit] = 0;
  draw_text_transparent_at(widen_text(shown), x, entry->shape[0][1], highlight ? 7 : 0, 0);
}

// Wipes the 21 rows below the rectangle, where a nested strip lies, and redraws the doubled bottom
// border that a raised nested tab had opened. The background is changed only for the clearing and
// then put back.
void draw_tab_underline(tab_list_rec* tabs) {
  uint8_t background = uint8_t(get_screen_metric(13));
  bool whiten = background == uint8_t(get_setting(SETTING_BACKGROUND_COLOR));
  if (whiten) set_background(255);
  clear_area(tabs->x0, int16_t(tabs->y1 + 1), tabs->x1, int16_t(tabs->y1 + 21));
  if (whiten) set_background(background);
  draw_line(tabs->x0, tabs->y1, tabs->x1, tabs->y1);
  draw_line(tabs->x0, int16_t(tabs->y1 - 1), tabs->x1, int16_t(tabs->y1 - 1));
}

// The frame comes first because the raised tab has to erase its part of it. A strip of another
// side draws no frame and clears nothing, so drawing a nested strip leaves the outer rectangle's
// content alone.
void draw_tab_strip(tab_list_rec* tabs) {
  if (tabs->tabs[0].side == 1) {
    draw_frame(tabs->x0, tabs->y0, tabs->x1, tabs->y1, 1);
    draw_frame(int16_t(tabs->x0 + 1), int16_t(tabs->y0 + 1), int16_t(tabs->x1 - 1), int16_t(tabs->y1 - 1), 1);
    clear_tab_list_area(tabs);
  }
  // Going from last to first lets each tab cover the left end of the one after it, as the title
  // shift in create_tab_list expects.
  for (int16_t i = tab_count_max - 1; i >= 0; --i) {
    if (!is_tab_present(tabs, i)) continue;
    bool current = i == tabs->current_tab;
    draw_tab_outline(tabs, i, current ? -1 : 0);
    draw_tab_title(&tabs->tabs[i], current && tabs->tabs[i].side == 1 ? -1 : 0);
  }
  if (has_nested_tab_list(tabs)) draw_tab_strip(tabs->tabs[tabs->current_tab].nested);
}

// Makes a tab current, redraws the old and new tabs and returns the index that is now current. An
// index out of range changes nothing, so a strip does not wrap round at its ends. raise only
// highlights the title; the outline of the new tab is raised in either case.
int16_t select_tab(tab_list_rec* tabs, int16_t index, int16_t raise) {
  const int16_t old = tabs->current_tab;
  if (index < 0 || index >= tabs->tab_count) return old;
  int16_t found = index;
  if (!is_tab_present(tabs, index)) {
    found = -1;
    // The search over a gap continues in the direction of travel. With tabs at 0, 1 and 3, going
    // right from 1 asks for 2 and lands on 3, and going left from 3 lands on 1.
    if (index >= old) {
      for (int16_t i = index; i < tabs->tab_count; ++i)
        if (is_tab_present(tabs, i)) {
          found = i;
          break;
        }
    } else {
      for (int16_t i = index; i >= 0; --i)
        if (is_tab_present(tabs, i)) {
          found = i;
          break;
        }
      if (found < 0)  // passed 0: start again at 0 upwards
        for (int16_t i = 0; i < tabs->tab_count; ++i)
          if (is_tab_present(tabs, i)) {
            found = i;
            break;
          }
    }
    if (found < 0) return old;
  }
  tabs->current_tab = found;
  // The old tab is lowered before the new one is raised, so the new tab lies on top where they
  // overlap; this also holds when both are the same tab.
  if (is_tab_present(tabs, old)) {
    draw_tab_outline(tabs, old, 0);
    draw_tab_title(&tabs->tabs[old], 0);
  }
  draw_tab_outline(tabs, found, -1);
  draw_tab_title(&tabs->tabs[found], raise);
  const tab_entry_rec& e = tabs->tabs[found];
  if (e.side == 1) {
    // Removes the nested strip of the tab being left, before the new tab's own nested strip is
    // drawn in the same place.
    if (!tabs->underline_off) draw_tab_underline(tabs);
    if (tab_list_rec* n = e.nested) {
      draw_tab_strip(n);
      // The current nested tab lies on top of its neighbours.
      for (int16_t i = 1; i <= n->current_tab && i < tab_count_max; ++i) {
        draw_tab_outline(n, i, i == n->current_tab ? -1 : 0);
        draw_tab_title(&n->tabs[i], 0);
      }
    }
  }
  return found;
}

// An index out of range, such as -1, only clears the rectangle; handle_tab_list_key uses that
// before a full content drawing.
void focus_tab(tab_list_rec* tabs, int16_t index) {
  clear_tab_list_area(tabs);
  if (index >= 0 && index < tab_count_max && tabs->tabs[index].focus) tabs->tabs[index].focus();
}

// Returns -2 for cancel, -1 when the focus stays in this strip, and a value of 0 or more when
// write enters the tab. The callers test only the sign, so neither the 3 nor the nested index
// carries further meaning to them.
int16_t handle_tab_strip_key(tab_list_rec* tabs, int16_t key) {
  int16_t target;
  switch (key) {
    case KLEFT: case KUP: target = int16_t(tabs->current_tab - 1); break;
    case KRIGHT: case KDOWN: target = int16_t(tabs->current_tab + 1); break;
    case KHOME: target = 0; break;
    case KEND: target = int16_t(tabs->tab_count - 1); break;
    case KWRITE:
      if (has_nested_tab_list(tabs)) {
        tab_list_rec* n = tabs->tabs[tabs->current_tab].nested;
        int16_t t = select_tab(n, n->current_tab, -1);
        focus_tab(n, t);
        return t;
      }
      // Without a nested list, write goes straight to the content; handle_tab_list_key sees this
      // state and does not replace it with the nested one.
      tabs->state = TAB_STATE_CONTENT;
      return 3;
    case KCANCEL: return -2;
    default: return -1;
  }
  focus_tab(tabs, select_tab(tabs, target, -1));
  return -1;
}

// Runs one step of the state machine per call. A state change takes effect on the next call, so
// content entered by write is first drawn then. b and f are read before the key is handled and
// name the tabs as they were before it.
void handle_tab_list_key(tab_list_rec* tabs, int16_t key) {
  const int16_t b = tabs->current_tab;
  tab_list_rec* n = valid_index(tabs, b) ? tabs->tabs[b].nested : nullptr;
  const int16_t f = n ? n->current_tab : -1;
  tab_list_last_tab = b;
  switch (tabs->state) {
    case TAB_STATE_NOT_ENTERED:
      // The first call only enters the list: it shows the strip and focuses tab 0, and the key
      // itself is not acted on. An empty list is never entered.
      if (tabs->tab_count != 0) {
        draw_tab_strip(tabs);
        draw_tab_title(&tabs->tabs[0], -1);
        focus_tab(tabs, 0);
        tabs->state = TAB_STATE_STRIP;
      }
      break;
    case TAB_STATE_STRIP: {
      int16_t r = handle_tab_strip_key(tabs, key);
      if (r >= 0 && valid_index(tabs, b)) {
        // The highlight marks the title that has the focus, so it is removed as the focus moves
        // inwards.
        draw_tab_title(&tabs->tabs[b], 0);
        if (tabs->state != TAB_STATE_CONTENT) tabs->state = TAB_STATE_NESTED;
        // Asks for a full drawing the first time the content runs, even if a nested strip is
        // passed through on the way.
        tabs->tabs[b].content_request = -1;
      }
      break;
    }
    case TAB_STATE_NESTED: {
      if (!n) break;
      int16_t r = handle_tab_strip_key(n, key);
      if (r >= 0) {
        if (valid_index(n, f)) draw_tab_title(&n->tabs[f], 0);
        tabs->state = TAB_STATE_CONTENT;
      } else if (r == -2) {
        draw_tab_outline(n, f, -1);
        if (valid_index(n, f)) draw_tab_title(&n->tabs[f], 0);
        draw_tab_title(&tabs->tabs[b], -1);
        focus_tab(tabs, b);
        tabs->state = TAB_STATE_STRIP;
      }
      break;
    }
    case TAB_STATE_CONTENT: {
      if (!valid_index(tabs, b)) break;
      tab_entry_rec& tab = tabs->tabs[b];
      if (key == KCANCEL) {
        if (n) {
          select_tab(n, f, -1);
          focus_tab(n, f);
          if (valid_index(n, f)) n->tabs[f].content_shown = 0;
          tabs->state = TAB_STATE_NESTED;
          // Content already cleared this request, and going back in from the nested strip does not
          // pass through the outer strip's case, so it has to be set again here.
          tab.content_request = -1;
        } else {
          select_tab(tabs, b, -1);
          focus_tab(tabs, b);
          tab.content_shown = 0;
          tabs->state = TAB_STATE_STRIP;
        }
        break;
      }
      // A full drawing starts on an empty rectangle; later calls pass 0 and keep what is already
      // on the screen.
      if (tab.content_request) focus_tab(tabs, -1);
      // With a nested list the nested tab's callback draws the content, yet the request is always
      // kept on the outer tab.
      tab_entry_rec& shown = n && valid_index(n, f) ? n->tabs[f] : tab;
      call_content(shown, tab.content_request);
      shown.content_shown = -1;
      tab.content_request = 0;
      break;
    }
    default:
      break;
  }
  tab_list_last_sub_tab = (tabs->state == TAB_STATE_NESTED || tabs->state == TAB_STATE_CONTENT) ? f : -1;
}

// Redraws everything for the present state without changing it, for use when the screen has been
// overwritten. Before the list is entered only the strip itself appears.
void draw_tab_list(tab_list_rec* tabs) {
  if (tabs->tab_count == 0) return;
  const int16_t cur = tabs->current_tab;
  tab_list_rec* n = valid_index(tabs, cur) ? tabs->tabs[cur].nested : nullptr;
  const int16_t sub = n ? n->current_tab : 0;
  draw_tab_strip(tabs);
  // draw_tab_strip left the earlier tabs on top. Redrawing from 1 up to the current tab reverses
  // that order, so the current tab ends up above its left neighbours; tab 0 needs no such pass.
  for (int16_t i = 1; i <= cur && i < tab_count_max; ++i) {
    draw_tab_outline(tabs, i, i == cur ? -1 : 0);
    draw_tab_title(&tabs->tabs[i], 0);
  }
  switch (tabs->state) {
    case TAB_STATE_STRIP:
      select_tab(tabs, cur, -1);
      focus_tab(tabs, cur);
      break;
    case TAB_STATE_NESTED:
      select_tab(tabs, cur, 0);
      if (n) {
        select_tab(n, sub, -1);
        focus_tab(n, sub);
      }
      break;
    case TAB_STATE_CONTENT:
      if (!n) {
        if (valid_index(tabs, cur)) call_content(tabs->tabs[cur], -1);
      } else {
        select_tab(tabs, cur, 0);
        select_tab(n, sub, 0);
        if (valid_index(n, sub)) call_content(n->tabs[sub], -1);
      }
      break;
    default:
      break;
  }
}

// Goes directly to the content state without passing through the strips. An invalid tab leaves the
// list untouched, while an invalid sub_tab merely keeps the nested list's own selection. The
// nested list is taken from the tab select_tab settled on, which differs from the requested one if
// that is a gap.
void select_tab_list_page(tab_list_rec* tabs, int16_t tab, int16_t sub_tab, int16_t draw) {
  if (tab < 0 || tab >= tabs->tab_count) return;
  int16_t t = select_tab(tabs, tab, 0);
  tab_list_rec* n = tabs->tabs[t].nested;
  if (n && sub_tab >= 0 && sub_tab < n->tab_count) {
    select_tab(n, sub_tab, 0);
    if (draw) focus_tab(n, 0);
  } else if (draw) {
    focus_tab(tabs, 0);
  }
  tabs->state = TAB_STATE_CONTENT;
}

// Draws the bar at the right edge of the rectangle. A negative or too large height means the whole
// rectangle from top downwards. total, per_page and position share one unit, and nothing is drawn
// when all of it fits on one page.
void draw_tab_list_scroll_bar(tab_list_rec* tabs, int16_t, int16_t top, int16_t height, int32_t total,
                              int32_t per_page, int32_t position) {
  const int32_t r = tabs->x1 - 1;
  int32_t span_top, bottom, length;
  if (height < 0 || height > tabs->y1 - tabs->y0) {
    span_top = tabs->y0 + top + 1;
    bottom = tabs->y1 - 1;
    length = bottom - span_top;
  } else {
    span_top = tabs->y0 + top;
    bottom = span_top + height - 1;
    length = height;
  }
  // Mended: with no rows per page nothing is drawn instead of dividing by zero.
  if (total <= per_page || per_page <= 0) return;
  // A partly filled last page counts as a page: 25 rows at 10 per page make 3, so a length of 300
  // gives a thumb of 100.
  int32_t pages = total / per_page + (total % per_page ? 1 : 0);
  int32_t thumb = length / pages;
  // The 16 pixels taken off are the two arrow ends of 8 each, and the 8 added skips the upper one.
  // Row 10 of 25 over a length of 300 starts the thumb 121 pixels down. The product is formed in
  // 64 bits so that a large position cannot overflow.
  int32_t thumb_top = span_top + int32_t(int64_t(position) * (length - 16) / total) + 8;
  // Very many pages would shrink the thumb to nothing: 200 pages over 100 pixels give 0, which
  // becomes 4.
  if (thumb < 2) thumb += 4;
  int32_t thumb_bottom = thumb_top + thumb;

  uint8_t foreground = get_foreground();
  set_foreground(uint8_t(tabs->track_colour));
  for (int32_t x = r - 8; x <= r - 1; ++x) draw_line(int16_t(x), int16_t(span_top + 1), int16_t(x), int16_t(bottom - 1));
  set_foreground(uint8_t(tabs->outline_colour));
  // Keeps the thumb off the lower arrow. At row 20 of 25 with a height of 300 it would run from
  // 235 to 335, so it is moved up to 190 to 290.
  if (thumb_bottom > bottom - 9) {
    thumb_bottom = bottom - 9;
    thumb_top = thumb_bottom - thumb;
  } else if (position == total) {
    thumb_bottom = bottom - 9;
    thumb_top = thumb_bottom - thumb;
  }
  for (int32_t x = r - 6; x <= r - 3; ++x) draw_line(int16_t(x), int16_t(thumb_top), int16_t(x), int16_t(thumb_bottom));
  draw_line(int16_t(r - 8), int16_t(span_top + 7), int16_t(r), int16_t(span_top + 7));
  for (int32_t i = 0; i <= 3; ++i)
    draw_line(int16_t(r - 6 + i), int16_t(span_top + 5 - i), int16_t(r - 2 - i), int16_t(span_top + 5 - i));
  draw_line(int16_t(r - 8), int16_t(bottom - 8), int16_t(r), int16_t(bottom - 8));
  for (int32_t i = 0; i <= 3; ++i)
    draw_line(int16_t(r - 6 + i), int16_t(bottom - 6 + i), int16_t(r - 2 - i), int16_t(bottom - 6 + i));
  // Only the left border is drawn here; on the right the bar ends at the inner line of the
  // rectangle's frame.
  draw_line(int16_t(r - 8), int16_t(bottom), int16_t(r - 8), int16_t(span_top + 1));
  draw_line(int16_t(r - 9), int16_t(bottom), int16_t(r - 9), int16_t(span_top + 1));
  set_foreground(foreground);
}

// Clears the two shared words only; each tab_list_rec keeps its own state and selection.
void reset_tab_list_words() {
  tab_list_last_tab = 0;
  tab_list_last_sub_tab = 0;
}
