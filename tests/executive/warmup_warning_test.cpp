// The cold-machine warm-up warning window: a golden snapshot of the window
// drawn on a fresh screen with the real fonts (checked by pixels and a hash,
// written as a PPM under the build folder's pages-snapshots), and the wait
// for CANCEL that clears it again.
#include <gtest/gtest.h>

#include "../screen/pages_support.h"
#include "emulator/keys.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "screen/window_widget.h"

namespace {

struct WarmUpWarning : ::testing::Test {
  void SetUp() override { pages_test::fresh_pages(); }
};

TEST_F(WarmUpWarning, GoldenWindow) {
  const window_rec* w = draw_warmup_warning();
  pages_test::save_region("warmup_warning", 302, 274, 420, 220);
  EXPECT_EQ(w->x0, 312);
  EXPECT_EQ(w->y0, 284);
  EXPECT_EQ(pages_test::px(w->x0, w->y0 + 100), 0) << "the frame in colour 0";
  EXPECT_EQ(pages_test::px(w->client_x0 + 2, w->client_y0 + 2), 255) << "the inside in 255";
  // The five lines are centred: the middle of each line has ink, its far ends none.
  for (int i = 0; i < 5; ++i) {
    const int y = w->client_y0 + 20 + 15 * i;
    int ink = 0;
    for (int x = w->client_x0 + 10; x < w->client_x0 + 390; ++x)
      for (int dy = 0; dy < 12; ++dy) ink += pages_test::px(x, y + dy) != 255;
    EXPECT_GT(ink, 0) << "line " << i;
    for (int dy = 0; dy < 12; ++dy) EXPECT_EQ(pages_test::px(w->client_x0 + 12, y + dy), 255) << "line " << i;
  }
  EXPECT_EQ(pages_test::region_hash(302, 274, 420, 220), 6118145912513764609ull) << "golden hash of the warning";
}

TEST_F(WarmUpWarning, CancelClosesIt) {
  clear_key_queue();
  post_key(KSTART, 0);  // other keys are read and ignored
  post_key(KCANCEL, 0);
  show_warmup_warning();
  EXPECT_EQ(pages_test::px(312 + 200, 284 + 50), pages_test::px(312 + 200, 284 + 190))
      << "the window's inside is cleared: no text is left";
  EXPECT_EQ(pages_test::px(312 + 200, 284 + 50), pages_test::px(100, 100));
}

}  // namespace
