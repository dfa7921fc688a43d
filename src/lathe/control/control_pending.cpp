// Placeholders of lathe machine control (subsystem 14) for what its later
// issues build. Each keeps the LATHE running as it does on the common code
// until then.
#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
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
  // handwheel axes and taper jog"). Until then the coolant keys are the lathe's and the common machine keys act on
  // the others.
  if (current_key == KCOOL) {
    coolant_key();
    return;
  }
  if (current_key == KCLNTALT) {
    coolant_alt_key();
    return;
  }
  handle_machine_keys();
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

int16_t taper_jog_key_code() {
  // PENDING: the taper jog's key code (the issue "Lathe front-panel keys, machine-function keys, jog handle, ...").
  // Until then no taper key is known: the jog lines name no chamfer.
  return 0;
}

int16_t xz_handle_mode_active() {
  // PENDING: the handle's XZ mode (the same issue). Until then the handle drives one axis.
  return 0;
}

int16_t* restricted_zone_flag_word() {
  // PENDING: the jog's restricted-zone flag (the same issue). Until then the jog keeps none: no message to show.
  return nullptr;
}
