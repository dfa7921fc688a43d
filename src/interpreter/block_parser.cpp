// The block parser (CNC thread): walks the items of one stored block, fills
// the parsed-block record, sets the modal groups the block names, runs the
// block's macro statements and collects the arguments of a macro call; then
// checks the block as a whole. Returns the alarm it finds instead of posting
// it, so that the read-ahead can stop in program order.
#include "interpreter/block_parser.h"

#include <algorithm>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/block_parser_internal.h"
#include "interpreter/block_words.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/macro_variables.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "interpreter/read_ahead.h"
#include "interpreter/scaling_rotation.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/interpreter/lathe_parser.h"
#ifndef ZELK_MILL
#include "lathe/control/machine_functions.h"
#endif
#include "program/program_memory.h"
#include "transfer/remote_program.h"
#include "transfer/serial_transfer.h"
#include "pallet/pallet_changer.h"
#include "executive/controller_mailbox.h"

#ifndef ZELK_MILL
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/threading.h"
#include "lathe/interpreter/motion_group.h"
#endif

int32_t block_word_values[letter_slot_count];
int16_t block_word_counts[letter_slot_count];
int32_t block_axis_mask;
int16_t block_group_counts[modal_group_count];
uint8_t block_word_codes[letter_slot_count];
int32_t block_start_position;
int16_t block_program_index;
int16_t block_source_flags;
int16_t last_gcode_read;
float block_condition_value = 1.0f;
int32_t block_repeat_count = 1;
int16_t block_delete_pending;
int32_t do_positions[loop_record_count];
int32_t end_positions[loop_record_count];
int16_t loop_jump_mode;
int16_t loop_jump_label;
uint8_t macro_arg_counts[letter_slot_count];
uint8_t macro_arg_total;
int16_t p_word_decimal_flag;
int16_t spindle_words_suppressed;
int16_t block_parser_pending;
int16_t character_feed_flag;
int16_t feed_word_scale = 1;
uint8_t display_records[120][display_record_size];
uint8_t display_record_valid[120];
uint16_t display_record_length;
static int16_t display_clear_armed;  // one-shot: the first commit of a block keeps its display record

namespace {

constexpr int16_t L_SLOT = letter_slot('L'), F_SLOT = letter_slot('F'), M_SLOT = letter_slot('M');
constexpr int16_t N_SLOT = letter_slot('N'), P_SLOT = letter_slot('P'), T_SLOT = letter_slot('T');
constexpr uint8_t DC2 = 18, DC4 = 20;
constexpr int32_t t_subroutine_program = 9000;  // LATHE: O9000 takes the T words with T SUBROUTINE
constexpr int32_t t_subroutine_variable = 149;  // and finds the T value in #149               // POPEN and PCLOS codes of setting 70

// Tokens of '!' items the parser acts on.
constexpr uint8_t TOKEN_SLASH = 4, TOKEN_PCLOS = 19, TOKEN_POPEN = 20, TOKEN_INDIRECT = 22;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool device_source() { return (run_source_flags & source_from_device_mask) == source_from_device; }

// The letter of an item's code byte, and whether its value is a variable or expression.
struct item_letter {
  int16_t letter;
  bool variable;
};
item_letter decode_item_letter(uint8_t c) {
  // LATHE: the F and E words with five or six decimals are read as F (a
  // macro call's argument E keeps its letter, see read_item).
  if (is_lathe && long_value_letter(c) != 0) return {'F', false};
  if (c >= 193 && c <= 218) return {int16_t(c - 128), true};
  if (c == 222) return {'^', true};
  if (c == 224) return {'`', true};
  if (c == 128) return {'`', false};
  if (c == 155) return {'^', false};
  if (c > 96) {
    // Sound form: the integer ",R" codes 160 and 192 carry no letter bits; they are ",R", never '@'.
    if ((c & 0x1F) == 0) return {'`', false};
    return {int16_t((c & 0x1F) | 0x40), false};
  }
  return {c, false};
}
// The items of the macro statements (IF, WHILE, THEN, GOTO, DO, END) and the 0 that ends a program.
bool is_statement(uint8_t c) {
  return c == 0 || c == '?' || c == '&' || c == ':' || c == '.' || c == '\'' || c == '<' || c == ',';
}
bool is_word_letter(int16_t l) { return (l >= 'A' && l <= 'Z') || l == '^' || l == '`'; }

int32_t variable_number(const uint8_t* data, int32_t pos) { return data[pos + 1] | (data[pos + 2] << 8); }


bool is_decimal_class(int16_t item_class) { return item_class > 8; }
constexpr int32_t metric_decimal_limit = 8380000;  // largest metric-format decimal of a linear letter

// Local state of one parse_block call.
struct parse_state {
  int16_t conditional;     // 0 none, -1 a condition was read, 1 a GOTO was read
  bool condition_seen;
  bool if_or_while;
  bool then_seen;
  bool goto_seen;
  bool end_scan;
  int16_t item_count;
  int16_t assignments;
  int16_t loop_flags;      // bit 0 DO, bit 1 END
  bool macro_call;
  int16_t comp_mode_before;  // LATHE: group 7 as the block found it
  int32_t e_item_value;      // LATHE: the E word as stored, for E as a fine feed
  int16_t e_item_class;
  int32_t kept_f, kept_s, kept_t, kept_f_scale;  // LATHE: F, S, T and the F scale as the block found them
  int16_t kept_feed_word_scale;
};

// Reads the value of a variable item (or of the expression that follows it
// when its number is 0). 0 with *value, or an alarm number; *expression tells
// which it was.
int16_t read_item_variable(const uint8_t* data, int32_t* pos, float* value, bool* expression) {
  int32_t n = variable_number(data, *pos);
  if (validate_macro_variable(n) < 0) return ALARM_ILLEGAL_MACRO_VARIABLE;
  *expression = n == 0;
  *value = MACRO_VACANT;  // #751 without a waiting byte leaves the value as it was: no value
  if (n == 0) {
    int32_t at = *pos + 4;
    // ROUND inside the expression rounds to this letter's resolution.
    expr_address_flag = -1;
    expr_address_letter = data[*pos];
    int16_t r = evaluate_macro_expression(data, &at, value, block_condition_value, 3);
    expr_address_flag = 0;
    if (r) return r;
    *pos = at;
    return 0;
  }
  if (read_macro_variable(n, value) < 0) return ALARM_ILLEGAL_MACRO_VARIABLE;
  return 0;
}

// The block becomes M99 P label (a GOTO).
void make_goto(int32_t label) {
  block_word_values[M_SLOT] = 99;
  block_word_values[P_SLOT] = label;
  ++block_word_counts[M_SLOT];
  ++block_word_counts[P_SLOT];
}

// A G code: its group, the modal code, and a macro call's mode.
int16_t read_gcode(const uint8_t* data, int32_t* pos, uint8_t c, bool variable, parse_state& s) {
  int32_t code;
  if (variable) {
    float v;
    bool expression;
    if (int16_t r = read_item_variable(data, pos, &v, &expression)) return r;
    if (v == MACRO_VACANT) return 0;
    if (expression) {
      // Sound form: a code outside the group table is no G code (310), never an index past it.
      if (!(v > -1.0f && v < 256.0f)) return ALARM_INVALID_G_CODE;
      code = int32_t(v);
    } else if (scale_address_value_to_int(v, 'G', &code) < 0) {
      return ALARM_ILLEGAL_MACRO_ADDRESS;
    }
  } else {
    code = get_item_value(data + *pos, c);
  }
  int16_t group = code >= 0 && code <= 255 ? gcode_group_table[code] : int16_t(-1);
  if (code == 52 && group >= 0 && get_setting(SETTING_COORDINATE_SYSTEM) != 1) group = GROUP_NONMODAL;
  if (group < 0) return ALARM_INVALID_G_CODE;
  if (++block_group_counts[group] > 1) return ALARM_MULTIPLE_CODES;
  modal_codes[group] = int16_t(code);
#ifndef ZELK_MILL
  // Any other G code ends a chain of G32 threaded moves.
  if (code != 32) thread_chain_active = 0;
#endif
  if (modal_codes[GROUP_MOTION] >= 0 && modal_codes[GROUP_MOTION] <= 3) last_gcode_read = int16_t(code);
  if (group == GROUP_UNITS) {
    if (code == 20 && metric()) return ALARM_INCH_NOT_SELECTED;
    if (code == 21 && !metric()) return ALARM_METRIC_NOT_SELECTED;
  }
  if (is_lathe && code == 113 && s.comp_mode_before != 40) return ALARM_G112_ENDS_WITHOUT_CANCEL_COMP;
  if (record_display_group(group)) return ALARM_DISPLAY_QUEUE_RECORD_FULL;
  block_axis_mask |= gcode_present_bit;
  if (code == 65 || group == GROUP_MACRO_CALL || code == 47) {
    if (code != 47 && !(common_switch_1() & CS1_ENABLE_MACRO)) return ALARM_INVALID_G_CODE;
    s.macro_call = true;
    if (macro_arg_total > 0) return ALARM_PARAMETER_PRECEDES_G65;
    if (macro_local_level >= macro_local_levels - 1) return ALARM_MACRO_NESTING_TOO_DEEP;
    std::memset(macro_arg_counts, 0, sizeof macro_arg_counts);
    if (repeat_counts[call_stack_depth] <= 0) clear_local_level(int16_t(macro_local_level + 1));
  }
  return 0;
}

// An address letter, with a literal, variable or expression value.
int16_t read_letter(const uint8_t* data, int32_t* pos, uint8_t c, item_letter il, parse_state& s) {
  int16_t index = int16_t(il.letter - 'A');
  int16_t item_class = letter_class_table[c];
  block_word_codes[index] = c;
  int16_t local = s.macro_call ? macro_argument_numbers[index] : int16_t(255);
  const bool argument = local != 255;
  if (!argument) {
    ++block_word_counts[index];
  } else {
    ++macro_arg_counts[index];
    ++macro_arg_total;
    bool ijk = il.letter == 'I' || il.letter == 'J' || il.letter == 'K';
    if (!ijk && macro_arg_counts[index] > 1) return ALARM_MULTIPLE_CODES;
    if (ijk) {
      if (macro_arg_counts[index] > 10) return ALARM_TOO_MANY_IJK_IN_G65;
      local = int16_t(index + 3 * macro_arg_counts[index] - 7);
    }
  }
  if (il.variable) {
    float v;
    bool expression;
    if (int16_t r = read_item_variable(data, pos, &v, &expression)) return r;
    if (v == MACRO_VACANT) {  // a vacant value withdraws the word
      if (argument) {
        --macro_arg_counts[index];
        --macro_arg_total;
      } else {
        --block_word_counts[index];
      }
      return 0;
    }
    if (argument) {
      if (repeat_counts[call_stack_depth] <= 0) macro_local_vars[macro_local_level + 1][local] = v;
      return 0;
    }
    // LATHE: X, Y, U, Z and W hold tenths of their unit, as their literal values do.
    if (is_lathe && (il.letter == 'X' || il.letter == 'Y' || il.letter == 'U' || il.letter == 'Z' || il.letter == 'W'))
      v *= 10.0f;
    if (scale_address_value_to_int(v, c, &block_word_values[index]) < 0)
      return expression ? ALARM_ILLEGAL_MACRO_EXPRESSION : ALARM_ILLEGAL_MACRO_ADDRESS;
  } else {
    int32_t value = item_class == 2    ? data[*pos + 1]
                    : item_class == 50 ? get_item_value32(data, *pos + 1)
                                       : get_item_value24(data, *pos + 1);
    if (argument) return store_macro_argument(local, value, index, item_class);
    if (is_lathe && il.letter == 'E') s.e_item_value = value, s.e_item_class = item_class;
#ifndef ZELK_MILL
    if (il.letter == 'F') set_feed_word_scale(c);
#endif
    if (int16_t r = store_block_word(block_word_values, index, value, item_class, s.macro_call)) return r;
    if (is_lathe && il.letter == 'F') block_word_values[feed_scale_slot] = feed_word_scale;
  }
  if constexpr (is_lathe) {
    // The address limits are in the axis unit; a tenths value is checked at its tenth.
    if (is_tenths_letter(index)) {
      int32_t unit_value = block_word_values[index] / 10;
      if (clamp_address_value(&unit_value, c)) return ALARM_RANGE_ERROR;
      return 0;
    }
  }
  if (clamp_address_value(&block_word_values[index], c)) return ALARM_RANGE_ERROR;
  int32_t step = par<PAR_A_INDEXER_INCREMENT>();
  if (il.letter == 'A' && step > 0 && block_word_values[index] % step != 0) return ALARM_NON_INDEXER_POSITION;
  return 0;
}

// A '!' token outside an expression.
int16_t read_token(const uint8_t* data, int32_t* pos, parse_state& s) {
  uint8_t token = data[*pos + 1];
  switch (token) {
    case TOKEN_SLASH:  // block delete: the first reading marks it, the second obeys the switch
      if (block_delete_pending == 0) {
        block_delete_pending = -1;
        s.end_scan = true;
      } else {
        block_delete_pending = 0;
        if (block_delete_word) s.end_scan = true;
      }
      return 0;
    case TOKEN_INDIRECT: {  // an assignment to a computed variable number
      float v;
      return evaluate_macro_expression(data, pos, &v, block_condition_value, 0);
    }
    case dprnt_token:
      if (s.item_count != 1) return ALARM_ILLEGAL_DPRNT;
      // The statement is the whole block. Its refusal is the block's result,
      // so that the read-ahead keeps it as its stop code.
      s.end_scan = true;
      if (output_dprnt(data, *pos) < 0) return pending_stop_code;
      return 0;
    case TOKEN_POPEN:
    case TOKEN_PCLOS:
      if (get_setting(SETTING_DPRNT_OPEN_CLOS_DCODE) == 1 &&
          send_char_rs232(token == TOKEN_POPEN ? DC2 : DC4) != 0)
        return ALARM_RS232_ABORT_ON_DPRNT;
      return 0;
    default:
      return ALARM_UNKNOWN_CODE;
  }
}

// The statements of the macro language: IF, WHILE, the condition, THEN, GOTO, DO and END.
int16_t read_statement(const uint8_t* data, int32_t* pos, uint8_t c, parse_state& s) {
  switch (c) {
    case 0:
      return ALARM_PROGRAM_END;
    case '?':  // IF
    case '&':  // WH, WHILE
      if (s.if_or_while) return ALARM_MULTIPLE_CODES;
      s.if_or_while = true;
      return 0;
    case '[': {
      if (s.condition_seen) return ALARM_TOO_MANY_CONDITIONALS;
      s.condition_seen = true;
      float v;
      if (int16_t r = evaluate_macro_expression(data, pos, &v, block_condition_value, 1)) return r;
      if (v == MACRO_VACANT) return ALARM_MACRO_VARIABLE_UNDEFINED;
      block_condition_value = v;
      s.conditional = -1;
      return 0;
    }
    case ':':  // THEN
      if (s.then_seen) return ALARM_MULTIPLE_CODES;
      if (!s.condition_seen) return ALARM_CONDITIONAL_REQUIRED;
      s.then_seen = true;
      if (block_condition_value == 0.0f) s.end_scan = true;
      else s.conditional = 0;
      return 0;
    case '.':    // GOTO n
    case '\'': {  // GOTO with a variable or an expression
      if (s.then_seen) return ALARM_ILLEGAL_OPERATOR;
      s.conditional = 1;
      s.goto_seen = true;
      int32_t label;
      if (c == '.') {
        label = get_item_value24(data, *pos + 1);
      } else {
        float v;
        bool expression;
        if (read_item_variable(data, pos, &v, &expression)) return ALARM_ILLEGAL_MACRO_VARIABLE;
        if (v == MACRO_VACANT) return ALARM_ILLEGAL_GOTO;
        if (scale_address_value_to_int(v, 'P', &label) < 0)
          return expression ? ALARM_ILLEGAL_MACRO_EXPRESSION : ALARM_ILLEGAL_MACRO_ADDRESS;
      }
      if (block_condition_value == 0.0f) s.end_scan = true;
      else make_goto(label);
      return 0;
    }
    case '<': {  // DO n
      int16_t n = data[*pos + 1];
      int16_t i = int16_t(3 * call_stack_depth + n);
      if (n < 1 || n > 3) return ALARM_UNKNOWN_CODE;
      if (do_positions[i] != 0 && do_positions[i] != block_start_position) return ALARM_DO_OR_END_IN_USE;
      do_positions[i] = block_start_position;
      s.loop_flags |= 1;
      if (block_condition_value == 0.0f) {
        loop_jump_mode = 1;
        loop_jump_label = n;
      }
      s.end_scan = true;
      return 0;
    }
    case ',': {  // END n
      int16_t n = data[*pos + 1];
      int16_t i = int16_t(3 * call_stack_depth + n);
      if (n < 1 || n > 3) return ALARM_UNKNOWN_CODE;
      if (do_positions[i] == 0) return ALARM_END_WITH_NO_DO;
      s.loop_flags |= 2;
      end_positions[i] = device_source() ? tell_file_program()
                                         : block_start_position + data[block_start_position + 1];
      loop_jump_mode = -1;
      loop_jump_label = n;
      s.end_scan = true;
      return 0;
    }
    default:
      return ALARM_UNKNOWN_CODE;
  }
}

// One item; 0 or an alarm number.
int16_t read_item(const uint8_t* data, int32_t* pos, parse_state& s) {
  uint8_t c = data[*pos];
  item_letter il = decode_item_letter(c);
  if (is_lathe && s.macro_call && long_value_letter(c) == 'E') il.letter = 'E';
  if (is_word_letter(il.letter) && !s.macro_call) {
    // Axis swaps of the machine's wiring.
    if (common_switch_3() & CS3_SWAP_A_C) {
      if (il.letter == 'A') return ALARM_A_AXIS_DISABLED;
      if (il.letter == 'C') c = uint8_t(c - 2), il.letter = 'A';
    }
    if constexpr (is_mill) {
      if (common_switch_4() & CS4_MAP_4TH_AXIS) {
        if (il.letter == 'B') return ALARM_B_AXIS_DISABLED;
        if (il.letter == 'A' && get_pallet_at_machine() == 2) c = uint8_t(c + 1), il.letter = 'B';
      }
    }
  }
  if (il.letter == 'P' && is_decimal_class(letter_class_table[c])) p_word_decimal_flag = -1;
  if (il.letter == 'G') return read_gcode(data, pos, c, il.variable, s);
  if (is_word_letter(il.letter)) return read_letter(data, pos, c, il, s);
  if (letter_class_table[c] == 1 || is_statement(c)) return read_statement(data, pos, c, s);
  if (c > 64) return ALARM_UNKNOWN_CODE;
  switch (c) {
    case '(':
    case '@':
      return 0;
    case '=': {
      float v;
      ++s.assignments;
      return evaluate_macro_expression(data, pos, &v, block_condition_value, 0);
    }
    case '!':
      return read_token(data, pos, s);
    default:
      return ALARM_UNKNOWN_CODE;
  }
}

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }

// The opening both block checks share: at most one assignment; a DO or END
// line carries no word but its N and no G code (then the check ends there,
// *loop_line true, its repeat count set); a write to #3000 or #3006 stops
// the program here through an M00; an arc direction read last becomes the
// motion code.
int16_t check_block_opening(const parse_state& s, bool* loop_line) {
  *loop_line = false;
  if (s.assignments > 1) return ALARM_NOT_EXPECTED_OR_THEN_REQUIRED;
  if (s.loop_flags) {
    for (int16_t i = 0; i < letter_slot_count; ++i)
      if (block_word_counts[i] > 0 && i != N_SLOT) return ALARM_COMMAND_ON_DO_END_LINE;
    if (block_axis_mask & gcode_present_bit) return ALARM_COMMAND_ON_DO_END_LINE;
    set_block_repeat_count();
    *loop_line = true;
    return 0;
  }
  if (pending_macro_alarm) ++block_word_counts[M_SLOT], block_word_values[M_SLOT] = 0;
  if (pending_macro_stop) ++block_word_counts[M_SLOT], block_word_values[M_SLOT] = 0;
  if (last_gcode_read == 2 || last_gcode_read == 3) modal_codes[GROUP_MOTION] = last_gcode_read;
  return 0;
}

// The step both block checks share after the opening: the display record
// takes the non-modal group when the block gave none; a motion code and a
// canned cycle in one block are refused; a motion code or G80 cancels the
// cycle in force, and so does a tool change (M06, M16), which is refused
// inside a cycle the block gives. *cycle_given: the block names a cycle
// other than G80. 0 or an alarm number.
int16_t check_cycle_and_tool_change(bool* cycle_given) {
  if (block_group_counts[GROUP_NONMODAL] == 0 && record_display_group(GROUP_NONMODAL))
    return ALARM_DISPLAY_QUEUE_RECORD_FULL;
  const bool motion = block_group_counts[GROUP_MOTION] > 0;
  const bool cycle_code = block_group_counts[GROUP_CANNED_CYCLE] > 0;
  *cycle_given = cycle_code && modal_codes[GROUP_CANNED_CYCLE] != 80;
  if (motion && *cycle_given) return ALARM_MULTIPLE_CODES;
  if ((cycle_code && !*cycle_given) || motion) cancel_canned_cycle();
  const bool tool_change = has('M') && (block_word_values[M_SLOT] == 6 || block_word_values[M_SLOT] == 16);
  if (tool_change) {
    if (*cycle_given) return ALARM_TOOL_CHANGE_IN_CANNED_CYCLE;
    cancel_canned_cycle();
  }
  return 0;
}

// Each letter the block gives once joins the block's word mask and the
// display record; a letter given twice is refused. 0 or an alarm number.
int16_t record_block_words() {
  for (int16_t i = 0; i < letter_slot_count; ++i) {
    if (block_word_counts[i] <= 0) continue;
    if (block_word_counts[i] > 1) return ALARM_MULTIPLE_CODES;
    block_axis_mask |= int32_t(uint32_t(1) << i);
    if (record_display_word(i)) return ALARM_DISPLAY_QUEUE_RECORD_FULL;
  }
  return 0;
}

// The LATHE's block checks call the lathe parser, which only the LATHE links.
#ifndef ZELK_MILL
// LATHE: true while the P-Q blocks of G71, G72 or G73 run as the cycle's
// profile pass; their F, S and T words are the cycle's, not their own.
bool profile_pass_drops_words() { return profile_pass_code != 0 && profile_pass_code != 70 && profile_pass_code != -70; }

// LATHE: the F, S and T words of a profile block under G71-G73 are dropped; 0, or 339 for two of one.
// A dropped word also leaves its value as it was: the moves of the pass take
// the F that the cycle block (or the program before it) gave.
int16_t drop_profile_pass_words(const parse_state& s) {
  if (!profile_pass_drops_words()) return 0;
  for (const int16_t slot : {F_SLOT, letter_slot('S'), T_SLOT}) {
    if (block_word_counts[slot] > 1) return ALARM_MULTIPLE_CODES;
    block_word_counts[slot] = 0;
  }
  block_word_values[F_SLOT] = s.kept_f;
  block_word_values[letter_slot('S')] = s.kept_s;
  block_word_values[T_SLOT] = s.kept_t;
  block_word_values[feed_scale_slot] = s.kept_f_scale;
  feed_word_scale = s.kept_feed_word_scale;
  return 0;
}

// LATHE: E as the fine feed of a block without F, then the feed check; 0 or an alarm number.
int16_t check_lathe_feed(parse_state& s) {
  if (int16_t r = drop_profile_pass_words(s)) return r;
  if (has('E') && !has('F') && !s.macro_call && modal_codes[GROUP_NONMODAL] != 187 && !profile_pass_drops_words()) {
    set_feed_word_scale('F');
    ++block_word_counts[F_SLOT];
    if (int16_t r = store_block_word(block_word_values, F_SLOT, s.e_item_value, s.e_item_class, 0)) return r;
    block_word_values[feed_scale_slot] = feed_word_scale;
  }
  if (has('F') && modal_codes[GROUP_NONMODAL] != 5) {
    const int16_t r = check_feed_rate(0, block_word_values[F_SLOT], block_word_values[letter_slot('S')]);
    if (r < 0) return int16_t(-r);
  }
  return 0;
}

// LATHE: the T word calls O9000 with T SUBROUTINE, else it names a tool; 0 or an alarm number.
int16_t check_lathe_t_word() {
  if (!has('T')) return 0;
  const int32_t t = block_word_values[T_SLOT];
  const bool in_o9000 = block_program_index >= 0 && block_program_index < directory_entries &&
                        program_numbers[block_program_index] == t_subroutine_program;
  const bool calls_m98 = has('M') && block_word_values[M_SLOT] == 98;
  if ((common_switch_2() & LCS2_T_SUBROUTINE) && !calls_m98 && !in_o9000) {
    --block_word_counts[T_SLOT];
    ++block_word_counts[M_SLOT];
    ++block_word_counts[P_SLOT];
    block_word_values[M_SLOT] = 98;
    block_word_values[P_SLOT] = t_subroutine_program;
    write_macro_variable(t_subroutine_variable, float(t));
    return 0;
  }
  return parse_t_word(t);
}

// The LATHE block as a whole, once its items are read; 0 or an alarm number.
int16_t check_whole_lathe_block(parse_state& s) {
  if (!s.loop_flags) {
    if (int16_t r = check_lathe_feed(s)) return r;
  }
  bool loop_line = false;
  if (int16_t r = check_block_opening(s, &loop_line)) return r;
  if (loop_line) return 0;
  if (modal_codes[GROUP_NONMODAL] == 28) {
    modal_codes[GROUP_LENGTH_COMP] = 49;
    if (has('V') && get_setting(SETTING_AUX_AXIS_NUMBER) == 0) return ALARM_AUX_AXIS_DISABLED;
  }
  bool cycle_given = false;
  if (int16_t r = check_cycle_and_tool_change(&cycle_given)) return r;
  // M17 and M18 also set the turret's direction.
  if (has('M') && (block_word_values[M_SLOT] == 17 || block_word_values[M_SLOT] == 18))
    turret_direction_mode = int16_t(block_word_values[M_SLOT]);
  if (block_word_counts[letter_slot('V')] > 1) return ALARM_MULTIPLE_AUX_AXIS;
  if (has('^') && has('`')) return ALARM_MULTIPLE_CODES;
  // The word checks, scaling and rotation of the move builders (arc by
  // radius, the cycle's Z mode, H against the tool).
  if (!s.macro_call && check_block_words() < 0) return ALARM_H_AND_T_NOT_MATCHED;
  if (int16_t r = scale_and_rotate_block()) return r;
  if (s.condition_seen && s.assignments == 0) {
    if (!s.goto_seen && !s.then_seen) return ALARM_CONDITIONAL_WITHOUT_THEN;
    if (block_condition_value == 0.0f) block_word_counts[M_SLOT] = 0;
  }
  if (!s.macro_call) {
    if (int16_t r = check_lathe_t_word()) return r;
  }
  if (int16_t r = record_block_words()) return r;
  end_display_record();
  set_block_repeat_count();
  // An empty block ends a chain of G32 threaded moves unless G32 stays in force.
  if (block_axis_mask == 0 && modal_codes[GROUP_MOTION] != 32) thread_chain_active = 0;
  return 0;
}
#endif

// The block as a whole, once its items are read; 0 or an alarm number.
int16_t check_whole_block(parse_state& s) {
#ifndef ZELK_MILL
  return check_whole_lathe_block(s);
#else
  bool loop_line = false;
  if (int16_t r = check_block_opening(s, &loop_line)) return r;
  if (loop_line) return 0;
  if (modal_codes[GROUP_NONMODAL] == 28) modal_codes[GROUP_LENGTH_COMP] = 49;
  bool cycle_given = false;
  if (int16_t r = check_cycle_and_tool_change(&cycle_given)) return r;
  if (!s.macro_call && check_block_words() < 0) return ALARM_H_AND_T_NOT_MATCHED;
  if (has('B') + has('C') + has('U') + has('V') + has('W') > 1) return ALARM_MULTIPLE_AUX_AXIS;
  if (has('^') && has('`')) return ALARM_MULTIPLE_CODES;
  if (int16_t r = scale_and_rotate_block()) return r;
  if (s.condition_seen && s.assignments == 0) {
    if (!s.goto_seen && !s.then_seen) return ALARM_CONDITIONAL_WITHOUT_THEN;
    if (block_condition_value == 0.0f) block_word_counts[M_SLOT] = 0;
  }
  if (int16_t r = record_block_words()) return r;
  if (modal_codes[GROUP_FEED_MODE] == 93 && !s.macro_call) {
    int16_t g = modal_codes[GROUP_NONMODAL];
    if (cycle_given) return ALARM_MOTION_IN_G93;
    if (g == 12 || g == 13 || g == 70 || g == 71 || g == 72 || g == 150) return ALARM_MOTION_IN_G93;
    bool main_axes = has('X') || has('Y') || has('Z') || has('A') || has('B');
    bool aux_axes = has('C') || has('U') || has('V') || has('W');
    if (has('F') && main_axes && aux_axes) return ALARM_AUX_AXIS_IN_G93;
  }
  end_display_record();
  set_block_repeat_count();
  return 0;
#endif
}

}  // namespace

namespace {

int16_t parse_block_items(int32_t offset, const uint8_t* data) {
  // 1. Where the block lies.
  if (device_source()) {
    block_start_position = device_block_position;
    block_program_index = current_file_program;
  } else {
    block_start_position = offset;
    block_program_index = current_program;
  }
  block_source_flags = run_source_flags;
  // The restart scan's flag stays set past the restart block until the executor reaches it.
  // 2-3. The per-block reset and the statement state.
  parse_state s{};
  s.comp_mode_before = modal_codes[GROUP_CUTTER_COMP];
  if constexpr (is_lathe) {
    s.kept_f = block_word_values[F_SLOT];
    s.kept_s = block_word_values[letter_slot('S')];
    s.kept_t = block_word_values[T_SLOT];
    s.kept_f_scale = block_word_values[feed_scale_slot];
    s.kept_feed_word_scale = feed_word_scale;
  }
  begin_block_parse();
  block_condition_value = 1.0f;
  loop_jump_mode = 0;
  // 4. The items.
  int32_t pos = offset;
  while (!s.end_scan && data[pos] != ';') {
    if (pos & 1) post_alarm(ALARM_PROG_DATA_BEGINS_ODD);
    if (int16_t r = read_item(data, &pos, s)) return r;
    if (s.end_scan) break;
    pos = next_item(data, pos);
    if (pos < 0) return ALARM_UNKNOWN_CODE;
    if (data[pos] == 0) return ALARM_PROGRAM_END;
    ++s.item_count;
  }
  // DO n and END n end the scan; a word after them is refused as one before them is.
  if (s.loop_flags) {
    for (int32_t p = next_item(data, pos); p >= 0 && data[p] != ';' && data[p] != 0; p = next_item(data, p)) {
      const int16_t letter = decode_item_letter(data[p]).letter;
      if (is_word_letter(letter) && letter != 'N') return ALARM_COMMAND_ON_DO_END_LINE;
    }
  }
  // 5. The block as a whole.
  return check_whole_block(s);
}

}  // namespace

int16_t parse_block(int32_t offset, const uint8_t* data) {
  const int16_t result = parse_block_items(offset, data);
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    // A move of the motion group goes to the LATHE move builders, a
    // non-modal code the LATHE dispatcher takes to its handler and a LATHE
    // drilling cycle to its steps, with the words in tenths. Every other
    // block (the P-Q cycles G70-G73 among them) runs handlers that take X, Y,
    // Z, U, W, ",C" and ",R" in the axis unit: its words are handed over so
    // (the values a block lacks were handed over so when their block was
    // parsed).
    block_words_in_tenths =
        int16_t(result == 0 && (lathe_builders_take_block() || lathe_dispatcher_takes_block() ||
                                  lathe_drilling_takes_block()) ? 1 : 0);
    if (!block_words_in_tenths)
      for (int16_t i = 0; i < letter_slot_count; ++i)
        if (is_tenths_letter(i) && block_word_counts[i] > 0) block_word_values[i] /= 10;
  }
#endif
  return result;
}

int16_t parse_next_block() {
  const bool device = device_source();
  if (device && block_delete_pending == 0 && repeat_counts[call_stack_depth] == 0) {
    int16_t r = read_next_file_block();
    if (r == -1) {
      pending_stop_code = STOP_DEVICE_READ;
      return 0;
    }
    if (r == -3) {
      pending_stop_code = STOP_PROGRAM_END;
      return 0;
    }
    if (r < 0) return -1;
  }
  pending_stop_code = device ? parse_block(0, file_block_buffer) : parse_block(run_position, program_memory);
  return 0;
}

void set_block_repeat_count() {
  // The L of G10 (and of the LATHE's G77) is no repeat count.
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (block_group_counts[GROUP_NONMODAL] > 0 && (g == 10 || (is_lathe && g == 77))) block_repeat_count = 1;
  else block_repeat_count = block_word_values[L_SLOT];
}

void mark_pallet_jump_code() {
  if (has('M') && block_word_values[M_SLOT] == 46) modal_codes[GROUP_NONMODAL] = 301;
}

void clear_loop_positions(int16_t depth) {
  for (int16_t n = 1; n <= 3; ++n) {
    do_positions[3 * depth + n] = 0;
    end_positions[3 * depth + n] = 0;
  }
}

void clear_gcode_error_record() { std::memset(gcode_error_record, 0, sizeof gcode_error_record); }

// --- display records ---

uint8_t* display_record_for_entry() {
  const int16_t w = motion_queue_write_index.load();
  if (display_record_length == 0) display_record_valid[w] = 255;
  return display_records[w];
}

int16_t record_display_group(int16_t group) {
  if (display_record_length > display_record_size - 2) return ALARM_DISPLAY_QUEUE_RECORD_FULL;
  uint8_t* r = display_record_for_entry();
  r[display_record_length++] = uint8_t(group + 1);
  r[display_record_length++] = uint8_t(modal_codes[group]);
  return 0;
}

void end_display_record() {
  if (display_record_length >= 1 && display_record_length < display_record_size)
    display_records[motion_queue_write_index.load()][display_record_length] = 0;
}

void clear_display_record() {
  display_record_valid[motion_queue_write_index.load()] = 0;
  display_record_length = 0;
  display_clear_armed = -1;
}

void release_display_record() {
  if (display_clear_armed) display_clear_armed = 0;
  else display_record_valid[motion_queue_write_index.load()] = 0;
}

int16_t read_display_entry(int16_t slot, int16_t pos, display_entry* entry) {
  if (slot < 0 || slot >= motion_queue_size || display_record_valid[slot] != 255) return -1;
  if (pos < 0 || pos >= display_record_size) return -1;
  const uint8_t* r = display_records[slot];
  const uint8_t b = r[pos];
  if (b == 0) return -1;
  if (b >= 21) {  // a word entry: letter index + 21 and the value (LATHE: an F with its int16 scale after it)
    const int16_t size = is_lathe && b - 21 == F_SLOT ? 7 : 5;
    if (pos + size > display_record_size) return -1;
    entry->group = -1;
    entry->letter = int16_t(b - 21);
    std::memcpy(&entry->value, r + pos + 1, 4);
    return int16_t(pos + size);
  }
  if (pos + 2 > display_record_size) return -1;
  entry->group = int16_t(b - 1);
  entry->letter = -1;
  entry->value = r[pos + 1];
  return int16_t(pos + 2);
}

void begin_block_parse() {
  const int16_t w = motion_queue_write_index.load();
  motion_queue[w].flags = BLOCK_BEGIN;
  if constexpr (is_mill) {
    if (get_setting(SETTING_G91_NON_MODAL)) modal_codes[GROUP_DISTANCE] = 90;
  }
  modal_codes[GROUP_NONMODAL] = -1;
  modal_codes[GROUP_MACRO_CALL] = -1;
  block_word_values[L_SLOT] = 1;
  if constexpr (is_mill) {
    if (modal_codes[GROUP_FEED_MODE] == 93) block_word_values[F_SLOT] = 0;
  }
  std::memset(block_word_counts, 0, sizeof block_word_counts);
  block_axis_mask = 0;
  std::memset(block_group_counts, 0, sizeof block_group_counts);
  if constexpr (is_mill) remember_block_words();
  p_word_decimal_flag = 0;
  spindle_words_suppressed = 0;
  clear_display_record();
  macro_arg_total = 0;
  motion_queue[w].marks = int16_t(motion_queue[w].marks | run_mode_marks);
}

int16_t store_block_word(int32_t* values, int16_t letter_index, int32_t value, int16_t item_class,
                         int16_t macro_mode) {
  // 1. A letter the store does not know.
  if (letter_index < 0 || letter_index >= letter_slot_count) return ALARM_UNKNOWN_CODE;
  const uint8_t kind = address_letter_kinds[letter_index];
  if (kind == 0) return ALARM_UNKNOWN_CODE;
  // 2. A non-argument letter of a macro call keeps its raw value.
  if (macro_mode) {
    if (macro_arg_kind_table[letter_index] != 0 || is_decimal_class(item_class)) return ALARM_ILLEGAL_G65_PARAMETER;
    values[letter_index] = value;
    return 0;
  }
  // 3. LATHE: an axis letter needs its axis.
  if constexpr (is_lathe) {
    if (int16_t r = check_letter_axis(letter_index)) return r;
  }
  // 4. By the letter's kind.
  int64_t v = value;
  switch (kind) {
    case 2:  // integers only (MILL D G H M T); the LATHE's G and M take the one-byte form only
      if (is_decimal_class(item_class)) return ALARM_INVALID_ADDRESS_FORMAT;
      if (item_class != 2 && (is_lathe || item_class != 8)) return ALARM_RANGE_ERROR;
      break;
    case 8:  // L N O S (LATHE also T)
      if (is_decimal_class(item_class) && letter_index != N_SLOT) return ALARM_INVALID_ADDRESS_FORMAT;
      if (v >= 100000000) return ALARM_RANGE_ERROR;
      break;
    case 16:  // MILL A B C, LATHE A C H
    case 24:  // P
      if (item_class == 32) return ALARM_INVALID_ADDRESS_FORMAT;
      break;
    case 48:
      if (item_class == 16 && v > metric_decimal_limit) return ALARM_RANGE_ERROR;
      if (letter_index == F_SLOT && item_class <= 8) {
        static constexpr int32_t integer_f_scale[5] = {1, 10000, 1000, 100, 10};
        const int32_t k = get_setting(SETTING_SCALE_INTEGER_F);
        v *= integer_f_scale[k >= 1 && k <= 4 ? k : 0];
        if (metric()) v /= 10;
        // Sound form: a scaled F that does not fit the word is refused, never wrapped.
        if (v > INT32_MAX || v < INT32_MIN) return ALARM_RANGE_ERROR;
      }
      break;
    default:
      return ALARM_UNKNOWN_CODE;
  }
  // 5-6. The axis unit and the store, each configuration its own way.
  return store_word_value(values, letter_index, kind, item_class, v);
}

int16_t store_macro_argument(int16_t local_number, int32_t value, int16_t letter_index, int16_t item_class) {
  if (repeat_counts[call_stack_depth] > 0) return 0;  // a repeated call keeps its first arguments
  if (letter_index < 0 || letter_index >= letter_slot_count) return ALARM_ILLEGAL_G65_PARAMETER;
  const uint8_t kind = macro_arg_kind_table[letter_index];
  if (kind == 0) return ALARM_ILLEGAL_G65_PARAMETER;
  float f = 0;
  if (int16_t r = macro_argument_value(value, letter_index, kind, item_class, &f)) return r;
  macro_local_vars[macro_local_level + 1][local_number] = f;
  return 0;
}

void reset_block_parser_words() {
  std::memset(block_word_values, 0, sizeof block_word_values);
  std::memset(block_word_counts, 0, sizeof block_word_counts);
  block_axis_mask = 0;
  std::memset(block_group_counts, 0, sizeof block_group_counts);
  std::memset(block_word_codes, 0, sizeof block_word_codes);
  block_start_position = 0;
  block_program_index = 0;
  block_source_flags = 0;
  last_gcode_read = 0;
  block_condition_value = 1.0f;
  block_repeat_count = 1;
  block_delete_pending = 0;
  std::memset(do_positions, 0, sizeof do_positions);
  std::memset(end_positions, 0, sizeof end_positions);
  loop_jump_mode = 0;
  loop_jump_label = 0;
  std::memset(macro_arg_counts, 0, sizeof macro_arg_counts);
  macro_arg_total = 0;
  p_word_decimal_flag = 0;
  spindle_words_suppressed = 0;
  block_parser_pending = 0;
  character_feed_flag = 0;
  feed_word_scale = 1;
  std::memset(display_records, 0, sizeof display_records);
  std::memset(display_record_valid, 0, sizeof display_record_valid);
  display_record_length = 0;
  display_clear_armed = 0;
}

int32_t metric_display_value(int32_t value) {
  const int64_t scaled = int64_t(value) * 10;
  return int32_t(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}
