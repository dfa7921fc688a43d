// Debug subpages 4 (INPUTS ONE) and 7 (M2 INPUTS): the per-axis input bits
// of the first and the second controller board, the spindle's Z channel, the
// vector drive's command and status bits, the spindle's two fault bits and,
// on INPUTS ONE, the A indexer bits. Runs on the CNC thread.
#include "config.h"
#include "diagnostics/debug_io_pages.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "executive/text_formats.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "transfer/rs232.h"

namespace {

constexpr int16_t LABEL_INPUTS2 = is_mill ? 225 : 219;
constexpr int16_t LABEL_M2_INPUTS = 477;

// Bits of an axis input word, by group: Z channel, home switch, over heat, drive fault, cable input.
constexpr uint16_t group_bits[5] = {0x400, 0x2000, 0x8000, 0x4000, 0x10};
// The same bit as the cable input group of an axis word, but tested in the spindle's own word.
constexpr uint16_t SPINDLE_CABLE_FAULT = 0x10;
constexpr uint16_t SPINDLE_OVER_HEAT = 0x8000;
// Index into controller_status_words. It lies past the last axis row of either build (5 or 6
// axes), so the spindle word does not also appear as an axis.
constexpr int spindle_word = 7;
constexpr int16_t first_board_axes = is_mill ? 5 : 6;  // LATHE: X Y Z A B C
constexpr int16_t second_board_axes = 4;
// Axes covered by the snapshot and the comparison of INPUTS ONE. It must not fall below
// first_board_axes: a row drawn but not compared would change on the screen only at a full
// drawing.
constexpr int16_t compared_axes = is_mill ? 5 : 6;

// The order follows vector_labels: these three fill drive_bits 0 to 2 (forward, reverse, lock) and
// status_bits fills 3 to 6 (at speed, stopped, fault, locked). Reordering one list alone puts
// values beside the wrong labels.
constexpr int16_t command_bits[3] = {1, 2, 15};
constexpr int16_t status_bits[4] = {4, 12, 20, 28};

// Entry 0 is the heading at y 45 and entry i stands at 45 + 14 * i. draw_values relies on this:
// drive bit 0 goes to 59, beside entry 1, and the two fault bits to 157 and 171, beside entries 8
// and 9.
constexpr const char* vector_labels[10] = {
    "ZELK Vector Bits ", "Spindle Forward  ", "Spindle Reverse  ", "Lock Spindle     ", "Spindle At Spd * ",
    "Spindle Stopped* ", "Spindle Fault    ", "Spindle Locked   ", "SP Cable Fault  ",  "SP Over Heat    ",
};
constexpr const char* indexer_labels[5] = {"A Indexer Bits  ", "A_HA            ", "A_HB            ",
                                           "Platter Up* A_HC", "A_HD            "};

// Pixel positions of one subpage. Rows are 14 pixels apart, and groups 0 and 1, like groups 2 and
// 3, share a column one above the other. Six LATHE rows from 59 end at 129, clear of the lower
// group at 159 and of the spindle Z row at 143 below the fifth group.
struct layout {
  int16_t origin_x[5], origin_y[5];  // label column origins by group
  int16_t value_x[5];                // value column by group
  int16_t spindle_z_label_x, spindle_z_value_x;
  int16_t vector_label_x, vector_value_x;
};
constexpr layout first_layout = {{15, 15, 170, 170, 315}, {59, 159, 59, 159, 59}, {150, 150, 295, 295, 450},
                                 315, 450, 465, 605};
constexpr layout second_layout = {{12, 12, 191, 191, 343}, {59, 143, 59, 143, 59}, {156, 156, 310, 310, 463},
                                  343, 463, 479, 619};

bool second_board() { return second_board_present.load() != 0; }
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }

// Fills the values of a snapshot and leaves its change flags alone. Rows from axes upwards are set
// to 0, so words needs only axes entries. The spindle, drive and indexer values come from the same
// sources for both boards.
void take_bits(axis_input_bits_rec* rec, const std::atomic<int16_t>* words, int16_t axes) {
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < axis_input_axes; ++a)
      rec->bits[g][a] = a < axes && (uint16_t(words[a].load()) & group_bits[g]) ? 1 : 0;
  // Kept as a character, like the drive bits, while the axis, fault and indexer bits are kept as 0
  // or 1. The drawing code depends on which form each field has.
  rec->spindle_z = spindle_z_channel_flag.load() ? '1' : '0';
  for (int i = 0; i < 3; ++i) rec->drive_bits[i] = drive_command_bit_char(command_bits[i]);
  for (int i = 0; i < 4; ++i) rec->drive_bits[3 + i] = drive_status_bit_char(status_bits[i]);
  const uint16_t spindle = uint16_t(controller_status_words[spindle_word].load());
  rec->cable_fault = (spindle & SPINDLE_CABLE_FAULT) ? 1 : 0;
  rec->over_heat = (spindle & SPINDLE_OVER_HEAT) ? 1 : 0;
  const int32_t indexer = indexer_status_word.load();
  // Bits 20 to 23 become entries 0 to 3, in the order of the indexer labels after their heading: a
  // word of 0x500000 gives 1, 0, 1, 0.
  for (int i = 0; i < 4; ++i) rec->indexer[i] = int16_t((indexer >> (20 + i)) & 1);
}

// Only raises the flag. An equal value does not lower it, so a change stays pending until
// due_field has drawn it.
template <typename T>
void mark(const T& live, const T& shown, int16_t& flag) {
  if (live != shown) flag = -1;
}

// Flags in live every field that differs from shown. The return value does not tell whether
// anything changed: it is -1 when both pointers name one record, and 0 after any real comparison.
// The flags land in live, so that is the record to hand to the drawing.
int16_t compare_bits(axis_input_bits_rec* live, const axis_input_bits_rec* shown, int16_t axes) {
  if (live == shown) return -1;
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < axes; ++a) mark(live->bits[g][a], shown->bits[g][a], live->bits_changed[g][a]);
  mark(live->spindle_z, shown->spindle_z, live->spindle_z_changed);
  for (int i = 0; i < 7; ++i) mark(live->drive_bits[i], shown->drive_bits[i], live->drive_changed[i]);
  mark(live->cable_fault, shown->cable_fault, live->cable_fault_changed);
  mark(live->over_heat, shown->over_heat, live->over_heat_changed);
  for (int i = 0; i < 4; ++i) mark(live->indexer[i], shown->indexer[i], live->indexer_changed[i]);
  return 0;
}

// Draws text when the drawing is full or the flag is set, then clears the flag.
void due_field(window_rec* win, int16_t full, int16_t& flag, int16_t x, int16_t y, const char* text) {
  if (!full && flag != -1) return;
  debug_io_field(win, x, y, text);
  flag = 0;
}

const char* bit_text(int16_t bit) { return bit ? "1" : "0"; }

// Labels rows in one of two ways: an axis letter with the group's suffix 7 pixels on, or one full
// name per row. letters is read only for letter rows, which is why five letters are enough
// although the LATHE has six rows.
void draw_row_labels(window_rec* win, const layout& l, const char* letters, int16_t axes, bool letter_rows) {
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < axes; ++a) {
      const int16_t x = l.origin_x[g], y = int16_t(l.origin_y[g] + 14 * a);
      if (letter_rows) {
        char letter[2] = {letters[a], 0};
        debug_io_text(win, x, y, letter);
        debug_io_text(win, int16_t(x + 7), y, get_axis_input_suffix_text(g));
      } else {
        // The name table holds six names per group whatever the number of axes drawn: group 2,
        // axis 3 is name 15.
        debug_io_text(win, int16_t(x + 7), y, get_axis_input_name_text(int16_t(6 * g + a)));
      }
    }
}

// Draws the fields that are due and clears their flags, so rec must be writable and be the record
// the comparison flagged.
void draw_values(screen_window_rec* pane, axis_input_bits_rec* rec, int16_t full, const layout& l, int16_t axes,
                 bool numeric) {
  window_rec* win = &pane->window;
  // Opaque, because a changed value is drawn over the old one.
  set_window_opaque_text(win, 1);
  set_window_colour(win, 0);
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < axes; ++a) {
      char text[12];
      // Without a second board the first board's two left columns are printed as numbers, 5 pixels on.
      int16_t x = l.value_x[g];
      if (numeric && g < 2) {
        format_string(text, "%ld", int32_t(rec->bits[g][a]));
        x = int16_t(x + 5);
      } else {
        format_string(text, "%s", bit_text(rec->bits[g][a]));
      }
      due_field(win, full, rec->bits_changed[g][a], x, int16_t(l.origin_y[g] + 14 * a), text);
    }
  const char z[2] = {rec->spindle_z, 0};
  due_field(win, full, rec->spindle_z_changed, l.spindle_z_value_x, 143, z);
  for (int i = 0; i < 7; ++i) {
    const char bit[2] = {rec->drive_bits[i], 0};
    due_field(win, full, rec->drive_changed[i], l.vector_value_x, int16_t(59 + 14 * i), bit);
  }
  const bool vector = vector_drive();
  // With the digital spindle drive switched off, both fault fields show a star instead of a bit.
  due_field(win, full, rec->cable_fault_changed, l.vector_value_x, 157, vector ? bit_text(rec->cable_fault) : "*");
  due_field(win, full, rec->over_heat_changed, l.vector_value_x, 171, vector ? bit_text(rec->over_heat) : "*");
}

void draw_vector_labels(window_rec* win, int16_t x) {
  for (int16_t i = 0; i < 10; ++i) debug_io_text(win, x, int16_t(45 + 14 * i), vector_labels[i]);
}

}  // namespace

// --- INPUTS ONE ---

void take_axis_input_snapshot(axis_input_bits_rec* rec) {
  take_bits(rec, controller_status_words, compared_axes);
}

int16_t compare_axis_input_bits(axis_input_bits_rec* live, const axis_input_bits_rec* shown) {
  return compare_bits(live, shown, compared_axes);
}

// Letter rows are used only on a mill with a second board. Here and in draw_axis_input_values the
// choice hangs on the same test, so names and number columns change together.
void draw_axis_input_labels(screen_window_rec* pane) {
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 0);
  set_window_colour(win, 0);
  debug_io_text(win, 15, 45, get_label_text(LABEL_INPUTS2));
  // LATHE: the full axis-input names whatever board is fitted, and no indexer.
  draw_row_labels(win, first_layout, "XYZAT", first_board_axes, is_mill && second_board());
  debug_io_text(win, first_layout.spindle_z_label_x, 143, get_axis_input_name_text(30));
  draw_vector_labels(win, first_layout.vector_label_x);
  if constexpr (!is_mill) return;
  for (int16_t i = 0; i < 5; ++i) debug_io_text(win, first_layout.vector_label_x, int16_t(199 + 14 * i), indexer_labels[i]);
}

void draw_axis_input_values(screen_window_rec* pane, axis_input_bits_rec* rec, int16_t full) {
  draw_values(pane, rec, full, first_layout, first_board_axes, !is_mill || !second_board());
  // The comparison flags indexer bits on both builds, but only the mill has rows for them.
  if constexpr (!is_mill) return;
  window_rec* win = &pane->window;
  for (int i = 0; i < 4; ++i)
    due_field(win, full, rec->indexer_changed[i], first_layout.vector_value_x, int16_t(213 + 14 * i),
              bit_text(rec->indexer[i]));
}

// --- M2 INPUTS ---

void take_board2_input_snapshot(axis_input_bits_rec* rec) {
  take_bits(rec, board2_axis_input_words, second_board_axes);
}

int16_t compare_board2_input_bits(axis_input_bits_rec* live, const axis_input_bits_rec* shown) {
  return compare_bits(live, shown, second_board_axes);
}

void draw_board2_input_labels(screen_window_rec* pane) {
  if (!second_board()) return;
  window_rec* win = &pane->window;
  set_window_opaque_text(win, 0);
  set_window_colour(win, 0);
  debug_io_text(win, 12, 45, get_label_text(LABEL_M2_INPUTS));
  static constexpr char letters[4] = {'U', 'V', 'W', 'B'};  // axes 6-9; axis 9 is labelled B
  for (int16_t g = 0; g < 5; ++g)
    for (int16_t a = 0; a < second_board_axes; ++a) {
      // Letter, space and terminator take three bytes, which leaves 37 for the suffix.
      char name[40];
      format_string(name, "%c %s", letters[a], get_axis_input_suffix_text(g));
      debug_io_text(win, second_layout.origin_x[g], int16_t(second_layout.origin_y[g] + 14 * a), name);
    }
  debug_io_text(win, second_layout.spindle_z_label_x, 143, get_axis_input_name_text(30));
  draw_vector_labels(win, second_layout.vector_label_x);
}

void draw_board2_input_values(screen_window_rec* pane, axis_input_bits_rec* rec, int16_t full) {
  // Without the board nothing is drawn and no flag is cleared, matching the labels.
  if (!second_board()) return;
  draw_values(pane, rec, full, second_layout, second_board_axes, false);
}

// The send key runs the serial loopback test. It is then swallowed as 0, except in variant 2,
// where it is passed on; other keys go through unchanged.
int16_t filter_serial_test_key(int16_t key, int16_t variant) {
  if (key != KSEND) return key;
  test_serial_loopback();
  return variant == 2 ? key : 0;
}
