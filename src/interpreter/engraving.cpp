// G47 engraving at interpretation time (CNC thread, inside the read-ahead).
// The handler turns the block's P word or its comment into engrave_text, one
// label number per character, and calls the engraving program O09876 as a
// macro with the block's argument words as its locals. The program then asks
// for one character after another with M97 (queue_local_call), which jumps to
// the stroke subroutine of each label until the text's end mark. The serial
// number of P1 is the common variable #599, kept in battery-backed memory by
// the macro variables; nothing else here is battery-backed.
#include <cmath>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "interpreter/block_parser.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"
#include "transfer/remote_program.h"

namespace {

constexpr int32_t serial_variable = 599;     // #599, the running serial number of P1
constexpr int16_t lead_in_label = 125;      // engrave_text[0]: the set-up subroutine
constexpr int16_t blank_label = 126;        // a blank (character 32)
constexpr int16_t end_label = 127;          // the end subroutine, after the last character
constexpr int16_t label_of_hash = '#' - 32;
constexpr int16_t label_of_zero = '0' - 32;
// Sound form: the serial number is printed from a whole number that fits nine
// digits; anything else stops the program with RANGE ERROR instead of being
// cut by a conversion.
constexpr double serial_limit = 999999999.0;

// The label of a comment character: its code - 32, a blank 126. Sound form:
// characters outside 32..126 (which a comment can hold but no subroutine
// draws) are engraved as blanks.
uint8_t label_of(uint8_t c) {
  if (c <= 32 || c > 126) return uint8_t(blank_label);
  return uint8_t(c - 32);
}

// Steps the items of the block at data[position] up to its '(' or ';';
// the offset of the '(' , -1 at ';' or at the block's end.
int32_t find_comment_start(const uint8_t* data, int32_t position, int32_t end) {
  int32_t at = position + 2;
  while (at < end && data[at] != '(' && data[at] != ';' && data[at] != 0) {
    const int32_t next = next_item(data, at);
    if (next <= at) return -1;
    at = next;
  }
  return at < end && data[at] == '(' ? at : -1;
}

// Copies the comment after data[open] ('(') into engrave_text from [1] as
// labels, then the end mark; the number of characters, -1 without a ')'
// within the comment span.
int16_t copy_comment_labels(const uint8_t* data, int32_t open, int32_t end) {
  int16_t n = 1;
  for (int32_t i = 1; i < comment_span_limit && open + i < end; ++i) {
    const uint8_t c = data[open + i];
    if (c == ')') {
      engrave_text[n] = uint8_t(end_label);
      engrave_text[n + 1] = 0;
      return int16_t(n - 1);
    }
    if (n < engrave_text_size - 3) engrave_text[n++] = label_of(c);
  }
  return -1;
}

// The comment of the G47 block into engrave_text; false after alarm 244
// (';' before any '(' or no closing ')').
bool read_engraving_comment() {
  const bool device = (run_source_flags & source_from_device_mask) == source_from_device;
  const uint8_t* data = device ? file_block_buffer : program_memory;
  const int32_t position = device ? 0 : block_start_position;
  const int32_t end = device ? int32_t(sizeof file_block_buffer) : program_memory_size;
  int32_t open = -1;
  if (device || (position >= 0 && position < end && data[position] == '@'))
    open = find_comment_start(data, position, end);
  if (open < 0 || copy_comment_labels(data, open, end) < 0) {
    post_alarm(ALARM_MISSING_PARENTHESIS);
    return false;
  }
  return true;
}

// The serial number #599 as a whole number; false when it lies outside
// what the text can show. A vacant #599 counts as 0.
bool read_serial_number(int32_t* value) {
  float v = 0.0f;
  if (read_macro_variable(serial_variable, &v) != 0) return false;
  if (v == MACRO_VACANT) v = 0.0f;
  const double whole = std::trunc(double(v));
  if (!std::isfinite(whole) || whole < -serial_limit || whole > serial_limit) return false;
  *value = int32_t(whole);
  return true;
}

// Replaces the first run of '#' in engrave_text by the digits of number,
// right-aligned and padded with '0' on the left. A number with more digits
// than the run replaces the run by all of them and the text behind moves
// along (mend: nothing is written before the run or past the buffer).
void put_serial_digits(int16_t first, int16_t run, int32_t number) {
  char digits[16];
  int16_t count = 0;
  uint32_t magnitude = number < 0 ? uint32_t(-(int64_t)number) : uint32_t(number);
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) digits[count++] = '-';
  const int16_t width = count > run ? count : run;
  // Move the rest of the text (with its end mark and 0) to follow the wider field.
  int16_t tail = int16_t(first + run);
  int16_t tail_length = 0;
  while (tail + tail_length < engrave_text_size && engrave_text[tail + tail_length] != 0) ++tail_length;
  ++tail_length;  // the 0
  if (first + width + tail_length > engrave_text_size) return;  // cannot happen: the buffer holds the widest field
  std::memmove(engrave_text + first + width, engrave_text + tail, size_t(tail_length));
  for (int16_t i = 0; i < width; ++i) {
    const int16_t from_right = int16_t(width - 1 - i);
    engrave_text[first + i] = from_right < count ? label_of(uint8_t(digits[from_right])) : uint8_t(label_of_zero);
  }
}

// P1: the '#' run filled from #599 and #599 counted on; a text without '#'
// sets #599 from the comment's number instead and engraves nothing. 0, or
// the alarm number left in pending_stop_code.
int16_t apply_serial_number() {
  int16_t first = -1;
  int16_t run = 0;
  for (int16_t i = 1; i < engrave_text_size && engrave_text[i] != 0 && engrave_text[i] != end_label; ++i) {
    if (engrave_text[i] == label_of_hash) {
      if (first < 0) first = i;
      if (i == first + run) ++run;
    }
  }
  if (first >= 0) {
    int32_t number = 0;
    if (!read_serial_number(&number)) return pending_stop_code = ALARM_RANGE_ERROR;
    put_serial_digits(first, run, number);
    write_macro_variable(serial_variable, float(number + 1));
    return 0;
  }
  // The comment is the new serial number: an optional sign and digits.
  int16_t i = 1;
  while (engrave_text[i] == blank_label) ++i;
  bool negative = false;
  if (engrave_text[i] == '-' - 32 || engrave_text[i] == '+' - 32) negative = engrave_text[i++] == '-' - 32;
  double value = 0;
  int16_t digits = 0;
  for (; engrave_text[i] >= label_of_zero && engrave_text[i] <= label_of_zero + 9; ++i, ++digits)
    value = value * 10 + (engrave_text[i] - label_of_zero);
  // Sound form: a comment that is no number, or too big a number, is refused.
  if (digits == 0 || value > serial_limit) return pending_stop_code = ALARM_RANGE_ERROR;
  write_macro_variable(serial_variable, float(negative ? -value : value));
  engrave_text[0] = 0;
  return 0;
}

}  // namespace

int16_t run_engraving() {
  // 1. Without P the read-ahead stops after this block; the handler goes on
  // with P taken as 0 (the block's comment), never a P of an earlier block.
  const bool has_p = block_word_counts[letter_slot('P')] > 0;
  if (!has_p) pending_stop_code = ALARM_NO_P_CODE;
  const int32_t p = has_p ? block_word_values[letter_slot('P')] : 0;
  // 4. Any other P above 1 is refused at once.
  if (p < 0 || (p > 1 && (p < 32 || p > 126))) {
    post_alarm(ALARM_INVALID_P_CODE_IN_CALL);
    return 0;
  }
  // 2. The modes to restore at the end, the lead-in mark.
  std::memset(engrave_text, 0, sizeof engrave_text);
  engrave_text[0] = uint8_t(lead_in_label);
  engrave_index = 0;
  if (p >= 32) {
    // 3. One character.
    engrave_text[1] = p == 32 ? uint8_t(blank_label) : uint8_t(p - 32);
    engrave_text[2] = uint8_t(end_label);
  } else {
    // 5. The comment of the block.
    if (!read_engraving_comment()) return 0;
    // 6. The serial number.
    if (p == 1 && apply_serial_number() != 0) return 0;
  }
  save_scaling_rotation_modes(1);
  engrave_active = 1;
  // 7. Scaling and rotation codes for the engraving program, then the call.
  gcode_group_table[50] = GROUP_SCALING;
  gcode_group_table[51] = GROUP_SCALING;
  gcode_group_table[68] = GROUP_ROTATION;
  gcode_group_table[69] = GROUP_ROTATION;
  const int16_t result = call_macro_program(engraving_program_number, 47);
  if (result != 0) {
    // The call was refused (its alarm is pending): nothing is engraved.
    engrave_active = 0;
    save_scaling_rotation_modes(0);
  }
  return result;
}
