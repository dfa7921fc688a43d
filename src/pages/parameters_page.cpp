// The PARAMETERS page's tabs, cursor and drawing: the group strip and the
// axis-tab strips built at the first drawing, the browsing and content
// callbacks the tab lists call, the cursor keys that walk through lines,
// axis tabs and groups (wrapping through DGNOS), the number search and the
// list and bit rows. The key travels from the filter (pending_key) to the
// next drawing, where the tab list hands it to the entered tab. CNC thread.
#include "pages/parameters_page.h"

#include <cstring>

#include "conversational/conversational.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/parameter_names.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "pages/operator_pages.h"
#include "screen/display_formats.h"
#include "screen/display_task.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Draws the PARAMETERS page and moves its cursor, each tab keeping its own cursor record while pg
// holds the current group, axis tab and pointers to that tab's cursor and lines. The filter stores
// a key, draw_parameters_page deals with KPARAM and number searches itself, and
// handle_tab_list_key passes the rest on to the focus and content callbacks. A cursor move changes
// only state and sets pg.redraw, so the result appears when the content callback next draws.
// Whoever changes the group or axis tab must also call point_at and reselect the strip, or cursor,
// lines and visible tab no longer agree.
parameters_page_rec parameters_page;
int32_t degrees_per_pocket;

namespace {

// Short name for the same record other code reaches as parameters_page, not a copy, so a reset
// through either name is seen by both.
parameters_page_rec& pg = parameters_page;

constexpr uint8_t even_row_colour = 189;
constexpr int16_t LABEL_PARAMETER_OPEN = 7;  // " (PARAMETER"
constexpr int16_t bit_line_bits = 16;
// The row format takes 4 digits, a space, the axis label, a space and 48 name cells. That is 54
// without the label, which leaves one cell for it.
constexpr int16_t row_cells = 55;            // number, axis label and name
constexpr int16_t value_cells = 10;

void message(int16_t n) { show_message(get_message_text(n), 0); }

// Both the tab records and their strip must exist, since callers go on to use either one without
// another null check.
bool has_axis_tabs(const parameter_group_rec& g) { return g.axis_tabs != nullptr && g.axis_tab_strip != nullptr; }

// A group without axis tabs is its own tab, and axis_tab is then ignored. An axis tab out of range
// falls back to the first one, but group is used as an index unchecked, so callers must pass a
// valid one.
parameter_group_rec* tab_of(int16_t group, int16_t axis_tab) {
  parameter_group_rec& g = parameter_groups[group];
  if (has_axis_tabs(g)) {
    if (axis_tab < 0 || axis_tab >= g.axis_tab_count) axis_tab = 0;
    return &g.axis_tabs[axis_tab];
  }
  return &g;
}

// Sets the cursor and line table together, so a line index is not applied to another tab's table.
// It leaves current_group and current_axis_tab alone; the caller sets those.
void point_at(int16_t group, int16_t axis_tab) {
  parameter_group_rec* t = tab_of(group, axis_tab);
  pg.cursor = &t->cursor;
  pg.lines = t->lines;
}

// Gives the line under the cursor, or null when the tab has no lines. A line index out of range is
// put back to 0 in the tab's own cursor, so an index of 5 in a tab of 3 lines becomes 0 for later
// calls too.
const parameter_line_rec* cursor_line() {
  parameter_group_rec* t = current_parameter_tab();
  if (!pg.lines || !pg.cursor || t->line_count <= 0) return nullptr;
  if (pg.cursor->line < 0 || pg.cursor->line >= t->line_count) pg.cursor->line = 0;
  return &pg.lines[pg.cursor->line];
}

bool is_bit_kind(uint8_t kind) { return kind == LINE_BITS_LOW || kind == LINE_BITS_HIGH; }

// Searches from the right because a line may have empty entries (0) between used ones. A line with
// no entries gives column 0.
int16_t last_column(const parameter_line_rec& line) {
  for (int16_t c = parameter_line_entries - 1; c >= 0; --c)
    if (line.entries[c] != 0) return c;
  return 0;
}

void set_page_background() {
  set_background(uint8_t(get_current_page() == PAGE_PARAMETERS ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
}

void select_current_in_strip() { select_tab_list_page(&pg.group_tabs, pg.current_group, pg.current_axis_tab, 0); }

// Clears the tab area and makes the next content pass run draw_content. Moves within one line set
// only pg.redraw, as the rows are overwritten in place.
void request_full_redraw() {
  clear_tab_list_area(&pg.group_tabs);
  pg.redraw = -1;
}

// The group or axis-tab title centred in 20 large cells at text cell (24, 12).
void draw_tab_heading(const char* title) {
  font_query_rec q{};
  q.height = 20;
  q.width = 12;
  q.style = 1;
  q.charset = get_font_charset();
  font_select_rec* previous = select_font(find_best_font(&q));
  char text[32];
  format_string_n(text, sizeof text, "%s", title ? title : "");
  int16_t n = int16_t(std::strlen(text));
  // Longer titles are cut to the 20 cells so the start column cannot fall left of cell 24. A title
  // of 4 characters starts at 24 + (20 - 4) / 2 = 32.
  if (n > 20) n = 20, text[20] = 0;
  goto_text_cell(int16_t(24 + (20 - n) / 2), 12);
  put_text(text);
  restore_font(previous);
}

void draw_list_line(const parameter_line_rec& line) {
  // Blanks 29 cells from cell (15, 3), where draw_bit_line starts its heading, so that nothing of
  // it stays above a list.
  print_text_field("", 29, 15, 3, 0, 0);
  const int16_t axis = parameter_line_axis(line);
  // All columns are drawn, empty ones too, so rows of a longer list shown before are wiped.
  for (int16_t c = 0; c < parameter_line_entries; ++c) {
    int16_t entry = line.entries[c];
    set_background(uint8_t((c % 2 == 0 && entry != 0) ? even_row_colour : 255));
    // Entries hold the slot plus 1, with 0 for an empty row. Entry 0 thus gives slot -1, which
    // draw_parameter_row blanks, and the number table must not be read with it.
    int16_t slot = int16_t(entry - 1);
    int16_t number = entry != 0 ? parameter_numbers[size_t(slot)] : int16_t(0);
    draw_parameter_row(3, int16_t(5 + c), slot, c == pg.cursor->column ? -1 : 0, axis, number);
  }
  set_background(255);
}

void draw_bit_line(const parameter_line_rec& line) {
  const int16_t slot = int16_t(line.entries[0] - 1);
  const int16_t number = slot >= 0 ? parameter_numbers[size_t(slot)] : int16_t(0);
  // One parameter word is split over two line kinds of 16 rows each. With the cursor on bit 3 of a
  // LINE_BITS_HIGH line, the heading shows bit 3 + 16 = 19.
  const int16_t first_bit = parameter_line_kind(line) == LINE_BITS_HIGH ? 16 : 0;
  const int32_t value = get_parameter(slot);
  goto_text_cell(15, 3);
  put_text(get_label_text(LABEL_PARAMETER_OPEN));
  print_formatted("%3d:%d) ", number, pg.cursor->bit + first_bit);
  char text[24];
  format_string_n(text, sizeof text, "%10ld", value);
  put_text_inverse(text);
  put_text("  ");
  for (int16_t b = 0; b < bit_line_bits; ++b) {
    set_background(uint8_t(b % 2 == 0 ? even_row_colour : 255));
    int16_t bit = int16_t(first_bit + b);
    print_text_field(get_parameter_bit_name(number, bit), 50, 3, int16_t(5 + b), 0, 0);
    // The cast to unsigned makes the shift well defined for negative values, so bit 31 can be
    // shown like the others.
    print_text_field((uint32_t(value) >> bit) & 1 ? "1" : "0", 5, 53, int16_t(5 + b), b == pg.cursor->bit ? 1 : 0, 1);
  }
  set_background(255);
}

void draw_content(const parameter_line_rec& line) {
  parameter_group_rec* t = current_parameter_tab();
  // With a single line there is nothing to scroll to, so no bar is drawn.
  if (t->line_count > 1) draw_tab_list_scroll_bar(&pg.group_tabs, 0, 0, -1, t->line_count, 1, pg.cursor->line);
  set_foreground(0);
  const uint8_t kind = parameter_line_kind(line);
  // The lead-screw view draws its whole content itself and so gets neither the title nor the rows
  // below.
  if (kind == LINE_LEAD_SCREW) {
    draw_lead_screw_view(parameter_line_axis(line));
  } else {
    print_text_field(get_label_text(line.title), 12, 3, 3, 1, 0);
    if (kind == LINE_PARAMETER_LIST) draw_list_line(line);
    else draw_bit_line(line);
  }
  pg.redraw = 0;
}

// KLEFT / KRIGHT in the AXIS group: the neighbouring axis tab, same line, column and bit.
void change_axis_tab(int16_t direction) {
  parameter_group_rec& g = parameter_groups[parameter_axis_group];
  // A copy, not a reference: point_at below moves pg.cursor to the other tab's record, and the old
  // position must outlive that.
  parameter_cursor_rec old = *pg.cursor;
  int16_t t = int16_t(pg.current_axis_tab + direction);
  // Wraps within the group, unlike step_parameter_line: KLEFT on tab 0 goes to the last axis tab
  // and KRIGHT on the last goes to tab 0.
  if (t < 0) t = int16_t(g.axis_tab_count - 1);
  if (t >= g.axis_tab_count) t = 0;
  pg.current_axis_tab = t;
  select_tab(g.axis_tab_strip, t, 0);
  point_at(pg.current_group, t);
  pg.cursor->line = old.line;
  pg.cursor->column = old.column;
  pg.cursor->bit = old.bit;
  // The line is copied without a range check. This call goes through cursor_line, which puts it to
  // 0 if the new tab has fewer lines, and then fetches the slot and value for the new axis.
  update_parameter_cursor();
  request_full_redraw();
}

// After a cursor move that stayed on the page: the column remembered for
// PAGE UP/DOWN, the cursor placed and the page redrawn.
void end_cursor_move() {
  // In DGNOS pg.cursor still points at the tab that was left, so its column must not be remembered
  // or its value fetched again.
  if (pg.current_group == parameter_dgnos_group) return;
  pg.column_memory = pg.cursor->column;
  update_parameter_cursor();
  pg.redraw = -1;
}

// Moves one bit or one used column down and goes to the next line past the end. On a list with
// entries in columns 0, 1 and 4, the cursor goes from 1 to 4, and from 4 to column 0 of the next
// line.
void cursor_down(const parameter_line_rec& line) {
  // Refers to the cursor of the tab at entry. After step_parameter_line the current cursor may be
  // another record, so the code below a step writes through pg.cursor instead.
  parameter_cursor_rec& c = *pg.cursor;
  if (is_bit_kind(parameter_line_kind(line))) {
    if (++c.bit >= bit_line_bits) {
      c.bit = 0;
      step_parameter_line(1);
      if (pg.current_group != parameter_dgnos_group) pg.cursor->bit = 0, pg.cursor->column = 0;
    }
  } else {
    int16_t col = int16_t(c.column + 1);
    while (col < parameter_line_entries && line.entries[col] == 0) ++col;
    if (col >= parameter_line_entries) {
      step_parameter_line(1);
      if (pg.current_group != parameter_dgnos_group) pg.cursor->bit = 0, pg.cursor->column = 0;
    } else {
      c.column = col;
    }
  }
  end_cursor_move();
}

// Sets both the last used column and bit 15, whatever the line's kind. On a bit line,
// update_parameter_cursor then brings the column back to 0.
void land_on_line_end() {
  const parameter_line_rec* l = cursor_line();
  if (!l) return;
  pg.cursor->column = last_column(*l);
  pg.cursor->bit = bit_line_bits - 1;
}

// Mirror of cursor_down: leaving the top of a line lands on the end of the previous one, so
// repeated KUP visits the rows in reverse order.
void cursor_up(const parameter_line_rec& line) {
  parameter_cursor_rec& c = *pg.cursor;
  if (is_bit_kind(parameter_line_kind(line))) {
    if (--c.bit < 0) {
      // The bit has just gone to -1; it is put back to 0 first so the tab being left does not keep
      // an invalid bit.
      c.bit = 0;
      step_parameter_line(-1);
      if (pg.current_group != parameter_dgnos_group) land_on_line_end();
    }
  } else {
    int16_t col = int16_t(c.column - 1);
    while (col >= 0 && line.entries[col] == 0) --col;
    if (col < 0) {
      step_parameter_line(-1);
      if (pg.current_group != parameter_dgnos_group) land_on_line_end();
    } else {
      c.column = col;
    }
  }
  end_cursor_move();
}

// PAGE UP / PAGE DOWN: the column kept in column_memory, else the nearest shown one below it.
void page_step(int16_t direction) {
  step_parameter_line(direction);
  if (pg.current_group == parameter_dgnos_group) return;
  const parameter_line_rec* l = cursor_line();
  if (!l) return;
  // column_memory is read but not changed here, so a short line does not lose the column. From
  // column 12, a page ending at column 8 puts the cursor on 8, and a following page with 13 or
  // more entries puts it on 12 again.
  int16_t col = pg.column_memory;
  if (col < 0 || col >= parameter_line_entries) col = 0;
  while (col > 0 && l->entries[col] == 0) --col;
  pg.cursor->column = col;
  update_parameter_cursor();
}

void content_key(int16_t key, const parameter_line_rec& line) {
  parameter_cursor_rec& c = *pg.cursor;
  switch (key) {
    case KLEFT:
    case KRIGHT:
      if (pg.current_group == parameter_axis_group) change_axis_tab(key == KLEFT ? -1 : 1);
      break;
    case KDOWN: cursor_down(line); break;
    case KUP: cursor_up(line); break;
    case KHOME:
      c.line = 0;
      c.column = 0;
      c.bit = 0;
      pg.column_memory = 0;
      update_parameter_cursor();
      request_full_redraw();
      break;
    case KEND: {
      // The line must be set before cursor_line is called, because the column and bit are worked
      // out from the line it returns.
      c.line = int16_t(current_parameter_tab()->line_count - 1);
      const parameter_line_rec* l = cursor_line();
      c.column = l ? last_column(*l) : 0;
      if (l && is_bit_kind(parameter_line_kind(*l))) c.bit = bit_line_bits - 1;
      pg.column_memory = c.column;
      update_parameter_cursor();
      request_full_redraw();
      break;
    }
    case KPUP: page_step(-1); break;
    case KPDOWN: page_step(1); break;
    case KWRITE: write_parameter_entry(); break;
    default: break;
  }
}

}  // namespace

parameter_group_rec* current_parameter_tab() { return tab_of(pg.current_group, pg.current_axis_tab); }

// Per-axis slots run through all axis columns for each parameter kind, so the remainder gives the
// column. On a mill the B column is 4, which matches slot 4, slot 4 + parameter_axis_count and so
// on, up to the first common slot.
int16_t is_b_axis_parameter_slot(int16_t slot) {
  return slot >= 0 && slot < first_common_parameter_slot && slot % parameter_axis_count == b_parameter_column ? -1 : 0;
}

// Brings the cached slot and value in line with the cursor's line and column, correcting a column
// out of range. It must run after such a move, because the cursor holds copies that do not follow
// by themselves. Returns 0 when the tab has no lines.
int16_t update_parameter_cursor() {
  const parameter_line_rec* l = cursor_line();
  if (!l) return 0;
  const uint8_t kind = parameter_line_kind(*l);
  // Bit lines show the parameter of entry 0 only.
  if (is_bit_kind(kind)) pg.cursor->column = 0;
  if (pg.cursor->column < 0 || pg.cursor->column >= parameter_line_entries) pg.cursor->column = 0;
  int16_t slot = int16_t(l->entries[pg.cursor->column] - 1);
  // An empty entry would give slot -1; slot 0 is taken instead so the cursor always holds a usable
  // index.
  pg.cursor->slot = slot < 0 ? int16_t(0) : slot;
  pg.cursor->value = get_parameter(pg.cursor->slot);
  return kind;
}

void step_parameter_line(int16_t direction) {
  // DGNOS has no lines to walk here, so a step from it goes straight to a neighbouring group:
  // forward to group 0, backward to group 5.
  const bool from_dgnos = pg.current_group == parameter_dgnos_group;
  parameter_group_rec* t = current_parameter_tab();
  if (!from_dgnos) {
    int16_t line = int16_t(pg.cursor->line + direction);
    if (line >= 0 && line < t->line_count) {
      pg.cursor->line = line;
      update_parameter_cursor();
      request_full_redraw();
      return;
    }
    // The tab that is left keeps its cursor on its first or last line.
    pg.cursor->line = direction < 0 ? int16_t(0) : int16_t(t->line_count - 1);
  }
  parameter_group_rec& g = parameter_groups[pg.current_group];
  if (!from_dgnos && has_axis_tabs(g) && pg.current_axis_tab + direction >= 0 &&
      pg.current_axis_tab + direction < g.axis_tab_count) {
    pg.current_axis_tab = int16_t(pg.current_axis_tab + direction);
  } else {
    int16_t next = int16_t(pg.current_group + direction);
    if (next < 0) next = parameter_group_count - 1;
    if (next >= parameter_group_count) next = 0;
    pg.current_group = next;
    const parameter_group_rec& ng = parameter_groups[next];
    // Going backward enters a group at its last axis tab, so the walk is the exact reverse of the
    // forward one.
    pg.current_axis_tab = has_axis_tabs(ng) && direction < 0 ? int16_t(ng.axis_tab_count - 1) : int16_t(0);
  }
  if (pg.current_group == parameter_dgnos_group) {
    // DGNOS is entered on subpage 0 from above and on subpage 7 when walking backward.
    set_diagnostics_subpage(direction < 0 ? 7 : 0);
  } else {
    // The pointers must move before the line is set, or the new line index would be written into
    // the cursor of the tab just left.
    point_at(pg.current_group, pg.current_axis_tab);
    pg.cursor->line = direction < 0 ? int16_t(current_parameter_tab()->line_count - 1) : int16_t(0);
    update_parameter_cursor();
  }
  select_current_in_strip();
  request_full_redraw();
}

// Looks for the number in one tab and, at the first match, moves the page there and returns -1.
// Without a match it returns 0 and changes nothing, so the caller can go on to the next tab.
int16_t find_parameter_in_group(parameter_group_rec* group_rec, int16_t number, int16_t group, int16_t axis_tab) {
  for (int16_t l = 0; l < group_rec->line_count; ++l) {
    const parameter_line_rec& line = group_rec->lines[l];
    // Lead-screw lines show a compensation table and not numbered rows, so the search passes over
    // them.
    if (parameter_line_kind(line) == LINE_LEAD_SCREW) continue;
    for (int16_t c = 0; c < parameter_line_entries; ++c) {
      int16_t entry = line.entries[c];
      if (entry == 0 || parameter_numbers[size_t(entry - 1)] != number) continue;
      set_page_background();
      pg.current_group = group;
      pg.current_axis_tab = axis_tab;
      select_current_in_strip();
      point_at(group, axis_tab);
      pg.cursor->line = l;
      pg.cursor->column = c;
      pg.cursor->slot = int16_t(entry - 1);
      pg.cursor->value = get_parameter(pg.cursor->slot);
      pg.redraw = -1;
      return -1;
    }
  }
  return 0;
}

// Takes groups and axis tabs in strip order, so a number present in several tabs is found in the
// first. A number out of range shows a message and leaves the input line as typed; otherwise the
// line is cleared, found or not.
void search_parameter_number() {
  int16_t n = get_input_line_number();
  if (n < 1 || n > highest_parameter_number) {
    message(MESSAGE_INVALID_NUMBER);
    return;
  }
  for (int16_t g = 0; g < parameter_group_count; ++g) {
    parameter_group_rec& group = parameter_groups[g];
    if (has_axis_tabs(group)) {
      for (int16_t t = 0; t < group.axis_tab_count; ++t)
        if (find_parameter_in_group(&group.axis_tabs[t], n, g, t)) goto found;
    } else if (group.lines && group.line_count > 0) {
      if (find_parameter_in_group(&group, n, g, 0)) goto found;
    }
  }
found:
  clear_input_line();
}

void draw_parameter_row(int16_t col, int16_t row, int16_t slot, int16_t highlight, int16_t axis, int16_t number) {
  // Blanks name and value together, 55 + 10 = 65 cells, so an empty row leaves nothing of the
  // previous one.
  if (slot < 0 || slot >= parameter_slot_count || number == 0) {
    print_text_field("", row_cells + value_cells, col, row, 0, 0);
    return;
  }
  // Any axis outside the range uses the label at index parameter_axis_count, so the label table
  // needs one entry more than there are axes.
  if (axis > parameter_axis_count) axis = parameter_axis_count;
  if (axis < 0) axis = parameter_axis_count;
  char name[parameter_name_size];
  get_parameter_name(name, slot);  // the spindle column's own names under the digital drive
  char text[96];
  format_string_n(text, sizeof text, "%4d %s %-48s", number, parameter_axis_labels[axis], name);
  print_text_field(text, row_cells, col, row, 0, 0);
  char value[24];
  format_string_n(value, sizeof value, "%10d", get_parameter(slot));
  // The value is a field of its own so that the highlight marks just its 10 cells and not the
  // name.
  print_text_field(value, value_cells, int16_t(col + row_cells), row, highlight ? 1 : 0, 1);
}

// With no_keys set it only clears the tab area, which is what the focus callback needs. Otherwise
// it runs the diagnostics page with the pending key and acts on its result: 2 steps to the
// previous group, 3 to the next, and other non-zero results clear the area.
void show_diagnostics_tab(int16_t no_keys, int16_t first) {
  int16_t x = 0, y = 0, width = 0, height = 0;
  get_viewport(&x, &y, &width, &height);
  int16_t result = 0;
  if (!no_keys) {
    // The diagnostics page draws within a smaller viewport. The old one is restored right after
    // the call, before any step to another group clears the tab area.
    set_viewport(int16_t(x + 10), int16_t(y + 18), int16_t(width - 3), int16_t(height - 126));
    result = draw_diagnostics_page(pg.pending_key, first);
    set_viewport(x, y, width, height);
  }
  if (!no_keys && result == 2) step_parameter_line(-1);
  else if (!no_keys && result == 3) step_parameter_line(1);
  else if (no_keys || result != 0) clear_tab_list_area(&pg.group_tabs);
}

void show_parameter_group_tab() {
  // The strip has already changed tab when this callback runs, so the page's group is taken from
  // it, not the other way round.
  pg.current_group = pg.group_tabs.current_tab;
  if (pg.current_group < 0 || pg.current_group >= parameter_group_count) pg.current_group = 0;
  parameter_group_rec& g = parameter_groups[pg.current_group];
  if (pg.current_group == parameter_dgnos_group) {
    show_diagnostics_tab(-1, 0);
  } else {
    pg.current_axis_tab = has_axis_tabs(g) ? g.axis_tab_strip->current_tab : int16_t(0);
    if (pg.current_axis_tab < 0) pg.current_axis_tab = 0;
    point_at(pg.current_group, pg.current_axis_tab);
  }
  set_foreground(0);
  draw_tab_heading(get_parameter_group_title(g.title_id));
  show_hint_window();
  show_cursor_keys_hint();
}

void show_parameter_axis_tab() {
  parameter_group_rec& g = parameter_groups[pg.current_group];
  if (!has_axis_tabs(g)) return;
  // As in the group callback, the strip decides which axis tab is current; point_at then restores
  // that tab's own cursor position.
  pg.current_axis_tab = g.axis_tab_strip->current_tab;
  if (pg.current_axis_tab < 0 || pg.current_axis_tab >= g.axis_tab_count) pg.current_axis_tab = 0;
  point_at(pg.current_group, pg.current_axis_tab);
  set_foreground(0);
  draw_tab_heading(get_parameter_group_title(g.axis_tabs[pg.current_axis_tab].title_id));
  show_hint_window();
  show_cursor_keys_hint();  // the cursor-keys hint with the exit legend
}

// One pass of the entered tab: it draws if asked, then takes a key. As drawing comes first, a move
// made by this key shows on the next pass.
void handle_parameters_content(int16_t first) {
  if (pg.current_group == parameter_dgnos_group) {
    // A pending redraw is passed on as a first drawing, since draw_content does not run for DGNOS.
    show_diagnostics_tab(0, pg.redraw ? int16_t(-1) : first);
    pg.redraw = 0;
    return;
  }
  if (!pg.lines || !pg.cursor) return;
  const parameter_line_rec* line = cursor_line();
  if (!line) return;
  if (first) {
    pg.redraw = -1;
    update_parameter_cursor();
    show_hint_window();
    show_hint_text("", -1);
  }
  if (pg.redraw) draw_content(*line);
  int16_t key = pg.pending_key;
  // The handle is polled only when no key waits, so its turns act as KUP and KDOWN without
  // displacing a key press.
  if (key == 0) key = poll_handle_as_keys(KUP, KDOWN);
  // The lead-screw view gets the key first and returns 0 if it used it; keys it leaves, such as
  // those that change line, go on to content_key.
  if (parameter_line_kind(*line) == LINE_LEAD_SCREW) key = handle_lead_screw_key(parameter_line_axis(*line), key);
  if (key) content_key(key, *line);
  sync_b_axis_from_tt();
}

int16_t filter_parameters_page_key(int16_t key) {
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON && key == KFUN4) {
    draw_colour_test_screen();
    return key;
  }
  // Stored even when 0 is returned below, because the KPARAM toggle is carried out at the next
  // drawing and needs to find the key here.
  pg.pending_key = key;
  if (key == KPARAM && current_display == DISPLAY_PARAMETERS) return 0;
  return key;
}

namespace {

void build_parameter_tabs(screen_window_rec* rec) {
  pg.page_window = rec;
  const int16_t w = desc_width(rec->desc), h = desc_height(rec->desc);
  const char* titles[tab_count_max] = {};
  for (int16_t g = 0; g < parameter_group_count; ++g) titles[g] = get_parameter_group_title(parameter_groups[g].title_id);
  create_tab_list(&pg.group_tabs, titles, 1, 0, 21, int16_t(w - 1), int16_t(h - 92));
  pg.group_tabs.tab_count = parameter_group_count;
  for (int16_t g = 0; g < parameter_group_count; ++g) {
    parameter_group_rec& group = parameter_groups[g];
    tab_entry_rec& tab = pg.group_tabs.tabs[g];
    tab.focus = show_parameter_group_tab;
    // A group with no line table gets no content callback of its own; where there are axis tabs,
    // their strip's tabs receive it below.
    if (group.lines) tab.content = handle_parameters_content;
    if (!has_axis_tabs(group)) continue;
    const char* axis_titles[tab_count_max] = {};
    for (int16_t t = 0; t < group.axis_tab_count; ++t) axis_titles[t] = get_parameter_group_title(group.axis_tabs[t].title_id);
    create_tab_list(group.axis_tab_strip, axis_titles, -1, 0, 21, int16_t(w - 1), int16_t(h - 92));
    group.axis_tab_strip->tab_count = group.axis_tab_count;
    for (int16_t t = 0; t < group.axis_tab_count; ++t) {
      group.axis_tab_strip->tabs[t].focus = show_parameter_axis_tab;
      group.axis_tab_strip->tabs[t].content = handle_parameters_content;
    }
    // Links the axis strip under its group tab, which is how the tab list reaches the axis tabs
    // from the group.
    tab.nested = group.axis_tab_strip;
  }
  pg.current_group = 0;
  pg.current_axis_tab = 0;
  // Gives pg.cursor and pg.lines a valid target before the first key or drawing uses them.
  point_at(0, 0);
}

// KPARAM on the PARAMETERS display: to DGNOS, or back where the page was.
void toggle_diagnostics_tab() {
  set_page_background();
  if (pg.current_group != parameter_dgnos_group) {
    pg.saved_group = pg.current_group;
    pg.saved_axis_tab = pg.current_axis_tab;
    // The strip's state is saved with the place, so the return leads back into the content if the
    // operator was inside it, or to the strip if not.
    pg.saved_tab_state = pg.group_tabs.state;
    pg.current_group = parameter_dgnos_group;
    pg.current_axis_tab = 0;
    select_tab_list_page(&pg.group_tabs, parameter_dgnos_group, 0, 0);
    clear_tab_list_area(&pg.group_tabs);
  } else {
    pg.current_group = pg.saved_group;
    pg.current_axis_tab = pg.saved_axis_tab;
    select_tab_list_page(&pg.group_tabs, pg.saved_group, pg.saved_axis_tab, pg.saved_tab_state != TAB_STATE_CONTENT);
    // Set after select_tab_list_page so that the saved state is the one that holds, whatever the
    // selection did to it.
    pg.group_tabs.state = pg.saved_tab_state;
    point_at(pg.current_group, pg.current_axis_tab);
    if (pg.saved_tab_state == TAB_STATE_CONTENT) clear_tab_list_area(&pg.group_tabs);
  }
  pg.redraw = -1;
}

}  // namespace

void draw_parameters_page(screen_window_rec* rec) {
  set_foreground(0);
  set_background(255);
  // Builds the tabs at the first drawing, after a reset, or when the page gets another window,
  // whose size the strips depend on. The forced redraw then makes the new strip appear in this
  // same pass.
  if (pg.page_window != rec || !pg.group_tabs.built) {
    build_parameter_tabs(rec);
    rec->redraw = 255;
  }
  if (rec->redraw) {
    pg.redraw = -1;
    draw_tab_list(&pg.group_tabs);
  }
  // The toggle waits until the display shown is the current one, so a KPARAM that is still
  // bringing up a display does not also switch to DGNOS.
  if (pg.pending_key == KPARAM && shown_display == current_display) toggle_diagnostics_tab();
  // With text in the input line, KUP and KDOWN start a number search. The key is then dropped, or
  // the tab list would also move the cursor away from the parameter just found.
  if ((pg.pending_key == KUP || pg.pending_key == KDOWN) && input_line_length > 0) {
    search_parameter_number();
    if (pg.redraw) clear_tab_list_area(&pg.group_tabs);
    pg.pending_key = 0;
  }
  handle_tab_list_key(&pg.group_tabs, pg.pending_key);
  // Cleared only after the tab list has run, because the content callback reads pending_key
  // itself; left set, the key would act again at the next drawing.
  pg.pending_key = 0;
}

void reset_parameters_page_words() {
  // Zeroing also clears page_window and the strip's built flag, so the next drawing builds the
  // tabs again. The cursors kept in parameter_groups lie outside this record and are not touched.
  std::memset(&parameters_page, 0, sizeof parameters_page);
  degrees_per_pocket = 0;
}
