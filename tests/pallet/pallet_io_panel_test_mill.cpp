// The pallet changer's I/O panel: where its columns end with and without a
// pool, and the inverted clamp switches and frame-down switch with every
// input off.
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/mode_words.h"
#include "pallet/pallet_changer.h"
#include "screen/frame_buffer_driver.h"

namespace {

struct PalletIoPanel : ::testing::Test {
  changer_driver d;
  int32_t saved_type = 0, saved_pool = 0;
  void SetUp() override {
    pages_test::fresh_pages();
    saved_type = par<PAR_PALLET_CHANGER_TYPE>();
    saved_pool = par<PAR_PAL_POOL_PALLETS>();
    d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
    current_display = DISPLAY_DGNOS;
    clear_screen_text_map();
  }
  void TearDown() override {
    d.set_param(PAR_PALLET_CHANGER_TYPE, saved_type);
    d.set_param(PAR_PAL_POOL_PALLETS, saved_pool);
  }
  // Reads width characters straight from the screen map, blanks included, so an expected text has
  // to carry its padding and an empty field is a string of spaces.
  static std::string cells(int16_t row, int16_t col, int16_t width) {
    return std::string(&screen_text_map[row][col], size_t(width));
  }
};

TEST_F(PalletIoPanel, ThePoolRowsShowOnlyWithAPool) {
  struct row {
    int32_t pool;
    const char* input_row8;
    const char* output_row7;
  } rows[] = {{0, "             ", "           "}, {4, "LIFTER UP    ", "LIFTER UP  "}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.pool);
    // Cleared for each row, so that pool texts cannot be left over from an earlier drawing. The
    // locked and air blast lines come just above the pool rows and show in both cases.
    clear_screen_text_map();
    d.set_param(PAR_PAL_POOL_PALLETS, r.pool);
    draw_pallet_changer_io_panel();
    EXPECT_EQ(cells(7, 0, 13), "PAL STA LOCKD");
    EXPECT_EQ(cells(6, 22, 9), "AIR BLAST");
    EXPECT_EQ(cells(8, 0, 13), r.input_row8);
    EXPECT_EQ(cells(7, 22, 11), r.output_row7);
    EXPECT_EQ(cells(9, 0, 11), r.pool ? std::string("LIFTER DOWN") : std::string(11, ' '));
  }
}

TEST_F(PalletIoPanel, WithEveryInputOffTheInvertedSwitchesShowOne) {
  d.set_param(PAR_PAL_POOL_PALLETS, 0);
  // Frame up is shown as read, 0, while the other three are inverted and show 1. Clamped and
  // unclamped therefore stand at 1 together: the panel shows each switch by itself and draws no
  // conclusion from the pair.
  for (int16_t n : {23, 24, 25, 27, 28, 33, 34}) d.set_input(n, 0);
  draw_pallet_changer_io_panel();
  EXPECT_EQ(cells(3, 0, 20), "H-FRAME UP       0  ");
  EXPECT_EQ(cells(4, 0, 20), "H-FRAME DOWN     1  ");
  EXPECT_EQ(cells(5, 0, 20), "PAL UNCLAMPED    1  ");
  EXPECT_EQ(cells(6, 0, 20), "PAL CLAMPED      1  ");
  EXPECT_EQ(cells(2, 57, 9), "PC STATES");
  EXPECT_EQ(cells(3, 57, 8), "PC STATE");
}

}  // namespace
