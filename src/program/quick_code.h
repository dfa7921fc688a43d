// QUICK CODE template fields as the input line sees them: the one field
// record under the editor's cursor (a number field or a yes/no question) and
// the table of field kinds whose accept test decides whether a typed key may
// join the field. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct cursor_mark_rec {
  char* text;            // text position the cursor covers, null when none
  uint8_t index;         // cut index in the text
  uint8_t saved_char;    // character the cursor covers, put back by restore_cursor_char
  uint8_t kind;          // row of cursor_kind_ops
  uint8_t state;         // 0 a field, 1 a yes/no question, then 'Y' or 'N' once answered
  uint8_t sign;
  uint8_t decimals;      // decimals state of a number field
  int32_t value;
};

struct cursor_kind_rec {
  int16_t (*accept)();   // non-zero when the key in current_key may be typed into the field
  int16_t (*backspace)();
  int16_t argument;
};
inline constexpr int cursor_kind_count = 4;

extern cursor_mark_rec* current_cursor_mark;  // the field under the editor's cursor, or null
extern const cursor_kind_rec cursor_kind_ops[cursor_kind_count];

// Writes the saved character back at the cursor's text position and forgets the position.
void restore_cursor_char();

// Puts this area's RAM words back to their values at program start.
void reset_quick_code_words();
