// The pallet changer's I/O panel: its switches, outputs and state words as
// three labelled columns of text cells (PC INPUTS, PC OUTPUTS, PC STATES).
// The diagnostics page's pallet changer view and a debug window draw it on
// each redraw; it only reads.
#include <cstdio>

#include "executive/discrete_io.h"
#include "executive/mode_words.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"

namespace {


// A switch or output: " 1  " or " 0  ".
void print_bit_row(int16_t prompt, int16_t on, int16_t col, int16_t row) {
  print_text_field(get_prompt_text(prompt), 14, col, row, 0, 0);
  print_text_field(on ? " 1  " : " 0  ", 4, int16_t(col + 16), row, 0, 1);
}

void print_state_row(int16_t prompt, int32_t value, int16_t col, int16_t row) {
  char text[16];
  std::snprintf(text, sizeof text, " %5ld", long(value));
  print_text_field(get_prompt_text(prompt), 14, col, row, 0, 0);
  print_text_field(text, 6, int16_t(col + 14), row, 0, 1);
}

}  // namespace

void draw_pallet_changer_io_panel() {
  const bool debug = current_display == DISPLAY_DEBUG_1 || current_display == DISPLAY_DEBUG_2;
  const int16_t inputs = debug ? 5 : 0, outputs = debug ? 25 : 22, states = 57;
  const bool with_pool = pallet_pool_present() > 0;
  print_text_field(get_prompt_text(PROMPT_PC_INPUTS), 18, inputs, 2, 1, 0);
  print_bit_row(235, read_frame_up(), inputs, 3);                        // H-FRAME UP
  print_bit_row(236, read_frame_down(), inputs, 4);                      // H-FRAME DOWN
  print_bit_row(237, read_input_bank2(34 - 32) == 0, inputs, 5);         // PAL UNCLAMPED: input 34 inverted
  print_bit_row(238, read_input_bank2(33 - 32) == 0, inputs, 6);         // PAL CLAMPED: input 33 inverted
  print_bit_row(240, read_input(INPUT_TOOL_UNCLAMP_REMOTE), inputs, 7);  // PAL STA LOCKD: input 25
  if (with_pool) {
    print_bit_row(241, read_input(INPUT_APC_PIN_CLEAR_1), inputs, 8);  // LIFTER UP: input 23
    print_bit_row(353, read_input(INPUT_APC_PIN_CLEAR_2), inputs, 9);  // LIFTER DOWN: input 24
  }
  print_text_field(get_prompt_text(PROMPT_PC_OUTPUTS), 18, outputs, 2, 1, 0);
  print_bit_row(243, read_output(OUTPUT_SPINDLE_REVERSE), outputs, 3);      // PAL UP: output 2
  print_bit_row(244, read_output(OUTPUT_RESET_SPINDLE_DRIVE), outputs, 4);  // PAL DOWN: output 3
  print_bit_row(245, read_output(OUTPUT_APC_DOOR_B), outputs, 5);           // PAL UNCLAMP: output 24
  print_bit_row(246, read_output(OUTPUT_FRAME_AIR_BLAST), outputs, 6);      // AIR BLAST: output 25
  if (with_pool) print_bit_row(241, read_output(OUTPUT_QV_SHUTTLE), outputs, 7);  // LIFTER UP: output 21
  print_text_field(get_prompt_text(PROMPT_PC_STATES), 20, states, 2, 1, 0);
  print_state_row(248, pallet_changer_state, states, 3);
  print_state_row(249, pallet_changer_alarm_state, states, 4);
  print_state_row(250, current_pallet, states, 5);
  print_state_row(251, pallet_change_incomplete, states, 6);
  print_state_row(252, int16_t(pallet_changer_alarm), states, 7);
}
