// The LOAD TO CHUCK tab of the QDX strip: ten fields in three columns that
// hold where the loader picks a raw part up on the table (U, V, W), the W
// height that clears the machine, the U above the door, the W of the
// spindle centre line and the U in the chuck, the chuck and air-blast
// dwells and the spindle speed while the air blast cleans the jaws. F1
// records the loader axis under the focused field and walks on in the
// teaching order, F2 rotates the grippers one index step (or finds home),
// F3 opens or closes gripper 1. LATHE; CNC thread, inside the display
// task's pass of page 32. Its values live in #505-#539.
#include <cstdint>

#include "conversational/conversational.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "interpreter/axis_targets.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "pages/axis_positions.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"

conv_field_slot_rec load_to_chuck_fields[chuck_load_slot_count];
conv_field_slot_rec* load_to_chuck_slot;
int32_t load_to_chuck_values[chuck_load_slot_count];
int16_t load_to_chuck_sent_flag;
int32_t load_to_chuck_sent_tick;
int16_t gripper_1_state;

namespace {

input_field_rec load_to_chuck_widgets[chuck_load_slot_count];

// Setup-page texts of the checks' messages.
constexpr int16_t SET_RANGE_RPM = 304, SET_RANGE_SECONDS = 305;
constexpr int16_t NO_AXIS = -1;  // a field F1 records nothing into

// One field: its texts, its macro variable, how it is stored and the axis F1 records.
struct load_field_def {
  int16_t label, help;  // setup-page texts
  int16_t variable;
  loader_value_kind kind;
  int16_t axis;
};

// In slot order: four fields in the first column, three in the others.
constexpr load_field_def load_fields[chuck_load_slot_count] = {
    {279, 290, 505, LOADER_LENGTH, AXIS_U},   // U PICKUP POS
    {281, 291, 524, LOADER_LENGTH, AXIS_W},   // W CLEAR POS
    {282, 292, 512, LOADER_LENGTH, AXIS_U},   // LOAD CHK POS
    {283, 293, 539, LOADER_COUNT, NO_AXIS},   // SPINDLE RPM
    {284, 294, 521, LOADER_LENGTH, AXIS_V},   // V PICKUP POS
    {285, 295, 508, LOADER_LENGTH, AXIS_U},   // U POS ABV DR
    {286, 296, 527, LOADER_DWELL, NO_AXIS},   // CHUCK DWELL
    {287, 297, 525, LOADER_LENGTH, AXIS_W},   // W PICKUP POS
    {288, 298, 529, LOADER_LENGTH, AXIS_W},   // W SP CENTER
    {289, 299, 531, LOADER_DWELL, NO_AXIS},   // AIR DWELL
};

// Cells (column, first row) of each slot, and its neighbours: up, down, left, right.
struct load_field_place {
  int16_t col, row;
  int16_t up, down, left, right;
};
constexpr load_field_place places[chuck_load_slot_count] = {
    {1, 3, 9, 1, 7, 4},    // U PICKUP POS
    {1, 7, 0, 2, 8, 5},    // W CLEAR POS
    {1, 11, 1, 3, 9, 6},   // LOAD CHK POS
    {1, 15, 2, 4, 3, 3},   // SPINDLE RPM: alone in its row
    {17, 3, 3, 5, 0, 7},   // V PICKUP POS
    {17, 7, 4, 6, 1, 8},   // U POS ABV DR
    {17, 11, 5, 7, 2, 9},  // CHUCK DWELL
    {33, 3, 6, 8, 4, 0},   // W PICKUP POS
    {33, 7, 7, 9, 5, 1},   // W SP CENTER
    {33, 11, 8, 0, 6, 2},  // AIR DWELL
};

// F1's next field where it is not the KRIGHT neighbour.
int16_t record_next(int16_t slot) {
  switch (slot) {
    case LOAD_W_PICKUP: return LOAD_W_CLEAR;
    case LOAD_W_SPINDLE_CENTRE: return LOAD_CHUCK_U;
    case LOAD_AIR_DWELL: return LOAD_SPINDLE_RPM;
    case LOAD_SPINDLE_RPM: return LOAD_U_PICKUP;
    default: return places[slot].right;
  }
}

int32_t& value(int16_t slot) { return load_to_chuck_values[slot]; }

void set_variable(int16_t slot, float v) { *loader_variable(load_fields[slot].variable) = v; }

void store_slot(int16_t slot) { set_variable(slot, store_loader_value(value(slot), load_fields[slot].kind)); }

int16_t focused() { return load_to_chuck_slot ? int16_t(load_to_chuck_slot - load_to_chuck_fields) : int16_t(0); }

// A whole number in a range, or the range's message.
int16_t check_range(int32_t lo, int32_t hi, int16_t message) {
  const int32_t n = parse_input_line_digits(0);
  if (n < lo || n > hi) return refuse_loader_input(get_setup_page_text(message));
  return 0;
}

// F1: the loader axis into a position field, the focus on in the teaching
// order, the field recorded into stored.
void record_location() {
  const int16_t slot = focused();
  if (load_fields[slot].axis != NO_AXIS) {
    value(slot) = get_axis_display_position(0, POS_MACHINE, load_fields[slot].axis);
  }
  sync_load_to_chuck_variables(1);
  conv_field_slot_rec* const old = load_to_chuck_slot;
  load_to_chuck_slot = &load_to_chuck_fields[record_next(slot)];
  draw_loader_slot(old, 0);
  draw_loader_slot(load_to_chuck_slot, -1);
  draw_load_to_chuck_picture();
}

// F2: one index step of the gripper rotator (or its home search when the
// position is lost), only on the fields taught with the grippers turned.
void rotate_gripper() {
  const int16_t slot = focused();
  if (slot != LOAD_W_CLEAR && slot != LOAD_U_ABOVE_DOOR && slot != LOAD_W_SPINDLE_CENTRE) return;
  start_loader_rotator_jog();
}

// F3: gripper 1 toggled on the fields where it holds the raw part.
void toggle_gripper_1() {
  switch (focused()) {
    case LOAD_CHUCK_U:
    case LOAD_U_PICKUP:
    case LOAD_V_PICKUP:
    case LOAD_W_PICKUP:
    case LOAD_W_SPINDLE_CENTRE:
      gripper_1_state = gripper_1_state ? int16_t(0) : int16_t(1);
      write_output_relay_hw(LOUTPUT_LOADER_GRIPPER_1, gripper_1_state);
      break;
    default: break;
  }
}

void store_focused() { sync_load_to_chuck_variables(1); }

void load_all() { sync_load_to_chuck_variables(0); }

const loader_screen_rec load_screen = {load_to_chuck_fields,      load_to_chuck_widgets,
                                       chuck_load_slot_count,     &load_to_chuck_slot,
                                       &load_to_chuck_sent_flag,  &load_to_chuck_sent_tick,
                                       load_all,                  setup_load_to_chuck_fields,
                                       check_load_to_chuck_input, nullptr,
                                       store_focused,             draw_load_to_chuck_picture,
                                       run_load_to_chuck_function_key};

}  // namespace

void handle_load_to_chuck_tab(int16_t first) { run_loader_screen(&load_screen, first); }

void setup_load_to_chuck_fields() {
  // 1. the defaults of an empty set-up
  if (*loader_variable(527) == 0.0f) {
    value(LOAD_CHUCK_DWELL) = 3;
    set_variable(LOAD_CHUCK_DWELL, 3000.0f);
  }
  if (*loader_variable(531) == 0.0f) {
    value(LOAD_AIR_DWELL) = 3;
    set_variable(LOAD_AIR_DWELL, 3000.0f);
  }
  if (*loader_variable(539) == 0.0f) {
    value(LOAD_SPINDLE_RPM) = 10;
    set_variable(LOAD_SPINDLE_RPM, 10.0f);
  }
  // 2. slots and widgets; no field is greyed
  const int32_t length_kind = get_setting(SETTING_DIMENSIONING) == 1 ? CYCLE_KIND_MM : CYCLE_KIND_INCH;
  for (int16_t i = 0; i < chuck_load_slot_count; ++i) {
    const load_field_def& f = load_fields[i];
    const load_field_place& p = places[i];
    conv_field_slot_rec& slot = load_to_chuck_fields[i];
    input_field_rec* w = &load_to_chuck_widgets[i];
    slot = conv_field_slot_rec{};
    slot.widget = w;
    slot.kind = SLOT_NUMBER;
    slot.help = get_setup_page_text(f.help);
    slot.up = &load_to_chuck_fields[p.up];
    slot.down = &load_to_chuck_fields[p.down];
    slot.left = &load_to_chuck_fields[p.left];
    slot.right = &load_to_chuck_fields[p.right];
    reset_input_widget(w);
    w->label = get_setup_page_text(f.label);
    set_rect(&w->col0, p.col, p.row, int16_t(p.col + 14), int16_t(p.row + 1));
    w->value = &value(i);
    w->kind = f.kind == LOADER_LENGTH ? length_kind : CYCLE_KIND_COUNT;
  }
  // 3.
  load_to_chuck_slot = &load_to_chuck_fields[0];
}

int16_t check_load_to_chuck_input() {
  int16_t result = 0;
  switch (focused()) {
    case LOAD_SPINDLE_RPM: result = check_range(10, 100, SET_RANGE_RPM); break;
    case LOAD_CHUCK_DWELL:
    case LOAD_AIR_DWELL: result = check_range(1, 100, SET_RANGE_SECONDS); break;
    default: break;  // positions take any signed number
  }
  if (result == 0) hide_conv_message();
  return result;
}

void sync_load_to_chuck_variables(int16_t store) {
  if (store == 0) {
    for (int16_t i = 0; i < chuck_load_slot_count; ++i)
      value(i) = load_loader_value(*loader_variable(load_fields[i].variable), load_fields[i].kind);
    return;
  }
  store_slot(focused());
}

void run_load_to_chuck_function_key(int16_t key) {
  switch (key) {
    case KFUN1: record_location(); break;
    case KFUN2: rotate_gripper(); break;
    case KFUN3: toggle_gripper_1(); break;
    default: break;
  }
}

void start_loader_rotator_jog() {
  if (rotator_jog_state != 0) return;
  write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 1);
  rotator_jog_state = rotator_position == -1 ? int16_t(2) : int16_t(1);
  rotator_jog_deadline = tick_count.load() + ticks_per_second / 3;
}

void reset_load_to_chuck_words() {
  for (conv_field_slot_rec& s : load_to_chuck_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : load_to_chuck_widgets) w = input_field_rec{};
  for (int32_t& v : load_to_chuck_values) v = 0;
  load_to_chuck_slot = nullptr;
  load_to_chuck_sent_flag = 0;
  load_to_chuck_sent_tick = 0;
  gripper_1_state = 0;
}
