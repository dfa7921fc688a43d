// Stand-ins for the mill's conversational screens that later work builds:
// until then each tab's preview shows the hint and its caption (or the
// not-zeroed notice), and its content the same caption. MILL.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/probing.h"
#include "conversational/shape_creator.h"
#include "conversational/templates.h"
#include "interpreter/machine_queries.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

namespace {

constexpr int16_t SCR_TOOL_PROBE_CAL = 440,
                  SCR_WORK_PROBE_CAL = 441;

void caption_screen(int16_t text) {
  show_hint_window();
  if (current_page == PAGE_CONVERSATIONAL)
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
  if (all_axes_zeroed())
    draw_tab_caption(get_screen_text(text));
  else
    show_not_zeroed_notice();
}

void caption_content(int16_t text, int16_t first) {
  if (!first) return;
  if (current_page == PAGE_CONVERSATIONAL) return_to_conversational_jog();
  caption_screen(text);
}

}  // namespace

// PENDING: the tool probe calibration preview.
void preview_tool_probe_cal_tab() { caption_screen(SCR_TOOL_PROBE_CAL); }
// PENDING: the work probe calibration preview.
void preview_work_probe_cal_tab() { caption_screen(SCR_WORK_PROBE_CAL); }

// PENDING: the tool probe calibration screen.
void run_tool_probe_cal_tab(int16_t first) { caption_content(SCR_TOOL_PROBE_CAL, first); }
// PENDING: the work probe calibration screen.
void run_work_probe_cal_tab(int16_t first) { caption_content(SCR_WORK_PROBE_CAL, first); }
// PENDING: the measuring-point window of the work probe calibration: its two
// cells; the wizard that fills and runs it is not built yet.
void draw_work_probe_point_window(window_rec*) {
  draw_cell_frame(43, 15, 58, 16, "X POSITION", 0);
  draw_cell_frame(43, 18, 58, 19, "Y POSITION", 0);
}
