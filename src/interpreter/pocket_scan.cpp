// Pocket clearing by scan lines (CNC thread): parallel lines X = const (I)
// or Y = const (J) are crossed with the offset contour; pairs of crossings
// are segments inside the pocket. The tool travels along the contour to the
// nearer end of the nearest segment, cuts it straight and goes on from its
// other end. One scan line and one queued move per read-ahead step.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"

namespace {

// Clears the pocket by cutting straight segments between crossings of scan lines with the offset
// contour. Element boxes are built first, because the scan uses them to pass over elements and to
// find its limit. Each scan step appends segments whose ends carry their distance along the
// contour; each cutting step either cuts the chosen segment or moves one element towards it. The
// current element, the position flag and axis_targets together say where the tool stands and must
// stay in agreement. A cut segment leaves the table and the nearest remaining one is chosen.
constexpr double pi = 3.14159265358979323846;
enum { BOX_MAX_X, BOX_MAX_Y, BOX_MIN_X, BOX_MIN_Y };

// The counter-clockwise span a0..a1 of an arc element (a full circle spans 2 pi).
void arc_span(const pocket_element_rec& e, double* a0, double* a1) {
  // A type 2 arc runs clockwise, so its end is where the counter-clockwise span begins.
  const int32_t fx = e.type == 3 ? e.start_x : e.end_x, fy = e.type == 3 ? e.start_y : e.end_y;
  const int32_t tx = e.type == 3 ? e.end_x : e.start_x, ty = e.type == 3 ? e.end_y : e.start_y;
  *a0 = std::atan2(double(fy) - e.centre_y, double(fx) - e.centre_x);
  *a1 = std::atan2(double(ty) - e.centre_y, double(tx) - e.centre_x);
  // Equal angles also gain a turn, which is how a full circle gets its 2 pi.
  if (*a0 >= *a1) *a1 += 2 * pi;
}

void fail_definition() {
  pending_stop_code = ALARM_POCKET_DEFINITION_ERROR;
  read_ahead_running = 0;
}

// Path length of the tool along the contour from the start of element 0.
int32_t tool_distance() {
  // The result holds only while the tool stands on pocket_current_element, since the distance is
  // measured on that element.
  return distance_along_element(pocket_current_element, axis_targets[AXIS_X], axis_targets[AXIS_Y]) +
         pocket_offset_contour[pocket_current_element].distance;
}

void choose_next_segment() {
  const int32_t p = tool_distance();
  // No wrapped distance exceeds half the perimeter, so the first segment replaces this start
  // value. On a tie the earlier segment stays.
  int32_t best = pocket_perimeter;
  pocket_current_segment = 0;
  for (int16_t k = 0; k < pocket_segment_count; ++k) {
    const pocket_segment_rec& s = pocket_segments[k];
    const int32_t ga = wrap_contour_distance(s.distance_a - p), gb = wrap_contour_distance(s.distance_b - p);
    const int32_t g = ga < gb ? ga : gb;
    if (g < best) best = g, pocket_current_segment = k;
  }
}

void remove_segment() {
  const pocket_element_rec& e = pocket_offset_contour[pocket_current_element];
  const int32_t x = axis_targets[AXIS_X], y = axis_targets[AXIS_Y];
  // The flag is -1 at the element's start, 1 at its end and 0 between. The caller must set
  // pocket_current_element first, as both this and the next choice depend on it.
  pocket_position_flag = x == e.start_x && y == e.start_y ? -1 : x == e.end_x && y == e.end_y ? 1 : 0;
  for (int16_t k = pocket_current_segment; k + 1 < pocket_segment_count; ++k) pocket_segments[k] = pocket_segments[k + 1];
  --pocket_segment_count;
  choose_next_segment();
}

}  // namespace

int32_t interpolate_on_line(int32_t p, int32_t q, int32_t r, int32_t s, int32_t t) {
  // Gives the offset from r, not the position, so the caller adds r. With p 5, q 0, r 10, s 20 and
  // t 50 it is 10, which places the crossing at 20. s must differ from q.
  return int32_t(std::lround((double(p) - q) * (double(t) - r) / (double(s) - q)));
}

int32_t distance_along_element(int16_t i, int32_t x, int32_t y) {
  const pocket_element_rec& e = pocket_offset_contour[i];
  // On a full circle the shared start and end point counts as distance 0, not as the
  // circumference.
  if (x == e.start_x && y == e.start_y) return 0;
  if (e.type == 1) return hypot_int(x - e.start_x, y - e.start_y);
  return arc_length_int(e.start_x - e.centre_x, e.start_y - e.centre_y, x - e.centre_x, y - e.centre_y, e.type);
}

// One turn is corrected at most, so i must lie in -n to 2n - 1. With n 5, -1 gives 4 and 5 gives
// 0.
int16_t wrap_element_index(int16_t i, int16_t n) { return i < 0 ? int16_t(i + n) : i < n ? i : int16_t(i - n); }

int32_t wrap_contour_distance(int32_t d) {
  const int32_t a = std::abs(d);
  // The contour is closed, so the way round the other side may be shorter: with perimeter 100, a
  // difference of 80 gives 20. The doubling is done in 64 bits to avoid overflow.
  return 2 * int64_t(a) > pocket_perimeter ? pocket_perimeter - a : a;
}

int16_t shorter_way(int16_t target, int16_t from) {
  int32_t forward = target - from;
  if (forward < 0) forward += pocket_offset_total;
  // Elements are counted, not their lengths. Of 6 elements, from 5 to 1 is 2 steps forward, so the
  // result is 1; a tie also goes forward.
  return 2 * forward <= pocket_offset_total ? int16_t(1) : int16_t(-1);
}

void compute_element_box(int16_t i) {
  const pocket_element_rec& e = pocket_offset_contour[i];
  int32_t* b = pocket_element_boxes[i];
  b[BOX_MAX_X] = std::max(e.start_x, e.end_x);
  b[BOX_MAX_Y] = std::max(e.start_y, e.end_y);
  b[BOX_MIN_X] = std::min(e.start_x, e.end_x);
  b[BOX_MIN_Y] = std::min(e.start_y, e.end_y);
  if (e.type == 1) return;
  double a0, a1;
  arc_span(e, &a0, &a1);
  // An arc can bulge past its end points only at a multiple of 90 degrees. The range goes beyond
  // one turn because a1 may: an arc from 135 to 405 degrees reaches its largest X at k = 4, which
  // is 360.
  for (int k = -1; k <= 5; ++k) {
    const double angle = k * pi / 2;
    if (angle < a0 || angle > a1) continue;
    switch ((k + 4) % 4) {
      case 0: b[BOX_MAX_X] = e.centre_x + e.radius; break;
      case 1: b[BOX_MAX_Y] = e.centre_y + e.radius; break;
      case 2: b[BOX_MIN_X] = e.centre_x - e.radius; break;
      case 3: b[BOX_MIN_Y] = e.centre_y - e.radius; break;
    }
  }
}

void add_element_box(int16_t i) {
  compute_element_box(i);
  const int32_t* b = pocket_element_boxes[i];
  // Element 0 starts the pocket box afresh, so it must be added before the others.
  if (i == 0) {
    pocket_box_max_x = b[BOX_MAX_X], pocket_box_max_y = b[BOX_MAX_Y];
    pocket_box_min_x = b[BOX_MIN_X], pocket_box_min_y = b[BOX_MIN_Y];
    return;
  }
  pocket_box_max_x = std::max(pocket_box_max_x, b[BOX_MAX_X]);
  pocket_box_max_y = std::max(pocket_box_max_y, b[BOX_MAX_Y]);
  pocket_box_min_x = std::min(pocket_box_min_x, b[BOX_MIN_X]);
  pocket_box_min_y = std::min(pocket_box_min_y, b[BOX_MIN_Y]);
}

void add_scan_line() {
  // 1. The next line.
  pocket_scan_x -= pocket_step_over_x;
  // Only one step-over is meant to be nonzero: the X step selects vertical lines. The other
  // coordinate stands still but is still tested below, so it must lie above its box minimum.
  pocket_scan_y -= pocket_step_over_y;
  if (pocket_scan_x <= pocket_box_min_x || pocket_scan_y <= pocket_box_min_y) return;
  const bool vertical = pocket_step_over_x != 0;
  const int32_t scan = vertical ? pocket_scan_x : pocket_scan_y;
  // 2. Crossings: along the line, and the element.
  int32_t along[pocket_crossing_size];
  int16_t element[pocket_crossing_size];
  int16_t code[pocket_crossing_size];
  int16_t n = 0;
  auto add = [&](int32_t a, int16_t i) {
    // False makes the caller leave the scan at once, before any segment of this line is stored.
    if (n >= pocket_crossing_size) {
      fail_definition();  // more crossings than one line can hold
      return false;
    }
    along[n] = a, element[n] = i, ++n;
    return true;
  };
  for (int16_t i = 0; i < pocket_offset_total; ++i) {
    const int32_t* b = pocket_element_boxes[i];
    if (vertical ? (scan < b[BOX_MIN_X] || scan > b[BOX_MAX_X]) : (scan < b[BOX_MIN_Y] || scan > b[BOX_MAX_Y])) continue;
    const pocket_element_rec& e = pocket_offset_contour[i];
    const int32_t s_across = vertical ? e.start_x : e.start_y, e_across = vertical ? e.end_x : e.end_y;
    const int32_t s_along = vertical ? e.start_y : e.start_x, e_along = vertical ? e.end_y : e.end_x;
    if (e.type == 1) {
      // A line parallel to the scan has no single crossing, and interpolation would divide by
      // zero.
      if (s_across == e_across) continue;
      if (!add(s_along + interpolate_on_line(scan, s_across, s_along, e_across, e_along), i)) return;
      continue;
    }
    const int32_t c_across = vertical ? e.centre_x : e.centre_y, c_along = vertical ? e.centre_y : e.centre_x;
    const double d = double(scan) - c_across;
    // Half the chord follows from Pythagoras: radius 5 and distance 3 give w 4, so the crossings
    // lie 4 either side of the centre.
    const double w2 = double(e.radius) * e.radius - d * d;
    const int32_t w = w2 < 0 ? 0 : int32_t(std::lround(std::sqrt(w2)));
    // A scan line that only touches the arc cuts nothing off, unless the touching point is an end
    // of the element.
    if (w == 0 && s_across != scan && e_across != scan) continue;
    double a0, a1;
    arc_span(e, &a0, &a1);
    for (int k = 0; k < (w != 0 ? 2 : 1); ++k) {
      const int32_t a = k == 0 ? c_along + w : c_along - w;
      const double px = vertical ? scan : a, py = vertical ? a : scan;
      double angle = std::atan2(py - e.centre_y, px - e.centre_x);
      // atan2 may give an angle a turn below the span, so it is raised before the comparison with
      // a1.
      if (angle < a0) angle += 2 * pi;
      if (angle <= a1 && !add(a, i)) return;
    }
  }
  // 3-4. Sorted largest first, doubles (a corner found on both its elements) removed.
  if (n < 2) return;
  // Each element index moves with its crossing, because the later steps look up the contour
  // through it.
  for (int16_t i = 0; i < n; ++i) {
    int16_t m = i;
    for (int16_t k = int16_t(i + 1); k < n; ++k)
      if (along[k] > along[m]) m = k;
    std::swap(along[i], along[m]);
    std::swap(element[i], element[m]);
  }
  int16_t kept = 1;
  for (int16_t i = 1; i < n; ++i)
    if (along[i] != along[kept - 1]) along[kept] = along[i], element[kept] = element[i], ++kept;
  n = kept;
  // 5. Which way the contour crosses: code 1 or 2.
  const bool left = comp_side == 41, right = comp_side == 42;
  for (int16_t i = 0; i < n; ++i) {
    const pocket_element_rec& e = pocket_offset_contour[element[i]];
    bool c;
    if (e.type == 1) {
      c = vertical ? ((e.start_x < e.end_x) != right) : ((e.start_y < e.end_y) != right);
    } else {
      const bool outer = (left && e.type == 3) || (right && e.type == 2);
      if (vertical) {
        if (along[i] != e.centre_y) c = outer != (e.centre_y > along[i]);
        else c = (left != (e.start_x == scan)) != (scan < e.centre_x);
      } else {
        if (along[i] != e.centre_x) c = outer != (e.centre_x < along[i]);
        else c = (left != (e.start_y == scan)) != (scan < e.centre_y);
      }
    }
    code[i] = c ? 1 : 2;
  }
  // 6. Runs of one code merge into one crossing.
  bool drop[pocket_crossing_size] = {};
  int16_t run_code = code[0], held = 0;
  const bool f2 = code[0] == 2;
  for (int16_t i = 1; i < n; ++i) {
    if (code[i] != run_code) {
      run_code = code[i], held = i;
      continue;
    }
    // Runs with the first crossing's code keep their largest position, the other runs their
    // smallest. Codes 2, 2, 1, 1 at 90, 80, 20, 10 leave 90 and 10. The kept codes alternate, so
    // each pair joins opposite ones.
    if (((run_code == 2) != (along[i] < along[held])) != f2) {
      drop[i] = true;
    } else {
      drop[held] = true;
      held = i;
    }
  }
  kept = 0;
  for (int16_t i = 0; i < n; ++i)
    if (!drop[i]) along[kept] = along[i], element[kept] = element[i], ++kept;
  n = kept;
  // 7. Pairs of crossings are segments.
  for (int16_t i = 0; i + 1 < n; i += 2) {
    // A full table stops the cycle with the definition alarm.
    if (pocket_segment_count >= pocket_segment_size) return fail_definition();
    pocket_segment_rec& s = pocket_segments[pocket_segment_count++];
    s.element_a = element[i];
    s.element_b = element[i + 1];
    s.a_x = vertical ? scan : along[i];
    s.a_y = vertical ? along[i] : scan;
    s.b_x = vertical ? scan : along[i + 1];
    s.b_y = vertical ? along[i + 1] : scan;
    // Adding the element's own distance measures both ends from the start of element 0, the same
    // origin as tool_distance.
    s.distance_a = distance_along_element(s.element_a, s.a_x, s.a_y) + pocket_offset_contour[s.element_a].distance;
    s.distance_b = distance_along_element(s.element_b, s.b_x, s.b_y) + pocket_offset_contour[s.element_b].distance;
  }
}

void cut_next_segment() {
  // There must be a segment left when this is called; the index is used without a test.
  const pocket_segment_rec s = pocket_segments[pocket_current_segment];
  // 1. The nearer end.
  const int32_t p = tool_distance();
  const int32_t ga = wrap_contour_distance(s.distance_a - p), gb = wrap_contour_distance(s.distance_b - p);
  const bool nearer_a = ga <= gb;
  // 2. Ends at hand: on the current element or the one the tool stands next to.
  const int16_t adjacent = wrap_element_index(int16_t(pocket_current_element + pocket_position_flag), pocket_offset_total);
  bool a_at_hand = s.element_a == pocket_current_element || s.element_a == adjacent;
  bool b_at_hand = s.element_b == pocket_current_element || s.element_b == adjacent;
  // With both ends within reach only the nearer one counts. If only the farther end is within
  // reach, neither cut below applies and the tool moves on towards the nearer end.
  if (a_at_hand && b_at_hand) a_at_hand = nearer_a, b_at_hand = !nearer_a;
  // 3. Along to the end and across.
  if (nearer_a && a_at_hand) {
    queue_pocket_move(s.element_a, s.a_x, s.a_y, 0);
    queue_pocket_line(s.b_x, s.b_y);
    // The cut ends on the other end's element, which must be recorded before remove_segment
    // measures from it.
    pocket_current_element = s.element_b;
    return remove_segment();
  }
  if (!nearer_a && b_at_hand) {
    queue_pocket_move(s.element_b, s.b_x, s.b_y, 0);
    queue_pocket_line(s.a_x, s.a_y);
    pocket_current_element = s.element_a;
    return remove_segment();
  }
  // 4. One element on towards it, the shorter way.
  const pocket_element_rec& e = pocket_offset_contour[pocket_current_element];
  const int32_t x = axis_targets[AXIS_X], y = axis_targets[AXIS_Y];
  if (shorter_way(nearer_a ? s.element_a : s.element_b, pocket_current_element) > 0) {
    // A tool already at the corner queues no move; only the element index advances.
    if (!(x == e.end_x && y == e.end_y)) queue_pocket_move(pocket_current_element, e.end_x, e.end_y, 0);
    pocket_current_element = wrap_element_index(int16_t(pocket_current_element + 1), pocket_offset_total);
    // The end just reached is the start of the new element, so the flag makes the element left
    // behind the adjacent one on the next call.
    pocket_position_flag = -1;
  } else {
    if (!(x == e.start_x && y == e.start_y)) queue_pocket_move(pocket_current_element, e.start_x, e.start_y, 0);
    pocket_current_element = wrap_element_index(int16_t(pocket_current_element - 1), pocket_offset_total);
    // Going backwards, the tool enters the previous element at its end.
    pocket_position_flag = 1;
  }
}
