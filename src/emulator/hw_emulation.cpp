// The hardware-emulation thread. It stands in for the motion-controller
// board, the input boards and the hardware timer: it keeps tick_count, holds
// the emulated input pattern, answers the controller mailbox with emulated
// timing and steps the block executor while the mailbox is idle. It also
// restarts the CNC thread after a restart request.
#include "emulator/hw_emulation.h"

#include "emulator/board_devices.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include <cstring>
#include <string_view>
#include <utility>

#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/cycle_start.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "toolchanger/tool_changer.h"
#include "executive/fault_alarm.h"
#ifndef ZELK_MILL
#include "emulator/tick_count.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/bar_feeder.h"
#endif

std::atomic<int32_t> emulated_command_state;
uint64_t emulated_command_deadline;
uint64_t next_tick_deadline;
static int32_t emulation_pass_count;
// Bumped after every change of the injected faults (inject_board_fault,
// clear_board_faults) and of the board setup (load_emulated_board_setup),
// their only writers: the emulation works out its view of them again.
static std::atomic<uint32_t> board_faults_generation{1};
static std::atomic<uint32_t> board_setup_generation{1};
// Counts wake-ups from the control; the emulation sleeps on it at rest.
static std::atomic<uint32_t> hardware_wake_word;

void wake_hardware_emulation() { platform::wake_word(&hardware_wake_word); }
std::atomic<uint32_t> held_inputs_on[2];
std::atomic<uint32_t> held_inputs_off[2];
std::atomic<uint8_t> emulated_axis_status_bytes[config_axis_count];
emulated_board_setup_rec emulated_board_setup;
emulated_board_faults_rec emulated_board_faults;
// Motion state of each axis while a move command of the mailbox runs.
static int16_t board_motion_state[10];
static bool tool_change_handed_over;  // the running tool command (4) went to the CNC thread
static int32_t emulated_spindle_speed;      // rpm of the last spindle speed command (LATHE)
static uint32_t emulated_spindle_outputs;   // bit 0 forward (65), bit 1 reverse (66) on (LATHE)

// Calls f(0) .. f(n - 1), written out: the words each pass stores are
// atomics, whose loops the compiler keeps as loops.
template <size_t n, typename F>
static inline void for_each_index(F f) {
  [&]<size_t... i>(std::index_sequence<i...>) { (f(i), ...); }(std::make_index_sequence<n>{});
}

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
  clear_board_faults();
  if constexpr (is_mill) {  // the lathe's board sets neither
    warm_up_warning_flag.store(1);
    input_word.fetch_or(input_bit_tool_in_position);
  }
  for (auto& w : controller_status_words) w.fetch_or(int16_t(0x8000));
  input_word.fetch_or(input_bit_tool_changer_out);
  input_word.fetch_and(~input_bit_tool_changer_in);
  for (int bank = 0; bank < 2; ++bank) {
    held_inputs_on[bank].store(0);
    held_inputs_off[bank].store(0);
  }
  for (auto& b : emulated_axis_status_bytes) b.store(0);
  emulated_command_state = 0;
  reset_board_devices();
  pallet_device_state.store(BOARD_DEVICE_IDLE, std::memory_order_release);
  emulated_spindle_speed = 0;
  emulated_spindle_outputs = 0;
#ifndef ZELK_MILL
  reset_spindle_tap_emulation();
#endif
  emulation_pass_count = 0;
  next_tick_deadline = 0;
  for (auto& m : board_motion_state) m = 0;
}

// The tick keeps its 20 ms phase: a tick that comes late by less than one
// period does not push the following ones back, so the rate stays at 50 a
// second on a clock read at millisecond resolution. Ticks missed by more
// than a period are not made up.
static bool step_tick(uint64_t now) {
  if (now < next_tick_deadline) return false;
  tick_count.fetch_add(1, std::memory_order_release);
  wake_cnc_thread();
  next_tick_deadline = (now - next_tick_deadline < 20) ? next_tick_deadline + 20 : now + 20;
  return true;
}

// D20: the mill's tool changer reads as standing at home for its type. The
// carousel changers (and every other type) have the shuttle out of the
// spindle's way (input 1 off, input 2 on) and the pocket mark (input 5); the
// side-mount changers have the pocket up (input 1 on, input 2 off), no
// carousel fault (input 5 off) and the arm at origin (input 44). An input a
// script holds keeps its held level.
// The chain changer (type 7) has its arm at a level mark (input 1 on), its
// shuttle out of the spindle's way (input 2 off), the shuttle at stand-by and
// at its mark (inputs 45, 43), the arm in (input 33 off, 34 on) at the CW
// level (input 36), neither at the chain nor at the spindle (44, 46 off).
static constexpr uint32_t bank2_bit(int16_t n) { return 1u << (31 - input_bit_map[n - 32]); }
static constexpr uint32_t chain_home_on = bank2_bit(34) | bank2_bit(36) | bank2_bit(43) | bank2_bit(45);
static constexpr uint32_t chain_home_off = bank2_bit(33) | bank2_bit(35) | bank2_bit(44) | bank2_bit(46);
// The cage changer (type 10) has its staging shuttle home (input 46 off) and
// its cage door closed (input 37 off).
static constexpr uint32_t cage_home_off = bank2_bit(37) | bank2_bit(46);
// The hydraulic changer (type 8) has its magazine locked at pocket one's
// mark (notch pin in, tool one, mark: inputs 33, 35, 36 read 0), no tool
// release (34) and the cage closed (45), and its arm home: swung to the
// magazine (44), slide right (46), arm in (37) at the CW end (40); the other
// arm switches (38 out, 39 CCW, 41 middle, 42 left, 43 spindle) read 1.
static constexpr uint32_t hyd_home_on = bank2_bit(38) | bank2_bit(39) | bank2_bit(41) | bank2_bit(42) | bank2_bit(43);
static constexpr uint32_t hyd_home_off = bank2_bit(33) | bank2_bit(34) | bank2_bit(35) | bank2_bit(36) |
                                         bank2_bit(37) | bank2_bit(40) | bank2_bit(44) | bank2_bit(45) | bank2_bit(46);
static std::atomic_ref<int32_t> shared_parameter(int16_t slot) {
  return std::atomic_ref<int32_t>(bbu_ref<int32_t>(bbu::parameters + uint32_t(slot) * 4));
}

void store_shared_parameter(int16_t slot, int32_t value) {
  if (slot < 0 || uint32_t(slot) >= bbu::parameter_count) return;
  shared_parameter(slot).store(value, std::memory_order_relaxed);
}

// The changer type as the emulation thread reads it: the CNC thread's copy,
// taken whenever the parameters are applied (a key script's store of
// parameter 710, a parameter page, a machine model's factory values written
// over the whole parameter table).
static int16_t emulation_changer_type() {
  return emulated_board_setup.changer_type.load(std::memory_order_relaxed);
}

static void hold_changer_home_inputs() {
#ifndef ZELK_MILL
  hold_turret_clamped_inputs();
#endif
  if constexpr (!is_mill) return;
  // A changer type just written takes its home inputs at once, before the
  // CNC thread's next tick drops the old type's mechanism.
  const int16_t mechanism_type = board_changer_type.load(std::memory_order_acquire);
  if (mechanism_type != 0 && mechanism_type == emulation_changer_type()) {
    // D26: the changer's mechanism reports where its parts stand.
    for (int bank = 0; bank < 2; ++bank) {
      std::atomic<uint32_t>& word = bank == 0 ? input_word : input_word_2;
      const uint32_t held_on = held_inputs_on[bank].load(std::memory_order_acquire);
      const uint32_t held_off = held_inputs_off[bank].load(std::memory_order_acquire);
      if (const uint32_t set = board_inputs_on[bank].load(std::memory_order_relaxed) & ~held_off) word.fetch_or(set);
      if (const uint32_t clear = board_inputs_off[bank].load(std::memory_order_relaxed) & ~held_on)
        word.fetch_and(~clear);
    }
    uint32_t on = 0, off = 0;
    if constexpr (is_mill) board_spindle_inputs(on, off);
    if (const uint32_t set = on & ~held_inputs_off[0].load(std::memory_order_acquire)) input_word.fetch_or(set);
    if (const uint32_t clear = off & ~held_inputs_on[0].load(std::memory_order_acquire)) input_word.fetch_and(~clear);
    return;
  }
  const int16_t type = emulation_changer_type();
  const bool side_mount = type == 5 || type == 6 || type == 10 || type == 7;
  const uint32_t held_on = held_inputs_on[0].load(std::memory_order_acquire);
  const uint32_t held_off = held_inputs_off[0].load(std::memory_order_acquire);
  const uint32_t home_on = side_mount ? input_bit_tool_changer_in : input_bit_tool_changer_out | input_bit_tool_in_position;
  const uint32_t home_off = side_mount ? input_bit_tool_changer_out | input_bit_tool_in_position : input_bit_tool_changer_in;
  if (const uint32_t set = home_on & ~held_off) input_word.fetch_or(set);
  if (const uint32_t clear = home_off & ~held_on) input_word.fetch_and(~clear);
  if (type == 7 || type == 8) {
    const uint32_t held_on_2 = held_inputs_on[1].load(std::memory_order_acquire);
    const uint32_t held_off_2 = held_inputs_off[1].load(std::memory_order_acquire);
    const uint32_t on_2 = type == 7 ? chain_home_on : hyd_home_on;
    const uint32_t off_2 = type == 7 ? chain_home_off : hyd_home_off;
    if (const uint32_t set = on_2 & ~held_off_2) input_word_2.fetch_or(set);
    if (const uint32_t clear = off_2 & ~held_on_2) input_word_2.fetch_and(~clear);
  } else if (side_mount && !(held_inputs_off[1].load(std::memory_order_acquire) & input_bit_arm_at_origin)) {
    input_word_2.fetch_or(input_bit_arm_at_origin);
  }
  if (type == 10) {
    if (const uint32_t clear = cage_home_off & ~held_inputs_on[1].load(std::memory_order_acquire))
      input_word_2.fetch_and(~clear);
  }
}

void hold_emulated_inputs() {
  hold_changer_home_inputs();
  apply_mechanism_inputs();  // D26: the pallet changer's or loader rotator's switches as they stand
  controller_status_words[7].store(0);
  // The lathe's chuck pedals (inputs 25 and 22) read 1 while released and
  // 0 while the PC presses them (Ctrl+P, Ctrl+T, the keypad's pedal boxes).
  constexpr uint32_t lathe_released_pedals = is_lathe ? 1u << (31 - input_bit_map[LINPUT_SUB_CHUCK_PEDAL]) : 0u;
  uint32_t pressed_pedals = 0;
  if constexpr (is_lathe) {
    const uint32_t pedal_bits[foot_pedal_count] = {input_bit_25, lathe_released_pedals};
    for (int16_t p = 0; p < foot_pedal_count; ++p)
      if (foot_pedal_pressed(p)) pressed_pedals |= pedal_bits[p];
    pressed_pedals &= ~held_inputs_on[0].load(std::memory_order_acquire);
  }
  // D26: the draw bar of a changer run here reads as its mechanism stands.
  const uint32_t mechanism_off = (board_inputs_off[0].load(std::memory_order_relaxed) &
                                  (board_changer_type.load(std::memory_order_acquire) != 0 ? ~0u : 0u)) |
                                 (mechanism_inputs_off[0].load(std::memory_order_relaxed) &
                                  (mechanism_inputs_live.load(std::memory_order_acquire) != 0 ? ~0u : 0u));
  apply_held_inputs((input_bit_14 | input_bit_draw_bar_closed | input_bit_25 | input_bit_mcode_finish |
                     lathe_released_pedals) & ~mechanism_off & ~pressed_pedals);
  if (pressed_pedals) input_word.fetch_and(~pressed_pedals);
  // A healthy bus until the start-up has chosen its simulated reading; from
  // then on that reading is held, so the low-voltage check sees what the
  // start-up set (a fixed pattern would undo it on the next pass).
  uint32_t bus = simulated_bus_register.load(std::memory_order_acquire);
  analog_registers[ANALOG_DC_BUS].store(bus ? bus : 0x98a9c6dd);
  // The memory lock unlocked and, unlike the bare 0x400 of the first boards,
  // the home switch released: a connected keypad would otherwise read it
  // pressed and start the home action by itself. A test presses it with
  // `inject home-switch 1`.
  const bool home_pressed = emulated_board_faults.home_switch_pressed.load(std::memory_order_relaxed) != 0;
  keypad_switch_word.store(KEYPAD_MEMORY_LOCK | (home_pressed ? 0 : KEYPAD_HOME_SWITCH_OFF));
  int16_t closed = 0;
  door_state.compare_exchange_strong(closed, -1);
}

// Commands that move axes: jog and home (0), the moves of the block executor.
static bool is_move_command(int16_t code) {
  return code == 0 || code == 1 || code == 2 || code == 85 || code == 86 || code == 218;
}

// A healthy machine follows its command: each axis of the command stands at
// its end point (a homed axis at 0) when the command completes, measured and
// commanded alike. On the lathe (D20) a completed home also leaves its axis
// zeroed, as the real board reports it; the MILL's zeroed flags are held by
// every pass instead.
static void follow_move(const controller_mailbox_rec& mb) {
  for (int axis = 0; axis < 10; ++axis) {
    const int16_t kind = mb.axis_kind[axis];
    if (kind == 0 || (axis == 5 && kind != 6)) continue;
    const int32_t at = kind == 6 ? 0 : mb.axis_value[axis];
    axis_position_regs[axis][0].store(at, std::memory_order_relaxed);
    axis_position_regs[axis][1].store(at, std::memory_order_relaxed);
    axis_position_regs[axis][2].store(at, std::memory_order_relaxed);
    axis_command_position[axis].store(at, std::memory_order_relaxed);
    if constexpr (is_lathe) {
      if (kind == 6 && mb.command == controller_jog_home) axis_zeroed[axis].store(-1);
    }
  }
}

// Motion state of an axis the move command drives: 'H' homing (6), 'J'
// jogging (1), 'R' rapid (2), 'C' circular (5), 'I' interpolating (3).
static int16_t move_state(int16_t command, int16_t kind) {
  if (command == controller_jog_home) return kind == 6 ? 6 : kind == 1 ? 1 : 2;
  if (command == 2 || command == 86) return 5;
  return 3;
}

// The board reports the block it executes and marks its axes moving until
// the command completes.
static void report_block(const controller_mailbox_rec& mb) {
  controller_reported_position.store(mb.memory_position, std::memory_order_relaxed);
  controller_reported_program.store(mb.program_index, std::memory_order_relaxed);
  controller_reported_source.store(mb.source_flags, std::memory_order_relaxed);
  for (int axis = 0; axis < 10; ++axis)
    if (mb.axis_kind[axis] != 0) board_motion_state[axis] = move_state(mb.command, mb.axis_kind[axis]);
}

// D20 (LATHE): the main spindle reports at speed (bits 0x6 of the spindle
// drive's status word, which the hand-off's spindle_at_speed reads) while a
// speed command with a non-zero speed is in force and one of its direction
// outputs 65 and 66 is on; it stops reporting when both go off or the speed
// is 0. No other input or status bit changes.
static bool drive_outputs() { return emulated_board_setup.digital_spindle_drive.load(std::memory_order_relaxed) != 0; }

int16_t board_output(int16_t n) { return read_output_image(n, drive_outputs()); }

static void follow_spindle(const controller_mailbox_rec& mb) {
  if (!is_lathe) return;
  if (mb.command == controller_spindle_speed) emulated_spindle_speed = int32_t(uint32_t(mb.param[2]) >> 16);
}

// The direction outputs are taken from the output image on every pass, so
// the drive follows them whether an output block or the control itself (the
// spindle restore at CYCLE START, a stop on an alarm) switched them. Outputs
// 65 and 66 sit at bits 1 and 2 of the spindle drive's command word with the
// digital drive, of the output word without it.
static void follow_spindle_outputs() {
  if (!is_lathe) return;
  const uint32_t image = (drive_outputs() ? spindle_drive_command_word : output_word).load(std::memory_order_relaxed);
  emulated_spindle_outputs = (image & 0x6) >> 1;
  if (emulated_spindle_speed != 0 && emulated_spindle_outputs != 0) spindle_drive_status_word.fetch_or(0x6);
  else spindle_drive_status_word.fetch_and(~uint32_t(0x6));
  // D20: the drive reports the speed in force, signed by its direction
  // (negative in reverse), and 0 with both direction outputs off.
  const int32_t sign = emulated_spindle_outputs == 1 ? 1 : emulated_spindle_outputs == 2 ? -1 : 0;
  spindle_speed_word.store(uint16_t(int16_t(sign * emulated_spindle_speed)), std::memory_order_relaxed);
}

#ifndef ZELK_MILL
// D20: command 95 runs the bar feeder's command executor once per tick, with
// the command first and -1 after, until it ends; a negative result is the
// controller's alarm. True when the command has ended.
static int32_t bar_command_tick;
static bool end_bar_feeder_command(int16_t result) {
  if (result == 0) return false;
  if (result < 0) pending_fault_alarm.store(int16_t(-result));
  return true;
}
static bool start_bar_feeder_command(int32_t command) {
  bar_command_tick = tick_count.load();
  if (end_bar_feeder_command(execute_bar_feeder_command(int16_t(command)))) return true;
  emulated_command_state = 2;
  return false;
}
static bool continue_bar_feeder_command() {
  const int32_t now = tick_count.load();
  if (now == bar_command_tick) return false;
  bar_command_tick = now;
  return end_bar_feeder_command(execute_bar_feeder_command(-1));
}
#endif

// Carries out the command the control posted, with its emulated timing. A
// command is taken, started and (when it has no deadline) finished in the
// pass that sees it; the mailbox is freed in the next pass.
static void step_mailbox(uint64_t now) {
  controller_mailbox_rec& mb = controller_mailbox;
  if (mb.pending.load(std::memory_order_acquire) == 0) emulated_command_state = 0;
  if (emulated_command_state == 0)
    for (auto& m : board_motion_state) m = 0;
  if (emulated_command_state == 3) {  // complete: free the mailbox
    for (auto& m : board_motion_state) m = 0;
    mb.pending.store(0, std::memory_order_release);
    emulated_command_state = 0;
    return;
  }
  if (emulated_command_state == 0) {  // idle: take a posted command, else step the motion queue
    if (mb.pending.load(std::memory_order_acquire) == 0) {
      run_block_executor_pass();
      return;
    }
    emulated_command_state = 1;
  }
  if (emulated_command_state == 1) {  // take the command
    follow_spindle(mb);
    switch (mb.command) {
      case controller_tool_change:
        // D26: a carousel changer's turn runs on the CNC thread, which
        // reports the tool; other changers take their 2 s here.
        tool_change_handed_over = is_mill && post_board_tool_change(mb.tool);
        emulated_command_deadline = now + 2000;
        emulated_command_state = 2;
        break;
      case controller_output_on:
      case controller_output_off: {
        uint32_t argument = uint32_t(mb.param[2]);
        uint32_t output = (argument >> 24) & 0x1F;
        uint32_t state = (argument >> 16) & 0xFF;
        // With the digital drive, outputs 64 and up are the drive's command
        // word, as the control's own image of them.
        std::atomic<uint32_t>& word = ((argument >> 24) >= 64 && drive_outputs()) ? spindle_drive_command_word : output_word;
        if (state)
          word.fetch_or(1u << output);
        else
          word.fetch_and(~(1u << output));
        emulated_command_state = 3;
        break;
      }
      case controller_dwell:
        emulated_command_deadline = now + uint32_t(mb.param[2]);
        emulated_command_state = 2;
        break;
      default:
        // D26: a changer command the CNC thread carries out with the
        // changer's own step machines; completed when they end it.
        // The spindle's own commands outside a tool change complete at once,
        // as moves do: a gear change on a healthy gearbox, which then stands
        // in the commanded gear (the zero return shifts through both gears,
        // a program's M41/M42 or speed range), and the spindle-running check
        // of a spindle start. Neither waits for its seconds of strokes,
        // settling and spin-up.
        if (is_mill && mb.command == controller_device_step &&
            (mb.param[6] == DEVICE_GEAR_HIGH || mb.param[6] == DEVICE_GEAR_LOW)) {
          board_gear_engaged.store(mb.param[6] == DEVICE_GEAR_LOW ? 1 : 0);
        } else if (is_mill && mb.command == controller_device_step && mb.param[6] == DEVICE_SPINDLE_CHECK) {
        } else if (is_mill && mb.command == controller_device_step && post_board_device_command(mb.param[6])) {
          emulated_command_state = 2;
          break;
        }
        // D26: a pallet step of the rotary or lift-frame changer, likewise.
        if (is_mill && mb.command == controller_pallet_step && post_pallet_device_step(mb.param[2])) {
          emulated_command_state = 2;
          break;
        }
        // The receiver changer's APC sequence step on table 1 (command 212) or 2 (213).
        if (is_mill && (mb.command == controller_apc_step_a || mb.command == controller_apc_step_b) &&
            post_pallet_device_step(mb.command - controller_apc_step_a + 1)) {
          emulated_command_state = 2;
          break;
        }
        if (is_move_command(mb.command)) {
          report_block(mb);
          follow_move(mb);
        }
#ifdef ZELK_MILL
        if (mb.command == controller_axis_offset) shift_arm_axis_count(mb.tool, mb.param[6]);
#endif
        // D20: the end of a side-mount change (command 180, code 1004 with
        // the tool) leaves the changed tool in the spindle, as the changer
        // that carried the change out reports.
        if (is_mill && mb.command == controller_device_step && mb.param[6] == SMTC_END && mb.tool >= 1 &&
            mb.tool <= 200)
          tool_in_spindle.store(mb.tool);
#ifndef ZELK_MILL
        if (mb.command == 49 || mb.command == 50) {
          // D26: a motor turret's waits and rotation take their time.
          if (const uint32_t ms = start_turret_command(mb.command, mb.param[6], mb.tool, now); ms > 0) {
            emulated_command_deadline = now + ms;
            emulated_command_state = 2;
            break;
          }
          complete_turret_command(mb.command, mb.param[6], mb.tool);
        }
        take_tap_command(mb.command, controller_block.t_value);
        // D20: a bar feeder command runs until the feeder's executor ends it.
        if (mb.command == CONTROLLER_BAR_FEEDER_COMMAND && !start_bar_feeder_command(mb.param[2])) break;
#endif
        emulated_command_state = 3;
        break;
    }
  }
#ifndef ZELK_MILL
  if (emulated_command_state == 2 && mb.command == CONTROLLER_BAR_FEEDER_COMMAND) {
    if (continue_bar_feeder_command()) emulated_command_state = 3;
    return;
  }
#endif
  if (emulated_command_state == 2 && mb.command == controller_device_step) {
    if (!board_device_command_done()) return;
    // The end of a side-mount change (1004 with the tool) reports the tool
    // the changer has put in the spindle.
    if (is_mill && mb.param[6] == SMTC_END && mb.tool >= 1 && mb.tool <= 200) tool_in_spindle.store(mb.tool);
    emulated_command_state = 3;
    return;
  }
  if (emulated_command_state == 2 && (mb.command == controller_pallet_step || mb.command == controller_apc_step_a ||
                                      mb.command == controller_apc_step_b)) {
    if (pallet_device_step_done()) emulated_command_state = 3;
    return;
  }
  if (emulated_command_state == 2 && mb.command == controller_tool_change && tool_change_handed_over) {
    if (board_tool_change_done()) emulated_command_state = 3;
    return;
  }
  if (emulated_command_state == 2) {  // wait for the deadline; others wait for the control
    const bool turret = is_lathe && (mb.command == 49 || mb.command == 50);
    bool timed = mb.command == controller_tool_change || mb.command == controller_dwell || turret;
    if (timed && now >= emulated_command_deadline) {
      if (mb.command == controller_tool_change) tool_in_spindle.store(mb.tool);
#ifndef ZELK_MILL
      if (turret) complete_turret_command(mb.command, mb.param[6], mb.tool);
#endif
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

// --- the board's words: a healthy machine, with the injected faults ---

void load_emulated_board_setup() {
  uint32_t inv = 0, overheat = 0;
  for (int16_t axis = 0; axis < 10; ++axis) {
    const int32_t sw = axis_switches(axis);
    if (sw & SW_INV_HOME_SW) inv |= 1u << axis;
    if (sw & SW_OVERHEAT_POLARITY) overheat |= 1u << axis;
  }
  emulated_board_setup.inv_home_switch.store(inv, std::memory_order_relaxed);
  emulated_board_setup.overheat_polarity.store(overheat, std::memory_order_relaxed);
  const int32_t spacing = par<PAR_A_INDEXER_INCREMENT>();
  const bool indexer = spacing > 1 && !(par<PAR_A_SWITCHES>() & SW_DISABLED);
  emulated_board_setup.indexer_spacing.store(indexer ? spacing : 0, std::memory_order_relaxed);
  emulated_board_setup.a_ratio.store(get_axis_parameter(KIND_RATIO, 3), std::memory_order_relaxed);
  emulated_board_setup.spindle_counts_per_rev.store(par<PAR_SPINDLE_STEPS_PER_REV>(), std::memory_order_relaxed);
  emulated_board_setup.digital_spindle_drive.store(digital_spindle_drive() ? 1 : 0, std::memory_order_relaxed);
  emulated_board_setup.spindle_otemp_nc.store((common_switch_3() & CS3_SPIN_MOTOR_OTEMP_NC) ? 1 : 0,
                                              std::memory_order_relaxed);
  emulated_board_setup.subspindle_otemp_nc.store((common_switch_3() & LCS3_SUBSP_TMP_NC) ? 1 : 0,
                                                 std::memory_order_relaxed);
  emulated_board_setup.changer_type.store(tool_changer_type(), std::memory_order_relaxed);
  board_setup_generation.fetch_add(1, std::memory_order_release);
}

namespace {

struct fault_name_rec {
  const char* name;
  int32_t index_limit;  // indexes 0 .. limit - 1; 0: no index
};
constexpr fault_name_rec fault_names[] = {
    {"axis-fault", 10}, {"limit-switch", 10}, {"axis-load", 12}, {"axis-state", 10},
    {"load-word", 0},   {"hold-to-run", 0},   {"indexer-fault", 0}, {"home-switch", 0},
    {"spindle-load", 0}, {"second-board", 0}, {"controller-alarm", 0},
};

}  // namespace

bool inject_board_fault(const char* name, int32_t index, int32_t value) {
  const fault_name_rec* found = nullptr;
  for (const auto& f : fault_names)
    if (std::strcmp(f.name, name) == 0) found = &f;
  if (!found) return false;
  if (found->index_limit > 0 ? (index < 0 || index >= found->index_limit) : index != -1) return false;
  if (std::strcmp(found->name, "controller-alarm") == 0) {
    // Once, as a failed controller command reports its alarm: the periodic
    // service posts it. Only alarm numbers the control has.
    if (value < 1 || value > 32767) return false;
    pending_fault_alarm.store(int16_t(value));
    return true;
  }
  emulated_board_faults_rec& b = emulated_board_faults;
  const std::string_view n = found->name;
  if (n == "axis-fault") b.axis_fault[index].store(int16_t(value));
  else if (n == "limit-switch") {
    if (value) b.limit_switches.fetch_or(1u << index);
    else b.limit_switches.fetch_and(~(1u << index));
  } else if (n == "axis-load") b.axis_load[index].store(value);
  else if (n == "axis-state") b.axis_state[index].store(int16_t(value));
  else if (n == "load-word") b.load_word.store(int16_t(value));
  else if (n == "hold-to-run") b.hold_to_run_released.store(value ? 1 : 0);
  else if (n == "indexer-fault") b.indexer_fault.store(value ? 1 : 0);
  else if (n == "spindle-load") {
    // 0..200 percent: the reading keeps within the drive's 24 bits.
    b.spindle_load.store(int16_t(value < 0 ? 0 : value > 200 ? 200 : value));
    if (value <= 0) {
      analog_registers[ANALOG_COOLANT_LEVEL].store(0);
      analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].store(0);
    }
  }
  else if (n == "second-board") second_board_present.store(value ? 1 : 0);  // the second motion board fitted
  else b.home_switch_pressed.store(value ? 1 : 0);
  board_faults_generation.fetch_add(1, std::memory_order_release);
  return true;  // published by the emulation's next pass

}

void clear_board_faults() {
  emulated_board_faults_rec& b = emulated_board_faults;
  for (auto& w : b.axis_fault) w.store(0);
  for (auto& w : b.axis_load) w.store(0);
  for (auto& w : b.axis_state) w.store(0);
  b.limit_switches.store(0);
  b.load_word.store(0);
  b.hold_to_run_released.store(0);
  b.indexer_fault.store(0);
  b.home_switch_pressed.store(0);
  b.spindle_load.store(0);
  board_faults_generation.fetch_add(1, std::memory_order_release);
}

namespace {

// The overheat and limit bits, the indexer's answer and whether any fault is
// injected, as far as they follow from the injected faults and the board
// setup: worked out again only when either changed (their generations) or
// the second board came or went. The words themselves are still written on
// every pass, as the board writes them, so a word the control wrote is put
// back at the next pass.
// The overheat and limit bits a published status word holds.
struct status_bits_rec {
  std::atomic<int16_t>* word;
  int16_t mask;  // the bits held
  int16_t want;  // their levels
};

enum class indexer_answer : uint8_t { never, always, by_position };

struct board_view_rec {
  uint32_t faults_generation = 0;  // 0: not worked out yet
  uint32_t setup_generation = 0;
  uint8_t board2 = 0;
  bool faults_injected = false;  // any axis fault, state, load, load word, hold-to-run or spindle load
  indexer_answer indexer = indexer_answer::always;
  int32_t indexer_spacing = 0;
  int32_t indexer_ratio = 0;
  int16_t status_count = 0;
  // Channels 0-4, the second board's eight channel words, and the LATHE's two
  // spindle motor switches.
  status_bits_rec status[15];
};
board_view_rec board_view;  // the emulation thread's

// The overheat and limit bits of one axis channel's word: the overheat
// signal at its healthy level unless a fault is injected, the limit switch
// untripped unless a trip is injected, each for the polarity the parameters
// give.
void add_channel(std::atomic<int16_t>& word, int16_t overheat_axis, int16_t limit_axis) {
  const uint32_t polarity = emulated_board_setup.overheat_polarity.load(std::memory_order_relaxed);
  const uint32_t inverted = emulated_board_setup.inv_home_switch.load(std::memory_order_relaxed);
  const uint32_t tripped = emulated_board_faults.limit_switches.load(std::memory_order_relaxed);
  status_bits_rec& r = board_view.status[board_view.status_count++];
  r = status_bits_rec{&word, 0, 0};
  const auto hold = [&r](int16_t bit, bool on) {
    r.mask = int16_t(r.mask | bit);
    if (on) r.want = int16_t(r.want | bit);
  };
  if (overheat_axis >= 0) {
    const bool fault_level = (polarity >> overheat_axis) & 1;
    const bool fault = emulated_board_faults.axis_fault[overheat_axis].load(std::memory_order_relaxed) != 0;
    hold(STATUS_OVERHEAT, fault ? fault_level : !fault_level);
  }
  if (limit_axis >= 0) {
    const bool untripped_level = (inverted >> limit_axis) & 1;
    hold(STATUS_LIMIT_SWITCH, ((tripped >> limit_axis) & 1) ? !untripped_level : untripped_level);
  }
}

// A spindle motor overheat switch's bit of word at its healthy level for
// its polarity (normally closed: 0).
[[maybe_unused]] void add_motor_switch(std::atomic<int16_t>& word, bool normally_closed) {
  status_bits_rec& r = board_view.status[board_view.status_count++];
  r = status_bits_rec{&word, STATUS_OVERHEAT, normally_closed ? int16_t(0) : STATUS_OVERHEAT};
}

void work_out_board_view(uint32_t faults_generation, uint32_t setup_generation, uint8_t board2) {
  board_view_rec& v = board_view;
  const emulated_board_faults_rec& b = emulated_board_faults;
  v.faults_generation = faults_generation;
  v.setup_generation = setup_generation;
  v.board2 = board2;
  bool injected = b.load_word.load(std::memory_order_relaxed) != 0 ||
                  b.hold_to_run_released.load(std::memory_order_relaxed) != 0 ||
                  b.spindle_load.load(std::memory_order_relaxed) > 0;
  for (int16_t axis = 0; axis < 10; ++axis)
    injected = injected || b.axis_fault[axis].load(std::memory_order_relaxed) != 0 ||
               b.axis_state[axis].load(std::memory_order_relaxed) != 0;
  for (int i = 0; i < 12; ++i) injected = injected || b.axis_load[i].load(std::memory_order_relaxed) != 0;
  v.faults_injected = injected;
  // First board: X, Y, Z, A on channels 0-3; channel 4 carries B's overheat
  // without the second board (T's with it) and T's limit switch.
  v.status_count = 0;
  for (int16_t channel = 0; channel < 4; ++channel) add_channel(controller_status_words[channel], channel, channel);
  add_channel(controller_status_words[4], board2 ? 9 : 4, 9);
  if constexpr (is_lathe) {
    // The lathe's spindle motor overheat switch (word 7) at its healthy level
    // for the polarity SPIN MOTOR OTEMP NC gives: the models without the bit
    // would otherwise read overheated at every start.
    add_motor_switch(controller_status_words[7],
                     emulated_board_setup.spindle_otemp_nc.load(std::memory_order_relaxed) != 0);
  }
  if (board2) {
    add_channel(axis_status_words[4], 4, -1);
    for (int16_t axis = 6; axis <= 8; ++axis) {
      add_channel(axis_status_words[axis], axis, -1);
      add_channel(board2_axis_input_words[axis - 6], -1, axis);
    }
    add_channel(board2_axis_input_words[3], -1, 4);
    if constexpr (is_lathe) {
      // The secondary spindle motor's overheat switch (second board, word 3)
      // at its healthy level for the polarity SUBSP TMP NC gives.
      add_motor_switch(board2_axis_input_words[3],
                       emulated_board_setup.subspindle_otemp_nc.load(std::memory_order_relaxed) != 0);
    }
  }
  // The indexer reports in position while A stands on an index: its
  // position, taken modulo the spacing, within 1 degree of an index.
  v.indexer_spacing = emulated_board_setup.indexer_spacing.load(std::memory_order_relaxed);
  v.indexer_ratio = emulated_board_setup.a_ratio.load(std::memory_order_relaxed);
  if (b.indexer_fault.load(std::memory_order_relaxed))
    v.indexer = indexer_answer::never;
  else if (v.indexer_spacing <= 1 || v.indexer_ratio == 0)
    v.indexer = indexer_answer::always;
  else
    v.indexer = indexer_answer::by_position;
}

bool indexer_in_position() {
  const board_view_rec& v = board_view;
  if (v.indexer != indexer_answer::by_position) return v.indexer == indexer_answer::always;
  const int64_t units = int64_t(axis_position_regs[3][0].load(std::memory_order_relaxed)) * 1000 / v.indexer_ratio;
  int64_t off = units % v.indexer_spacing;
  if (off < 0) off += v.indexer_spacing;
  return off <= 1000 || v.indexer_spacing - off <= 1000;
}

}  // namespace

void publish_board_words() {
  const uint32_t faults_generation = board_faults_generation.load(std::memory_order_acquire);
  const uint32_t setup_generation = board_setup_generation.load(std::memory_order_acquire);
  const uint8_t board2 = second_board_present.load(std::memory_order_relaxed) != 0 ? 1 : 0;
  board_view_rec& v = board_view;
  if (faults_generation != v.faults_generation || setup_generation != v.setup_generation || board2 != v.board2)
    work_out_board_view(faults_generation, setup_generation, board2);
  if (!v.faults_injected) {
    // The healthy machine: no fault, load or held state on any axis.
    for_each_index<10>([](size_t axis) {
      axis_fault_words[axis].store(0, std::memory_order_relaxed);
      axis_state_words[axis].store(board_motion_state[axis], std::memory_order_relaxed);
    });
    for_each_index<12>([](size_t i) { axis_load_readings[i].store(0, std::memory_order_relaxed); });
    controller_load_word.store(0, std::memory_order_relaxed);
    hold_to_run_input.store(0, std::memory_order_relaxed);
  } else {
    const emulated_board_faults_rec& b = emulated_board_faults;
    for (int16_t axis = 0; axis < 10; ++axis) {
      axis_fault_words[axis].store(b.axis_fault[axis].load(std::memory_order_relaxed), std::memory_order_relaxed);
      const int16_t held = b.axis_state[axis].load(std::memory_order_relaxed);
      axis_state_words[axis].store(held ? held : board_motion_state[axis], std::memory_order_relaxed);
    }
    for (int i = 0; i < 12; ++i)
      axis_load_readings[i].store(b.axis_load[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    controller_load_word.store(b.load_word.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // An injected spindle load is the drive's reading for that percent, on the
    // analog input and on the vector drive's load word alike.
    if (const int32_t pct = b.spindle_load.load(std::memory_order_relaxed); pct > 0) {
      const uint32_t reading = uint32_t(pct * 83558 - 41779 + 1) << 8;
      analog_registers[ANALOG_COOLANT_LEVEL].store(reading, std::memory_order_relaxed);
      analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].store(reading, std::memory_order_relaxed);
    }
    // Bit 0 clear: the operator holds the hold-to-run key while the program runs.
    hold_to_run_input.store(b.hold_to_run_released.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  // Each word's bits are looked at and set right where another writer moved
  // them: the same word as setting them every pass, without a locked write.
  for (int16_t i = 0; i < v.status_count; ++i) {
    const status_bits_rec& r = v.status[i];
    if ((r.word->load(std::memory_order_relaxed) & r.mask) == r.want) continue;
    if (r.want) r.word->fetch_or(r.want, std::memory_order_relaxed);
    if (const int16_t clear = int16_t(r.mask & ~r.want)) r.word->fetch_and(int16_t(~clear), std::memory_order_relaxed);
  }
  int32_t indexer = controller_indexer_status.load(std::memory_order_relaxed);
  indexer = indexer_in_position() ? (indexer | CONTROLLER_INDEXER_IN_POSITION) : (indexer & ~CONTROLLER_INDEXER_IN_POSITION);
  controller_indexer_status.store(indexer, std::memory_order_relaxed);
}

void hardware_emulation_pass(uint64_t now) {
  const bool ticked = step_tick(now);
  hold_emulated_inputs();
  step_mailbox(now);
#ifndef ZELK_MILL
  // Under G96 the controller keeps the surface speed: the drive's speed
  // follows the diameter at the tool as the moves change X.
  if (const int32_t rpm = track_constant_surface_speed(); rpm >= 0) emulated_spindle_speed = rpm;
#endif
  follow_spindle_outputs();
#ifndef ZELK_MILL
  watch_turret_rotation(now);
  step_spindle_tap_registers(emulated_spindle_speed, emulated_spindle_outputs, ticked);
#else
  (void)ticked;
#endif
  publish_board_words();
  watch_restart();
  if constexpr (is_mill) {
    // D20: with the second board its axes U, V, W and T are fitted and read
    // zeroed as well (T turns a type-4 changer's carousel).
    for_each_index<5>([](size_t axis) { axis_zeroed[axis].store(-1); });
    if (second_board_present.load(std::memory_order_relaxed) != 0)
      for_each_index<4>([](size_t i) { axis_zeroed[6 + i].store(-1); });
  } else {
    for_each_index<std::size(emulated_axis_status_bytes)>(
        [](size_t i) { emulated_axis_status_bytes[i].store(0xFF, std::memory_order_relaxed); });
  }
}

bool hardware_emulation_at_rest() {
  return emulated_command_state.load(std::memory_order_acquire) == 0 && controller_mailbox.pending.load(std::memory_order_acquire) == 0 &&
         motion_queue_count.load(std::memory_order_acquire) == 0;
}

// Passes between the emulation's 1 ms sleeps.
constexpr int emulation_passes_per_ms = is_mill ? 12 : 11;

// The emulation's beat on the virtual clock: the passes of one millisecond,
// then a millisecond's sleep, run where the clock moves. 0 (the thread takes
// its loop back) once the emulation stops.
static uint32_t emulation_clock_step() {
  for (int pass = 0; pass < emulation_passes_per_ms; ++pass) {
    if (hw_emulation_stopping.load(std::memory_order_acquire)) return 0;
    hardware_emulation_pass(platform::now_ms());
  }
  return 1;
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
    // Sleeps once every 12 passes (LATHE: 11) and spins in between. On the
    // virtual clock the passes of each later millisecond run where the
    // clock moves, until the emulation stops.
    if (emulation_pass_count >= emulation_passes_per_ms - 1) {
      emulation_pass_count = 0;
      if (!platform::run_steps_on_clock(emulation_clock_step, 1)) platform::sleep_ms(1);
    } else {
      ++emulation_pass_count;
    }
  }
  platform::thread_leave_clock();
}
