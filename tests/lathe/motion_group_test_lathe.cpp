// The motion-group step of a block that also carries G43 or G44: the lathe
// keeps no tool length offset, so the block moves through the lathe builders
// as any other, X on the diameter and every word to its last digit. Targets
// in the axis unit (0.0001 in), X on the radius.
#include "cycle_run_support.h"

namespace {

struct MotionGroupStep : lathe_cycle_test {};

TEST_F(MotionGroupStep, LengthOffsetCodesMoveAsAnyOtherBlock) {
  const std::vector<xz_move> want[] = {
      {{0, 10000, -5000}},     // G00 X2. Z-.5
      {{1, 6173, -12346}},     // G01 X1.2346 Z-1.2346: X halved, rounded
  };
  const char* const lines[][2] = {
      {"G43 G00 X2. Z-.5", "G00 X2. Z-.5"},
      {"G44 G01 X1.2346 Z-1.2346 F.01", "G01 X1.2346 Z-1.2346 F.01"},
  };
  for (size_t i = 0; i < std::size(lines); ++i) {
    for (const char* line : lines[i]) {
      SCOPED_TRACE(line);
      start_at("G00 X3. Z1.");
      run_block(line);
      expect_moves(moves(), want[i]);
      EXPECT_TRUE(alarms().empty());
    }
  }
}

}  // namespace
