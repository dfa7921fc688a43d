// The quick code's screens: one state machine advanced once a pass by the
// JXD tab of the conversational page. The operator picks a category from a
// list, a template from a 3 x 3 grid of small drawings, types a value for
// each variable while the large drawing shows where it goes, and chooses
// where the G-code goes. Popups (help, template-program list, output menu,
// destination list, not-found page, game) run inside the same dispatch. Only
// the "Lose all data" question waits inside a pass, with the periodic service
// kept running. Runs on the CNC thread.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "emulator/keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "interpreter/machine_queries.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

quick_code_rec quick_code_context;
int32_t last_entry_result;
cursor_mark_rec lose_data_question;
int16_t quick_code_changed;

namespace {

constexpr int16_t LABEL_YES_NO = 32;  // "(Y/N)?"
window_rec lose_data_window;

quick_code_rec& qc = quick_code_context;

void create_quick_code_views() {
  set_colour(16);
  set_view_rects(&qc.main_view, conv_page_top + 3, 3, 352, 451, conv_page_top + 3, 3, 352, 451);
  set_view_rects(&qc.text_view, conv_page_top + 3, 453, 293, 625, -1, 0, 18, 19);
  set_view_rects(&qc.message_view, 295, 453, 352, 625, 0, 0, 3, 19);
  for (view_rec* v : {&qc.main_view, &qc.text_view, &qc.message_view}) {
    draw_view_frame(v);
    clear_view(v);
  }
  set_colour(23);
}

void reset_records() {
  qc.categories = qc_category_list_rec{};
  qc.categories.selected = -1;
  qc.templates = qc_template_list_rec{};
  qc.templates.selected = -1;
  qc.templates.last_page = -1;
  qc.templates.last_highlight = -1;
  empty_template(&qc.tpl);
  qc.popup = qc_popup_rec{};
  qc.popup.kind = -2;
  qc.popup.return_step = -2;
  qc.cursor = &template_cursor;
}

// Finds the template program; 0 found (categories read), -1 not found.
int16_t locate_template_program(int16_t chosen) {
  if (chosen) quick_code_program_number = qc.popup.chosen_number;
  const int16_t index = find_program_by_number(quick_code_program_number, 1);
  if (index < 0) return -1;
  template_cursor = program_offsets[index];
  qc.program_start = qc.tpl.program_start = template_cursor;
  qc.program_number = qc.tpl.program_number = quick_code_program_number;
  return 0;
}

void show_not_found() {
  qc.step = QC_NOT_FOUND;
  qc.popup.kind = QC_NOT_FOUND;
  qc.popup.return_step = QC_NOT_FOUND;
  qc.popup.draw_request = -1;
}

void reload_quick_code() {
  const int32_t chosen = qc.popup.chosen_number;
  reset_records();
  qc.popup.chosen_number = chosen;
  qc.popup.reload_request = -1;  // the flag below reads it; cleared at the end
  create_quick_code_views();
  if (locate_template_program(1) == 0) {
    qc.step = QC_CATEGORY_LIST;
    read_categories(&template_cursor);
  } else {
    show_not_found();
  }
  qc.popup.draw_request = qc.step == QC_NOT_FOUND ? -1 : 0;
  qc.popup.reload_request = 0;
  qc.popup.redraw_request = -1;
}

// --- the category list ---

void draw_category_list() {
  const qc_category_list_rec& list = qc.categories;
  for (int32_t j = 0; j < qc_category_max; ++j) {
    const int32_t index = list.page * qc_category_max + j;
    char row[40];
    if (index < list.count)
      format_string(row, "%-18s", list.names[index]);
    else
      format_string(row, "%18s", "");
    qc.text_view.mode = index == list.cursor ? -1 : 1;
    draw_view_text(&qc.text_view, 1, j, row);
  }
  qc.text_view.mode = 1;
}

void run_category_step() {
  poll_handle_as_cursor_key();
  qc_category_list_rec& list = qc.categories;
  const int16_t key = conversational_key;
  switch (key) {
    case KLEFT:
    case KUP:
      list.cursor = list.cursor > 0 ? list.cursor - 1 : (list.count > 0 ? list.count - 1 : 0);
      break;
    case KRIGHT:
    case KDOWN:
      list.cursor = list.cursor + 1 < list.count ? list.cursor + 1 : 0;
      break;
    case KPUP:
    case KPDOWN:
      list.page = 0;  // one page
      break;
    case KUNDO:
    case KCANCEL:
      list.selected = -1;
      break;
    case KWRITE:
      list.selected = list.cursor < list.count ? list.cursor : -1;
      break;
    default:
      return;
  }
  conversational_key = 0;
  qc.popup.redraw_request = -1;
  if (key == KWRITE && list.selected >= 0) {
    template_cursor = list.positions[list.selected];
    qc_template_list_rec& t = qc.templates;
    const int32_t column = t.column, row = t.row;
    t = qc_template_list_rec{};
    t.selected = -1;
    t.last_page = -1;
    t.last_highlight = -1;
    t.column = column, t.row = row;
    read_templates(&t, &template_cursor);
    qc.step = QC_TEMPLATE_GRID;
  }
}

// --- the template grid ---

int32_t grid_index() { return qc.templates.page * 9 + qc.templates.row * 3 + qc.templates.column; }

view_rec cell_view(int32_t column, int32_t row) {
  view_rec v{};
  int16_t top, left, bottom, right;
  get_grid_cell(&qc.main_view, column, row, &top, &left, &bottom, &right);
  set_view_rects(&v, top, left, bottom, right, top, left, bottom, right);
  return v;
}

void cell_frames(int32_t index, int16_t style) {
  const int32_t cell = index % 9;
  const view_rec v = cell_view(cell % 3, cell / 3);
  set_colour(64);
  draw_frame(int16_t(v.screen_left), int16_t(v.screen_top), int16_t(v.screen_right), int16_t(v.screen_bottom), style);
  draw_frame(int16_t(v.screen_left + 1), int16_t(v.screen_top + 1), int16_t(v.screen_right - 1),
             int16_t(v.screen_bottom - 1), style);
  set_colour(16);
}

void show_template_name() {
  clear_view(&qc.message_view);
  const int32_t index = grid_index();
  draw_view_text(&qc.message_view, 1, 1, index < qc.templates.count ? qc.templates.entries[index].name : "EMPTY");
}

void move_template_highlight(int32_t from, int32_t to) {
  if (from >= 0) cell_frames(from, 0);
  cell_frames(to, 1);
}

void update_template_grid() {
  set_colour(16);
  qc_template_list_rec& t = qc.templates;
  const int32_t index = grid_index();
  if (t.last_page == t.page && t.last_highlight != index) {
    move_template_highlight(t.last_highlight, index);
    show_template_name();
  } else if (t.last_page != t.page) {
    draw_template_grid();
    show_template_name();
  }
  t.last_page = t.page;
  t.last_highlight = index;
  set_colour(23);
}

void run_template_step() {
  poll_handle_as_cursor_key();
  qc_template_list_rec& t = qc.templates;
  const int16_t key = conversational_key;
  switch (key) {
    case KLEFT:
      t.column = t.column > 0 ? t.column - 1 : 2;
      break;
    case KRIGHT:
      t.column = t.column < 2 ? t.column + 1 : 0;
      break;
    case KUP:
      t.row = t.row > 0 ? t.row - 1 : 2;
      break;
    case KDOWN:
      t.row = t.row < 2 ? t.row + 1 : 0;
      break;
    case KPUP:
    case KPDOWN: {
      const int32_t page = key == KPUP ? (t.page > 0 ? t.page - 1 : t.page)
                                       : (t.page + 1 < t.page_count ? t.page + 1 : t.page);
      conversational_key = 0;
      if (page == t.page) return;  // a single page redraws nothing
      t.page = page;
      qc.popup.redraw_request = -1;
      return;
    }
    case KWRITE:
    case KUNDO:
    case KCANCEL: {
      const int32_t index = grid_index();
      t.selected = key == KWRITE && index < t.count ? index : -1;
      t.last_page = -1;
      conversational_key = 0;
      set_colour(16);
      if (t.selected < 0) {
        clear_view(&qc.main_view);
        clear_view(&qc.message_view);
        qc.step = QC_CATEGORY_LIST;
      } else {
        template_cursor = t.entries[t.selected].position;
        read_template(&qc.tpl, &template_cursor);
        clear_view(&qc.main_view);
        clear_view(&qc.text_view);
        qc.step = QC_PARAMETER_ENTRY;
      }
      qc.popup.redraw_request = -1;
      set_colour(23);
      return;
    }
    default:
      return;
  }
  conversational_key = 0;
  qc.popup.redraw_request = -1;
}

// --- parameter entry ---

bool all_variables_entered() {
  for (int32_t i = 0; i < qc.tpl.variable_count; ++i)
    if (!(qc.tpl.variables[i].flags & QCV_VALUE)) return false;
  return true;
}

void select_variable(int32_t index) {
  qc.tpl.current_index = int16_t(index);
  qc.tpl.current = &qc.tpl.variables[index];
  qc.tpl.iterator = index + 1;
}

void draw_variable_labels() {
  for (int32_t i = 0; i < qc.tpl.variable_count; ++i) {
    const qc_variable_rec& v = qc.tpl.variables[i];
    if (v.flags & QCV_POSITION) draw_view_text(&qc.main_view, v.x, v.y, get_variable_caption(&v));
  }
}

void message_text(const char* text) {
  clear_view(&qc.message_view);
  draw_view_text(&qc.message_view, 1, 1, text);
}

constexpr char estopped_text[] = "\"E-STOPPED!\" RESET E-STOP, THEN PRESS WRITE TO CONTINUE.";

void show_estopped() {
  message_text(estopped_text);
  remove_edit_cursor();
  show_message("RESET E-STOP!", -1);
}

bool estop_engaged() { return estop_pressed_word.load() != 0; }

int32_t handle_parameter_key() {
  poll_handle_as_cursor_key();
  qc_template_rec& t = qc.tpl;
  switch (conversational_key) {
    case KLEFT:
    case KUP:
      conversational_key = 0;
      if (t.current_index <= 0) return 0;
      select_variable(t.current_index - 1);
      return 3;
    case KRIGHT:
    case KDOWN:
      conversational_key = 0;
      if (t.current_index + 1 >= t.variable_count) return 0;
      select_variable(t.current_index + 1);
      return 3;
    case KUNDO:
    case KCANCEL:
      conversational_key = 0;
      return 2;
    case KWRITE:
      conversational_key = 0;
      if (t.current) parse_variable_value(t.current, input_line);
      if (all_variables_entered()) {
        clear_input_line();
        return 1;
      }
      if (t.current_index + 1 < t.variable_count) select_variable(t.current_index + 1);
      clear_input_line();
      return 3;
    default:
      return 0;
  }
}

void confirm_lose_all_data() {
  window_rec* win = &lose_data_window;
  create_window(win, "", 0, 7, 7, 434, 260, 34);
  set_window_highlight(win, 0, 255);
  draw_window(win, -1);
  char text[64];
  format_string(text, "Lose all data %s", get_label_text(LABEL_YES_NO));
  int32_t width = int32_t(std::strlen(text)) * 8;
  if (width > 260) width = 260;
  draw_window_text(win, int16_t((260 - width) / 2), 10, text, 260);
  int16_t key = 0;
  while (key != 'Y' && key != 'N') key = wait_key_serviced();
  draw_window(win, 0);
  clear_input_line();
  lose_data_question.state = uint8_t(key);
}

void run_parameter_step() {
  if (qc.popup.kind == QC_OUTPUT || qc.popup.kind == QC_SELECT_PROGRAM ||
      (current_cursor_mark == &lose_data_question && lose_data_question.state != 0)) {
    finish_parameter_step(last_entry_result);
    return;
  }
  last_entry_result = handle_parameter_key();
  if (last_entry_result == 3) {
    draw_variable_list();
  } else if (last_entry_result == 1) {
    draw_variable_list();
    set_colour(16);
    if (estop_engaged()) {
      show_estopped();
    } else {
      message_text("All Data Entered.  Program will be created now.");
      qc.popup.return_step = qc.step;
      qc.popup.kind = QC_OUTPUT;
      qc.popup.draw_request = -1;
    }
  } else if (last_entry_result == 2) {
    set_colour(16);
    message_text("Warning.  All data you have entered will be lost.");
    start_question(&lose_data_question);
    confirm_lose_all_data();
  }
  set_colour(23);
}

void draw_parameter_screen() {
  set_colour(16);
  draw_view_frame(&qc.main_view);
  clear_view(&qc.main_view);
  draw_diagram(&qc.tpl.diagram, &qc.main_view, QC_DRAW_GEOMETRY);
  draw_variable_labels();
  draw_diagram(&qc.tpl.diagram, &qc.main_view, QC_DRAW_ANNOTATIONS);
  set_colour(23);
  draw_variable_list();
}

}  // namespace

// --- the interfaces ---

int32_t get_entry_scale(const qc_variable_rec* v) {
  if (v->flags & QCV_F) return 10000;
  if (v->flags & QCV_TH) return 1000;
  if (v->flags & QCV_T) return 100;
  if (v->flags & QCV_O) return 10;
  return 1;
}

int16_t parse_variable_value(qc_variable_rec* v, const char* line) {
  enum { START, SIGN, LEAD_POINT, INTEGER, FRACTION } state = START;
  int32_t sign = 1;
  int64_t integer = 0, fraction = 0;
  int32_t weight = 1000;
  bool point = false, empty = true;
  for (const char* p = line; *p && *p != '\n' && *p != '\r'; ++p) {
    const char c = *p;
    const bool digit = c >= '0' && c <= '9';
    bool ok = false;
    switch (state) {
      case START:
        if (c == ' ') {
          ok = true;
          break;
        }
        if (c == '+' || c == '-') {
          sign = c == '-' ? -1 : 1;
          state = SIGN, ok = true;
          break;
        }
        // Past the blanks and the sign, the number starts as after a sign.
        [[fallthrough]];
      case SIGN:
        if (digit) {
          integer = c - '0';
          state = INTEGER, ok = true;
        } else if (c == '.') {
          point = true;
          state = LEAD_POINT, ok = true;
        }
        break;
      case LEAD_POINT:
      case FRACTION:
        if (digit) {
          fraction += (c - '0') * weight;
          weight /= 10;
          state = FRACTION, ok = true;
        }
        break;
      case INTEGER:
        if (digit) {
          integer = integer * 10 + (c - '0');
          // Mended: a magnitude above 214748.3647 does not fit the value word;
          // the text is refused instead of wrapping.
          if (integer > 214748) return 0;
          ok = true;
        } else if (c == '.') {
          point = true;
          state = FRACTION, ok = true;
        }
        break;
    }
    if (!ok) return 0;  // invalid: nothing changes
    if (c != ' ') empty = false;
  }
  if (empty && (v->flags & QCV_VALUE)) return 1;  // an empty line keeps the value
  int64_t value;
  if (point)
    value = integer * 10000 + fraction;
  else
    value = integer * (10000 / get_entry_scale(v));
  if (value > 2147483647) return 0;
  v->value = int32_t(sign * value);
  v->flags |= QCV_VALUE;
  return 1;
}

void get_grid_cell(const view_rec* v, int32_t column, int32_t row, int16_t* top, int16_t* left, int16_t* bottom,
                   int16_t* right) {
  const int32_t w = v->screen_right - v->screen_left, h = v->screen_bottom - v->screen_top;
  *left = int16_t(v->screen_left + column * (w - 2) / 3 + 1);
  *right = int16_t(v->screen_left + (column + 1) * (w - 2) / 3 + 1);
  *top = int16_t(v->screen_top + row * (h - 2) / 3 + 1);
  *bottom = int16_t(v->screen_top + (row + 1) * (h - 2) / 3 + 1);
}

void draw_template_grid() {
  set_colour(16);
  clear_view(&qc.main_view);
  const qc_template_list_rec& t = qc.templates;
  for (int32_t cell = 0; cell < 9; ++cell) {
    view_rec v = cell_view(cell % 3, cell / 3);
    const int32_t index = t.page * 9 + cell;
    if (index < t.count) {
      qc_diagram_rec diagram = t.entries[index].diagram;
      draw_diagram(&diagram, &v, QC_DRAW_GEOMETRY);
    } else {
      draw_empty_cell(&v);
    }
  }
  cell_frames(grid_index(), 1);
  set_colour(23);
}

void draw_variable_list() {
  qc_template_rec& t = qc.tpl;
  if (t.current_index > t.view_bottom) {
    t.view_top = int16_t(t.view_top + (t.current_index - t.view_bottom));
    t.view_bottom = t.current_index;
  } else if (t.current_index < t.view_top) {
    t.view_top = t.current_index;
    t.view_bottom = int16_t(t.view_top + 17);
  }
  const int32_t width = view_text_width(&qc.text_view);
  for (int32_t row = 0; row < 18; ++row) {
    const int32_t index = t.view_top + row;
    char line[64] = "";
    if (index < t.variable_count) {
      const qc_variable_rec& v = t.variables[index];
      char value[21];
      int32_t n = 0;
      if ((v.flags & QCV_VALUE) && format_variable_value(&v, value, int32_t(sizeof value), &n))
        format_string(line, "%s = %s", get_variable_caption(&v), value);
      else
        format_string(line, "%s = ?", get_variable_caption(&v));
    }
    int32_t n = int32_t(std::strlen(line));
    if (n > width) n = width;
    while (n < width) line[n++] = ' ';
    line[n] = 0;
    qc.text_view.mode = index == t.current_index && index < t.variable_count ? -1 : 1;
    draw_view_text(&qc.text_view, 1, row, line);
  }
  qc.text_view.mode = 1;
}

void finish_parameter_step(int32_t result) {
  if (estop_engaged()) {
    show_estopped();
    return;
  }
  int32_t decision = 0;  // 1 yes, -1 no, 0 wait
  const bool asked = current_cursor_mark == &lose_data_question;
  if (asked && lose_data_question.state == 'Y') {
    decision = 1;
  } else if (asked && lose_data_question.state == 'N') {
    decision = -1;
  } else if (result == 1) {
    const int32_t r = run_quick_code_popup();
    if (r == -1) decision = 1;
    else if (r == 0) decision = -1;
  }
  if (decision == 0) return;
  set_colour(16);
  clear_view(&qc.message_view);
  if (result == 1 && decision == 1) {
    write_template_output(&qc.tpl);
    qc.step = QC_CATEGORY_LIST;
    if (qc.popup.destination == MODE_MDI) {
      recompute_program_pointers();
    } else {
      enter_edit_mode(0);
    }
  } else if (result == 2 && decision == 1) {
    qc.step = QC_TEMPLATE_GRID;
    qc.tpl.view_top = 0;
    qc.tpl.view_bottom = 17;
    qc.tpl.current_index = 0;
    clear_view(&qc.main_view);
    clear_view(&qc.text_view);
    qc.popup.redraw_request = -1;
  }
  set_colour(23);
  remove_edit_cursor();
  lose_data_question.state = 0;
}

void load_quick_code() {
  reset_records();
  qc.tpl.current_index = 0;
  qc.tpl.view_top = 0;
  qc.tpl.view_bottom = 17;
  create_quick_code_views();
  if (locate_template_program(0) == 0) {
    qc.step = QC_CATEGORY_LIST;
    read_categories(&template_cursor);
  } else {
    show_not_found();
    dispatch_quick_code();
  }
}

void redraw_quick_code() {
  const int32_t kind = qc.popup.kind;
  if (kind < QC_OUTPUT) {
    if (qc.step == QC_CATEGORY_LIST) {
      draw_category_list();
    } else if (qc.step == QC_TEMPLATE_GRID) {
      update_template_grid();
    } else if (qc.step == QC_PARAMETER_ENTRY) {
      draw_parameter_screen();
    }
    qc.popup.redraw_request = 0;
  } else if (kind == QC_OUTPUT || kind == QC_SELECT_PROGRAM) {
    qc.popup.draw_request = -1;
    qc.popup.redraw_request = 0;
  }
}

void dispatch_quick_code() {
  const int32_t kind = qc.popup.kind;
  if (conversational_key == KFUN1 && qc.step != QC_HELP && qc.step != QC_SELECT_TEMPLATE && kind != QC_OUTPUT &&
      kind != QC_SELECT_PROGRAM && kind != QC_NOT_FOUND) {
    qc.popup.return_step = qc.step;
    qc.step = qc.popup.kind = QC_HELP;
    qc.popup.draw_request = -1;
    conversational_key = 0;
  } else if (conversational_key == KFUN2 && qc.step != QC_HELP && qc.step != QC_SELECT_TEMPLATE &&
             kind != QC_OUTPUT && kind != QC_SELECT_PROGRAM) {
    qc.popup.return_step = qc.step;
    qc.step = qc.popup.kind = QC_SELECT_TEMPLATE;
    qc.popup.draw_request = -1;
    conversational_key = 0;
  }
  switch (qc.step) {
    case QC_CATEGORY_LIST:
      run_category_step();
      break;
    case QC_TEMPLATE_GRID:
      run_template_step();
      break;
    case QC_PARAMETER_ENTRY:
      run_parameter_step();
      break;
    case QC_OUTPUT:
    case QC_SELECT_PROGRAM:
      break;
    default:
      if (qc.popup.reload_request == -1) {
        reload_quick_code();
      } else {
        qc.step = run_quick_code_popup();
        if (qc.step == QC_TEMPLATE_GRID) draw_template_grid();
      }
      break;
  }
}

void quick_code_step(int16_t first) {
  if (first || quick_code_changed == -1) {
    load_quick_code();
    redraw_quick_code();
    quick_code_changed = 0;
  } else if (qc.popup.redraw_request) {
    redraw_quick_code();
    qc.popup.redraw_request = 0;
  }
  dispatch_quick_code();
}

int16_t filter_quick_code_cancel(int16_t key) {
  if (key == KCANCEL && qc.step > 0 && qc.step != QC_NOT_FOUND) return KUNDO;
  return key;
}

void mark_quick_code_changed() { quick_code_changed = -1; }
void clear_quick_code_changed() { quick_code_changed = 0; }

void redraw_quick_code_screen() {
  create_quick_code_views();
  if (qc.step == QC_CATEGORY_LIST) {
    draw_category_list();
  } else if (qc.step == QC_TEMPLATE_GRID) {
    draw_template_grid();
    show_template_name();
  } else if (qc.step == QC_PARAMETER_ENTRY) {
    draw_parameter_screen();
  }
  if (qc.popup.kind >= QC_HELP && qc.popup.kind != QC_GAME) qc.popup.draw_request = -1;
}

void reset_quick_code_state() {
  clear_quick_code_changed();
  reset_records();
  qc.step = QC_CATEGORY_LIST;
}

void reset_quick_code_screen_words() {
  quick_code_context = quick_code_rec{};  // qc refers to it
  last_entry_result = 0;
  lose_data_question = cursor_mark_rec{};
  quick_code_changed = 0;
  lose_data_window = window_rec{};
}
