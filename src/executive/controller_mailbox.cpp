// Posting side of the motion-controller mailbox (CNC thread).
#include "executive/controller_mailbox.h"

controller_mailbox_rec controller_mailbox;
std::atomic<int16_t> controller_status_words[8];
uint8_t operator_station_image[32];
int16_t restart_scan_flag;

void prepare_controller_command(int16_t code) {
  for (int axis = 0; axis < 10; ++axis) {
    controller_mailbox.axis_value[axis] = 0;
    if (axis != 5) controller_mailbox.axis_kind[axis] = 0;  // C keeps its kind
  }
  controller_mailbox.command = code;
}

void set_controller_mailbox_pending(int16_t flag) {
  controller_mailbox.pending.store(flag, std::memory_order_release);
}
