/*
 * Feeds key codes to a pass_harness, runs main loop passes and checks the global state they leave
 * behind: the last key, the pending answer and the previous mode. A stop request leaves the run as
 * an exception.
 */
#include <gtest/gtest.h>

#include "../support/pass_harness.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"

TEST(MainLoop, PassTakesOneKeyAndRemembersIt) {
  pass_harness h;
  h.keys({65, 66});
  h.run(1, 1);
  EXPECT_EQ(last_key, 65);
  h.run(1, 1);
  EXPECT_EQ(last_key, 66);
  h.run(3, 1);
  EXPECT_EQ(last_key, 66);  // passes without a key keep the last one
  EXPECT_EQ(current_key, 0);
}

TEST(MainLoop, NonCharacterKeyDropsYesNoQuestion) {
  pass_harness h;
  offset_confirm_answer = 1;
  h.keys({'Y'});
  h.run(1);
  EXPECT_EQ(offset_confirm_answer, 'Y');  // a character key answers the question
  h.keys({128});  // KLEFT
  h.run(1);
  EXPECT_EQ(offset_confirm_answer, 0);
}

TEST(MainLoop, RemembersTheModeOfThePass) {
  pass_harness h;
  operating_mode = MODE_JOG;
  h.run(1);
  EXPECT_EQ(previous_operating_mode, MODE_JOG);
  // The mode is a global, so it is put back for the tests that follow.
  operating_mode = MODE_MEM;
}

TEST(MainLoop, StopsAtAPassBoundaryWhenTheHostEnds) {
  pass_harness h;
  host_stopping.store(true);
  EXPECT_THROW(h.run(1), cnc_thread_stop);
  host_stopping.store(false);
}
