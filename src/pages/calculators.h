// The calculators of the HELP/CALC page: one core (a calculator value with a
// pending operator, the highlighted field, expressions typed on the input
// line, the key step that dispatches to the calculator in use and redraws
// it) and five calculators on it: triangle, circle, milling and tapping
// (LATHE: turning and tapping, src/lathe/pages/calculators_lathe.cpp),
// circle-line tangent and circle-circle tangent, the last with the move
// builder that writes G-code blocks between its tangent points into the
// input line. Runs on the CNC thread inside the screen pass. The calculators'
// inputs and results live in battery-backed memory (bbu_layout.h), so they
// survive a restart; the core's own words are ordinary memory.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "config.h"
#include "executive/bbu_layout.h"

// --- value states of every calculator input ---
inline constexpr int16_t VALUE_ENTERED = 1;    // typed by the operator
inline constexpr int16_t VALUE_COMPUTED = 0;   // found by the solver; refuses entry
inline constexpr int16_t VALUE_EMPTY = -1;     // no value

// --- calculator numbers ---
inline constexpr int16_t CALC_TRIANGLE = 0;
inline constexpr int16_t CALC_CIRCLE = 1;
inline constexpr int16_t CALC_MILLING = 2;
inline constexpr int16_t CALC_CIRCLE_LINE = 3;
inline constexpr int16_t CALC_CIRCLE_CIRCLE = 4;
inline constexpr int16_t CALC_NONE = 5;        // nothing drawn
inline constexpr int16_t CALC_SAMPLE_PLOT = 6; // 6 and 7 only while plot_screens_enabled
inline constexpr int16_t CALC_PLOT_FRAME = 7;

inline constexpr int16_t milling_no_material = 21;
// Fields of tab 2: the MILL's milling and tapping calculator has 13, the
// LATHE's turning and tapping calculator 9 (in the same record), of which
// FLUTES (field 3) stays at 1 and is never selected.
inline constexpr int16_t milling_field_count = is_mill ? 13 : 9;
inline constexpr int16_t turning_flutes_field = 3;
inline constexpr int16_t circle_gcode_size = 112;  // the codes and four words of any value fit

// --- battery-backed records ---
struct triangle_rec {
  int32_t angle[3];         // 0.001 degree; angle i lies opposite side i
  int32_t side[3];          // 0.0001 of the length unit
  int16_t angle_state[3];
  int16_t side_state[3];
};
struct circle_calc_rec {
  double values[9];         // centre X Y, start X Y, end X Y, radius (0.0001 unit), angle (0.001 deg), direction (0 CW)
  int16_t states[8];        // values 0..7; the direction is always known
};
struct circle_line_rec {
  int32_t values[9];        // A X Y, B X Y, centre C X Y, radius, tangent X Y (0.0001 unit)
  int16_t states[9];
};
struct circle_circle_rec {
  int32_t values[14];       // circle 1 X Y R, circle 2 X Y R, tangent points A B (circle 1), C D (circle 2)
  int16_t states[14];
  int16_t cross_tangents;   // 0 outer tangents, else inner
};
struct milling_calc_rec {
  double values[13];        // in the display unit, as entered or computed (MILL 13 fields, LATHE the turning fields 0..8)
  int16_t states[13];
};
static_assert(sizeof(triangle_rec) <= 40 && sizeof(circle_calc_rec) <= 88 && sizeof(circle_line_rec) <= 56);
static_assert(sizeof(circle_circle_rec) <= 88 && sizeof(milling_calc_rec) <= 136);

inline triangle_rec& triangle = bbu_ref<triangle_rec>(bbu::triangle_calc);
inline circle_calc_rec& circle_calc = bbu_ref<circle_calc_rec>(bbu::circle_calc);
inline circle_line_rec& circle_line_calc = bbu_ref<circle_line_rec>(bbu::circle_line_calc);
inline circle_circle_rec& circle_circle_calc = bbu_ref<circle_circle_rec>(bbu::circle_circle_calc);
inline milling_calc_rec& milling_calc = bbu_ref<milling_calc_rec>(bbu::milling_calc);

// One tangent point with the circle it lies on (0.0001 of the length unit).
struct tangent_point_rec {
  int32_t centre_x, centre_y, radius, point_x, point_y;
};

// --- core state (ordinary memory) ---
extern int16_t current_calculator;        // CALC_TRIANGLE .. CALC_NONE, 6 and 7 with plot_screens_enabled
extern int16_t calculator_field;          // 0 the value line, 1.. the fields of the calculator
extern double calculator_value;           // the value on the calculator line
extern int16_t calculator_operator;       // 0 load, 1 add, 2 subtract, 3 multiply, 4 divide
extern int16_t calculator_status;         // 0 solved, -1/1 not possible, -2/2 no solution yet
extern int16_t alternate_solution_count;  // 0..3, advanced by re-entering a field's own value
extern int16_t milling_material;          // 0..20, 21 none chosen
extern int16_t milling_tool_type;         // 0 carbide, 1 high speed steel
extern int16_t last_drawn_calculator;     // drawn by the previous redraw
extern int16_t plot_screens_enabled;      // non-zero: calculators 6 and 7 exist; nothing sets it
extern uint8_t sine_table[90];            // 255 x sin(i degrees), rounded
extern int16_t calculator_math_error;     // -1 after a square root or arc sine of a value out of its domain
extern char circle_gcode_lines[4][circle_gcode_size];  // G90 IJ, G90 R, G91 IJ, G91 R; "" absent
extern int16_t milling_seen_dimensioning; // DIMENSIONING at the milling calculator's last call
extern int16_t milling_drawn_material;    // material of the last drawing, -1 none yet
extern int16_t milling_flash_phase;       // bit 5 of the tick at the last range drawing, -1 none yet

// --- move builder state (ordinary memory) ---
extern tangent_point_rec move_from;
extern tangent_point_rec move_to;
extern char move_from_letter;             // 'A'..'D', 0 at start
extern char move_to_letter;
extern int16_t move_builder_state;        // 0 idle, 1 start point, 2 next point, 3 direction, 4 block written
extern int16_t move_direction;            // 0 clockwise, 1 counter-clockwise, 2 straight
extern int16_t move_mode;                 // 7 absolute words (G90), 8 incremental (G91)

// --- services for other areas ---
void reset_calculator();                  // start of the control: the sine table, no material
void clear_calculator_entry();            // POWER UP/RESTART: calculator 0 (LATHE 2) and its material
void reset_calculators(int16_t show);     // clears every calculator; show: the status text too
void set_calculator_value(double value);
void select_calculator(int16_t n);
void append_calculator_value_to_input();  // KFUN3 on MDI and EDIT: the value (or circle block) onto the input line
void set_calculator_spare_word(int16_t w);  // a word nothing in the system reads
int16_t get_calculator_spare_word();

// --- the calculator step (HELP/CALC page, every pass while a calculator tab is entered) ---
void run_calculator_step();
int16_t calculator_field_count();         // fields of the current calculator, value line not counted

// --- core pieces the calculators share ---
// The expression in text (length characters): 0 with *out, -2 for a number
// too long, too many numbers or a division by zero, -3 for a bad character.
int16_t evaluate_expression(const char* text, int16_t length, double* out);
void apply_calculator_operator(double v); // the operator on the calculator value; clears the input line
// The common entry rule: 0 when *v goes into the highlighted field, 1 when
// the key was dealt with here, -1 after an expression error (message shown).
int16_t take_entry_value(double field_value, int16_t field_empty, double* v);
int16_t entry_marks_entered();            // -1 when the entry makes a field entered, 0 when it clears it
void show_calculator_invalid_number();
int16_t table_sine(int16_t degrees);      // 255 x sine of whole degrees
void draw_calculator_frame(int16_t rows);
void draw_calculator_value_line();
void show_calculator_status(int16_t status);
// x rounded into *out when finite and within 32 bits; false otherwise.
bool round_checked(double x, int32_t* out);
double checked_sqrt(double x);            // sets calculator_math_error below 0
void print_value_field(int32_t value, int16_t empty, int16_t decimals, int16_t inverse);  // at the cursor

// --- triangle ---
void enter_triangle_value();
int16_t solve_triangle();
int16_t check_triangle();
void draw_triangle_fields();
void draw_blank_triangle();

// --- circle ---
void enter_circle_value();
int16_t solve_circle();
int16_t check_circle();
void draw_circle_fields();
void draw_blank_circle();
void build_circle_gcode();  // MILL four G90/G91 lines; LATHE two lines, X a diameter

// --- tab 2: MILL milling and tapping, LATHE turning and tapping ---
void enter_milling_value();
void solve_milling();               // LATHE: the nine-field solver
// milling_calc value i as computed; a value that is not finite leaves it as it was.
void put_computed_milling_value(int i, double v);
// How many of the listed milling_calc values are known.
int milling_values_known(std::initializer_list<int> list);
// Steps both tab-2 solvers share on milling_calc (value indexes 0..8 alike):
// two of pitch (threads in inch), tapping rpm and tapping feed give the third.
void solve_tapping_three(bool metric);
// Three of rpm, flutes, feed and chip load give the fourth; true when that
// was the rpm (the caller then completes diameter, surface speed and rpm).
bool solve_chip_load_four();
void draw_milling_calculator();

// --- tangents ---
int16_t enter_circle_line_value();
int16_t enter_circle_circle_value();
void solve_circle_line();
void solve_straight_tangents();
void solve_cross_tangents();
void draw_circle_line_figure();
void draw_circle_circle_figure();
void draw_circle_line_fields();
void draw_circle_circle_fields();
void show_tangent_prompt(int16_t kind);
void draw_pixel_circle(int16_t x, int16_t y, int16_t r);
void draw_radius_line(double angle, int16_t x, int16_t y, int16_t r);
void put_label_at_angle(char ch, int16_t r, double angle, int16_t x, int16_t y);

// --- move builder ---
void step_move_builder();
void pick_tangent_point(char* letter, tangent_point_rec* rec, int16_t key);  // A B on circle 1, C D on circle 2
int16_t classify_move(char from, char to);  // -1 an arc (same circle), 0 a straight move
void show_move_prompt(int16_t step, char from, char to);
void build_move_line(const tangent_point_rec* from, const tangent_point_rec* to, int16_t direction, int16_t mode);

// Puts this area's RAM words back to their values at program start.
void reset_calculator_words();
