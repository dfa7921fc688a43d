// The MILL's "CURRENT DISPLAY COMMAND" section of the current commands
// display: the modal codes in force at the executing block and the address
// words it shows. No screen of the control calls it. MILL; CNC thread; owns
// nothing in battery-backed memory. The LATHE's own layout is in
// src/lathe/pages/current_command_pane.cpp.
#include "executive/control_utilities.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_CURRENT_COMMANDS = 222;  // "CURRENT DISPLAY COMMAND"
constexpr int16_t LONG_VALUE_OFFSET = 0xA0;       // letter + this: the letter's long-value code (F 0xE6)

}  // namespace

void draw_active_codes() {
  char text[32];
  draw_active_modal_codes(LABEL_CURRENT_COMMANDS);
  // Three columns of address values, 10, 7 and 8 entries: the address words
  // in force at the executing block.
  constexpr int16_t columns[3] = {29, 42, 54};
  constexpr int16_t entries[3] = {10, 7, 8};
  constexpr char letters[26] = "ABCDEFHIJKLMNPQRSTUVWXYZ";  // 24 letters; the last column's eighth entry stays empty
  int16_t index = 0;
  for (int16_t c = 0; c < 3; ++c) {
    for (int16_t r = 0; r < entries[c]; ++r, ++index) {
      if (letters[index] == 0) continue;
      const char letter = letters[index];
      const bool wide = letter == 'F' || letter == 'R' || letter == 'X' || letter == 'Y' || letter == 'Z';
      // F, R, X, Y and Z are held as long values (F in ten-thousandths), so
      // they are written in their long form (F12.3456); the rest in their
      // byte form (M03, H01).
      const int16_t code = int16_t(wide ? letter + LONG_VALUE_OFFSET : letter + 64);
      format_address_value(text, shown_word_values[letter - 'A'], code, -1);
      print_text_field(text, wide ? 12 : 10, columns[c], int16_t(4 + r), 0, 0);
    }
  }
}
