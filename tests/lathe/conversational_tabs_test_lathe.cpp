// The lathe's conversational tab tree: its tabs by parameter 315, the mode
// titles or the not-zeroed screen, the cycle and loader descriptions, the
// full redraws in which no key reaches the tabs, CANCEL while busy, the
// recorder only on entered cycle tabs of a zeroed lathe, the soft-stop reset
// and the MANUAL help with over-long language texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/recorder.h"
#include "conversational/soft_stops.h"
#include "conversational/templates.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "lathe/conversational/conversational_tabs.h"
#include "pages/manual_jog.h"
#include "executive/check_words.h"
#include "program/edit_cursor.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/status_bar.h"

namespace {

// Each test drives the real page code: keys go in through pass(), the page runs, and the result is
// read back from the tab lists, the global state words and the screen's text map. That state is
// global, so tests that loop over cases call fresh() again for each case and do not inherit the
// tab the last one ended on.
struct lathe_tabs_test : ::testing::Test {
  void SetUp() override { fresh(0); }
  // Runs even when an ASSERT leaves a test early, so a busy flag or zeroed axes do not carry over
  // into the next test.
  void TearDown() override {
    zero_all(false);
    cycle_running = 0;
  }
  static void fresh(int32_t switch_4) {
    std::memset(bbu_image, 0, bbu_image_size);
    reset_control_ram();
    // The check word is the complement of the directory's CRC, so it has to be taken after the
    // memory has been cleared.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    // Equal ratio and unit scale (1000 / 1000) make one encoder count one axis unit, so expected
    // positions can be written as plain counts.
    for (int16_t a = 0; a < 12; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
    }
    // Has to be in place before the pass that ends this function: the tests read the tab lists
    // straight after fresh().
    set_parameter_by_number(315, switch_4);
    zero_all(true);
    machine_ready.store(1);
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_viewport(390, 34, 630, 468);
    // A full redraw without a key. It is done here because a full redraw does not hand its key to
    // the tabs, so the first key of a test would otherwise be lost.
    pass(0, -1);
  }
  static void zero_all(bool zeroed) {
    for (auto& z : axis_zeroed) z.store(zeroed ? -1 : 0);
  }
  // Copies every row at its full width, zero bytes included, and ends it with a newline. A search
  // therefore runs past zero bytes, cannot match across two rows, and gives positions that grow
  // from the top of the screen down.
  static std::string screen() {
    std::string out;
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
  static bool shows(const char* text) { return screen().find(text) != std::string::npos; }
  // One run of the page. The key goes through the filter before the page runs; key 0 skips the
  // filter, which gives a pass without a key. A nonzero full asks for a full redraw.
  static void pass(int16_t key, int16_t full = 0) {
    if (key) filter_conversational_key(key);
    run_conversational_page(full);
  }
  static void keys(std::initializer_list<int16_t> list) {
    for (int16_t k : list) pass(k);
  }
  // Tabs with an empty title are skipped, so a position in the result is not a tab index: slot 2
  // of the top strip is empty, and the third title returned comes from a later slot.
  static std::vector<std::string> present_titles(const tab_list_rec* t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->tab_count; ++i)
      if (t->tabs[i].title[0]) out.emplace_back(t->tabs[i].title);
    return out;
  }
};

TEST_F(lathe_tabs_test, TopTabsFollowParameter315) {
  struct tree_case {
    int32_t switch_4;
    std::vector<std::string> top;
  };
  // The strip is laid out to fit: its titles lose the blanks around them.
  const tree_case cases[] = {
      {0, {"MANUAL", "SETUP", "TURN & FACE", "CHAMFER & RADIUS", "DRILL & TAP", "THREADING", "GROOVING", "JXD"}},
      {CS4_MANUAL_JOG,
       {"MANUAL", "SETUP", "CHAMFER", "TURN & FACE", "CHAMFER & RADIUS", "DRILL & TAP", "THREADING",
        "GROOVING", "JXD"}},
      {LCS4_AUTO_PARTS_LOADER,
       {"MANUAL", "SETUP", "TURN & FACE", "CHAMFER & RADIUS", "DRILL & TAP", "THREADING", "GROOVING", "QDX",
        "JXD"}},
  };
  for (const tree_case& c : cases) {
    SCOPED_TRACE(c.switch_4);
    fresh(c.switch_4);
    const tab_list_rec* top = conversational_tabs[STRIP_TOP];
    EXPECT_EQ(present_titles(top), c.top);
    EXPECT_EQ(top->tabs[2].title[0], 0);  // the empty tab
    EXPECT_EQ(top->tabs[quick_code_tab_index].content, run_quick_code_tab);
    // The link to the nested strip is expected in all three cases, also in the two whose titles
    // lack QDX.
    EXPECT_EQ(top->tabs[TOP_QDX].nested, conversational_tabs[STRIP_QDX]);
    // The loader's screens are installed only on a machine with the loader.
    const bool loader = c.switch_4 & LCS4_AUTO_PARTS_LOADER;
    // Comparing with the flag checks both directions: the handler is there with the loader and
    // absent without it.
    EXPECT_EQ(conversational_tabs[STRIP_QDX]->tabs[0].content == handle_grid_pattern_tab, loader);
  }
}

// Runs with parameter 315 at 0, so the QDX strip has its titles even on a machine without the
// loader. The comparison is exact, and the leading blanks of WORK and TOOL count.
TEST_F(lathe_tabs_test, NestedStripsHoldTheirTabs) {
  struct strip_case {
    int16_t strip;
    std::vector<std::string> titles;
  };
  const strip_case cases[] = {
      {STRIP_SETUP, {" WORK", " TOOL"}},
      {STRIP_TURN_FACE, {"RAPID", "FEED", "OD TURN", "ID TURN", "FACE", "PROFILE"}},
      {STRIP_CHAMFER_RADIUS, {"OD RADIUS", "ID RADIUS", "OD CHAMFER", "ID CHAMFER"}},
      {STRIP_DRILL_TAP, {"DRILL", "PECK DRILL", "TAP", "REVERSE TAP"}},
      {STRIP_THREADING, {"OD THREAD", "ID THREAD", "OD THREAD REPAIR", "ID THREAD REPAIR"}},
      {STRIP_GROOVING, {"OD GROOVE", "ID GROOVE", "PART OFF", "PART OFF WITH PECK"}},
      {STRIP_QDX, {"GRID PATTERN", "LOAD TO CHUCK", "UNLOAD FROM CHUCK", "RUN MODE"}},
  };
  for (const strip_case& c : cases) {
    SCOPED_TRACE(c.strip);
    EXPECT_EQ(present_titles(conversational_tabs[c.strip]), c.titles);
  }
}

TEST_F(lathe_tabs_test, TopTabShowsItsTitleOnlyOnceTheLatheIsZeroed) {
  zero_all(false);
  keys({KRIGHT, KRIGHT, KRIGHT});  // MANUAL, SETUP, TURN & FACE
  EXPECT_TRUE(shows("THE LATHE HAS NOT BEEN ZEROED!"));
  EXPECT_TRUE(shows("CLEAR THE TAIL STOCK"));
  EXPECT_FALSE(shows("TURN / FACE MODE"));
  // POWER UP/RESTART zeroes the axes: one full redraw shows the title.
  zero_all(true);
  // The request is set by hand, and an ordinary pass with full = 0 must act on it and clear it.
  conv_redraw_after_zero = 1;
  // Emptied first, so that whatever is found below was written by the next pass and the old
  // warning cannot linger.
  clear_screen_text_map();
  pass(0);
  EXPECT_EQ(conv_redraw_after_zero, 0);
  EXPECT_TRUE(shows("TURN / FACE MODE"));
  EXPECT_FALSE(shows("THE LATHE HAS NOT BEEN ZEROED!"));
}

TEST_F(lathe_tabs_test, CycleLeavesShowTheirDescriptionLines) {
  struct leaf_case {
    std::initializer_list<int16_t> walk;
    const char* first_line;
    const char* second_line;
  };
  // In the top strip the first KRIGHT lands on MANUAL, so three reach TURN & FACE. KWRITE then
  // opens the nested strip with its first tab already selected: no further key gives RAPID, one
  // KRIGHT gives FEED. In the third row six KRIGHT reach THREADING and two more OD THREAD REPAIR.
  const leaf_case cases[] = {
      {{KRIGHT, KRIGHT, KRIGHT, KWRITE}, "THIS MODE IS FOR MAKING A RAPID", "MOVE."},
      {{KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT}, "THIS MODE PROVIDES FOR", "STRAIGHT LINE (LINEAR) MOTION"},
      {{KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT}, "THIS MODE IS FOR REPAIRING",
       "OUTSIDE DIAMETER THREADS USING"},
      {{KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT, KRIGHT},
       "THIS MODE IS  FOR PARTING OFF", "WITH A PECK."},
  };
  for (const leaf_case& c : cases) {
    SCOPED_TRACE(c.first_line);
    fresh(0);
    for (int16_t k : c.walk) pass(k);
    const std::string s = screen();
    const size_t first = s.find(c.first_line), second = s.find(c.second_line);
    // Both lines must be found before their positions are compared, as npos would make the order
    // check meaningless.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);  // the lines in their order, top down
  }
}

// A text number of 0 marks an unused line and is skipped; any other number must give a text that
// is not empty.
TEST_F(lathe_tabs_test, EveryDescriptionLineHasItsText) {
  for (int leaf = 0; leaf < cycle_leaf_count; ++leaf)
    for (int16_t n : cycle_descriptions[leaf].lines)
      if (n) EXPECT_NE(get_lang_text(n)[0], 0) << "leaf " << leaf << " text " << n;
}

TEST_F(lathe_tabs_test, DisplayAlarmOrEstopChangeRedrawsWithoutPassingTheKey) {
  struct trigger_case {
    const char* name;
    void (*cause)();
    void (*undo)();
  };
  const trigger_case cases[] = {
      {"display", [] { current_display = DISPLAY_PROGRAM; }, [] { current_display = DISPLAY_CONVERSATIONAL; }},
      {"alarm", [] { alarm_count = int16_t(alarm_count + 1); }, [] { alarm_count = 0; }},
      {"e-stop", [] { machine_ready.store(0); }, [] { machine_ready.store(1); }},
      {"screen restart", [] { screen_restart_flag = -2; }, [] {}},
  };
  for (const trigger_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(0);
    pass(KRIGHT);  // on MANUAL
    c.cause();
    pass(KRIGHT);  // the full redraw: the key does not move the strip
    EXPECT_EQ(conversational_tabs[STRIP_TOP]->current_tab, TOP_MANUAL);
    // The cause is undone only after this pass. The display, alarm count or e-stop is still
    // changed while the key moves the strip to SETUP, so it is the change that holds a key back,
    // not the state itself.
    pass(KRIGHT);  // then keys pass again
    EXPECT_EQ(conversational_tabs[STRIP_TOP]->current_tab, TOP_SETUP);
    c.undo();
  }
}

TEST_F(lathe_tabs_test, CancelWhileBusySaysWaitOrResetAndKeepsTheTab) {
  keys({KRIGHT, KWRITE});  // MANUAL's help
  ASSERT_EQ(conversational_tabs[STRIP_TOP]->state, TAB_STATE_CONTENT);
  // Only this flag differs between the two CANCEL passes, so the refusal of the first can be put
  // down to it.
  cycle_running = 1;
  pass(KCANCEL);
  EXPECT_STREQ(message_line_text, "WAIT OR RESET");
  EXPECT_EQ(conversational_tabs[STRIP_TOP]->state, TAB_STATE_CONTENT);
  cycle_running = 0;
  pass(KCANCEL);
  EXPECT_EQ(conversational_tabs[STRIP_TOP]->state, TAB_STATE_STRIP);
}

TEST_F(lathe_tabs_test, RecorderOpensOnlyOnAnEnteredCycleTabOfAZeroedLathe) {
  struct recorder_case {
    const char* name;
    int32_t switch_4;
    bool zeroed;
    std::initializer_list<int16_t> walk;
    bool opens;
  };
  // Three KRIGHT reach TURN & FACE, KWRITE opens it, two KRIGHT select OD TURN and the last KWRITE
  // enters it; the highlighted row leaves out that last key. With CS4_MANUAL_JOG the third KRIGHT
  // lands on CHAMFER instead, which comes before TURN & FACE.
  const recorder_case cases[] = {
      {"OD TURN", 0, true, {KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT, KWRITE}, true},
      {"OD TURN not zeroed", 0, false, {KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT, KWRITE}, false},
      {"OD THREAD", 0, true, {KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KWRITE, KWRITE}, true},
      {"OD TURN highlighted", 0, true, {KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT}, false},
      {"MANUAL", 0, true, {KRIGHT, KWRITE}, false},
      {"SETUP WORK", 0, true, {KRIGHT, KRIGHT, KWRITE, KWRITE}, false},
      {"CHAMFER", CS4_MANUAL_JOG, true, {KRIGHT, KRIGHT, KRIGHT, KWRITE}, false},
  };
  for (const recorder_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(c.switch_4);
    // Must follow fresh(), which marks all axes as zeroed.
    zero_all(c.zeroed);
    for (int16_t k : c.walk) pass(k);
    pass(0);  // the entered tab's content runs on the pass after WRITE
    pass(KFUN4);
    EXPECT_EQ(recorder_state == RECORDER_MENU, c.opens);
    if (c.opens) {
      // Closes the menu again, so the next case does not start with the recorder open.
      pass('3');  // the menu's Cancel
      EXPECT_EQ(recorder_state, RECORDER_IDLE);
    }
    // The one row that is not zeroed has entered OD TURN, and -1 is expected there too: this query
    // reports the entered cycle tab whether or not the lathe is zeroed, while the recorder also
    // needs the zeroing.
    EXPECT_EQ(is_cycle_screen_entered() == -1, c.opens || !c.zeroed);
  }
}

TEST_F(lathe_tabs_test, SoftStopResetGivesTheNegatedTravelAndZero) {
  set_axis_parameter(KIND_MAX_TRAVEL, AXIS_X, 12000);
  set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Y, 3000);
  set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, 25000);
  reset_soft_stop_limits();
  // One count is one unit here: X doubled as a diameter; the maximum is
  // never below the minimum.
  const int32_t want_min[3] = {-24000, -3000, -25000};
  // The index serves as the axis number, so want_min must stay in the order X, Y, Z.
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(travel_limit_min()[a], want_min[a]) << a;
    EXPECT_EQ(travel_limit_max()[a], 0) << a;
    EXPECT_EQ(controller_limit_min[a], want_min[a]) << a;  // machine view: no shift
    EXPECT_EQ(controller_limit_max[a], 0) << a;
  }
}

// A language whose texts are far longer than the help's buffers: the
// paragraphs end where the next piece no longer fits.
TEST_F(lathe_tabs_test, OverLongManualTextsStayInsideTheirBuffers) {
  const std::string long_text(600, 'W');
  std::vector<char> texts;
  std::vector<uint32_t> offsets(static_cast<size_t>(lang_text_count));
  for (int16_t n = 0; n < lang_text_count; ++n) {
    // Each entry is the byte position at which its text starts, so it is taken before the text is
    // appended.
    offsets[size_t(n)] = uint32_t(texts.size());
    const char* t = get_lang_text(n);
    // The range is 1856 to 1891 with both ends included, 36 texts; the others are copied
    // unchanged.
    const bool manual = n >= 1739 + 117 && n <= 1739 + 152;  // the help's status texts
    const std::string piece = manual ? long_text : std::string(t);
    texts.insert(texts.end(), piece.begin(), piece.end());
    texts.push_back(0);
    texts.push_back(0);
  }
  const uint8_t* kept_table = lang_offset_table;
  const char* kept_base = lang_text_base;
  // Swapped only after the loop, which still reads the original texts through get_lang_text() and
  // may move the buffer of texts each time it grows.
  lang_offset_table = reinterpret_cast<const uint8_t*>(offsets.data());
  lang_text_base = texts.data();
  keys({KRIGHT, KWRITE, 0});  // MANUAL's help with the long texts
  // The table and texts are local to this test, so the globals must be put back before it returns;
  // no ASSERT stands between the swap and this line.
  lang_offset_table = kept_table;
  lang_text_base = kept_base;
  // Shows that the long texts were really drawn, and that the pass did not fall back on the
  // original ones.
  EXPECT_TRUE(shows("WWWW"));
}

}  // namespace
