// The network tab against the host's own file-server thread: the F4 load
// shows the values the server keeps, a written server name is kept and read
// back, F1 asks for the block again, and the share browser opens on the
// server's empty list. Runs under ThreadSanitizer with the other host tests
// (suite names starting with "Host").
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "../emulator/file_server_client.h"
#include "../pages/settings_page_driver.h"
#include "../screen/pages_support.h"
#include "diagnostics/online_monitor.h"
#include "emulator/memory_images.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "pages/settings_page.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"

namespace {

struct HostNetworkTab : fs_test::FileServerTest, settings_page_driver {
  std::atomic<bool> ticking{true};
  std::thread ticker;

  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    std::memset(bbu_image, 0, bbu_image_size);
    pages_test::fresh_pages();
    ticker = std::thread([this] {
      while (ticking.load()) {
        tick_count.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    reset_network_settings_words();
    reset_network_tab_words();
    keypad_switch_word.store(KEYPAD_MEMORY_LOCK);
    memory_lock_armed = 0;
    fnc_active = 0;
    debug_display_mode = 0;
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    clear_network_settings_text();
    read_network_settings_reply();  // the server's block is there
    ASSERT_EQ(network_ready, 1);
    message_line_text[0] = 0;
    open_settings_page();
    type("900");
    pass(KDOWN);
    pass(0);
  }
  void TearDown() override {
    ticking.store(false);
    ticker.join();
    keypad_switch_word.store(0);
    fs_test::FileServerTest::TearDown();
  }

  // Passes as the main loop runs them, until done() or 10 s.
  template <typename F>
  bool run_until(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!network_ready && get_file_server_ready()) read_network_settings_reply();
      pass(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Until the F4 load is over and the tab drawn again.
  bool load_done() {
    return run_until([] {
      return network_load_index == network_load_idle && network_setting_pending == 0 && network_tab_refresh == 0;
    });
  }
  void to_row(int16_t row) {
    while (settings_cursors[settings_group].slot < row) pass(KDOWN);
    pass(0);
  }
  std::string value_text(int16_t row) {
    const window_rec& w = settings_tabs.window;
    const int px = rec->x + w.client_x0 + 395, py = rec->y + w.client_y0 + 40 + 14 * row;
    std::string s(&screen_text_map[py / 14][px / 8], 15);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    return s;
  }
};

TEST_F(HostNetworkTab, F4ShowsTheServersValuesAndAWrittenNameComesBack) {
  pass(KFUN4);
  ASSERT_TRUE(load_done());
  EXPECT_EQ(value_text(7), "server");
  EXPECT_EQ(value_text(9), "username");
  EXPECT_EQ(value_text(8), "pathname");
  EXPECT_EQ(value_text(11), "OFF");       // the server's "REMARK"
  EXPECT_EQ(value_text(1), "ON");         // address obtained automatically
  for (int16_t row : {2, 3, 4, 10}) EXPECT_EQ(value_text(row), "********") << row;
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  set_network_tab_refresh(-1);
  pass(0);
  EXPECT_NE(value_text(10), "********");  // the server's pass-phrase
  debug_display_mode = 0;

  to_row(7);
  type("ATLAS");
  pass(KWRITE);
  ASSERT_TRUE(run_until([] { return network_setting_pending == 0; }));
  std::strcpy(network_setting_text[8], "");  // forget it here: the next F4 must bring it
  pass(KFUN4);
  ASSERT_TRUE(load_done());
  EXPECT_STREQ(network_setting_text[8], "ATLAS");
  EXPECT_EQ(value_text(7), "ATLAS");
}

TEST_F(HostNetworkTab, F1ShowsLoadingThenDiskDone) {
  pass(KFUN1);
  pass(0);
  EXPECT_STREQ(message_line_text, "LOADING...");
  ASSERT_TRUE(run_until([] { return std::strcmp(message_line_text, "DISK DONE") == 0; }));
  EXPECT_EQ(network_ready, 1);
  EXPECT_STREQ(network_server_name, "server");
}

TEST_F(HostNetworkTab, ShareBrowserOpensEmptyAndCancelCloses) {
  to_row(8);
  pass(KWRITE);  // an empty write asks for the share list
  ASSERT_TRUE(run_until([] { return network_share_browser == 2; }));
  EXPECT_EQ(network_share_count, 0);
  EXPECT_EQ(std::string(&screen_text_map[13][31], 16), " - Shared Drives");
  pass(KCANCEL);
  EXPECT_EQ(network_share_browser, 0);
  EXPECT_EQ(std::string(&screen_text_map[13][31], 16), std::string(16, ' '));
}

}  // namespace
