// G90 and G94, run as the read-ahead runs them: the four moves of a pass,
// the modal end points a later block takes from the words last parsed, the
// taper that lasts until the code is given again, L0, and the nose-radius
// correction by the tool's tip direction. Targets in the axis unit
// (0.0001 in), X on the radius: X2.0 on the diameter is 10000.
#include "cycle_run_support.h"

namespace {

struct SinglePassCycles : lathe_cycle_test {
  // Tool offset 1 with a nose radius of 0.0312 in and tip direction tip, G42 in force.
  void nose_tool(uint8_t tip) {
    tool_offset_number = 1;
    tool_offset_table[TOOL_RADIUS_GEOMETRY][0] = 3120;  // tenths
    tool_offset_table[TOOL_RADIUS_WEAR][0] = 0;
    tool_tips[0] = tip;
    modal_codes[GROUP_CUTTER_COMP] = 42;
  }
};

constexpr int16_t RAPID = 0, FEED = 1;

// Each row: the blocks of a modal run after "G00 X2. Z0.1", and the moves the
// last block queues.
struct run_case {
  const char* name;
  std::vector<std::string> blocks;
  std::vector<xz_move> last;
};

TEST_F(SinglePassCycles, TurningPassesTakeTheirModalEndPoints) {
  const run_case cases[] = {
      // rapid X to the cut, feed Z, feed out in X (Z given again), rapid back in Z
      {"G90 X Z", {"G90 X1.8 Z-1. F.01"}, {{RAPID, 9000, kNone}, {FEED, kNone, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // only X after X and Z: the earlier Z
      {"then X", {"G90 X1.8 Z-1. F.01", "X1.6"}, {{RAPID, 8000, kNone}, {FEED, kNone, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // only U after U and W: return_z + the earlier W (0.1 - 0.5)
      {"then U", {"G90 U-0.6 W-0.5 F.01", "U-0.8"}, {{RAPID, 6000, kNone}, {FEED, kNone, -4000}, {FEED, 10000, -4000}, {RAPID, kNone, 1000}}},
      // Z after W: absolute again
      {"W then Z", {"G90 U-0.6 W-0.5 F.01", "Z-0.2"}, {{RAPID, 7000, kNone}, {FEED, kNone, -2000}, {FEED, 10000, -2000}, {RAPID, kNone, 1000}}},
      // I on a later block tapers that pass (cut start 1.6 + 2 x -0.1) ...
      {"later I", {"G90 X1.8 Z-1. F.01", "X1.6 I-0.1"}, {{RAPID, 7000, kNone}, {FEED, 8000, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // ... and every later one
      {"still tapered", {"G90 X1.8 Z-1. F.01", "X1.6 I-0.1", "X1.4"}, {{RAPID, 6000, kNone}, {FEED, 7000, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // until a block carries G90 again
      {"G90 again", {"G90 X1.8 Z-1. F.01", "X1.6 I-0.1", "G90 X1.4 Z-1."}, {{RAPID, 7000, kNone}, {FEED, kNone, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // L0 cuts nothing
      {"L0", {"G90 X1.8 Z-1. F.01", "X1.6 L0"}, {}},
      // G94: rapid Z to the cut, feed X, feed out in Z (X given again), rapid back in X
      {"G94 X Z", {"G94 X0.5 Z-0.1 F.01"}, {{RAPID, kNone, -1000}, {FEED, 2500, kNone}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      {"G94 then Z", {"G94 X0.5 Z-0.1 F.01", "Z-0.2"}, {{RAPID, kNone, -2000}, {FEED, 2500, kNone}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      // only W after U and W: return_x + the earlier U (2.0 - 1.4)
      {"G94 then W", {"G94 U-1.4 W-0.2 F.01", "W-0.3"}, {{RAPID, kNone, -2000}, {FEED, 3000, kNone}, {FEED, 3000, 1000}, {RAPID, 10000, kNone}}},
      // K on a later block tapers in Z (cut start -0.2 + -0.1) until G94 comes again
      {"G94 later K", {"G94 X0.5 Z-0.1 F.01", "Z-0.2 K-0.1"}, {{RAPID, kNone, -3000}, {FEED, 2500, -2000}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      {"G94 still tapered", {"G94 X0.5 Z-0.1 F.01", "Z-0.2 K-0.1", "Z-0.3"}, {{RAPID, kNone, -4000}, {FEED, 2500, -3000}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      {"G94 again", {"G94 X0.5 Z-0.1 F.01", "Z-0.2 K-0.1", "G94 X0.5 Z-0.3"}, {{RAPID, kNone, -3000}, {FEED, 2500, kNone}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      {"G94 L0", {"G94 X0.5 Z-0.1 F.01", "Z-0.2 L0"}, {}},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    log.clear();
    start_at("G00 X2. Z0.1");
    for (size_t i = 0; i + 1 < c.blocks.size(); ++i) run_block(c.blocks[i]);
    log.clear();
    run_block(c.blocks.back());
    expect_moves(moves(), c.last);
    EXPECT_TRUE(alarms().empty());
  }
}

// X with U, or Z with W: alarm 484 and no move; a block with none of the
// cycle's words does nothing, not even take the start point.
TEST_F(SinglePassCycles, ConflictsAndEmptyBlocks) {
  start_at("G00 X2. Z0.1");
  run_block("G90 X1.8 U-0.2 Z-1. F.01");
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(alarms(), std::vector<int16_t>{484});
  SetUp();
  start_at("G00 X2. Z0.1");
  run_block("G90 X1.8 Z-1. F.01");
  run_block("G00 X3. Z0.5");
  log.clear();
  run_block("G90 F.02");  // nothing: the start point stays 2.0, 0.1
  EXPECT_TRUE(log.empty());
  // Under modal G90 again: from the start point of the G90 block that cut,
  // to the Z last parsed (the G00's 0.5).
  run_block("X1.6");
  expect_moves(moves(), {{RAPID, 8000, kNone}, {FEED, kNone, 5000}, {FEED, 10000, 5000}, {RAPID, kNone, 1000}});
}

// The nose-radius correction of a straight pass towards -X and -Z (R 0.0312):
// tip 3 none (r = 0, s = 0); tip 8 Z by +R only; tip 0 X by 2R (diameter)
// and Z by R. A pass without travel along the axis its angle is measured
// from is cut as programmed (the angle's cosine is 0). The compensation
// engine is held off the moves and released after them.
TEST_F(SinglePassCycles, NoseRadiusCorrectionByTipDirection) {
  struct nose_case {
    const char* block;
    uint8_t tip;
    std::vector<xz_move> want;
  };
  const nose_case cases[] = {
      {"G90 X1.8 Z-1. F.01", 3, {{RAPID, 9000, kNone}, {FEED, kNone, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      {"G90 X1.8 Z-1. F.01", 8, {{RAPID, 9000, kNone}, {FEED, kNone, -9688}, {FEED, 10000, -9688}, {RAPID, kNone, 1000}}},
      {"G90 X1.8 Z-1. F.01", 0, {{RAPID, 9312, kNone}, {FEED, kNone, -9688}, {FEED, 10000, -9688}, {RAPID, kNone, 1000}}},
      {"G90 X1.8 Z-1. F.01", 12, {{RAPID, 9000, kNone}, {FEED, kNone, -10000}, {FEED, 10000, -10000}, {RAPID, kNone, 1000}}},
      // no Z travel: cos 0, no correction
      {"G90 X1.8 Z0.1 F.01", 0, {{RAPID, 9000, kNone}, {FEED, kNone, 1000}, {FEED, 10000, 1000}, {RAPID, kNone, 1000}}},
      // G94 facing towards -X and -Z, tip 0: X by 2R, Z by R
      {"G94 X0.5 Z-0.1 F.01", 0, {{RAPID, kNone, -688}, {FEED, 2812, kNone}, {FEED, 2812, 1000}, {RAPID, 10000, kNone}}},
      {"G94 X0.5 Z-0.1 F.01", 3, {{RAPID, kNone, -1000}, {FEED, 2500, kNone}, {FEED, 2500, 1000}, {RAPID, 10000, kNone}}},
      // no X travel: cos 0, no correction
      {"G94 X2. Z-0.1 F.01", 0, {{RAPID, kNone, -1000}, {FEED, 10000, kNone}, {FEED, 10000, 1000}, {RAPID, 10000, kNone}}},
  };
  for (const nose_case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " tip " + std::to_string(c.tip));
    SetUp();
    start_at("G00 X2. Z0.1");
    nose_tool(c.tip);
    run_block(c.block);
    expect_moves(moves(), c.want);
    EXPECT_EQ(cycle_expansion_active, 0);
    EXPECT_LT(comp_held_slot, 0) << "the compensation engine took a cycle move";
  }
}

// The tip mapping to the frame of a cut towards -X and -Z, by the pass's directions.
TEST_F(SinglePassCycles, TipMapping) {
  const int16_t frames[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int16_t want[4][8] = {
      {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 5, 8, 7, 6}, {2, 1, 4, 3, 7, 6, 5, 8}, {3, 4, 1, 2, 7, 8, 5, 6}};
  for (int f = 0; f < 4; ++f) {
    for (int16_t tip = 1; tip <= 8; ++tip)
      EXPECT_EQ(map_tip_direction(tip, frames[f][0], frames[f][1]), want[f][tip - 1]) << f << " " << tip;
    EXPECT_EQ(map_tip_direction(0, frames[f][0], frames[f][1]), 0);
    EXPECT_EQ(map_tip_direction(9, frames[f][0], frames[f][1]), 9);
  }
}

}  // namespace
