// The shape table and its editor: ten shapes of 30 rows, the values dialled
// with the jog handle and not yet written, and the editor pass that takes
// the handle, a typed TYPE digit and the table keys. A row's X or Y written
// anew carries along the rows after it that held the same old value, so a
// run of rows on one line moves together. CNC thread.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "emulator/keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#ifndef ZELK_MILL
#include "lathe/conversational/profile_editor.h"
#endif
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Turns handle, typed and key input into edits of the current row of one shape. On the mill,
// run_shape_table_editor takes the handle, then a typed digit, then the key, so each step sees
// what the one before it changed; the lathe passes its input to handle_profile_table_input.
// Dialled numbers wait in the pending arrays until WRITE stores them. Rows and their links to the
// next and previous used row share one block per shape, and the links are right only after
// recompute_shape_links has run.
int32_t shape_table[shape_count][shape_block_size];
char shape_names[shape_count][shape_name_size];
shape_corner_rec shape_corner_table[shape_corner_count];
int32_t shape_pending_values[6];
// A nonzero mark makes the value at the same index count. Clearing a pending value resets only its
// mark; the old number stays in shape_pending_values.
uint8_t shape_pending_marks[6];
int16_t shape_current_shape;
int16_t shape_current_row;
// Top row of a window of five rows; moves of the current row keep it between this row and this row
// + 4.
int16_t shape_first_row;
int16_t shape_current_column;
int32_t shape_jog_step;
// Handle count up to which turns are used up; take_handle works on the difference from it.
int32_t handle_count_taken;

namespace {

int32_t* row_of(int16_t shape, int16_t row) { return &shape_table[shape][row * shape_row_size]; }
int32_t* current_row() { return row_of(shape_current_shape, shape_current_row); }

void mark_written() { shape_value_written = 255; }

// A new X or Y for this row and every following row that held the same old
// value, up to the first row whose value differs.
void write_following(int16_t column, int32_t value) {
  // Read before the loop, whose first pass overwrites it. Row types are not looked at, so unused
  // rows follow too: in a cleared shape, X 20000 written in row 0 goes into all 30 rows, and 50000
  // then written in row 3 changes rows 3 to 29.
  const int32_t old = current_row()[column];
  for (int16_t r = shape_current_row; r < shape_row_count; ++r) {
    int32_t* row = row_of(shape_current_shape, r);
    if (r != shape_current_row && row[column] != old) break;
    row[column] = value;
  }
}

// Row 0 has a position but no type, arc or corner to edit. This also keeps a corner slot of 2 *
// row from being 0, which open_shape_row reads as no corner.
bool start_row_refuses(int16_t column) {
  return shape_current_row == 0 && column != SHAPE_X && column != SHAPE_Y;
}

// The jog handle: type or value of the current box by the 16-bit difference.
void take_handle() {
  const int32_t count = jog_handle_count.load();
  if (count == handle_count_taken) return;
  // The difference is taken modulo 65536 and read as signed, so a wrapped count still gives the
  // short way round: from 65530 to 4 it is 10, not -65526.
  const int32_t diff = int16_t(uint32_t(count - handle_count_taken) & 0xFFFF);
  // Updated before the refusal below, so turns made on a refusing box are used up and do not jump
  // into the next box.
  handle_count_taken = count;
  const int16_t column = shape_current_column;
  if (start_row_refuses(column)) return;
  // Further turns add to the value already dialled; the first turn starts from the stored one.
  const int32_t base = has_pending_shape_value(column) ? get_pending_shape_value(column) : current_row()[column];
  if (column == SHAPE_TYPE) {
    int32_t type = base + diff;
    // Past either end the type goes to the opposite end, whatever the overshoot: 3 + 4 gives 1,
    // not 3.
    if (type < 1) type = 4;
    else if (type > 4) type = 1;
    set_pending_shape_value(column, type);
  } else {
    int32_t value = int32_t(int64_t(base) + int64_t(diff) * shape_jog_step);
    if (column >= SHAPE_ARC_RADIUS && value < 0) value = 0;
    // A corner has a chamfer or a radius, not both, so dialling one drops the other's pending
    // value. The stored row is untouched here.
    if (column == SHAPE_CHAMFER) clear_pending_shape_value(SHAPE_CORNER_RADIUS);
    if (column == SHAPE_CORNER_RADIUS) clear_pending_shape_value(SHAPE_CHAMFER);
    set_pending_shape_value(column, value);
  }
  shape_value_dialled = 255;
}

// A digit typed in the TYPE box of rows 1-29 is taken at once.
void take_type_digit() {
  if (shape_current_column != SHAPE_TYPE || shape_current_row == 0) return;
  if (input_line_length != 1 || input_line[0] < '0' || input_line[0] > '9') return;
  const int32_t digit = input_line[0] - '0';
  // 0 and 5 to 9 make the row unused instead of being refused.
  current_row()[SHAPE_TYPE] = digit >= 1 && digit <= 4 ? digit : SHAPE_NONE;
  clear_input_line();
  clear_pending_shape_value(SHAPE_TYPE);
  shape_current_column = SHAPE_X;
  mark_written();
}

void write_typed_value() {
  const int16_t column = shape_current_column;
  if (start_row_refuses(column)) {
    show_message(get_message_text(MESSAGE_NOT_AVAILABLE), -1);
    clear_input_line();
    return;
  }
  const int16_t letter = get_setting(SETTING_DIMENSIONING) == 0 ? 'X' : 'A';
  int32_t value = 0;
  int16_t code = 0;
  // On a bad number the typed line and the focus stay, so the entry can be corrected.
  if (parse_address_value(input_line, 0, input_line_length, &value, letter, &code, 1) != 0) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    return;
  }
  int32_t* row = current_row();
  // Single digits were already used by take_type_digit in the same pass, so this meets longer
  // entries: 12 makes the row unused.
  if (column == SHAPE_TYPE && (value < 1 || value > 4)) value = SHAPE_NONE;
  if (column == SHAPE_X || column == SHAPE_Y)
    write_following(column, value);
  else
    row[column] = value;
  if (column == SHAPE_CHAMFER && value != 0) {
    // Rebuilt first because a changed type or an inserted row may have altered which used row
    // comes next.
    recompute_shape_links(shape_current_shape);
    const int32_t next = shape_table[shape_current_shape][shape_next_links + shape_current_row];
    const int32_t own = row[SHAPE_TYPE], other = row_of(shape_current_shape, int16_t(next))[SHAPE_TYPE];
    if ((own == SHAPE_FEED && other > 1) || (other == SHAPE_FEED && own > 1)) {
      row[SHAPE_CHAMFER] = 0;  // a chamfer between a line and an arc is not kept
    } else {
      row[SHAPE_CORNER_RADIUS] = 0;
      // The slot is twice the row number, so row 7 gets 14; open_shape_row relies on this when it
      // moves a row.
      row[SHAPE_CORNER_SLOT] = 2 * shape_current_row;
    }
  } else if (column == SHAPE_CORNER_RADIUS && value != 0) {
    row[SHAPE_CHAMFER] = 0;
    row[SHAPE_CORNER_SLOT] = 2 * shape_current_row;
  }
  // Other columns stay pending, unless the focus step below leaves the row and the editor drops
  // them.
  clear_pending_shape_value(column);
  mark_written();
  step_shape_focus_on();
}

// WRITE on an empty line: the pending values go into the row as they are.
void commit_pending_values() {
  for (int16_t c = 0; c < 6; ++c) {
    if (!has_pending_shape_value(c)) continue;
    if (c == SHAPE_X || c == SHAPE_Y)
      write_following(c, get_pending_shape_value(c));
    else
      current_row()[c] = get_pending_shape_value(c);
  }
  clear_pending_shape_values();
  mark_written();
}

void insert_row() {
  if (shape_current_row == 0) {
    show_message(get_message_text(MESSAGE_GUARDED_CODE), -1);
    return;
  }
  // The shift in open_shape_row overwrites the last row, so that row must be unused.
  if (row_of(shape_current_shape, shape_row_count - 1)[SHAPE_TYPE] != SHAPE_NONE) {
    show_message(get_message_text(MESSAGE_TABLE_FULL), -1);
    return;
  }
  open_shape_row(shape_current_row);
  // Only the type changes: the opened row still holds the X, Y and other values of the row that
  // was pushed down.
  current_row()[SHAPE_TYPE] = SHAPE_NONE;
  mark_written();
}

// The MILL's own keys of the table: the X and Y jog keys pick their column,
// UNDO drops the focused column's pending value.
void handle_own_table_key(int16_t key) {
  switch (key) {
    case KJOGXP: case KJOGXM:
      shape_current_column = SHAPE_X;
      break;
    case KJOGYP: case KJOGYM:
      shape_current_column = SHAPE_Y;
      break;
    case KUNDO:
      if (has_pending_shape_value(shape_current_column)) {
        clear_pending_shape_value(shape_current_column);
        draw_shape_cursor(current_row()[SHAPE_X], current_row()[SHAPE_Y], -1);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void handle_shape_table_key(const shape_table_actions& actions) {
  switch (conversational_key) {
    case KHOME:
      shape_current_row = shape_first_row = 0;
      shape_current_column = SHAPE_X;
      break;
    case KZORIG:
      clear_shape(shape_current_shape);
      std::snprintf(shape_names[shape_current_shape], shape_name_size, "%s", shape_text(SHT_EMPTY));
      shape_current_row = shape_first_row = 0;
      shape_current_column = SHAPE_X;
      mark_written();
      break;
    case KUP:
      if (shape_current_row > 0) --shape_current_row;
      if (shape_current_row < shape_first_row) shape_first_row = shape_current_row;
      break;
    case KDOWN:
      step_shape_rows_down();
      break;
    case KLEFT:
      shape_current_column = shape_current_column == 0 ? int16_t(5) : int16_t(shape_current_column - 1);
      break;
    case KRIGHT:
      shape_current_column = shape_current_column == 5 ? int16_t(0) : int16_t(shape_current_column + 1);
      break;
    case KWRITE:
      if (input_line_length > 0) {
        actions.write_typed();
      } else {
        // The commit writes to the current row, so it must come before the focus step, which may
        // move to the next one.
        if (has_pending_shape_value(-1)) actions.commit_pending();
        step_shape_focus_on();
      }
      break;
    case KINSERT:
      actions.insert_row();
      break;
    case KRESET:
      return;  // left for the page
    default:
      actions.own_key(conversational_key);
      break;
  }
  // Reached even for keys that no case used, so a key acts in one pass only; KRESET alone skips
  // this.
  conversational_key = 0;
}

void open_shape_row(int16_t row) {
  // Runs from the bottom up so that each row is copied before it is overwritten: opening row 3
  // moves 28 to 29 first and 3 to 4 last.
  for (int16_t r = shape_row_count - 2; r >= row; --r) {
    int32_t* from = row_of(shape_current_shape, r);
    int32_t* to = row_of(shape_current_shape, int16_t(r + 1));
    std::memcpy(to, from, 6 * sizeof(int32_t));
    if (from[SHAPE_CORNER_SLOT] != 0) {
      // The slot follows its row: row 7 with slot 14 becomes row 8 with slot 16.
      to[SHAPE_CORNER_SLOT] = from[SHAPE_CORNER_SLOT] + 2;
      from[SHAPE_CORNER_SLOT] = 0;
    }
  }
}

// --- pending values ---

void set_pending_shape_value(int16_t column, int32_t value) {
  if (column < 0 || column > 5) return;
  shape_pending_values[column] = value;
  shape_pending_marks[column] = 255;
}

// The mark is not checked, so ask has_pending_shape_value first; a dropped value would otherwise
// come back.
int32_t get_pending_shape_value(int16_t column) {
  return column >= 0 && column <= 5 ? shape_pending_values[column] : 0;
}

uint8_t has_pending_shape_value(int16_t column) {
  // -1 asks about the whole row, as WRITE on an empty line does.
  if (column == -1) {
    for (uint8_t m : shape_pending_marks)
      if (m) return 255;
    return 0;
  }
  return column >= 0 && column <= 5 ? shape_pending_marks[column] : 0;
}

void clear_pending_shape_value(int16_t column) {
  if (column >= 0 && column <= 5) shape_pending_marks[column] = 0;
}

void clear_pending_shape_values() { std::memset(shape_pending_marks, 0, sizeof shape_pending_marks); }

// --- the store's parts ---

void clear_shape(int16_t shape) {
  if (shape < 0 || shape >= shape_count) return;
  for (int16_t r = 0; r < shape_row_count; ++r) {
    int32_t* row = row_of(shape, r);
    if constexpr (is_lathe)
      row[SHAPE_TYPE] = r == 0 ? SHAPE_RAPID : r == 1 ? SHAPE_START : SHAPE_NONE;
    else
      row[SHAPE_TYPE] = r == 0 ? SHAPE_START : SHAPE_NONE;
    for (int f = SHAPE_X; f <= SHAPE_CORNER_RADIUS; ++f) row[f] = 0;
  }
}

void reset_shape_names() {
  for (auto& name : shape_names) std::snprintf(name, shape_name_size, "%s", shape_text(SHT_EMPTY));
}

// Chains the used rows and skips the unused ones, whose own links keep their former values. With
// rows 0, 1 and 3 used, next becomes 0 to 1, 1 to 3 and 3 to 1, while previous becomes 1 to 0, 3
// to 1 and 0 to 1.
void recompute_shape_links(int16_t shape) {
  int32_t* block = shape_table[shape];
  int32_t previous = -1;
  int32_t first_move = 1;
  for (int16_t r = 0; r < shape_row_count; ++r) {
    if (block[r * shape_row_size + SHAPE_TYPE] == SHAPE_NONE) continue;
    if (previous >= 0) {
      block[shape_next_links + previous] = r;
      block[shape_previous_links + r] = previous;
    }
    previous = r;
  }
  // The contour closes from the last used row to the first move after the start.
  if (previous >= 0) block[shape_next_links + previous] = first_move;
  block[shape_previous_links + 0] = first_move;
}

// --- the editor ---

void run_shape_table_editor(int16_t x, int16_t y) {
  const int16_t row_before = shape_current_row;
  draw_shape_table_outline(x, y);
  if (!shape_zoom_on) {
    if constexpr (is_mill) {
      take_handle();
      take_type_digit();
      handle_shape_table_key({write_typed_value, commit_pending_values, insert_row, handle_own_table_key});
    }
#ifndef ZELK_MILL
    // The lathe's point table has its own handle, digit and key rules.
    handle_profile_table_input();
#endif
  }
  // Pending values carry no row number and would land in the new row, so they are dropped after
  // any row change made in this pass.
  if (shape_current_row != row_before) {
    clear_pending_shape_values();
    shape_row_moved = 255;
    const int32_t* row = current_row();
    draw_shape_cursor(row[SHAPE_X], row[SHAPE_Y], 0);
  }
  draw_shape_table_rows(x, y);
}

// Adds half the X difference times the tangent of 270 degrees minus the angle to y_base. The angle
// is in 0.0001 degree in both unit modes: 450000 gives a tangent of 1, so X from 0 to 20000 adds
// about 10000.
int32_t coordinate_at_angle(int32_t x_from, int32_t y_base, int32_t x_to, int32_t angle) {
  const double e = get_setting(SETTING_DIMENSIONING) == 0 ? 10000.0 : 1000.0;
  const double degrees = 180.0 - angle / 10000.0 + 90.0;
  const double v = e * ((x_to / e - x_from / e) / 2.0 * std::tan(degrees * M_PI / 180.0) + y_base / e);
  return int32_t(v);
}

void reset_shape_table_words() {
  std::memset(shape_table, 0, sizeof shape_table);
  std::memset(shape_names, 0, sizeof shape_names);
  std::memset(shape_corner_table, 0, sizeof shape_corner_table);
  std::memset(shape_pending_values, 0, sizeof shape_pending_values);
  std::memset(shape_pending_marks, 0, sizeof shape_pending_marks);
  shape_current_shape = shape_current_row = shape_first_row = 0;
  shape_current_column = 1;
  // 0.1 inch or 1 mm per handle count, by the unit mode.
  shape_jog_step = 1000;
  handle_count_taken = 0;
}

void step_shape_rows_down() {
  if (shape_current_row >= shape_row_count - 1) return;
  ++shape_current_row;
  // With first row 0, going from row 4 to row 5 makes the first row 1.
  if (shape_current_row > shape_first_row + 4) ++shape_first_row;
}

void step_shape_focus_on() {
  // Past the last column the focus goes to column 0 of the next row; on the last row it stays in
  // column 5.
  if (++shape_current_column > 5) {
    if (shape_current_row < shape_row_count - 1) {
      shape_current_column = 0;
      step_shape_rows_down();
    } else {
      shape_current_column = 5;
    }
  }
  clear_input_line();
}
