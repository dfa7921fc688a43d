// The reader of the quick code's template program: it walks the program's
// blocks as text (one comment block a line) and fills the category list, the
// template list of one category and the selected template with its diagram
// bounds, variables and G-code section. Every fault of the text is reported
// on the message line and loses only the line that holds it; the program is
// never changed. Runs on the CNC thread.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "conversational/quick_code.h"
#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/status_bar.h"

int32_t quick_code_program_number = 9997;
int32_t template_cursor;

namespace {

bool starts(const char* text, const char* keyword) {
  return compare_string_bounded(text, keyword, int32_t(std::strlen(keyword))) == 0;
}
// The keyword after the "(" of a line.
bool starts_after(const char* text, const char* keyword) { return text[0] != 0 && starts(text + 1, keyword); }

const char* skip_white(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}
const char* skip_word(const char* p) {
  while (*p && *p != ' ' && *p != '\t') ++p;
  return p;
}

// "%d" as the standard scan reads it: leading white space, a sign, digits.
bool scan_int(const char** p, int32_t* out) {
  const char* s = skip_white(*p);
  const char* d = s;
  if (*d == '+' || *d == '-') ++d;
  if (!std::isdigit(uint8_t(*d))) return false;
  int64_t v = 0;
  while (std::isdigit(uint8_t(*d))) {
    if (v < 1000000000) v = v * 10 + (*d - '0');
    ++d;
  }
  *out = int32_t(*s == '-' ? -v : v);
  *p = d;
  return true;
}

// "[%d,%d]" at p; the position after the "]" on success.
const char* scan_point(const char* p, int32_t* x, int32_t* y) {
  if (*p != '[') return nullptr;
  ++p;
  if (!scan_int(&p, x) || *p != ',') return nullptr;
  ++p;
  if (!scan_int(&p, y) || *p != ']') return nullptr;
  return p + 1;
}

// parse_point: the point at p or the three messages of a failed one.
const char* parse_point(const char* p, int32_t* x, int32_t* y) {
  const char* after = scan_point(p, x, y);
  if (!after) {
    show_reader_message("Failed to process");
    show_reader_message(p);
    show_reader_message("Expected [#,#]");
  }
  return after;
}

// Copies text up to ")" or the end, at most max characters.
void copy_up_to_paren(char* out, const char* text, int32_t max) {
  int32_t n = 0;
  while (n < max && text[n] && text[n] != ')') {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
}

bool is_name_char(char c) { return std::isalnum(uint8_t(c)) != 0; }

}  // namespace

int32_t read_template_line(char* buffer, int32_t size, int32_t* position) {
  const int32_t next = block_to_text(*position, scratch_line, 0);
  if (next == *position) {
    buffer[0] = 0;
    return 0;
  }
  *position = next;
  const char* text = reinterpret_cast<const char*>(block_line_buffer);
  int32_t n = 0;
  while (n < size - 1 && text[n]) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  return n;
}

void show_reader_message(const char* text) {
  show_message(text, 0);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) wait_key();
}

int32_t parse_name_line(const char* text, char* destination, int32_t size) {
  if (!starts(text, "NAME")) {
    show_reader_message("Missing NAME");
    return -1;
  }
  if (text[4] == ')' || (text[4] != 0 && text[5] == ')')) {
    std::strncpy(destination, "* NO NAME SET! *", size_t(size - 1));
    destination[size - 1] = 0;
    return 0;
  }
  const char* p = text + 4;
  if (*p == ' ') ++p;
  p = skip_white(p);
  if (*p == 0) {
    show_reader_message("Missing NAME");
    return -1;
  }
  // At most size characters; the name ends at the last ")" copied, else it
  // is cut to size - 1 characters.
  int32_t last_paren = -1;
  int32_t n = 0;
  while (n < size && p[n]) {
    if (p[n] == ')') last_paren = n;
    ++n;
  }
  const int32_t length = last_paren >= 0 ? last_paren : (n < size ? n : size - 1);
  std::memcpy(destination, p, size_t(length));
  destination[length] = 0;
  return 0;
}

void read_categories(int32_t* position) {
  qc_category_list_rec& list = quick_code_context.categories;
  char line[80];
  while (list.count < qc_category_max) {
    bool found = false;
    while (read_template_line(line, sizeof line, position) > 0) {
      if (starts(line, "(CATEGORY)")) {
        found = true;
        break;
      }
    }
    if (!found) break;
    const int32_t slot = list.count;
    list.positions[slot] = *position;
    bool counts = false;
    bool ended = false;
    while (!counts && !ended) {
      if (read_template_line(line, sizeof line, position) == 0) {
        ended = true;
      } else if (line[1] == 'N') {
        if (parse_name_line(line + 1, list.names[slot], 20) == 0) counts = true;
      } else if (starts(line, "(TEMPLATE")) {
        std::strcpy(list.names[slot], "* MISSING NAME! *");
        counts = true;
      } else if (starts(line, "(END CATEGORY")) {
        ended = true;
      }
    }
    if (counts) ++list.count;
  }
  if (list.count == 0) show_reader_message("No CATEGORY!");
  list.page_count = (list.count + 16) / 17;
}

void inflate_rect(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right, int32_t by) {
  if (*bottom < *top) {
    *top += by;
    *bottom -= by;
  } else {
    *top -= by;
    *bottom += by;
  }
  if (*left < *right) {
    *left -= by;
    *right += by;
  } else {
    *left += by;
    *right -= by;
  }
}

void read_diagram_bounds(qc_diagram_rec* diagram, int32_t* position) {
  diagram->position = position;
  diagram->first = *position;
  int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  auto take = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t lo_x = x0 < x1 ? x0 : x1, hi_x = x0 < x1 ? x1 : x0;
    const int32_t lo_y = y0 < y1 ? y0 : y1, hi_y = y0 < y1 ? y1 : y0;
    if (!any) {
      min_x = lo_x, max_x = hi_x, min_y = lo_y, max_y = hi_y;
      any = true;
      return;
    }
    if (lo_x < min_x) min_x = lo_x;
    if (hi_x > max_x) max_x = hi_x;
    if (lo_y < min_y) min_y = lo_y;
    if (hi_y > max_y) max_y = hi_y;
  };
  for_each_diagram_item(diagram, [&](int32_t kind, const qc_stroke_rec& stroke, const qc_label_rec& label,
                                     const qc_point_rec& datum) {
    switch (kind) {
      case QCD_STROKE:
      case QCD_ZIGZAG:
      case QCD_ARROW:
        take(stroke.sx, stroke.sy, stroke.ex, stroke.ey);
        break;
      case QCD_LABEL:
        take(label.x, label.y, label.x + int32_t(std::strlen(label.text)), label.y + 1);
        break;
      case QCD_DATUM:
        take(datum.x, datum.y, datum.x, datum.y);
        break;
      case QCD_CIRCLE:
        take(stroke.cx - stroke.radius, stroke.cy - stroke.radius, stroke.cx + stroke.radius,
             stroke.cy + stroke.radius);
        break;
      default:
        break;
    }
  });
  if (!any) {
    // A diagram without items: one unit around the origin, so drawing stays sound.
    diagram->top = 1, diagram->left = -1, diagram->bottom = -1, diagram->right = 1;
    return;
  }
  diagram->top = max_y, diagram->left = min_x, diagram->bottom = min_y, diagram->right = max_x;
  inflate_rect(&diagram->top, &diagram->left, &diagram->bottom, &diagram->right, 1);
}

namespace {

// Reads the template name for the grid; false when none was found.
void read_template_name(qc_template_entry_rec* entry, int32_t* position) {
  char line[80];
  for (;;) {
    const int32_t before = *position;
    if (read_template_line(line, sizeof line, position) == 0) break;
    if (starts(line, "(NAME ")) {
      copy_up_to_paren(entry->name, line + 6, qc_template_name_max);
      return;
    }
    if (starts(line, "(DIAGRAM") || starts(line, "(END TEMPLATE")) {
      show_reader_message("Part Template has no Name.");
      *position = before;
      break;
    }
  }
  std::strcpy(entry->name, "UNNAMED");
}

// 1 found, 0 not (the template does not count).
int32_t find_diagram_section(int32_t* position) {
  char line[80];
  while (read_template_line(line, sizeof line, position) > 0) {
    if (starts(line, "(DIAGRAM")) return 1;
    if (starts(line, "(END TEMPLATE")) {
      show_reader_message("Part Template contains no Diagram Section.");
      return 0;
    }
  }
  show_reader_message("Part Template contains no Diagram Section.");
  show_reader_message("END TEMPLATE keyword is missing.");
  return 0;
}

}  // namespace

void read_templates(qc_template_list_rec* list, int32_t* position) {
  char line[80];
  while (list->count < qc_template_max) {
    bool found = false;
    bool stop = false;
    for (;;) {
      if (read_template_line(line, sizeof line, position) == 0) {
        show_reader_message("END CATEGORY keyword is missing.");
        stop = true;
        break;
      }
      if (starts(line, "(TEMPLATE")) {
        found = true;
        break;
      }
      if (starts(line, "(END CATEGORY")) {
        stop = true;
        break;
      }
    }
    if (stop || !found) break;
    qc_template_entry_rec* entry = &list->entries[list->count];
    *entry = qc_template_entry_rec{};
    entry->position = *position;
    read_template_name(entry, position);
    if (!find_diagram_section(position)) continue;
    read_diagram_bounds(&entry->diagram, position);
    ++list->count;
  }
  list->page_count = (list->count + 8) / 9;
}

// --- diagram items ---

void init_arc_stroke(qc_stroke_rec* s, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t radius,
                     int32_t direction, int32_t flip);

namespace {

// parse_stroke: text after "("; false on failure (messages shown as the rules say).
bool parse_stroke(const char* text, const char* whole, qc_stroke_rec* s) {
  const char* first = std::strchr(text, '[');
  if (!first) {
    show_reader_message("Start point missing in:");
    show_reader_message(whole);
    return false;
  }
  int32_t sx, sy, ex, ey;
  if (!scan_point(first, &sx, &sy)) {
    show_reader_message("Failed to process start point in:");
    show_reader_message(whole);
    return false;
  }
  const char* second = std::strchr(first + 1, '[');
  if (!second) {
    show_reader_message("End point missing in:");
    show_reader_message(whole);
    return false;
  }
  if (!scan_point(second, &ex, &ey)) {
    show_reader_message("Failed to process end point in:");
    show_reader_message(whole);
    return false;
  }
  if (sx == ex && sy == ey) return false;
  if (text[0] == 'L' || text[0] == 'T' || text[0] == 'A') {
    *s = qc_stroke_rec{};
    s->kind = 1;
    s->sx = sx, s->sy = sy, s->ex = ex, s->ey = ey;
    return true;
  }
  if (!starts(text, "CW") && !starts(text, "CCW")) return false;
  const int32_t direction = text[2] == 'W' ? 2 : 1;
  const char* close = std::strchr(second, ']');
  if (!close) {
    show_reader_message("Missing radius in:");
    show_reader_message(whole);
    return false;
  }
  const char* p = close + 1;
  int32_t radius = 0;
  if (!scan_int(&p, &radius)) {
    show_reader_message("Failed to process radius Expected number.");
    show_reader_message(close + 1);
    return false;
  }
  init_arc_stroke(s, sx, sy, ex, ey, std::abs(radius), direction, 0);
  return true;
}

}  // namespace

int32_t read_diagram_item(qc_diagram_rec* diagram, qc_stroke_rec* stroke, qc_label_rec* label, qc_point_rec* datum) {
  char* line = token_text_buffer;
  if (read_template_line(line, token_text_buffer_size, diagram->position) == 0) return QCD_END;
  if (starts_after(line, "END DIAGRAM")) return QCD_END;
  const char* text = line + 1;
  if (starts(line, "(CIRCLE")) {
    const char* p = skip_white(line + 7);
    int32_t cx, cy;
    const char* after = scan_point(p, &cx, &cy);
    if (!after) {
      show_reader_message("Failed to process");
      show_reader_message(p);
      show_reader_message("Expected [#,#]");
      return QCD_SKIPPED;
    }
    after = skip_white(after);
    int32_t r = 0;
    const char* q = after;
    if (!scan_int(&q, &r)) {
      show_reader_message("No radius CIRCLE!");
      show_reader_message(after);
      return QCD_SKIPPED;
    }
    *stroke = qc_stroke_rec{};
    stroke->cx = cx, stroke->cy = cy, stroke->radius = r;
    return QCD_CIRCLE;
  }
  switch (text[0]) {
    case 'P': {
      const char* p = skip_white(skip_word(text));
      int32_t x, y;
      const char* after = parse_point(p, &x, &y);
      if (!after) return QCD_SKIPPED;
      after = skip_white(after);
      if (*after == 0 || *after == ')') return QCD_SKIPPED;
      label->x = x, label->y = y;
      copy_up_to_paren(label->text, after, 20);
      return QCD_LABEL;
    }
    case 'D': {
      const char* p = skip_white(skip_word(text));
      int32_t x, y;
      if (!parse_point(p, &x, &y)) return QCD_SKIPPED;
      datum->x = x, datum->y = y;
      return QCD_DATUM;
    }
    case 'L':
    case 'T':
    case 'A':
    case 'C':
      if (!parse_stroke(text, line, stroke)) {
        show_reader_message("Failed to process");
        show_reader_message(line);
        return QCD_SKIPPED;
      }
      return text[0] == 'T' ? QCD_ZIGZAG : text[0] == 'A' ? QCD_ARROW : QCD_STROKE;
    default:
      break;
  }
  if (line[0] == '(') {
    show_reader_message("Did not recognize");
    show_reader_message(line);
  }
  return QCD_SKIPPED;
}

// --- variables ---

const char* get_variable_caption(const qc_variable_rec* v) { return v->label[0] ? v->label : v->name; }

qc_variable_rec* find_variable(qc_template_rec* tpl, const char* text) {
  if (!std::isalpha(uint8_t(text[0]))) return nullptr;
  size_t n = 0;
  while (is_name_char(text[n])) ++n;
  for (int32_t i = 0; i < tpl->variable_count; ++i) {
    qc_variable_rec* v = &tpl->variables[i];
    if (std::strlen(v->name) == n && std::strncmp(v->name, text, n) == 0) return v;
  }
  return nullptr;
}

namespace {

// Stores the variable being read unless its name is taken already.
void store_variable(qc_template_rec* tpl, qc_variable_rec* pending) {
  for (int32_t i = 0; i < tpl->variable_count; ++i) {
    if (std::strcmp(tpl->variables[i].name, pending->name) == 0) {
      show_reader_message("Duplicate Name");
      show_reader_message(pending->name);
      return;
    }
  }
  if (tpl->variable_count >= qc_variable_max) return;
  tpl->variables[tpl->variable_count++] = *pending;
}

void parse_variable_attribute(qc_variable_rec* v, const char* text, const char* whole) {
  if (text[0] == 0 || text[0] == ';' || text[0] == ')') return;
  switch (text[0]) {
    case '?':
      return;  // a prompt: read, not kept
    case 'L': {
      const char* p = skip_white(skip_word(text));
      copy_up_to_paren(v->label, p, 20);
      return;
    }
    case 'P': {
      const char* p = skip_white(skip_word(text));
      if (*p == 0 || *p == ')' || *p == ';') {
        show_reader_message(whole);
        return;
      }
      int32_t x, y;
      if (parse_point(p, &x, &y)) {
        v->x = x, v->y = y;
        v->flags |= QCV_POSITION;
      }
      return;
    }
    case 'F':
      v->flags |= QCV_F;
      return;
    case 'T':
      v->flags |= text[1] == 'H' ? QCV_TH : QCV_T;
      return;
    case 'O':
      v->flags |= QCV_O;
      return;
    case 'N':
      v->flags |= QCV_N;
      return;
    default:
      show_reader_message("Did not recognize Parameter Attribute:");
      show_reader_message(whole);
      return;
  }
}

}  // namespace

void read_variables(qc_template_rec* tpl, int32_t* position) {
  std::memset(tpl->variables, 0, sizeof tpl->variables);
  tpl->variable_count = 0;
  char line[512];
  qc_variable_rec pending{};
  bool reading = false;
  while (read_template_line(line, sizeof line, position) > 0) {
    const char* text = line[0] ? line + 1 : line;
    if (text[0] == '#') {
      if (reading) store_variable(tpl, &pending);
      reading = false;
      if (tpl->variable_count >= qc_variable_max) continue;  // a 26th and later: ignored with their attributes
      const char* p = text + 1;
      while (*p && !std::isalpha(uint8_t(*p))) ++p;
      if (*p == 0) continue;
      pending = qc_variable_rec{};
      int32_t n = 0;
      while (n < 8 && is_name_char(p[n])) {
        pending.name[n] = p[n];
        ++n;
      }
      pending.name[n] = 0;
      reading = true;
      continue;
    }
    if (text[0] == 'E') {
      if (reading) store_variable(tpl, &pending);
      return;
    }
    if (reading) parse_variable_attribute(&pending, text, line);
  }
  if (reading) store_variable(tpl, &pending);
}

namespace {

void read_gcode_section(qc_gcode_section_rec* section, int32_t* position) {
  section->position = position;
  section->first = *position;
  section->current = 0;
  char line[512];
  for (;;) {
    section->end = *position;
    if (read_template_line(line, sizeof line, position) == 0) break;
    if (starts(line, "(END GCODE")) break;
  }
  *position = section->first;
}

}  // namespace

void empty_template(qc_template_rec* tpl) {
  const int32_t start = tpl->program_start, number = tpl->program_number;
  *tpl = qc_template_rec{};
  tpl->view_top = 0;
  tpl->view_bottom = 17;
  tpl->diagram.top = 1, tpl->diagram.left = 0, tpl->diagram.bottom = 0, tpl->diagram.right = 1;
  tpl->program_start = start, tpl->program_number = number;
}

void read_template(qc_template_rec* tpl, int32_t* position) {
  empty_template(tpl);
  char line[128];
  while (read_template_line(line, sizeof line, position) > 0) {
    if (starts(line, "(END TEMPLATE")) break;
    if (starts(line, "(NAME")) {
      const char* p = line[5] ? skip_white(line + 6) : line + 5;
      copy_up_to_paren(tpl->title, p, qc_template_name_max);
    } else if (starts(line, "(DIAGRAM")) {
      read_diagram_bounds(&tpl->diagram, position);
    } else if (starts(line, "(PARAMETERS")) {
      read_variables(tpl, position);
      tpl->iterator = tpl->variable_count > 0 ? 1 : 0;
      tpl->current_index = 0;
      tpl->current = tpl->variable_count > 0 ? &tpl->variables[0] : nullptr;
    } else if (starts(line, "(GCODE")) {
      read_gcode_section(&tpl->gcode, position);
    }
  }
}

void reset_quick_code_reader_words() {
  quick_code_program_number = 9997;
  template_cursor = 0;
}
