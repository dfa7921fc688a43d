// The parts loader page's window: its key filter keeps the page's keys for
// the next pass only on a machine with AUTO PARTS LOADER while the page is
// the current one; every other key, and every key elsewhere, passes.
#include <gtest/gtest.h>

#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/pages/loader_page.h"
#include "screen/screen_pass.h"

namespace {

struct LatheLoaderPageWindow : ::testing::Test {
  void SetUp() override { reset_loader_page_window_words(); }
  void TearDown() override {
    set_parameter_by_number(315, 0);
    reset_loader_page_window_words();
  }
};

TEST_F(LatheLoaderPageWindow, KeyFilterByLoaderAndPage) {
  const int16_t kept[] = {KWRITE, KLEFT, KRIGHT, KUP, KDOWN, KHOME, KZORIG, KSEND, KRECV, KFUN2, KFUN3};
  const int16_t passed[] = {KEND, KPUP, KPDOWN, 'A', '5', KFUN4};
  struct row { int32_t switch_4; int16_t page; bool filtered; };
  for (const row& r : {row{LCS4_AUTO_PARTS_LOADER, PAGE_PARTS_LOADER, true}, row{0, PAGE_PARTS_LOADER, false},
                       row{LCS4_AUTO_PARTS_LOADER, 24, false}}) {
    set_parameter_by_number(315, r.switch_4);
    switch_page(r.page);
    for (int16_t key : kept) {
      loader_window_key = 0;
      EXPECT_EQ(filter_loader_page_key(key), r.filtered ? 0 : key) << r.switch_4 << " " << r.page << " " << key;
      EXPECT_EQ(loader_window_key, r.filtered ? key : 0) << key;
    }
    for (int16_t key : passed) EXPECT_EQ(filter_loader_page_key(key), key) << key;
  }
}

}  // namespace
