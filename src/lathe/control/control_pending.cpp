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
#include "lathe/control/spindle_io.h"
#include "executive/timed_monitors.h"
#include "interpreter/block_executor.h"
#include "lathe/control/command_blocks.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_control.h"
#include "toolchanger/tool_changer.h"

void update_axis_fault_state(int16_t, int16_t) {
  // PENDING: the axis's controller-fault flag and fault state (the issue "Lathe supervision tick, spindle, coolant
  // and I/O helpers, axis-channel mapping"). Nothing yet: nothing runs the state pass, and the common supervision
  // scan posts the drive-fault alarms.
}

int16_t xz_handle_mode_active() {
  // PENDING: the handle's XZ mode (the same issue). Until then the handle drives one axis.
  return 0;
}

int16_t* restricted_zone_flag_word() {
  // PENDING: the jog's restricted-zone flag (the same issue). Until then the jog keeps none: no message to show.
  return nullptr;
}

int32_t compute_synced_spindle_accel() {
  // PENDING: the main spindle's acceleration tied to the feed in force (the issue "Lathe supervision tick, spindle,
  // coolant and I/O helpers, axis-channel mapping"). 0 until then: the rigid tap takes SPINDLE ACC/DECEL.
  return 0;
}
