// The OD THREAD and ID THREAD screens of the THREADING strip: a thread cut
// by one G76 cycle between the start point and the thread length, from the
// two diameters, the pitch (typed as threads per inch in inch), the first
// pass's depth and a taper, with three choices worked by the LEFT and RIGHT
// keys: thread direction (M3 or M4), thread chamfer (M23 or M24) and coolant
// (M8 or M9). Thirteen fields in columns of 4, 4 and 5; the twins share
// their layout and steps through one record of their differences and keep
// separate values. Every number of the lines is held in single precision.
// LATHE; CNC thread, inside the display task's pass of page 32.
// Kept apart from the thread repair screens (cycle_thread_repair.cpp), whose
// fields, pitch list and reference differ: a fix to a step both have goes into both.
#include "lathe/conversational/cycle_thread.h"

#include <cmath>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/recorder.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

namespace {

constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_THREAD_LENGTH = 2152, LT_MINOR = 2153,
                  LT_MAJOR = 2154, LT_LENGTH_HELP = 2157, LT_MINOR_HELP = 2158, LT_MAJOR_HELP = 2159,
                  LT_TPI = 2144, LT_TPI_HELP = 2145, LT_PITCH = 2146, LT_PITCH_HELP = 2147,
                  LT_DEPTH_OF_CUT = 2072, LT_DEPTH_HELP = 2160, LT_SPINDLE_RPM = 1808, LT_RPM_HELP = 2161,
                  LT_TAPER = 2402, LT_TAPER_HELP_INCH = 2405, LT_TAPER_HELP_METRIC = 2406, LT_THREAD_DIR = 2378,
                  LT_CHAMFER = 2107, LT_COOLANT = 2863, LT_COOLANT_HELP = 2845, LT_ID_LENGTH_HELP = 2164,
                  LT_ID_DEPTH_HELP = 2165, LT_ID_MINOR_HELP = 2166, LT_ID_MAJOR_HELP = 2167,
                  LT_ID_RPM_HELP = 2168, LT_TAPER_NEGATIVE = 2409;
// Setup-page texts of the choices.
constexpr int16_t SET_LEFT = 83, SET_RIGHT = 84, SET_OFF = 103, SET_ON = 104;
// These two helps are plain strings, so their fields carry 0 as the help text in the table and
// set_up hangs the strings on the slots. The slots keep the pointers, which is why the strings
// have static storage.
constexpr char direction_help[] = "Use the LEFT/RIGHT cursor keys to select the direction of the threads.";
constexpr char chamfer_help[] = "Use the LEFT/RIGHT cursor keys to turn chamfer ON or OFF.";
// copy_choice adds a closing 0 after these, so a widget's choice buffer needs at least 13 bytes.
constexpr int16_t choice_text_limit = 12;  // characters of a choice text kept by the widget

// The numbers are positions in the field table and the value pointers. The three choices follow as
// slots 10 to 12 under their THREAD_SLOT_ names.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_LENGTH = 3, SLOT_MINOR = 4,
                  SLOT_MAJOR = 5, SLOT_PITCH = 6, SLOT_DEPTH = 7, SLOT_RPM = 8, SLOT_TAPER = 9;
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TAPER = 9, ERR_DIRECTION = 10, ERR_CHAMFER = 11,
                  ERR_TOOL_OFFSETS = 13, ERR_NONE = thread_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_HOLDER = 7, COLOUR_SPRAY = 55, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;  // top of the tab area
constexpr int32_t KIND_THOUSANDTHS = 0;  // three decimals, no unit
// The same depth in both units: 150 x 254 / 100 is 381.
constexpr int32_t default_depth_inch = 150, default_depth_metric = 381;  // 0.0150 in, 0.381 mm

// A struct around the array, so that the constexpr function below can return the whole table.
struct thread_field_table {
  cycle_field_def f[thread_slot_count];
};

// The help texts of the length, diameters, depth and speed, then the unit's
// texts of the pitch and taper. The choices link LEFT and RIGHT to themselves.
constexpr thread_field_table thread_fields_for(int16_t length_help, int16_t minor_help, int16_t major_help,
                                               int16_t depth_help, int16_t rpm_help, int16_t pitch,
                                               int16_t pitch_help, int16_t taper_help) {
  // The last four numbers are the slots for up, down, left and right. Up and down run through 0 to
  // 12 and wrap; left and right stay in the row and wrap across the three columns, so slot 0 leads
  // right to 4, then 8, then 0. A choice leads to itself, which gives run_pass a target and with
  // it the redraw that shows the changed choice. The entries go by position and must keep the slot
  // order.
  return {{cycle_cell_field(0, 0, LT_TOOL_NUMBER, LT_TOOL_HELP, 0, 12, 1, 8, 4),
           cycle_cell_field(0, 1, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0, 0, 2, 9, 5),
           cycle_cell_field(0, 2, LT_Z_START, LT_Z_START_HELP, 1, 1, 3, 10, 6),
           cycle_cell_field(0, 3, LT_THREAD_LENGTH, length_help, 1, 2, 4, 11, 7),
           cycle_cell_field(1, 0, LT_MINOR, minor_help, 1, 3, 5, 0, 8),
           cycle_cell_field(1, 1, LT_MAJOR, major_help, 1, 4, 6, 1, 9),
           cycle_cell_field(1, 2, pitch, pitch_help, 0, 5, 7, 2, 10),
           cycle_cell_field(1, 3, LT_DEPTH_OF_CUT, depth_help, 1, 6, 8, 3, 11),
           cycle_cell_field(2, 0, LT_SPINDLE_RPM, rpm_help, 0, 7, 9, 4, 0),
           cycle_cell_field(2, 1, LT_TAPER, taper_help, 1, 8, 10, 5, 1),
           cycle_cell_field(2, 2, LT_THREAD_DIR, 0, 0, 9, 11, 10, 10),
           cycle_cell_field(2, 3, LT_CHAMFER, 0, 0, 10, 12, 11, 11),
           cycle_cell_field(2, 4, LT_COOLANT, LT_COOLANT_HELP, 0, 11, 0, 12, 12)}};
}

constexpr thread_field_table od_inch = thread_fields_for(LT_LENGTH_HELP, LT_MINOR_HELP, LT_MAJOR_HELP, LT_DEPTH_HELP,
                                                         LT_RPM_HELP, LT_TPI, LT_TPI_HELP, LT_TAPER_HELP_INCH);
constexpr thread_field_table od_metric = thread_fields_for(LT_LENGTH_HELP, LT_MINOR_HELP, LT_MAJOR_HELP,
                                                           LT_DEPTH_HELP, LT_RPM_HELP, LT_PITCH, LT_PITCH_HELP,
                                                           LT_TAPER_HELP_METRIC);
constexpr thread_field_table id_inch =
    thread_fields_for(LT_ID_LENGTH_HELP, LT_ID_MINOR_HELP, LT_ID_MAJOR_HELP, LT_ID_DEPTH_HELP, LT_ID_RPM_HELP,
                      LT_TPI, LT_TPI_HELP, LT_TAPER_HELP_INCH);
constexpr thread_field_table id_metric =
    thread_fields_for(LT_ID_LENGTH_HELP, LT_ID_MINOR_HELP, LT_ID_MAJOR_HELP, LT_ID_DEPTH_HELP, LT_ID_RPM_HELP,
                      LT_PITCH, LT_PITCH_HELP, LT_TAPER_HELP_METRIC);

// Indexed by the ERR_ numbers. Direction and chamfer flags have no text: they still make the check
// fail, but nothing is shown for them.
constexpr int16_t thread_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0, 0, 0,
                                               LT_TAPER_NEGATIVE, 0, 0, 0, LT_CHECK_TOOL_OFFSETS};

input_field_rec od_thread_widgets[thread_slot_count], id_thread_widgets[thread_slot_count];

// The number fields' values by slot; the choices are set apart (their
// widget reads a 16-bit index).
#define THREAD_VALUE_SLOTS(v)                                                                                   \
  {&v.tool, &v.work_offset, &v.z_start, &v.length, &v.minor, &v.major, &v.pitch, &v.depth, &v.rpm, &v.taper, \
   nullptr, nullptr, nullptr}
// The pitch is left out because it converts by an inverse, not by a factor. The taper belongs
// here: 7500 (0.75 in per 12 in) becomes 19050 (19.05 mm per 304.8 mm), and both are a slope of
// 0.0625.
#define THREAD_LENGTHS(v) {&v.z_start, &v.length, &v.minor, &v.major, &v.depth, &v.taper}
int32_t* const od_thread_value_slots[thread_slot_count] = THREAD_VALUE_SLOTS(od_thread_values);
int32_t* const id_thread_value_slots[thread_slot_count] = THREAD_VALUE_SLOTS(id_thread_values);
constexpr int16_t thread_length_count = 6;
int32_t* const od_thread_lengths[thread_length_count] = THREAD_LENGTHS(od_thread_values);
int32_t* const id_thread_lengths[thread_length_count] = THREAD_LENGTHS(id_thread_values);
#undef THREAD_VALUE_SLOTS
#undef THREAD_LENGTHS

// No key hook is given because run_pass works the keys itself instead of calling
// run_cycle_screen_pass. The inch table is a starting value that set_up replaces on its copy.
const cycle_screen_rec od_thread_screen = {
    od_thread_fields,       od_thread_widgets,         od_thread_value_slots,  od_inch.f,
    thread_slot_count,      &od_thread_current_slot,   &od_thread_sent_flag,   &od_thread_sent_tick,
    setup_od_thread_fields, highlight_od_thread_field, draw_od_thread_picture, get_od_thread_error_text,
    nullptr,                0};
const cycle_screen_rec id_thread_screen = {
    id_thread_fields,       id_thread_widgets,         id_thread_value_slots,  id_inch.f,
    thread_slot_count,      &id_thread_current_slot,   &id_thread_sent_flag,   &id_thread_sent_tick,
    setup_id_thread_fields, highlight_id_thread_field, draw_id_thread_picture, get_id_thread_error_text,
    nullptr,                0};

// What the twins do differently, for the steps they share.
struct thread_twin {
  const cycle_screen_rec* screen;
  const thread_field_table *inch, *metric;
  thread_values_rec* values;
  int32_t* const* lengths;
  int16_t* errors;
  // -1 asks set_up to put in the default depth of cut once; set_up then makes it 0, so a depth
  // typed later is kept.
  int16_t* defaults_set;
  // The unit the values were last held in, as cycle_metric gives it; set_up converts when it
  // differs from the current one.
  int16_t* units_seen;
  bool outside;
};

const thread_twin od_twin{&od_thread_screen, &od_inch,         &od_metric,              &od_thread_values,
                          od_thread_lengths, od_thread_errors, &od_thread_defaults_set, &od_thread_units_seen,
                          true};
const thread_twin id_twin{&id_thread_screen, &id_inch,         &id_metric,              &id_thread_values,
                          id_thread_lengths, id_thread_errors, &id_thread_defaults_set, &id_thread_units_seen,
                          false};

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

// Holds only for a pointer into this screen's own slot array; a null slot must be sorted out
// before the call.
int16_t slot_index(const thread_twin& t, const conv_field_slot_rec* s) { return int16_t(s - t.screen->slots); }

// The choice a slot holds, or nullptr for a number field.
int16_t* choice_of(const thread_twin& t, const conv_field_slot_rec* s) {
  switch (slot_index(t, s)) {
    case THREAD_SLOT_DIRECTION: return &t.values->direction;
    case THREAD_SLOT_CHAMFER: return &t.values->chamfer;
    case THREAD_SLOT_COOLANT: return &t.values->coolant;
    default: return nullptr;
  }
}

// Threads per inch and pitch in mm are each other's inverse over 25.4; each
// step is held in single precision, the last product formed in double and
// truncated (20.000 TPI gives 1.269 mm, and that 20.015 TPI).
int32_t convert_pitch(int32_t value, bool to_metric) {
  // An empty pitch stays empty; the inverse of 0 does not exist.
  if (value == 0) return 0;
  const float t = float(value / 1000.0);
  float m;
  if (to_metric) {
    const float q = 1.0f / t;
    m = float(q * 25.4);
  } else {
    m = float(25.4 / t);
  }
  return int32_t(double(m) * 1000.0);
}

// Takes its direction from the current DIMENSIONING, so the setting must already be the new one,
// and each further call converts again.
void convert(const thread_twin& t) {
  convert_cycle_lengths(t.lengths, thread_length_count);
  t.values->pitch = convert_pitch(t.values->pitch, cycle_metric() != 0);
}

// Cuts a longer text at the limit and always closes it with a 0.
void copy_choice(char* to, const char* text) {
  int16_t i = 0;
  for (; i < choice_text_limit && text[i]; ++i) to[i] = text[i];
  to[i] = 0;
}

// The order matters: convert, default depth, fill, then the changes to single widgets and slots.
// With the default put in before the conversion, a first entry in metric would turn 381 into 967.
void set_up(const thread_twin& t) {
  const int16_t units = cycle_metric();
  if (units != *t.units_seen) {
    convert(t);
    *t.units_seen = units;
  }
  if (*t.defaults_set == -1) {
    t.values->depth = units ? default_depth_metric : default_depth_inch;
    *t.defaults_set = 0;
  }
  // The shared record is const, so the unit's table is chosen on a copy; the slots and widgets
  // filled through it are the screen's own.
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? t.metric : t.inch)->f;
  fill_cycle_slots(&screen);
  // After the fill, which would otherwise replace this kind with its own.
  screen.widgets[SLOT_PITCH].kind = KIND_THOUSANDTHS;
  int16_t* const choices[3] = {&t.values->direction, &t.values->chamfer, &t.values->coolant};
  // The text at index 0 belongs to value 0: right, chamfer on, coolant on. format_lines reads the
  // same values as M3, M23 and M8, so both places have to change together.
  const int16_t texts[3][2] = {{SET_RIGHT, SET_LEFT}, {SET_ON, SET_OFF}, {SET_ON, SET_OFF}};
  for (int16_t c = 0; c < 3; ++c) {
    // Counts on direction, chamfer and coolant being neighbouring slots in the order of the two
    // arrays above.
    input_field_rec* w = &screen.widgets[THREAD_SLOT_DIRECTION + c];
    w->value = choices[c];
    w->kind = INPUT_KIND_CHOICE_ARROWS;
    w->choice_count = 2;
    copy_choice(w->choices[0], get_setup_page_text(texts[c][0]));
    copy_choice(w->choices[1], get_setup_page_text(texts[c][1]));
  }
  // Set after the fill for the same reason as the kinds: the table has no help text for these two.
  screen.slots[THREAD_SLOT_DIRECTION].help = direction_help;
  screen.slots[THREAD_SLOT_CHAMFER].help = chamfer_help;
}

// A choice typed and written: only 0 or 1 is taken.
bool write_choice(int16_t* choice) {
  // A refused number leaves the key as it is and returns false, so the focus does not move on.
  if (!write_cycle_choice(choice)) return false;
  conversational_key = 0;
  return true;
}

// The content callback's pass: the frame's steps, with the choices worked
// by LEFT and RIGHT (and WRITE only for 0 or 1), and the fields drawn in
// full only when the tab is entered.
void run_pass(const thread_twin& t, int16_t first) {
  // On entry this runs the set-up, which puts the focus on the first slot; the current slot is
  // therefore read only afterwards.
  const cycle_screen_rec* s = t.screen;
  start_cycle_screen_pass(s, first);
  if (conversational_key) hide_conv_message();
  conv_field_slot_rec* const old = *s->current_slot;
  conv_field_slot_rec* target = nullptr;
  if (old) {
    int16_t* const choice = choice_of(t, old);
    switch (conversational_key) {
      // Keys used here are set to 0 so that nothing later in the pass acts on them. CYCLE START is
      // not among them and reaches generate untouched.
      case KUP: target = old->up; conversational_key = 0; break;
      case KDOWN: target = old->down; conversational_key = 0; break;
      case KLEFT:
        // With two values LEFT and RIGHT both swap them: 0 goes to 1 and 1 to 0. Number fields
        // have no choice and only move the focus.
        if (choice) *choice = int16_t(*choice - 1 < 0 ? 1 : *choice - 1);
        target = old->left;
        conversational_key = 0;
        break;
      case KRIGHT:
        if (choice) *choice = int16_t(*choice + 1 > 1 ? 0 : *choice + 1);
        target = old->right;
        conversational_key = 0;
        break;
      case KWRITE:
        // WRITE on an empty input line changes no value and just moves down.
        if (input_line_length <= 0) {
          target = old->down;
        } else if (choice) {
          if (write_choice(choice)) target = old->down;
        } else {
          // The typed number has to be committed before the line that holds it is cleared.
          commit_field(old);
          clear_input_line();
          conversational_key = 0;
          target = old->down;
        }
        break;
      default: break;
    }
  }
  // A move, also onto the same slot (a choice changed): the two fields and the mark.
  if (target) {
    // The old field is drawn first. When a choice leads back to itself, the focused drawing comes
    // last and is the one that stays.
    draw_cycle_slot(old, false);
    *s->current_slot = target;
    draw_cycle_slot(target, true);
    // Reads the current slot and the choice values, so it has to come after both are updated.
    s->highlight();
  }
  if (first)
    for (int16_t i = 0; i < s->slot_count; ++i) draw_cycle_slot(&s->slots[i], &s->slots[i] == *s->current_slot);
  // Hint and error text are rewritten only on entry or after a move; on other passes they stay as
  // they are.
  if (first || target) {
    const conv_field_slot_rec* focused = *s->current_slot;
    if (on_page())
      show_hint_text(focused && focused->help ? focused->help : "", -1);
    else
      show_activate_tabs_hint();
    // Shows the flags of the last check; moving the focus does not check the fields again.
    s->error_text();
  }
}

// Any non-zero recompute clears the flags and works them out again; 0 only reports those already
// there. Gives -1 when one is set, else 0.
int16_t check(const thread_twin& t, int16_t recompute) {
  if (recompute) {
    const thread_values_rec& v = *t.values;
    for (int16_t i = 0; i < thread_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_TOOL] = check_cycle_tool(v.tool);
    t.errors[ERR_WORK_OFFSET] = check_cycle_work_offset(v.work_offset);
    // The sign of the taper word is chosen by format_lines from the kind of thread, so the typed
    // taper has to be 0 or more.
    t.errors[ERR_TAPER] = v.taper < 0 ? 1 : 0;
    t.errors[ERR_DIRECTION] = v.direction == 0 || v.direction == 1 ? 0 : 1;
    t.errors[ERR_CHAMFER] = v.chamfer == 0 || v.chamfer == 1 ? 0 : 1;
    // An invalid tool gives 0 here, which leaves ERR_TOOL to speak for it.
    t.errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(v.tool);
  }
  return any_cycle_error(t.errors, thread_error_count);
}

void error_text(const thread_twin& t) { show_cycle_error_text(t.errors, thread_error_count, ERR_NONE, thread_messages); }

// Writes the lines and returns how many of them are to be sent. The numbers in the comments below
// are for an outside thread in inch: start 0, length 1.0, minor 0.9, major 1.0, 20 threads per
// inch, depth 0.015 and taper 0.75.
int16_t format_lines(const thread_twin& t, thread_lines_rec* out) {
  const thread_values_rec& v = *t.values;
  const bool metric = cycle_metric() != 0;
  // 1. the pitch; no threads per inch gives none
  const float p = cycle_pitch(v.pitch, metric);
  // 2. clearance on the diameter
  const float cl = t.outside ? (metric ? 2.54f : 0.1f) : (metric ? 1.27f : 0.05f);
  // 3. the M codes
  const int32_t spindle = v.direction == 0 ? 3 : 4, chamfer = v.chamfer == 0 ? 23 : 24,
                coolant = v.coolant == 0 ? 8 : 9;
  // 4.-5. three pitches of run-in; the start diameter clear of the thread
  const float zs = cycle_length(v.z_start), length = cycle_length(v.length), minor = cycle_length(v.minor),
              major = cycle_length(v.major);
  // With a pitch of 0.05 the run-in starts at Z 0.15 and the thread ends at Z -1.0. The length is
  // typed as a positive distance, hence the subtraction.
  const float zr = zs + 3.0f * p, ze = zs - length;
  // Outside 1.0 + 0.1 gives X 1.1, above the major diameter. An inside thread with the same
  // diameters starts at 0.9 - 0.05 = 0.85, within the bore.
  const float xr = t.outside ? major + cl : minor - cl;
  // 6. the thread height, 0.02 more in either unit
  const float k = (major - minor) / 2.0f + 0.02f;
  // 7. the taper per unit length, its angle and the radial taper over the travel
  const float per_length = float(cycle_length(v.taper) / (metric ? 304.8 : 12.0));
  // The slope is 0.75 / 12 = 0.0625. Going through the angle and back gives the slope again,
  // within single precision.
  const float angle = std::atan(per_length);
  // The taper counts over the whole travel, run-in included, and is halved from diameter to
  // radius: 0.0625 x 1.15 / 2 is about 0.0359.
  const float taper = std::tan(angle) * (length + 3.0f * p) / 2.0f;
  // Outside, the diameter grows from the run-in toward the end of the thread; inside, it shrinks.
  // So the same taper gives -0.0359 outside and 0.0359 inside.
  const float i_word = t.outside ? -taper : taper;
  // 8. the cycle ends on the minor diameter outside, the major inside
  const float xf = t.outside ? minor : major;
  format_string(out->head,
                t.outside ? ";(OD THREAD); T%ld; G%ld; G97 S%ld M%d;" : ";(ID THREAD); T%ld; G%ld; G97 S%ld M%d;",
                t_word_base(v.tool) + v.tool, v.work_offset, v.rpm, spindle);
  // X and Z are separate blocks, so the tool is at its start diameter before it moves along Z to
  // the run-in point.
  format_string(out->approach, metric ? "G00 X%2.3f; Z%2.3f;" : "G00 X%2.4f; Z%2.4f;", xr, zr);
  // The chamfer code has to stand ahead of the G76 it applies to.
  format_string(out->dwell, "G04 P1.; M%d; M%d;", coolant, chamfer);
  // The example gives X0.9000 Z-1.0000 K0.0700 D0.0150 F0.0500; K is half of 0.1 plus the 0.02.
  format_string(out->cycle,
                metric ? "G76 X%2.3f Z%2.3f K%2.3f I%2.3f D%2.3f F%2.3f;"
                       : "G76 X%2.4f Z%2.4f K%2.4f I%2.4f D%2.4f F%2.4f;",
                xf, ze, k, i_word, cycle_length(v.depth), p);
  // The outside thread turns the coolant off in the retract line itself; the inside one does it in
  // a line of its own.
  if (t.outside)
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f; M09;" : "G00 X%2.4f Z%2.4f; M09;", xr, zr);
  else
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", xr, zr);
  format_string(out->coolant_off, "M09;");
  // The coolant_off line is written for both but lies past the count of an outside thread, which
  // sends five lines.
  return t.outside ? 5 : 6;
}

// The frame's generation with the field check made before the program-cycle
// test, and a refusal's message shown at once.
void generate(const thread_twin& t) {
  // Put back on leaving; refuse_cycle_key sets it to 0 when it uses up CYCLE START.
  int16_t kept = conversational_key;
  // A recorder in its output state counts as the record request, whatever key is there. This is
  // worked out here because the check comes before cycle_generation_key is asked.
  const int16_t asked = recorder_state == RECORDER_OUTPUT ? RECORDER_OUTPUT_KEY : conversational_key;
  if ((asked == KSTART || asked == RECORDER_OUTPUT_KEY) && alarm_count == 0) {
    // A failed check stops either request, but only CYCLE START is used up by it.
    if (refuse_cycle_key(asked, check(t, -1), &kept) != 0) {
      // run_pass has already been through its error text in this pass, with the older flags, so
      // the new ones have to be shown here.
      error_text(t);
    } else if (const int16_t key = cycle_generation_key()) {
      leave_manual_axis_mode();
      thread_lines_rec text;
      const int16_t count = format_lines(t, &text);
      // Six pointers in program order; count decides how many are sent. They lead into text, which
      // has to stay alive through the hand-off.
      const char* const lines[] = {text.head, text.approach, text.dwell, text.cycle, text.retract, text.coolant_off};
      hand_off_cycle_lines(key, lines, count, t.screen->sent_flag, t.screen->sent_tick);
    }
  }
  conversational_key = kept;
}

// --- pictures ---

}  // namespace

// Read anew at each highlight, so a changed switch shows the next time a field is marked.
bool thread_tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

namespace {

void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1)); }
void toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_and_toggle_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1));
}
void zigzag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_thread_zigzag(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1));
}

// Vertical places are relative to the tab area, as for line, which adds Y0.
struct seg {
  int16_t x0, y0, x1, y1;
};
// The number of segments is deduced from the braced list, so a call needs no count.
template <size_t N>
void lines(const seg (&s)[N]) {
  for (const seg& l : s) line(l.x0, l.y0, l.x1, l.y1);
}

// The part is centred on y 86. The outside thread runs along y 66 and 106 with the stock's
// shoulder at 56 and 116; the inside one has its bore at 66 and 106 and the bottom of the bore at
// x 468.
void draw_picture(bool outside) {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  if (outside) {
    // an external thread on both edges of the stock's end
    line(478, 56, 478, 66);
    zigzag(478, 66, 558, 66);
    line(558, 66, 558, 106);
    zigzag(478, 106, 558, 106);
    line(478, 106, 478, 116);
  } else {
    // a threaded bore in the stock's end
    lines({{478, 56, 558, 56}, {558, 56, 558, 66}});
    zigzag(478, 66, 558, 66);
    lines({{468, 66, 478, 66}, {468, 66, 468, 106}, {468, 106, 478, 106}});
    zigzag(478, 106, 558, 106);
    lines({{558, 106, 558, 116}, {478, 116, 558, 116}});
  }
  set_colour(kept);
}

}  // namespace

void draw_thread_tool_at(bool outside, int16_t x, int16_t y) {
  if (outside)
    draw_od_thread_tool_picture(x, int16_t(Y0 + y));
  else
    draw_id_thread_tool_picture(x, int16_t(Y0 + y));
  // The mark colour is set after the tool picture, so that callers can go on drawing their marks.
  // The colour from before the call is not put back; highlight does that.
  set_colour(COLOUR_MARK);
}

namespace {
void tool_at(bool outside, int16_t x, int16_t y) { draw_thread_tool_at(outside, x, y); }

void arrow_up(int16_t x, int16_t y) { draw_arrow_up(x, int16_t(Y0 + y)); }
void arrow_down(int16_t x, int16_t y) { draw_arrow_down(x, int16_t(Y0 + y)); }
void arrow_left(int16_t x, int16_t y) { draw_arrow_left(x, int16_t(Y0 + y)); }
void arrow_right(int16_t x, int16_t y) { draw_arrow_right(x, int16_t(Y0 + y)); }

}  // namespace

// The tool where the direction and chamfer marks put it.
void draw_thread_side_tool(bool outside, bool below) {
  if (outside)
    below ? tool_at(true, 515, 104) : tool_at(true, 507, 108);
  else
    below ? tool_at(false, 521, 106) : tool_at(false, 515, 105);
}

namespace {

// The dimension lies above the part at y 36 when below is set, otherwise under it at y 121 or 126.
// It runs from x 481 to 568 in each case.
void length_mark(bool outside, bool below) {
  if (below) {
    lines({{568, 27, 568, 101}, {481, 27, 481, 66}});
    arrow_right(566, 36);
    arrow_left(483, 36);
    line(483, 36, 568, 36);
  } else if (outside) {
    lines({{568, 69, 568, 131}, {481, 112, 481, 131}});
    arrow_right(566, 121);
    line(483, 121, 565, 121);
    arrow_left(483, 121);
  } else {
    lines({{481, 113, 481, 136}, {568, 66, 568, 136}});
    arrow_right(566, 126);
    arrow_left(483, 126);
    line(483, 126, 568, 126);
  }
}

// The caller gives the heights of the two edges: 70 and 102 for the minor diameter, 62 and 110 for
// the major. Both pairs are even about y 86, four pixels inside and outside the thread lines at 66
// and 106. The arrows are set in by two pixels from the edges.
void diameter_mark(int16_t top, int16_t bottom) {
  lines({{481, top, 598, top}, {481, bottom, 598, bottom}});
  arrow_up(583, int16_t(top + 2));
  line(583, int16_t(top + 2), 583, int16_t(bottom - 2));
  arrow_down(583, int16_t(bottom - 2));
}

}  // namespace

// od_below_x moves the left end of the mark for an outside thread with below set; the other three
// cases do not use it.
void draw_thread_taper_mark(bool outside, bool below, int16_t od_below_x) {
  if (outside && !below) {
    lines({{481, 56, 563, 56}, {481, 56, 563, 87}, {568, 56, 598, 56}, {568, 87, 598, 87}});
    arrow_up(583, 59);
    line(583, 59, 583, 84);
    arrow_down(583, 84);
  } else if (outside) {
    lines({{od_below_x, 116, 563, 116}, {od_below_x, 116, 563, 87}, {568, 87, 598, 87}, {568, 116, 598, 116}});
    arrow_up(583, 89);
    line(583, 89, 583, 114);
    arrow_down(583, 114);
  } else if (!below) {
    lines({{479, 66, 563, 66}, {479, 66, 558, 58}, {558, 58, 563, 58}, {568, 58, 598, 58}, {568, 66, 598, 66}});
    // The edges are only eight pixels apart, so the arrows stand outside them and point inward.
    arrow_down(583, 56);
    arrow_up(583, 69);
  } else {
    lines({{479, 106, 563, 106},
           {479, 106, 558, 114},
           {558, 114, 563, 114},
           {568, 106, 598, 106},
           {568, 114, 598, 114}});
    arrow_down(583, 104);
    arrow_up(583, 116);
  }
}

void draw_thread_direction_mark(bool outside, bool below, int16_t direction) {
  // Comes first because it also sets the mark colour that the arcs and arrow heads are drawn in.
  draw_thread_side_tool(outside, below);
  draw_arc_top_left(548, Y0 + 66);
  draw_arc_bottom_left(548, Y0 + 106);
  draw_arc_top_right(578, Y0 + 87);
  draw_arc_bottom_right(578, Y0 + 86);
  // The arcs form the ring and the heads give the sense: for direction 0 the top head points left
  // and the bottom one right, for the other direction the reverse.
  if (direction == 0)
    lines({{578, 67, 583, 62}, {578, 67, 583, 72}, {569, 106, 564, 99}, {569, 106, 564, 111}});
  else
    lines({{568, 66, 563, 61}, {568, 66, 563, 71}, {578, 106, 583, 99}, {578, 106, 583, 111}});
}

void draw_thread_chamfer_mark(bool outside, bool below, int16_t chamfer) {
  draw_thread_side_tool(outside, below);
  // Value 0 is chamfer on: the square corner's edges are toggled and slanted lines drawn across
  // it. Otherwise the square edges are drawn again, two pixels wide. The inside branches do the
  // same at the bottom of the bore.
  if (outside && chamfer == 0) {
    toggle_line(468, 56, 478, 56);
    toggle_line(478, 56, 478, 66);
    toggle_line(478, 106, 478, 116);
    toggle_line(468, 116, 478, 116);
    lines({{468, 56, 478, 66}, {467, 56, 478, 67}, {467, 116, 478, 105}, {468, 116, 478, 106}});
  } else if (outside) {
    lines({{477, 56, 477, 66}, {478, 56, 478, 66}, {478, 106, 478, 116}, {477, 106, 477, 116}});
  } else if (chamfer == 0) {
    toggle_line(468, 66, 478, 66);
    toggle_line(468, 66, 468, 106);
    toggle_line(468, 106, 478, 106);
    lines({{468, 76, 478, 66}, {468, 77, 479, 66}, {468, 76, 468, 96}, {468, 95, 479, 106}, {468, 96, 478, 106}});
  } else {
    lines({{468, 66, 478, 66},
           {468, 67, 478, 67},
           {468, 66, 468, 106},
           {469, 66, 469, 106},
           {468, 105, 478, 105},
           {468, 106, 478, 106}});
  }
}

void draw_thread_coolant_mark(bool outside, int16_t coolant) {
  set_colour(COLOUR_HOLDER);
  if (outside)
    lines({{563, 41, 577, 27}, {577, 27, 587, 27}, {587, 27, 568, 46}, {568, 46, 563, 41}});
  else
    lines({{563, 61, 588, 35}, {588, 35, 598, 35}, {598, 35, 568, 66}, {568, 66, 563, 61}});
  // The nozzle is drawn either way; the spray follows only for value 0, coolant on.
  if (coolant != 0) return;
  set_colour(COLOUR_SPRAY);
  if (outside)
    for (int16_t x : {503, 513, 523, 533, 538, 543, 548, 553, 558}) line(563, 46, x, 61);
  else
    for (int16_t x : {498, 508, 518, 523, 528, 533, 538, 548}) line(563, 66, x, 101);
}

namespace {

// Redraws the whole picture before marking, which clears the former mark. The choice marks are
// drawn from the current values, so run_pass calls this again after a choice changes.
void highlight(const thread_twin& t) {
  const int16_t kept = get_colour();
  draw_picture(t.outside);
  set_colour(COLOUR_MARK);
  const conv_field_slot_rec* s = *t.screen->current_slot;
  const bool below = thread_tools_below(), outside = t.outside;
  // Without a focused slot the index is -1, which falls to the default and leaves the plain
  // picture.
  switch (s ? slot_index(t, s) : int16_t(-1)) {
    // Fields with no place on the part share one mark, the tool standing at the end of the stock.
    case SLOT_TOOL:
    case SLOT_WORK_OFFSET:
    case SLOT_PITCH:
    case SLOT_DEPTH:
    case SLOT_RPM: tool_at(outside, 568, 106); break;
    case SLOT_Z_START:
      if (outside == below)  // OD with the tool below, ID with it above: the arrow points up
        below ? arrow_up(568, 106) : arrow_up(568, 66);
      else
        below ? arrow_down(568, 106) : arrow_down(568, 66);
      break;
    case SLOT_LENGTH:
      if (outside) tool_at(true, 568, 106);
      length_mark(outside, below);
      break;
    case SLOT_MINOR: diameter_mark(70, 102); break;
    case SLOT_MAJOR: diameter_mark(62, 110); break;
    case SLOT_TAPER: draw_thread_taper_mark(outside, below, 481); break;
    case THREAD_SLOT_DIRECTION: draw_thread_direction_mark(outside, below, t.values->direction); break;
    case THREAD_SLOT_CHAMFER: draw_thread_chamfer_mark(outside, below, t.values->chamfer); break;
    case THREAD_SLOT_COOLANT: draw_thread_coolant_mark(outside, t.values->coolant); break;
    default: break;
  }
  set_colour(kept);
}

void reset_twin(thread_values_rec* v, conv_field_slot_rec* fields, input_field_rec* widgets, int16_t coolant) {
  *v = thread_values_rec{};
  v->tool = 1;
  v->work_offset = 54;
  v->rpm = 1000;
  v->direction = 0;
  // Chamfer off, sent as M24.
  v->chamfer = 1;
  v->coolant = coolant;
  clear_cycle_slots(fields, widgets, thread_slot_count);
}

}  // namespace

thread_values_rec od_thread_values, id_thread_values;
conv_field_slot_rec od_thread_fields[thread_slot_count], id_thread_fields[thread_slot_count];
conv_field_slot_rec *od_thread_current_slot, *id_thread_current_slot;
int16_t od_thread_errors[thread_error_count], id_thread_errors[thread_error_count];
int16_t od_thread_sent_flag, id_thread_sent_flag;
int32_t od_thread_sent_tick, id_thread_sent_tick;
// These start as 0, which asks for nothing; the -1 that brings the default depth comes from
// reset_cycle_thread_words.
int16_t od_thread_defaults_set, id_thread_defaults_set;
int16_t od_thread_units_seen, id_thread_units_seen;

// Field keys are worked before the generation, so it checks and formats what this very pass has
// written.
void handle_od_thread_key(int16_t first) {
  run_pass(od_twin, first);
  generate_od_thread_code();
}
void draw_od_thread_picture() { draw_picture(true); }
void highlight_od_thread_field() { highlight(od_twin); }
void setup_od_thread_fields() { set_up(od_twin); }
void generate_od_thread_code() { generate(od_twin); }
int16_t check_od_thread_fields(int16_t recompute) { return check(od_twin, recompute); }
void get_od_thread_error_text() { error_text(od_twin); }
// Does not update od_thread_units_seen; a set_up that still finds the two units differing converts
// again.
void convert_od_thread_units() { convert(od_twin); }
int16_t format_od_thread_lines(thread_lines_rec* out) { return format_lines(od_twin, out); }

void handle_id_thread_key(int16_t first) {
  run_pass(id_twin, first);
  generate_id_thread_code();
}
void draw_id_thread_picture() { draw_picture(false); }
void highlight_id_thread_field() { highlight(id_twin); }
void setup_id_thread_fields() { set_up(id_twin); }
void generate_id_thread_code() { generate(id_twin); }
int16_t check_id_thread_fields(int16_t recompute) { return check(id_twin, recompute); }
void get_id_thread_error_text() { error_text(id_twin); }
void convert_id_thread_units() { convert(id_twin); }
int16_t format_id_thread_lines(thread_lines_rec* out) { return format_lines(id_twin, out); }

void reset_cycle_thread_words() {
  // The outside thread starts with coolant off, the inside one with coolant on.
  reset_twin(&od_thread_values, od_thread_fields, od_thread_widgets, 1);
  reset_twin(&id_thread_values, id_thread_fields, id_thread_widgets, 0);
  od_thread_current_slot = nullptr;
  id_thread_current_slot = nullptr;
  for (int16_t i = 0; i < thread_error_count; ++i) {
    od_thread_errors[i] = 0;
    id_thread_errors[i] = 0;
  }
  od_thread_sent_flag = 0;
  id_thread_sent_flag = 0;
  od_thread_sent_tick = 0;
  id_thread_sent_tick = 0;
  // Without the -1 the next set-up would leave the depth of cut as the reset made it, with no
  // default put in.
  od_thread_defaults_set = -1;
  id_thread_defaults_set = -1;
  // 0 stands for inch, so the next set-up in metric converts first and then puts in the metric
  // default depth.
  od_thread_units_seen = 0;
  id_thread_units_seen = 0;
}
