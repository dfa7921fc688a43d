// The heavy and large tool legend window (window descriptor 36): the meaning
// of the pocket codes and the pocket-table page's keys, shown while
// pocket_legend_flag is set. Compiled into both configurations because the
// common window table names it; in the LATHE nothing sets the flag. Runs on
// the CNC thread inside the screen pass.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "offsets/pocket_table.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {
constexpr int16_t LABEL_LEGEND_FIRST = 560;  // 560..568: the nine code lines
constexpr int16_t LABEL_SPACE_WRITE = 569;
constexpr int16_t LABEL_ZERO_ORIGIN = 570;
constexpr int16_t LABEL_ORIGIN_SEQUENCE = 571;
constexpr int16_t LABEL_THREE_ORIGIN = 572;
constexpr int16_t LEGEND_COLOUR = 23;
constexpr int16_t DEBUG_FRAME_COLOUR = 112;
constexpr int16_t LEGEND_BACKGROUND = 255;

int8_t shown_flag;  // the flag as last drawn

void legend_line(window_rec* w, int16_t y, int16_t label) {
  const char* text = get_label_text(label);
  clear_window_cells(w, 2, y, int16_t(std::strlen(text)));
  draw_window_field_text(w, 2, y, text, int16_t(std::strlen(text) * 8), 0);
}
}  // namespace

int8_t pocket_legend_flag;

void draw_pocket_legend_window(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn) create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (!pocket_legend_flag) {
    shown_flag = 0;
    return;
  }
  if (shown_flag == pocket_legend_flag && !rec->redraw) return;
  shown_flag = pocket_legend_flag;
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? DEBUG_FRAME_COLOUR : 0, LEGEND_BACKGROUND);
  draw_window(w, -1);
  set_window_colour(w, LEGEND_COLOUR);
  for (int16_t i = 0; i < 9; ++i) legend_line(w, int16_t(15 + 14 * i), int16_t(LABEL_LEGEND_FIRST + i));
  legend_line(w, 155, LABEL_SPACE_WRITE);
  legend_line(w, 169, LABEL_ORIGIN_SEQUENCE);
  legend_line(w, 183, LABEL_ZERO_ORIGIN);
  legend_line(w, 197, LABEL_THREE_ORIGIN);
}

void reset_pocket_legend_words() {
  pocket_legend_flag = 0;
  shown_flag = 0;
}
