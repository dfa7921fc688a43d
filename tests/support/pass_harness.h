// Deterministic main-loop passes for unit tests: runs passes of the control
// main loop on the test's own thread, with a tick the test sets and keys the
// test queues, without starting any thread, on fresh control RAM.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "emulator/host.h"
#include "emulator/keys.h"
#include "executive/control_ram.h"
#include "executive/controller_mailbox.h"
#include "executive/main_loop.h"

struct pass_harness {
  pass_harness() {
    reset_control_ram();
    clear_key_queue();
    tick_count.store(0);
    host_stopping.store(false);
    // The drives report healthy, as the emulated board holds them; a pass
    // that saw a drive fault would stop the program and wait on the tick.
    for (auto& w : controller_status_words) w.fetch_or(int16_t(0x8000));
  }
  // Queues control key codes as the keypad would (untranslated).
  void keys(std::initializer_list<int16_t> codes) {
    for (int16_t c : codes) post_key(c, 0);
  }
  // Runs n passes; the tick advances by ticks_per_pass before each.
  void run(int n, int32_t ticks_per_pass = 0) {
    for (int i = 0; i < n; ++i) {
      tick_count.fetch_add(ticks_per_pass);
      run_main_loop_pass();
    }
  }
};
