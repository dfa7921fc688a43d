// The GRID PATTERN tab of the QDX strip: twelve fields in three columns of
// four that describe the parts on the loader table and the job (operations,
// the U and V grid with its spacing, slug or bar, OD or ID clamp of the raw
// and the finished part, stacked parts and their thicknesses, the number of
// parts), the rules that tie them (two operations mean bar work; bar work
// means OD clamps and no stacking; thicknesses only for stacked parts), the
// checks of each field and the part count. It keeps the system's copies of
// NUM OF OPS (grid_operations, battery-backed) and the two gripper modes
// that the loader sequence reads. LATHE; CNC thread, inside the display
// task's pass of page 32. Its values live in #500-#542.
#include <cstdint>

#include "conversational/conversational.h"
#include "executive/input_line.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"

conv_field_slot_rec grid_pattern_fields[grid_slot_count];
conv_field_slot_rec* grid_pattern_slot;
int32_t grid_pattern_values[grid_slot_count];
int16_t grid_pattern_sent_flag;
int32_t grid_pattern_sent_tick;

namespace {

input_field_rec grid_pattern_widgets[grid_slot_count];

// Setup-page texts of the checks' messages.
constexpr int16_t SET_RANGE_1_2 = 404, SET_RANGE_1_20 = 405, SET_NO_ID_WITH_BAR = 406, SET_RANGE_0_1 = 407,
                  SET_BAR_ONLY_FOR_TWO_OPS = 408, SET_RANGE_1_10 = 409, SET_NO_STACKING_WITH_BAR = 410,
                  SET_RANGE_STACKED = 411, SET_STACKED_ONLY = 412, SET_MUST_BE_NEGATIVE = 413;

// One field: its texts, its macro variable and how it is stored there.
struct grid_field_def {
  int16_t label, help;  // setup-page texts
  int16_t variable;
  loader_value_kind kind;
};

// In slot order: column by column, four rows each.
constexpr grid_field_def grid_fields[grid_slot_count] = {
    {380, 392, 500, LOADER_COUNT},   // NUM OF OPS
    {381, 393, 503, LOADER_COUNT},   // NUM OF U POS
    {382, 394, 504, LOADER_LENGTH},  // DIS BETWEEN U
    {383, 395, 509, LOADER_COUNT},   // RAW GRIPPER
    {384, 396, 542, LOADER_COUNT},   // WORK TYPE
    {385, 397, 519, LOADER_COUNT},   // NUM OF V POS
    {386, 398, 520, LOADER_LENGTH},  // DIS BTWEEM V
    {387, 399, 510, LOADER_COUNT},   // FINISH GRIPR
    {388, 400, 518, LOADER_COUNT},   // NUM STKD PTS
    {389, 401, 502, LOADER_COUNT},   // NUM OF PARTS
    {390, 402, 507, LOADER_LENGTH},  // RAW STOCK
    {391, 403, 523, LOADER_LENGTH},  // FINISH STOCK
};

int32_t& value(int16_t slot) { return grid_pattern_values[slot]; }

void set_variable(int16_t slot, float v) { *loader_variable(grid_fields[slot].variable) = v; }

void store_slot(int16_t slot) {
  set_variable(slot, store_loader_value(value(slot), grid_fields[slot].kind));
}

int16_t focused() { return grid_pattern_slot ? int16_t(grid_pattern_slot - grid_pattern_fields) : int16_t(0); }

void grey(int16_t slot, bool on) { grid_pattern_widgets[slot].greyed = on ? 1 : 0; }

void redraw(int16_t slot) { draw_loader_slot(&grid_pattern_fields[slot], 0); }

int16_t to_int16(int32_t v) { return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v); }

// The system's copies of NUM OF OPS and the two gripper modes.
void publish_shared_values() {
  grid_operations() = to_int16(value(GRID_NUM_OPS));
  raw_gripper_mode = to_int16(value(GRID_RAW_GRIPPER));
  finish_gripper_mode = to_int16(value(GRID_FINISH_GRIPPER));
}

void apply_greying() {
  grey(GRID_WORK_TYPE, value(GRID_NUM_OPS) == 2);
  const bool bar = value(GRID_WORK_TYPE) > 0;
  grey(GRID_RAW_GRIPPER, bar);
  grey(GRID_FINISH_GRIPPER, bar);
  grey(GRID_STACKED, bar);
  const bool stacked = value(GRID_STACKED) > 1;
  grey(GRID_RAW_STOCK, !stacked);
  grey(GRID_FINISH_STOCK, !stacked);
}

// A whole number in a range, or the range's message.
int16_t check_range(int32_t lo, int32_t hi, int16_t message) {
  const int32_t n = parse_input_line_digits(0);
  if (n < lo || n > hi) return refuse_loader_input(get_setup_page_text(message));
  return 0;
}

int16_t check_thickness() {
  if (value(GRID_STACKED) == 1) return refuse_loader_input(get_setup_page_text(SET_STACKED_ONLY));
  float number = 0.0f;
  if (parse_input_line_number(&number, 10, 10) == 0) number = 0.0f;  // malformed: the widget reports it
  if (number > 0.0f) return refuse_loader_input(get_setup_page_text(SET_MUST_BE_NEGATIVE));
  return 0;
}

void after_commit() {
  update_grid_part_count();
  update_grid_dependent_fields();
}

void store_focused() { sync_grid_pattern_variables(1); }

void load_all() { sync_grid_pattern_variables(0); }

const loader_screen_rec grid_screen = {grid_pattern_fields,   grid_pattern_widgets,
                                       grid_slot_count,       &grid_pattern_slot,
                                       &grid_pattern_sent_flag, &grid_pattern_sent_tick,
                                       load_all,              setup_grid_pattern_fields,
                                       check_grid_pattern_input, after_commit,
                                       store_focused,         draw_grid_pattern_picture,
                                       nullptr};

}  // namespace

void handle_grid_pattern_tab(int16_t first) { run_loader_screen(&grid_screen, first); }

void setup_grid_pattern_fields() {
  // 1. the defaults of an empty set-up
  if (*loader_variable(500) == 0.0f) {
    value(GRID_NUM_OPS) = 1;
    set_variable(GRID_NUM_OPS, 1.0f);
  }
  if (*loader_variable(518) == 0.0f) {
    value(GRID_STACKED) = 1;
    set_variable(GRID_STACKED, 1.0f);
  }
  // 2.
  loader_picture_work_type = value(GRID_WORK_TYPE);
  // 3. slots and widgets; the set-up only greys, it changes no value
  const int32_t length_kind = get_setting(SETTING_DIMENSIONING) == 1 ? CYCLE_KIND_MM : CYCLE_KIND_INCH;
  for (int16_t i = 0; i < grid_slot_count; ++i) {
    const grid_field_def& f = grid_fields[i];
    conv_field_slot_rec& slot = grid_pattern_fields[i];
    input_field_rec* w = &grid_pattern_widgets[i];
    slot = conv_field_slot_rec{};
    slot.widget = w;
    slot.kind = SLOT_NUMBER;
    slot.help = get_setup_page_text(f.help);
    slot.up = &grid_pattern_fields[(i + grid_slot_count - 1) % grid_slot_count];
    slot.down = &grid_pattern_fields[(i + 1) % grid_slot_count];
    slot.left = &grid_pattern_fields[(i + grid_slot_count - 4) % grid_slot_count];
    slot.right = &grid_pattern_fields[(i + 4) % grid_slot_count];
    reset_input_widget(w);
    w->label = get_setup_page_text(f.label);
    const int16_t column = int16_t(i / 4), row = int16_t(i % 4);
    set_rect(&w->col0, int16_t(1 + 16 * column), int16_t(3 + 4 * row), int16_t(15 + 16 * column),
             int16_t(4 + 4 * row));
    w->value = &value(i);
    w->kind = f.kind == LOADER_LENGTH ? length_kind : CYCLE_KIND_COUNT;
  }
  apply_greying();
  publish_shared_values();
  // 4.
  grid_pattern_slot = &grid_pattern_fields[0];
}

int16_t check_grid_pattern_input() {
  int16_t result = 0;
  switch (focused()) {
    case GRID_NUM_OPS: result = check_range(1, 2, SET_RANGE_1_2); break;
    case GRID_U_POSITIONS: result = check_range(1, 20, SET_RANGE_1_20); break;
    case GRID_RAW_GRIPPER:
    case GRID_FINISH_GRIPPER:
      result = value(GRID_WORK_TYPE) == 1 ? refuse_loader_input(get_setup_page_text(SET_NO_ID_WITH_BAR))
                                          : check_range(0, 1, SET_RANGE_0_1);
      break;
    case GRID_WORK_TYPE:
      result = value(GRID_NUM_OPS) == 2 ? refuse_loader_input(get_setup_page_text(SET_BAR_ONLY_FOR_TWO_OPS))
                                        : check_range(0, 1, SET_RANGE_0_1);
      break;
    case GRID_V_POSITIONS: result = check_range(1, 10, SET_RANGE_1_10); break;
    case GRID_STACKED:
      result = value(GRID_WORK_TYPE) == 1 ? refuse_loader_input(get_setup_page_text(SET_NO_STACKING_WITH_BAR))
                                          : check_range(1, 3, SET_RANGE_STACKED);
      break;
    case GRID_RAW_STOCK:
    case GRID_FINISH_STOCK: result = check_thickness(); break;
    default: break;  // the distances and NUM OF PARTS take any number
  }
  if (result == 0) hide_conv_message();
  return result;
}

void sync_grid_pattern_variables(int16_t store) {
  if (store == 0) {
    for (int16_t i = 0; i < grid_slot_count; ++i)
      value(i) = load_loader_value(*loader_variable(grid_fields[i].variable), grid_fields[i].kind);
    publish_shared_values();
    return;
  }
  const int16_t slot = focused();
  store_slot(slot);
  if (slot == GRID_U_POSITIONS || slot == GRID_V_POSITIONS || slot == GRID_STACKED) store_slot(GRID_PARTS);
  publish_shared_values();
}

namespace {

// NUM OF PARTS := U x V x stacked, redrawn.
void count_grid_parts() {
  // Sound form: counts loaded from variables a program set can be large;
  // the product saturates instead of overflowing.
  const int64_t parts = int64_t(value(GRID_U_POSITIONS)) * value(GRID_V_POSITIONS) * value(GRID_STACKED);
  value(GRID_PARTS) = parts > INT32_MAX ? INT32_MAX : parts < INT32_MIN ? INT32_MIN : int32_t(parts);
  redraw(GRID_PARTS);
}

}  // namespace

void update_grid_part_count() {
  const int16_t slot = focused();
  if (slot != GRID_U_POSITIONS && slot != GRID_WORK_TYPE && slot != GRID_V_POSITIONS && slot != GRID_STACKED)
    return;
  count_grid_parts();
}

void update_grid_dependent_fields() {
  // 1. two operations are bar work
  if (value(GRID_NUM_OPS) == 2) {
    value(GRID_WORK_TYPE) = 1;
    set_variable(GRID_WORK_TYPE, 1.0f);
  }
  grey(GRID_WORK_TYPE, value(GRID_NUM_OPS) == 2);
  redraw(GRID_WORK_TYPE);
  // 2. bar work clamps on the outside and stacks nothing
  const bool bar = value(GRID_WORK_TYPE) > 0;
  if (bar) {
    const bool unstacked = value(GRID_STACKED) != 1;
    value(GRID_RAW_GRIPPER) = 0;
    value(GRID_FINISH_GRIPPER) = 0;
    value(GRID_STACKED) = 1;
    // Sound form: stacking cut back to 1 (two operations from NUM OF OPS)
    // leaves fewer parts on the table; the count follows whatever field has
    // the focus, so the loader never looks for parts that are not there.
    if (unstacked) {
      count_grid_parts();
    } else {
      update_grid_part_count();
    }
    store_slot(GRID_PARTS);
    store_slot(GRID_RAW_GRIPPER);
    store_slot(GRID_FINISH_GRIPPER);
    store_slot(GRID_STACKED);
  }
  grey(GRID_RAW_GRIPPER, bar);
  grey(GRID_FINISH_GRIPPER, bar);
  grey(GRID_STACKED, bar);
  redraw(GRID_RAW_GRIPPER);
  redraw(GRID_FINISH_GRIPPER);
  redraw(GRID_STACKED);
  // 3. thicknesses only for stacked parts
  const bool stacked = value(GRID_STACKED) > 1;
  grey(GRID_RAW_STOCK, !stacked);
  grey(GRID_FINISH_STOCK, !stacked);
  redraw(GRID_RAW_STOCK);
  redraw(GRID_FINISH_STOCK);
  publish_shared_values();
}

void reset_grid_pattern_words() {
  for (conv_field_slot_rec& s : grid_pattern_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : grid_pattern_widgets) w = input_field_rec{};
  for (int32_t& v : grid_pattern_values) v = 0;
  grid_pattern_slot = nullptr;
  grid_pattern_sent_flag = 0;
  grid_pattern_sent_tick = 0;
}
