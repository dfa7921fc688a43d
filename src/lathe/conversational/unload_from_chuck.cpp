// The UNLOAD FROM CHUCK tab of the QDX strip: nine fields that hold where
// the finish gripper (gripper 2) takes the machined part out of the chuck,
// where a part is flipped between two operations and put back for its
// second side, where the finished part is stored on the table (a U and a W
// field each), and the dwell that lets the chuck close before the grippers
// let go. The flip and second-side fields belong to two-operation jobs and
// refuse input while GRID PATTERN holds one operation. F1 records U or W
// and walks on in the teaching order, F2 rotates the grippers, F3 opens or
// closes gripper 2. LATHE; CNC thread, inside the display task's pass of
// page 32. Its values live in #506-#540.
#include <cstdint>

#include "conversational/conversational.h"
#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "pages/axis_positions.h"
#include "screen/format.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"

conv_field_slot_rec unload_from_chuck_fields[chuck_unload_slot_count];
conv_field_slot_rec* unload_from_chuck_slot;
int32_t unload_from_chuck_values[chuck_unload_slot_count];
int16_t unload_from_chuck_sent_flag;
int32_t unload_from_chuck_sent_tick;
int16_t gripper_2_state;

namespace {

input_field_rec unload_from_chuck_widgets[chuck_unload_slot_count];

// Setup-page texts of the checks' messages.
constexpr int16_t SET_ONE_OPERATION_ONLY = 320, SET_GREATER_THAN_0 = 321;
constexpr int16_t NO_AXIS = -1;  // a field F1 records nothing into

// One field: its texts, its macro variable, how it is stored and the axis F1 records.
struct unload_field_def {
  int16_t label, help;  // setup-page texts
  int16_t variable;
  loader_value_kind kind;
  int16_t axis;
};

// In slot order: the U column, the W column, DWELL TIME. W 2ND SIDE and
// W PICK-UP share #528 (kept: stored set-ups and loader programs rely on it).
constexpr unload_field_def unload_fields[chuck_unload_slot_count] = {
    {310, 315, 515, LOADER_LENGTH, AXIS_U},  // U P/U FLIP
    {311, 316, 511, LOADER_LENGTH, AXIS_U},  // U 2ND SIDE
    {312, 317, 514, LOADER_LENGTH, AXIS_U},  // U PICK-UP
    {313, 318, 506, LOADER_LENGTH, AXIS_U},  // U STORE PART
    {306, 315, 530, LOADER_LENGTH, AXIS_W},  // W P/U FLIP
    {307, 316, 528, LOADER_LENGTH, AXIS_W},  // W 2ND SIDE
    {308, 317, 528, LOADER_LENGTH, AXIS_W},  // W PICK-UP
    {309, 318, 526, LOADER_LENGTH, AXIS_W},  // W STORE PART
    {314, 319, 540, LOADER_DWELL, NO_AXIS},  // DWELL TIME
};

// Cells (column, first row) of each slot, and its neighbours: up, down, left, right.
struct unload_field_place {
  int16_t col, row;
  int16_t up, down, left, right;
};
constexpr unload_field_place places[chuck_unload_slot_count] = {
    {1, 3, 8, 1, 8, 4},    // U P/U FLIP
    {1, 7, 0, 2, 5, 5},    // U 2ND SIDE
    {1, 11, 1, 3, 6, 6},   // U PICK-UP
    {1, 15, 2, 4, 7, 7},   // U STORE PART
    {17, 3, 3, 5, 0, 8},   // W P/U FLIP
    {17, 7, 4, 6, 1, 1},   // W 2ND SIDE
    {17, 11, 5, 7, 2, 2},  // W PICK-UP
    {17, 15, 6, 8, 3, 3},  // W STORE PART
    {33, 3, 7, 0, 4, 0},   // DWELL TIME
};

// F1's next field where it is not the KRIGHT neighbour.
int16_t record_next(int16_t slot) {
  switch (slot) {
    case UNLOAD_U_SECOND_SIDE: return UNLOAD_W_PICKUP;
    case UNLOAD_U_PICKUP: return UNLOAD_W_STORE;
    case UNLOAD_U_STORE: return UNLOAD_W_FLIP;
    case UNLOAD_DWELL: return UNLOAD_W_SECOND_SIDE;
    default: return places[slot].right;
  }
}

bool two_operation_field(int16_t slot) {
  return slot == UNLOAD_U_FLIP || slot == UNLOAD_U_SECOND_SIDE || slot == UNLOAD_W_FLIP ||
         slot == UNLOAD_W_SECOND_SIDE;
}

int32_t& value(int16_t slot) { return unload_from_chuck_values[slot]; }

int16_t focused() {
  return unload_from_chuck_slot ? int16_t(unload_from_chuck_slot - unload_from_chuck_fields) : int16_t(0);
}

// The check of the focused field with n the number typed (0 when F1 asks).
int16_t check_focused(int32_t n) {
  const int16_t slot = focused();
  if (two_operation_field(slot) && grid_operations() <= 1)
    return refuse_loader_input(get_setup_page_text(SET_ONE_OPERATION_ONLY));
  if (slot == UNLOAD_DWELL && n < 1) {
    // The text is its own format string.
    format_string(tempstr, get_setup_page_text(SET_GREATER_THAN_0));
    show_conv_message(tempstr, 0);
    return -1;
  }
  return 0;
}

// F1: the check first on the two-operation fields; the loader axis into a
// position field; the focus on in the teaching order unless refused; the
// field that was focused stored (kept: also after a refusal).
void record_location() {
  const int16_t slot = focused();
  const bool refused = two_operation_field(slot) && check_focused(0) != 0;
  if (!refused && unload_fields[slot].axis != NO_AXIS)
    value(slot) = get_axis_display_position(0, POS_MACHINE, unload_fields[slot].axis);
  sync_unload_from_chuck_variables(1);
  if (refused) return;
  conv_field_slot_rec* const old = unload_from_chuck_slot;
  unload_from_chuck_slot = &unload_from_chuck_fields[record_next(slot)];
  draw_loader_slot(old, 0);
  draw_loader_slot(unload_from_chuck_slot, -1);
  draw_unload_from_chuck_picture();
}

// F2: the gripper rotation on the fields taught at the chuck.
void rotate_gripper() {
  switch (focused()) {
    case UNLOAD_U_FLIP:
    case UNLOAD_U_SECOND_SIDE:
    case UNLOAD_U_PICKUP:
    case UNLOAD_W_FLIP:
    case UNLOAD_W_SECOND_SIDE:
    case UNLOAD_W_PICKUP: start_loader_rotator_jog(); break;
    default: break;
  }
}

// F3: gripper 2 toggled on every field but DWELL TIME.
void toggle_gripper_2() {
  if (focused() == UNLOAD_DWELL) return;
  gripper_2_state = gripper_2_state ? int16_t(0) : int16_t(1);
  write_output_relay_hw(LOUTPUT_LOADER_GRIPPER_2, gripper_2_state);
}

void store_focused() { sync_unload_from_chuck_variables(1); }

void load_all() { sync_unload_from_chuck_variables(0); }

const loader_screen_rec unload_screen = {unload_from_chuck_fields,      unload_from_chuck_widgets,
                                         chuck_unload_slot_count,       &unload_from_chuck_slot,
                                         &unload_from_chuck_sent_flag,  &unload_from_chuck_sent_tick,
                                         load_all,                      setup_unload_from_chuck_fields,
                                         check_unload_from_chuck_input, nullptr,
                                         store_focused,                 draw_unload_from_chuck_picture,
                                         run_unload_from_chuck_function_key};

}  // namespace

void handle_unload_from_chuck_tab(int16_t first) { run_loader_screen(&unload_screen, first); }

void setup_unload_from_chuck_fields() {
  // 1. the default of an empty set-up
  if (*loader_variable(540) == 0.0f) {
    value(UNLOAD_DWELL) = 3;
    *loader_variable(540) = 3000.0f;
  }
  // 2. slots and widgets; the two-operation fields greyed with one operation
  const int32_t length_kind = get_setting(SETTING_DIMENSIONING) == 1 ? CYCLE_KIND_MM : CYCLE_KIND_INCH;
  const bool one_operation = grid_operations() < 2;
  for (int16_t i = 0; i < chuck_unload_slot_count; ++i) {
    const unload_field_def& f = unload_fields[i];
    const unload_field_place& p = places[i];
    conv_field_slot_rec& slot = unload_from_chuck_fields[i];
    input_field_rec* w = &unload_from_chuck_widgets[i];
    slot = conv_field_slot_rec{};
    slot.widget = w;
    slot.kind = SLOT_NUMBER;
    slot.help = get_setup_page_text(f.help);
    slot.up = &unload_from_chuck_fields[p.up];
    slot.down = &unload_from_chuck_fields[p.down];
    slot.left = &unload_from_chuck_fields[p.left];
    slot.right = &unload_from_chuck_fields[p.right];
    reset_input_widget(w);
    w->label = get_setup_page_text(f.label);
    set_rect(&w->col0, p.col, p.row, int16_t(p.col + 14), int16_t(p.row + 1));
    w->value = &value(i);
    w->kind = f.kind == LOADER_LENGTH ? length_kind : CYCLE_KIND_COUNT;
    w->greyed = one_operation && two_operation_field(i) ? 1 : 0;
  }
  // 3.
  unload_from_chuck_slot = &unload_from_chuck_fields[0];
}

int16_t check_unload_from_chuck_input() {
  const int16_t result = check_focused(parse_input_line_digits(0));
  if (result == 0) hide_conv_message();
  return result;
}

void sync_unload_from_chuck_variables(int16_t store) {
  if (store == 0) {
    for (int16_t i = 0; i < chuck_unload_slot_count; ++i)
      value(i) = load_loader_value(*loader_variable(unload_fields[i].variable), unload_fields[i].kind);
    return;
  }
  const int16_t slot = focused();
  *loader_variable(unload_fields[slot].variable) = store_loader_value(value(slot), unload_fields[slot].kind);
}

void run_unload_from_chuck_function_key(int16_t key) {
  switch (key) {
    case KFUN1: record_location(); break;
    case KFUN2: rotate_gripper(); break;
    case KFUN3: toggle_gripper_2(); break;
    default: break;
  }
}

void reset_unload_from_chuck_words() {
  for (conv_field_slot_rec& s : unload_from_chuck_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : unload_from_chuck_widgets) w = input_field_rec{};
  for (int32_t& v : unload_from_chuck_values) v = 0;
  unload_from_chuck_slot = nullptr;
  unload_from_chuck_sent_flag = 0;
  unload_from_chuck_sent_tick = 0;
  gripper_2_state = 0;
}
