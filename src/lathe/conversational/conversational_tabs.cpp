// The lathe's conversational tab tree on page 32: built once in the current
// language (its tabs by parameter 315), redrawn in full when the display,
// the alarms, the machine-ready state or a zeroing after POWER UP changed,
// otherwise stepped with the page's key through the CANCEL filter, the
// recorder and the tab list. Also the page's answers to the recorder, the
// remote jog handle and the conversational jog mode. LATHE; CNC thread,
// inside the display task's pass.
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/profile_tab.h"
#include "lathe/conversational/setup_screens.h"

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "conversational/templates.h"
#include "conversational/recorder.h"
#include "conversational/shape_creator.h"
#include "conversational/soft_stops.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_tracking.h"
#include "pages/manual_jog.h"
#include "program/edit_cursor.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

tab_list_rec top_strip, setup_strip, turnface_strip, chfrradius_strip, drilltap_strip, threading_strip,
    grooving_strip, qdx_strip;

// Title arrays handed to create_tab_list; filled at every build.
const char* trltab_names[tab_count_max];
const char* setup_names[tab_count_max];
const char* turnface_names[tab_count_max];
const char* chfrradius_names[tab_count_max];
const char* drilltap_names[tab_count_max];
const char* threading_names[tab_count_max];
const char* grooving_names[tab_count_max];
const char* qdx_names[tab_count_max];


constexpr int16_t area_x0 = 0, area_x1 = 628, area_y1 = 355;
constexpr int16_t profile_tab = 5;  // PROFILE in the TURN & FACE strip

void clear_names(const char* (&names)[tab_count_max]) {
  for (auto& n : names) n = nullptr;
}

// The cycle leaves' description callbacks, one per leaf.
template <int16_t L>
void describe_leaf() {
  describe_cycle_tab(L);
}
template <int16_t T>
void describe_loader() {
  show_loader_tab_preview(T);
}

// Content and description callbacks of a strip's leaves, in its order.
struct leaf_install_rec {
  tab_content_fn content;
  tab_focus_fn focus;
};

void install(tab_list_rec* strip, const leaf_install_rec* leaves, int count) {
  for (int i = 0; i < count; ++i) {
    strip->tabs[i].content = leaves[i].content;
    strip->tabs[i].focus = leaves[i].focus;
  }
}

void set_page_colours() {
  set_background(uint8_t(current_page == PAGE_CONVERSATIONAL ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  set_foreground(0);
}

bool any_entered(const tab_list_rec& strip, int count) {
  for (int i = 0; i < count; ++i)
    if (strip.tabs[i].content_shown) return true;
  return false;
}

}  // namespace

tab_list_rec* const conversational_tabs[conversational_strip_count] = {
    &top_strip, &setup_strip, &turnface_strip, &chfrradius_strip, &drilltap_strip, &threading_strip,
    &grooving_strip, &qdx_strip};
int16_t conv_redraw_after_zero;

void build_conversational_tabs() {
  // 1. titles in the current language; parameter 315 decides which tabs exist
  for (auto* names : {&trltab_names, &setup_names, &turnface_names, &chfrradius_names, &drilltap_names,
                      &threading_names, &grooving_names, &qdx_names})
    clear_names(*names);
  const int32_t switches = common_switch_4();
  const bool loader = (switches & LCS4_AUTO_PARTS_LOADER) != 0;
  trltab_names[TOP_MANUAL] = get_screen_text(SCR_MANUAL);
  trltab_names[TOP_SETUP] = get_screen_text(SCR_SETUP);
  if (switches & CS4_MANUAL_JOG) trltab_names[TOP_CHAMFER] = get_screen_text(SCR_CHAMFER);
  trltab_names[TOP_TURN_FACE] = get_screen_text(SCR_TURN_FACE);
  trltab_names[TOP_CHAMFER_RADIUS] = get_screen_text(SCR_CHAMFER_RADIUS);
  trltab_names[TOP_DRILL_TAP] = get_screen_text(SCR_DRILL_TAP);
  trltab_names[TOP_THREADING] = get_screen_text(SCR_THREADING);
  trltab_names[TOP_GROOVING] = get_screen_text(SCR_GROOVING);
  if (loader) trltab_names[TOP_QDX] = get_setup_page_text(SET_QDX);
  trltab_names[quick_code_tab_index] = quick_code_title;
  setup_names[0] = get_setup_page_text(SET_WORK);
  setup_names[1] = get_setup_page_text(SET_TOOL);
  const int16_t turnface_texts[] = {SCR_RAPID, SCR_FEED, SCR_OD_TURN, SCR_ID_TURN, SCR_FACE};
  for (int i = 0; i < 5; ++i) turnface_names[i] = get_screen_text(turnface_texts[i]);
  turnface_names[profile_tab] = profile_title;
  for (int i = 0; i < 4; ++i) {
    chfrradius_names[i] = get_screen_text(int16_t(SCR_OD_RADIUS + i));
    drilltap_names[i] = get_screen_text(int16_t(SCR_DRILL + i));
    grooving_names[i] = get_screen_text(int16_t(SCR_OD_GROOVE + i));
    qdx_names[i] = get_setup_page_text(int16_t(SET_GRID_PATTERN + i));
  }
  threading_names[0] = get_screen_text(SCR_OD_THREAD);
  threading_names[1] = get_screen_text(SCR_ID_THREAD);
  threading_names[2] = get_status_text(ST_OD_THREAD_REPAIR);
  threading_names[3] = get_setup_page_text(SET_ID_THREAD_REPAIR);

  // 2. the strips, all over one area; the top strip's tabs above it
  create_tab_list(&top_strip, trltab_names, 1, area_x0, conv_tab_area_top, area_x1, area_y1);
  // Eight titles fill the strip: each tab keeps its own title clear of its
  // neighbours instead of sliding under the tab before it.
  fit_tab_titles(&top_strip);
  const struct {
    tab_list_rec* strip;
    const char* const* names;
    int16_t parent;
  } nested[] = {{&setup_strip, setup_names, TOP_SETUP},
                {&turnface_strip, turnface_names, TOP_TURN_FACE},
                {&chfrradius_strip, chfrradius_names, TOP_CHAMFER_RADIUS},
                {&drilltap_strip, drilltap_names, TOP_DRILL_TAP},
                {&threading_strip, threading_names, TOP_THREADING},
                {&grooving_strip, grooving_names, TOP_GROOVING},
                {&qdx_strip, qdx_names, TOP_QDX}};
  for (const auto& n : nested)
    create_tab_list(n.strip, n.names, -1, area_x0, conv_tab_area_top, area_x1, area_y1);

  // 3. each nested strip into its parent tab
  for (const auto& n : nested) top_strip.tabs[n.parent].nested = n.strip;

  // 4. the callbacks
  top_strip.tabs[TOP_MANUAL].content = show_manual_help;
  top_strip.tabs[TOP_MANUAL].focus = describe_manual_tab;
  top_strip.tabs[TOP_SETUP].focus = describe_setup_tab;
  top_strip.tabs[TOP_CHAMFER].content = handle_chamfer_key;
  top_strip.tabs[TOP_CHAMFER].focus = describe_chamfer_tab;
  top_strip.tabs[TOP_TURN_FACE].focus = describe_turn_face_tab;
  top_strip.tabs[TOP_CHAMFER_RADIUS].focus = describe_chamfer_radius_tab;
  top_strip.tabs[TOP_DRILL_TAP].focus = describe_drill_tap_tab;
  top_strip.tabs[TOP_THREADING].focus = describe_threading_tab;
  top_strip.tabs[TOP_GROOVING].focus = describe_grooving_tab;
  top_strip.tabs[TOP_QDX].focus = describe_qdx_tab;
  const leaf_install_rec setup_leaves[] = {{handle_work_offset_mode, describe_work_tab},
                                           {handle_tool_offset_mode, describe_tool_tab}};
  install(&setup_strip, setup_leaves, 2);
  const leaf_install_rec turnface_leaves[] = {{handle_rapid_move_key, describe_leaf<LEAF_RAPID>},
                                              {handle_feed_move_key, describe_leaf<LEAF_FEED>},
                                              {handle_od_turn_key, describe_leaf<LEAF_OD_TURN>},
                                              {handle_id_turn_key, describe_leaf<LEAF_ID_TURN>},
                                              {handle_end_face_key, describe_leaf<LEAF_END_FACE>},
                                              {handle_profile_key, describe_profile_tab}};
  install(&turnface_strip, turnface_leaves, 6);
  const leaf_install_rec chfrradius_leaves[] = {{handle_od_radius_key, describe_leaf<LEAF_OD_RADIUS>},
                                                {handle_id_radius_key, describe_leaf<LEAF_ID_RADIUS>},
                                                {handle_od_chamfer_key, describe_leaf<LEAF_OD_CHAMFER>},
                                                {handle_id_chamfer_key, describe_leaf<LEAF_ID_CHAMFER>}};
  install(&chfrradius_strip, chfrradius_leaves, 4);
  const leaf_install_rec drilltap_leaves[] = {{handle_drill_key, describe_leaf<LEAF_DRILL>},
                                              {handle_peck_drill_key, describe_leaf<LEAF_PECK_DRILL>},
                                              {handle_tap_key, describe_leaf<LEAF_TAP>},
                                              {handle_reverse_tap_key, describe_leaf<LEAF_REVERSE_TAP>}};
  install(&drilltap_strip, drilltap_leaves, 4);
  const leaf_install_rec threading_leaves[] = {
      {handle_od_thread_key, describe_leaf<LEAF_OD_THREAD>},
      {handle_id_thread_key, describe_leaf<LEAF_ID_THREAD>},
      {handle_od_thread_repair_key, describe_leaf<LEAF_OD_THREAD_REPAIR>},
      {handle_id_thread_repair_key, describe_leaf<LEAF_ID_THREAD_REPAIR>}};
  install(&threading_strip, threading_leaves, 4);
  const leaf_install_rec grooving_leaves[] = {{handle_od_groove_key, describe_leaf<LEAF_OD_GROOVE>},
                                              {handle_id_groove_key, describe_leaf<LEAF_ID_GROOVE>},
                                              {handle_part_off_key, describe_leaf<LEAF_PART_OFF>},
                                              {handle_part_off_peck_key, describe_leaf<LEAF_PART_OFF_PECK>}};
  install(&grooving_strip, grooving_leaves, 4);
  reset_soft_stop_limits();
  if (loader) {
    const leaf_install_rec qdx_leaves[] = {{handle_grid_pattern_tab, describe_loader<0>},
                                           {handle_load_to_chuck_tab, describe_loader<1>},
                                           {handle_unload_from_chuck_tab, describe_loader<2>},
                                           {handle_run_mode_tab, describe_loader<3>}};
    install(&qdx_strip, qdx_leaves, 4);
  }
  top_strip.tabs[quick_code_tab_index].content = run_quick_code_tab;
  top_strip.tabs[quick_code_tab_index].focus = describe_quick_code_tab;

  // 5. the stored shapes' names back to the language's "Empty "
  reset_shape_names();
}

void run_conversational_page(int16_t full) {
  if (!top_strip.built) {
    // A tree built anew starts on no tab: it is drawn whole, whatever the
    // screen showed of the old one; a waiting key is routed on the next pass.
    build_conversational_tabs();
    full = -1;
  }
  set_page_colours();
  run_conversational_tree(full, [] {
    // The profile screens draw over the strips: both again.
    if (!turnface_strip.tabs[profile_tab].content_shown) return;
    draw_tab_strip(&top_strip);
    turnface_strip.built = 0;
    draw_tab_strip(&turnface_strip);
  });
}

void reset_conversational_page() {
  top_strip.built = 0;
  if (current_display == DISPLAY_CONVERSATIONAL) {
    set_colour(7);
    run_recorder(0, 0);
  }
}

int16_t is_cycle_screen_entered() {
  if (any_entered(turnface_strip, 6)) return -1;
  for (const tab_list_rec* s : {&chfrradius_strip, &drilltap_strip, &threading_strip, &grooving_strip})
    if (any_entered(*s, 4)) return -1;
  return 0;
}

// The recorder is offered on the cycle screens only.
int16_t is_recordable_screen_active() { return is_cycle_screen_entered(); }

void return_to_conversational_jog() {
  // A program that a cycle screen handed to MDI keeps its mode while it
  // runs, stands in a feed hold or at a stop: a full redraw of the page must
  // not take the mode from under it.
  if (cycle_running || is_program_cycle_active()) return;
  if (common_switch_4() & CS4_MANUAL_JOG) {
    handwheel_mode_word = -1;
    if (!is_machine_busy()) {
      set_axis_jog_state('X', AXIS_STATE_HANDWHEEL);
      set_axis_jog_state('Z', AXIS_STATE_HANDWHEEL);
    }
  }
  set_operating_mode(MODE_CONV_JOG, MODE_REASON_INTERNAL);
}

void reset_conversational_tabs_words() {
  // top_strip, setup_strip, turnface_strip, chfrradius_strip, drilltap_strip,
  // threading_strip, grooving_strip, qdx_strip
  for (tab_list_rec* t : conversational_tabs) *t = tab_list_rec{};
  for (auto* names : {&trltab_names, &setup_names, &turnface_names, &chfrradius_names, &drilltap_names,
                      &threading_names, &grooving_names, &qdx_names})
    clear_names(*names);
  conv_redraw_after_zero = 0;
}
