// The lathe device test driver: plays the lathe's machine for the device
// tests on the test's own thread. Inputs of both banks are held through the
// emulation's held-input words (against its fixed pattern until released);
// the second board's inputs, the drive status words, the front-panel switch
// matrix, the axis and controller words and the results of the host's
// sensor hooks are set directly. Every output hook and output-image change
// is logged with the pass it came in. The stepper calls a device step
// routine with its start argument, then with its continue argument once per
// pass (the tick advancing by one), until it reports done; responders stand
// for the mechanism: an input that changes some passes after an output, an
// axis that reaches its commanded target. Linked into tests only.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_services.h"

struct lathe_device_driver {
  struct hook_call {
    int32_t pass;
    int16_t hook;  // OUTPUT_HOOK_* of hw_hooks.h
    int16_t output;
    int16_t on;
  };
  struct output_change {
    int32_t pass;
    int16_t output;
    int16_t on;
  };
  struct responder {
    int16_t output, on, input, value;
    int32_t after;
  };
  struct axis_responder {
    int16_t axis;
    int32_t after;
  };

  int32_t pass = 0;         // passes of the last run (the pass its result came in)
  int32_t total_passes = 0; // passes of every run
  int16_t result = 0;
  std::vector<hook_call> hook_calls;
  std::vector<output_change> output_changes;
  std::vector<responder> responders;
  std::vector<axis_responder> axis_responders;

  lathe_device_driver() {
    for (auto* w : {&input_word, &input_word_2, &output_word, &output_word_2, &spindle_drive_status_word,
                    &m2_input_word})
      w->store(0);
    for (int bank = 0; bank < 2; ++bank) {
      held_inputs_on[bank].store(0);
      held_inputs_off[bank].store(0);
    }
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_position(a, 0);
      axis_command_position[a].store(0);
      axis_state_words[a].store(0);
    }
    for (uint8_t& b : keypad_switch_matrix) b = 0xFF;
    aux_sensor_a_result_hw = 0;
    aux_sensor_b_result_hw = 0;
    controller_mailbox.busy.store(0);
    controller_mailbox.pending.store(0);
    active = this;
    output_hook_observer_hw = &observe_hook;
    for (int16_t o = 0; o < 64; ++o) image[o] = read_output(o);
  }
  ~lathe_device_driver() {
    output_hook_observer_hw = nullptr;
    active = nullptr;
    for (int bank = 0; bank < 2; ++bank) {
      held_inputs_on[bank].store(0);
      held_inputs_off[bank].store(0);
    }
    aux_sensor_a_result_hw = 0;
    aux_sensor_b_result_hw = 0;
    controller_mailbox.pending.store(0);
  }

  // --- inputs ---
  // Input n (1..32 the first bank, 33..64 the second) held at value.
  void set_input(int16_t n, int16_t value) {
    hold_script_input(n, value);
    hold_emulated_inputs();
  }
  void set_inputs(std::initializer_list<std::pair<int16_t, int16_t>> list) {
    for (const auto& [n, v] : list) set_input(n, v);
  }
  // Second-bank input n (1..32), as read_input_bank2 reads it.
  void set_input_bank2(int16_t n, int16_t value) { set_input(int16_t(32 + n), value); }
  // The second controller board's input n (1..32).
  static void set_board2_input(int16_t n, int16_t value) {
    const uint32_t mask = 1u << (31 - input_bit_map[n]);
    if (value) m2_input_word.fetch_or(mask);
    else m2_input_word.fetch_and(~mask);
  }
  static void set_spindle_drive_status(uint32_t word) { spindle_drive_status_word.store(word); }
  // Front-panel switch byte i of the 32-byte matrix (all ones at start-up).
  static void set_switch_matrix(int16_t i, uint8_t bits) { keypad_switch_matrix[i] = bits; }

  // --- axis and controller words ---
  static void set_axis_position(int16_t axis, int32_t counts) {
    for (auto& r : axis_position_regs[axis]) r.store(counts);
  }
  static void set_axis_state(int16_t axis, int16_t state) { axis_state_words[axis].store(state); }
  static void set_spindle_speed(int16_t rpm) { spindle_speed_word.store(uint16_t(rpm)); }
  static void set_spindle_encoder(int32_t counts) { spindle_encoder_position.store(counts); }
  static void set_controller_busy(int16_t busy) { controller_mailbox.busy.store(busy); }

  // --- host hooks ---
  static void set_aux_sensors(int16_t a, int16_t b) {
    aux_sensor_a_result_hw = a;
    aux_sensor_b_result_hw = b;
  }

  // --- responders ---
  void when(int16_t output, int16_t on, int16_t input, int16_t value, int32_t after = 1) {
    responders.push_back({output, on, input, value, after});
  }
  // The axis stands at its commanded position after passes once commanded.
  void axis_follows(int16_t axis, int32_t after = 1) { axis_responders.push_back({axis, after}); }

  // --- the stepper ---
  // Calls step(start) on the first pass and step(next) on each later one,
  // one call per pass, until it returns non-zero or limit passes have run.
  int16_t run(const std::function<int16_t(int32_t)>& step, int32_t start, int32_t next = -1, int32_t limit = 20000) {
    pass = 0;
    result = 0;
    while (pass < limit) {
      begin_pass();
      result = step(pass == 1 ? start : next);
      end_pass();
      if (result != 0) break;
    }
    return result;
  }
  // Runs passes of a routine that takes no argument (a tick routine).
  void tick(const std::function<void()>& routine, int32_t passes) {
    for (int32_t i = 0; i < passes; ++i) {
      begin_pass();
      routine();
      end_pass();
    }
  }

  // --- the log ---
  // The pass of the nth (0 first) switch of output o to on through a hook; -1 when none.
  int32_t hook_pass(int16_t o, int16_t on, int n = 0) const {
    for (const hook_call& c : hook_calls)
      if (c.output == o && c.on == on && n-- == 0) return c.pass;
    return -1;
  }
  int32_t changed_at(int16_t o, int16_t on, int n = 0) const {
    for (const output_change& c : output_changes)
      if (c.output == o && c.on == on && n-- == 0) return c.pass;
    return -1;
  }

 private:
  static inline lathe_device_driver* active = nullptr;
  int16_t image[64] = {};
  std::vector<std::pair<int32_t, std::pair<int16_t, int16_t>>> scheduled;  // total pass, (input, value)
  std::vector<std::pair<int32_t, int16_t>> axis_due;                       // total pass, axis

  static void observe_hook(int16_t hook, int16_t output, int16_t on) {
    if (active) active->hook_calls.push_back({active->pass, hook, output, on});
  }
  void begin_pass() {
    ++pass;
    ++total_passes;
    tick_count.fetch_add(1);
    for (const auto& [due, change] : scheduled)
      if (due == total_passes) hold_script_input(change.first, change.second);
    for (const auto& [due, axis] : axis_due)
      if (due == total_passes) set_axis_position(axis, axis_command_position[axis].load());
    hold_emulated_inputs();
  }
  void end_pass() {
    for (int16_t o = 0; o < 64; ++o) {
      const int16_t now = read_output(o);
      if (now == image[o]) continue;
      image[o] = now;
      output_changes.push_back({pass, o, now});
      for (const responder& r : responders)
        if (r.output == o && r.on == now) scheduled.push_back({total_passes + r.after, {r.input, r.value}});
    }
    for (const axis_responder& r : axis_responders) {
      if (axis_command_position[r.axis].load() == axis_position_regs[r.axis][0].load()) continue;
      bool due = false;
      for (const auto& [at, axis] : axis_due) due = due || (axis == r.axis && at > total_passes);
      if (!due) axis_due.push_back({total_passes + r.after, r.axis});
    }
  }
};
