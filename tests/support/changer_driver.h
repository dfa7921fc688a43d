// The changer test driver: runs the controller side of command 180 (the
// device step sequences and the changers' command executors) the way a
// controller that drives them would, once per 20 ms pass, on the test's own
// thread and on fresh control RAM (the pass harness). Inputs are held through
// the emulation's held-input words, so an injected input holds against the
// emulation's fixed pattern until it is released; responders stand for the
// mechanism (when an output turns on or off, an input changes some passes
// later); the stepper notes the pass at which each output changes.
// Linked into tests only; the program never drives the sequences.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "emulator/hw_emulation.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "pass_harness.h"
#include "toolchanger/tool_changer.h"

struct changer_driver : pass_harness {
  // "When output `output` turns on (on = 1) or off (0), input `input`
  // becomes `value` `after` passes later": the sequence sees it on the call
  // of that pass. An input above 64 stands for an output the mechanism
  // answers with (output input - 100, for the tests of outputs the control
  // reads back).
  struct responder {
    int16_t output;
    int16_t on;
    int16_t input;
    int16_t value;
    int32_t after;
  };
  struct change {
    int32_t pass;
    int16_t on;
  };

  // Parameters the sequences read; the driver starts each of them at 0.
  static constexpr int16_t sequence_parameters[] = {57, 62, 63, 64, 66, 67, 68, 70, 71, 73, 74, 75, 77, 78, 79, 80,
                                                    129, 130, 149, 179, 209, 223, 278, 295, 315, 619, 702, 709, 710,
                                                    736, 761};

  std::vector<responder> responders;
  std::vector<std::pair<int32_t, std::pair<int16_t, int16_t>>> scheduled;  // total pass, (input, value)
  std::map<int16_t, std::vector<change>> output_changes;                   // output -> its changes
  int32_t pass = 0;            // passes run by the last run (the pass the result came in)
  int32_t total_passes = 0;    // passes of every run: responders' changes carry over from one run to the next
  int16_t result = 0;          // result of the last call
  int16_t (*entry)(int16_t) = dispatch_tc_device_command;

  // Starts from a machine at rest: the sequence parameters 0, 20 tools, the
  // spindle stopped (input 19 off, input 20, at speed while 0, on).
  changer_driver() {
    // The board's words start clean: a bit an earlier test left set would
    // otherwise stay (the emulation's pattern only adds its own bits).
    for (auto* w : {&input_word, &input_word_2, &output_word, &output_word_2, &spindle_drive_status_word,
                    &spindle_drive_command_word})
      w->store(0);
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_position(a, 0);
      axis_command_position[a].store(0);
      axis_command_word[a].store(0);
    }
    init_hardware_emulation();
    hold_emulated_inputs();
    for (size_t i = 0; i < std::size(sequence_parameters); ++i) {
      saved[i] = get_parameter(parameter_slot(sequence_parameters[i]));
      set_parameter_by_number(sequence_parameters[i], 0);
    }
    saved_tools = par<PAR_NUMBER_OF_TOOLS>();
    set_param(PAR_NUMBER_OF_TOOLS, 20);
    set_input(19, 0);
    set_input(20, 1);
    pending_fault_alarm.store(0);
    controller_mailbox.pending.store(0);
  }
  // The parameters go back to what the test binary had before.
  ~changer_driver() {
    for (size_t i = 0; i < std::size(sequence_parameters); ++i) set_parameter_by_number(sequence_parameters[i], saved[i]);
    set_param(PAR_NUMBER_OF_TOOLS, saved_tools);
    for (int bank = 0; bank < 2; ++bank) {
      held_inputs_on[bank].store(0);
      held_inputs_off[bank].store(0);
    }
    controller_mailbox.pending.store(0);
  }

  // --- inputs and parameters ---
  void set_param(int16_t number, int32_t value) { set_parameter_by_number(number, value); }
  // Holds input n (1..64) at value until it is held again or released.
  void set_input(int16_t n, int16_t value) {
    hold_script_input(n, value);
    hold_emulated_inputs();
  }
  void set_inputs(std::initializer_list<std::pair<int16_t, int16_t>> list) {
    for (const auto& [n, v] : list) set_input(n, v);
  }
  // Lets the emulation's own pattern decide input n again.
  void release_input(int16_t n) {
    const int bank = n > 32 ? 1 : 0;
    const uint32_t mask = 1u << (31 - input_bit_map[n - 32 * bank]);
    held_inputs_on[bank].fetch_and(~mask);
    held_inputs_off[bank].fetch_and(~mask);
  }
  // An output as the controller holds it (the control reads it back).
  static void set_output(int16_t n, int16_t on) { set_output_image_bit(n, on); }

  // --- controller words ---
  static void set_axis_position(int16_t axis, int32_t counts) {
    for (auto& r : axis_position_regs[axis]) r.store(counts);
  }
  static void set_axis_target(int16_t axis, int32_t counts) { axis_command_position[axis].store(counts); }
  static void set_axis_command_word(int16_t axis, int16_t word) { axis_command_word[axis].store(word); }
  static void set_axis_zeroed(int16_t axis, int16_t zeroed) { axis_zeroed[axis].store(zeroed); }
  static void set_fault_code(int16_t alarm) { pending_fault_alarm.store(alarm); }
  static void set_orient_ready(uint8_t ready) { spindle_orient_ready = ready; }
  static void set_z_home_switch(int32_t word) { z_home_switch_word = word; }
  static void set_pendant_switches(uint8_t bits) { tc_pendant_switches = bits; }

  // --- responders ---
  void when(int16_t output, int16_t on, int16_t input, int16_t value, int32_t after = 1) {
    responders.push_back({output, on, input, value, after});
  }

  // --- the stepper ---
  // Posts command 180 (pending) and calls the entry once per pass, with code
  // on the first pass and -1 after, while the command is pending, until the
  // result is non-zero or limit passes have run. The controller then
  // completes the command. Returns the last result (0 when the limit ended it).
  int16_t run(int32_t code, int32_t limit = 20000) {
    output_changes.clear();
    pass = 0;
    result = 0;
    int16_t before[96];
    for (int16_t o = 0; o < 96; ++o) before[o] = read_output(o);
    if (controller_mailbox.pending.load() == 0) controller_mailbox.pending.store(1);
    while (pass < limit && controller_mailbox.pending.load() != 0) {
      ++pass;
      ++total_passes;
      tick_count.fetch_add(1);
      for (const auto& [due, change] : scheduled)
        if (due == total_passes) hold_or_set(change.first, change.second);
      hold_emulated_inputs();
      result = entry(pass == 1 ? int16_t(code) : int16_t(-1));
      for (int16_t o = 0; o < 96; ++o) {
        const int16_t now = read_output(o);
        if (now == before[o]) continue;
        before[o] = now;
        output_changes[o].push_back({pass, now});
        for (const responder& r : responders)
          if (r.output == o && r.on == now) scheduled.push_back({total_passes + r.after, {r.input, r.value}});
      }
      if (result != 0) {
        controller_mailbox.pending.store(0);
        break;
      }
    }
    return result;
  }

  // The pass of the nth change (0 first) of output o to on; -1 when none.
  int32_t changed_at(int16_t o, int16_t on, int n = 0) const {
    auto it = output_changes.find(o);
    if (it == output_changes.end()) return -1;
    for (const change& c : it->second)
      if (c.on == on && n-- == 0) return c.pass;
    return -1;
  }
  bool output_touched(int16_t o) const { return output_changes.count(o) != 0; }
  bool any_output_touched() const { return !output_changes.empty(); }

 private:
  int32_t saved[std::size(sequence_parameters)] = {};
  int32_t saved_tools = 0;
  void hold_or_set(int16_t input, int16_t value) {
    if (input > 64)
      set_output_image_bit(int16_t(input - 100), value);
    else
      hold_script_input(input, value);
  }
};
