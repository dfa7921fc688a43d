// Advances tick_count in the background while it lives, as the
// hardware-emulation thread does, so that the control's waits for a tick
// (power-up pauses, the directory check's one-second pause) end in a test.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/tick_count.h"

struct ticker {
  std::atomic<bool> run{true};
  std::thread thread{[this] {
    while (run.load()) {
      tick_count.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }};
  ~ticker() {
    run.store(false);
    thread.join();
  }
};
