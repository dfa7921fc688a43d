// Waits for a condition another thread must bring about: polls it until it
// holds or a generous wall-clock bound has passed. A test waits for what it
// checks this way, never for a fixed time or a fixed number of passes, so
// that it also passes on a heavily loaded machine.
//
//   ASSERT_TRUE(wait_until([&] { return fake.taken_count() == 1; }));
#pragma once

#include <chrono>
#include <thread>

inline constexpr std::chrono::milliseconds wait_bound{10000};

// True once done() holds; false when the bound passed first.
template <typename F>
bool wait_until(F done, std::chrono::milliseconds bound = wait_bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
