// The lathe's "CURRENT DISPLAY COMMAND" section of the current commands
// display: the modal codes in force at the executing block and the address
// words it shows, with the lathe's letters (no Y) and the F word in the
// decimals of its F display scale. No screen of the control calls it.
// LATHE; CNC thread; owns nothing in battery-backed memory.
#include "executive/control_utilities.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_CURRENT_COMMANDS = 216;  // "CURRENT DISPLAY COMMAND"

// Stored item codes of the words the section formats.
constexpr int16_t F_FIVE_DECIMALS_CODE = 0x7B;      // F of F display scale 10
constexpr int16_t F_SIX_DECIMALS_CODE = 0x7F;       // F of F display scale 100
constexpr int16_t LONG_VALUE_OFFSET = 0xA0;         // letter + this: the letter's long-value code (F 0xE6)

// The three columns of address words, one word per row from row 4.
struct word_column_rec {
  int16_t x;
  const char* letters;
};
constexpr word_column_rec word_columns[3] = {
    {29, "NXZIJKPQR"},
    {41, "MSTFDHL"},
    {53, "OABCUVWE"},
};

// The item code F is shown with: the decimals its scale gives it.
int16_t feed_item_code() {
  if (f_display_scale == 100) return F_SIX_DECIMALS_CODE;
  if (f_display_scale == 10) return F_FIVE_DECIMALS_CODE;
  return int16_t('F' + LONG_VALUE_OFFSET);
}

}  // namespace

void draw_active_codes() {
  char text[32];
  draw_active_modal_codes(LABEL_CURRENT_COMMANDS);
  for (const word_column_rec& column : word_columns) {
    int16_t row = 4;
    for (const char* l = column.letters; *l; ++l, ++row) {
      const char letter = *l;
      const int32_t value = shown_word_values[letter - 'A'];
      int16_t width = 12;
      if (letter == 'F') {
        const int16_t code = feed_item_code();
        format_address_value(text, value, code, -1);
        // The five- and six-decimal codes stand for F whatever letter they carry.
        if (code != int16_t('F' + LONG_VALUE_OFFSET)) text[0] = 'F';
      } else if (letter == 'R' || letter == 'X' || letter == 'Z') {
        format_address_value(text, value, int16_t(letter + LONG_VALUE_OFFSET), -1);
      } else {
        // O has only its plain form: its byte form would show no number.
        format_address_value(text, value, int16_t(letter == 'O' ? 'O' : letter + 64), -1);
        width = 10;
      }
      print_text_field(text, width, column.x, row, 0, 0);
    }
  }
}
