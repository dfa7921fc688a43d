// The OD THREAD REPAIR and ID THREAD REPAIR screens: fifteen fields in three
// columns of five; the reference taken with X DIA MESUR on the first field,
// the pitch chosen from a list with LEFT and RIGHT (which proposes the
// thread height at once), and the thread screens' three choices. The
// generated G76 cycle runs in machine coordinates through work offset P99
// set to zero, with the tool at the turret's working position and no tool
// offset, and starts at the recorded spindle angle. The pictures and most
// marks are the thread screens'. Every number of the lines is held in
// single precision. LATHE; CNC thread, inside the display task's pass of
// page 32.
// Kept apart from the thread screens (cycle_thread.cpp), whose fields and
// steps differ: a fix to a step both have goes into both.
#include "lathe/conversational/cycle_thread_repair.h"

#include <cmath>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/recorder.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_thread.h"
#include "lathe/pages/lathe_positions.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

// The pitch lists, row for row.
// Threads per inch: the labels as 2 characters and a zero byte each.
constexpr char thread_repair_tpi_labels[thread_repair_inch_pitches][3] = {
    "48", "44", "40", "36", "32", "28", "24", "20", "18", "16", "14",
    "13", "12", "11", "10", "9",  "8",  "7",  "6",  "5",  "4",  "2"};
constexpr int16_t thread_repair_tpi_values[thread_repair_inch_pitches] = {
    48, 44, 40, 36, 32, 28, 24, 20, 18, 16, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 2};
// Thread heights, 0.0001 in.
constexpr int16_t thread_repair_inch_heights[thread_repair_inch_pitches] = {
    131, 143, 157, 175, 197, 225, 263, 315, 350, 394, 451, 485, 526, 574, 631, 701, 789, 902, 1052, 1262, 1578, 2500};
// Metric pitches: the labels as 4 characters each, packed; a label of 3
// characters ends with a zero byte.
constexpr char thread_repair_metric_labels[thread_repair_metric_pitches * 4 + 1] =
    "0.500.750.801.0\0"
    "1.251.5\0"
    "1.752.0\0"
    "2.5\0"
    "3.0\0"
    "3.5\0"
    "4.0\0"
    "4.5\0"
    "5.0\0"
    "5.5\0"
    "6.0";
constexpr float thread_repair_metric_values[thread_repair_metric_pitches] = {
    0.5f, 0.75f, 0.8f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f};
// Thread heights, 0.001 mm.
constexpr int16_t thread_repair_metric_heights[thread_repair_metric_pitches] = {
    330, 480, 520, 650, 810, 930, 1130, 1250, 1600, 1920, 2230, 2530, 2870, 3190, 3520, 3820};

namespace {

// Language texts of the fields, their help and the checks' messages.
constexpr int16_t LT_REFERENCE = 2381, LT_CLEARANCE = 2382, LT_CLEAR_THREADS = 2383, LT_HEIGHT = 2384,
                  LT_CLEARANCE_HELP = 2385, LT_CLEAR_THREADS_HELP = 2386, LT_HEIGHT_HELP = 2387,
                  LT_TPI_LIST_HELP = 2388, LT_PITCH_LIST_HELP = 2389, LT_REFERENCE_HELP = 2410,
                  LT_X_OFFSET = 2403, LT_Z_OFFSET = 2404, LT_X_OFFSET_HELP = 2411, LT_Z_OFFSET_HELP = 2412,
                  LT_THREADS = 2275, LT_THREADS_HELP = 2276, LT_THREAD_LENGTH = 2152, LT_LENGTH_HELP = 2157,
                  LT_DEPTH_OF_CUT = 2072, LT_DEPTH_HELP = 2160, LT_SPINDLE_RPM = 1808, LT_RPM_HELP = 2161,
                  LT_TAPER = 2402, LT_TAPER_HELP_INCH = 2405, LT_TAPER_HELP_METRIC = 2406, LT_TPI = 2144,
                  LT_PITCH = 2146, LT_THREAD_DIR = 2378, LT_DIRECTION_HELP = 2407, LT_CHAMFER = 2107,
                  LT_CHAMFER_HELP = 2408, LT_COOLANT = 2863, LT_COOLANT_HELP = 2845;
constexpr int16_t LT_REFERENCE_NOT_SET = 2392, LT_THREADS_INVALID = 2393, LT_CLEARANCE_NEGATIVE = 2394,
                  LT_HEIGHT_INVALID = 2395, LT_TAPER_NEGATIVE = 2396, LT_DIRECTION_INVALID = 2397,
                  LT_CHAMFER_INVALID = 2398;
// Setup-page texts of the choices.
constexpr int16_t SET_LEFT = 83, SET_RIGHT = 84, SET_NOT_SET = 94, SET_SET = 95, SET_OFF = 103, SET_ON = 104;
constexpr int16_t choice_text_limit = 12;  // characters of a choice text kept by the widget

constexpr int16_t SLOT_REFERENCE = THREAD_REPAIR_SLOT_REFERENCE, SLOT_PITCH = THREAD_REPAIR_SLOT_PITCH,
                  SLOT_HEIGHT = THREAD_REPAIR_SLOT_HEIGHT, SLOT_CLEARANCE = 3, SLOT_THREADS = 4, SLOT_LENGTH = 5,
                  SLOT_CLEAR_THREADS = 6, SLOT_DEPTH = 7, SLOT_RPM = 8, SLOT_TAPER = THREAD_REPAIR_SLOT_TAPER,
                  SLOT_X_OFFSET = 10, SLOT_Z_OFFSET = 11, SLOT_DIRECTION = THREAD_REPAIR_SLOT_DIRECTION,
                  SLOT_CHAMFER = THREAD_REPAIR_SLOT_CHAMFER, SLOT_COOLANT = THREAD_REPAIR_SLOT_COOLANT;
constexpr int16_t ERR_REFERENCE = 0, ERR_HEIGHT = 2, ERR_CLEARANCE = 3, ERR_THREADS = 4, ERR_TAPER = 9,
                  ERR_DIRECTION = 12, ERR_CHAMFER = 13, ERR_NONE = thread_repair_error_count;
constexpr int16_t COLOUR_ARROW = 55, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;  // top of the tab area
constexpr int16_t POSITION_MACHINE = 2;  // the machine position system
constexpr int32_t default_depth_inch = 125, default_depth_metric = 318;          // 0.0125 in, 0.318 mm
constexpr int32_t default_clearance_inch = 1000, default_clearance_metric = 2540;  // 0.1000 in, 2.540 mm
constexpr int32_t start_rpm = 350, start_clear_threads = 3;
// The text cells the WRITE of a number clears (beside the fields).
constexpr int16_t write_clear_col0 = 52, write_clear_row0 = 16, write_clear_col1 = 76, write_clear_row1 = 26;

struct repair_field_table {
  cycle_field_def f[thread_repair_slot_count];
};

// The unit's label and help of the pitch list and help of the taper. The
// pitch list and the choices link LEFT and RIGHT to themselves.
constexpr repair_field_table repair_fields_for(int16_t pitch, int16_t pitch_help, int16_t taper_help) {
  return {{cycle_cell_field(0, 0, LT_REFERENCE, LT_REFERENCE_HELP, 0, 14, 1, 10, 5),
           cycle_cell_field(0, 1, pitch, pitch_help, 0, 0, 2, 1, 1),
           cycle_cell_field(0, 2, LT_HEIGHT, LT_HEIGHT_HELP, 1, 1, 3, 12, 7),
           cycle_cell_field(0, 3, LT_CLEARANCE, LT_CLEARANCE_HELP, 1, 2, 4, 13, 8),
           cycle_cell_field(0, 4, LT_THREADS, LT_THREADS_HELP, 0, 3, 5, 14, 9),
           cycle_cell_field(1, 0, LT_THREAD_LENGTH, LT_LENGTH_HELP, 1, 4, 6, 0, 10),
           cycle_cell_field(1, 1, LT_CLEAR_THREADS, LT_CLEAR_THREADS_HELP, 0, 5, 7, 1, 11),
           cycle_cell_field(1, 2, LT_DEPTH_OF_CUT, LT_DEPTH_HELP, 1, 6, 8, 2, 12),
           cycle_cell_field(1, 3, LT_SPINDLE_RPM, LT_RPM_HELP, 0, 7, 9, 3, 13),
           cycle_cell_field(1, 4, LT_TAPER, taper_help, 1, 8, 10, 4, 14),
           cycle_cell_field(2, 0, LT_X_OFFSET, LT_X_OFFSET_HELP, 1, 9, 11, 5, 0),
           cycle_cell_field(2, 1, LT_Z_OFFSET, LT_Z_OFFSET_HELP, 1, 10, 12, 6, 1),
           cycle_cell_field(2, 2, LT_THREAD_DIR, LT_DIRECTION_HELP, 0, 11, 13, 12, 12),
           cycle_cell_field(2, 3, LT_CHAMFER, LT_CHAMFER_HELP, 0, 12, 14, 13, 13),
           cycle_cell_field(2, 4, LT_COOLANT, LT_COOLANT_HELP, 0, 13, 0, 14, 14)}};
}

constexpr repair_field_table repair_inch = repair_fields_for(LT_TPI, LT_TPI_LIST_HELP, LT_TAPER_HELP_INCH);
constexpr repair_field_table repair_metric = repair_fields_for(LT_PITCH, LT_PITCH_LIST_HELP, LT_TAPER_HELP_METRIC);

constexpr int16_t repair_messages[ERR_NONE] = {LT_REFERENCE_NOT_SET, 0, LT_HEIGHT_INVALID, LT_CLEARANCE_NEGATIVE,
                                               LT_THREADS_INVALID,   0, 0,                 0,
                                               0,                    LT_TAPER_NEGATIVE, 0, 0,
                                               LT_DIRECTION_INVALID, LT_CHAMFER_INVALID, 0, 0};

input_field_rec od_thread_repair_widgets[thread_repair_slot_count], id_thread_repair_widgets[thread_repair_slot_count];

// The number fields' values by slot; the reference, the pitch list and the
// choices are set apart (their widget reads a 16-bit index).
#define REPAIR_VALUE_SLOTS(v)                                                                                    \
  {nullptr,  nullptr,     &v.height,   &v.clearance, &v.threads, &v.length, &v.clear_threads, &v.depth, &v.rpm, \
   &v.taper, &v.x_offset, &v.z_offset, nullptr,      nullptr,    nullptr}
#define REPAIR_LENGTHS(v) {&v.length, &v.depth, &v.taper, &v.height, &v.clearance}
int32_t* const od_thread_repair_value_slots[thread_repair_slot_count] = REPAIR_VALUE_SLOTS(od_thread_repair_values);
int32_t* const id_thread_repair_value_slots[thread_repair_slot_count] = REPAIR_VALUE_SLOTS(id_thread_repair_values);
constexpr int16_t repair_length_count = 5;
int32_t* const od_thread_repair_lengths[repair_length_count] = REPAIR_LENGTHS(od_thread_repair_values);
int32_t* const id_thread_repair_lengths[repair_length_count] = REPAIR_LENGTHS(id_thread_repair_values);
#undef REPAIR_VALUE_SLOTS
#undef REPAIR_LENGTHS

const cycle_screen_rec od_thread_repair_screen = {od_thread_repair_fields,
                                                  od_thread_repair_widgets,
                                                  od_thread_repair_value_slots,
                                                  repair_inch.f,
                                                  thread_repair_slot_count,
                                                  &od_thread_repair_current_slot,
                                                  &od_thread_repair_sent_flag,
                                                  &od_thread_repair_sent_tick,
                                                  setup_od_thread_repair_fields,
                                                  highlight_od_thread_repair_field,
                                                  draw_od_thread_repair_picture,
                                                  nullptr,
                                                  nullptr,
                                                  0};
const cycle_screen_rec id_thread_repair_screen = {id_thread_repair_fields,
                                                  id_thread_repair_widgets,
                                                  id_thread_repair_value_slots,
                                                  repair_inch.f,
                                                  thread_repair_slot_count,
                                                  &id_thread_repair_current_slot,
                                                  &id_thread_repair_sent_flag,
                                                  &id_thread_repair_sent_tick,
                                                  setup_id_thread_repair_fields,
                                                  highlight_id_thread_repair_field,
                                                  draw_id_thread_repair_picture,
                                                  nullptr,
                                                  nullptr,
                                                  0};

// What the twins do differently, for the steps they share.
struct repair_twin {
  const cycle_screen_rec* screen;
  thread_repair_values_rec* values;
  thread_repair_reference_rec* reference;
  int32_t* const* lengths;
  int16_t* errors;
  int16_t* check_failed;
  int16_t* pitch_count;
  int16_t* defaults_set;
  int16_t* units_seen;
  bool outside;
};

const repair_twin od_twin{&od_thread_repair_screen,     &od_thread_repair_values,      &od_thread_repair_reference,
                          od_thread_repair_lengths,     od_thread_repair_errors,       &od_thread_repair_check_failed,
                          &od_thread_repair_pitch_count, &od_thread_repair_defaults_set, &od_thread_repair_units_seen,
                          true};
const repair_twin id_twin{&id_thread_repair_screen,     &id_thread_repair_values,      &id_thread_repair_reference,
                          id_thread_repair_lengths,     id_thread_repair_errors,       &id_thread_repair_check_failed,
                          &id_thread_repair_pitch_count, &id_thread_repair_defaults_set, &id_thread_repair_units_seen,
                          false};

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

int16_t slot_index(const repair_twin& t, const conv_field_slot_rec* s) { return int16_t(s - t.screen->slots); }

// The choice a slot holds (THREAD DIR, CHAMFER, COOLANT), or nullptr.
int16_t* choice_of(const repair_twin& t, const conv_field_slot_rec* s) {
  switch (slot_index(t, s)) {
    case SLOT_DIRECTION: return &t.values->direction;
    case SLOT_CHAMFER: return &t.values->chamfer;
    case SLOT_COOLANT: return &t.values->coolant;
    default: return nullptr;
  }
}

// Entries of the pitch list of the unit system DIMENSIONING names now.
int16_t unit_pitch_count() { return cycle_metric() ? thread_repair_metric_pitches : thread_repair_inch_pitches; }

// The pitch index bounded to the list of the unit now in force: after a
// unit change the index may still point into the longer inch list until the
// next set-up resets it, and must not read past the metric one.
int16_t pitch_entry(const repair_twin& t) {
  const int16_t i = t.values->pitch;
  if (i < 0) return 0;
  const int16_t last = int16_t(unit_pitch_count() - 1);
  return i > last ? last : i;
}

// The thread height the list proposes for the selected pitch.
int32_t listed_height(const repair_twin& t) {
  const int16_t i = pitch_entry(t);
  return cycle_metric() ? thread_repair_metric_heights[i] : thread_repair_inch_heights[i];
}

void convert(const repair_twin& t) {
  convert_cycle_lengths(t.lengths, repair_length_count);
  t.values->pitch = 0;
  *t.pitch_count = unit_pitch_count();
}

// At most limit characters of text, ended with a zero byte.
void copy_label(char* to, const char* text, int16_t limit) {
  int16_t i = 0;
  for (; i < limit && text[i]; ++i) to[i] = text[i];
  to[i] = 0;
}

void set_choice(input_field_rec* w, int16_t* value, int32_t kind, int16_t text0, int16_t text1) {
  w->value = value;
  w->kind = kind;
  w->choice_count = 2;
  copy_label(w->choices[0], get_setup_page_text(text0), choice_text_limit);
  copy_label(w->choices[1], get_setup_page_text(text1), choice_text_limit);
}

void set_up(const repair_twin& t) {
  const int16_t units = cycle_metric();
  if (units != *t.units_seen) {
    convert(t);
    *t.units_seen = units;
  }
  if (*t.defaults_set == -1) {
    t.values->depth = units ? default_depth_metric : default_depth_inch;
    t.values->clearance = units ? default_clearance_metric : default_clearance_inch;
    *t.defaults_set = 0;
  }
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? repair_metric : repair_inch).f;
  fill_cycle_slots(&screen);
  set_choice(&screen.widgets[SLOT_REFERENCE], &t.reference->set, INPUT_KIND_CHOICE, SET_NOT_SET, SET_SET);
  set_choice(&screen.widgets[SLOT_DIRECTION], &t.values->direction, INPUT_KIND_CHOICE_ARROWS, SET_RIGHT, SET_LEFT);
  set_choice(&screen.widgets[SLOT_CHAMFER], &t.values->chamfer, INPUT_KIND_CHOICE_ARROWS, SET_ON, SET_OFF);
  set_choice(&screen.widgets[SLOT_COOLANT], &t.values->coolant, INPUT_KIND_CHOICE_ARROWS, SET_ON, SET_OFF);
  // The pitch list of the unit system: TPI labels cut to 2 characters, metric ones to 4.
  input_field_rec* list = &screen.widgets[SLOT_PITCH];
  list->value = &t.values->pitch;
  list->kind = INPUT_KIND_CHOICE_ARROWS;
  const int16_t count = *t.pitch_count < unit_pitch_count() ? *t.pitch_count : unit_pitch_count();
  list->choice_count = count;
  for (int16_t i = 0; i < count; ++i) {
    if (units)
      copy_label(list->choices[i], &thread_repair_metric_labels[4 * i], 4);
    else
      copy_label(list->choices[i], thread_repair_tpi_labels[i], 2);
  }
}

// X DIA MESUR on REFERENCE: the machine X and Z (tenths of the unit on this
// control, truncated to the unit) and the spindle angle.
void take_reference(const repair_twin& t) {
  thread_repair_reference_rec& r = *t.reference;
  r.ref_x = get_lathe_axis_display_position(0, POSITION_MACHINE, 0) / 10;
  r.ref_z = get_lathe_axis_display_position(0, POSITION_MACHINE, 2) / 10;
  r.ref_angle = read_spindle_angle();
  r.set = 1;
}

// LEFT or RIGHT on the pitch list: the next entry, wrapping, and its height at once.
void step_pitch(const repair_twin& t, int16_t step) {
  int16_t count = *t.pitch_count < unit_pitch_count() ? *t.pitch_count : unit_pitch_count();
  if (count < 1) count = 1;
  int16_t i = int16_t(pitch_entry(t) + step);
  if (i < 0) i = int16_t(count - 1);
  if (i >= count) i = 0;
  t.values->pitch = i;
  t.values->height = listed_height(t);
  draw_cycle_slot(&t.screen->slots[SLOT_HEIGHT], false);
}

int16_t error_text(const repair_twin& t) {
  int16_t index = ERR_NONE;
  for (int16_t i = 0; i < thread_repair_error_count; ++i)
    if (t.errors[i] == 1) {
      index = i;
      break;
    }
  if (index == ERR_NONE) {
    hide_conv_message();
    return index;
  }
  if (repair_messages[index] != 0) {
    char text[conv_message_text_size + 1];
    format_string(text, "%s", get_lang_text(repair_messages[index]));
    show_conv_message(text, 0);
  }
  return index;
}

void move_focus(const repair_twin& t, conv_field_slot_rec* old, conv_field_slot_rec* target) {
  const cycle_screen_rec* s = t.screen;
  draw_cycle_slot(old, false);
  *s->current_slot = target;
  draw_cycle_slot(target, true);
  s->highlight();
  if (on_page())
    show_hint_text(target->help ? target->help : "", -1);
  else
    show_activate_tabs_hint();
}

// The content callback's pass: the frame's steps with the reference key,
// the pitch list and the choices worked by LEFT and RIGHT, F1 as DOWN,
// WRITE moving on in every case it is not refused, the focus sent to the
// field a refused request names, and the fields drawn in full only on entry.
void run_pass(const repair_twin& t, int16_t first) {
  const cycle_screen_rec* s = t.screen;
  start_cycle_screen_pass(s, first);
  if (first) {
    // The entry: no reference and no corrections yet, the listed height.
    t.reference->set = 0;
    t.values->x_offset = 0;
    t.values->z_offset = 0;
    t.values->height = listed_height(t);
  }
  if (conversational_key) hide_conv_message();
  if (*t.check_failed) {
    const int16_t index = error_text(t);
    if (index < s->slot_count && *s->current_slot) move_focus(t, *s->current_slot, &s->slots[index]);
    *t.check_failed = 0;
  }
  conv_field_slot_rec* const old = *s->current_slot;
  conv_field_slot_rec* target = nullptr;
  if (old) {
    const int16_t slot = slot_index(t, old);
    int16_t* const choice = choice_of(t, old);
    switch (conversational_key) {
      case KUP: target = old->up; conversational_key = 0; break;
      case KDOWN:
      case KFUN1: target = old->down; conversational_key = 0; break;
      case KLEFT:
      case KRIGHT: {
        const int16_t step = conversational_key == KLEFT ? -1 : 1;
        if (slot == SLOT_PITCH) {
          step_pitch(t, step);
        } else if (choice) {
          const int16_t v = int16_t(*choice + step);
          *choice = v < 0 ? 1 : v > 1 ? 0 : v;
        }
        target = step < 0 ? old->left : old->right;
        conversational_key = 0;
        break;
      }
      case KTLM:
        if (slot == SLOT_REFERENCE) {
          take_reference(t);
          target = old->down;
          conversational_key = 0;
        }
        break;
      case KWRITE:
        if (input_line_length > 0) {
          if (choice) {
            if (!write_cycle_choice(choice)) break;  // refused: nothing moves, the key and the line stay
          } else if (slot != SLOT_REFERENCE && slot != SLOT_PITCH) {
            commit_field(old);
            clear_text_rect(write_clear_col0, write_clear_row0, write_clear_col1, write_clear_row1);
            clear_input_line();
          }
        }
        target = old->down;
        conversational_key = 0;
        break;
      default: break;
    }
  }
  // A move, also onto the same slot (a choice changed): the two fields, the mark and the help.
  if (target) move_focus(t, old, target);
  if (first) {
    for (int16_t i = 0; i < s->slot_count; ++i) draw_cycle_slot(&s->slots[i], &s->slots[i] == *s->current_slot);
    const conv_field_slot_rec* focused = *s->current_slot;
    if (on_page())
      show_hint_text(focused && focused->help ? focused->help : "", -1);
    else
      show_activate_tabs_hint();
  }
}

int16_t check(const repair_twin& t, int16_t recompute) {
  if (recompute) {
    const thread_repair_values_rec& v = *t.values;
    for (int16_t i = 0; i < thread_repair_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_REFERENCE] = t.reference->set <= 0 ? 1 : 0;
    t.errors[ERR_HEIGHT] = v.height <= 0 ? 1 : 0;
    t.errors[ERR_CLEARANCE] = v.clearance < 0 ? 1 : 0;
    t.errors[ERR_THREADS] = v.threads < 0 ? 1 : 0;
    t.errors[ERR_TAPER] = v.taper < 0 ? 1 : 0;
    t.errors[ERR_DIRECTION] = v.direction == 0 || v.direction == 1 ? 0 : 1;
    t.errors[ERR_CHAMFER] = v.chamfer == 0 || v.chamfer == 1 ? 0 : 1;
  }
  return any_cycle_error(t.errors, thread_repair_error_count);
}

void format_lines(const repair_twin& t, thread_repair_lines_rec* out) {
  const thread_repair_values_rec& v = *t.values;
  const thread_repair_reference_rec& r = *t.reference;
  const bool metric = cycle_metric() != 0;
  const int16_t entry = pitch_entry(t);
  // 1. the pitch of the list's entry
  const float p = metric ? thread_repair_metric_values[entry] : 1.0f / float(thread_repair_tpi_values[entry]);
  const float ref_x = cycle_length(r.ref_x), ref_z = cycle_length(r.ref_z);
  const float n = float(v.threads), nc = float(v.clear_threads);
  // 2.-3. the thread ends N pitches past the groove less its length; the
  // start clears the part by Nc pitches
  const float ze = ref_z + n * p - cycle_length(v.length);
  const float zs = ref_z + n * p + nc * p;
  // 4. the taper per unit length and its angle; inside, the taper closes the other way
  const float taper = t.outside ? cycle_length(v.taper) : -cycle_length(v.taper);
  const float per_length = float(taper / (metric ? 304.8 : 12.0));
  const float slope = std::tan(std::atan(per_length));
  // 5.-6. the final X through the groove, the I word over the travel
  const float xf = ref_x + slope * (ref_z - ze) + cycle_length(v.x_offset);
  const float i_word = slope * (ze - zs) / 2.0f;
  // 7. the start X clear of the thread
  const float height = cycle_length(v.height), clearance = cycle_length(v.clearance);
  const float xs = t.outside ? xf + clearance + 2.0f * height : xf - clearance - 2.0f * height;
  // 8. the Z correction
  const float z_offset = cycle_length(v.z_offset);
  const float zs_out = zs + z_offset, ze_out = ze + z_offset;
  // 9. the M codes
  const int32_t spindle = v.direction == 0 ? 3 : 4, chamfer = v.chamfer == 0 ? 23 : 24,
                coolant = v.coolant == 0 ? 8 : 9;
  format_string(out->head,
                t.outside ? ";(OD THREAD REPAIR); T%ld; G10 L20 P99 X0. Z0.; G154 P99;"
                          : ";(ID THREAD REPAIR); T%ld; G10 L20 P99 X0. Z0.; G154 P99;",
                t_word_base(tool_in_spindle.load()));
  format_string(out->approach, metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;", xs, zs_out);
  format_string(out->spindle, "G97 S%ld M0%d; G04 P1.5; M%d; M%d;", v.rpm, spindle, coolant, chamfer);
  format_string(out->cycle,
                metric ? "G76 X%2.3f Z%2.3f K%2.3f Q%ld I%2.3f D%2.3f F%2.3f;"
                       : "G76 X%2.4f Z%2.4f K%2.4f Q%ld I%2.4f D%2.4f F%2.4f;",
                xf, ze_out, height, r.ref_angle, i_word, cycle_length(v.depth), p);
  format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f; G04 P1.; M09;" : "G00 X%2.4f Z%2.4f; G04 P1.; M09;",
                xs, zs_out);
}

// The frame's generation with the field check made before the program-cycle
// test; a refusal marks the check failed for the next pass, which shows the
// message and focuses the field.
void generate(const repair_twin& t) {
  int16_t kept = conversational_key;
  const int16_t asked = recorder_state == RECORDER_OUTPUT ? RECORDER_OUTPUT_KEY : conversational_key;
  if ((asked == KSTART || asked == RECORDER_OUTPUT_KEY) && alarm_count == 0) {
    if (refuse_cycle_key(asked, check(t, 1), &kept) != 0) {
      *t.check_failed = 1;
    } else if (const int16_t key = cycle_generation_key()) {
      leave_manual_axis_mode();
      thread_repair_lines_rec text;
      format_lines(t, &text);
      const char* const lines[] = {text.head, text.approach, text.spindle, text.cycle, text.retract};
      hand_off_cycle_lines(key, lines, 5, t.screen->sent_flag, t.screen->sent_tick);
    }
  }
  conversational_key = kept;
}

// --- the marks over the thread screens' pictures ---

void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1)); }
void arrow_up(int16_t x, int16_t y) { draw_arrow_up(x, int16_t(Y0 + y)); }
void arrow_down(int16_t x, int16_t y) { draw_arrow_down(x, int16_t(Y0 + y)); }
void arrow_left(int16_t x, int16_t y) { draw_arrow_left(x, int16_t(Y0 + y)); }
void arrow_right(int16_t x, int16_t y) { draw_arrow_right(x, int16_t(Y0 + y)); }
void digit(int16_t x, int16_t y, int16_t d) { draw_small_digit(x, int16_t(Y0 + y), d); }

// The groove the reference is taken in: the tool, the Z arrow to the groove
// and the X line along it.
void reference_mark(bool outside, bool below) {
  draw_thread_side_tool(outside, below);
  set_colour(COLOUR_ARROW);
  if (outside && !below) {
    arrow_down(507, 56);
    arrow_left(509, 41);
    line(509, 41, 557, 41);
  } else if (outside) {
    arrow_up(515, 116);
    arrow_left(517, 132);
    line(517, 132, 563, 132);
  } else if (!below) {
    arrow_up(515, 76);
    arrow_left(515, 91);
    line(515, 91, 571, 91);
  } else {
    arrow_down(521, 96);
    arrow_left(521, 76);
    line(521, 76, 571, 76);
  }
}

// Two lines with an arrow onto each from outside: a small radial distance.
void gap_mark(bool below, int16_t top, int16_t bottom, int16_t below_top, int16_t below_bottom) {
  const int16_t y0 = below ? below_top : top, y1 = below ? below_bottom : bottom;
  const int16_t x0 = below ? 521 : 515;
  arrow_down(568, int16_t(y0 - 2));
  line(x0, y0, 578, y0);
  line(x0, y1, 578, y1);
  arrow_up(568, int16_t(y1 + 2));
}

void clearance_mark(bool outside, bool below) {
  if (outside) {
    below ? draw_thread_tool_at(true, 528, 118) : draw_thread_tool_at(true, 522, 93);
    gap_mark(below, 55, 62, 110, 117);
  } else {
    below ? draw_thread_tool_at(false, 521, 95) : draw_thread_tool_at(false, 515, 117);
    if (below) {
      // the lower arrow sits one pixel further down than on the other marks
      arrow_down(568, 94);
      line(521, 96, 578, 96);
      line(521, 103, 578, 103);
      arrow_up(568, 106);
    } else {
      gap_mark(false, 69, 76, 0, 0);
    }
  }
}

// Ticks counting threads from the tool, numbered from 1.
void count_ticks(const int16_t* xs, int16_t count, int16_t y0, int16_t y1, int16_t digit_dx, int16_t digit_y) {
  for (int16_t i = 0; i < count; ++i) {
    line(xs[i], y0, xs[i], y1);
    digit(int16_t(xs[i] + digit_dx), digit_y, int16_t(i + 1));
  }
}

void threads_mark(bool outside, bool below) {
  draw_thread_side_tool(outside, below);
  if (outside && !below) {
    constexpr int16_t xs[] = {548, 534, 521, 508};
    count_ticks(xs, 4, 71, 77, -2, 81);
  } else if (outside) {
    constexpr int16_t xs[] = {555, 541, 528, 515};
    count_ticks(xs, 4, 92, 102, -2, 83);
  } else if (!below) {
    constexpr int16_t xs[] = {554, 541, 528, 515};
    count_ticks(xs, 4, 51, 61, -2, 44);
  } else {
    constexpr int16_t xs[] = {547, 534, 521};
    count_ticks(xs, 3, 112, 122, -2, 124);
  }
}

void length_mark(bool outside, bool below) {
  if (below)
    draw_thread_tool_at(outside, 568, 106);
  else
    draw_thread_side_tool(outside, false);
  if (outside && !below) {
    line(488, 113, 488, 136);
    line(568, 71, 568, 136);
    arrow_right(566, 126);
    line(490, 126, 568, 126);
    arrow_left(490, 126);
  } else if (outside) {
    line(568, 27, 568, 101);
    line(481, 27, 481, 66);
    arrow_right(566, 36);
    line(483, 36, 568, 36);
    arrow_left(483, 36);
  } else if (!below) {
    line(488, 41, 488, 61);
    line(568, 41, 568, 61);
    arrow_right(566, 46);
    line(490, 46, 566, 46);
    arrow_left(490, 46);
  } else {
    line(481, 112, 481, 136);
    line(568, 112, 568, 136);
    arrow_right(566, 126);
    line(483, 126, 566, 126);
    arrow_left(483, 126);
  }
}

// Three teeth beyond the end of the stock, numbered.
void clear_threads_mark(bool below) {
  const int16_t dy = below ? 40 : 0;
  line(558, int16_t(66 + dy), 561, int16_t(69 + dy));
  line(561, int16_t(69 + dy), 567, int16_t(63 + dy));
  line(567, int16_t(63 + dy), 573, int16_t(69 + dy));
  line(574, int16_t(69 + dy), 580, int16_t(63 + dy));
  line(580, int16_t(63 + dy), 587, int16_t(69 + dy));
  line(588, int16_t(69 + dy), 594, int16_t(63 + dy));
  if (below) {
    constexpr int16_t xs[] = {561, 574, 588};
    count_ticks(xs, 3, 112, 122, -2, 124);
  } else {
    constexpr int16_t xs[] = {567, 580, 594};
    count_ticks(xs, 3, 51, 61, -2, 44);
  }
}

void x_offset_mark(bool outside, bool below) {
  draw_thread_side_tool(outside, below);
  set_colour(COLOUR_ARROW);
  const int16_t x = outside ? (below ? 515 : 508) : (below ? 521 : 515);
  const int16_t y = outside ? (below ? 94 : 34) : (below ? 74 : 56);
  arrow_up(x, y);
  arrow_down(x, int16_t(y + 40));
}

void z_offset_mark(bool outside, bool below) {
  draw_thread_side_tool(outside, below);
  set_colour(COLOUR_ARROW);
  const int16_t x = outside ? (below ? 535 : 528) : (below ? 541 : 535);
  const int16_t y = outside ? (below ? 116 : 56) : (below ? 96 : 81);
  arrow_right(x, y);
  arrow_left(int16_t(x - 40), y);
}

void highlight(const repair_twin& t) {
  const int16_t kept = get_colour();
  if (t.outside)
    draw_od_thread_repair_picture();
  else
    draw_id_thread_repair_picture();
  set_colour(COLOUR_MARK);
  const conv_field_slot_rec* s = *t.screen->current_slot;
  const bool below = thread_tools_below(), outside = t.outside;
  switch (s ? slot_index(t, s) : int16_t(-1)) {
    case SLOT_REFERENCE: reference_mark(outside, below); break;
    case SLOT_PITCH:
    case SLOT_DEPTH:
    case SLOT_RPM: draw_thread_side_tool(outside, below); break;
    case SLOT_HEIGHT: gap_mark(below, 62, 69, 103, 110); break;
    case SLOT_CLEARANCE: clearance_mark(outside, below); break;
    case SLOT_THREADS: threads_mark(outside, below); break;
    case SLOT_LENGTH: length_mark(outside, below); break;
    case SLOT_CLEAR_THREADS: clear_threads_mark(below); break;
    case SLOT_TAPER: draw_thread_taper_mark(outside, below, 479); break;
    case SLOT_X_OFFSET: x_offset_mark(outside, below); break;
    case SLOT_Z_OFFSET: z_offset_mark(outside, below); break;
    case SLOT_DIRECTION: draw_thread_direction_mark(outside, below, t.values->direction); break;
    case SLOT_CHAMFER: draw_thread_chamfer_mark(outside, below, t.values->chamfer); break;
    case SLOT_COOLANT: draw_thread_coolant_mark(outside, t.values->coolant); break;
    default: break;
  }
  set_colour(kept);
}

void reset_twin(thread_repair_values_rec* v, thread_repair_reference_rec* r, conv_field_slot_rec* fields,
                input_field_rec* widgets) {
  *v = thread_repair_values_rec{};
  v->clearance = default_clearance_inch;
  v->clear_threads = start_clear_threads;
  v->depth = default_depth_inch;
  v->rpm = start_rpm;
  v->height = thread_repair_inch_heights[0];
  v->direction = 0;
  v->chamfer = 1;
  v->coolant = 1;
  *r = thread_repair_reference_rec{};
  clear_cycle_slots(fields, widgets, thread_repair_slot_count);
}

}  // namespace

thread_repair_values_rec od_thread_repair_values, id_thread_repair_values;
thread_repair_reference_rec od_thread_repair_reference, id_thread_repair_reference;
conv_field_slot_rec od_thread_repair_fields[thread_repair_slot_count], id_thread_repair_fields[thread_repair_slot_count];
conv_field_slot_rec *od_thread_repair_current_slot, *id_thread_repair_current_slot;
int16_t od_thread_repair_errors[thread_repair_error_count], id_thread_repair_errors[thread_repair_error_count];
int16_t od_thread_repair_check_failed, id_thread_repair_check_failed;
int16_t od_thread_repair_pitch_count, id_thread_repair_pitch_count;
int16_t od_thread_repair_sent_flag, id_thread_repair_sent_flag;
int32_t od_thread_repair_sent_tick, id_thread_repair_sent_tick;
int16_t od_thread_repair_defaults_set, id_thread_repair_defaults_set;
int16_t od_thread_repair_units_seen, id_thread_repair_units_seen;

void handle_od_thread_repair_key(int16_t first) {
  run_pass(od_twin, first);
  generate_od_thread_repair_code();
}
void draw_od_thread_repair_picture() { draw_od_thread_picture(); }
void highlight_od_thread_repair_field() { highlight(od_twin); }
void setup_od_thread_repair_fields() { set_up(od_twin); }
void generate_od_thread_repair_code() { generate(od_twin); }
int16_t check_od_thread_repair_fields(int16_t recompute) { return check(od_twin, recompute); }
int16_t get_od_thread_repair_error_text() { return error_text(od_twin); }
void convert_od_thread_repair_units() { convert(od_twin); }
int16_t od_thread_repair_pitch_entry() { return pitch_entry(od_twin); }
void format_od_thread_repair_lines(thread_repair_lines_rec* out) { format_lines(od_twin, out); }

void handle_id_thread_repair_key(int16_t first) {
  run_pass(id_twin, first);
  generate_id_thread_repair_code();
}
void draw_id_thread_repair_picture() { draw_id_thread_picture(); }
void highlight_id_thread_repair_field() { highlight(id_twin); }
void setup_id_thread_repair_fields() { set_up(id_twin); }
void generate_id_thread_repair_code() { generate(id_twin); }
int16_t check_id_thread_repair_fields(int16_t recompute) { return check(id_twin, recompute); }
int16_t get_id_thread_repair_error_text() { return error_text(id_twin); }
void convert_id_thread_repair_units() { convert(id_twin); }
int16_t id_thread_repair_pitch_entry() { return pitch_entry(id_twin); }
void format_id_thread_repair_lines(thread_repair_lines_rec* out) { format_lines(id_twin, out); }

void reset_cycle_thread_repair_words() {
  reset_twin(&od_thread_repair_values, &od_thread_repair_reference, od_thread_repair_fields,
             od_thread_repair_widgets);
  reset_twin(&id_thread_repair_values, &id_thread_repair_reference, id_thread_repair_fields,
             id_thread_repair_widgets);
  od_thread_repair_current_slot = nullptr;
  id_thread_repair_current_slot = nullptr;
  for (int16_t i = 0; i < thread_repair_error_count; ++i) {
    od_thread_repair_errors[i] = 0;
    id_thread_repair_errors[i] = 0;
  }
  od_thread_repair_check_failed = 0;
  id_thread_repair_check_failed = 0;
  od_thread_repair_pitch_count = thread_repair_inch_pitches;
  id_thread_repair_pitch_count = thread_repair_inch_pitches;
  od_thread_repair_sent_flag = 0;
  id_thread_repair_sent_flag = 0;
  od_thread_repair_sent_tick = 0;
  id_thread_repair_sent_tick = 0;
  od_thread_repair_defaults_set = -1;
  id_thread_repair_defaults_set = -1;
  od_thread_repair_units_seen = 0;
  id_thread_repair_units_seen = 0;
}
