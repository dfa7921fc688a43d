// The bar feeder page's key filter (the keys it keeps for the page, every
// key passing for a bar feeder type of 3 or more) and its page kind.
#include <gtest/gtest.h>

#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "lathe/pages/bar_feeder_page.h"

namespace {

struct LatheBarFeederPage : ::testing::Test {
  void SetUp() override { reset_bar_feeder_page_words(); }
};

TEST_F(LatheBarFeederPage, KeyFilterByBarFeederType) {
  const int16_t kept[] = {KWRITE, KLEFT, KRIGHT, KUP, KDOWN, KHOME, KZORIG, KSEND, KRECV, KFUN2, KFUN3};
  const int16_t passed[] = {KEND, KPUP, KPDOWN, 'A', '5', KFUN4};
  for (int32_t type = 0; type <= 4; ++type) {
    set_par<PAR_BAR_FEEDER_TYPE>(type);
    const bool filtered = type <= 2;
    for (int16_t key : kept) {
      bar_feeder_page_key = 0;
      bar_feeder_page_redraw = 0;
      EXPECT_EQ(handle_bar_feeder_page_key(key), filtered ? 0 : key) << type << " " << key;
      EXPECT_EQ(bar_feeder_page_key, filtered ? key : 0) << type << " " << key;
      EXPECT_EQ(bar_feeder_page_redraw, -1);
    }
    for (int16_t key : passed) EXPECT_EQ(handle_bar_feeder_page_key(key), key) << type << " " << key;
  }
}

TEST_F(LatheBarFeederPage, ServoBarFeederHasPageKindFour) {
  for (int32_t type = 0; type <= 3; ++type) {
    set_par<PAR_BAR_FEEDER_TYPE>(type);
    EXPECT_EQ(select_bar_feeder_page_kind(), type == 2 ? 4 : 5) << type;
  }
}

}  // namespace
