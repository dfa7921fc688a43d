// The quick code: G-code made from templates that the operator keeps as an
// ordinary program in memory (O09997 unless another is chosen), filled in on
// the conversational page's JXD tab. The template program is a list of
// comment blocks: categories of up to nine templates, each with a line
// drawing, a list of variables and the G-code lines that use them. This
// header holds the reader of that program, the scaled views and the diagram
// strokes, the output into the current program, the screens with their popups
// and the hidden game. Runs on the CNC thread; owns nothing battery-backed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "program/quick_code.h"  // cursor_mark_rec of the yes/no question

// ------------------------------------------------------------ the reader

extern int32_t quick_code_program_number;  // the template program, 9997 at start
extern int32_t template_cursor;            // the reader's one read position (program-memory offset)

inline constexpr int qc_category_max = 17;   // categories read
inline constexpr int qc_template_max = 9;    // templates of a category
inline constexpr int qc_variable_max = 25;   // variables of a template
inline constexpr int qc_template_name_max = 60;

struct qc_diagram_rec {
  int32_t* position;  // the read position the items are read through
  int32_t first;      // position of the first item
  int32_t top, left, bottom, right;  // bounding rectangle in template units (y up)
};

struct qc_stroke_rec {
  int32_t kind;  // 1 line, 2 arc
  int32_t sx, sy, ex, ey;
  int32_t cx, cy;
  int32_t radius;
  int32_t direction;  // 1 clockwise, 2 counter-clockwise
};

struct qc_label_rec {
  int32_t x, y;
  char text[21];
};

struct qc_point_rec {
  int32_t x, y;
};

struct qc_category_list_rec {
  int32_t selected;
  int32_t cursor;
  int32_t page;
  int32_t count;
  int32_t page_count;
  int32_t positions[24];
  char names[24][20];
};

struct qc_template_entry_rec {
  int32_t position;
  qc_diagram_rec diagram;
  char name[qc_template_name_max + 1];
};

struct qc_template_list_rec {
  int32_t selected;
  int32_t page;
  int32_t count;
  int32_t page_count;
  int32_t column, row;
  qc_template_entry_rec entries[qc_template_max];
  int32_t last_page;       // last drawn page, -1 none
  int32_t last_highlight;  // last highlighted index, -1 none
};

// Variable flags.
inline constexpr uint32_t QCV_F = 0x2;
inline constexpr uint32_t QCV_TH = 0x4;
inline constexpr uint32_t QCV_T = 0x8;
inline constexpr uint32_t QCV_O = 0x10;
inline constexpr uint32_t QCV_N = 0x100;          // output without decimal point
inline constexpr uint32_t QCV_POSITION = 0x10000; // has a diagram position
inline constexpr uint32_t QCV_VALUE = 0x1000000;  // has a value

struct qc_variable_rec {
  char name[9];
  char label[21];
  char prompt[2];  // always empty: a prompt line is read but not kept
  int32_t x, y;
  uint32_t flags;
  int32_t value;  // the number times 10000
};

struct qc_gcode_section_rec {
  int32_t* position;
  int32_t first;
  int32_t end;      // position of the "(END GCODE" line
  int32_t current;  // 0 until lines are read
};

struct qc_template_rec {
  qc_diagram_rec diagram;
  qc_variable_rec variables[qc_variable_max + 1];
  int32_t variable_count;
  int16_t current_index;
  int16_t view_bottom;
  int16_t view_top;
  int32_t iterator;
  qc_variable_rec* current;
  qc_gcode_section_rec gcode;
  char title[64];
  int32_t program_start;   // start offset of the template program when located
  int32_t program_number;  // its number
};

// Reads the block at *position into buffer (size bytes, ends with 0) and
// moves the position on; 0 at the end of the program (position unchanged).
int32_t read_template_line(char* buffer, int32_t size, int32_t* position);
void show_reader_message(const char* text);
int32_t parse_name_line(const char* text, char* destination, int32_t size);  // 0 done, -1 "Missing NAME"
void read_categories(int32_t* position);
void read_templates(qc_template_list_rec* list, int32_t* position);
void read_template(qc_template_rec* tpl, int32_t* position);
// Diagram item classes.
inline constexpr int32_t QCD_END = 0, QCD_STROKE = 1, QCD_ZIGZAG = 2, QCD_LABEL = 3, QCD_DATUM = 4,
                         QCD_ARROW = 5, QCD_CIRCLE = 6, QCD_SKIPPED = 7;
int32_t read_diagram_item(qc_diagram_rec* diagram, qc_stroke_rec* stroke, qc_label_rec* label, qc_point_rec* datum);
// Reads the diagram's items from its position to its end, handing each to
// visit(kind, stroke, label, datum); an item's records keep what the items
// before it left in the fields it does not read.
template <class Visit>
void for_each_diagram_item(qc_diagram_rec* diagram, Visit&& visit) {
  qc_stroke_rec stroke{};
  qc_label_rec label{};
  qc_point_rec datum{};
  for (;;) {
    const int32_t kind = read_diagram_item(diagram, &stroke, &label, &datum);
    if (kind == QCD_END) return;
    visit(kind, stroke, label, datum);
  }
}
void read_diagram_bounds(qc_diagram_rec* diagram, int32_t* position);
void inflate_rect(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right, int32_t by);
void read_variables(qc_template_rec* tpl, int32_t* position);
void empty_template(qc_template_rec* tpl);  // as at loading: nothing of an earlier template remains
qc_variable_rec* find_variable(qc_template_rec* tpl, const char* text);
const char* get_variable_caption(const qc_variable_rec* v);
// Arc set-up shared by the reader and the view: centre from the radius and direction.
void init_arc_stroke(qc_stroke_rec* s, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t radius,
                     int32_t direction, int32_t flip);

// ------------------------------------------------------------ views and drawing

struct view_rec {
  int32_t top, left, bottom, right;                      // logical rectangle
  int32_t screen_top, screen_left, screen_bottom, screen_right;  // pixels
  int16_t end_column, end_row;                           // of the last text written
  int32_t mode;                                          // 1 draw, -1 highlight, 0 erase
};

void set_view_rects(view_rec* v, int32_t stop, int32_t sleft, int32_t sbottom, int32_t sright, int32_t top,
                    int32_t left, int32_t bottom, int32_t right);
void view_to_screen(const view_rec* v, int32_t x, int32_t y, int16_t* px, int16_t* py);
int16_t view_text_width(const view_rec* v);
void draw_view_text(view_rec* v, int32_t x, int32_t y, const char* text);
void draw_view_frame(const view_rec* v);
void clear_view(const view_rec* v);
void clear_view_text(const view_rec* v);
void draw_line_by_mode(int32_t mode, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void plot_pixel_by_mode(int32_t mode, int16_t x, int16_t y);
void draw_arrow(const view_rec* v, int16_t sx, int16_t sy, int16_t ex, int16_t ey);
void draw_zigzag_line(const view_rec* v, int16_t sx, int16_t sy, int16_t ex, int16_t ey);
void draw_datum_symbol(const view_rec* v, int16_t mx, int16_t my);
void draw_view_arc(const view_rec* v, const qc_stroke_rec* s);
void draw_view_circle(const view_rec* v, int32_t cx, int32_t cy, int32_t r);
void draw_empty_cell(view_rec* v);
inline constexpr int32_t QC_DRAW_GEOMETRY = 1, QC_DRAW_ANNOTATIONS = 4;
void draw_diagram(qc_diagram_rec* diagram, view_rec* v, int32_t flags);
double diagram_arc_length(const qc_stroke_rec* s);  // pixels, rounded
// Steps the pixels of an arc stroke, calling back (x, y, data) for each.
void step_arc(const qc_stroke_rec* s, void (*callback)(int32_t, int32_t, void*), void* data);

// ------------------------------------------------------------ output

int16_t format_variable_value(const qc_variable_rec* v, char* out, int32_t room, int32_t* count);
int16_t substitute_variables(qc_template_rec* tpl, const char* line, char* out, int32_t room, int32_t* length);
void blank_m30(char* line);
float evaluate_expression(const char* text);
void evaluate_bracket_expressions(char* line, size_t size);
void convert_comment_keywords(char* line, size_t size);
int32_t read_gcode_line(qc_gcode_section_rec* section, char* out, int32_t room, int32_t* length);
int16_t append_program_line(const char* text);
void write_template_output(qc_template_rec* tpl);

// ------------------------------------------------------------ screens

inline constexpr int32_t QC_CATEGORY_LIST = 0, QC_TEMPLATE_GRID = 1, QC_PARAMETER_ENTRY = 2, QC_HELP = 3,
                         QC_SELECT_TEMPLATE = 4, QC_OUTPUT = 5, QC_SELECT_PROGRAM = 6, QC_GAME = 7,
                         QC_NOT_FOUND = 8;
inline constexpr int32_t conv_page_top = 21;  // the conversational page's tab area top

struct qc_popup_rec {
  int32_t kind;
  int32_t return_step;
  int32_t draw_request;
  int32_t reload_request;
  int32_t chosen_number;
  int32_t destination;
  int32_t redraw_request;
};

struct quick_code_rec {
  int32_t step;
  qc_popup_rec popup;
  qc_category_list_rec categories;
  qc_template_list_rec templates;
  qc_template_rec tpl;
  int32_t program_start;
  int32_t program_number;
  view_rec main_view, text_view, message_view;
  int32_t* cursor;
};

struct popup_box_rec {
  int16_t x0, y0, x1, y1;
  int16_t first_column, first_row, last_column, last_row;
  int16_t first_line, cursor;
  int16_t width, height;
};

extern quick_code_rec quick_code_context;
extern int32_t last_entry_result;
extern cursor_mark_rec lose_data_question;
extern popup_box_rec popup_box;
extern int16_t message_box_shown;
extern int16_t quick_code_changed;

void quick_code_step(int16_t first);  // the JXD tab's pass
int16_t filter_quick_code_cancel(int16_t key);
void mark_quick_code_changed();
void clear_quick_code_changed();
void redraw_quick_code_screen();
void load_quick_code();
void redraw_quick_code();
void dispatch_quick_code();
// 1 a number was read into the variable, 0 the text is no number (nothing changed).
int16_t parse_variable_value(qc_variable_rec* v, const char* line);
int32_t get_entry_scale(const qc_variable_rec* v);
void get_grid_cell(const view_rec* v, int32_t column, int32_t row, int16_t* top, int16_t* left, int16_t* bottom,
                   int16_t* right);
void draw_template_grid();
void draw_variable_list();
void finish_parameter_step(int32_t result);
void reset_quick_code_state();

// ------------------------------------------------------------ popups

int32_t run_quick_code_popup();
void open_popup_box(int16_t col0, int16_t row0, int16_t col1, int16_t row1);
void draw_popup_frame(const char* title);
void draw_popup_text(int16_t column, int16_t row, const char* text);
void close_popup_box();
void show_message_box(int16_t x, int16_t y, const char* text);
extern const char quick_code_help_text[];
extern const char quick_code_not_found_text[];
int16_t quick_code_game_word(int16_t which, char* out);  // the two words that open the game and the credit line

// ------------------------------------------------------------ the game

extern int32_t game_sums[5][4];
extern int32_t game_state, game_sub_state, game_turn, game_moves;
void start_game();
void run_game();
void place_mark(int32_t row, int32_t column, int32_t who);
int32_t choose_computer_square();  // 1 when the control completed a line
void reset_quick_code_game_words();

// Put this area's RAM words back to their values at program start.
void reset_quick_code_reader_words();
void reset_quick_code_output_words();
void reset_quick_code_screen_words();
void reset_quick_code_popup_words();
