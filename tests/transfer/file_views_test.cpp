// File views against the host's own file-server thread: the 32-line cache
// filled a few lines a pass, the cursor keys across the cache's ends, rows of
// long lines, the reopen rule, the running colours and a file without its
// closing '%'. Runs under ThreadSanitizer with the other host tests (suite
// names starting with "Host").
#include "host_file_layer.h"
#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../screen/pages_support.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"

namespace {

constexpr int16_t view_rows = 20;

std::string numbered_lines(int count) {
  std::string text = "%\r\n";
  for (int i = 0; i < count; ++i) text += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + ".\r\n";
  return text + "%\r\n";
}

struct HostFileViews : host_file_layer_test {
  void install_texts() override { pages_test::fresh_pages(); }
  static const file_view_rec& view() { return file_view_table[0]; }
  // Passes of the program view until the view has nothing pending; the passes taken.
  static int settle() {
    int passes = 0;
    while (!file_view_is_current(0) && passes < 200) {
      update_file_view(0);
      ++passes;
      EXPECT_LE(view().line_count, file_view_cache_lines);
    }
    EXPECT_EQ(file_view_is_current(0), -1);
    return passes;
  }
  void open_view(const std::string& name, int16_t width = 40, int16_t rows = view_rows) {
    set_file_view_window(0, 2, 3, width, rows, 0);
    set_file_view_path(0, path(name).c_str());
    settle();
  }
  static std::string current_text() { return get_current_line_text(0); }
};

TEST_F(HostFileViews, ThousandLinesScrollThroughA32LineCache) {
  put("BIG.NC", numbered_lines(1000));
  open_view("BIG.NC");
  EXPECT_EQ(view().line_count, view_rows);
  EXPECT_EQ(current_text(), "N0 G01 X0. ;");
  const struct {
    int16_t key;
    const char* current;  // the current line afterwards
  } steps[] = {
      {KDOWN, "N1 G01 X1. ;"},
      {KPDOWN, "N19 G01 X19. ;"},   // the last cached line becomes the first
      {KPDOWN, "N38 G01 X38. ;"},
      {KPUP, "N19 G01 X19. ;"},
      {KUP, "N18 G01 X18. ;"},      // the cache moves one line back
      {KHOME, "N0 G01 X0. ;"},
      {KEND, "%"},                  // the last line: the closing '%' is not cached, its line before is current
      {KHOME, "N0 G01 X0. ;"},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(handle_file_view_key(0, s.key), 0) << s.key;
    settle();
    if (s.key == KEND) {
      EXPECT_EQ(current_text(), "N999 G01 X999. ;");
      EXPECT_EQ(view().lengths[view().line_count], -2);
    } else {
      EXPECT_EQ(current_text(), s.current) << s.key;
    }
  }
  // DOWN past the cache's last line reads the next line of the file.
  for (int i = 0; i < 25; ++i) {
    handle_file_view_key(0, KDOWN);
    settle();
  }
  EXPECT_EQ(current_text(), "N25 G01 X25. ;");
  EXPECT_GT(view().first_offset, view().file_start);
  EXPECT_LE(view().line_count, file_view_cache_lines);
  // Keys that are not the view's come back.
  EXPECT_EQ(handle_file_view_key(0, KPROGF), KPROGF);
  EXPECT_EQ(handle_file_view_key(0, 65), 65);
}

TEST_F(HostFileViews, FillsAFewLinesAPass) {
  put("BIG.NC", numbered_lines(1000));
  set_file_view_window(0, 2, 3, 40, 30, 0);
  set_file_view_path(0, path("BIG.NC").c_str());
  const int passes = settle();
  // Reopen, the start, then 30 lines at 6 a pass.
  EXPECT_EQ(passes, 2 + 5);
  EXPECT_EQ(view().line_count, 30);
}

TEST_F(HostFileViews, LongLinesTakeTheirRows) {
  const std::string l118 = "G01 (" + std::string(112, 'A') + ")";
  const std::string l119 = "G01 (" + std::string(113, 'B') + ")";
  const std::string l500 = "G01 (" + std::string(494, 'C') + ")";
  ASSERT_EQ(l118.size(), 118u);
  ASSERT_EQ(l500.size(), 500u);
  put("LONG.NC", "%\r\n" + l118 + "\r\n" + l119 + "\r\n" + l500 + "\r\nM30\r\n%\r\n");
  open_view("LONG.NC", 40, 30);
  ASSERT_EQ(view().line_count, 4);
  const struct {
    int line;
    int16_t length;
    int16_t rows;
  } cases[] = {{0, 120, 3}, {1, 121, 4}, {2, 502, 13}, {3, 5, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(view().lengths[c.line], c.length) << c.line;
    EXPECT_EQ(file_view_rows(view().lengths[c.line], 40), c.rows) << c.line;
  }
  EXPECT_EQ(std::string(view().text[2]), l500 + " ;");
  EXPECT_EQ(pages_test::text_row(3), "  " + l118.substr(0, 40));
  EXPECT_EQ(pages_test::text_row(5), "  " + (l118 + " ;").substr(80));
}

TEST_F(HostFileViews, TheSamePathAgainDoesNotReopen) {
  put("A.NC", numbered_lines(5));
  open_view("A.NC");
  const int16_t slot = get_file_view_slot(0);
  set_file_view_path(0, path("A.NC").c_str());
  EXPECT_EQ(file_view_is_current(0), -1);
  EXPECT_EQ(update_file_view(0), -1);
  EXPECT_EQ(get_file_view_slot(0), slot);
  // After a reset the path opens again.
  reset_file_view(0, 1);
  set_file_view_path(0, path("A.NC").c_str());
  EXPECT_EQ(file_view_is_current(0), 0);
  settle();
  EXPECT_NE(get_file_view_slot(0), 0);
}

TEST_F(HostFileViews, AFileWithoutItsClosingPercentIsShown) {
  put("OPEN.NC", "%\r\nG00 X1.\r\nG01 X2.\r\nM30\r\n");
  open_view("OPEN.NC");
  EXPECT_EQ(view().line_count, 3);
  EXPECT_EQ(view().complete, -1);
  EXPECT_EQ(pages_test::text_row(3), "  G00 X1. ;");
  EXPECT_EQ(pages_test::text_row(5), "  M30 ;");
  // END and PGDN stop at its last line.
  handle_file_view_key(0, KPDOWN);
  settle();
  EXPECT_EQ(current_text(), "M30 ;");
}

TEST_F(HostFileViews, RunningColoursFollowTheCurrentLine) {
  put("RUN.NC", numbered_lines(40));
  exec_core_test::parameter(744, 0x1C);  // after the current line
  exec_core_test::parameter(745, 0x03);  // before it
  exec_core_test::parameter(746, 0xE0);  // the current line
  cycle_running = 1;
  open_view("RUN.NC");
  set_file_view_line(0, view().offsets[5]);
  settle();
  EXPECT_EQ(current_text(), "N5 G01 X5. ;");
  // The first cell of a row: the same letter in the colour of its place.
  auto cell = [](int row) { return pages_test::region_hash(2 * 8, row * 14, 8, 14); };
  const uint64_t before = cell(3 + 2), current = cell(3 + 5), after = cell(3 + 9);
  EXPECT_NE(before, after);
  EXPECT_NE(current, after);
  EXPECT_NE(before, current);
  std::printf("snapshot: %s\n", pages_test::save_region("file_view_running", 0, 0, 400, 30 * 14).c_str());
  // Without a cycle the lines around the current one look alike.
  cycle_running = 0;
  draw_file_view(0);
  EXPECT_EQ(cell(3 + 2), cell(3 + 9));
}

}  // namespace
