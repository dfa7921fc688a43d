// Jog away and return: what the first entry saves, the jog lock's result, the
// return of X and Y then Z driven by the main-loop passes (the periodic
// service steps it), RESET's restore of the rapid override, and the blinking
// status glyph with its keypad signal.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/keypad_link.h"
#include "executive/global_keys.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/reset.h"
#include "../support/pass_harness.h"
#include "machine_fixture.h"

namespace {

// Runs jog away from entry through return, reset and cancel against the simulated machine images
// and checks the shared state words after each call. In the full return, jog_away_state goes from
// 1 after the entry to 2 while X and Y travel, 3 while Z travels and 4 at the end. The start calls
// set the first targets themselves; the later steps come from harness passes, so a test must set
// the measured positions before it runs a pass. The fixture begins in MEM with three axes at rest,
// their command equal to their position registers, so that saved values are known.
struct JogAway : machine_test {
  std::unique_ptr<pass_harness> harness;
  void SetUp() override {
    machine_test::SetUp();  // clean images: nothing left over from other tests
    harness = std::make_unique<pass_harness>();
    set_operating_mode(MODE_MEM, MODE_REASON_INTERNAL);
    const int32_t at[3] = {1000, 2000, -3000};
    for (int16_t axis = 0; axis < 3; ++axis) {
      axis_command_position[axis].store(at[axis]);
      for (int r = 0; r < 3; ++r) axis_position_regs[axis][r].store(at[axis]);
      controller_dead_zone[axis] = 10;
    }
  }
  // Moves the axis as position registers 0 and 1 see it. Register 2 and the command position keep
  // their values, so a test that wants the axis at rest in its new place must set the command too.
  static void measured(int16_t axis, int32_t counts) {
    axis_position_regs[axis][0].store(counts);
    axis_position_regs[axis][1].store(counts);
  }
};

TEST_F(JogAway, OnlyTheFirstEntrySaves) {
  start_jog_away('X', 9);
  EXPECT_EQ(jog_away_state, 1);
  EXPECT_EQ(jog_away_saved_measured[0], 1000);
  EXPECT_EQ(jog_away_mode, MODE_MEM);
  measured(0, 5000);
  // With X now at 5000, a second save would replace the 1000 and show up in the next check.
  start_jog_away('Y', 9);
  EXPECT_EQ(jog_away_saved_measured[0], 1000) << "a second entry saves nothing again";
  EXPECT_EQ(axis_jog_states[0], 0);
  EXPECT_EQ(axis_jog_states[1], 9) << "only the letter's axis keeps its jog state";
  EXPECT_EQ(jog_away_phase, 2);
}

TEST_F(JogAway, JogLockResult) {
  struct {
    // The result is -1 only for the lock together with code 9; either one without the other gives
    // 0.
    int16_t lock, code, want;
  } rows[] = {{-1, 9, -1}, {0, 9, 0}, {-1, 1, 0}};
  for (const auto& r : rows) {
    jog_lock = r.lock;
    EXPECT_EQ(start_jog_away('Z', r.code), r.want) << r.lock << " " << r.code;
  }
}

TEST_F(JogAway, ReturnMovesXAndYThenZThenRestores) {
  rapid_override_pct = 100;
  start_jog_away('X', 9);
  // The operator jogs X, Y and Z away.
  measured(0, 9000);
  measured(1, 9000);
  measured(2, 0);
  // The commands follow the jogged positions, so the 1000 and 2000 checked below can only have
  // been written by start_jog_return.
  for (int16_t axis = 0; axis < 3; ++axis) axis_command_position[axis].store(axis_position_regs[axis][0].load());
  set_operating_mode(MODE_JOG, MODE_REASON_INTERNAL);
  // Saves the override of 100 and lowers it to 5; the end of the return puts the saved value back
  // and zeroes the save.
  begin_jog_return_rapid();
  EXPECT_EQ(rapid_override_pct, 5);
  start_jog_return();
  EXPECT_EQ(jog_away_state, 2);
  EXPECT_EQ(controller_device_command.load(), JOG_RETURN_COMMAND);
  EXPECT_EQ(axis_command_position[0].load(), 1000);
  EXPECT_EQ(axis_command_position[1].load(), 2000);
  EXPECT_EQ(axis_command_position[2].load(), 0) << "Z waits for X and Y";

  harness->run(2, 1);
  EXPECT_EQ(jog_away_state, 2) << "X and Y are still away";
  // Five counts from the target of 1000, inside the dead zone of 10 set by the fixture, is enough
  // for X to count as back.
  measured(0, 1005);
  measured(1, 1998 + 2);
  harness->run(1, 1);
  EXPECT_EQ(jog_away_state, 3);
  EXPECT_EQ(axis_command_position[2].load(), -3000) << "then Z goes back";

  measured(2, -3000);
  harness->run(1, 1);
  EXPECT_EQ(jog_away_state, 4);
  EXPECT_EQ(operating_mode, MODE_MEM) << "the mode of the entry";
  EXPECT_EQ(rapid_override_pct, 100) << "the rapid override saved by the return";
  EXPECT_EQ(jog_away_saved_rapid, 0);
  EXPECT_EQ(door_hold_active, -1);
}

TEST_F(JogAway, ResetAfterTheRapidWasLoweredPutsItBack) {
  rapid_override_pct = 100;
  start_jog_away('X', 9);
  begin_jog_return_rapid();
  EXPECT_EQ(rapid_override_pct, 5);
  reset_jog_away();
  EXPECT_EQ(rapid_override_pct, 100);
  EXPECT_EQ(jog_away_state, 0);
}

TEST_F(JogAway, CancelPutsBackTheTargetsOfMovingAxes) {
  // Command word 2 at the entry marks X as moving, and register 2 gives its target of 7000 while
  // the measured position is still 1000. Cancelling must bring back 7000, not the place where X
  // was saved.
  axis_command_word[0].store(2);
  axis_position_regs[0][2].store(7000);
  start_jog_away('X', 9);
  begin_jog_return_rapid();
  start_jog_return();
  jog_away_state = 4;
  // Cleared so that the 2 found after the cancel has to come from the saved copy.
  axis_command_word[0].store(0);
  cancel_jog_away();
  EXPECT_EQ(jog_away_state, 0);
  EXPECT_EQ(axis_command_word[0].load(), 2);
  EXPECT_EQ(axis_command_position[0].load(), 7000);
}

TEST_F(JogAway, GlyphBlinksEvery16TicksWithOneSignalPerVisibleHalf) {
  start_jog_away('X', 9);
  int signals = 0;
  for (int32_t t = 0; t < 64; ++t) {
    tick_count.store(t);
    keypad_signal = 0;
    const int16_t glyph = blink_status_glyph(1);
    // Bit 4 of the tick splits 64 ticks into four runs of 16: 0-15 and 32-47 show the glyph, 16-31
    // and 48-63 give 0. Two visible runs therefore mean two signals.
    EXPECT_EQ(glyph, (t & 0x10) ? 0 : ST_JOG_AWAY) << t;
    if (keypad_signal) ++signals;
  }
  EXPECT_EQ(signals, 2);
  // The phase picks the glyph while a jog away is on: 2 as left by the entry, 1 for hold, 0 for
  // return. State 0 overrides the phase and gives -1.
  jog_away_phase = 1;
  tick_count.store(0);
  EXPECT_EQ(blink_status_glyph(1), ST_JOG_HOLD);
  jog_away_phase = 0;
  EXPECT_EQ(blink_status_glyph(1), ST_JOG_RETURN);
  jog_away_state = 0;
  EXPECT_EQ(blink_status_glyph(1), -1);
}

}  // namespace
