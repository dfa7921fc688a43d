// Deterministic main-loop passes for unit tests: runs passes of the control
// main loop on the test's own thread, with a tick the test sets and keys the
// test queues, without starting any thread, on fresh control RAM.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "emulator/host.h"
#include "emulator/hw_emulation.h"
#include "emulator/keys.h"
#include "executive/control_ram.h"
#include "executive/main_loop.h"

struct pass_harness {
  pass_harness() {
    reset_control_ram();
    clear_key_queue();
    tick_count.store(0);
    host_stopping.store(false);
    // The inputs and drive status words the emulated board holds: a pass that
    // saw a drive fault or an overheat would stop the program and wait on
    // the tick.
    init_hardware_emulation();
    hold_emulated_inputs();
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
