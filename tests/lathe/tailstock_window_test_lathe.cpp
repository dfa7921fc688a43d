// The tailstock settings window (window 74 of JOG mode): the labels and
// values of settings 93, 94, 106 and 107, a changed value redrawn alone
// within 10 ticks, all four redrawn with the other number of decimals when
// setting 9 changes, and "N/A" without a tailstock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "emulator/tick_count.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "lathe/devices/tailstock_window.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"

namespace {

constexpr int16_t PAGE_TAILSTOCK_SETTINGS = 74;
constexpr char MARK = '#';  // a character the window never draws

// Each test starts with one full draw already done by SetUp. A partial redraw is then detected by
// overwriting value cells with MARK in the text map and checking which marks survive the next
// draw.
struct LatheTailstockWindow : ::testing::Test {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    pages_test::fresh_pages();
    operating_mode = MODE_JOG;
    reset_tailstock_window_words();
    set_parameter_by_number(278, LCS3_HYDRAULIC_TAILSTOCK);
    set_parameter_by_number(315, 0);
    set_setting(SETTING_DIMENSIONING, 0);
    // The four stored values are whole numbers without a decimal point. With setting 9 at 0 they
    // are shown with four decimals, so 12500 reads 1.2500 and -30000 reads -3.0000.
    set_setting(LSETTING_TAILSTOCK_X_CLEARANCE, 12500);
    set_setting(LSETTING_TAILSTOCK_Z_CLEARANCE, -30000);
    set_setting(LSETTING_TS_ADVANCE_DISTANCE, 5000);
    set_setting(LSETTING_TS_HOLD_POINT, 123456);
    rec = find_screen_window(PAGE_TAILSTOCK_SETTINGS);
    ASSERT_NE(rec, nullptr);
    draw(true);
  }
  // Only a full draw sets the redraw flag. It is cleared again after the call, so a later
  // draw(false) shows just what the window itself decides to renew.
  void draw(bool full) {
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    rec->redraw = full ? 1 : 0;
    draw_tailstock_settings_window(rec);
    rec->drawn = 255;
    rec->redraw = 0;
  }
  void pass_ticks(int32_t n) { tick_count.fetch_add(n); }
  // Reads the window's area back from the text map, turning pixels into cells 8 wide and 14 high.
  // The row at the bottom edge is included, but never one past the map's 54 rows.
  std::string text() const {
    std::string t;
    const int y0 = rec->y / 14, y1 = (rec->y + desc_height(rec->desc)) / 14;
    const int x0 = rec->x / 8, n = desc_width(rec->desc) / 8;
    for (int row = y0; row <= y1 && row < 54; ++row) t += std::string(&screen_text_map[row][x0], size_t(n)) + "\n";
    return t;
  }
  // The text map row and column of the value cells that follow a label.
  bool value_cell(const char* label, int& row, int& col) const {
    for (row = 0; row < 54; ++row) {
      // The pointer is only tested for null, because the temporary string it points into ends with
      // this statement; the column is therefore searched for again below.
      const char* at = std::strstr(std::string(screen_text_map[row], 128).c_str(), label);
      if (!at) continue;
      col = int(std::string(screen_text_map[row], 128).find(label)) + 23;
      return true;
    }
    return false;
  }
  // Marks the text cells of the value after label; true while they are still marked (not drawn again).
  void mark_value(const char* label) {
    int row = 0, col = 0;
    // A failed assertion here leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(value_cell(label, row, col)) << label;
    for (int c = col; c < col + 8; ++c) screen_text_map[row][c] = MARK;
  }
  // A single overwritten cell among the eight is enough for false, and so is a label that is not
  // found.
  bool value_marked(const char* label) const {
    int row = 0, col = 0;
    if (!value_cell(label, row, col)) return false;
    for (int c = col; c < col + 8; ++c)
      if (screen_text_map[row][c] != MARK) return false;
    return true;
  }
};

const char* const labels[4] = {"93 X CLEARANCE", "94 Z CLEARANCE", "106 ADVANCE DISTANCE", "107 HOLD POINT"};

TEST_F(LatheTailstockWindow, LabelsAndValuesInInch) {
  const std::string t = text();
  EXPECT_NE(t.find("TAILSTOCK SETTINGS"), std::string::npos) << t;
  for (const char* l : labels) EXPECT_NE(t.find(l), std::string::npos) << l;
  for (const char* v : {"1.2500", "-3.0000", "0.5000", "12.3456"}) EXPECT_NE(t.find(v), std::string::npos) << v << t;
  EXPECT_EQ(t.find("N/A"), std::string::npos);
}

TEST_F(LatheTailstockWindow, AChangedValueIsRedrawnAloneWithinTenTicks) {
  pass_ticks(11);
  draw(false);  // the pacing starts
  // The marks go in after the draw that starts the pacing, so that draw cannot wipe them.
  for (const char* l : labels) mark_value(l);
  set_setting(LSETTING_TS_ADVANCE_DISTANCE, 7500);
  pass_ticks(5);
  draw(false);
  EXPECT_TRUE(value_marked("106 ADVANCE DISTANCE"));  // not yet: fewer than 10 ticks
  // Together with the first five this makes exactly 10 ticks, which must already be enough.
  pass_ticks(5);
  draw(false);
  EXPECT_FALSE(value_marked("106 ADVANCE DISTANCE"));
  EXPECT_NE(text().find("0.7500"), std::string::npos) << text();
  for (const char* l : {"93 X CLEARANCE", "94 Z CLEARANCE", "107 HOLD POINT"}) EXPECT_TRUE(value_marked(l)) << l;
}

TEST_F(LatheTailstockWindow, DimensioningRedrawsAllFourWithThreeDecimals) {
  pass_ticks(11);
  draw(false);
  for (const char* l : labels) mark_value(l);
  set_setting(SETTING_DIMENSIONING, 1);
  pass_ticks(10);
  draw(false);
  for (const char* l : labels) EXPECT_FALSE(value_marked(l)) << l;
  const std::string t = text();
  // The stored numbers are unchanged and only the decimal point moves: 12500 now reads 12.500
  // instead of 1.2500.
  for (const char* v : {"12.500", "-30.000", "5.000", "123.456"}) EXPECT_NE(t.find(v), std::string::npos) << v << t;
}

TEST_F(LatheTailstockWindow, WithoutATailstockOnlyNA) {
  for (int32_t simple : {0, 1}) {
    set_parameter_by_number(278, 0);
    set_parameter_by_number(315, simple ? LCS4_SIMPLE_TAILSTOCK : 0);
    // Without this, the labels and values drawn by SetUp or the previous round could still be
    // found in the map.
    clear_screen_text_map();
    draw(true);
    const std::string t = text();
    EXPECT_NE(t.find("TAILSTOCK SETTINGS"), std::string::npos);
    // The simple tailstock bit in parameter 315 is enough to show the settings, even with
    // parameter 278 at 0.
    if (simple) {
      EXPECT_NE(t.find("107 HOLD POINT"), std::string::npos) << t;
      EXPECT_EQ(t.find("N/A"), std::string::npos);
    } else {
      EXPECT_NE(t.find("N/A"), std::string::npos) << t;
      EXPECT_EQ(t.find("HOLD POINT"), std::string::npos);
      EXPECT_EQ(t.find("12.3456"), std::string::npos);
    }
  }
}

}  // namespace
