// The lathe profile editor's point table: the handle dials a pending value
// (TYPE only between FEED and NONE; a new X or Z gives the move's angle, an
// angle that fits the X change gives the Z end point), a TYPE digit is taken
// at once, and WRITE commits a typed value or the pending ones with the
// follow-down of X and Z and the chamfer and radius rules. Rows 0 and 1 are
// the rapid and the start point: only their X and Z take values. LATHE; CNC
// thread.
#include "lathe/conversational/profile_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "emulator/keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

int32_t* row_of(int16_t row) { return &shape_table[shape_current_shape][row * shape_row_size]; }
int32_t* current_row() { return row_of(shape_current_row); }

void say(int16_t message) { show_message(get_message_text(message), -1); }

void mark_written() { shape_value_written = 255; }

// The value a field shows on the current row: the pending one when entered.
int32_t pending_or_table(int16_t column) {
  return has_pending_shape_value(column) ? get_pending_shape_value(column) : current_row()[column];
}

// A new X or Z for this row and every directly following row that held this
// row's old value, so that a straight run moves as a whole.
void write_following(int16_t column, int32_t value) {
  const int32_t old = current_row()[column];
  current_row()[column] = value;
  for (int16_t r = int16_t(shape_current_row + 1); r < shape_row_count; ++r) {
    int32_t* row = row_of(r);
    if (row[column] != old) break;
    row[column] = value;
  }
}

bool is_point_row() { return shape_current_row < shape_first_move_row; }

// The angle of the current row's move from the row above to (x, z).
int32_t angle_to(int32_t x, int32_t z) {
  const int32_t* above = row_of(int16_t(shape_current_row - 1));
  return profile_move_angle(above[SHAPE_X], above[SHAPE_Z], x, z);
}

// The handle, by the 16-bit difference of the counter since last taken.
void take_handle() {
  const int32_t count = jog_handle_count.load();
  if (count == handle_count_taken) return;
  const int32_t d = int16_t(uint32_t(count - handle_count_taken) & 0xFFFF);
  handle_count_taken = count;
  const int16_t column = shape_current_column;
  const bool axis = column == SHAPE_X || column == SHAPE_Z;
  if (is_point_row() && !axis) return;
  const int32_t base = pending_or_table(column);
  if (column == SHAPE_TYPE) {
    // Only FEED and NONE are dialled: an arc type becomes NONE.
    int32_t type = base + d;
    if (type < 1) type = SHAPE_NONE;
    else if (type > 4) type = SHAPE_FEED;
    else if (type == SHAPE_CW || type == SHAPE_CCW) type = SHAPE_NONE;
    set_pending_shape_value(column, type);
    shape_value_dialled = 255;
    return;
  }
  int32_t value = int32_t(std::clamp<int64_t>(int64_t(base) + int64_t(d) * shape_jog_step, INT32_MIN, INT32_MAX));
  if (column >= SHAPE_ANGLE && value < 0) value = 0;
  if (axis && !is_point_row()) {
    const int32_t x = column == SHAPE_X ? value : pending_or_table(SHAPE_X);
    const int32_t z = column == SHAPE_Z ? value : pending_or_table(SHAPE_Z);
    set_pending_shape_value(SHAPE_ANGLE, angle_to(x, z));
  }
  if (column == SHAPE_ANGLE) {
    const int32_t* above = row_of(int16_t(shape_current_row - 1));
    const int32_t x = pending_or_table(SHAPE_X);
    int32_t z = 0;
    // An angle the X change cannot have, or whose Z end point does not fit
    // a number, is not taken: the pending ANGLE keeps its value.
    if (!profile_angle_fits(value, x - above[SHAPE_X])) return;
    if (!profile_z_from_angle(above[SHAPE_X], above[SHAPE_Z], x, value, &z)) return;
    set_pending_shape_value(SHAPE_Z, z);
  }
  if (column == SHAPE_CHAMFER) clear_pending_shape_value(SHAPE_CORNER_RADIUS);
  if (column == SHAPE_CORNER_RADIUS) clear_pending_shape_value(SHAPE_CHAMFER);
  set_pending_shape_value(column, value);
  shape_value_dialled = 255;
}

// A digit typed in the TYPE cell of a move row is taken at once: 1 FEED,
// every other digit NONE.
void take_type_digit() {
  if (shape_current_column != SHAPE_TYPE || is_point_row()) return;
  if (input_line_length != 1 || input_line[0] < '0' || input_line[0] > '9') return;
  current_row()[SHAPE_TYPE] = input_line[0] == '1' ? SHAPE_FEED : SHAPE_NONE;
  clear_input_line();
  clear_pending_shape_value(SHAPE_TYPE);
  shape_current_column = SHAPE_X;
  mark_written();
}

// A non-zero chamfer is kept only between two feed moves (or before the
// start row that closes the profile); a kept chamfer or radius clears the
// other and gives the row its own corner records.
void apply_corner_rules(int16_t column) {
  int32_t* row = current_row();
  if (column == SHAPE_CHAMFER && row[SHAPE_CHAMFER] != 0) {
    recompute_shape_links(shape_current_shape);
    const int32_t link = shape_table[shape_current_shape][shape_next_links + shape_current_row];
    const int16_t next = link >= 0 && link < shape_row_count ? int16_t(link) : int16_t(1);
    const int32_t own = row[SHAPE_TYPE], other = row_of(next)[SHAPE_TYPE];
    if ((own == SHAPE_FEED && other > 1) || (other == SHAPE_FEED && own > 1)) {
      row[SHAPE_CHAMFER] = 0;
    } else {
      row[SHAPE_CORNER_RADIUS] = 0;
      row[SHAPE_CORNER_SLOT] = 2 * shape_current_row;
    }
  } else if (column == SHAPE_CORNER_RADIUS && row[SHAPE_CORNER_RADIUS] != 0) {
    row[SHAPE_CHAMFER] = 0;
    row[SHAPE_CORNER_SLOT] = 2 * shape_current_row;
  }
}

// Stores an angle: with the X change it fits, the Z end point too (into the
// following rows that held the same Z). False when that Z is no number.
bool store_angle(int32_t angle) {
  const int32_t* above = row_of(int16_t(shape_current_row - 1));
  const int32_t x = current_row()[SHAPE_X];
  if (profile_angle_fits(angle, x - above[SHAPE_X])) {
    int32_t z = 0;
    if (!profile_z_from_angle(above[SHAPE_X], above[SHAPE_Z], x, angle, &z)) return false;
    write_following(SHAPE_Z, z);
  }
  current_row()[SHAPE_ANGLE] = angle;
  return true;
}

void store_value(int16_t column, int32_t value) {
  int32_t* row = current_row();
  if (column == SHAPE_X || column == SHAPE_Z) {
    if (shape_current_row == 0)
      row[column] = value;
    else
      write_following(column, value);
    if (!is_point_row()) row[SHAPE_ANGLE] = angle_to(row[SHAPE_X], row[SHAPE_Z]);
  } else {
    row[column] = value;
    apply_corner_rules(column);
  }
}

void write_typed_value() {
  const int16_t column = shape_current_column;
  if (is_point_row() && column != SHAPE_X && column != SHAPE_Z) {
    say(MESSAGE_NOT_AVAILABLE);
    clear_input_line();
    return;
  }
  // Lengths with the implied decimals of the machine's unit; the angle with
  // four decimals in both units.
  const int16_t letter = column == SHAPE_ANGLE || get_setting(SETTING_DIMENSIONING) == 0 ? 'X' : 'A';
  int32_t value = 0;
  int16_t code = 0;
  if (parse_address_value(input_line, 0, input_line_length, &value, letter, &code, 1) != 0) {
    say(MESSAGE_INVALID_NUMBER);
    return;
  }
  if (column == SHAPE_TYPE && value != SHAPE_FEED) value = SHAPE_NONE;
  if (column == SHAPE_ANGLE) {
    if (!store_angle(value)) {
      say(MESSAGE_INVALID_NUMBER);
      return;
    }
  } else {
    store_value(column, value);
  }
  clear_pending_shape_value(column);
  mark_written();
  clear_input_line();
}

// WRITE on an empty line: the pending fields in column order into the row.
void commit_pending_values() {
  for (int16_t c = 0; c < 6; ++c) {
    if (!has_pending_shape_value(c)) continue;
    const int32_t value = get_pending_shape_value(c);
    if (c == SHAPE_ANGLE) {
      current_row()[SHAPE_ANGLE] = value;  // its Z came with it as a pending Z
    } else if (c == SHAPE_X || c == SHAPE_Z) {
      if (shape_current_row == 0)
        current_row()[c] = value;
      else
        write_following(c, value);
    } else {
      current_row()[c] = value;
      apply_corner_rules(c);
    }
  }
  clear_pending_shape_values();
  mark_written();
}

// INSERT on a move row: the rows below move down one, the row after the
// current one becomes a NONE copy of it. A corner record index goes with its
// row, grown by 2.
void insert_row() {
  if (is_point_row()) {
    say(MESSAGE_GUARDED_CODE);
    return;
  }
  if (shape_current_row >= shape_row_count - 1 || row_of(shape_row_count - 1)[SHAPE_TYPE] != SHAPE_NONE) return;
  open_shape_row(int16_t(shape_current_row + 1));
  int32_t* copy = row_of(int16_t(shape_current_row + 1));
  std::memcpy(copy, current_row(), 6 * sizeof(int32_t));
  copy[SHAPE_TYPE] = SHAPE_NONE;
  mark_written();
}

// The LATHE's own keys of the table: the jog keys pick their column (the Z
// jog keys carry the codes of the mill's X keys), UNDO drops the focused
// column's pending value.
void handle_own_table_key(int16_t key) {
  switch (key) {
    case KJOGXP: case KJOGXM:
      shape_current_column = SHAPE_Z;
      break;
    case KJOGZP: case KJOGZM:
      shape_current_column = SHAPE_X;
      break;
    case KUNDO:
      clear_pending_shape_value(shape_current_column);
      draw_shape_cursor(current_row()[SHAPE_X], current_row()[SHAPE_Z], -1);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t profile_move_angle(int32_t xp, int32_t zp, int32_t x, int32_t z) {
  const double degrees = std::atan2((double(xp) - x) / 2.0, double(zp) - z) * 180.0 / M_PI + 180.0;
  char text[32];
  std::snprintf(text, sizeof text, "%3.3f", degrees);
  return int32_t(std::strtod(text, nullptr) * 10000.0);
}

bool profile_angle_fits(int32_t angle, int32_t dx) {
  return (angle < 1800000 && dx > 0) || (angle > 1800000 && dx < 0);
}

bool profile_z_from_angle(int32_t xp, int32_t zp, int32_t x, int32_t angle, int32_t* z) {
  const double e = get_setting(SETTING_DIMENSIONING) == 0 ? 10000.0 : 1000.0;
  const double degrees = 270.0 - angle / 10000.0;
  const double v = e * ((x / e - xp / e) / 2.0 * std::tan(degrees * M_PI / 180.0) + zp / e);
  if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return false;
  *z = int32_t(v);
  return true;
}

void handle_profile_table_input() {
  take_handle();
  take_type_digit();
  handle_shape_table_key({write_typed_value, commit_pending_values, insert_row, handle_own_table_key});
}

void open_profile_editor(int16_t profile) {
  if (!shape_creator_window.created) {
    init_shape_creator();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
  }
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  shape_extent_w = metric ? 124000 : 48810;
  shape_extent_h = metric ? 77500 : 30510;
  read_shape_program();
  clear_shape_view_flags();
  shape_current_shape = profile >= 0 && profile < shape_count ? profile : int16_t(0);
  shape_current_column = SHAPE_X;
  shape_current_row = shape_first_row = 0;
  shape_creator_window.shown = -1;
  open_shape_creator();
  clear_input_line();
}

int16_t first_free_profile() {
  for (int16_t p = 0; p < shape_count; ++p)
    if (std::strncmp(shape_names[p], shape_text(SHT_EMPTY), 3) == 0) return p;
  return 0;
}
