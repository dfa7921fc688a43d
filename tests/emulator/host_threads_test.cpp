#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../support/wait_until.h"
#include "emulator/host.h"
#include "emulator/hw_emulation.h"
#include "emulator/keys.h"
#include "emulator/platform/platform.h"

TEST(KeyQueue, KeysComeOutInOrder) {
  clear_key_queue();
  EXPECT_EQ(key_waiting(), 0);
  post_key(65, 0);
  post_key(151, 0);
  EXPECT_EQ(key_waiting(), 1);
  EXPECT_EQ(reset_abort_word.load(), -1);
  EXPECT_EQ(pop_key(), 65);
  EXPECT_EQ(wait_key(), 151);
  EXPECT_EQ(pop_key(), 0);
}

// A wait for a key at the program's end gets RESET, so a question ends as
// RESET ends it; a loop that keeps waiting is stopped after the grace.
TEST(KeyQueue, WaitingForAKeyStopsWhenTheProgramEnds) {
  clear_key_queue();
  reset_exit_words();
  host_stopping.store(true);
  EXPECT_EQ(wait_key(), 151);
  EXPECT_THROW(
      for (;;) wait_key(), cnc_thread_stop);
  host_stopping.store(false);
  reset_exit_words();
  reset_abort_word.store(0);
}

TEST(KeyQueue, RestartRequestEndsTheCncThreadAtItsKeyPoll) {
  restart_requested.store(0xFF);
  cnc_thread_ended.store(0);
  bool ended = false;
  std::thread t([&] {
    try {
      key_waiting();
    } catch (const cnc_thread_restart&) {
      ended = true;
    }
  });
  t.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(restart_requested.load(), 0);
  EXPECT_EQ(cnc_thread_ended.load(), 0xFF);
  cnc_thread_ended.store(0);
}

TEST(KeyQueue, PostingFromManyThreadsLosesNothing) {
  clear_key_queue();
  std::thread a([] {
    for (int i = 0; i < 1000; ++i) post_key(1, 0);
  });
  std::thread b([] {
    for (int i = 0; i < 1000; ++i) post_key(2, 0);
  });
  int taken = 0;
  while (taken < 2000) {
    if (pop_key()) ++taken;
  }
  a.join();
  b.join();
  EXPECT_EQ(pop_key(), 0);
}

// The tick on the real clock: never faster than 50 a second, and slower only
// by the ticks a late thread drops (a busy machine makes it wake late; ticks
// missed by more than a period are not made up). So the rate is judged on
// windows of 2 s: none is faster than 50 a second, and one window, taken
// while the machine let the thread keep time, reaches 50 a second less the
// tick a window's edges may cut off. A slower tick period never gets there.
TEST(HostTick, FiftyTicksASecondOnTheRealClock) {
  using clock = std::chrono::steady_clock;
  hw_emulation_stopping.store(false);
  const int32_t before = tick_count.load();
  std::thread hw(run_hardware_emulation);
  ASSERT_TRUE(wait_until([=] { return tick_count.load() != before; }));
  const auto end = clock::now() + std::chrono::seconds(60);
  double best = 0;
  while (best < 49.0 && clock::now() < end) {
    // The time is read outside the two tick readings: the window is never
    // shorter than the time the counted ticks had.
    const auto t0 = clock::now();
    const int32_t k0 = tick_count.load();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int32_t k1 = tick_count.load();
    const double seconds = std::chrono::duration<double>(clock::now() - t0).count();
    EXPECT_LE(k1 - k0, int32_t(seconds * 50) + 1) << "in " << seconds << " s";
    best = std::max(best, (k1 - k0) / seconds);
  }
  hw_emulation_stopping.store(true);
  hw.join();
  hw_emulation_stopping.store(false);
  EXPECT_GE(best, 49.0) << "the best window of 2 s";
}
