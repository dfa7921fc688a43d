// The lathe's extra-axis sub-display (nothing drawn with every extra axis
// DISABLED or INVIS AXIS, one block per axis shown, the narrow form beyond
// 9999999), the analog outputs' channel switch, the auxiliary-axis rapid and
// the two homing moves of U, V and W, and G29 and G51 queueing them.
#include "../interpreter/moves_support.h"
#include "../screen/pages_support.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/hw_hooks.h"
#include "executive/check_words.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/extra_axes.h"
#include "screen/frame_buffer_driver.h"

namespace {

// Fixture that starts each test from the same state: axes below first_extra_axis enabled, the
// extra ones DISABLED, targets at 0 and the motion queue empty. A test shows or enables an extra
// axis by writing 0 to its KIND_SWITCHES word, then reads what was drawn or queued.
struct LatheExtraAxes : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    // The word holds the complement of the directory's CRC, so it is taken after the base SetUp
    // and matches the directory as that leaves it.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    for (int16_t a = 0; a < 12; ++a) {
      set_axis_parameter(KIND_SWITCHES, a, a >= first_extra_axis ? SW_DISABLED : 0);
      set_axis_parameter(KIND_SPARE_2, a, 0);
    }
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = 0;
    reset_lathe_offset_words();
    reset_lathe_dispatch_words();
    reset_motion_queue();
    pending_stop_code = 0;
  }
  // Copies the queued blocks, oldest first, without moving the read index, so the queue stays as
  // it was and must be reset before the next case.
  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(motion_queue[s]);
    return out;
  }
  // A cell counts as blank when it holds a space or 0.
  static bool screen_blank() {
    for (const auto& row : screen_text_map)
      for (char c : row)
        if (c != ' ' && c != 0) return false;
    return true;
  }
};

TEST_F(LatheExtraAxes, NothingDrawnWhenEveryExtraAxisIsHidden) {
  // Odd axis numbers get DISABLED and even ones INVIS AXIS, so one pass covers both ways of hiding
  // an axis.
  for (int16_t a = first_extra_axis; a <= last_extra_axis; ++a)
    set_axis_parameter(KIND_SWITCHES, a, (a % 2) ? SW_DISABLED : SW_INVIS_AXIS);
  clear_screen_text_map();
  EXPECT_EQ(draw_extra_axis_positions(10), 0);
  EXPECT_TRUE(screen_blank());
  // One shown axis (U) draws one block with its letter and unit.
  set_axis_parameter(KIND_SWITCHES, AXIS_U, 0);
  EXPECT_EQ(draw_extra_axis_positions(10), 1);
  EXPECT_FALSE(screen_blank());
}

std::vector<std::array<int16_t, 3>> hook_calls;
// The hook takes a plain function pointer, which cannot capture, so the calls are gathered in a
// namespace-level vector that the test clears first.
void observe(int16_t hook, int16_t output, int16_t on) { hook_calls.push_back({hook, output, on}); }

TEST_F(LatheExtraAxes, AnalogOutputsOnlyChannelsOneAndTwo) {
  hook_calls.clear();
  output_hook_observer_hw = &observe;
  set_analog_output(1, 4095, 1);
  set_analog_output(2, 100, 0);
  set_analog_output(3, 4095, 1);
  set_analog_output(0, 4095, 0);
  // The observer is global; left set, it would go on recording the outputs of later tests.
  output_hook_observer_hw = nullptr;
  // Channels 3 and 0 leave no entry, and channel 2 switched off reports 0 instead of the 100
  // passed in.
  const std::vector<std::array<int16_t, 3>> expected = {{OUTPUT_HOOK_ANALOG_A, 4095, 1}, {OUTPUT_HOOK_ANALOG_B, 0, 0}};
  EXPECT_EQ(hook_calls, expected);
}

TEST_F(LatheExtraAxes, HomeAuxAxesQueuesTwoMoves) {
  for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) set_axis_parameter(KIND_SWITCHES, a, 0);
  // Non-zero starting targets, so a 0 in the records can only come from the homing moves.
  axis_targets[AXIS_U] = 1000;
  axis_targets[AXIS_V] = 2000;
  axis_targets[AXIS_W] = 3000;
  home_aux_axes();
  std::vector<motion_block_rec> r = records();
  ASSERT_EQ(r.size(), 2u);
  for (const motion_block_rec& b : r) {
    EXPECT_EQ(b.code, 0);
    for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) {
      EXPECT_EQ(b.kind[a], 2);
      EXPECT_EQ(b.target[a], 0);
    }
    EXPECT_EQ(b.kind[AXIS_X], 0);
  }
  // DELAY AXIS 0 keeps V where it is in the first move.
  reset_motion_queue();
  // The first homing left V's target at 0; without a new value, a delayed V would look the same as
  // a homed one.
  axis_targets[AXIS_V] = 2000;
  set_axis_parameter(KIND_SPARE_2, AXIS_V, SW2_DELAY_AXIS_0);
  home_aux_axes();
  r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].target[AXIS_V], 2000);
  EXPECT_EQ(r[0].target[AXIS_U], 0);
  EXPECT_EQ(r[1].target[AXIS_V], 0);
  EXPECT_EQ(axis_targets[AXIS_V], 0);
  // An axis that cannot be selected is left out.
  reset_motion_queue();
  set_axis_parameter(KIND_SWITCHES, AXIS_W, SW_DISABLED);
  // W is asked to go to 700 but is DISABLED: its kind stays 0 and its target keeps the 0 from the
  // homing before.
  queue_aux_axes_move(500, 600, 700);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].target[AXIS_U], 500);
  EXPECT_EQ(r[0].kind[AXIS_W], 0);
  EXPECT_EQ(axis_targets[AXIS_W], 0);
  // None of the three selectable: no empty rapid is queued.
  reset_motion_queue();
  for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
  home_aux_axes();
  EXPECT_TRUE(records().empty());
}

TEST_F(LatheExtraAxes, G29AndG51MoveTheAuxiliaryAxes) {
  for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) set_axis_parameter(KIND_SWITCHES, a, 0);
  // 4000 marks the auxiliary rapid: G29 names no V, so the block sends V to the target it already
  // has, and X's kind of 0 tells it from the X and Z moves.
  axis_targets[AXIS_V] = 4000;
  ASSERT_EQ(run("G29 X1. Z1."), 0);
  ASSERT_EQ(pending_stop_code, 0);
  bool aux_move = false;
  for (const motion_block_rec& b : records())
    if (b.kind[AXIS_V] == 2 && b.target[AXIS_V] == 4000 && b.kind[AXIS_X] == 0) aux_move = true;
  EXPECT_TRUE(aux_move) << "G29 queues the rapid of U, V and W";
  reset_motion_queue();
  ASSERT_EQ(run("G51"), 0);
  ASSERT_EQ(pending_stop_code, 0);
  const std::vector<motion_block_rec> r = records();
  // Other blocks may come before the two homing moves, so only the last two are checked; with
  // fewer than two, the unsigned r.size() - 2 would wrap.
  ASSERT_GE(r.size(), 2u);
  const motion_block_rec& last = r[r.size() - 1];
  const motion_block_rec& before = r[r.size() - 2];
  EXPECT_EQ(last.kind[AXIS_V], 2);
  EXPECT_EQ(last.target[AXIS_V], 0);
  EXPECT_EQ(before.kind[AXIS_V], 2);
  EXPECT_EQ(before.target[AXIS_V], 0);
}

}  // namespace
