// The hydraulic side-mount changer's (type 8) diagnostics view: its
// switches, valves and sequence states in three columns, drawn by
// show_tc_diagnostics on the diagnostics page and in the debug window. It
// samples the signals at most every 5 ticks and redraws only the fields that
// changed, or everything after a pause in drawing. CNC thread (display task).
#include "toolchanger/tool_changer.h"

#include <cstring>

#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

// Samples land here first. show_hyd_diagnostics compares this record with hyd_diag_previous, draws
// the differences and then copies it over, so the two are equal between redraws.
hyd_diag_rec hyd_diag_snapshot;  // the newest sample
hyd_diag_rec hyd_diag_previous;  // the sample on the screen
// The test against it is strict: a sample at tick 100 sets this to 105, and the next one is taken
// at 106 at the earliest.
int32_t hyd_diag_next_tick;      // tick_count from which the next sample may be taken
int16_t hyd_diag_full_redraw;    // -1: draw labels and every value

namespace {
constexpr int32_t sample_ticks = 5;
// Counted from hyd_diag_next_tick, not from the last sample: after a sample at tick 100 the full
// redraw comes when the view is next called at tick 131 or later.
constexpr int32_t full_redraw_ticks = 25;

// Snapshot fields (0-based).
constexpr int F_TYPE = 0, F_INPUTS = 1, F_OUTPUTS = 14, F_STATES = 26, F_ESTOP = 33, F_PENDANT = 34, F_HOME = 35;
// Second-bank inputs in the order of the input column.
constexpr int16_t input_order[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 11, 12};
// Outputs in the order of the output column (rows 1-8, then 10-13).
constexpr int16_t output_order[12] = {HYD_OUT_NOTCH_PIN, HYD_OUT_TOOL_RELEASE, HYD_OUT_MAG_CW,     HYD_OUT_MAG_CCW,
                                      HYD_OUT_ARM_IN,    HYD_OUT_ARM_OUT,      HYD_OUT_ARM_CCW,    HYD_OUT_ARM_CW,
                                      HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT, HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG};

// Language prompt texts of the view.
constexpr int16_t PROMPT_INPUTS_HEADING = 379, PROMPT_OUTPUTS_HEADING = 380, PROMPT_STATES_HEADING = 381;
constexpr int16_t PROMPT_FIRST_INPUT = 440;   // 13 input labels
constexpr int16_t PROMPT_FIRST_OUTPUT = 453;  // 12 output labels
constexpr int16_t PROMPT_FIRST_STATE = 392;   // 7 state labels
constexpr int16_t PROMPT_AUTO_3 = 399, PROMPT_HOME_REQUEST = 400;
constexpr int16_t PROMPT_AUTO = 401, PROMPT_MAN = 402, PROMPT_CW = 403, PROMPT_CCW = 404, PROMPT_FOOT = 405;


// The index is a position in the record's field array, built from the F_ constants plus an offset
// within the group.
bool field_changed(int i) { return hyd_diag_snapshot.field[i] != hyd_diag_previous.field[i]; }

void draw_labels(int16_t c0, int16_t r0) {
  print_text_field(get_prompt_text(PROMPT_INPUTS_HEADING), 12, c0, r0, 1, 0);
  print_text_field(get_prompt_text(PROMPT_STATES_HEADING), 12, int16_t(c0 + 19), r0, 1, 0);
  print_text_field(get_prompt_text(PROMPT_OUTPUTS_HEADING), 13, int16_t(c0 + 38), r0, 1, 0);
  for (int16_t i = 0; i < 13; ++i)
    print_text_field(get_prompt_text(int16_t(PROMPT_FIRST_INPUT + i)), 13, c0, int16_t(r0 + 1 + i), 0, 0);
  for (int16_t i = 0; i < 12; ++i) {
    // Leaves row r0 + 9 free: output 7 goes to r0 + 8 and output 8 to r0 + 10.
    // draw_hyd_diagnostics uses the same formula for the values, so change both together.
    const int16_t row = int16_t(r0 + 1 + i + (i < 8 ? 0 : 1));
    print_text_field(get_prompt_text(int16_t(PROMPT_FIRST_OUTPUT + i)), 13, int16_t(c0 + 38), row, 0, 0);
  }
  // The first four labels get 18 columns from c0 + 19, which reaches past the value column at c0 +
  // 32. The labels therefore have to be drawn before the numbers.
  for (int16_t i = 0; i < 7; ++i)
    print_text_field(get_prompt_text(int16_t(PROMPT_FIRST_STATE + i)), i < 4 ? int16_t(18) : int16_t(10),
                     int16_t(c0 + 19), int16_t(r0 + 1 + i), 0, 0);
  print_text_field(get_prompt_text(PROMPT_AUTO_3), 7, int16_t(c0 + 19), int16_t(r0 + 8), 0, 0);
  print_text_field(get_prompt_text(PROMPT_HOME_REQUEST), 4, int16_t(c0 + 19), int16_t(r0 + 13), 0, 0);
}

void draw_number(const char* format, int32_t value, int16_t col, int16_t row, int16_t justify) {
  // Room for the longest result of the formats used here: a 32-bit decimal with its sign takes 11
  // characters and the terminator.
  char text[16];
  format_string(text, format, value);
  print_text_field(text, 5, col, row, 0, justify);
}
}  // namespace

void draw_io_bit(int16_t col, int16_t row, int16_t value) { print_text_field(value ? "1" : "0", 1, col, row, 0, 0); }

// Clears the whole record first because hyd_diag_changed compares raw bytes; anything not filled
// in below must be the same in every sample.
void take_hyd_diag_snapshot(hyd_diag_rec& s) {
  std::memset(&s, 0, sizeof s);
  int16_t* f = s.field;
  f[F_TYPE] = tool_changer_type();
  for (int i = 0; i < 13; ++i) f[F_INPUTS + i] = read_input_bank2(input_order[i]);
  for (int i = 0; i < 12; ++i) f[F_OUTPUTS + i] = read_output(output_order[i]);
  const chain_tc_state_rec& st = chain_tc_state;
  f[F_STATES + 0] = st.bg_state;
  f[F_STATES + 1] = int16_t(st.fg_state);  // the low 16 bits
  f[F_STATES + 2] = st.arm_tool;
  f[F_STATES + 3] = tc_target_pocket;
  f[F_STATES + 4] = tool_in_spindle.load(std::memory_order_relaxed);
  f[F_STATES + 5] = tc_current_pocket;
  f[F_STATES + 6] = int16_t(hyd_bg_target);
  f[F_ESTOP] = estop_status_word;
  f[F_PENDANT] = tc_pendant_switches;
  f[F_HOME] = carousel_home_request;
}

// Also covers the changer type, which has no place on the screen; a change of that alone leads to
// a pass that redraws no field.
int16_t hyd_diag_changed() { return bytes_differ(&hyd_diag_snapshot, &hyd_diag_previous, sizeof hyd_diag_snapshot); }

// Draws from hyd_diag_snapshot and leaves hyd_diag_previous alone; the caller updates it
// afterwards, since field_changed still needs the old values here.
void draw_hyd_diagnostics(int16_t full) {
  const int16_t c0 = tc_panel_left_col(), r0 = tc_panel_top_row();
  if (full) draw_labels(c0, r0);
  const int16_t* f = hyd_diag_snapshot.field;
  for (int i = 0; i < 13; ++i)
    if (full || field_changed(F_INPUTS + i)) draw_io_bit(int16_t(c0 + 15), int16_t(r0 + 1 + i), f[F_INPUTS + i]);
  for (int i = 0; i < 12; ++i)
    if (full || field_changed(F_OUTPUTS + i))
      draw_io_bit(int16_t(c0 + 53), int16_t(r0 + 1 + i + (i < 8 ? 0 : 1)), f[F_OUTPUTS + i]);
  for (int i = 0; i < 7; ++i)
    if (full || field_changed(F_STATES + i)) draw_number("%5d", f[F_STATES + i], int16_t(c0 + 32), int16_t(r0 + 1 + i), 0);
  // The cast keeps a negative word to four hex digits: -1 prints as ffff, not ffffffff.
  if (full || field_changed(F_ESTOP)) draw_number("%x", uint16_t(f[F_ESTOP]), int16_t(c0 + 26), int16_t(r0 + 8), 0);
  if (full || field_changed(F_PENDANT)) {
    // Bit 0x4 selects AUTO when set and MAN when clear, as in hyd_manual_mode. The other three
    // bits work the other way round and show their prompt while clear. With 0xD, for example, AUTO
    // and CW appear, and the CCW and FOOT rows get an empty text.
    const int16_t bits = f[F_PENDANT];
    draw_number("%x", bits, int16_t(c0 + 32), int16_t(r0 + 8), 1);
    const int16_t col = int16_t(c0 + 20);
    print_text_field(get_prompt_text(bits & 0x4 ? PROMPT_AUTO : PROMPT_MAN), 4, col, int16_t(r0 + 9), 0, 0);
    print_text_field(bits & 0x2 ? "" : get_prompt_text(PROMPT_CW), 4, col, int16_t(r0 + 10), 0, 0);
    print_text_field(bits & 0x1 ? "" : get_prompt_text(PROMPT_CCW), 4, col, int16_t(r0 + 11), 0, 0);
    print_text_field(bits & 0x8 ? "" : get_prompt_text(PROMPT_FOOT), 4, col, int16_t(r0 + 12), 0, 0);
  }
  if (full || field_changed(F_HOME)) draw_number("%5d", f[F_HOME], int16_t(c0 + 32), int16_t(r0 + 13), 0);
}

void show_hyd_diagnostics() {
  const int32_t now = int32_t(tick_count.load(std::memory_order_relaxed));
  // Must come before the sampling below, which moves hyd_diag_next_tick forward and would hide the
  // pause.
  if (now - hyd_diag_next_tick > full_redraw_ticks) hyd_diag_full_redraw = -1;
  int16_t changed = 0;
  if (now > hyd_diag_next_tick) {
    hyd_diag_next_tick = now + sample_ticks;
    take_hyd_diag_snapshot(hyd_diag_snapshot);
    changed = hyd_diag_changed();
  }
  // The flag is tested on its own because after a pause the sample may equal the previous one
  // while the screen no longer shows it.
  if (changed || hyd_diag_full_redraw != 0) {
    draw_hyd_diagnostics(hyd_diag_full_redraw);
    hyd_diag_previous = hyd_diag_snapshot;
    hyd_diag_full_redraw = 0;
  }
}

void reset_hyd_panel_words() {
  std::memset(&hyd_diag_snapshot, 0, sizeof hyd_diag_snapshot);
  std::memset(&hyd_diag_previous, 0, sizeof hyd_diag_previous);
  hyd_diag_next_tick = 0;
  // With both records zeroed, a field that samples as 0 would count as unchanged and never be
  // drawn; the full redraw puts it on the screen.
  hyd_diag_full_redraw = -1;
}
