// The LATHE code help: the block check by the LATHE parser's token rules and
// the word meanings of the turning cycles (CNC thread).
#include "lathe/interpreter/code_help.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "program/code_help.h"
#include "program/editor_search.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"

int16_t help_leading_gcode = -1;
int16_t help_leading_priority;

namespace {

constexpr int16_t g52_code = 52;
constexpr int16_t no_code = -1;
constexpr int16_t help_table_size = 35;  // help numbers 0..34
bool in_argument_mode;

// The letter of an item's code byte as the LATHE parser reads it, and whether
// its value is a macro variable or expression: the long F and E codes are F
// (E as a macro call's argument), the letter codes above 'a' in any of their
// stored forms, ',C' and ',R' as '^' and '`'.
struct help_letter {
  int16_t letter;
  bool variable;
};
help_letter decode_lathe_item(uint8_t c) {
  if (const int16_t l = long_value_letter(c)) return {in_argument_mode ? l : int16_t('F'), false};
  if (c >= 0xC1 && c <= 0xDA) return {int16_t(c - 0x80), true};
  if (c == 0xDE) return {'^', true};
  if (c == 0xE0) return {'`', true};
  if (c == 0x80) return {'`', false};
  if (c == 0x9B) return {'^', false};
  if (c > 0x60) {
    if ((c & 0x1F) == 0) return {'`', false};
    return {int16_t((c & 0x1F) | 0x40), false};
  }
  return {c, false};
}

bool is_letter(int16_t l) { return l >= 'A' && l <= 'Z'; }

// The block's feed in the plain F's unit (the walk divides a long F by its scale).
int32_t block_feed() { return help_values['F' - 'A']; }

// A G code of the block: its group, the unit checks, the macro call and the leading code.
void help_g_word(const uint8_t* data, int32_t pos, bool variable) {
  if (variable) return;  // its value is known only when the block runs
  const int16_t g = int16_t(get_item_value(data + pos, data[pos]));
  int16_t group = g >= 0 && g <= 255 ? gcode_group_table[g] : int16_t(-1);
  if (group < 0) {
    add_help_alarm(ALARM_INVALID_G_CODE);
    return;
  }
  if (g == g52_code && get_setting(SETTING_COORDINATE_SYSTEM) != 1) group = GROUP_NONMODAL;
  if (++help_group_counts[group] > 1) add_help_alarm(ALARM_MULTIPLE_CODES);
  help_group_codes[group] = uint8_t(g);
  if (group == GROUP_UNITS) {
    const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
    if (g == 20 && metric) add_help_alarm(ALARM_INCH_NOT_SELECTED);
    if (g == 21 && !metric) add_help_alarm(ALARM_METRIC_NOT_SELECTED);
  }
  if (g == 65 || g == 47 || group == GROUP_MACRO_CALL) {
    if (help_argument_total > 0) add_help_alarm(ALARM_PARAMETER_PRECEDES_G65);
    in_argument_mode = true;
    for (auto& c : help_argument_counts) c = 0;
  }
  // The code that decides the word meanings: a non-modal code before a
  // threading or single-pass cycle; G52 only where it is a non-modal code.
  int16_t priority = 0;
  if (group == GROUP_NONMODAL) priority = 2;
  else if (group == GROUP_MOTION && (g == 32 || g == 90 || g == 92 || g == 94)) priority = 1;
  if (priority > help_leading_priority) {
    help_leading_priority = priority;
    help_leading_gcode = g;
  }
}

// An address letter: its count or argument count, its macro reference, its value.
void help_letter_word(const uint8_t* data, int32_t pos, help_letter hl) {
  const bool ijk = hl.letter == 'I' || hl.letter == 'J' || hl.letter == 'K';
  const int16_t index = is_letter(hl.letter) ? int16_t(hl.letter - 'A') : int16_t(-1);
  const bool argument = in_argument_mode && index >= 0 && macro_argument_numbers[index] != 255;
  int16_t* count = nullptr;
  if (argument) {
    ++help_argument_total;
    count = &help_argument_counts[index];
    ++*count;
    if (ijk && *count > 10) add_help_alarm(ALARM_TOO_MANY_IJK_IN_G65);
    else if (!ijk && *count > 1) add_help_alarm(ALARM_MULTIPLE_CODES);
  } else if (index >= 0) {
    count = &help_letter_counts[index];
    ++*count;
  }
  if (hl.variable) {
    const int32_t number = data[pos + 1] | (data[pos + 2] << 8);
    if (number == 0) return;  // an expression: evaluated when the block runs
    float v = 0;
    if (validate_macro_variable(number) < 0 || read_macro_variable(number, &v) < 0) {
      add_help_alarm(ALARM_ILLEGAL_MACRO_VARIABLE);
      return;
    }
    if (v == MACRO_VACANT && count) --*count;  // a vacant value takes the word out
    return;
  }
  if (index < 0 || argument) return;
  const int32_t value = get_item_value(data + pos, data[pos]);
  if (hl.letter == 'F') {
    // Five decimals are ten times, six a hundred times the plain F's unit.
    const int16_t decimals = long_value_decimals(data[pos]);
    help_values[index] = decimals == 5 ? value / 10 : decimals == 6 ? value / 100 : value;
  } else {
    help_values[index] = value;
  }
}

// The canned cycle and motion code that decide a word outside a cycle block:
// the block's own, else the ones in force.
int16_t code_of_group(int16_t group) {
  return help_group_codes[group] != 255 ? int16_t(help_group_codes[group]) : modal_codes[group];
}

bool one_of(int16_t c, std::initializer_list<int16_t> codes) {
  for (int16_t k : codes)
    if (c == k) return true;
  return false;
}

}  // namespace

void clear_help_lists() {
  clear_block_check_lists();
  for (auto& v : help_values) v = 0;
  for (auto& e : help_errors) e = 0;
  help_leading_gcode = no_code;
  help_leading_priority = 0;
  in_argument_mode = false;
}

void add_help_alarm(int16_t alarm) {
  if (alarm == 0 || help_error_count >= 10) return;
  if (alarm < 0) alarm = int16_t(-alarm);
  if (alarm < 100) alarm = int16_t(alarm + 300);
  if (alarm == ALARM_NO_FEED_RATE || alarm == ALARM_EXCEEDED_MAX_FEEDRATE) {
    const int32_t feed = block_feed();
    const int64_t limit = int64_t(par<PAR_MAX_FEED>()) * (get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000);
    if (feed > 0 && feed <= limit) return;
    alarm = feed > 0 ? ALARM_EXCEEDED_MAX_FEEDRATE : ALARM_NO_FEED_RATE;
  }
  for (int16_t k = 0; k < help_error_count; ++k)
    if (help_errors[k] == alarm) return;
  help_errors[help_error_count++] = alarm;
}

void check_block_for_help(int32_t pos) {
  clear_help_lists();
  const uint8_t* data = program_memory;
  for (int16_t guard = 0; guard < block_length_limit; ++guard) {
    const uint8_t c = data[pos];
    if (c == 0 || c == ';') break;
    const help_letter hl = decode_lathe_item(c);
    if (hl.letter == 'G') {
      help_g_word(data, pos, hl.variable);
    } else if (is_letter(hl.letter) || hl.letter == '^' || hl.letter == '`') {
      help_letter_word(data, pos, hl);
    } else if (hl.letter >= 'A' && hl.letter != '[' && hl.letter != ']') {
      // Every item below 'A' is a statement, comment or expression item.
      add_help_alarm(ALARM_UNKNOWN_CODE);
    }
    const int32_t next = next_item(data, pos);
    if (next < 0) {
      add_help_alarm(ALARM_UNKNOWN_CODE);
      break;
    }
    if (next <= pos) break;
    pos = next;
  }
  for (int16_t k = 0; k < 26; ++k)
    if (help_letter_counts[k] > 1) {
      add_help_alarm(ALARM_MULTIPLE_CODES);
      break;
    }
  // A block with a feed word has its feed checked.
  if (help_letter_counts['F' - 'A'] > 0) add_help_alarm(ALARM_NO_FEED_RATE);
}

int16_t help_word_number(char letter) {
  const int16_t c = help_leading_gcode;
  // Without a leading code (or with G09 or G53) the modal cycle and motion code decide.
  const bool no_cycle = c == no_code || c == 9 || c == 53;
  const int16_t cycle = code_of_group(GROUP_CANNED_CYCLE);
  const int16_t motion = code_of_group(GROUP_MOTION);
  const bool g71_72 = one_of(c, {71, 72}), g74_75 = one_of(c, {74, 75});
  const bool single_pass = one_of(c, {74, 75, 76, 90, 92, 94});
  switch (letter) {
    case ';':
      return 0;
    case 'D':
      if (g71_72) return 20;
      if (c == 73) return 21;
      if (g74_75) return 22;
      if (c == 76) return 12;
      return -1;
    case 'I':
      if (g71_72) return 2;
      if (c == 73) return 8;
      if (g74_75) return 17;
      if (c == 76) return 4;
      if (no_cycle && cycle == 80 && one_of(motion, {90, 92})) return 6;
      if (no_cycle && cycle == 83) return 12;
      return -1;
    case 'K':
      if (g71_72) return 3;
      if (c == 73) return 9;
      if (g74_75) return 18;
      if (c == 76) return 5;
      if (no_cycle && cycle == 80 && motion == 94) return 7;
      if (no_cycle && cycle == 83) return 14;
      return -1;
    case 'P':
      if (one_of(c, {70, 71, 72, 73})) return 10;
      if (c == 76) return 16;
      if (c == 103) return 19;
      if (no_cycle && cycle == 83) return 15;
      return -1;
    case 'Q':
      if (one_of(c, {70, 71, 72, 73})) return 11;
      if (no_cycle && cycle == 83) return 15;
      return -1;
    case 'R':
      return one_of(motion, {2, 3}) ? 1 : -1;
    case 'S':
      return c == 50 ? 33 : -1;
    case 'T':
      return c == 50 && get_setting(SETTING_COORDINATE_SYSTEM) == 1 ? 34 : -1;
    case 'U':
      if (c == 50) return 29;
      if (g71_72) return 23;
      if (c == 73) return 2;
      return single_pass ? 25 : -1;
    case 'W':
      if (c == 50) return 30;
      if (g71_72) return 24;
      if (c == 73) return 3;
      return single_pass ? 26 : -1;
    case 'X':
      if (c == 50) return 31;
      return single_pass ? 27 : -1;
    case 'Z':
      if (c == 50) return 32;
      return single_pass ? 28 : -1;
    default:
      return -1;
  }
}

int16_t help_word_text() {
  const int16_t n = help_word_number(replace_text[0]);
  if (n < 0 || n >= help_table_size) return 0;
  show_help_line(help_description_row, get_address_name_text(n));
  return -1;
}

void reset_lathe_code_help_words() {
  help_leading_gcode = no_code;
  help_leading_priority = 0;
  in_argument_mode = false;
}
