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

constexpr int16_t SCR_IRREGULAR = 544;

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

// PENDING: the irregular pocket preview.
void preview_irregular_pocket_tab() { caption_screen(SCR_IRREGULAR); }

// PENDING: the irregular pocket screen with its shape selector and fields;
// while the shape creator is open it already takes every pass.
void run_irregular_pocket_screen(int16_t first) {
  if (shape_creator_open) {
    run_shape_creator();
    return;
  }
  caption_content(SCR_IRREGULAR, first);
}
