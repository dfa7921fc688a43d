// The WORK tab of the conversational SETUP strip (MILL): the shown work
// offset chosen with the arrows, its five axis values edited through the
// offset value entry or taken from the machine position with PART ZERO SET,
// the work material whose WRITE recomputes every tool's speeds and feeds,
// the work offset picked on the remote jog handle, and F2 into the probing
// windows. CNC thread inside the display task.
#include "conversational/work_setup.h"

#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/probing.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets_page.h"
#include "pages/axis_positions.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

int16_t work_setup_offset_index = 1;
int16_t work_setup_material = WORK_MATERIAL_NONE;
int16_t work_setup_column;
int16_t work_setup_row;
int16_t work_setup_field;
// -1 matches none of the fields 0-6, so the first drawing pass sees a change and shows a hint.
int16_t work_setup_last_hint = -1;

namespace {

constexpr int16_t colour_normal = 0, colour_focus = 7, colour_dim = 100, colour_probe = 192;
constexpr int16_t field_material = 6;
// The order here is the order the arrows step through. WORK_MATERIAL_NONE counts as an ordinary
// choice, and numbers left out of the list can still be shown when stored but cannot be reached
// with the arrows.
constexpr int16_t selectable_materials[] = {0, 2, 3, 4, 5, 8, 9, 10, 15, 16, 18, 19, WORK_MATERIAL_NONE};
constexpr int16_t selectable_count = int16_t(sizeof selectable_materials / sizeof selectable_materials[0]);

// What each value showed last and in which colour (0 the G number, 1-5 the
// axes, 6 the material); a value is drawn again only when either changed.
char drawn_values[7][48];
int16_t drawn_colours[7];
// Holds 0 or 1 once a hint has been shown; -1 equals neither, which forces the hint out on the
// next drawing pass.
int16_t drawn_on_page = -1;

window_rec* tab_window() { return &conversational_tabs[0]->window; }
bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

bool axis_out_of_use(int16_t axis) { return (axis_switches(axis) & SW_DISABLED) != 0 || axis_unavailable(axis) != 0; }

// The byte 1 starts none of the texts this tab draws, so the comparison in draw_value fails for
// every slot and each value is drawn again. The stored colours can stay as they are.
void invalidate_values() {
  for (auto& v : drawn_values) v[0] = '\x01';
  drawn_on_page = -1;
}

// Must follow any change of column or row, since the other code here decides by the field alone.
// Column 1 with row 2 gives field 3, the Z axis. The row is kept while the focus is in column 0 or
// 2, so coming back lands on the same axis.
void derive_field() {
  work_setup_field = work_setup_column == 0 ? int16_t(0) : work_setup_column == 1 ? int16_t(work_setup_row + 1) : field_material;
}

// The shown axes' index of axis, as the value entry counts its axes; -1 when not shown.
int16_t shown_index_of(int16_t axis) {
  int16_t axes[work_offset_axis_count];
  // The entry code counts only the axes on show, so its column can differ from the axis number:
  // with axes 0, 1, 2 and 4 shown, axis 4 has index 3.
  const int16_t n = shown_work_axes(axes);
  for (int16_t k = 0; k < n; ++k)
    if (axes[k] == axis) return k;
  return -1;
}

const char* material_name(int16_t m) {
  if (m < 0 || m >= WORK_MATERIAL_NONE) return " NO MATERIAL SELECTED";
  // The label texts lie in material order from 497, so material 3 reads label 500.
  return get_label_text(int16_t(497 + m));
}

const char* hint_of(int16_t field) {
  if (field == 0) return "Press the UP and DOWN arrows to change displayed Work Zero Offset.";
  if (field == field_material) return "Use the UP and DOWN cursor arrows to change material type. Press WRITE to select.";
  return "Press WRITE to ADD, F1 to set or PART ZERO SET to record current position.";
}

void show_field_hint() {
  // Recorded even when only the activate hint appears; the page check in draw_work_setup_values
  // brings the field's own hint once the page changes.
  work_setup_last_hint = work_setup_field;
  show_hint_window();
  if (on_page())
    show_hint_text(hint_of(work_setup_field), -1);
  else
    show_activate_tabs_hint();
}

void draw_value(int16_t slot, int16_t x, int16_t y, int16_t width, const char* text, int16_t colour) {
  if (std::strcmp(drawn_values[slot], text) == 0 && drawn_colours[slot] == colour) return;
  // The copy holds 47 characters. A longer text would never equal its stored copy and would be
  // redrawn on every pass.
  std::snprintf(drawn_values[slot], sizeof drawn_values[slot], "%s", text);
  drawn_colours[slot] = colour;
  window_rec* w = tab_window();
  // The width is in pixels and the clearing counts 8-pixel cells, rounded down: 110 clears 13
  // cells.
  clear_window_cells(w, x, y, int16_t(width / 8));
  const int16_t kept = w->colour;
  set_window_colour(w, colour);
  draw_window_field_text(w, x, y, text, width, FIELD_CENTRE);
  set_window_colour(w, kept);
}

void draw_labels() {
  static const char* const labels[5] = {"X Offset", "Y Offset", "Z Offset", "A Offset", "B Offset"};
  window_rec* w = tab_window();
  const int16_t kept = get_colour();
  set_colour(7);
  draw_cell_frame(1, 3, 15, 8, "Wrk Zero Ofst", 0);
  for (int16_t i = 0; i < 5; ++i) {
    // Frames start at rows 3, 7, 11, 15 and 19. Four rows of 14 pixels make the 56-pixel step used
    // for the axis values, so the two must change together.
    const int16_t r0 = int16_t(3 + 4 * i);
    if (!axis_out_of_use(i)) {
      draw_cell_frame(17, r0, 31, int16_t(r0 + 1), labels[i], 0);
      continue;
    }
    // A dimmed label: the frame keeps its gap, the words go in the dim colour.
    draw_cell_frame(17, r0, 31, int16_t(r0 + 1), "        ", 0);
    const int16_t kept_window = w->colour;
    set_window_colour(w, colour_dim);
    // Turns character cells into screen pixels, then into window coordinates by taking off the
    // client origin. For the first axis this is x 150 and y 35 before the subtraction.
    draw_window_field_text(w, int16_t(8 * 19 - 2 - w->client_x0), int16_t(14 * r0 - 7 - w->client_y0), labels[i], 0, 0);
    set_window_colour(w, kept_window);
  }
  draw_cell_frame(33, 3, 74, 4, "Work Material", 0);
  // Tested only when the labels are drawn, on the tab's first pass, so the prompt does not follow
  // offsets changed while the tab stays open.
  if (par<PAR_KWZ_PROBE>() != 0 && all_axes_zeroed()) {
    const int16_t kept_window = w->colour;
    set_window_colour(w, colour_probe);
    // Under the work offset's cell: further right the lines would run into
    // the X Offset cell.
    static const char* const probe[3] = {"Press F2 to", "set offsets", "using probe."};
    for (int16_t k = 0; k < 3; ++k) draw_window_field_text(w, 16, int16_t(130 + 14 * k), probe[k], 0, 0);
    set_window_colour(w, kept_window);
  }
  set_colour(kept);
}

void part_zero_set_on_axis(int16_t axis) {
  const int16_t column = shown_index_of(axis);
  if (column < 0) return;
  work_offset_view view{};
  view.cursor_row = work_setup_offset_index;
  view.cursor_column = column;
  part_zero_set(&view);
  // Moves on to the next axis, so repeated presses walk from X to B and wrap to X. An axis that is
  // not shown returns earlier and leaves the focus where it is.
  work_setup_row = int16_t((work_setup_row + 1) % 5);
  derive_field();
}

void write_key(int16_t key) {
  if (work_setup_field == field_material) {
    // WRITE, F1 and F2 all commit the material here. It is stored before the loop because the
    // calculation is handed only a tool index.
    work_material = work_setup_material;
    for (int32_t i = 0; i < offset_tool_count; ++i) compute_tool_speeds_and_feeds(i);
    return;
  }
  if (work_setup_field < 1 || work_setup_field > 5) return;
  const int16_t column = shown_index_of(int16_t(work_setup_field - 1));
  if (column < 0) return;
  // Row, column and key go into shared words before the entry is called. The column is the index
  // among the shown axes, not the axis number.
  work_offset_row = work_setup_offset_index;
  work_offset_axis = column;
  offset_entry_key = key;
  enter_work_offset_value(-1, key);
  // While a cycle runs, this tab leaves the question's answer word as it stands.
  ask_offset_change(key, true);
}

void handle_work_setup_key() {
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  switch (key) {
    // Adding 2 modulo 3 steps left without going negative: column 0 goes to 2.
    case KLEFT: work_setup_column = int16_t((work_setup_column + 2) % 3); break;
    case KRIGHT: work_setup_column = int16_t((work_setup_column + 1) % 3); break;
    case KUP:
    case KDOWN: {
      // UP raises the offset number and the material position but moves up the axis list, hence
      // the minus sign for the row. From row 0, UP gives (0 - 1 + 5) % 5 = 4.
      const int16_t step = key == KUP ? 1 : -1;
      if (work_setup_column == 0) {
        int16_t i = int16_t(work_setup_offset_index + step);
        if (i > work_setup_offset_count) i = 1;
        if (i < 1) i = work_setup_offset_count;
        work_setup_offset_index = i;
      } else if (work_setup_column == 1) {
        work_setup_row = int16_t((work_setup_row - step + 5) % 5);
      } else {
        work_setup_material = next_selectable_material(work_setup_material, step);
      }
      break;
    }
    case KWRITE:
    case KFUN1:
    case KFUN2: write_key(key); break;
    case KZSET:
      if (work_setup_field >= 1 && work_setup_field <= 5) part_zero_set_on_axis(int16_t(work_setup_field - 1));
      break;
    default: break;
  }
  const int16_t before = work_setup_field;
  // Only on arrival: while the focus stays on the material, the arrows must keep the choice not
  // yet written.
  derive_field();
  // Coming onto the material starts from the stored one.
  if (work_setup_field == field_material && before != field_material) work_setup_material = work_material;
  // Clearing the key makes each press act once; keys without a case are used up too.
  conversational_key = 0;
}

void take_pendant_selection() {
  const int16_t picked = pendant_work_row_pick;
  // 9999 lies outside 1-26, so a pick is applied once and later passes leave the shown offset to
  // the arrows.
  pendant_work_row_pick = 9999;
  if (picked >= 1 && picked <= work_setup_offset_count) work_setup_offset_index = picked;
}

void draw_work_setup_values() {
  char text[48];
  std::snprintf(text, sizeof text, "%3d", int(get_work_offset_number()));
  draw_value(0, 35, 45, 40, text, work_setup_field == 0 ? colour_focus : colour_normal);
  for (int16_t f = 1; f <= 5; ++f) {
    work_setup_value_text(f, text, sizeof text);
    const bool out = axis_out_of_use(int16_t(f - 1));
    // The five values sit at y 26, 82, 138, 194 and 250. A disabled axis can hold the focus but is
    // never drawn in the focus colour.
    draw_value(f, 135, int16_t(26 + 56 * (f - 1)), 110, text, f == work_setup_field && !out ? colour_focus : colour_normal);
  }
  // The material: the stored one unless the field is focused; a choice not
  // yet written blinks.
  if (work_setup_field != field_material) work_setup_material = work_material;
  int16_t colour = colour_normal;
  // Bit 0x10 of the tick count flips every 16 ticks, which times the blink; once the choice equals
  // the stored material the colour stays steady.
  if (work_setup_field == field_material)
    colour = work_setup_material != work_material && (tick_count.load() & 0x10) ? colour_normal : colour_focus;
  draw_value(6, 265, 26, 330, material_name(work_setup_material), colour);
  if (work_setup_field >= 1 && work_setup_field <= 5) {
    // Keeps the shared entry row and axis on the focused value on every pass, even without a key.
    // An axis that is not shown leaves the previous column in place.
    work_offset_row = work_setup_offset_index;
    const int16_t column = shown_index_of(int16_t(work_setup_field - 1));
    if (column >= 0) work_offset_axis = column;
  }
  if (work_setup_field != work_setup_last_hint || int16_t(on_page()) != drawn_on_page) {
    drawn_on_page = int16_t(on_page());
    show_field_hint();
  }
}

}  // namespace

int16_t get_work_offset_number() {
  // Two runs of G numbers: 1 gives 54 and 6 gives 59, then 7 gives 110 and 26 gives 129.
  return int16_t(work_setup_offset_index + (work_setup_offset_index <= 6 ? 53 : 103));
}

int16_t next_selectable_material(int16_t m, int16_t step) {
  int16_t at = -1;
  for (int16_t k = 0; k < selectable_count; ++k)
    if (selectable_materials[k] == m) at = k;
  // A material outside the list, such as 1, has no neighbours here: UP enters at the first entry
  // and DOWN at the last, which is none.
  if (at < 0) return step > 0 ? selectable_materials[0] : selectable_materials[selectable_count - 1];
  // Adding the count keeps the index positive. With 13 entries, DOWN from position 0 gives 12
  // (none), and UP from 12 gives 26 % 13 = 0.
  return selectable_materials[(at + step + selectable_count) % selectable_count];
}

void work_setup_value_text(int16_t field, char* out, int size) {
  const int16_t axis = int16_t(field - 1);
  if (axis < 0 || axis >= work_offset_axis_count) {
    out[0] = 0;
    return;
  }
  if (axis_out_of_use(axis)) {
    std::snprintf(out, size_t(size), " Disabled");
    return;
  }
  // The table is indexed by the real axis number, unlike the entry code, which takes the shown
  // index.
  int32_t v = work_offset_table[work_setup_offset_index][axis];
  // Only the displayed copy changes sign; the table keeps its value.
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) v = -v;
  char unit[8];
  // One call fills the unit text and also tells whether the axis shows three decimals or four.
  const int16_t three = get_axis_unit_label(unit, axis);
  char digits[48];
  if (v == 0)
    std::snprintf(digits, sizeof digits, "%s", three ? "     0.   " : "    0.    ");
  else
    format_scaled_int(v, digits, three ? 3 : 4);
  std::snprintf(out, size_t(size), "%s%s", digits, unit);
}

void preview_work_setup_tab() { show_caption_preview("WORK SETUP"); }

void run_work_setup_tab(int16_t first) {
  if (first) {
    // The result is held until the end because an open probe window has to be drawn after the
    // labels, or they would cover it.
    const int16_t window_open = enter_probe_tab();
    if (on_page()) return_to_conversational_jog();
    work_setup_material = work_material;
    derive_field();
    show_hint_window();
    work_setup_last_hint = -1;
    // The first pass draws labels only; with the remembered values voided, the next pass fills in
    // every value.
    invalidate_values();
    draw_labels();
    if (window_open) redraw_open_probe_window();
    return;
  }
  // A nonzero result ends the pass, so the key stays pending and no value is redrawn.
  if (dispatch_probe_request(PROBE_REQUEST_WORK, 0) != 0) return;
  // The handle's pick comes before the key, so a key in the same pass acts on the newly picked
  // offset, and the drawing then shows the result of both.
  take_pendant_selection();
  handle_work_setup_key();
  draw_work_setup_values();
}

// The remote jog handle's work page starts from the row the tab shows.
int16_t conv_setup_work_row() { return work_setup_offset_index; }

void reset_work_setup_words() {
  work_setup_offset_index = 1;
  work_setup_material = WORK_MATERIAL_NONE;
  work_setup_column = 0;
  work_setup_row = 0;
  work_setup_field = 0;
  work_setup_last_hint = -1;
  for (auto& v : drawn_values) v[0] = '\x01';
  std::memset(drawn_colours, 0, sizeof drawn_colours);
  drawn_on_page = -1;
}
