// The LATHE value rows of the command-block queue subpage (debug subpage 18):
// the right column of one lathe queue record (C, the class letter, the feed
// or the per-revolution feed word, then t, I, J, R, K and I) and the bottom
// line with the spindle distance and the X and C starts. The fixed texts,
// the left column and the header values are the common subpage's. Runs on
// the CNC thread; owns nothing in battery-backed memory.
#include <cstring>

#include "diagnostics/queue_subpage.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "screen/format.h"
#include "screen/window_widget.h"

namespace {

constexpr int16_t column_x = 312;
constexpr int16_t row_pitch = 14;

void text_at(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

// One row: "%2d %11ld (%11ld)" with the value in the letter's axis units (X
// and Z a tenth of their converted value, as the lathe keeps them in
// tenths), or "   %11ld" cut to 15 characters without a kind.
void value_row(window_rec* w, char letter, int16_t kind, int32_t value, int16_t y) {
  char text[64];
  if (kind != NO_WORD_KIND && (letter == 'X' || letter == 'Z')) {
    format_string(text, "%2d %11ld (%11ld)", kind, value, counts_to_display_units(value, word_row_axis(letter)) / 10);
  } else {
    format_block_word_row(text, sizeof text, letter, kind, value);
  }
  text_at(w, column_x, y, text);
}

}  // namespace

void draw_lathe_queue_value_rows(window_rec* w, const motion_block_rec& b) {
  constexpr int16_t axis_c = 5;
  value_row(w, 'C', b.kind[axis_c], b.target[axis_c], 58);
  char text[48];
  const bool letter = (b.letter >= 'A' && b.letter <= 'Z') || (b.letter >= 'a' && b.letter <= 'z');
  if (letter) format_string(text, "%2c %11d", char(b.letter), b.value);
  else format_string(text, "%2d %11d", b.letter, b.value);
  text_at(w, column_x, 72, text);
  // Kept: after F the rows start two steps down (row 100 stays as it was),
  // after the per-revolution word one step down.
  int16_t y;
  if (b.feed != 0) {
    value_row(w, 'F', NO_WORD_KIND, b.feed, 86);
    y = 114;
  } else {
    value_row(w, 'f', NO_WORD_KIND, b.feed_scale, 86);
    y = 100;
  }
  const struct { char letter; int16_t kind; int32_t value; } rows[6] = {
      {'t', NO_WORD_KIND, b.length_2},  {'I', NO_WORD_KIND, b.centre_i},
      {'J', NO_WORD_KIND, b.centre_j},  {'R', NO_WORD_KIND, b.radius},
      {'K', b.program_index, b.memory_position}, {'I', b.kind[9], b.serial}};
  for (const auto& r : rows) {
    value_row(w, r.letter, r.kind, r.value, y);
    y = int16_t(y + row_pitch);
  }
}

void draw_lathe_queue_bottom_line(window_rec* w, const motion_block_rec& b) {
  char text[80];
  format_string(text, "SpDIST:  %7ld XSTARG: %7ld CSTARG: %7ld", b.spindle_distance, b.x_start, b.c_start);
  text_at(w, 88, 254, text);
}

// The lathe record has none of the MILL record's feed-limit, third flag and
// maximum feed words: the text pages that show them read 0.
queue_mill_words read_queue_mill_words(const motion_block_rec&) { return {0, 0, 0}; }
