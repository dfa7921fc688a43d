// The lathe's checks of CYCLE START (CNC thread): the gearbox must stand in
// one gear and no gear step may run.
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "interpreter/block_executor.h"
#include "lathe/control/machine_control.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t check_gear_for_spindle() {
  if (executing_block_flags.load() & (0x10 | 0x20)) return -1;
  int16_t command = controller_mailbox.command;
  if (controller_mailbox.pending.load() && (command == 6 || command == 7 || command == 8)) {
    show_message(get_message_text(MESSAGE_GEAR_IN_USE), 0);
    return -1;
  }
  if ((get_gear_switch_a_hw() != 0) != (get_gear_switch_b_hw() != 0)) return 0;
  post_alarm(ALARM_GEAR_FAULT);
  return -1;
}
