// The quick code's output: the selected template's G-code section turned
// into program blocks at the edit position. A header of comments records the
// template and the values; each G-code line then has its variables replaced
// by their values, bracketed arithmetic worked out and the COMMENT keywords
// turned into parentheses, and goes to the editor as a typed line inserted
// with INSERT. Runs on the CNC thread.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "executive/input_line.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

bool metric_units() { return get_setting(SETTING_DIMENSIONING) == 1; }

// Work lines hold a whole line: the template's 255 characters grown by
// substitution up to the 511 of the substituted line.
constexpr int32_t work_line_size = 512;

// Copies text into out (room bytes with the 0); false when it does not fit.
bool copy_fitting(char* out, int32_t room, const char* text) {
  const size_t n = std::strlen(text);
  if (int32_t(n) >= room) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

// --- the expression evaluator ---

const char* expression_cursor;
char expression_token[64];
int32_t expression_token_kind;

void next_expression_token() {
  while (*expression_cursor == ' ') ++expression_cursor;
  expression_token[0] = 0;
  expression_token_kind = 0;
  const char c = *expression_cursor;
  if (c == 0) return;
  if (std::strchr("+-*/[]", c)) {
    expression_token[0] = c;
    expression_token[1] = 0;
    expression_token_kind = 2;
    ++expression_cursor;
  } else if (std::isdigit(uint8_t(c)) || c == '.') {
    size_t n = 0;
    while (std::isdigit(uint8_t(*expression_cursor)) || *expression_cursor == '.') {
      if (n < sizeof expression_token - 1) expression_token[n++] = *expression_cursor;
      ++expression_cursor;
    }
    expression_token[n] = 0;
    expression_token_kind = 3;
  } else {
    return;  // anything else: kind 0 with an empty text
  }
  while (*expression_cursor == ' ') ++expression_cursor;
}

bool token_is(char c) { return expression_token_kind == 2 && expression_token[0] == c; }

float parse_sum();

float parse_factor() {
  bool negative = false;
  if (token_is('+') || token_is('-')) {
    negative = token_is('-');
    next_expression_token();
  }
  float value = 0;
  if (token_is('[')) {
    next_expression_token();
    value = parse_sum();
    next_expression_token();  // the "]"
  } else if (expression_token_kind == 3) {
    value = std::strtof(expression_token, nullptr);
    next_expression_token();
  }
  return negative ? -value : value;
}

float parse_product() {
  float value = parse_factor();
  while (token_is('*') || token_is('/')) {
    const bool divide = token_is('/');
    next_expression_token();
    const float factor = parse_factor();
    if (!divide)
      value *= factor;
    else if (factor != 0)
      value /= factor;  // a division by 0 leaves the value unchanged
  }
  return value;
}

float parse_sum() {
  float value = parse_product();
  while (token_is('+') || token_is('-')) {
    const bool minus = token_is('-');
    next_expression_token();
    const float term = parse_product();
    value = minus ? value - term : value + term;
  }
  return value;
}

// The balanced expression from the "[" at line[at]: its length with both
// brackets, or 0 when it holds a "#" or the line ends before it closes.
int32_t extract_bracket_expression(const char* line, int32_t at) {
  int32_t depth = 0;
  for (int32_t i = at; line[i]; ++i) {
    if (line[i] == '#') return 0;
    if (line[i] == '[') ++depth;
    if (line[i] == ']' && --depth == 0) return i - at + 1;
  }
  return 0;
}

}  // namespace

float evaluate_expression(const char* text) {
  expression_cursor = text;
  next_expression_token();
  if (expression_token_kind == 0 && expression_token[0] == 0) return 0;
  return parse_sum();
}

int16_t format_variable_value(const qc_variable_rec* v, char* out, int32_t room, int32_t* count) {
  char text[48];
  const int64_t value = v->value;
  const int64_t a = value < 0 ? -value : value;
  const int64_t whole = a / 10000, frac = a % 10000;
  if (frac == 0 || (v->flags & QCV_N)) {
    format_string(text, (v->flags & QCV_N) ? "%ld" : "%ld.", static_cast<long>(value / 10000));
  } else {
    if (metric_units())
      format_string(text, value < 0 ? "-%ld.%03ld" : "%ld.%03ld", static_cast<long>(whole), static_cast<long>(frac / 10));
    else
      format_string(text, value < 0 ? "-%ld.%04ld" : "%ld.%04ld", static_cast<long>(whole), static_cast<long>(frac));
    const double number = std::strtod(text, nullptr);
    format_string(text, "%.10g", number);
    // Mended: a metric value whose fraction lies below 0.001 read back as a
    // whole number lost its decimal point; it keeps it.
    if (!std::strchr(text, '.')) format_string(text, "%.10g.", number);
  }
  const int32_t n = int32_t(std::strlen(text));
  if (count) *count = n;
  if (n >= room) return 0;
  std::memcpy(out, text, size_t(n) + 1);
  return 1;
}

int16_t substitute_variables(qc_template_rec* tpl, const char* line, char* out, int32_t room, int32_t* length) {
  int32_t at = 0;
  const int32_t limit = room - 1;  // characters; the 0 takes the last byte
  auto fail = [&] {
    out[0] = 0;
    *length = 0;
    return int16_t(-1);
  };
  const char* p = line;
  while (*p && at < limit) {
    if (*p != '#') {
      out[at++] = *p++;
      continue;
    }
    const char next = p[1];
    if (std::isdigit(uint8_t(next)) || next == '[') {
      if (at + 2 > limit) break;
      out[at++] = p[0];
      out[at++] = p[1];
      p += 2;
      continue;
    }
    if (std::isalpha(uint8_t(next))) {
      const char* name = p + 1;
      const char* end = name;
      while (std::isalnum(uint8_t(*end))) ++end;
      qc_variable_rec* v = find_variable(tpl, name);
      if (v) {
        char value[48];
        int32_t n = 0;
        if (!format_variable_value(v, value, int32_t(sizeof value), &n) || n > limit - at) return fail();
        std::memcpy(out + at, value, size_t(n));
        at += n;
      } else {
        show_reader_message("Did not recognize variable:");
        show_reader_message(name);
        if (limit - at < 2) return fail();
        out[at++] = '0';
      }
      p = end;
      continue;
    }
    ++p;  // "#" followed by anything else is dropped
  }
  out[at] = 0;
  *length = at;
  return 0;
}

void blank_m30(char* line) {
  for (char* p = line; p[0] && p[1] && p[2]; ++p) {
    if ((p[0] == 'M' || p[0] == 'm') && p[1] == '3' && p[2] == '0') p[0] = p[1] = p[2] = ' ';
  }
}

void evaluate_bracket_expressions(char* line, size_t size) {
  // Mended: the result is built in a buffer as large as the line (the
  // 80-byte buffer overflowed past 79 characters); a result that would not
  // fit the line is cut at its end.
  char result[work_line_size];
  const int32_t room = int32_t(size < sizeof result ? size : sizeof result) - 1;
  int32_t at = 0;
  bool minus = false;
  for (int32_t i = 0; line[i] && at < room;) {
    const char c = line[i];
    const int32_t taken = c == '[' ? extract_bracket_expression(line, i) : 0;
    if (taken == 0) {
      if (c == '-')
        minus = true;
      else if (c != '[' && c != ' ')
        minus = false;
      result[at++] = c;
      ++i;
      continue;
    }
    char expression[work_line_size];
    std::memcpy(expression, line + i, size_t(taken));
    expression[taken] = 0;
    i += taken;
    double value = evaluate_expression(expression);
    char text[64];
    format_string(text, metric_units() ? "%.3f" : "%.4f", value);
    value = std::strtod(text, nullptr);
    format_string(text, "%.10g", value);
    if (std::strchr(text, '-') && minus) {
      value = -value;
      while (at > 0 && result[at - 1] != '-') --at;
      if (at > 0) --at;  // the "-" itself
      minus = false;
    }
    format_string(text, "%.10g", value);
    if (!std::strchr(text, '.')) format_string(text, "%.10g.", value);
    for (const char* t = text; *t && at < room; ++t) result[at++] = *t;
  }
  result[at] = 0;
  std::memcpy(line, result, size_t(at) + 1);
}

void convert_comment_keywords(char* line, size_t size) {
  // Mended as above: the work buffer holds the whole line; the closing ")"
  // of a comment left open is added only when it fits.
  char result[work_line_size];
  const int32_t room = int32_t(size < sizeof result ? size : sizeof result) - 1;
  int32_t at = 0;
  bool inside = false;
  for (int32_t i = 0; line[i] && at < room;) {
    if (!inside && std::strncmp(line + i, "COMMENT", 7) == 0) {
      result[at++] = '(';
      inside = true;
      i += 7;
    } else if (inside && std::strncmp(line + i, "END COMMENT", 11) == 0) {
      result[at++] = ')';
      inside = false;
      i += 11;
    } else {
      result[at++] = line[i++];
    }
  }
  if (inside && at < room) result[at++] = ')';
  result[at] = 0;
  std::memcpy(line, result, size_t(at) + 1);
}

int32_t read_gcode_line(qc_gcode_section_rec* section, char* out, int32_t room, int32_t* length) {
  *length = 0;
  out[0] = 0;
  if (section->position == nullptr || *section->position >= section->end) return 0;
  char line[work_line_size];
  if (read_template_line(line, int32_t(sizeof line), section->position) == 0) return 0;
  section->current = *section->position;
  int32_t at = 0;
  for (const char* p = line; *p && at < room - 1; ++p) {
    if (*p == '\n' || *p == '(' || *p == ')') continue;
    out[at++] = *p;
  }
  out[at] = 0;
  *length = at;
  return 1;
}

int16_t append_program_line(const char* text) {
  int32_t length = int32_t(std::strlen(text));
  const bool needs_end = length == 0 || text[length - 1] != ';';
  // Mended: a line that no longer fits the input line is dropped and
  // reported as the editor reports a line it cannot take; nothing is cut.
  if (length + (needs_end ? 1 : 0) > input_line_size - 1) {
    show_message(get_message_text(MESSAGE_BAD_CODE), -1);
    return 0;
  }
  std::memcpy(input_line, text, size_t(length));
  if (needs_end) input_line[length++] = ';';
  input_line[length] = 0;
  input_line_length = int16_t(length);
  block_to_text(edit_position, 0, 0);
  insert_input_line(cursor_line, cursor_word);
  rebuild_program_display();
  return 0;
}

void write_template_output(qc_template_rec* tpl) {
  // 1. M30 stays only in an empty program.
  const bool keep_m30 = tail_program >= 0 && tail_program < program_count &&
                        program_offsets[tail_program] == edit_position && screen_line_offsets[1] == -1;
  // 2.-3. an empty block and the title
  append_program_line(";");
  char line[work_line_size];
  char title[80];
  format_string(title, "(%s)", tpl->title);
  append_program_line(title);
  // 4. one comment per variable whose value text fits
  for (int32_t i = 0; i < tpl->variable_count; ++i) {
    const qc_variable_rec* v = &tpl->variables[i];
    char value[21];
    int32_t n = 0;
    if (!format_variable_value(v, value, int32_t(sizeof value), &n)) continue;
    format_string(line, "(%s = %s);", get_variable_caption(v), value);
    append_program_line(line);
  }
  // 5. the template program may have moved down since it was read
  qc_gcode_section_rec* section = &tpl->gcode;
  const int16_t index = find_program_by_number(tpl->program_number, 1);
  if (index >= 0) {
    const int32_t start = program_offsets[index];
    if (start < tpl->program_start) {
      const int32_t by = tpl->program_start - start;
      section->first -= by;
      section->end -= by;
    }
  }
  if (section->position == nullptr) return;
  // 6. the G-code lines
  *section->position = section->first;
  char read[256];
  char work[work_line_size];
  int32_t length = 0;
  while (read_gcode_line(section, read, int32_t(sizeof read), &length)) {
    int32_t n = 0;
    if (substitute_variables(tpl, read, work, int32_t(sizeof work), &n) < 0) continue;
    if (!keep_m30) blank_m30(work);
    evaluate_bracket_expressions(work, sizeof work);
    convert_comment_keywords(work, sizeof work);
    append_program_line(work);
  }
}

void reset_quick_code_output_words() {
  expression_cursor = nullptr;
  expression_token[0] = 0;
  expression_token_kind = 0;
}
