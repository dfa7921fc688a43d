// The PROFILE tab's form: 18 fields in three columns of six (the middle
// column walked X DISTANCE, Z DISTANCE, NUM OF PASSES, then on), six of them
// choices worked by LEFT and RIGHT; the set-up that puts COOLANT OFF, two
// passes and G54 back at every redraw; the keys that open the profile list
// (F1, or WRITE on an empty PROFILE NUMBR); the checks; and the hand-off of
// the program: the comment, the tool and spindle line, the positioning or
// roughing-cycle line, the contour of the chosen profile, the retract.
// LATHE; CNC thread, inside the display task's pass of page 32.
#include "lathe/conversational/profile_tab.h"

#include <cstring>

#include "conversational/conversational.h"
#include "conversational/recorder.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/contour_code.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

profile_values_rec profile_values;
conv_field_slot_rec profile_fields[profile_slot_count];
conv_field_slot_rec* profile_current_slot;
int16_t profile_errors[profile_error_count];
int16_t profile_sent_flag;
int32_t profile_sent_tick;
int16_t profile_units_seen;
int16_t profile_first_entry;
int16_t profile_show_error;

namespace {

// Screen texts of the form.
constexpr int16_t SCR_DISABLED_HELP = 242;
constexpr int16_t SCR_FORWARD = 141, SCR_REVERSE = 142, SCR_LEFT = 143, SCR_RIGHT = 144, SCR_ON = 145,
                  SCR_OFF = 146, SCR_HORIZONTAL = 147;
// Status texts of the errors.
constexpr int16_t ST_INVALID_TOOL = 538, ST_INVALID_WORK_OFFSET = 539, ST_CHECK_TOOL_OFFSETS = 542;

input_field_rec profile_widgets[profile_slot_count];
const conv_field_slot_rec* hint_slot_shown;  // the slot whose help the hint window shows
int16_t hint_disabled_shown;                 // and whether it was its disabled text

// One field: its texts, its place (column 0-2, row 0-5) and its value kind.
enum class field_kind : int16_t { count, length, choice };
struct profile_field_def {
  int16_t label, help;
  int16_t column, row;
  field_kind kind;
};

constexpr profile_field_def field_defs[profile_slot_count] = {
    {123, 105, 0, 0, field_kind::count},   // TOOL NUMBER
    {124, 106, 0, 1, field_kind::count},   // WORK OFFSET
    {125, 107, 0, 2, field_kind::choice},  // CUT TYPE
    {126, 108, 0, 3, field_kind::length},  // X STOCK ALLOW
    {127, 109, 0, 4, field_kind::length},  // Z STOCK ALLOW
    {128, 110, 0, 5, field_kind::length},  // DEPTH OF CUT
    {129, 111, 1, 2, field_kind::count},   // NUM OF PASSES
    {130, 112, 1, 0, field_kind::length},  // X DISTANCE
    {131, 113, 1, 1, field_kind::length},  // Z DISTANCE
    {132, 114, 1, 3, field_kind::length},  // FEED PER REV
    {135, 117, 1, 4, field_kind::count},   // MAX RPM
    {136, 118, 1, 5, field_kind::count},   // SFM
    {133, 115, 2, 0, field_kind::choice},  // SPINDLE DIR
    {137, 119, 2, 1, field_kind::choice},  // CUTTER COMP
    {134, 116, 2, 2, field_kind::choice},  // COOLANT
    {139, 121, 2, 3, field_kind::choice},  // MIRROR X
    {140, 122, 2, 4, field_kind::choice},  // GRAPHIC MODE
    {138, 120, 2, 5, field_kind::count},   // PROFILE NUMBR
};

// The focus order of KDOWN: column 1, then 7, 8, 6, 9, 10, 11, then column 3.
constexpr int16_t walk_order[profile_slot_count] = {0, 1, 2, 3, 4, 5, 7, 8, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// The slot at (column, row), for LEFT and RIGHT.
constexpr int16_t grid[3][6] = {{0, 1, 2, 3, 4, 5}, {7, 8, 6, 9, 10, 11}, {12, 13, 14, 15, 16, 17}};

constexpr int16_t profile_messages[profile_error_count] = {ST_INVALID_TOOL, ST_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, ST_CHECK_TOOL_OFFSETS};

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

int32_t* number_value(int16_t slot) {
  profile_values_rec& v = profile_values;
  int32_t* const values[profile_slot_count] = {&v.tool,     &v.work_offset, nullptr,     &v.x_stock, &v.z_stock,
                                               &v.depth,    &v.passes,      &v.x_distance, &v.z_distance, &v.feed,
                                               &v.max_rpm,  &v.sfm,         nullptr,     nullptr,    nullptr,
                                               nullptr,     nullptr,        &irregular_pocket_shape_number};
  return values[slot];
}

// The choice a slot holds and its number of choices, or nullptr.
int16_t* choice_of(int16_t slot, int16_t* count) {
  profile_values_rec& v = profile_values;
  switch (slot) {
    case PROFILE_SLOT_CUT_TYPE: *count = 5; return &v.cut_type;
    case PROFILE_SLOT_SPINDLE_DIR: *count = 2; return &v.spindle_dir;
    case PROFILE_SLOT_CUTTER_COMP: *count = 3; return &v.cutter_comp;
    case PROFILE_SLOT_COOLANT: *count = 2; return &v.coolant;
    case PROFILE_SLOT_MIRROR_X: *count = 2; return &v.mirror_x;
    case PROFILE_SLOT_GRAPHIC_MODE: *count = 2; return &v.graphic_mode;
    default: *count = 0; return nullptr;
  }
}

int16_t slot_index(const conv_field_slot_rec* s) { return int16_t(s - profile_fields); }

void copy_choice(char* to, const char* text) {
  int i = 0;
  for (; i < input_field_choice_size - 1 && text[i]; ++i) to[i] = text[i];
  to[i] = 0;
}

void set_choices(input_field_rec* w, std::initializer_list<int16_t> texts) {
  int16_t i = 0;
  for (int16_t t : texts) copy_choice(w->choices[i++], get_screen_text(t));
  w->choice_count = i;
}

// The six lengths, for the unit conversion.
int32_t* const profile_lengths[6] = {&profile_values.x_stock,    &profile_values.z_stock,    &profile_values.depth,
                                     &profile_values.x_distance, &profile_values.z_distance, &profile_values.feed};

void draw_all_fields() {
  for (int16_t i = 0; i < profile_slot_count; ++i)
    draw_cycle_slot(&profile_fields[i], &profile_fields[i] == profile_current_slot);
}

// The hint: the focused slot's help, or why it is greyed, with the exit
// legend; drawn again only when it changes.
void show_profile_hint(bool force) {
  const conv_field_slot_rec* s = profile_current_slot;
  const int16_t disabled = s ? s->help_disabled : 0;
  if (!force && s == hint_slot_shown && disabled == hint_disabled_shown) return;
  hint_slot_shown = s;
  hint_disabled_shown = disabled;
  if (!on_page()) {
    show_activate_tabs_hint();
    return;
  }
  const char* text = !s ? "" : disabled ? get_screen_text(SCR_DISABLED_HELP) : s->help ? s->help : "";
  show_hint_text(text, -1);
}

// The choice or number typed and written on a choice slot: only a choice's
// own number is taken.
void write_choice(int16_t slot) {
  int16_t count = 0;
  int16_t* choice = choice_of(slot, &count);
  const int16_t v = input_line_length == 1 ? int16_t(input_line[0] - '0') : int16_t(-1);
  if (v < 0 || v >= count) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    return;
  }
  *choice = v;
}

int16_t first_set_error() {
  for (int16_t i = 0; i < profile_error_count; ++i)
    if (profile_errors[i] != 0) return i;
  return -1;
}

}  // namespace

int16_t profile_slot_disabled(int16_t slot, int16_t cut_type) {
  switch (slot) {
    case PROFILE_SLOT_X_STOCK:
    case PROFILE_SLOT_Z_STOCK: return cut_type == CUT_FINISH_FWD || cut_type == CUT_FINISH_REV ? 1 : 0;
    case PROFILE_SLOT_DEPTH: return cut_type == CUT_HORIZONTAL || cut_type == CUT_VERTICAL ? 0 : 1;
    case PROFILE_SLOT_PASSES:
    case PROFILE_SLOT_X_DISTANCE:
    case PROFILE_SLOT_Z_DISTANCE: return cut_type == CUT_PROFILE ? 0 : 1;
    default: return 0;
  }
}

void enable_profile_fields() {
  for (int16_t slot = PROFILE_SLOT_X_STOCK; slot <= PROFILE_SLOT_Z_DISTANCE; ++slot) {
    const int16_t off = profile_slot_disabled(slot, profile_values.cut_type);
    profile_fields[slot].help_disabled = off;
    profile_widgets[slot].greyed = off;
    if (profile_fields[slot].widget) draw_cycle_slot(&profile_fields[slot], &profile_fields[slot] == profile_current_slot);
  }
}

void convert_profile_units() { convert_cycle_lengths(profile_lengths, 6); }

void setup_profile_fields() {
  // 1. the editor's marks; three values put back at every set-up
  clear_shape_view_flags();
  shape_jog_step = 1000;
  profile_values.coolant = 1;
  profile_values.passes = 2;
  profile_values.work_offset = 54;
  // 2. the lengths follow DIMENSIONING; the stored profiles convert at the
  // next read when O80000 was written under the other unit
  const int16_t units = cycle_metric();
  if (units != profile_units_seen) {
    convert_profile_units();
    profile_units_seen = units;
    shape_units_pending = shape_conversion_due();
  }
  // 3. first entry: the editor's window, the ten profiles cleared, the list
  // window, the editor's view extents
  if (profile_first_entry == -1) {
    if (!shape_creator_window.created) init_shape_creator();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    create_profile_list_window();
    shape_extent_w = units ? 124000 : 48810;
    shape_extent_h = units ? 77500 : 30510;
    profile_first_entry = 0;
  }
  // 4. slots and widgets
  const int32_t length_kind = units ? CYCLE_KIND_MM : CYCLE_KIND_INCH;
  for (int16_t i = 0; i < profile_slot_count; ++i) {
    const profile_field_def& f = field_defs[i];
    conv_field_slot_rec& slot = profile_fields[i];
    input_field_rec* w = &profile_widgets[i];
    int16_t k = 0;
    while (walk_order[k] != i) ++k;
    const int16_t left_column = int16_t((f.column + 2) % 3), right_column = int16_t((f.column + 1) % 3);
    slot = conv_field_slot_rec{};
    slot.widget = w;
    slot.kind = SLOT_NUMBER;
    slot.help = get_screen_text(f.help);
    slot.down = &profile_fields[walk_order[(k + 1) % profile_slot_count]];
    slot.up = &profile_fields[walk_order[(k + profile_slot_count - 1) % profile_slot_count]];
    const bool choice = f.kind == field_kind::choice;
    slot.left = choice ? &slot : &profile_fields[grid[left_column][f.row]];
    slot.right = choice ? &slot : &profile_fields[grid[right_column][f.row]];
    reset_input_widget(w);
    w->label = get_screen_text(f.label);
    set_rect(&w->col0, int16_t(1 + 16 * f.column), int16_t(3 + 4 * f.row), int16_t(15 + 16 * f.column),
             int16_t(4 + 4 * f.row));
    w->greyed = 0;
    if (choice) {
      int16_t count = 0;
      w->value = choice_of(i, &count);
      w->kind = INPUT_KIND_CHOICE_ARROWS;
    } else {
      w->value = number_value(i);
      w->kind = f.kind == field_kind::length ? length_kind : CYCLE_KIND_COUNT;
    }
  }
  set_choices(&profile_widgets[PROFILE_SLOT_CUT_TYPE],
              {SCR_HORIZONTAL, SCR_HORIZONTAL + 1, SCR_HORIZONTAL + 2, SCR_HORIZONTAL + 3, SCR_HORIZONTAL + 4});
  set_choices(&profile_widgets[PROFILE_SLOT_SPINDLE_DIR], {SCR_FORWARD, SCR_REVERSE});
  set_choices(&profile_widgets[PROFILE_SLOT_CUTTER_COMP], {SCR_OFF, SCR_LEFT, SCR_RIGHT});
  set_choices(&profile_widgets[PROFILE_SLOT_COOLANT], {SCR_ON, SCR_OFF});
  set_choices(&profile_widgets[PROFILE_SLOT_MIRROR_X], {SCR_OFF, SCR_ON});
  set_choices(&profile_widgets[PROFILE_SLOT_GRAPHIC_MODE], {SCR_OFF, SCR_ON});
  for (int16_t slot = PROFILE_SLOT_X_STOCK; slot <= PROFILE_SLOT_Z_DISTANCE; ++slot) {
    const int16_t off = profile_slot_disabled(slot, profile_values.cut_type);
    profile_fields[slot].help_disabled = off;
    profile_widgets[slot].greyed = off;
  }
  profile_current_slot = &profile_fields[0];
}

void close_profile_popups() {
  if (shape_creator_open) {
    if (shape_creator_window.created) draw_window(&shape_creator_window, 0);
    shape_creator_open = 0;
    shape_creator_running = 0;
    write_shape_program();
  }
  if (shape_selector_open) {
    if (profile_list_window.created) draw_window(&profile_list_window, 0);
    shape_selector_open = 0;
    write_shape_program();
  }
}

void draw_profile_selector(int16_t) {
  // 1.
  close_profile_popups();
  // 2.
  show_hint_window();
  setup_profile_fields();
  if (on_page() && !shape_selector_open) return_to_conversational_jog();
  // 3.
  show_profile_hint(true);
  // 4.
  highlight_profile_field();
  draw_all_fields();  // the widgets draw in full on a cleared tab: first needs no force of its own
  // 5.
  read_shape_program();
}

void describe_profile_tab() {
  hide_conv_message();
  if (on_page())
    show_tab_navigation_hint();
  else
    show_activate_tabs_hint();
  draw_profile_picture();
}

int16_t check_profile_fields(int16_t recompute) {
  if (recompute) {
    const profile_values_rec& v = profile_values;
    for (int16_t& e : profile_errors) e = 0;
    profile_errors[PROFILE_ERR_TOOL] = int16_t(-check_cycle_tool(v.tool));
    profile_errors[PROFILE_ERR_WORK_OFFSET] = int16_t(-check_cycle_work_offset(v.work_offset));
    const int32_t n = irregular_pocket_shape_number;
    profile_errors[PROFILE_ERR_NUMBER] = n >= 1 && n <= shape_count ? 0 : -1;
    profile_errors[PROFILE_ERR_TOOL_OFFSETS] = int16_t(-check_cycle_tool_offsets(v.tool));
  }
  return first_set_error() >= 0 ? -1 : 0;
}

int16_t get_profile_error_text() {
  const int16_t index = first_set_error();
  if (index < 0) {
    hide_conv_message();
    return -1;
  }
  const int16_t m = profile_messages[index];
  if (m == 0) return -1;
  char text[conv_message_text_size + 1];
  format_string(text, "%s", m == -1 ? invalid_profile_text : get_status_text(m));
  show_conv_message(text, 0);
  // The tool-offset error sends the focus to TOOL NUMBER.
  return index == PROFILE_ERR_TOOL_OFFSETS ? PROFILE_SLOT_TOOL : index;
}

void handle_profile_key(int16_t first) {
  // 1.
  return_after_cycle_rest(&profile_sent_flag, &profile_sent_tick);
  // 2.
  if (first) draw_profile_selector(first);
  // 3. a popup takes every key while it is shown
  if (shape_creator_open) {
    run_shape_creator();
    return;
  }
  if (shape_selector_open) {
    handle_shape_list_keys();
    return;
  }
  // 4.
  if (conversational_key) hide_conv_message();
  conv_field_slot_rec* const old = profile_current_slot;
  conv_field_slot_rec* target = nullptr;
  const int16_t slot = old ? slot_index(old) : int16_t(0);
  int16_t count = 0;
  int16_t* const choice = choice_of(slot, &count);
  int16_t open_list = 0;  // 1 by WRITE, 2 by F1 (which redraws the hint window too)
  switch (conversational_key) {
    case KLEFT:
    case KRIGHT:
      if (choice) {
        const int16_t step = conversational_key == KLEFT ? int16_t(-1) : int16_t(1);
        *choice = int16_t((*choice + step + count) % count);
        if (slot == PROFILE_SLOT_CUT_TYPE) enable_profile_fields();
      }
      target = conversational_key == KLEFT ? old->left : old->right;
      conversational_key = 0;
      break;
    case KUP: target = old->up; conversational_key = 0; break;
    case KDOWN: target = old->down; conversational_key = 0; break;
    case KWRITE:
      if (slot == PROFILE_SLOT_CUT_TYPE || slot == PROFILE_SLOT_SPINDLE_DIR || slot == PROFILE_SLOT_CUTTER_COMP ||
          slot == PROFILE_SLOT_COOLANT) {
        target = old->down;
      } else if (input_line_length > 0) {
        if (choice)
          write_choice(slot);
        else
          commit_field(old);
        target = old->down;
      } else if (slot == PROFILE_SLOT_NUMBER) {
        open_list = 1;
      } else {
        target = old->down;
      }
      clear_input_line();
      conversational_key = 0;
      break;
    case KFUN1:
      open_list = 2;
      conversational_key = 0;
      break;
    default: break;
  }
  if (open_list) {
    open_profile_list(open_list == 2 ? int16_t(-1) : int16_t(0));
    return;
  }
  // 5. a refused CYCLE START: its error and the focus on its field
  if (profile_show_error) {
    profile_show_error = 0;
    const int16_t at = get_profile_error_text();
    if (at >= 0) target = &profile_fields[at];
  }
  // 6. the move, also onto the same slot (a choice changed)
  if (target) {
    draw_cycle_slot(old, false);
    profile_current_slot = target;
    draw_cycle_slot(target, true);
    highlight_profile_field();
  }
  // 7.
  show_profile_hint(false);
  // 8.
  generate_profile_code();
}

void generate_profile_code() {
  const int16_t kept = conversational_key;
  const int16_t asked = recorder_state == RECORDER_OUTPUT ? RECORDER_OUTPUT_KEY : conversational_key;
  const int16_t key = cycle_generation_key();
  if (key == 0) {
    // An alarm or a program cycle in the way uses the key up.
    if (asked == KSTART || asked == RECORDER_OUTPUT_KEY) conversational_key = 0;
    return;
  }
  // 1.
  if (check_profile_fields(-1) != 0) {
    profile_show_error = -1;
    conversational_key = 0;
    if (asked == KSTART && current_key == KSTART) current_key = 0;  // its message alone answers it
    return;
  }
  const int32_t n = irregular_pocket_shape_number;
  // The chosen profile's corners, computed now rather than taken from
  // whatever was drawn last: a corner that does not fit refuses the program.
  uint8_t cornered[shape_row_count];
  bool fits = compute_shape_corners(int16_t(n - 1), cornered) == 0;
  for (int16_t r = 0; fits && r < shape_row_count; ++r) {
    const int32_t* q = &shape_table[n - 1][r * shape_row_size];
    if (r < shape_first_move_row || q[SHAPE_TYPE] != SHAPE_FEED) continue;
    if (q[SHAPE_CHAMFER] == 0 && q[SHAPE_CORNER_RADIUS] == 0) continue;
    int16_t next = -1;
    for (int16_t k = int16_t(r + 1); k < shape_row_count && next < 0; ++k)
      if (shape_table[n - 1][k * shape_row_size + SHAPE_TYPE] != SHAPE_NONE) next = k;
    if (next >= 0 && shape_table[n - 1][next * shape_row_size + SHAPE_TYPE] == SHAPE_FEED && !cornered[r])
      fits = false;
  }
  if (!fits) {
    show_message(shape_text(SHT_LINE_TOO_SMALL), -1);
    conversational_key = 0;
    return;
  }
  // 2.
  leave_manual_axis_mode();
  // 3.-4.
  const profile_values_rec& v = profile_values;
  const int32_t* rapid = &shape_table[n - 1][0];
  const float xr = cycle_length(rapid[SHAPE_X]), zr = cycle_length(rapid[SHAPE_Z]);
  const long p = contour_first_sequence(n), q = contour_last_sequence(n);
  const long spindle = v.spindle_dir == 1 ? 4 : 3, coolant = v.coolant == 0 ? 8 : 9;
  const bool metric = cycle_metric() != 0;
  char head[cycle_line_room("T%ld; G%ld;G50 S%ld;G96 S%ld M%ld;M%ld;G101 X0;")];
  format_string(head, v.mirror_x ? "T%ld; G%ld;G50 S%ld;G96 S%ld M%ld;M%ld;G101 X0;"
                                 : "T%ld; G%ld;G50 S%ld;G96 S%ld M%ld;M%ld;",
                long(t_word_base(v.tool) + v.tool), long(v.work_offset), long(v.max_rpm), long(v.sfm), spindle,
                coolant);
  char cycle[cycle_line_room(
      "G00 X%2.4f;Z%2.4f;G%ld P%ld Q%ld D%ld U%2.4f W%2.4f F%2.4f I%2.4f K%2.4f;")];
  const float u = cycle_length(v.x_stock), w = cycle_length(v.z_stock), f = cycle_length(v.feed);
  switch (v.cut_type) {
    case CUT_HORIZONTAL:
    case CUT_VERTICAL:
      format_string(cycle,
                    metric ? "G00 X%2.3f;Z%2.3f;G%ld P%ld Q%ld D%2.3f U%2.3f W%2.3f F%2.3f;"
                           : "G00 X%2.4f;Z%2.4f;G%ld P%ld Q%ld D%2.4f U%2.4f W%2.4f F%2.4f;",
                    xr, zr, long(v.cut_type == CUT_HORIZONTAL ? 71 : 72), p, q, cycle_length(v.depth), u, w, f);
      break;
    case CUT_PROFILE:
      format_string(cycle,
                    metric ? "G00 X%2.3f;Z%2.3f;G%ld P%ld Q%ld D%ld U%2.3f W%2.3f F%2.3f I%2.3f K%2.3f;"
                           : "G00 X%2.4f;Z%2.4f;G%ld P%ld Q%ld D%ld U%2.4f W%2.4f F%2.4f I%2.4f K%2.4f;",
                    xr, zr, long(73), p, q, long(v.passes), u, w, f, cycle_length(v.x_distance),
                    cycle_length(v.z_distance));
      break;
    default:
      format_string(cycle, metric ? "G00 X%2.3f;Z%2.3f;" : "G00 X%2.4f;Z%2.4f;", xr, zr);
      break;
  }
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f;M09;G100 X0;")];
  format_string(retract,
                metric ? (v.mirror_x ? "G00 X%2.3f Z%2.3f;M09;G100 X0;" : "G00 X%2.3f Z%2.3f;M09;")
                       : (v.mirror_x ? "G00 X%2.4f Z%2.4f;M09;G100 X0;" : "G00 X%2.4f Z%2.4f;M09;"),
                xr, zr);
  // 5.-6.
  int32_t remembered = 0;
  if (begin_cycle_hand_off(key, &remembered) == 0) {
    conversational_key = kept;
    return;
  }
  contour_line_sink("; (PROFILE) ; ");
  contour_line_sink(head);
  contour_line_sink(cycle);
  contour_cutter_comp = v.cutter_comp;
  contour_feed = v.feed;
  switch (v.cut_type) {
    case CUT_HORIZONTAL: generate_horizontal_contour(n); break;
    case CUT_VERTICAL: generate_vertical_contour(n); break;
    case CUT_PROFILE: generate_profile_cut_contour(n); break;
    case CUT_FINISH_FWD: generate_finish_forward_contour(n); break;
    default: generate_finish_reverse_contour(n); break;
  }
  contour_line_sink(retract);
  // 7.
  end_cycle_hand_off(key, remembered, &profile_sent_flag, &profile_sent_tick);
  // 8. the run shown in the tool-path graphics
  if (v.graphic_mode) {
    clear_text_viewport();
    clear_viewport();
    change_display(DISPLAY_GRAPHICS);
  }
  conversational_key = kept;
}

void reset_profile_tab_words() {
  profile_values = profile_values_rec{0, 54, 0, 0, 0, 2, 0, 0, 0, 0, 0, CUT_HORIZONTAL, 0, 0, 1, 0, 0};
  for (conv_field_slot_rec& s : profile_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : profile_widgets) w = input_field_rec{};
  profile_current_slot = nullptr;
  for (int16_t& e : profile_errors) e = 0;
  profile_sent_flag = 0;
  profile_sent_tick = 0;
  profile_units_seen = 0;
  profile_first_entry = -1;
  profile_show_error = 0;
  hint_slot_shown = nullptr;
  hint_disabled_shown = 0;
}
