// The two static page tables against the control's tables, row by row:
// every window descriptor's size and whether it has a key function, and
// every screen window's page, position, descriptor and masks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lathe/pages/bar_feeder_page.h"
#include "lathe/devices/tailstock_window.h"
#include "screen/screen_pass.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "screen/status_bar.h"

namespace {

// The control's window descriptor table: desc | size (w x h) | key.
const char* const control_descriptors[] = {
    "0 | 394 x 166 | -",
    "1 | 154 x 166 | -",
    "2 | 216 x 188 | -",
    "3 | 630 x 468 | yes",
    "4 | 394 x 166 | -",
    "5 | 630 x 468 | yes",
    "6 | 482 x 188 | yes",
    "7 | 278 x 188 | -",
    "8 | 630 x 468 | yes",
    "9 | 630 x 188 | -",
    "10 | 630 x 298 | yes",
    "11 | 630 x 298 | -",
    "12 | 74 x 166 | -",
    "13 | 382 x 468 | yes",
    "14 | 382 x 136 | -",
    "15 | 630 x 328 | yes",
    "16 | 382 x 232 | yes",
    "17 | 1016 x 328 | yes",
    "18 | 630 x 328 | yes",
    "19 | 622 x 26 | -",
    "20 | 506 x 468 | yes",
    "21 | 506 x 468 | yes",
    "22 | 382 x 188 | -",
    "23 | 630 x 468 | yes",
    "24 | 630 x 468 | yes",
    "25 | 390 x 26 | yes",
    "26 | 630 x 468 | yes",
    "27 | 630 x 468 | yes",
    "28 | 630 x 298 | yes",
    "29 | 630 x 468 | yes",
    "30 | 1016 x 36 | -",
    "31 | 630 x 298 | yes",
    "32 | 1016 x 26 | -",
    "33 | 630 x 468 | yes",
    "34 | 630 x 468 | yes",
    "35 | 630 x 468 | yes",
    "36 | 630 x 232 | -",
    "37 | 410 x 188 | yes",
    "38 | 630 x 468 | yes",
    "39 | 382 x 136 | -",
    "40 | 630 x 468 | yes",
    "41 | 248 x 188 | -",
    "42 | 382 x 188 | -",
    "43 | 630 x 298 | yes",
    "44 | 216 x 188 | -",
    "45 | 630 x 468 | yes",
    "46 | 630 x 468 | yes",
    "47 | 630 x 468 | yes",
    "48 | 630 x 468 | yes",
    "49 | 630 x 298 | yes",
    "50 | 630 x 232 | yes",
    "51 | 630 x 232 | yes",
};

// The control's screen window table: rec | page | x, y | desc | modes | displays | sub-displays.
const char* const control_windows[] = {
    "0 | 69 | 4, 738 | 25 | all | all | all",
    "1 | 1 | 390, 34 | 34 | all | 5 | all",
    "2 | 2 | 390, 34 | 40 | all | 8 | all",
    "3 | 3 | 390, 34 | 0 | 0 | 0, 1, 2 | all",
    "4 | 10 | 788, 34 | 12 | 0 | 0, 1, 2 | all",
    "5 | 30 | 866, 34 | 1 | 0 | 0, 1, 2 | all",
    "6 | 30 | 866, 34 | 1 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 0, 1, 2, 11, 12, 14",
    "7 | 3 | 390, 34 | 0 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 0, 1, 2, 11, 12, 14",
    "8 | 35 | 390, 204 | 11 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 12",
    "9 | 10 | 788, 34 | 12 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 0, 1, 2, 11, 12, 14",
    "10 | 31 | 804, 506 | 2 | 4 | 1, 4, 5, 6, 7, 8, 9 | all",
    "11 | 31 | 804, 506 | 2 | 0 | 7 | all",
    "12 | 31 | 804, 506 | 2 | 1, 6, 7 | all but 3, 22, 23 | all",
    "13 | 40 | 390, 506 | 37 | 4 | 1, 2, 4, 5, 6, 7, 8, 9 | all",
    "14 | 75 | 390, 34 | 38 | all | 3 | 16",
    "15 | 4 | 4, 4 | 32 | all | all | all",
    "16 | 53 | 390, 204 | 49 | 0 | 0, 1, 2 | all",
    "17 | 23 | 390, 34 | 33 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 15",
    "18 | 58 | 390, 34 | 29 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 7",
    "19 | 68 | 390, 34 | 47 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 6",
    "20 | 67 | 390, 34 | 48 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 5",
    "21 | 57 | 390, 34 | 35 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 10",
    "22 | 55 | 390, 34 | 50 | 1, 3, 4, 5, 6 | 1, 2, 13 | all",
    "23 | 55 | 390, 34 | 50 | 7 | 2 | all",
    "24 | 64 | 390, 270 | 36 | 1, 3, 4, 5, 6, 7 | 13 | all",
    "25 | 56 | 390, 270 | 51 | 1, 3, 4, 5, 6 | 1, 2, 13 | all",
    "26 | 56 | 390, 270 | 51 | 7 | 2 | all",
    "27 | 256 | 4, 506 | 42 | all but 2, 4 | all but 19, 22, 23 | all",
    "28 | 256 | 4, 506 | 42 | 0, 1, 2, 3, 4, 5 | 22 | all",
    "29 | 256 | 4, 506 | 42 | 4 | 1, 2, 4, 5, 6, 7, 8, 9 | all",
    "30 | 255 | 4, 506 | 41 | 2 | all but 22, 23 | all",
    "31 | 5 | 390, 34 | 27 | 5 | 0 | all",
    "32 | 5 | 390, 34 | 27 | all | 12 | all",
    "33 | 6 | 4, 34 | 20 | 4 | 0, 19 | all",
    "34 | 8 | 514, 34 | 21 | 4 | 0, 19 | all",
    "35 | 8 | 514, 34 | 21 | 0 | 11 | all",
    "36 | 22 | 4, 506 | 22 | 4 | all but 1, 2, 4, 5, 6, 7, 8, 9, 21, 22, 23 | all",
    "37 | 21 | 390, 506 | 9 | 4 | all but 1, 2, 4, 5, 6, 7, 8, 9, 21, 22, 23 | all",
    "38 | 32 | 390, 34 | 26 | 6, 7 | 0, 1, 21 | all",
    "39 | 32 | 390, 34 | 26 | 1 | 0, 21 | all",
    "40 | 32 | 390, 34 | 26 | 3 | 21 | all",
    "41 | 33 | 4, 34 | 13 | 0, 1, 2, 3, 5, 6, 7 | all | all",
    "42 | 33 | 4, 34 | 13 | 4 | 7 | all",
    "43 | 55 | 390, 34 | 50 | 3 | 0, 1, 2 | all",
    "44 | 56 | 390, 270 | 51 | 3 | 0, 1, 2 | all",
    "45 | 33 | 4, 34 | 13 | 4 | all but 19 | all",
    "46 | 9 | 390, 34 | 24 | all | 6 | all",
    "47 | 7 | 390, 34 | 23 | 0, 1, 4, 6 | 7 | all",
    "48 | 11 | 804, 506 | 44 | 0, 3, 5 | all but 7, 22, 23 | all",
    "49 | 11 | 804, 506 | 44 | 4 | 2 | all",
    "50 | 11 | 804, 506 | 44 | 1 | 3 | all",
    "51 | 24 | 390, 204 | 43 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 1",
    "52 | 12 | 390, 204 | 10 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 2",
    "53 | 71 | 390, 204 | 31 | 0, 1, 2, 3, 5, 6, 7 | 3 | 11",
    "54 | 13 | 390, 204 | 28 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 0",
    "55 | 40 | 390, 506 | 37 | 0, 1, 3, 5, 6, 7 | all but 22, 23 | all",
    "56 | 41 | 256, 506 | 6 | 2 | all but 22, 23 | all",
    "57 | 50 | 742, 506 | 7 | 2 | all but 22, 23 | all",
    "58 | 51 | 390, 34 | 8 | 0, 1, 2, 3, 4, 5, 6, 7 | 3 | 4",
    "59 | 14 | 4, 698 | 30 | all | all | all",
    "60 | 70 | 398, 738 | 19 | all | all | all",
    "61 | 20 | 390, 34 | 5 | all | 4 | all",
    "62 | 18 | 390, 34 | 3 | all | 9 | all",
    "63 | 52 | 390, 34 | 45 | all | 14 | all",
    "64 | 123 | 390, 34 | 46 | all | 20 | all",
    "65 | 57 | 390, 34 | 35 | all | 14 | all",
    "66 | 55 | 390, 34 | 50 | 2 | 0, 1, 2, 13 | all",
    "67 | 64 | 390, 270 | 36 | 2 | 13 | all",
    "68 | 56 | 390, 270 | 51 | 2 | 0, 1, 2, 13 | all",
    "69 | 59 | 390, 34 | 15 | all | 22, 23 | all",
    "70 | 60 | 390, 366 | 18 | all | 22 | all",
    "71 | 65 | 4, 366 | 17 | 0, 1, 2, 3, 4, 5 | 23 | all",
    "72 | 62 | 4, 130 | 16 | all | 22 | all",
    "73 | 63 | 4, 366 | 14 | all | 22 | all",
    "74 | 66 | 4, 226 | 39 | 0, 1, 2, 3, 4, 5 | 23 | all",
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) {
    size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
    out.push_back(a == std::string::npos ? "" : part.substr(a, b - a + 1));
  }
  return out;
}

// "all", "all but 3, 22, 23" or a list of bits.
uint32_t parse_mask(const std::string& text) {
  if (text == "all") return 0xFFFFFFFF;
  bool but = text.rfind("all but", 0) == 0;
  uint32_t bits = 0;
  for (const std::string& b : split(but ? text.substr(7) : text, ',')) bits |= 1u << std::stoi(b);
  return but ? ~bits : bits;
}

// The rows of the MILL table that the LATHE leaves out, by page: the pocket
// tool table (57), the heavy-tool legend (64), the minimum-oil set-up page
// (71), the tool-management box (50) and page (51), the tool changer
// recovery window (52) and the pallet changer recovery page (123).
const int lathe_dropped_pages[] = {57, 64, 71, 50, 51, 52, 123};
// The LATHE's own rows, each in the place of a MILL row it replaces: the bar
// feeder page (72) where the minimum-oil page was, the tailstock settings
// window (74) where the tool-management box was.
const struct { int replaces_page; const char* row; } lathe_added_rows[] = {
    {71, "72 | 390, 204 | 31 | all | 3 | 14"},
    {50, "74 | 742, 506 | 7 | 2 | all but 22 | all"},
};

// The LATHE table, written from the MILL table: rows of the dropped pages
// out, the two added rows in, record numbers counted anew.
std::vector<std::string> lathe_windows() {
  std::vector<std::string> out;
  for (const char* text : control_windows) {
    std::string row = text;
    std::string rest = row.substr(row.find('|') + 1);  // page | x, y | ...
    const int page = std::stoi(rest);
    const char* added = nullptr;
    for (const auto& a : lathe_added_rows)
      if (a.replaces_page == page) added = a.row;
    bool dropped = false;
    for (int d : lathe_dropped_pages) dropped = dropped || d == page;
    if (added) rest = std::string(" ") + added;
    else if (dropped) continue;
    out.push_back(std::to_string(out.size()) + " |" + rest);
  }
  return out;
}

std::vector<std::string> expected_windows() {
  if constexpr (is_mill) return std::vector<std::string>(std::begin(control_windows), std::end(control_windows));
  return lathe_windows();
}

}  // namespace

TEST(PagesTables, DescriptorsMatchTheDescriptorTable) {
  ASSERT_EQ(sizeof control_descriptors / sizeof *control_descriptors, size_t(window_desc_count));
  for (int i = 0; i < window_desc_count; ++i) {
    auto f = split(control_descriptors[i], '|');
    auto size = split(f[1], 'x');
    const window_desc_rec& d = window_desc_table[i];
    EXPECT_EQ(desc_width(&d), std::stoi(size[0])) << "desc " << i;
    EXPECT_EQ(desc_height(&d), std::stoi(size[1])) << "desc " << i;
    EXPECT_EQ(d.key != nullptr, f[2] == "yes") << "desc " << i;
    EXPECT_NE(d.draw, nullptr) << "desc " << i;
  }
}

TEST(PagesTables, ScreenWindowsMatchTheWindowTable) {
  reset_screen_pass();
  const std::vector<std::string> windows = expected_windows();
  ASSERT_EQ(windows.size(), size_t(screen_window_count));
  EXPECT_EQ(screen_window_table_count, is_mill ? 75 : 68);
  for (int i = 0; i < screen_window_count; ++i) {
    auto f = split(windows[size_t(i)], '|');
    auto xy = split(f[2], ',');
    const screen_window_rec& r = screen_window_table[i];
    EXPECT_EQ(r.page_id, std::stoi(f[1])) << "rec " << i;
    EXPECT_EQ(r.x, std::stoi(xy[0])) << "rec " << i;
    EXPECT_EQ(r.y, std::stoi(xy[1])) << "rec " << i;
    EXPECT_EQ(r.desc, &window_desc_table[std::stoi(f[3])]) << "rec " << i;
    EXPECT_EQ(r.mode_mask, parse_mask(f[4])) << "rec " << i;
    EXPECT_EQ(r.display_mask, parse_mask(f[5])) << "rec " << i;
    EXPECT_EQ(r.sub_display_mask, parse_mask(f[6])) << "rec " << i;
    EXPECT_EQ(r.drawn, 0) << "rec " << i;
    EXPECT_EQ(r.redraw, 255) << "rec " << i;
    EXPECT_EQ(r.disabled, 0) << "rec " << i;
  }
}

TEST(PagesTables, OnlyTheTitleBarAndTheStatusBarHaveInitHooks) {
  reset_screen_pass();
  for (int i = 0; i < screen_window_count; ++i) {
    const screen_window_rec& r = screen_window_table[i];
    if (i == title_bar_record) {
      EXPECT_EQ(r.init_hook, &create_screen_window);
      EXPECT_EQ(r.init_hook_2, nullptr);
      EXPECT_EQ(r.colour, 9);
      EXPECT_EQ(r.title, nullptr);
    } else if (i == status_bar_record) {
      EXPECT_EQ(r.init_hook, &create_screen_window);
      EXPECT_EQ(r.init_hook_2, &init_status_window);
      EXPECT_EQ(r.colour, 243);
      EXPECT_STREQ(r.title, "MESSAGES");
    } else {
      EXPECT_EQ(r.init_hook, nullptr) << "rec " << i;
      EXPECT_EQ(r.init_hook_2, nullptr) << "rec " << i;
    }
    EXPECT_EQ(r.style, 0) << "rec " << i;
  }
}

TEST(PagesTables, RecordsWithOnePageIdShareDescriptorAndPosition) {
  reset_screen_pass();
  for (int i = 0; i < screen_window_count; ++i)
    for (int j = i + 1; j < screen_window_count; ++j) {
      const screen_window_rec &a = screen_window_table[i], &b = screen_window_table[j];
      if (a.page_id != b.page_id) continue;
      EXPECT_EQ(a.desc, b.desc) << "page " << a.page_id;
      EXPECT_EQ(a.x, b.x) << "page " << a.page_id;
      EXPECT_EQ(a.y, b.y) << "page " << a.page_id;
    }
}

// The LATHE table is the MILL table less the nine rows of the seven pages
// the lathe has not, plus the bar feeder page and the tailstock settings
// window: 68 rows; the title bar and the status bar keep their hooks.
TEST(PagesTables, LatheTableIsTheMillTableLessSevenPagesPlusTwo) {
  const std::vector<std::string> lathe = lathe_windows();
  EXPECT_EQ(lathe.size(), 68u);
  int dropped_rows = 0;
  for (const char* text : control_windows) {
    const int page = std::stoi(split(text, '|')[1]);
    for (int d : lathe_dropped_pages) dropped_rows += d == page;
  }
  EXPECT_EQ(dropped_rows, 9);  // pages 57 and 64 have two rows each
  for (const std::string& row : lathe) {
    const int page = std::stoi(split(row, '|')[1]);
    for (int d : lathe_dropped_pages) {
      EXPECT_NE(page, d) << row;
    }
    if (page == 4) {
      EXPECT_EQ(std::stoi(row), title_bar_record);
    }
    if (page == 14) {
      EXPECT_EQ(std::stoi(row), 56);
    }
  }
  if constexpr (is_lathe) {
    EXPECT_EQ(status_bar_record, 56);
    reset_screen_pass();
    // Window 23 keeps its row: it shows the parts loader page, whose
    // filter keeps the page's keys only with AUTO PARTS LOADER while the
    // page is current.
    const screen_window_rec* w23 = find_screen_window(23);
    ASSERT_NE(w23, nullptr);
    switch_page(23);
    set_parameter_by_number(315, LCS4_AUTO_PARTS_LOADER);
    EXPECT_EQ(w23->desc->key(KWRITE), 0);
    EXPECT_EQ(w23->desc->key('A'), 'A');
    set_parameter_by_number(315, 0);
    EXPECT_EQ(w23->desc->key(KWRITE), KWRITE);
    reset_screen_pass();
    // Of the two added pages, window 72 draws the bar feeder page and window
    // 74 the tailstock settings window.
#ifndef ZELK_MILL
    EXPECT_EQ(find_screen_window(72)->desc->draw, &draw_bar_feeder_page);
    EXPECT_EQ(find_screen_window(72)->desc->key, &handle_bar_feeder_page_key);
    EXPECT_EQ(find_screen_window(74)->desc->draw, &draw_tailstock_settings_window);
#endif
  }
}
