// Type II reading of the G71 and G72 stock-removal cycles (CNC thread): one
// profile block of the current domain a call, into the element ring and the
// follow table. Arcs that turn across the cut are split at their extreme into
// two elements; the profile must stay monotonic along the cut (603 G71, 602
// G72), arcs must not turn back along it (604) and no element may start
// outside the start point (619). The reading records the shallowest inner
// peak (the later of two equal ones), the first bottom, and at its end the
// near and far finishing allowances of the passes.
#include "executive/alarm_numbers.h"
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/read_ahead.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/profile_internal.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/stock_removal_type2.h"

uint16_t table_index;
int32_t table_remaining;
uint16_t table_limit;
int32_t reading_start_x, reading_start_z;
int32_t first_start_x, first_start_z;
int32_t block_start_x, block_start_z;
int16_t profile_dir_x_so_far, profile_dir_z_so_far;
int32_t domain_q_offset, domain_p_offset;
int32_t peak_x, peak_z;
int32_t trough_offset;
int32_t peak_block_offset;
int32_t peak_start_x, peak_start_z;
int16_t has_trough;
int16_t first_turn_index_z;
uint16_t table_cursor, ring_cursor;

namespace {

constexpr int16_t STATE_CUT = 4, STATE_FIRST_PASS = 7;
constexpr int16_t ring_size = profile_ring_size;

// The element processed last in this reading and its store slot (the previous element of the next one).
struct last_element_rec {
  profile_element_rec element;
  int16_t slot;
};
last_element_rec last_read;

int16_t sign_of(int32_t v) { return v > 0 ? int16_t(1) : v < 0 ? int16_t(-1) : int16_t(0); }
int16_t slot_before(int16_t s) { return int16_t((s + ring_size - 1) % ring_size); }
int16_t slot_after(int16_t s) { return int16_t((s + 1) % ring_size); }
bool is_arc(const profile_element_rec& e) { return e.kind == 2 || e.kind == 3; }

// A split arc that turns against the profile (its extreme across the cut is
// a peak, not the bottom of a groove): for G71, G03 while the X and Z
// directions have the same sign, G02 while they differ. G72 splits in Z,
// and with X and Z exchanged the sense of rotation is the other one: G02
// while the signs are the same, G03 while they differ. Taken as the G71
// rule, a G72 groove whose bottom is one arc lost its falling half at the
// domain's P end and its passes found no entry for ever.
bool turns_against(bool g71, const profile_element_rec& e) {
  const bool same = (dir_x < 0) == (dir_z < 0);
  const int16_t peak_kind = g71 ? 3 : 2;
  return same ? e.kind == peak_kind : (is_arc(e) && e.kind != peak_kind);
}

bool reading_into_ring() { return ring_enabled != 0; }
int32_t store_count() { return reading_into_ring() ? elements_read : int32_t(type2_count); }
int16_t& turn_index(bool g71) { return g71 ? type2_first_x_turn : first_turn_index_z; }

// Splits e at its extreme across the cut into e and h.
void split_arc(bool g71, profile_element_rec& e, profile_element_rec& h) {
  const int32_t d = e.kind == 2 ? 1 : -1;
  h = e;
  if (g71) {
    e.z_end = e.z_start + e.centre_k;
    const bool down = dir_z < 0 || (dir_z == 0 && e.z_end < e.z_start);
    e.x_end = e.x_start + 2 * e.centre_i + (down ? -d : d) * 2 * e.radius;
    h.centre_k = 0;
    h.centre_i = d * e.radius * (dir_z > 0 ? -1 : 1);
  } else {
    e.x_end = e.x_start + 2 * e.centre_i;
    const bool down = dir_x < 0 || (dir_x == 0 && e.x_end < e.x_start);
    e.z_end = e.z_start + e.centre_k + (down ? d : -d) * e.radius;
    h.centre_i = 0;
    h.centre_k = -d * e.radius * (dir_x > 0 ? -1 : 1);
  }
  h.x_start = e.x_end;
  h.z_start = e.z_end;
}

// The checks and markers of one element; false when the cycle was cancelled.
bool check_element(bool g71, const profile_element_rec& e, bool first) {
  stock_removal_rec& c = stock_removal;
  if (first) {
    c.first_move_kind = e.kind;
    profile_dir_x_so_far = direction_to_end_x(first_start_x, e);
    profile_dir_z_so_far = direction_to_end_z(first_start_z, e);
    if (c.first_pass) {
      dir_x = profile_dir_x_so_far;
      dir_z = profile_dir_z_so_far;
    }
    return true;
  }
  if (g71) mark_trough_g71(e, last_read.element, last_read.slot);
  else mark_trough_g72(e, last_read.element, last_read.slot);
  const bool outside = g71 ? (dir_x < 0 ? e.x_start > start_x : e.x_start < start_x)
                           : (dir_z < 0 ? e.z_start > start_z : e.z_start < start_z);
  if (outside) {
    cancel_cycle_type2_alarm(LALARM_STROKE_EXCEEDS_START);
    return false;
  }
  const int16_t d = g71 ? sign_of(e.z_end - e.z_start) : sign_of(e.x_end - e.x_start);
  int16_t& along = g71 ? dir_z : dir_x;
  if (along != 0) {
    if (d != 0 && d != along) {
      cancel_cycle_type2_alarm(g71 ? LALARM_NON_MONOTONOUS_Z : LALARM_NON_MONOTONOUS_X);
      return false;
    }
  } else if (d != 0) {
    (g71 ? profile_dir_z_so_far : profile_dir_x_so_far) = d;
    if (c.first_pass) along = d;
  }
  return true;
}

// Step 3 of a reading: the element just read; false when the cycle was cancelled.
bool take_element(bool g71, int16_t table_count_before) {
  const bool ring = reading_into_ring();
  const bool both = ring && type2_table_enabled != 0;
  const bool in_table = type2_count > table_count_before;
  const int16_t ring_slot = slot_before(ring_head);
  const int16_t table_slot = in_table ? int16_t(type2_count - 1) : int16_t(-1);
  profile_element_rec e = profile_element;
  const bool first = store_count() == 1;
  if (first) {
    e.x_start = first_start_x;
    e.z_start = first_start_z;
  } else {
    e.x_start = last_read.element.x_end;
    e.z_start = last_read.element.z_end;
  }
  block_start_x = e.x_start;
  block_start_z = e.z_start;
  profile_element_rec h{};
  bool split = false;
  if (is_arc(e)) {
    if (complete_arc(e, 2) > 0) return false;
    const int32_t flags = arc_monotony_flags(e, MONOTONY_TOLERANCE);
    const int32_t along = g71 ? NOT_MONOTONIC_Z : NOT_MONOTONIC_X;
    const int32_t across = g71 ? NOT_MONOTONIC_X : NOT_MONOTONIC_Z;
    if (flags & along) {
      cancel_cycle_type2_alarm(LALARM_NON_MONOTONOUS_ARC);
      return false;
    }
    if (flags & across) {
      split_arc(g71, e, h);
      split = true;
    }
  }
  // A split arc turning against the profile keeps one half at the domain's ends.
  if (split && turns_against(g71, e)) {
    if (e.source_offset == domain_q_offset) {
      split = false;
    } else if (e.source_offset == domain_p_offset) {
      e = h;
      split = false;
    }
  }
  const int16_t slot = ring ? ring_slot : table_slot;
  auto store = [&](const profile_element_rec& el, int16_t rs, int16_t ts) {
    if (ring) element_ring[rs] = el;
    if (ts >= 0 && ts < type2_table_size) type2_elements[ts] = el;
  };
  store(e, ring_slot, table_slot);
  if (!check_element(g71, e, first)) return false;
  if (type2_table_enabled) close_follow_table_when_full();
  last_read = {e, in_table ? table_slot : slot};
  if (!split) return true;
  // The second half goes into the next slot of each store.
  int16_t h_table = -1;
  if (ring) {
    ring_head = slot_after(ring_head);
    ++elements_read;
    if (both && in_table && table_slot < type2_table_size - 1 && type2_count < type2_table_size) {
      h_table = int16_t(table_slot + 1);
      ++type2_count;
    }
  } else if (in_table && type2_count < type2_table_size) {
    h_table = int16_t(table_slot + 1);
    ++type2_count;
  }
  store(h, slot_after(ring_slot), h_table);
  if (!check_element(g71, h, false)) return false;
  if (type2_table_enabled) close_follow_table_when_full();
  last_read = {h, h_table >= 0 ? h_table : slot_after(ring_slot)};
  return true;
}

// Step 4.1-4.3: the domain has been read.
void end_of_reading(bool g71) {
  stock_removal_rec& c = stock_removal;
  const bool ring = reading_into_ring();
  if (ring && domain_q_offset == profile_q_offset) {
    if (g71) {
      if ((dir_x < 0 ? current_x < start_x : current_x > start_x) && close_profile_g71() != 0) return;
    } else {
      const int16_t before = type2_count;
      if ((dir_z < 0 ? current_z < start_z : current_z > start_z) && close_profile_g72() != 0) return;
      // The closing line is the first turn out of the material in Z as well.
      if (type2_count > before && first_turn_index_z < 0) first_turn_index_z = int16_t(type2_count - 1);
    }
  }
  if (store_count() == 0) {
    multistep_code_state = STATE_FIRST_PASS;
    return;
  }
  multistep_code_state = STATE_CUT;
  if (g71) {
    // Both Z allowances point against the cut.
    int32_t f = c.finish_allowance_z - c.rough_allowance_z, r = c.rough_allowance_z;
    if (f != 0 && sign_of(f) == dir_z) f = -f;
    if (r != 0 && sign_of(r) == dir_z) r = -r;
    c.finish_allowance_z = f + r;
    z_allowance_near = c.finish_allowance_z;
    z_allowance_far = -c.finish_allowance_z;
    if (profile_nose_code != 40) add_nose_offset_z(&z_allowance_near, &z_allowance_far);
  } else {
    const int32_t rough = scale_for_diameter(c.rough_allowance_x, AXIS_X, 0);
    int32_t f = c.finish_allowance_x - rough, r = rough;
    if (f != 0 && sign_of(f) == dir_x) f = -f;
    if (r != 0 && sign_of(r) == dir_x) r = -r;
    c.finish_allowance_x = f + r;
    x_allowance_near = c.finish_allowance_x;
    x_allowance_far = -c.finish_allowance_x;
    if (profile_nose_code != 40) add_nose_offset_x(&x_allowance_near, &x_allowance_far);
  }
  const int32_t count = store_count();
  int16_t index;
  if (ring) {
    ring_head = slot_before(ring_head);
    index = ring_head;
  } else {
    // While the table takes entries its index is its count.
    table_index = uint16_t(slot_before(type2_table_enabled ? int16_t(type2_count % ring_size) : int16_t(table_index)));
    index = int16_t(table_index);
  }
  if (count > ring_size) {
    if (ring) {
      c.ring_second_index = index;
      c.ring_pending = ring_size - 1;
      if (type2_table_enabled || type2_count > 0) table_remaining = ring_size - 1;
    } else {
      table_limit = uint16_t(index);
      table_remaining = ring_size - 1;
    }
  } else if (ring) {
    c.ring_pending = c.ring_second_index = index;
    if (type2_table_enabled || type2_count > 0) table_remaining = type2_count - 1;
  } else {
    table_limit = uint16_t(index);
    table_remaining = index;
  }
  if (trough_offset >= 0 && trough_offset != domain_q_offset) {
    has_trough = 1;
  } else {
    has_trough = 0;
    // The second half of a split arc turning against the profile is not used.
    if (ring && count > 1) {
      const profile_element_rec& l = element_ring[ring_head];
      if (is_arc(l) && turns_against(g71, l) && element_ring[slot_before(ring_head)].source_offset == l.source_offset) {
        --c.ring_pending;
        ring_head = slot_before(ring_head);
      }
    }
  }
  if (ring) ring_cursor = uint16_t(ring_head);
  if (type2_table_enabled || !ring) {
    table_cursor = 0;
    if (turn_index(g71) == -1) turn_index(g71) = ring ? type2_count : int16_t(table_index);
    table_index = 0;
  }
}

void read_type2_profile(bool g71, const char* buffer) {
  if (store_count() == 0) {
    reading_start_x = block_start_x = current_x;
    reading_start_z = block_start_z = current_z;
  }
  const int16_t table_before = type2_count;
  const int16_t r = read_profile_element(profile_read_offset, buffer);
  if (r > 0) {
    cancel_cycle_type2_alarm(r);
    return;
  }
  if (r == 0 && !take_element(g71, table_before)) return;
  const uint32_t limit = reading_into_ring() ? uint32_t(uint16_t(stock_removal.ring_second_index)) : table_limit;
  const bool more = g71 ? profile_read_offset < domain_q_offset : profile_read_offset != domain_q_offset;
  if (more && uint32_t(store_count()) < limit) {
    profile_read_offset = profile_block_end + 2;
    return;
  }
  end_of_reading(g71);
}

}  // namespace

void read_type2_profile_g71(const char* buffer) { read_type2_profile(true, buffer); }
void read_type2_profile_g72(const char* buffer) { read_type2_profile(false, buffer); }

void close_follow_table_when_full() {
  if (type2_count < type2_table_size) return;
  table_index = 0;
  type2_count = type2_table_size - 1;
  table_remaining = type2_table_size - 1;
  table_cursor = 0;
  type2_table_enabled = 0;
}

namespace {
void mark_trough(bool g71, const profile_element_rec& e, const profile_element_rec& p, int16_t p_index) {
  const int16_t d = g71 ? sign_of(e.x_end - e.x_start) : sign_of(e.z_end - e.z_start);
  int16_t& so_far = g71 ? profile_dir_x_so_far : profile_dir_z_so_far;
  if (d == 0) return;
  if (so_far != 0 && d != so_far) {
    const int16_t cut = g71 ? dir_x : dir_z;
    const int32_t start = g71 ? e.x_start : e.z_start;
    const int32_t peak = g71 ? peak_x : peak_z;
    if (d == cut) {
      // An inner peak; one as deep as the recorded one replaces it.
      const bool keep = trough_offset > 0 && ((d < 0 && peak > start) || (d > 0 && peak < start));
      if (!keep) {
        peak_x = e.x_start;
        peak_z = e.z_start;
        peak_start_x = block_start_x;
        peak_start_z = block_start_z;
        peak_block_offset = p.source_offset;
        trough_offset = profile_read_offset;
      }
    } else if (type2_table_enabled && turn_index(g71) == -1) {
      turn_index(g71) = p_index;
    }
  }
  so_far = d;
}
}  // namespace

void mark_trough_g71(const profile_element_rec& e, const profile_element_rec& p, int16_t p_index) {
  mark_trough(true, e, p, p_index);
}
void mark_trough_g72(const profile_element_rec& e, const profile_element_rec& p, int16_t p_index) {
  mark_trough(false, e, p, p_index);
}

void reset_type2_reading_words() {
  table_index = 0;
  table_remaining = 0;
  table_limit = type2_table_size;
  reading_start_x = reading_start_z = 0;
  first_start_x = first_start_z = 0;
  block_start_x = block_start_z = 0;
  profile_dir_x_so_far = profile_dir_z_so_far = 0;
  domain_q_offset = domain_p_offset = 0;
  peak_x = peak_z = 0;
  trough_offset = -1;
  peak_block_offset = 0;
  peak_start_x = peak_start_z = 0;
  has_trough = 0;
  first_turn_index_z = -1;
  table_cursor = ring_cursor = 0;
  last_read = last_element_rec{};
}
