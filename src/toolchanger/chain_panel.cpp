// The chain changer's (type 7) diagnostics panel: a live view of its
// switches, drives and sequence states, drawn by show_tc_diagnostics on the
// diagnostics page and in the debug window. It samples the signals at most
// every few ticks and redraws only the values that changed; a panel not
// refreshed for a while is drawn again in full. CNC thread (display task).
#include "toolchanger/tool_changer.h"

#include <cstring>

#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "screen/format.h"
#include "screen/screen_pass.h"

namespace {
constexpr int32_t sample_ticks = 5;        // a new sample at most every this many ticks (plus one)
constexpr int32_t full_redraw_ticks = 25;  // no refresh for longer: everything is drawn again
constexpr uint32_t spindle_locked_bit = 1u << 28;

// Starts at zero after a reset. Each sample moves it to now + sample_ticks, and the full-redraw
// test measures from it too.
int32_t diag_sample_deadline;  // tick of the next sample
int16_t diag_full_redraw;      // -1: draw everything
chain_tc_signals_rec shown;    // the values on the screen
chain_tc_signals_rec sampled;  // the newest sample

// Inputs above 32 sit in the second bank, numbered from 1 again: input 33 is read as number 1
// there. The result is forced to 0 or 1, so a signal that has not changed compares equal.
int16_t in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0 ? 1 : 0; }
int16_t out(int16_t n) { return read_output(n) != 0 ? 1 : 0; }

void take_sample(chain_tc_signals_rec& s) {
  // Clears padding bytes too, if the record has any, because show_chain_tc_diagnostics compares
  // whole records with memcmp and stray bytes would count as a change.
  std::memset(&s, 0, sizeof s);
  s.changer_type = tool_changer_type();
  s.arm_mark = in(INPUT_TOOL_CHANGER_IN);
  // This switch reads 0 when the condition holds, so 1 minus the input makes the panel show 1 for
  // it; arm out, shuttle out and door open are turned round the same way.
  s.arm_in = int16_t(1 - in(CHAIN_IN_ARM_IN));
  s.arm_out = int16_t(1 - in(CHAIN_IN_ARM_OUT));
  s.arm_ccw = in(CHAIN_IN_ARM_CCW);
  s.arm_cw = in(CHAIN_IN_ARM_CW);
  s.draw_bar_open = in(INPUT_DRAW_BAR_OPEN);
  s.draw_bar_closed = in(INPUT_DRAW_BAR_CLOSED);
  s.shut_at_stand = in(CHAIN_IN_SHUT_AT_STAND);
  s.shut_at_spin = in(CHAIN_IN_SHUT_AT_SPIN);
  s.shut_at_chain = in(CHAIN_IN_SHUT_AT_CHAIN);
  s.shut_at_mark = in(CHAIN_IN_SHUT_AT_MARK);
  s.shut_out = int16_t(1 - in(INPUT_TOOL_CHANGER_OUT));
  s.door_open = int16_t(1 - in(INPUT_APC_DOOR));
  // Shows 1 only when bit 28 of the drive status is set and the digital spindle drive switch is
  // on; without that switch the bit is ignored and the cell shows 0.
  s.spindle_locked = (uint32_t(spindle_drive_status_word.load(std::memory_order_relaxed)) & spindle_locked_bit) &&
                             (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE)
                         ? 1
                         : 0;
  s.out_shut_to_spin = out(CHAIN_OUT_SHUT_TO_SPIN);
  s.out_shut_to_chain = out(CHAIN_OUT_SHUT_TO_CHAIN);
  s.out_arm_in = out(CHAIN_OUT_ARM_IN);
  s.out_arm_out = out(CHAIN_OUT_ARM_OUT);
  s.out_arm_ccw = out(CHAIN_OUT_ARM_CCW);
  s.out_arm_cw = out(CHAIN_OUT_ARM_CW);
  s.unclamp_precharge = out(OUTPUT_TSC_PRE_CHARGE);
  s.unclamp = out(OUTPUT_TOOL_UNCLAMP);
  s.fg_state = chain_tc_state.fg_state;
  s.bg_state = chain_tc_state.bg_state;
  s.arm_tool = chain_tc_state.arm_tool;
  s.spindle_tool = tool_in_spindle.load(std::memory_order_relaxed);
  s.current_pocket = tc_current_pocket;
  s.next_pocket = tc_target_pocket;
}


struct label_column {
  int16_t col;    // offset from x0
  int16_t width;
  const char* const* labels;
  int16_t count;
};
// Entry i is printed on row0 + 1 + i, so the value arrays in draw_chain_tc_diagnostics must list
// their signals in the same order as these labels.
const char* const input_labels[] = {"ARM MARK     ", "ARM IN       ", "ARM OUT      ", "ARM CCW      ",
                                    "ARM CW       ", "DRAW BAR OPEN", "DRAW BAR CLSD"};
const char* const input_labels_2[] = {"SHUT AT STAND", "SHUT AT SPIN ", "SHUT AT CHAIN", "SHUT AT MARK ",
                                      "SHUT OUT     ", "DOOR OPEN    ", "SPIN LOCKED  "};
const char* const output_labels[] = {"SHUT TO SPIN ", "SHUT TO CHAIN", "ARM IN       ", "ARM OUT      ",
                                     "ARM CCW      ", "ARM CW       ", "UNCLP PRECHRG", "UNCLAMP      "};
const char* const state_labels[] = {"FG STATE", "BG STATE", "T IN ARM", "SPN TOOL", "CRNT PKT", "NEXT PKT"};

// The four groups start at x0, +19, +38 and +57, and their values are drawn at +15, +34, +53 and
// +66, so moving a label column means moving its value column as well.
void draw_labels(int16_t x0, int16_t row0) {
  print_text_field("CHAIN TC INPUTS", 15, x0, row0, 1, 0);
  print_text_field("OUTPUTS", 7, int16_t(x0 + 38), row0, 1, 0);
  print_text_field("STATES", 6, int16_t(x0 + 57), row0, 1, 0);
  for (int16_t i = 0; i < 7; ++i)
    print_text_field(input_labels[i], i < 5 ? int16_t(13) : int16_t(14), x0, int16_t(row0 + 1 + i), 0, 0);
  for (int16_t i = 0; i < 7; ++i) print_text_field(input_labels_2[i], 14, int16_t(x0 + 19), int16_t(row0 + 1 + i), 0, 0);
  for (int16_t i = 0; i < 8; ++i) print_text_field(output_labels[i], 14, int16_t(x0 + 38), int16_t(row0 + 1 + i), 0, 0);
  // This field is 14 wide from x0 + 57 and so reaches x0 + 70, over the value field at x0 + 66 to
  // 70. The labels therefore have to be drawn before the values.
  for (int16_t i = 0; i < 6; ++i) print_text_field(state_labels[i], 14, int16_t(x0 + 57), int16_t(row0 + 1 + i), 0, 0);
}

void draw_state(int16_t col, int16_t row, int32_t value) {
  char text[16];
  // The width of five pads short numbers with blanks, so a 0 drawn over -608 leaves no old digits.
  // The value is cut to 16 bits first.
  format_string(text, "%5d", int16_t(value));
  print_text_field(text, 5, col, row, 0, 0);
}

}  // namespace

void draw_signal_cell(int16_t col, int16_t row, int16_t on) { print_text_field(on ? "1" : "0", 1, col, row, 0, 0); }

// Draws from sampled and shown without changing either. With full zero it writes just the cells
// that differ; the caller must copy sampled to shown afterwards, or the same cells are drawn again
// next time.
void draw_chain_tc_diagnostics(int16_t full) {
  const int16_t x0 = tc_panel_left_col();
  const int16_t row0 = tc_panel_top_row();
  if (full) draw_labels(x0, row0);
  const chain_tc_signals_rec& n = sampled;
  const chain_tc_signals_rec& o = shown;
  const int16_t inputs[] = {n.arm_mark, n.arm_in, n.arm_out, n.arm_ccw, n.arm_cw, n.draw_bar_open, n.draw_bar_closed};
  const int16_t inputs_old[] = {o.arm_mark, o.arm_in, o.arm_out, o.arm_ccw, o.arm_cw, o.draw_bar_open,
                                o.draw_bar_closed};
  const int16_t inputs_2[] = {n.shut_at_stand, n.shut_at_spin, n.shut_at_chain, n.shut_at_mark,
                              n.shut_out, n.door_open, n.spindle_locked};
  const int16_t inputs_2_old[] = {o.shut_at_stand, o.shut_at_spin, o.shut_at_chain, o.shut_at_mark,
                                  o.shut_out, o.door_open, o.spindle_locked};
  const int16_t outputs[] = {n.out_shut_to_spin, n.out_shut_to_chain, n.out_arm_in, n.out_arm_out,
                             n.out_arm_ccw, n.out_arm_cw, n.unclamp_precharge, n.unclamp};
  const int16_t outputs_old[] = {o.out_shut_to_spin, o.out_shut_to_chain, o.out_arm_in, o.out_arm_out,
                                 o.out_arm_ccw, o.out_arm_cw, o.unclamp_precharge, o.unclamp};
  for (int16_t i = 0; i < 7; ++i) {
    const int16_t row = int16_t(row0 + 1 + i);
    if (full || inputs[i] != inputs_old[i]) draw_signal_cell(int16_t(x0 + 15), row, inputs[i]);
    if (full || inputs_2[i] != inputs_2_old[i]) draw_signal_cell(int16_t(x0 + 34), row, inputs_2[i]);
  }
  for (int16_t i = 0; i < 8; ++i)
    if (full || outputs[i] != outputs_old[i]) draw_signal_cell(int16_t(x0 + 53), int16_t(row0 + 1 + i), outputs[i]);
  const int32_t states[] = {n.fg_state, n.bg_state, n.arm_tool, n.spindle_tool, n.current_pocket, n.next_pocket};
  const int32_t states_old[] = {o.fg_state, o.bg_state, o.arm_tool, o.spindle_tool, o.current_pocket, o.next_pocket};
  for (int16_t i = 0; i < 6; ++i)
    if (full || states[i] != states_old[i]) draw_state(int16_t(x0 + 66), int16_t(row0 + 1 + i), states[i]);
}

int16_t show_chain_tc_diagnostics() {
  const int32_t now = int32_t(tick_count.load(std::memory_order_relaxed));
  // Tested before the deadline is renewed, or a long gap would go unnoticed. With a sample at tick
  // 100 the deadline is 105: a call at 106 samples again, and a next call as late as 131 redraws
  // everything.
  if (now - diag_sample_deadline > full_redraw_ticks) diag_full_redraw = -1;
  bool changed = false;
  if (now > diag_sample_deadline) {
    diag_sample_deadline = now + sample_ticks;
    take_sample(sampled);
    changed = std::memcmp(&sampled, &shown, sizeof sampled) != 0;
  }
  if (changed || diag_full_redraw != 0) {
    draw_chain_tc_diagnostics(diag_full_redraw);
    // Once drawn, the sample becomes the reference for the next comparison, and the full request
    // is used up.
    shown = sampled;
    diag_full_redraw = 0;
  }
  return 0;
}

void reset_chain_tc_panel_words() {
  diag_sample_deadline = 0;
  // Makes the first call after a reset draw every label and value, even values that are 0 like the
  // cleared records.
  diag_full_redraw = -1;
  std::memset(&shown, 0, sizeof shown);
  std::memset(&sampled, 0, sizeof sampled);
}
