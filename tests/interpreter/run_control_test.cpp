// The GRID command and the entry-line search of the run-control services.
#include "interpreter_support.h"

#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "interpreter/run_control.h"
#include "program/tokenizer.h"
#include "screen/status_bar.h"

namespace {

// Turns zero-return measurements into grid offset parameters through the operator's GRID command,
// and looks up characters within one line of entered text. For the command, each test first marks
// axes as freshly measured and gives their distances, then passes the typed line and reads back
// the message and parameters. The measurement and its fresh flag are shared state that the command
// uses up, so they must be set before each call that is to succeed. The line search is separate
// and works on the token text buffer alone.
constexpr int16_t KIND_GRID = 19;

struct GridCommand : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    install_english();
    for (int16_t a = 0; a < 10; ++a) {
      zero_return_grid_fresh[a] = 0;
      zero_return_grid_distance[a] = 0;
      set_axis_parameter(KIND_GRID, a, 0);
    }
    // The expected offset of -5299 holds only for 80000 counts per inch, so the ratio is fixed
    // here for the three axes under test.
    set_axis_parameter(KIND_RATIO, 0, 80000);
    set_axis_parameter(KIND_RATIO, 1, 80000);
    set_axis_parameter(KIND_RATIO, 2, 80000);
  }
  static bool history_has(int16_t n) {
    for (int i = 0; i < 500; ++i)
      if (alarm_history[i] == n) return true;
    return false;
  }
};

struct GridCase {
  const char* name;
  const char* line;
  int16_t fresh_axis;       // axis measured by the zero return, -1 none
  bool disable_z;
  const char* message;
  int32_t x, y, z;          // GRID OFFSET parameters afterwards
};

class GridCommands : public GridCommand, public ::testing::WithParamInterface<GridCase> {};

// A measured 1000 counts on an axis of 80000 counts/inch gives
// 1000 + 0 - 2 x 80000 / 25.4 = 1000 - 6299 = -5299.
TEST_P(GridCommands, SetsOnlyFreshlyMeasuredAxes) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL GRID command (from the zero return's measurement); the LATHE's is tested in tests/lathe/block_layer_test_lathe.cpp";
  const GridCase& c = GetParam();
  if (c.fresh_axis >= 0) {
    // A fresh_axis of 3 is not an axis number here but marks X, Y and Z together as measured.
    for (int16_t a = 0; a < 3; ++a)
      if (c.fresh_axis == 3 || c.fresh_axis == a) {
        zero_return_grid_fresh[a] = -1;
        zero_return_grid_distance[a] = 1000;
      }
  }
  // A plain GRID covers all axes but passes over a disabled one, so Z keeps 0 although it was
  // measured.
  if (c.disable_z) set_axis_parameter(KIND_SWITCHES, 2, SW_DISABLED);
  std::strcpy(input_line, c.line);
  input_line_length = int16_t(std::strlen(c.line));
  apply_grid_offset_command(input_line);
  EXPECT_STREQ(message_line_text, c.message);
  EXPECT_EQ(get_axis_parameter(KIND_GRID, 0), c.x);
  EXPECT_EQ(get_axis_parameter(KIND_GRID, 1), c.y);
  EXPECT_EQ(get_axis_parameter(KIND_GRID, 2), c.z);
  // The typed line is used up even when the command is refused, but only a successful change
  // enters the history.
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(history_has(HISTORY_PARAMETER_CHANGED), std::strcmp(c.message, "GRID OFSET DONE") == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridCommands,
    ::testing::Values(GridCase{"XMeasured", "GRID X", 0, false, "GRID OFSET DONE", -5299, 0, 0},
                      GridCase{"XNotMeasured", "GRID X", 1, false, "NO ZERO", 0, 0, 0},
                      GridCase{"NoSpace", "GRIDX", 0, false, "NOT AVAILABLE", 0, 0, 0},
                      GridCase{"AllWithZDisabled", "GRID", 3, true, "GRID OFSET DONE", -5299, -5299, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridCommand, MeasurementIsUsedOnce) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL GRID command (from the zero return's measurement); the LATHE's is tested in tests/lathe/block_layer_test_lathe.cpp";
  zero_return_grid_fresh[0] = -1;
  zero_return_grid_distance[0] = 1000;
  // The first call uses up the fresh flag. The second is therefore refused with NO ZERO and leaves
  // the stored -5299 as it was.
  apply_grid_offset_command("GRID X");
  apply_grid_offset_command("GRID X");
  EXPECT_STREQ(message_line_text, "NO ZERO");
  EXPECT_EQ(get_axis_parameter(KIND_GRID, 0), -5299);
}

struct EntryCase {
  const char* text;
  int16_t start;
  char ch;
  int16_t result, position;
};

TEST(EntryLineSearch, FindsTheCharacterBeforeTheLineEnd) {
  const EntryCase cases[] = {
      {"G01 X1.;", 0, ';', -1, 7},
      {"G01 X1.;", 4, 'X', -1, 4},
      {"G01\rX1.;", 0, 'X', 0, 3},  // not past a CR
      {"G01 X1.", 0, ';', 0, 7},      // the text's end stops it too
  };
  for (const EntryCase& c : cases) {
    std::memset(token_text_buffer, 0, token_text_buffer_size);
    std::strcpy(token_text_buffer, c.text);
    // A start value that no search can return, so a position that was never written shows up in
    // the check. Only hits, reported as -1, have their position compared; for misses the table's
    // position is not checked.
    int16_t at = -5;
    EXPECT_EQ(find_char_in_entry_line(c.start, c.ch, &at), c.result) << c.text;
    if (c.result == -1) { EXPECT_EQ(at, c.position) << c.text; }
  }
}

}  // namespace
