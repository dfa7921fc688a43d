// Advances tick_count in the background while it lives, as the
// hardware-emulation thread does, so that the control's waits for a tick
// (power-up pauses, the directory check's one-second pause) end in a test.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/tick_count.h"

template <int tick_microseconds>
struct basic_ticker {
  std::atomic<bool> run{true};
  std::thread thread{[this] {
    while (run.load()) {
      tick_count.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(tick_microseconds));
    }
  }};
  ~basic_ticker() {
    run.store(false);
    thread.join();
  }
};

using ticker = basic_ticker<200>;
// Ticks at 2 ms, so that waits counted in ticks leave the file server thread
// (which idles 5 ms between looks) time to answer even on a loaded machine.
using slow_ticker = basic_ticker<2000>;
