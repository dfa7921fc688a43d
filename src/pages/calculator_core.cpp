// The calculator core: the calculator value with its pending operator, the
// highlighted field, the expressions typed on the input line, the key step
// that hands keys to the calculator in use and redraws it, the value line and
// the status text, and the services other areas call (start-up, clear
// memory, the hand-over of the value to the input line). Runs on the CNC
// thread inside the HELP/CALC page's draw call. All words of the calculators
// that are not battery-backed live here, so one reset covers them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "config.h"
#include "diagnostics/servo_plots.h"
#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/units.h"
#include "pages/calculators.h"
#include "pages/operator_pages.h"
#include "program/edit_cursor.h"
#include "screen/display_task.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Works in passes: run_calculator_step lets handle_calculator_key act on current_key, brings the
// tab number and the cursor back into range, and then draws. The key half tells the drawing half
// what to do through screen_restart_flag, where 0 means nothing, -1 the values and -2 the whole
// tab. On an entry key, take_entry_value turns the key, the typed line and the calculator value
// into a number, using evaluate_expression and apply_calculator_operator. The two solvers at the
// end each fill in the one missing value of a group of milling values.
int16_t current_calculator;
int16_t calculator_field;
double calculator_value;
int16_t calculator_operator;
int16_t calculator_status;
int16_t alternate_solution_count;
int16_t milling_material;
int16_t milling_tool_type;
int16_t last_drawn_calculator;
// Non-zero extends the tab range from 0..5 to 0..7, which lets the two plot tabs be reached.
int16_t plot_screens_enabled;
uint8_t sine_table[90];
int16_t calculator_math_error;
char circle_gcode_lines[4][circle_gcode_size];
int16_t milling_seen_dimensioning;
int16_t milling_drawn_material;
int16_t milling_flash_phase;
tangent_point_rec move_from;
tangent_point_rec move_to;
char move_from_letter;
char move_to_letter;
int16_t move_builder_state;
int16_t move_direction;
int16_t move_mode;
static int16_t calculator_spare_word;  // kept by its two accessors only

namespace {

constexpr int16_t LABEL_NOT_POSSIBLE = 46;  // "(CALCULATION NOT POSSIBLE)"
constexpr int16_t LABEL_NO_SOLUTION = 47;   // "(NO SOLUTION YET)"
constexpr int16_t LABEL_LOAD = 60;          // "LOAD"
constexpr int16_t LABEL_CALCULATOR = 61;    // "CALCULATOR"
constexpr int16_t LABEL_OVERFLOW = 62;      // " OVERFLOW "

constexpr int16_t expression_numbers = 21;  // numbers an expression may hold
constexpr int16_t hand_over_limit = 41;     // a hand-over may not bring the line to this length

const char* operator_symbols[5] = {"", "+", "-", "*", "/"};  // [0] the LOAD label, set when drawn

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Fields of the current calculator, the value line not counted.
int16_t circle_line_count() {
  int16_t n = 0;
  for (auto& line : circle_gcode_lines) n += line[0] != 0;
  return n;
}

// Steps a value by delta within 0..last with wrap-around.
int16_t step_wrapped(int16_t value, int16_t delta, int16_t last) {
  // Overshooting lands on the opposite end, whatever the distance. With last 4, a step up from 4
  // gives 0 and a step down from 0 gives 4.
  value = int16_t(value + delta);
  if (value > last) return 0;
  if (value < 0) return last;
  return value;
}

// KUP / KDOWN: the milling calculator without a material skips fields 8 to 10.
void move_field(int16_t delta) {
  // The result may be -1 or one past the last field; run_calculator_step wraps it later in the
  // same pass.
  calculator_field = int16_t(calculator_field + delta);
  if (is_mill && current_calculator == CALC_MILLING && milling_material == milling_no_material) {
    // Going up from 11 reaches 10 and is moved on to 7; going down from 7 reaches 8 and is moved
    // on to 11.
    if (delta < 0 && calculator_field == 10) calculator_field = 7;
    if (delta > 0 && calculator_field == 8) calculator_field = 11;
  }
}

// Hands the key to the entry routine of the current tab. The last two calculators report 0 when
// their figure must be drawn again, which raises the caller's -1 to -2.
void run_entry() {
  switch (current_calculator) {
    case CALC_TRIANGLE: enter_triangle_value(); break;
    case CALC_CIRCLE: enter_circle_value(); break;
    case CALC_MILLING: enter_milling_value(); break;
    case CALC_CIRCLE_LINE:
      if (enter_circle_line_value() == 0) screen_restart_flag = -2;
      return;
    case CALC_CIRCLE_CIRCLE:
      if (enter_circle_circle_value() == 0) screen_restart_flag = -2;
      return;
    default: break;
  }
}

// Keys of one pass (the step's first half).
void handle_calculator_key() {
  int16_t key = current_key;
  int16_t count = calculator_field_count();
  switch (key) {
    case KLEFT:
    case KRIGHT: {
      int16_t delta = key == KRIGHT ? 1 : -1;
      // LATHE: the arrows step the operation on every tab and row.
      if (is_lathe) calculator_operator = step_wrapped(calculator_operator, delta, 4);
      else if (calculator_field == 7) milling_material = step_wrapped(milling_material, delta, milling_no_material);
      else if (calculator_field == 8) milling_tool_type = step_wrapped(milling_tool_type, delta, 1);
      else calculator_operator = step_wrapped(calculator_operator, delta, 4);
      break;
    }
    case KUP: move_field(-1); break;
    case KDOWN: move_field(1); break;
    case KHOME: calculator_field = 0; break;
    // The count is itself a valid cursor position, because 0 is the value line and the fields run
    // from 1 to count.
    case KEND: calculator_field = count; break;
    case KRESET:
      // Not consumed: the control's own RESET handling still sees it.
      reset_calculators(-1);
      // reset_calculators has already redrawn the blank figure, so redrawing the values is enough.
      screen_restart_flag = -1;
      return;
    case KWRITE:
    case KFUN1:
    case KFUN3:
    case KFUN4:
      // A full redraw (-2) that is already pending must not be lowered to a redraw of the values.
      if (screen_restart_flag == 0) screen_restart_flag = -1;
      run_entry();  // the entry reads the key
      current_key = 0;
      return;
    default:
      if (is_digit(char(key)) || key == '-' || key == '.' || key == '+' || key == '*' || key == '/') {
        // The test admits a key while the length is 40, so the line can reach 41.
        if (input_line_length <= input_line_limit) {
          input_line[input_line_length++] = char(key);
          input_line[input_line_length] = 0;
          goto_text_cell(input_line_length, int16_t(get_screen_metric(4) - 1));
        }
        // The key is consumed even when the line is full, so the surplus character is dropped.
        current_key = 0;
      }
      // Typing leaves screen_restart_flag alone, so the calculator is not redrawn for each
      // character. A key unknown here stays in current_key.
      return;
  }
  current_key = 0;
  screen_restart_flag = -1;
}

// The redraw by calculator (the step's second half).
void redraw_calculator() {
  set_plot_state(0);
  // A full redraw runs the triangle or circle check afresh and adds the frame or figure of the
  // other calculators. Otherwise the stored calculator_status is shown again.
  int16_t full = screen_restart_flag == -2;
  switch (current_calculator) {
    case CALC_TRIANGLE:
      draw_calculator_value_line();
      draw_triangle_fields();
      if (full) show_calculator_status(check_triangle());
      else show_calculator_status(calculator_status);
      break;
    case CALC_CIRCLE:
      draw_calculator_value_line();
      draw_circle_fields();
      if (full) show_calculator_status(check_circle());
      else show_calculator_status(calculator_status);
      break;
    case CALC_MILLING:
      draw_calculator_value_line();
      if (full) draw_calculator_frame(2);
      break;
    case CALC_CIRCLE_LINE:
      draw_calculator_value_line();
      draw_circle_line_fields();
      if (full) draw_circle_line_figure();
      break;
    case CALC_CIRCLE_CIRCLE:
      draw_calculator_value_line();
      draw_circle_circle_fields();
      if (full) draw_circle_circle_figure();
      break;
    case CALC_SAMPLE_PLOT:
    case CALC_PLOT_FRAME:
      // last_drawn_calculator still holds the tab of the previous redraw, so the capture is
      // cleared once on arrival, also when coming from the other plot tab, and kept while the tab
      // stays.
      if (last_drawn_calculator != current_calculator) clear_sample_capture();
      if (current_calculator == CALC_SAMPLE_PLOT) draw_sample_plot();
      else draw_sample_plot_frame();
      break;
    default: break;
  }
  // Leaving -1 for the plot tabs makes them redraw on every pass; the calculators wait for the
  // next request.
  screen_restart_flag = current_calculator <= CALC_CIRCLE_CIRCLE ? 0 : -1;
  last_drawn_calculator = current_calculator;
}

}  // namespace

// --- services ---

void reset_calculator() {
  // Fills the quarter wave that table_sine reads, scaled so that 1.0 is 255: 45 degrees gives 255
  // * 0.7071 = 180.3, stored as 180. Must run after reset_calculator_words, which zeroes the
  // table.
  sine_table[0] = 0;
  for (int i = 1; i < 90; ++i) sine_table[i] = uint8_t(round_to_int(255.0 * std::sin(i * M_PI / 180.0)));
  milling_material = milling_no_material;
}

// Chooses only the starting tab and material; the entered values are emptied by reset_calculators.
void clear_calculator_entry() {
  if constexpr (is_mill) {
    current_calculator = CALC_TRIANGLE;
    milling_material = milling_no_material;
  } else {
    current_calculator = CALC_MILLING;
    milling_material = 0;
  }
}

// Empties the values of every calculator, not just the current one. Drawing is limited to the
// current tab, and a non-zero show also prints the status text.
void reset_calculators(int16_t show) {
  calculator_value = 0;
  calculator_field = 0;
  calculator_operator = 0;
  for (int i = 0; i < 3; ++i) {
    triangle.angle[i] = triangle.side[i] = 0;
    triangle.angle_state[i] = triangle.side_state[i] = VALUE_EMPTY;
  }
  for (int i = 0; i < 9; ++i) circle_calc.values[i] = 0;  // the direction clockwise
  for (auto& s : circle_calc.states) s = VALUE_EMPTY;
  for (int i = 0; i < 9; ++i) {
    circle_line_calc.values[i] = 0;
    circle_line_calc.states[i] = VALUE_EMPTY;
  }
  for (int i = 0; i < 14; ++i) {
    circle_circle_calc.values[i] = 0;
    circle_circle_calc.states[i] = VALUE_EMPTY;
  }
  circle_circle_calc.cross_tangents = 0;
  for (int i = 0; i < milling_field_count; ++i) {
    milling_calc.values[i] = 0;
    milling_calc.states[i] = VALUE_EMPTY;
  }
  if constexpr (is_lathe) {
    // A turning tool cuts with one edge: FLUTES starts at 1, as entered.
    milling_calc.values[turning_flutes_field] = 1.0;
    milling_calc.states[turning_flutes_field] = VALUE_ENTERED;
  }
  // Figures are touched only while the calculators are on screen, so a reset at another time
  // changes the data alone.
  if (is_calculator_display()) {
    switch (current_calculator) {
      case CALC_TRIANGLE: draw_blank_triangle(); break;
      case CALC_CIRCLE: draw_blank_circle(); break;
      case CALC_MILLING:
        if constexpr (is_mill) milling_material = milling_no_material;
        break;
      case CALC_CIRCLE_LINE: draw_circle_line_figure(); break;
      case CALC_CIRCLE_CIRCLE:
        // The text rows on both sides are blanked first, since old results would otherwise stay
        // beside the new figure.
        for (int16_t r = 21; r <= 23; ++r) print_text_field("", 16, 2, r, 0, 0);
        for (int16_t r = 22; r <= 24; ++r) print_text_field("", 30, 46, r, 0, 0);
        draw_circle_circle_figure();
        break;
      default: break;
    }
  }
  // Stored even when it is not shown, so that the next redraw of the triangle or circle tab prints
  // that there is no solution yet.
  calculator_status = -2;
  if (show && (current_calculator == CALC_TRIANGLE || current_calculator == CALC_CIRCLE ||
               current_calculator == CALC_CIRCLE_LINE || current_calculator == CALC_CIRCLE_CIRCLE))
    show_calculator_status(-2);
}

void set_calculator_value(double value) { calculator_value = value; }
void select_calculator(int16_t n) { current_calculator = n; }
void set_calculator_spare_word(int16_t w) { calculator_spare_word = w; }
int16_t get_calculator_spare_word() { return calculator_spare_word; }

// Appends either a finished circle block or the calculator value as an X word to the input line.
// The line is changed only if the whole text fits; a refusal leaves it as it was and shows a
// message.
void append_calculator_value_to_input() {
  char text[circle_gcode_size + 16];
  if (current_calculator == CALC_CIRCLE && calculator_field >= 10 && calculator_field <= 13) {
    // The highlighted block without its blanks.
    const char* line = circle_gcode_lines[calculator_field - 10];
    int n = 0;
    for (const char* p = line; *p; ++p)
      if (*p != ' ') text[n++] = *p;
    text[n] = 0;
  } else {
    // Counted in ten-thousandths, so 1.25 is handed over as 12500.
    int32_t value;
    // Sound form: a value whose X word would not fit 32 bits is refused
    // instead of being wrapped into a wrong number.
    if (!round_checked(calculator_value * 10000.0, &value)) {
      show_calculator_invalid_number();
      return;
    }
    format_address_value(text, value, 'X', 0);
  }
  int16_t n = int16_t(std::strlen(text));
  // With 30 characters on the line, a text of 10 is accepted and one of 11 is refused.
  if (n + input_line_length >= hand_over_limit) {
    show_message(get_message_text(MESSAGE_STRING_TOO_LONG), 0);
    return;
  }
  // The extra byte copies the terminator, so the line stays a valid string.
  std::memcpy(input_line + input_line_length, text, size_t(n) + 1);
  input_line_length = int16_t(input_line_length + n);
}

// --- the step ---

int16_t calculator_field_count() {
  // Gives the highest cursor position rather than the number of positions, as 0 is the value line.
  // With two circle blocks the result is 11, and cursors 10 and 11 stand on them.
  switch (current_calculator) {
    case CALC_TRIANGLE: return 6;
    case CALC_CIRCLE: return int16_t(9 + circle_line_count());
    case CALC_MILLING: return milling_field_count;
    case CALC_CIRCLE_LINE: return 6;
    case CALC_CIRCLE_CIRCLE: return 6;
    default: return 0;
  }
}

// The order matters: the key may move the cursor or change the fields, the tab number must be
// valid before its field count is asked for, and drawing relies on both being in range.
// select_calculator stores its number unchecked, so the wrap here is what bounds it.
void run_calculator_step() {
  // Kept because handle_calculator_key clears current_key, and the FLUTES test below needs the
  // direction of travel.
  const int16_t key = current_key;
  handle_calculator_key();
  int16_t limit = plot_screens_enabled ? 8 : 6;
  // With the plot tabs enabled, 8 becomes 0 and -1 becomes 7.
  if (current_calculator >= limit) current_calculator = 0;
  else if (current_calculator < 0) current_calculator = int16_t(limit - 1);
  if (current_calculator == CALC_CIRCLE_CIRCLE) step_move_builder();
  // Counted again after the key, since an entry may have changed the number of circle blocks.
  int16_t count = calculator_field_count();
  // LATHE: FLUTES (cursor 4) cannot be selected; the cursor passes over it.
  if (is_lathe && current_calculator == CALC_MILLING && calculator_field == turning_flutes_field + 1)
    calculator_field = key == KUP ? int16_t(calculator_field - 1) : int16_t(calculator_field + 1);
  // On a tab with six fields, going down from 6 gives 7 and wraps to the value line; going up from
  // 0 gives -1 and wraps to 6.
  if (calculator_field > count) calculator_field = 0;
  else if (calculator_field < 0) calculator_field = count;
  // Drawn on every pass, even when no redraw was asked for.
  if (current_calculator == CALC_MILLING) draw_milling_calculator();
  if (screen_restart_flag != 0) redraw_calculator();
}

// --- expressions and the operator ---

int16_t evaluate_expression(const char* text, int16_t length, double* out) {
  // Splits the line into numbers and operators, then reduces them in two rounds by precedence;
  // there are no parentheses. operators[k] stands between numbers[k] and numbers[k + 1]. Returns 0
  // on success, -3 for bad syntax and -2 for too many or too long numbers or a division by zero.
  // The result is written only on success.
  double numbers[expression_numbers];
  char operators[expression_numbers];
  int16_t count = 0;
  int16_t pos = 0;
  for (;;) {
    // Sound form: the count of numbers is bounded, a longer line is refused.
    if (count == expression_numbers) return -2;
    int16_t chars = 0;
    double sign = 1.0;
    // Signs are read after the operator has been taken, so "5--3" is 5 - (-3) = 8 and "3*-2" is
    // -6.
    while (pos < length && (text[pos] == '+' || text[pos] == '-')) {
      if (text[pos] == '-') sign = -sign;
      ++pos;
      ++chars;
    }
    char digits[16];
    int16_t n = 0, decimals = 0;
    bool point = false, any = false;
    while (pos < length && (is_digit(text[pos]) || text[pos] == '.')) {
      if (text[pos] == '.') {
        if (point) return -3;
        point = true;
      } else {
        any = true;
        if (point) ++decimals;
      }
      // Digits beyond the buffer are dropped but still counted in chars, so the length test below
      // refuses such a number before its shortened form is used.
      if (n < 15) digits[n++] = text[pos];
      ++pos;
      ++chars;
    }
    // Catches an empty line and one ending in an operator, such as "5+".
    if (!any && !point) return -3;
    // Signs and the point count towards the 12 characters.
    if (chars > 12 || decimals >= 10) return -2;
    digits[n] = 0;
    numbers[count] = sign * std::strtod(digits, nullptr);
    ++count;
    if (pos >= length) break;
    char op = text[pos];
    if (op != '*' && op != '/' && op != '+' && op != '-') return -3;
    operators[count - 1] = op;
    ++pos;
  }
  // "*" and "/" first, left to right, each replacing its two operands.
  int16_t i = 0;
  // The index stays put after a reduction, because the result is the left operand of the next
  // operator. In 2+3*4/6, 3*4 becomes 12, then 12/6 becomes 2, and the sum below gives 4.
  while (i < count - 1) {
    char op = operators[i];
    if (op == '*' || op == '/') {
      if (op == '/' && numbers[i + 1] == 0) return -2;
      numbers[i] = op == '*' ? numbers[i] * numbers[i + 1] : numbers[i] / numbers[i + 1];
      // Closes the gap left by the used operand and operator, which keeps the pairing of the two
      // arrays.
      for (int16_t k = int16_t(i + 1); k < count - 1; ++k) {
        numbers[k] = numbers[k + 1];
        operators[k - 1] = operators[k];
      }
      --count;
    } else {
      ++i;
    }
  }
  double result = numbers[0];
  // Only "+" and "-" are left, taken from left to right.
  for (int16_t k = 0; k < count - 1; ++k) result = operators[k] == '+' ? result + numbers[k + 1] : result - numbers[k + 1];
  *out = result;
  return 0;
}

// Combines v with the calculator value by the selected operator, which stays selected. The input
// line is cleared in every case, so a caller must have read it before.
void apply_calculator_operator(double v) {
  switch (calculator_operator) {
    case 0: calculator_value = v; break;
    case 1: calculator_value += v; break;
    case 2: calculator_value -= v; break;
    case 3: calculator_value *= v; break;
    case 4:
      // The old value is kept when the divisor is zero.
      if (v == 0) show_message(get_message_text(MESSAGE_DIVIDE_BY_ZERO), 0);
      else calculator_value /= v;
      break;
    default: break;
  }
  clear_input_line();
}

void show_calculator_invalid_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0); }

// Returns 0 when *v holds a number for the highlighted field, 1 when there is nothing to store in
// a field, and -1 when the typed line was refused. KFUN4 carries the field into the calculator,
// KFUN3 the calculator value into the field, and other keys take the typed line, or 0 if it is
// empty. *v stays unset for an empty field under KFUN4 and for a refused line.
int16_t take_entry_value(double field_value, int16_t field_empty, double* v) {
  int16_t key = current_key;
  if (key == KFUN4) {
    // On the value line the value is combined with itself: 5 stays 5 under LOAD and becomes 10
    // under "+".
    if (calculator_field == 0) *v = calculator_value;
    else if (field_empty) return 1;
    else *v = field_value;
    apply_calculator_operator(*v);
    return 1;
  }
  if (key == KFUN3) {
    *v = calculator_value;
  } else if (input_line_length > 0) {
    if (evaluate_expression(input_line, input_line_length, v) != 0) {
      show_calculator_invalid_number();
      return -1;
    }
  } else {
    *v = 0;
  }
  if (calculator_field == 0) {
    if (key == KWRITE && input_line_length > 0) apply_calculator_operator(*v);
    return 1;
  }
  return 0;
}

// Looks at the live line and key, so it must be asked before either is cleared. A KWRITE on an
// empty line gives 0.
int16_t entry_marks_entered() { return input_line_length > 0 || current_key == KFUN3 ? -1 : 0; }

// --- drawing ---

int16_t table_sine(int16_t degrees) {
  // Returns 255 times the sine for any angle, folding it into the stored quarter: 120 reads entry
  // 60, 210 reads entry 30 negated. 90 and 270 are answered directly because the table ends at 89.
  int32_t a = degrees;
  while (a < 0) a += 360;
  while (a >= 360) a -= 360;
  if (a < 90) return sine_table[a];
  if (a == 90) return 255;
  if (a < 180) return sine_table[180 - a];
  if (a < 270) return int16_t(-sine_table[a - 180]);
  if (a == 270) return -255;
  return int16_t(-sine_table[360 - a]);
}

// Blanking starts at row 4, so the value 2 passed by redraw_calculator draws the box alone.
void draw_calculator_frame(int16_t rows) {
  draw_line(8, 74, 108, 74);
  draw_line(108, 74, 108, 96);
  draw_line(8, 96, 108, 96);
  draw_line(8, 74, 8, 96);
  for (int16_t r = 4; r < rows; ++r) print_text_field("", 35, 44, r, 0, 0);
}

void draw_calculator_value_line() {
  operator_symbols[0] = get_label_text(LABEL_LOAD);
  print_text_field(get_label_text(LABEL_CALCULATOR), 10, 2, 4, 0, 0);
  char text[40];
  const char* shown = text;
  // Beyond this limit one decimal would round up to a tenth integer digit, which with a minus sign
  // no longer fits the 12 columns. The test also catches infinities and NaN.
  if (calculator_value > 999999999.95 || calculator_value < -999999999.95 || !std::isfinite(calculator_value)) {
    shown = get_label_text(LABEL_OVERFLOW);
  } else {
    int digits = 1;
    // Counts the integer digits so that ten digits are shown in total: 123.45 has three and is
    // printed with seven decimals.
    for (double m = std::fabs(calculator_value); m >= 10.0 && digits < 10; m /= 10.0) ++digits;
    std::snprintf(text, sizeof text, "%12.*f", 10 - digits, calculator_value);
  }
  print_text_field(shown, 12, 2, 6, calculator_field == 0 ? 1 : 0, 0);
  goto_text_cell(2, 8);
  for (int16_t i = 0; i < 5; ++i) {
    if (i == calculator_operator) put_text_inverse(operator_symbols[i]);
    else put_text(operator_symbols[i]);
    put_text(" ");
  }
}

// Either sign of a status gives the same text, and an unlisted value leaves the screen unchanged.
void show_calculator_status(int16_t status) {
  switch (status) {
    case 0: print_text_field("", 26, 50, 4, 0, 0); break;
    case -1:
    case 1: print_text_field(get_label_text(LABEL_NOT_POSSIBLE), 26, 50, 4, 0, 0); break;
    case -2:
    case 2: print_text_field(get_label_text(LABEL_NO_SOLUTION), 20, 50, 4, 0, 0); break;
    default: break;
  }
}

// Tests the range before converting, as a number outside 32 bits has no valid integer form. On
// false, *out is untouched.
bool round_checked(double x, int32_t* out) {
  if (!std::isfinite(x) || x >= 2147483647.0 || x <= -2147483647.0) return false;
  *out = round_to_int(x);
  return true;
}

double checked_sqrt(double x) {
  // Written as a negated comparison so that NaN is caught as well. The error word is never cleared
  // here, so a caller can take several roots and test it once, provided it was cleared beforehand.
  if (!(x >= 0)) {
    calculator_math_error = -1;
    return std::nan("");
  }
  return std::sqrt(x);
}

// Any decimals value other than 3 selects four decimals. Both patterns for an empty field are ten
// characters wide.
void print_value_field(int32_t value, int16_t empty, int16_t decimals, int16_t inverse) {
  char text[24];
  if (empty) std::snprintf(text, sizeof text, decimals == 3 ? "     *.***" : "    *.****");
  else if (decimals == 3) format_fixed3(value, text);
  else format_fixed4(value, text);
  if (inverse) put_text_inverse(text);
  else put_text(text);
}

void reset_calculator_words() {
  current_calculator = 0;
  calculator_field = 0;
  calculator_value = 0;
  calculator_operator = 0;
  calculator_status = 0;
  alternate_solution_count = 0;
  milling_material = 0;
  milling_tool_type = 0;
  last_drawn_calculator = 0;
  plot_screens_enabled = 0;
  std::memset(sine_table, 0, sizeof sine_table);
  calculator_math_error = 0;
  std::memset(circle_gcode_lines, 0, sizeof circle_gcode_lines);
  milling_seen_dimensioning = 0;
  // Materials are numbered from 0, so -1 matches none of them.
  milling_drawn_material = -1;
  milling_flash_phase = -1;
  move_from = {};
  move_to = {};
  move_from_letter = 0;
  move_to_letter = 0;
  move_builder_state = 0;
  move_direction = 0;
  move_mode = 7;
  calculator_spare_word = 0;
  operator_symbols[0] = "";  // the LOAD label is fetched again at the next drawing
}

// --- tab 2's shared steps ---

namespace {

// Value indexes of milling_calc, the same in both configurations' tab 2.
enum { SPINDLE = 2, FLUTES, FEED, CHIP, PITCH, TAP_SPEED, TAP_FEED };

double* speed_values() { return milling_calc.values; }
// Entered and computed values both count as known.
bool speed_known(int i) { return milling_calc.states[i] != VALUE_EMPTY; }

}  // namespace

// Divisions by zero in the solvers end here: an infinite or undefined result leaves the value and
// its state as they were.
void put_computed_milling_value(int i, double v) {
  if (!std::isfinite(v)) return;  // left empty
  milling_calc.values[i] = v;
  milling_calc.states[i] = VALUE_COMPUTED;
}

int milling_values_known(std::initializer_list<int> list) {
  int n = 0;
  for (int i : list) n += speed_known(i);
  return n;
}

void solve_tapping_three(bool metric) {
  // Solves only when exactly one value is missing; with all three known, nothing is recomputed.
  if (milling_values_known({PITCH, TAP_SPEED, TAP_FEED}) != 2) return;
  const double* v = speed_values();
  // Metric pitch is the travel per turn, so 1.5 at 500 turns gives a feed of 750. In inch mode it
  // is threads per inch, so 20 at 500 turns gives 500 / 20 = 25.
  if (metric) {
    if (!speed_known(TAP_FEED)) put_computed_milling_value(TAP_FEED, v[PITCH] * v[TAP_SPEED]);
    else if (!speed_known(TAP_SPEED)) put_computed_milling_value(TAP_SPEED, v[TAP_FEED] / v[PITCH]);
    else put_computed_milling_value(PITCH, v[TAP_FEED] / v[TAP_SPEED]);
  } else {
    if (!speed_known(TAP_FEED)) put_computed_milling_value(TAP_FEED, v[TAP_SPEED] / v[PITCH]);
    else if (!speed_known(TAP_SPEED)) put_computed_milling_value(TAP_SPEED, v[PITCH] * v[TAP_FEED]);
    else put_computed_milling_value(PITCH, v[TAP_SPEED] / v[TAP_FEED]);
  }
}

// Works from feed = spindle * flutes * chip load, for example 2000 * 4 * 0.002 = 16, once three of
// the four are known. Returns true only when the spindle speed was the missing one. On the LATHE
// the flutes count as entered after a reset, so two further values suffice.
bool solve_chip_load_four() {
  if (milling_values_known({SPINDLE, FLUTES, FEED, CHIP}) != 3) return false;
  const double* v = speed_values();
  if (!speed_known(CHIP)) put_computed_milling_value(CHIP, v[FEED] / (v[SPINDLE] * v[FLUTES]));
  else if (!speed_known(FEED)) put_computed_milling_value(FEED, v[SPINDLE] * v[FLUTES] * v[CHIP]);
  else if (!speed_known(FLUTES)) put_computed_milling_value(FLUTES, v[FEED] / (v[SPINDLE] * v[CHIP]));
  else {
    put_computed_milling_value(SPINDLE, v[FEED] / (v[FLUTES] * v[CHIP]));
    return true;
  }
  return false;
}
