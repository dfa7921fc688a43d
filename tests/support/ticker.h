// Advances tick_count in the background while it lives, as the
// hardware-emulation thread does, so that the control's waits for a tick
// (power-up pauses, the directory check's one-second pause) end in a test.
//
// The control's waits for a peer thread are counted in ticks too (a file
// server's answer: 150 ticks). On a loaded machine the peer may not be
// scheduled within that many ticks of wall time, and the test would see a
// timeout the real board never gives. So a peer the control waits on
// registers in peer_owes_answer what makes it owe the control an answer (a
// command not yet taken, an answer half written); while that holds, the tick
// stands still, for at most peer_hold_bound of wall time, so that a peer that
// hangs still ends in the control's timeout. A test can also stop the clock
// outright (held), to look at a state a tick would move on from.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/tick_count.h"

inline std::atomic<bool (*)()> peer_owes_answer{nullptr};
inline constexpr std::chrono::milliseconds peer_hold_bound{5000};

// Holds every ticker still: a suite that steps the tick itself sets it for
// its tests, since a ticker an earlier suite started lives on to the end of
// the test program.
inline std::atomic<bool> every_ticker_held{false};

template <int tick_microseconds>
struct basic_ticker {
  std::atomic<bool> run{true};
  std::atomic<bool> held{false};  // the test holds the tick still
  std::thread thread{[this] {
    using clock = std::chrono::steady_clock;
    bool waiting = false;   // a peer owes an answer
    bool overdue = false;   // it owed one longer than the bound: tick on
    clock::time_point since;
    while (run.load()) {
      bool (*owes)() = peer_owes_answer.load();
      if (owes && owes()) {
        if (!waiting) since = clock::now();
        waiting = true;
        if (!overdue && clock::now() - since > peer_hold_bound) overdue = true;
      } else {
        waiting = overdue = false;
      }
      if (!held.load() && !every_ticker_held.load() && (!waiting || overdue)) tick_count.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(tick_microseconds));
    }
  }};
  ~basic_ticker() {
    run.store(false);
    thread.join();
  }
};

using ticker = basic_ticker<200>;
// Ticks at 2 ms: for suites whose waits are counted in many ticks.
using slow_ticker = basic_ticker<2000>;
// Ticks at the board's own 20 ms: for a peer program that keeps its own time
// (lrzsz's rx), so that the control's waits in ticks last what they last on
// the machine, as long as the peer's or longer (a late tick only lengthens them).
using real_time_ticker = basic_ticker<20000>;
