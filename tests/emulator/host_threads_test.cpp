#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// The tick on the real clock over 10 s: never faster than 50 a second, and
// slower only by the ticks a late thread drops (a busy machine makes it
// wake late; ticks missed by more than a period are not made up).
TEST(HostTick, FiftyTicksASecondOnTheRealClock) {
  hw_emulation_stopping.store(false);
  std::thread hw(run_hardware_emulation);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int32_t start = tick_count.load();
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  int32_t ticks = tick_count.load() - start;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  hw_emulation_stopping.store(true);
  hw.join();
  hw_emulation_stopping.store(false);
  double rate = ticks / seconds;
  EXPECT_LE(rate, 50.5) << ticks << " ticks in " << seconds << " s";
  EXPECT_GE(rate, 42.0) << ticks << " ticks in " << seconds << " s";
}
