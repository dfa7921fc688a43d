// The five contour generators of the PROFILE tab. Each reads one profile of
// shape_table (rows of {type, X diameter, Z, angle or arc radius, chamfer,
// radius, corner slot}) and hands over one line per used row, a cornered
// feed row as its two corner pieces from shape_corner_table. The forward
// walk writes each row's end point by the row's own move; the reverse walk
// writes each row's end point by the move of the next used row run
// backwards (a line stays a line, an arc keeps its radius and turns the
// other way), so the tool runs the profile from its last point back to the
// start point. Lengths are single-precision values of the stored integer
// over 10000 (inch) or 1000 (metric), written "%2.4f" or "%2.3f". LATHE;
// CNC thread.
#include "lathe/conversational/contour_code.h"

#include <cstring>

#include "conversational/quick_code.h"
#include "conversational/shape_creator.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/format.h"

int16_t contour_cutter_comp;
int32_t contour_feed;
char contour_code[contour_code_size];
int16_t (*contour_line_sink)(const char* line) = append_program_line;

namespace {

// One row of the profile being written.
struct contour_row {
  int32_t type, x, z, angle, chamfer, radius;
};

// The walk's state: the profile, its two fixed points and the last point
// written (all in the stored linear unit).
struct contour_walk {
  int16_t shape;
  int32_t x0, z0;  // rapid point (row 0)
  int32_t x1, z1;  // start point (row 1)
  int32_t last_x, last_z;
};

contour_row row_at(int16_t shape, int16_t r) {
  const int32_t* p = &shape_table[shape][r * shape_row_size];
  return {p[SHAPE_TYPE], p[SHAPE_X], p[SHAPE_Z], p[SHAPE_ANGLE], p[SHAPE_CHAMFER], p[SHAPE_CORNER_RADIUS]};
}

// The next row after r, in row order, that is not NONE; -1 when none is.
int16_t next_used_row(int16_t shape, int16_t r) {
  for (int16_t k = int16_t(r + 1); k < shape_row_count; ++k)
    if (row_at(shape, k).type != SHAPE_NONE) return k;
  return -1;
}

bool is_feed(int32_t type) { return type == 0 || type == SHAPE_FEED; }
bool is_arc(int32_t type) { return type == SHAPE_CW || type == SHAPE_CCW; }
int32_t reversed_arc(int32_t type) { return type == SHAPE_CW ? SHAPE_CCW : SHAPE_CW; }

// The row's corner is written when it has a chamfer or a radius and both it
// and its next used row are feed moves: the rows whose records the corner
// pass fills.
bool corner_used(int16_t shape, int16_t r) {
  const contour_row q = row_at(shape, r);
  if ((q.chamfer == 0 && q.radius == 0) || q.type != SHAPE_FEED) return false;
  const int16_t n = next_used_row(shape, r);
  return n >= 0 && row_at(shape, n).type == SHAPE_FEED;
}

float value(int32_t v) { return cycle_length(v); }

// The inch format with "%2.3f" in each place of "%2.4f" when metric.
void unit_format(char (&out)[contour_code_size], const char* inch) {
  const bool metric = cycle_metric() != 0;
  size_t i = 0;
  for (const char* p = inch; *p && i + 1 < sizeof out; ++p) {
    out[i++] = *p;
    if (metric && std::strncmp(p, "%2.4f", 5) == 0) {
      for (int k = 1; k < 5 && i + 1 < sizeof out; ++k) out[i++] = k == 3 ? '3' : p[k];
      p += 4;
    }
  }
  out[i] = 0;
}

template <typename... A>
void put(const char* inch, const A&... args) {
  char format[contour_code_size];
  unit_format(format, inch);
  format_string(contour_code, format, args...);
  contour_line_sink(contour_code);
}

int32_t comp_code() { return 40 + (contour_cutter_comp >= 0 && contour_cutter_comp <= 2 ? contour_cutter_comp : 0); }

// The two pieces of a cornered row; reverse runs them from the second
// corner point back to the first with the arc turned the other way.
void put_corner(const contour_walk& w, int16_t r, bool reverse) {
  const contour_row q = row_at(w.shape, r);
  const int16_t slot = shape_corner_slot(w.shape, r);
  const shape_corner_rec& a = shape_corner_table[slot];
  const shape_corner_rec& b = shape_corner_table[slot + 1];
  const float ax = value(a.x), az = value(a.y), bx = value(b.x), bz = value(b.y), br = value(b.radius);
  if (q.chamfer != 0) {
    if (reverse)
      put("G%ld X%2.4f Z%2.4f; G%ld X%2.4f Z%2.4f;", long(a.kind), bx, bz, long(b.kind), ax, az);
    else
      put("G%ld X%2.4f Z%2.4f; G%ld X%2.4f Z%2.4f;", long(a.kind), ax, az, long(b.kind), bx, bz);
  } else if (reverse) {
    const int32_t kind = is_arc(b.kind) ? reversed_arc(b.kind) : b.kind;
    put("G%ld X%2.4f Z%2.4f; G%ld X%2.4f Z%2.4f R%2.4f;", long(a.kind), bx, bz, long(kind), ax, az, br);
  } else {
    put("G%ld X%2.4f Z%2.4f; G%ld X%2.4f Z%2.4f R%2.4f;", long(a.kind), ax, az, long(b.kind), bx, bz, br);
  }
}

// Forward: a move row by its own move, its corner when used.
void put_forward_row(contour_walk& w, int16_t r) {
  const contour_row q = row_at(w.shape, r);
  if (is_feed(q.type) && corner_used(w.shape, r)) {
    put_corner(w, r, false);
    const shape_corner_rec& b = shape_corner_table[shape_corner_slot(w.shape, r) + 1];
    w.last_x = b.x, w.last_z = b.y;
    return;
  }
  if (is_feed(q.type))
    put("G%ld X%2.4f Z%2.4f;", long(SHAPE_FEED), value(q.x), value(q.z));
  else
    put("G%ld X%2.4f Z%2.4f R%2.4f;", long(q.type), value(q.x), value(q.z), value(q.angle));
  w.last_x = q.x, w.last_z = q.z;
}

// Reverse: the row's end point reached by the next used row's move run
// backwards (a plain G1 on the last used row), or the corner run backwards.
void put_reverse_row(contour_walk& w, int16_t r) {
  const contour_row q = row_at(w.shape, r);
  if (is_feed(q.type) && corner_used(w.shape, r)) {
    put_corner(w, r, true);
    w.last_x = q.x, w.last_z = q.z;
    return;
  }
  const int16_t n = next_used_row(w.shape, r);
  const contour_row next = n >= 0 ? row_at(w.shape, n) : contour_row{SHAPE_FEED, 0, 0, 0, 0, 0};
  if (is_arc(next.type))
    put("G%ld X%2.4f Z%2.4f R%2.4f;", long(reversed_arc(next.type)), value(q.x), value(q.z), value(next.angle));
  else
    put("G%ld X%2.4f Z%2.4f;", long(SHAPE_FEED), value(q.x), value(q.z));
  w.last_x = q.x, w.last_z = q.z;
}

// The rapid and start points come from rows 0 and 1 before either walk, so
// no line carries an unset value.
contour_walk start_walk(int32_t n) {
  const int16_t s = int16_t(n - 1);
  const contour_row rapid = row_at(s, 0), start = row_at(s, 1);
  return {s, rapid.x, rapid.z, start.x, start.z, start.x, start.z};
}

bool valid_profile(int32_t n) { return n >= 1 && n <= shape_count; }

enum class forward_kind { roughing, finish };

void walk_forward(int32_t n, forward_kind kind) {
  if (!valid_profile(n)) return;
  contour_walk w = start_walk(n);
  if (kind == forward_kind::roughing) put("N%ld", long(contour_first_sequence(n)));
  for (int16_t r = 0; r < shape_row_count; ++r) {
    const int32_t type = row_at(w.shape, r).type;
    if (type == SHAPE_START) {
      if (kind == forward_kind::roughing)
        put("G00 G%ld X%2.4f Z%2.4f;G01 X%2.4f Z%2.4f;", long(comp_code()), value(w.x1), value(w.z0), value(w.x1),
            value(w.z1));
      else
        put("G00 G%ld X%2.4f Z%2.4f;G01 X%2.4f Z%2.4f F%2.4f;", long(comp_code()), value(w.x1), value(w.z0),
            value(w.x1), value(w.z1), value(contour_feed));
      w.last_x = w.x1, w.last_z = w.z1;
    } else if (is_feed(type) || is_arc(type)) {
      put_forward_row(w, r);
    }
  }
  // The tool leaves the last point straight in X to the rapid diameter.
  if (kind == forward_kind::roughing)
    put("N%ld G01 G40 X%2.4f Z%2.4f;", long(contour_last_sequence(n)), value(w.x0), value(w.last_z));
  else
    put("G01 G40 X%2.4f Z%2.4f;", value(w.last_x), value(w.last_z));
}

void walk_reverse(int32_t n, forward_kind kind) {
  if (!valid_profile(n)) return;
  contour_walk w = start_walk(n);
  if (kind == forward_kind::roughing) {
    put("N%ld", long(contour_first_sequence(n)));
    put("G00 G%ld X%2.4f Z%2.4f;", long(comp_code()), value(w.x0), value(w.z1));
  } else {
    put("G00 G%ld X%2.4f Z%2.4f;F%2.4f;", long(comp_code()), value(w.x0), value(w.z1), value(contour_feed));
  }
  for (int16_t r = shape_row_count - 1; r >= 1; --r) {
    const int32_t type = row_at(w.shape, r).type;
    if (type == SHAPE_START) {
      // The start point, reached by the first move run backwards.
      const int16_t first = next_used_row(w.shape, r);
      const contour_row move = first >= 0 ? row_at(w.shape, first) : contour_row{SHAPE_FEED, 0, 0, 0, 0, 0};
      if (is_arc(move.type))
        put("G%ld X%2.4f Z%2.4f R%2.4f;", long(reversed_arc(move.type)), value(w.x1), value(w.z1),
            value(move.angle));
      else
        put("G01 X%2.4f Z%2.4f;", value(w.x1), value(w.z1));
      w.last_x = w.x1, w.last_z = w.z1;
    } else if (is_feed(type) || is_arc(type)) {
      put_reverse_row(w, r);
    }
  }
  // The tool leaves the start point straight in Z to the rapid point's Z.
  if (kind == forward_kind::roughing)
    put("N%ld G01 G40 X%2.4f Z%2.4f;", long(contour_last_sequence(n)), value(w.x1), value(w.z0));
  else
    put("G01 G40 X%2.4f Z%2.4f;", value(w.x1), value(w.z0));
}

}  // namespace

void generate_horizontal_contour(int32_t n) { walk_forward(n, forward_kind::roughing); }
void generate_vertical_contour(int32_t n) { walk_reverse(n, forward_kind::roughing); }
void generate_profile_cut_contour(int32_t n) { walk_forward(n, forward_kind::roughing); }
void generate_finish_forward_contour(int32_t n) { walk_forward(n, forward_kind::finish); }
void generate_finish_reverse_contour(int32_t n) { walk_reverse(n, forward_kind::finish); }

void reset_contour_code_words() {
  contour_cutter_comp = 0;
  contour_feed = 0;
  std::memset(contour_code, 0, sizeof contour_code);
  contour_line_sink = append_program_line;
}
