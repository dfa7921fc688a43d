// The hardware-emulation thread. It stands in for the motion-controller
// board, the input boards and the hardware timer: it keeps tick_count, holds
// the emulated input pattern, answers the controller mailbox with emulated
// timing and steps the block executor while the mailbox is idle. It also
// restarts the CNC thread after a restart request.
#include "emulator/hw_emulation.h"

#include "emulator/host.h"
#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "executive/controller_registers.h"
#include "executive/machine_conditions.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"

int32_t emulated_command_state;
uint64_t emulated_command_deadline;
uint64_t next_tick_deadline;
static int32_t emulation_pass_count;
// Counts wake-ups from the control; the emulation sleeps on it at rest.
static std::atomic<uint32_t> hardware_wake_word;

void wake_hardware_emulation() { platform::wake_word(&hardware_wake_word); }
std::atomic<uint32_t> held_inputs_on[2];
std::atomic<uint32_t> held_inputs_off[2];

// Bit of input n (1..32) in its input word, through the board's map.
static uint32_t input_mask(int16_t n) { return 1u << (31 - input_bit_map[n]); }

// Sets the pattern's bits of the first word and the held inputs. A bit held
// at 0 is left out of the pattern, so a reader never sees it set for a moment.
static void apply_held_inputs(uint32_t pattern) {
  std::atomic<uint32_t>* words[2] = {&input_word, &input_word_2};
  for (int bank = 0; bank < 2; ++bank) {
    uint32_t on = held_inputs_on[bank].load(std::memory_order_acquire);
    uint32_t off = held_inputs_off[bank].load(std::memory_order_acquire);
    uint32_t set = ((bank == 0 ? pattern : 0) | on) & ~off;
    if (set) words[bank]->fetch_or(set);
    if (off) words[bank]->fetch_and(~off);
  }
}

bool hold_script_input(int16_t n, int16_t on) {
  if (n < 1 || n > 64) return false;
  int bank = n > 32 ? 1 : 0;
  uint32_t mask = input_mask(int16_t(n - 32 * bank));
  if (on) {
    held_inputs_off[bank].fetch_and(~mask);
    held_inputs_on[bank].fetch_or(mask);
  } else {
    held_inputs_on[bank].fetch_and(~mask);
    held_inputs_off[bank].fetch_or(mask);
  }
  apply_held_inputs(0);  // in force before the script's next line
  return true;
}

void init_hardware_emulation() {
  warm_up_warning_flag.store(1);
  input_word.fetch_or(input_bit_tool_in_position);
  for (auto& w : controller_status_words) w.fetch_or(int16_t(0x8000));
  input_word.fetch_or(input_bit_tool_changer_out);
  input_word.fetch_and(~input_bit_tool_changer_in);
  for (int bank = 0; bank < 2; ++bank) {
    held_inputs_on[bank].store(0);
    held_inputs_off[bank].store(0);
  }
  emulated_command_state = 0;
  emulation_pass_count = 0;
  next_tick_deadline = 0;
}

// The tick keeps its 20 ms phase: a tick that comes late by less than one
// period does not push the following ones back, so the rate stays at 50 a
// second on a clock read at millisecond resolution. Ticks missed by more
// than a period are not made up.
static void step_tick(uint64_t now) {
  if (now < next_tick_deadline) return;
  tick_count.fetch_add(1, std::memory_order_release);
  next_tick_deadline = (now - next_tick_deadline < 20) ? next_tick_deadline + 20 : now + 20;
}

void hold_emulated_inputs() {
  controller_status_words[7].store(0);
  apply_held_inputs(input_bit_14 | input_bit_draw_bar_closed | input_bit_25 | input_bit_mcode_finish);
  // A healthy bus until the start-up has chosen its simulated reading; from
  // then on that reading is held, so the low-voltage check sees what the
  // start-up set (a fixed pattern would undo it on the next pass).
  uint32_t bus = simulated_bus_register.load(std::memory_order_acquire);
  analog_registers[ANALOG_DC_BUS].store(bus ? bus : 0x98a9c6dd);
  keypad_switch_word.store(0x400);
  int16_t closed = 0;
  door_state.compare_exchange_strong(closed, -1);
}

// Commands that move axes: jog and home (0), the moves of the block executor.
static bool is_move_command(int16_t code) {
  return code == 0 || code == 1 || code == 2 || code == 85 || code == 86 || code == 218;
}

// A healthy machine follows its command: each axis of the command stands at
// its end point (a homed axis at 0) when the command completes, measured and
// commanded alike.
static void follow_move(const controller_mailbox_rec& mb) {
  for (int axis = 0; axis < 10; ++axis) {
    const int16_t kind = mb.axis_kind[axis];
    if (kind == 0 || (axis == 5 && kind != 6)) continue;
    const int32_t at = kind == 6 ? 0 : mb.axis_value[axis];
    axis_position_regs[axis][0].store(at, std::memory_order_relaxed);
    axis_position_regs[axis][1].store(at, std::memory_order_relaxed);
    axis_position_regs[axis][2].store(at, std::memory_order_relaxed);
    axis_command_position[axis].store(at, std::memory_order_relaxed);
  }
}

// Carries out the command the control posted, with its emulated timing. A
// command is taken, started and (when it has no deadline) finished in the
// pass that sees it; the mailbox is freed in the next pass.
static void step_mailbox(uint64_t now) {
  controller_mailbox_rec& mb = controller_mailbox;
  if (mb.pending.load(std::memory_order_acquire) == 0) emulated_command_state = 0;
  if (emulated_command_state == 3) {  // complete: free the mailbox
    mb.pending.store(0, std::memory_order_release);
    emulated_command_state = 0;
    return;
  }
  if (emulated_command_state == 0) {  // idle: take a posted command, else step the motion queue
    if (mb.pending.load(std::memory_order_acquire) == 0) {
      retire_word_block();
      word_done_marker.store(-2);
      step_block_executor();
      return;
    }
    emulated_command_state = 1;
  }
  if (emulated_command_state == 1) {  // take the command
    switch (mb.command) {
      case controller_tool_change:
        emulated_command_deadline = now + 2000;
        emulated_command_state = 2;
        break;
      case controller_output_on:
      case controller_output_off: {
        uint32_t argument = uint32_t(mb.param[2]);
        uint32_t output = (argument >> 24) & 0x1F;
        uint32_t state = (argument >> 16) & 0xFF;
        if (state)
          output_word.fetch_or(1u << output);
        else
          output_word.fetch_and(~(1u << output));
        emulated_command_state = 3;
        break;
      }
      case controller_dwell:
        emulated_command_deadline = now + uint32_t(mb.param[2]);
        emulated_command_state = 2;
        break;
      default:
        if (is_move_command(mb.command)) follow_move(mb);
        emulated_command_state = 3;
        break;
    }
  }
  if (emulated_command_state == 2) {  // wait for the deadline; others wait for the control
    bool timed = mb.command == controller_tool_change || mb.command == controller_dwell;
    if (timed && now >= emulated_command_deadline) {
      if (mb.command == controller_tool_change) tool_in_spindle.store(mb.tool);
      emulated_command_state = 3;
    }
  }
}

// After the CNC thread ended itself: tell the operator, then start a new one.
static void watch_restart() {
  if (!cnc_thread_ended.load(std::memory_order_acquire)) return;
  cnc_thread_ended.store(0);
  restart_requested.store(0);
  platform::message_box("CNC Application has restarted", "Restart", platform::box_icon::information);
  start_cnc_thread();
}

void hardware_emulation_pass(uint64_t now) {
  step_tick(now);
  hold_emulated_inputs();
  step_mailbox(now);
  watch_restart();
  for (int axis = 0; axis < 5; ++axis) axis_zeroed[axis].store(-1);
}

bool hardware_emulation_at_rest() {
  return emulated_command_state == 0 && controller_mailbox.pending.load(std::memory_order_acquire) == 0 &&
         motion_queue_count.load(std::memory_order_acquire) == 0;
}

void run_hardware_emulation() {
  platform::thread_enter_clock();
  init_hardware_emulation();
  // Runs until the very end: the CNC thread may wait on ticks while it stops.
  while (!hw_emulation_stopping.load(std::memory_order_acquire)) {
    uint32_t seen = hardware_wake_word.load(std::memory_order_acquire);
    uint64_t now = platform::now_ms();
    hardware_emulation_pass(now);
    // At rest on the real clock nothing changes before the next tick unless
    // the control posts work, and that wakes the thread: it sleeps until then
    // instead of looking every millisecond.
    if (!platform::clock_is_virtual() && hardware_emulation_at_rest() && next_tick_deadline > now) {
      platform::sleep_until_woken(&hardware_wake_word, seen, uint32_t(next_tick_deadline - now));
      emulation_pass_count = 0;
      continue;
    }
    // Sleeps once every 12 passes and spins in between.
    if (emulation_pass_count > 10) {
      emulation_pass_count = 0;
      platform::sleep_ms(1);
    } else {
      ++emulation_pass_count;
    }
  }
  platform::thread_leave_clock();
}
