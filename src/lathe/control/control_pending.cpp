// Placeholders of lathe machine control (subsystem 14) for what its later
// issues build. Each keeps the LATHE running as it does on the common code
// until then.
#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/execution_reset.h"
#include "executive/devices/door_supervision.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/supervision.h"
#include "offsets/offset_tables.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "executive/switch_bits.h"
#include "executive/timed_monitors.h"
#include "interpreter/block_executor.h"
#include "lathe/control/command_blocks.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_control.h"
#include "toolchanger/tool_changer.h"

int16_t dispatch_lathe_global_keys(int16_t key) {
  // PENDING: the lathe front-panel keys' global pre-dispatch (the issue "Lathe front-panel keys, machine-function
  // keys, jog handle, handwheel axes and taper jog"). Until then the common global keys take the key.
  return handle_global_keys(key);
}

void handle_lathe_machine_keys() {
  // PENDING: the lathe machine-function keys (the issue "Lathe front-panel keys, machine-function keys, jog handle,
  // handwheel axes and taper jog"). Until then the common machine keys act on current_key.
  handle_machine_keys();
}

int16_t run_lathe_supervision(int16_t elapsed) {
  // PENDING: the lathe supervision tick (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Until then the common supervision scan watches E-STOP, drives and overheats.
  return run_supervision_scan(elapsed);
}

void supervise_door_lock() {
  // PENDING: the lathe door lock (the issue "Lathe supervision tick, spindle, coolant and I/O helpers, axis-channel
  // mapping"). Until then the common door supervision of the SAFETY CIRCUIT machines runs.
  supervise_door();
}

void monitor_transmission_oil(int16_t elapsed) {
  // PENDING: the lathe transmission-oil monitor (the issue "Lathe supervision tick, spindle, coolant and I/O
  // helpers, axis-channel mapping"). Until then the common spindle fan and transmission-oil monitor runs.
  run_spindle_fan_and_trans_oil(elapsed);
}

void run_sub_spindle_fan(int16_t) {
  // PENDING: the secondary spindle's fan (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Nothing yet: the emulated lathe has no secondary spindle.
}

void monitor_tool_load(int16_t elapsed) {
  // PENDING: the lathe tool-load monitor (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Until then the common spindle-load monitor runs.
  supervise_spindle_load(elapsed);
}

int16_t service_aux_axis_link(int16_t elapsed) {
  // PENDING: the lathe auxiliary-axis link (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Until then the common link protocol steps.
  return run_aux_axis_link(elapsed);
}

void switch_main_spindle_off() {
  // PENDING: the lathe main-spindle stop (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Until then the spindle's direction outputs go off and its direction is 0.
  clear_spindle_orient_state();
  if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
}

void stop_secondary_spindle() {
  // PENDING: the secondary spindle's stop (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Until then its direction relays go off.
  write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

void stop_live_tooling() {
  // PENDING: the live tooling's stop (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Nothing yet: nothing starts the live tooling.
}

void send_aux_handle_move(int16_t) {
  // PENDING: the handle's move of an auxiliary axis (the issue "Lathe front-panel keys, machine-function keys, jog
  // handle, handwheel axes and taper jog"). Nothing yet: on the emulated machine the handle moves no axis.
}

void update_axis_fault_state(int16_t, int16_t) {
  // PENDING: the axis's controller-fault flag and fault state (the issue "Lathe supervision tick, spindle, coolant
  // and I/O helpers, axis-channel mapping"). Nothing yet: nothing runs the state pass, and the common supervision
  // scan posts the drive-fault alarms.
}

void leave_manual_axis_mode() {
  // PENDING: the handwheel's manual axis mode ends (the issue "Lathe front-panel keys, machine-function keys, jog
  // handle, ..."). Nothing yet: no manual axis mode is entered.
}

int16_t read_typed_tool_number() {
  // PENDING: the T-word reading of the lathe keys with its "TNN " prompt (the issue "Lathe front-panel keys,
  // machine-function keys, jog handle, ..."). Until then "Tn" or "Tnn" (1..50) is read and anything else refused with
  // "INVALID NUMBER".
  if (input_line_length <= 0) return 0;
  int16_t n = 0, digits = 0;
  if (input_line[0] == 'T' || input_line[0] == 't')
    for (int16_t i = 1; i < input_line_length && digits < 3; ++i, ++digits) {
      if (input_line[i] < '0' || input_line[i] > '9') {
        digits = 3;
        break;
      }
      n = int16_t(n * 10 + (input_line[i] - '0'));
    }
  if (digits < 1 || digits > 2 || n < 1 || n > tool_offset_count) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    return -1;
  }
  clear_input_line();
  return n;
}

void update_jog_handle_scale(int16_t, int16_t) {
  // PENDING: the lathe jog handle's step per axis (the issue "Lathe front-panel keys, machine-function keys, jog
  // handle, ..."). Nothing yet: the handle keeps its step.
}

void power_up_servos() {
  // PENDING: the lathe's servo power-up (the issue "Lathe front-panel keys, machine-function keys, jog handle,
  // ..."). Until then the common servo-on: command positions from the controller, and the periodic service
  // completes it.
  start_servo_on();
}

void reset_motor_words() {
  // PENDING: the motor words of the lathe's axis and motor mapping (the issue "Lathe supervision tick, spindle,
  // coolant and I/O helpers, axis-channel mapping"). Nothing yet: no motor word is kept.
}

void set_power_fault_latch(int16_t) {
  // PENDING: the power-fault latch (the issue "Lathe supervision tick, spindle, coolant and I/O helpers,
  // axis-channel mapping"). Nothing yet: no power fault is latched on the emulated machine.
}
