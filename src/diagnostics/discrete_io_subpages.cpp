// Debug subpages 1 and 2: the discrete inputs and outputs of the first and
// second bank by name and state. Subpage 1 keeps the names in its record and
// redraws every row from the first difference on; subpage 2 names its rows
// on every refresh and redraws each row that ever changed. Values are shown
// as read (no inversion marks). Runs on the CNC thread.
#include <cstring>
#include <span>

#include "config.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/io_names.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"
#ifndef ZELK_MILL
#include "lathe/diagnostics/diagnostics_lathe.h"
#endif

namespace {

// Fills, compares and draws the records behind two debug subpages of discrete inputs and outputs.
// A snapshot function reads the states into the live record, a mark function compares that with
// the shown record and sets a row's mark to -1 where it must be redrawn, and the draw functions
// print the marked rows, or all of them when first is set. Subpage 1 stores names as well as
// values and clears a mark once its row is drawn; subpage 2 stores values only and leaves its
// marks set. The font must be found before subpage 1 is drawn, and the relay range must be in the
// record before subpage 2 is labelled.
constexpr int16_t LABEL_DISCRETE_INPUTS = is_mill ? 223 : 217;
constexpr int16_t LABEL_DISCRETE_OUTPUTS = is_mill ? 224 : 218;
constexpr int16_t LABEL_DISCRETE_INPUTS_2 = 370;
constexpr int16_t LABEL_DISCRETE_OUTPUTS_2 = 371;

// --- machine conditions of the name rows ---
int16_t io_layout() {
  // LATHE reports layout 0, so alternative_io is false there.
  if constexpr (is_mill) return tc_class;
  return 0;
}
bool alternative_io() { return io_layout() == 1; }
bool disk_tool_changer() {
  const int16_t t = tool_changer_type();
  return t == 5 || t == 6 || t == 10;
}
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
bool pallet_type_2() { return pallet_changer_type() == 2; }
bool pallet_type_2_clamp() { return pallet_type_2() && !(common_switch_4() & CS4_PALLET_HARDCODE); }
bool lift_frame() { return pallet_changer_type() == 4 || pallet_changer_type() == 5; }

// --- values that the row names ---
int16_t input_value(int16_t row) { return read_input(int16_t(row + 1)); }
int16_t output_value(int16_t row) { return read_output(row); }

constexpr const char* SPARE = "SPARE           ";

// Input rows 0-31; the row number is the rule's I/O number. The output rows are
// the DIAGNOSTICS page's (debug_output_rules of io_names.cpp).
constexpr io_name_rule input_rows[] = {
    {16, 19, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {0, 31, alternative_io, get_rotary_pallet_input_name_text, 0, false, nullptr, nullptr},
    {0, 2, disk_tool_changer, get_input_name_text, 32, false, nullptr, nullptr},
    {4, 4, disk_tool_changer, get_input_name_text, 32, false, nullptr, nullptr},
    {9, 9, pallet_type_2_clamp, nullptr, 0, false, "APC Pal. Clamp *", nullptr},
    {21, 21, lift_frame, nullptr, 0, false, "TC Door Open   *", nullptr},
    {22, 23, lift_frame, get_input_name_text, 25, true, nullptr, nullptr},
    {24, 24, lift_frame, nullptr, 0, false, "Op Stat Locked *", nullptr},
    {25, 25, lift_frame, get_input_name_text, 25, true, nullptr, nullptr},
    {26, 26, lift_frame, nullptr, 0, false, "Pallet Up       ", nullptr},
    {27, 27, lift_frame, nullptr, 0, false, "Pallet Down    *", nullptr},
    {0, 31, nullptr, get_input_name_text, 0, false, nullptr, nullptr},
};

// Hands the matched rule back as well, because fill_discrete_io_names needs it to work out an
// output's value. Without a match the rule is null and the name empty, so the pointer must be
// tested before use.
const char* row_name(std::span<const io_name_rule> rules, int16_t row, const io_name_rule** rule) {
  *rule = find_io_name_rule(rules, row);
  return *rule ? io_rule_name(**rule, row) : "";
}

int16_t row_x(int16_t r, int16_t first_column, int16_t second_column) { return r < 16 ? first_column : second_column; }

void draw_rows(discrete_io_rec* rec, screen_window_rec* pane, int16_t first, bool outputs) {
  window_rec* win = &pane->window;
  font_select_rec* previous = select_font(rec->font);
  set_window_colour(win, 0);
  set_window_opaque_text(win, 1);
  int16_t* marks = outputs ? rec->output_marks : rec->input_marks;
  // Sixteen rows per column, 15 units apart: row 20 goes to the second column at 45 + 15 * 4 =
  // 105.
  for (int16_t r = 0; r < 32; ++r) {
    if (!first && marks[r] != -1) continue;
    char line[2 * io_name_field_size + 16];
    format_string(line, "%s %d", outputs ? rec->output_names[r] : rec->input_names[r],
                  int32_t(outputs ? rec->output_values[r] : rec->input_values[r]));
    debug_io_text(win, row_x(r, outputs ? 322 : 14, outputs ? 476 : 168), int16_t(45 + 15 * (r % 16)), line);
    // Clearing the mark keeps the row from being drawn again until the next comparison finds a
    // difference.
    marks[r] = 0;
  }
  restore_font(previous);
}

// Second-bank output name of row j made from its number.
void make_relay_output_name(const discrete_io_2_rec* rec, int16_t j, char* out) {
  // With a first relay output of 8, row 10 becomes M23 (21 + 10 - 8), while row 18 lies past the
  // end at 16 and becomes "Spare Output 50". Both forms fill 16 characters, so out needs 17 bytes.
  if (j >= rec->first_relay_output && j < rec->end_relay_output)
    format_string_n(out, 17, "M%-15d", int32_t(21 + j - rec->first_relay_output));
  else
    format_string_n(out, 17, "Spare Output %2d ", int32_t(j + 32));
}

const char* bank2_input_name(int16_t i) {
  // Lift frame machines replace only these rows; rows 14 to 16 share a single text, and the others
  // fall through to the common names.
  if (lift_frame()) {
    if (i == 0) return "Pallet Clamped* ";
    if (i == 1) return "Pallet Unclampd*";
    if (i >= 14 && i <= 16) return get_extra_input_name_text(9);
  }
  return get_extra_input_name_text(i);
}

const char* bank2_output_name(int16_t j) {
  // From row 8 on there are no name texts, so this must come before the lookups. The alternative
  // layout is tested next and takes precedence over the two names that pallet type 2 changes,
  // texts 32 and 34 for rows 5 and 7.
  if (j >= 8) return "?";
  if (alternative_io()) return get_rotary_pallet_output_name_text(j);
  if ((j == 5 || j == 7) && pallet_type_2()) return get_extra_output_name_text(int16_t(j + 27));
  return get_extra_output_name_text(j);
}

int16_t bank2_x(int16_t r, int16_t first_column, int16_t second_column) { return r < 16 ? first_column : second_column; }
int16_t bank2_y(int16_t r) { return int16_t(59 + 14 * (r % 16)); }

}  // namespace

// --- subpage 1 ---

void copy_io_name_field(char* field, const char* name) {
  // The whole field is zeroed first because mark_discrete_input_changes compares complete fields
  // with memcmp; bytes left behind by a longer name would look like a change. It also leaves a
  // null name as an empty field and gives strncpy its end mark.
  std::memset(field, 0, io_name_field_size);
  if (!name) return;
  if (is_wide_text(name)) {
    // mark, at most 16 characters, the end word: 36 bytes at most
    constexpr int most_units = io_name_field_size / 2 - 1;
    int i = 0;
    for (; i < most_units; ++i) {
      const char16_t u = get_text_unit(name, size_t(i));
      // Unit 0 is the mark of a wide text and is copied whatever its value; a zero ends the text
      // only from unit 1 on.
      if (i > 0 && u == 0) break;
      set_text_unit(field, size_t(i), u);
    }
    set_text_unit(field, size_t(i), 0);
    return;
  }
  std::strncpy(field, name, io_name_field_size - 1);
}

void fill_discrete_io_names(discrete_io_rec* live) {
#ifndef ZELK_MILL
  // LATHE: the names and values of the DIAGNOSTICS page's first bank.
  for (int16_t r = 0; r < 32; ++r) {
    copy_io_name_field(live->input_names[r], lathe_input_name(int16_t(r + 1)));
    live->input_values[r] = input_value(r);
    copy_io_name_field(live->output_names[r], lathe_output_name(r));
    live->output_values[r] = lathe_output_value(r);
  }
  return;
#endif
  for (int16_t r = 0; r < 32; ++r) {
    const io_name_rule* rule;
    copy_io_name_field(live->input_names[r], row_name(input_rows, r, &rule));
    live->input_values[r] = input_value(r);
    copy_io_name_field(live->output_names[r], row_name(debug_output_rules, r, &rule));
    // An output's value goes through its rule, with output_value as the reader, and falls back to
    // the plain reading when no rule matches. Inputs skip this step and are stored as read.
    live->output_values[r] = rule ? io_rule_value(*rule, r, output_value) : output_value(r);
  }
}

void take_discrete_io_snapshot(discrete_io_rec* live) { fill_discrete_io_names(live); }

int16_t mark_discrete_input_changes(discrete_io_rec* live, const discrete_io_rec* shown) {
  // Once a difference is found, same stays 0 through both loops, so every later row is marked too.
  // A change in input row 30 marks inputs 30 and 31 and all 32 outputs, while a change in output
  // row 5 marks only outputs 5 to 31. The result is -1 when nothing differs and 0 otherwise.
  int16_t same = -1;
  for (int16_t r = 0; r < 32; ++r) {
    if (live->input_values[r] != shown->input_values[r] ||
        std::memcmp(live->input_names[r], shown->input_names[r], io_name_field_size) != 0)
      same = 0;
    if (same == 0) live->input_marks[r] = -1;
  }
  for (int16_t r = 0; r < 32; ++r) {
    if (live->output_values[r] != shown->output_values[r] ||
        std::memcmp(live->output_names[r], shown->output_names[r], io_name_field_size) != 0)
      same = 0;
    if (same == 0) live->output_marks[r] = -1;
  }
  return same;
}

// Must run before the headings or rows are drawn, since both select rec->font.
void find_discrete_io_font(discrete_io_rec* rec) {
  rec->font_query = font_query_rec{14, 10, 1, {0, 0, 0}, 0};
  rec->font = find_best_font(&rec->font_query);
}

void draw_discrete_io_headings(discrete_io_rec* rec, screen_window_rec* pane) {
  window_rec* win = &pane->window;
  font_select_rec* previous = select_font(rec->font);
  set_window_colour(win, 0);
  debug_io_text(win, 14, 30, get_label_text(LABEL_DISCRETE_INPUTS));
  debug_io_text(win, 322, 30, get_label_text(LABEL_DISCRETE_OUTPUTS));
  restore_font(previous);
}

void draw_discrete_inputs(discrete_io_rec* rec, screen_window_rec* pane, int16_t first) {
  draw_rows(rec, pane, first, false);
}

void draw_discrete_outputs(discrete_io_rec* rec, screen_window_rec* pane, int16_t first) {
  draw_rows(rec, pane, first, true);
}

// --- subpage 2 ---

void take_discrete_io_2_snapshot(discrete_io_2_rec* live) {
  // Inputs of the bank are numbered from 1, its outputs from 32, so output row 0 reads output 32
  // and row 23 reads output 55.
  for (int16_t i = 0; i < 32; ++i) live->input_values[i] = read_input_bank2(int16_t(i + 1));
  for (int16_t j = 0; j < 24; ++j) live->output_values[j] = read_output_bank2(int16_t(32 + j));
  // Each relay bank covers eight rows: bank 1 starts at row 0, bank 2 at row 8. A parameter of 0
  // gives the range -8 to 0, which contains no row, so no output gets an M name. The 64-bit
  // product cannot overflow before held_word takes it.
  live->first_relay_output = int16_t(held_word(int64_t(par<PAR_RELAY_BANK_SELECT>()) * 8 - 8));
  live->end_relay_output = int16_t(live->first_relay_output + 8);
}

int16_t mark_discrete_io_2_changes(discrete_io_2_rec* live, const discrete_io_2_rec* shown) {
  for (int16_t i = 0; i < 32; ++i)
    if (live->input_values[i] != shown->input_values[i]) live->input_marks[i] = -1;
  for (int16_t j = 0; j < 24; ++j)
    if (live->output_values[j] != shown->output_values[j]) live->output_marks[j] = -1;
  // Returns 0 even when nothing changed, the value that subpage 1 uses for a difference. Marks are
  // only ever set here, not taken back when the values agree again.
  return 0;
}

void draw_discrete_io_2_labels(screen_window_rec* pane, discrete_io_2_rec* rec) {
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 0);
  set_window_colour(win, 0);
  // LATHE: the first bank's headings, the plain second-bank input names and
  // every output named from its number.
  debug_io_text(win, 15, 45, get_label_text(is_mill ? LABEL_DISCRETE_INPUTS_2 : LABEL_DISCRETE_INPUTS));
  for (int16_t i = 0; i < 32; ++i)
    debug_io_text(win, bank2_x(i, 15, 170), bank2_y(i), is_mill ? bank2_input_name(i) : get_extra_input_name_text(i));
  debug_io_text(win, 315, 45, get_label_text(is_mill ? LABEL_DISCRETE_OUTPUTS_2 : LABEL_DISCRETE_OUTPUTS));
  for (int16_t j = 0; j < 24; ++j) {
    const char* name = is_mill ? bank2_output_name(j) : "?";
    char made[17];
    // Rows from 8 on take a made name in any case, earlier rows only when their text counts as
    // unnamed. The range in rec must already be filled by take_discrete_io_2_snapshot.
    if (j >= 8 || is_unnamed_text(name)) {
      make_relay_output_name(rec, j, made);
      name = made;
    }
    debug_io_text(win, bank2_x(j, 315, 465), bank2_y(j), name);
  }
}

void draw_discrete_io_2_values(screen_window_rec* pane, discrete_io_2_rec* rec, int16_t first) {
  window_rec* win = &pane->window;
  // Set here again because draw_discrete_io_2_labels switches opaque text off on the same window.
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  char value[12];
  for (int16_t i = 0; i < 32; ++i) {
    // Unlike draw_rows, this leaves the mark in place, so a row that has changed once is drawn
    // again on each later call with the same record.
    if (!first && rec->input_marks[i] != -1) continue;
    format_string(value, "%d", int32_t(rec->input_values[i]));
    debug_io_field(win, bank2_x(i, 150, 295), bank2_y(i), value);
  }
  for (int16_t j = 0; j < 24; ++j) {
    if (!first && rec->output_marks[j] != -1) continue;
    format_string(value, "%d", int32_t(rec->output_values[j]));
    debug_io_field(win, bank2_x(j, 450, 605), bank2_y(j), value);
  }
}
