// The keypad window: hit test of every key and of the gaps between keys, the
// LATHE jog keys, the E-STOP toggle and the picture's legends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "emulator/keypad_layout.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/fault_alarm.h"
#include "executive/machine_state.h"

namespace {

std::vector<int16_t> drain() {
  std::vector<int16_t> keys;
  while (int16_t k = pop_key()) keys.push_back(k);
  return keys;
}

TEST(Keypad, KeysDoNotOverlapAndLieInThePicture) {
  for (size_t i = 0; i < keypad_keys.size(); ++i) {
    const keypad_key_rec& a = keypad_keys[i];
    EXPECT_TRUE(a.x0 >= 0 && a.x0 < a.x1 && a.x1 < keypad_width) << i;
    EXPECT_TRUE(a.y0 >= 0 && a.y0 < a.y1 && a.y1 < keypad_height) << i;
    for (size_t j = i + 1; j < keypad_keys.size(); ++j) {
      const keypad_key_rec& b = keypad_keys[j];
      bool apart = a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
      EXPECT_TRUE(apart) << i << " overlaps " << j;
    }
  }
}

TEST(Keypad, CentreAndCornersOfEveryKeyHitItsCode) {
  for (const keypad_key_rec& k : keypad_keys) {
    int16_t code = is_mill ? k.mill_code : k.lathe_code;
    EXPECT_EQ(hit_test_keypad((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2), code);
    EXPECT_EQ(hit_test_keypad(k.x0, k.y0), code);
    EXPECT_EQ(hit_test_keypad(k.x1, k.y1), code);
  }
}

TEST(Keypad, PointsBesideEveryKeyHitNothing) {
  clear_key_queue();
  for (const keypad_key_rec& k : keypad_keys) {
    int cx = (k.x0 + k.x1) / 2, cy = (k.y0 + k.y1) / 2;
    const int points[4][2] = {{k.x0 - 1, cy}, {k.x1 + 1, cy}, {cx, k.y0 - 1}, {cx, k.y1 + 1}};
    for (auto& p : points) {
      EXPECT_EQ(hit_test_keypad(p[0], p[1]), 0) << p[0] << "," << p[1];
      keypad_mouse_down(p[0], p[1]);
    }
  }
  EXPECT_TRUE(drain().empty());
}

TEST(Keypad, LatheJogKeysFollowItsAxes) {
  struct {
    int x, y;
    int16_t mill, lathe;
  } rows[] = {
      {65, 147, 136, 140},   // left block, middle row, left: X+ / Z+
      {105, 117, 140, 137},  // top middle: Z+ / X-
      {105, 177, 141, 136},  // bottom middle: Z- / X+
      {145, 147, 137, 141},  // middle row, right: X- / Z-
      {145, 117, 139, 139},  // the others are the same in both
      {65, 117, 142, 142},
  };
  for (auto& r : rows) EXPECT_EQ(hit_test_keypad(r.x, r.y), is_mill ? r.mill : r.lathe) << r.x << "," << r.y;
}

TEST(Keypad, ClickPostsTheKeyUntranslated) {
  clear_key_queue();
  keypad_mouse_down(50, 15);    // RESET
  keypad_mouse_down(396, 140);  // WRITE
  keypad_mouse_down(396, 110);  // the blank
  EXPECT_EQ(drain(), (std::vector<int16_t>{151, 191, 32}));
}

TEST(Keypad, EstopClickedTwicePressesThenReleases) {
  draw_keypad_picture();
  clear_key_queue();
  input_word.store(input_bit_tool_changer_out);
  machine_ready.store(1);
  estop_pressed_word.store(0);
  pending_fault_alarm.store(0);
  auto box_colour = [] { return keypad_palette_argb[keypad_pixels[208][193]]; };
  EXPECT_EQ(box_colour(), 0xFFC8C8C8u);  // grey: released

  keypad_mouse_down(222, 226);
  EXPECT_EQ(input_word.load(), input_bit_tool_changer_out | input_bit_emergency_stop);
  EXPECT_EQ(machine_ready.load(), 0);
  EXPECT_EQ(estop_pressed_word.load(), -1);
  EXPECT_EQ(pending_fault_alarm.load(), 107);
  EXPECT_EQ(box_colour(), 0xFFF00000u);  // red: pressed

  keypad_mouse_down(222, 226);
  EXPECT_EQ(input_word.load(), input_bit_tool_changer_out);  // other inputs kept
  EXPECT_EQ(estop_pressed_word.load(), 0);
  EXPECT_EQ(box_colour(), 0xFFC8C8C8u);
  EXPECT_EQ(drain(), (std::vector<int16_t>{196, 196}));
}

// LATHE: Ctrl+P and Ctrl+T hold the chuck's and the second foot pedal down
// while the key is down, and at least the least press time; a click on a
// pedal box taps it. Neither posts a key. The MILL has no pedals.
TEST(Keypad, PedalKeysAndBoxesPressTheFootPedals) {
  clear_key_queue();
  tick_count.store(1000);
  auto pressed = [](int16_t p) { return foot_pedal_pressed(p); };
  handle_window_key(platform::key_message::key_down, vk_control);
  handle_window_key(platform::key_message::key_down, 'P');
  EXPECT_EQ(pressed(0), is_lathe);
  EXPECT_FALSE(pressed(1));
  tick_count.store(1000 + 5 * pedal_least_press_ticks);
  EXPECT_EQ(pressed(0), is_lathe);  // held as long as the key is down
  handle_window_key(platform::key_message::key_up, 'P');
  EXPECT_FALSE(pressed(0));
  handle_window_key(platform::key_message::key_down, 'T');  // a quick tap
  handle_window_key(platform::key_message::key_up, 'T');
  EXPECT_EQ(pressed(1), is_lathe);
  handle_window_key(platform::key_message::key_up, vk_control);
  tick_count.store(1000 + 6 * pedal_least_press_ticks);
  EXPECT_FALSE(pressed(1));
  if (is_lathe) EXPECT_TRUE(drain().empty());
  clear_key_queue();
  keypad_mouse_down(222, 182);  // CHUCK PEDAL
  EXPECT_EQ(pressed(0), is_lathe);
  keypad_mouse_down(259, 182);  // TS PEDAL
  EXPECT_EQ(pressed(1), is_lathe);
  EXPECT_TRUE(drain().empty());
  tick_count.store(1000 + 7 * pedal_least_press_ticks);
  EXPECT_FALSE(pressed(0));
  EXPECT_FALSE(pressed(1));
  for (auto& t : foot_pedal_release_tick) t.store(0);
  tick_count.store(0);
}

TEST(Keypad, EveryKeyHasALegendThatFitsAndIsDrawn) {
  draw_keypad_picture();
  for (const keypad_key_rec& k : keypad_keys) {
    int16_t code = is_mill ? k.mill_code : k.lathe_code;
    if (code == 196) continue;  // the E-STOP box carries its legend
    std::string_view legend = keypad_legend(code);
    ASSERT_FALSE(legend.empty()) << code;
    int lines = 0, widest = 0;
    for (std::string_view rest = legend; lines == 0 || !rest.empty(); ++lines) {
      size_t end = rest.find('\n');
      widest = std::max(widest, legend_line_width(rest.substr(0, end)));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    EXPECT_LE(widest, k.x1 - k.x0 - 1) << legend;
    EXPECT_LE(lines * 9 - 2, k.y1 - k.y0 - 1) << legend;
    int ink = 0;
    for (int y = k.y0; y <= k.y1; ++y)
      for (int x = k.x0; x <= k.x1; ++x) ink += keypad_palette_argb[keypad_pixels[y][x]] == 0xFF000000u;
    EXPECT_GE(ink, 10) << legend;
  }
}

// The operator is told to "Press POWER UP/RESTART" (alarm 102); the key that
// does it carries that name.
TEST(Keypad, TheServoKeyCarriesTheNameTheTextsUse) {
  std::ifstream texts(std::string(ZELK_SOURCE_DIR) + "/resources/texts/english.txt");
  std::string line, named;
  while (std::getline(texts, line))
    if (line.rfind("alarm 102 ", 0) == 0) {
      size_t at = line.find("Press ");
      if (at != std::string::npos) named = line.substr(at + 6, line.find(" or ", at) - at - 6);
    }
  ASSERT_EQ(named, "POWER UP/RESTART");
  std::string legend = keypad_legend(KSERVON);
  std::replace(legend.begin(), legend.end(), '\n', '/');
  EXPECT_EQ(legend, named);
}

// Pointer moves over the main window write "(%4d, %4d)" at (240, 155) of the
// keypad picture, clearing what a longer earlier text left; moves over the
// keypad window itself change nothing.
TEST(Keypad, PointerMovesOverTheMainWindowShowTheirCoordinates) {
  draw_keypad_picture();
  const uint8_t panel = keypad_pixels[158][239];
  auto picture = [] { return std::vector<uint8_t>(&keypad_pixels[0][0], &keypad_pixels[0][0] + sizeof keypad_pixels); };
  const std::vector<uint8_t> before = picture();
  auto cell_has_ink = [&](int cell) {
    for (int y = 155; y <= 161; ++y)
      for (int x = 240 + 6 * cell; x < 245 + 6 * cell; ++x)
        if (keypad_pixels[y][x] != panel) return true;
    return false;
  };
  const int points[][2] = {{123456789, -123456789}, {5, 7}, {1023, 767}, {-3, 12}, {0, 0}};
  for (const auto& p : points) {
    handle_mouse_move(platform::window_id::main, p[0], p[1]);
    char expected[64];
    std::snprintf(expected, sizeof expected, "(%4d, %4d)", p[0], p[1]);
    std::string text = expected;
    for (int cell = 0; cell < 31; ++cell)
      EXPECT_EQ(cell_has_ink(cell), cell < int(text.size()) && text[size_t(cell)] != ' ') << text << " cell " << cell;
  }
  // Nothing outside the line changed.
  std::vector<uint8_t> after = picture();
  for (int y = 155; y <= 161; ++y)
    for (int x = 240; x < 240 + 6 * 31; ++x) after[size_t(y * keypad_width + x)] = before[size_t(y * keypad_width + x)];
  EXPECT_EQ(after, before);

  const std::vector<uint8_t> shown = picture();
  handle_mouse_move(platform::window_id::keypad, 300, 100);
  EXPECT_EQ(picture(), shown);
}

// Writes the picture as a 24-bit BMP beside the tests, for the docs.
TEST(Keypad, PictureFile) {
  draw_keypad_picture();
  std::string name = std::string(ZELK_BINARY_DIR) + "/keypad_" + config_name + ".bmp";
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const int row = (keypad_width * 3 + 3) & ~3;
  const uint32_t size = 54 + row * keypad_height;
  uint8_t h[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, keypad_width);
  put32(22, keypad_height);
  h[26] = 1;
  h[28] = 24;
  std::fwrite(h, 1, 54, f);
  std::vector<uint8_t> line(row, 0);
  for (int y = keypad_height - 1; y >= 0; --y) {
    for (int x = 0; x < keypad_width; ++x) {
      uint32_t c = keypad_palette_argb[keypad_pixels[y][x]];
      line[x * 3] = uint8_t(c), line[x * 3 + 1] = uint8_t(c >> 8), line[x * 3 + 2] = uint8_t(c >> 16);
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  EXPECT_EQ(std::fclose(f), 0);
}

}  // namespace
