// The pocket's contour (CNC thread): read from its subprogram by a reduced
// parser into lines and arcs, then offset inwards corner by corner with the
// geometry of cutter compensation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_keys.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_words.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "program/block_store.h"
#include "program/program_memory.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr uint8_t TOKEN_SLASH = 4;  // the block-delete token after '!'

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t rounded(double v) { return int32_t(std::lround(v)); }
bool from_device() { return (run_source_flags & source_from_device_mask) == source_from_device; }

// The element just read goes into the contour table.
void record_pocket_element() {
  if (!has('X') && !has('Y') && !has('I') && !has('J')) return;
  pocket_element_rec e{};
  // The start is the target left by the element before, and an axis without a word keeps its
  // value, so the elements join end to end.
  e.start_x = axis_targets[AXIS_X];
  e.start_y = axis_targets[AXIS_Y];
  if (has('X')) set_axis_target(word('X'), AXIS_X, modal_codes[GROUP_DISTANCE]);
  if (has('Y')) set_axis_target(word('Y'), AXIS_Y, modal_codes[GROUP_DISTANCE]);
  e.end_x = axis_targets[AXIS_X];
  e.end_y = axis_targets[AXIS_Y];
  const int16_t motion = modal_codes[GROUP_MOTION];
  // A rapid is stored as a line; the table has no type of its own for it.
  e.type = motion == 0 ? int16_t(1) : motion;
  if (e.type == 1) {
    if (e.end_x == e.start_x && e.end_y == e.start_y) return;
  } else {
    int16_t direction = e.type == 2 ? int16_t(-1) : int16_t(1);
    // Mirroring can reverse the arc, so the stored type is taken from the resulting direction
    // below and not from the programmed G2 or G3.
    direction = mirror_arc_direction(direction);
    const int16_t r = compute_arc_geometry(direction, e.end_x - e.start_x, e.end_y - e.start_y, word('R'));
    if (r != 0) {
      pending_stop_code = r;
      return;
    }
    if (arc_length == 0) return;
    e.type = direction < 0 ? int16_t(2) : int16_t(3);
    // The arc centre comes back relative to the start point and is made absolute here.
    e.centre_x = e.start_x + arc_centre_first;
    e.centre_y = e.start_y + arc_centre_second;
    e.radius = arc_radius;
  }
  // The size is not tested here: the loop in read_pocket_contour calls this with a free slot, and
  // one call adds at most one element.
  pocket_contour[pocket_contour_count++] = e;
}

// The first block of the contour: block N<P> of the program run from memory, else program O<P>.
// In MDI the program run is the MDI program (entry 0), where the conversational
// irregular pocket writes its contour after the main program's M30.
int32_t find_pocket_contour(int32_t p) {
  const int16_t running = operating_mode == MODE_MDI ? int16_t(0) : current_program;
  // A block number in the running program wins: with P100, a block N100 found there is used even
  // if a program O100 exists. The search is skipped when the program runs from a device.
  if (!from_device() && running >= 0 && running < directory_entries && program_offsets[running] >= 0) {
    const int32_t start = program_offsets[running];
    const int32_t found = find_block_target('N', p, start, start);
    if (found >= 0) return found;
  }
  const int16_t index = find_program_by_number(p, 1);
  // A damaged program counts as not found; the caller turns -1 into its alarm.
  if (index < 0 || program_flags[index] == program_damaged) return -1;
  return program_offsets[index];
}

}  // namespace

// Reads one block into the shared word tables and modes, up to its ';'. The counts start from zero
// but the values stay, so a word is new to the block only where its count says so. The caller must
// have saved the tables.
int16_t parse_pocket_block(int32_t position) {
  // This has to come before the tokens are read, so that with the setting on a G91 acts on its own
  // block and the next one starts in G90 again.
  if (get_setting(SETTING_G91_NON_MODAL) != 0) modal_codes[GROUP_DISTANCE] = 90;
  modal_codes[GROUP_PLANE] = 17;
  for (int16_t i = 0; i < letter_slot_count; ++i) block_word_counts[i] = 0;
  const int32_t feed = word('F');
  const uint8_t* data = program_memory;
  int16_t motion = -1;
  int32_t pos = position;
  while (data[pos] != ';') {
    const uint8_t c = data[pos];
    if ((c >= 193 && c <= 218) || c == 222 || c == 224) return ALARM_UNKNOWN_CODE_IN_POCKET;
    const int16_t letter = token_letter(c);
    const bool chamfer = c == 94 || c == 96 || c == 126 || c == 128 || c == 155 || c == 160 || c == 192;
    if (letter == 'G') {
      const int32_t g = get_item_value(data + pos, c);
      // The motion code waits in a local until the block has been read without an alarm; the last
      // one in the block wins. G codes other than 0 to 3, 90 and 91 are passed over without
      // effect.
      if (g >= 1 && g <= 3) motion = int16_t(g);
      if (g == 90 || g == 91) modal_codes[GROUP_DISTANCE] = int16_t(g);
      else if (g == 0) motion = 0;
    } else if ((letter >= 'A' && letter <= 'Z') || chamfer) {
      // These tokens have no letter of their own and use slots behind Z (slot 25): '^' - 'A' is 29
      // and '`' - 'A' is 31. The word tables must reach that far.
      const int16_t index = chamfer ? int16_t((c == 94 || c == 126 || c == 155) ? '^' - 'A' : '`' - 'A')
                                    : int16_t(letter - 'A');
      const int16_t item_class = letter_class_table[c];
      ++block_word_counts[index];
      // The value starts one byte after the token, and the item class gives its width: one byte,
      // 32 bits or 24 bits.
      const int32_t value = item_class == 2    ? data[pos + 1]
                            : item_class == 50 ? get_item_value32(data, pos + 1)
                                               : get_item_value24(data, pos + 1);
      if (int16_t r = store_block_word(block_word_values, index, value, item_class, 0)) return r;
    } else if (c == '!' && data[pos + 1] == TOKEN_SLASH) {
      // Block delete drops the rest of the block; words in front of the slash remain in force. A
      // '!' followed by another token ends in the alarm below.
      if (block_delete_word) break;
    } else if (c == 0) {
      return ALARM_PROGRAM_END;
    } else if (c != '(' && c != '@') {
      return ALARM_UNKNOWN_CODE_IN_POCKET;
    }
    pos = next_item(data, pos);
    if (pos < 0) return ALARM_UNKNOWN_CODE;
    // The test for a zero byte above covers the first byte of the block; this one covers each
    // later item and keeps the loop from running past the end of the program.
    if (data[pos] == 0) return ALARM_PROGRAM_END;
  }
  if (motion >= 0) modal_codes[GROUP_MOTION] = motion;
  if (has('I') || has('J')) arc_by_radius = 0;
  else if (has('R')) arc_by_radius = -1;
  // A feed in the contour does not replace the feed of the cycle. After an alarm this line is not
  // reached, but read_pocket_contour restores the values as a whole.
  block_word_values[letter_slot('F')] = feed;
  return 0;
}

// Runs parse_pocket_block and record_pocket_element on each block in turn. Both work on the
// interpreter's live words, modes and axis targets, which is why these are saved first and
// restored on success and on alarm alike.
void read_pocket_contour() {
  // 1. What the reading changes is put back afterwards.
  const int32_t saved_x = axis_targets[AXIS_X], saved_y = axis_targets[AXIS_Y];
  int32_t saved_words[letter_slot_count];
  int16_t saved_counts[letter_slot_count];
  int16_t saved_modes[modal_group_count];
  std::memcpy(saved_words, block_word_values, sizeof saved_words);
  std::memcpy(saved_counts, block_word_counts, sizeof saved_counts);
  std::memcpy(saved_modes, modal_codes, sizeof saved_modes);
  const int16_t saved_arc_by_radius = arc_by_radius;
  // 2-3. The contour blocks up to M99.
  pocket_contour_count = 0;
  // P is fetched before the first block is parsed, because the contour's own words go into the
  // same slots.
  int32_t pos = find_pocket_contour(word('P'));
  if (pos < 0) pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
  // Reading also ends when 40 elements are stored, without an M99; the closing test further down
  // then decides whether they form a contour.
  while (pending_stop_code == 0 && pocket_contour_count < pocket_contour_size) {
    const int16_t r = parse_pocket_block(pos);
    if (r != 0) {
      pending_stop_code = r;
      break;
    }
    record_pocket_element();
    // The test follows the recording, so a last move written in the M99 block, such as X0 M99,
    // still counts.
    if (has('M') && word('M') == 99) break;
    const int32_t next = step_block(pos, 1);
    if (next == pos || next < 0 || program_memory[next] == 0) {
      pending_stop_code = ALARM_PROGRAM_END;
      break;
    }
    pos = next;
  }
  // 4. The block's own words and modes back.
  std::memcpy(block_word_values, saved_words, sizeof saved_words);
  // The counts matter as much as the values: start_pocket_cutting later asks whether the G150
  // block had an S word.
  std::memcpy(block_word_counts, saved_counts, sizeof saved_counts);
  std::memcpy(modal_codes, saved_modes, sizeof saved_modes);
  arc_by_radius = saved_arc_by_radius;
  int16_t n = pocket_contour_count;
  // A contour whose first point is where the block stands has no lead-in
  // line (its lines to that point have no length): a lead-in of no length
  // is put in front of it.
  if (pending_stop_code == 0 && n >= 1 && n + 1 < pocket_contour_size && pocket_contour[n - 1].end_x == saved_x &&
      pocket_contour[n - 1].end_y == saved_y &&
      !(pocket_contour[0].type == 1 && pocket_contour[0].end_x == saved_x && pocket_contour[0].end_y == saved_y)) {
    // Copying from the top down keeps each element from being overwritten before it has moved.
    for (int16_t i = n; i > 0; --i) pocket_contour[i] = pocket_contour[i - 1];
    pocket_element_rec lead_in{};
    lead_in.type = 1;
    lead_in.start_x = lead_in.end_x = saved_x;
    lead_in.start_y = lead_in.end_y = saved_y;
    pocket_contour[0] = lead_in;
    ++n;
  }
  // 5. Closed through its first point, which a straight lead-in reaches.
  if (pending_stop_code == 0) {
    // Element 0 is the lead-in, so its end must be the end of the last element. A lead-in alone
    // passes this test, becomes an empty contour below, and is refused by build_offset_contour for
    // having fewer than three elements.
    if (n < 1 || pocket_contour[0].type != 1 || pocket_contour[0].end_x != pocket_contour[n - 1].end_x ||
        pocket_contour[0].end_y != pocket_contour[n - 1].end_y)
      pending_stop_code = ALARM_POCKET_DEFINITION_ERROR;
  }
  // 6. The lead-in parked just beyond the contour (the spare slot holds it with 40 elements).
  if (pending_stop_code == 0) {
    // With n = 4 the lead-in is copied to slot 4 and everything moves down one: slots 0 to 2 hold
    // the closed contour, slot 3 the lead-in, and n becomes 3. finish_pocket relies on finding the
    // lead-in at pocket_contour[pocket_contour_count].
    pocket_contour[n] = pocket_contour[0];
    for (int16_t i = 0; i < n; ++i) pocket_contour[i] = pocket_contour[i + 1];
    --n;
  }
  axis_targets[AXIS_X] = saved_x;
  axis_targets[AXIS_Y] = saved_y;
  // 7.
  if (pending_stop_code != 0) read_ahead_running = 0;
  else pocket_contour_count = n;
}

// --- the offset contour ---

namespace {

// Appends e to the offset contour; false (alarm 370) when it is full.
bool append_offset(const pocket_element_rec& e) {
  if (pocket_offset_count >= pocket_offset_size) {
    pending_stop_code = ALARM_POCKET_DEFINITION_ERROR;
    read_ahead_running = 0;
    return false;
  }
  pocket_offset_contour[pocket_offset_count++] = e;
  return true;
}

// Start and centre stay zero here; build_offset_contour fills in the starts once all the ends are
// known.
bool append_point(int16_t type, double x, double y) {
  pocket_element_rec e{};
  e.type = type;
  e.end_x = rounded(x);
  e.end_y = rounded(y);
  return append_offset(e);
}

void tool_too_big() {
  pending_stop_code = ALARM_TOOL_TOO_BIG;
  read_ahead_running = 0;
}

// Direction of element e at its end (at_end) or at its start: a line's own, an arc's tangent.
void element_direction(const pocket_element_rec& e, bool at_end, int32_t* dx, int32_t* dy) {
  if (e.type == 1) {
    *dx = e.end_x - e.start_x;
    *dy = e.end_y - e.start_y;
    return;
  }
  // The tangent is the radius vector turned a quarter: for a counter-clockwise arc about 0,0 the
  // point 10,0 gives the direction 0,10. The result is not a unit vector; its length is the
  // radius.
  int32_t x = (at_end ? e.end_x : e.start_x) - e.centre_x, y = (at_end ? e.end_y : e.start_y) - e.centre_y;
  rotate_vector_90(&x, &y, e.type == 2 ? -1 : 1);
  *dx = x;
  *dy = y;
}

// +1, or -1 when exactly one of (side is G41) and (arc is clockwise) holds.
int arc_sign(const pocket_element_rec& e) { return ((comp_side == 41) != (e.type == 2)) ? -1 : 1; }

// Moves the end of contour element i to its offset position at the corner with its successor s,
// and appends it together with any elements needed to get round the corner. The copied start is
// out of date until build_offset_contour corrects it. A failure sets pending_stop_code, which the
// caller tests after each corner.
void offset_corner(int16_t i, int16_t s) {
  const pocket_element_rec& el = pocket_contour[i];
  const pocket_element_rec& su = pocket_contour[s];
  const double R = comp_radius;
  element_direction(el, true, &comp_dir_in[0], &comp_dir_in[1]);
  element_direction(su, false, &comp_dir_out[0], &comp_dir_out[1]);
  compute_corner_vectors(comp_radius);
  double ax, ay, bx, by;
  // a and b are the offsets of the incoming and outgoing path: the direction turned a quarter to
  // the left for G41, to the right for G42. With u1 = 100,0 and G41, a is 0,100.
  if (comp_side == 41) ax = -u1y, ay = u1x, bx = -u2y, by = u2x;
  else ax = u1y, ay = -u1x, bx = u2y, by = -u2x;
  const double cx = el.end_x, cy = el.end_y;
  pocket_element_rec e = el;
  const bool arc = el.type != 1, next_arc = su.type != 1;
  // Both elements share one tangent here, so a and b coincide and a single point serves as end and
  // next start.
  if (otpq == 0 && inpq > 0) {
    // Straight on.
    e.end_x = rounded(cx + ax);
    e.end_y = rounded(cy + ay);
    if (arc) {
      // The arc keeps its centre and changes its radius. With G41 a counter-clockwise arc of 500
      // and a tool radius of 100 becomes 400, a clockwise one 600.
      e.radius += arc_sign(el) * comp_radius;
      if (e.radius < 1) return tool_too_big();
    }
    append_offset(e);
    return;
  }
  bool outside = (otpq > 0 && comp_side == 41) || (otpq < 0 && comp_side == 42);
  if (otpq == 0) {
    // A reversal: two clockwise arcs on the left have no offset corner.
    if (el.type == 2 && su.type == 2 && comp_side == 41) {
      pending_stop_code = ALARM_POCKET_DEFINITION_ERROR;
      read_ahead_running = 0;
      return;
    }
    outside = true;
  }
  if (outside) {
    e.end_x = rounded(cx + ax);
    e.end_y = rounded(cy + ay);
    if (arc) {
      e.radius += arc_sign(el) * comp_radius;
      if (e.radius <= 0) return tool_too_big();
    }
    // With the setting on, the tool rolls round the corner on an arc of its own radius, centred on
    // the corner, from a to b. Otherwise straight extensions are used.
    if (get_setting(SETTING_CUTTER_COMPENSATION) != 0) {
      if (!append_offset(e)) return;
      pocket_element_rec c{};
      c.type = comp_side == 41 ? 2 : 3;
      c.end_x = rounded(cx + bx);
      c.end_y = rounded(cy + by);
      c.centre_x = int32_t(cx);
      c.centre_y = int32_t(cy);
      c.radius = comp_radius;
      append_offset(c);
      return;
    }
    const double e1x = std::round(u1x), e1y = std::round(u1y), e2x = std::round(u2x), e2y = std::round(u2y);
    // On a sharp turn the extended lines would meet far out, so the path is cut off one radius
    // past the corner. For a reversal at 0,0 with u1 = 100,0, G41 and R = 100 it runs through
    // 100,100 and then 100,-100.
    if (std::round(inpq) < 0) {
      // A line can simply be lengthened. An arc has to stop at its own offset end, so the
      // extension becomes a separate line.
      if (!arc) {
        e.end_x = rounded(cx + ax + e1x);
        e.end_y = rounded(cy + ay + e1y);
        if (!append_offset(e)) return;
      } else if (!append_offset(e) || !append_point(1, cx + ax + e1x, cy + ay + e1y)) {
        return;
      }
      if (!append_point(1, cx + bx - e2x, cy + by - e2y)) return;
      // A following line already passes through the last point, but a following arc has to start
      // exactly on its offset circle.
      if (next_arc) append_point(1, cx + bx, cy + by);
      return;
    }
    // h is half the distance between the two offset points, and t the tangent of half the turn.
    // For a right angle with R = 100, h * h is 5000, rr is 5000 and t is 1, so the line runs 100
    // past the corner.
    const double h = std::hypot(ax - bx, ay - by) / 2;
    const double rr = R * R - h * h;
    const double t = rr > 0 ? h / std::sqrt(rr) : 0;
    const double fx = std::round(t * e1x), fy = std::round(t * e1y);
    if (!arc) {
      e.end_x = rounded(cx + ax + fx);
      e.end_y = rounded(cy + ay + fy);
      if (!append_offset(e)) return;
    } else if (!append_offset(e) || !append_point(1, cx + ax + fx, cy + ay + fy)) {
      return;
    }
    if (next_arc) append_point(1, cx + bx, cy + by);
    return;
  }
  // Inside corners.
  if (!arc && !next_arc) {
    // The offset lines meet on the bisector a + b, scaled by k. With a = 0,100 and b = -100,0 the
    // sum is -100,100, sa is 10000 and k is 1, so the end lies at -100,100 from the corner. When a
    // and b cancel out, a alone is used.
    const double sx = ax + bx, sy = ay + by, sa = sx * ax + sy * ay;
    const double k = sa != 0 ? R * R / sa : 1;
    e.end_x = rounded(cx + (sa != 0 ? sx * k : ax));
    e.end_y = rounded(cy + (sa != 0 ? sy * k : ay));
    append_offset(e);
    return;
  }
  double t1, t2;
  if (!arc) {
    const int sign = arc_sign(su);
    const double h = su.radius + sign * R;
    if (h <= 0) return tool_too_big();
    // The offset line is intersected with the offset circle of the next arc in coordinates
    // relative to its centre. The results are multiples of comp_dir_in counted from the line's
    // offset end.
    intersect_line_circle(std::trunc(ax + cx - su.centre_x), std::trunc(ay + cy - su.centre_y), h, comp_dir_in[0],
                          comp_dir_in[1], &t1, &t2);
    // The line has two crossings with the circle; whether the arc shrinks or grows decides which
    // one is the corner.
    const double t = sign < 0 ? t2 : t1;
    e.end_x = int32_t(std::trunc(cx + ax + std::round(t * comp_dir_in[0])));
    e.end_y = int32_t(std::trunc(cy + ay + std::round(t * comp_dir_in[1])));
    append_offset(e);
    return;
  }
  if (!next_arc) {
    const int sign = arc_sign(el);
    const double h = el.radius + sign * R;
    if (h <= 0) return tool_too_big();
    intersect_line_circle(bx + cx - el.centre_x, by + cy - el.centre_y, h, comp_dir_out[0], comp_dir_out[1], &t1,
                          &t2);
    // The choice is the reverse of the line-to-arc case, because here the path leaves the circle
    // along the line.
    const double t = sign > 0 ? t2 : t1;
    e.end_x = rounded(cx + bx + std::round(t * comp_dir_out[0]));
    e.end_y = rounded(cy + by + std::round(t * comp_dir_out[1]));
    e.radius = rounded(h);
    append_offset(e);
    return;
  }
  const double h1 = el.radius + arc_sign(el) * R, h2 = su.radius + arc_sign(su) * R;
  if (h1 <= 0 || h2 <= 0) return tool_too_big();
  const double ox = double(su.centre_x) - el.centre_x, oy = double(su.centre_y) - el.centre_y;
  const double d2 = ox * ox + oy * oy;
  // Circles with a common centre have no single crossing, so the arc ends at its plain offset
  // point.
  if (d2 == 0) {
    e.end_x = rounded(cx + ax);
    e.end_y = rounded(cy + ay);
  } else {
    // u is the part of the way from the first centre to the second, v the part sideways. With h1 =
    // h2 = 50 and centres 80 apart, u is 0.5 and v 0.375: 40 along and 30 across. If the circles
    // miss each other, v becomes 0 and the point stays on the line of centres.
    const double u = (h1 * h1 - h2 * h2) / (2 * d2) + 0.5;
    const double v2 = h1 * h1 / d2 - u * u;
    double v = v2 < 0 ? 0 : std::sqrt(v2);
    if (comp_side == 42) v = -v;
    double nx = ox, ny = oy;
    rotate_vector_90_real(&nx, &ny, el.type == su.type ? 1 : -1);
    e.end_x = el.centre_x + rounded(u * ox + v * nx);
    e.end_y = el.centre_y + rounded(u * oy + v * ny);
  }
  e.radius = rounded(h1);
  append_offset(e);
}

int32_t element_length(const pocket_element_rec& e) {
  if (e.type == 1) return hypot_int(e.end_x - e.start_x, e.end_y - e.start_y);
  // An arc that ends where it starts is a full circle and not an empty one: radius 100 gives 628.
  if (e.start_x == e.end_x && e.start_y == e.end_y) return rounded(2 * pi * e.radius);
  return arc_length_int(e.start_x - e.centre_x, e.start_y - e.centre_y, e.end_x - e.centre_x, e.end_y - e.centre_y,
                        e.type);
}

}  // namespace

// Works from comp_radius and comp_side, so it runs once with the finishing allowance included and,
// when there is one, again from mill_pocket_level without it. pocket_offset_count is left at the
// number of elements.
void build_offset_contour() {
  pocket_offset_count = 0;
  const int16_t n = pocket_contour_count;
  for (int16_t i = 0; i < n; ++i) {
    // The contour is closed, so the last element has its corner with element 0.
    const int16_t s = i + 1 < n ? int16_t(i + 1) : int16_t(0);
    if (comp_radius == 0) append_offset(pocket_contour[i]);
    else offset_corner(i, s);
    if (pending_stop_code != 0) break;
  }
  pocket_offset_total = pocket_offset_count;
  if (pending_stop_code == 0 && pocket_offset_total < 3) {
    pending_stop_code = ALARM_POCKET_DEFINITION_ERROR;
    read_ahead_running = 0;
  }
  if (pending_stop_code != 0) return;
  // Starts follow from the ends; distances and the perimeter along the contour.
  int32_t distance = 0;
  // The start has to be set before the length is taken. Lengths of 100, 50 and 70 give distances
  // of 0, 100 and 150 and a perimeter of 220.
  for (int16_t i = 0; i < pocket_offset_total; ++i) {
    pocket_element_rec& e = pocket_offset_contour[i];
    const pocket_element_rec& before = pocket_offset_contour[i == 0 ? pocket_offset_total - 1 : i - 1];
    e.start_x = before.end_x;
    e.start_y = before.end_y;
    e.distance = distance;
    distance += element_length(e);
  }
  pocket_perimeter = distance;
}
