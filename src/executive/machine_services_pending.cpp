// Stand-ins for the machine-function words and services until they are built.
#include "executive/machine_services.h"


// PENDING: the tool-changer steps set it while they run.
int16_t tool_changer_step;
// PENDING: the jog and manual-motion functions set its high byte.
int16_t manual_motion_flags;
// PENDING: the controller side reports each axis's motion state.
std::atomic<int16_t> axis_state_words[10];
// PENDING: the controller side raises and clears it with its second command channel.
std::atomic<int16_t> controller_mailbox_pending_2;
int16_t controller_flags;
// PENDING: the controller side reports the executing block's identity.
int32_t controller_reported_position = -1;
int16_t controller_reported_program = -1;
int16_t controller_reported_source;
int16_t controller_override_state;

void reset_machine_service_words() {
  tool_changer_step = 0;
  manual_motion_flags = 0;
  for (auto& w : axis_state_words) w.store(0);
  controller_mailbox_pending_2.store(0);
  controller_flags = 0;
  controller_reported_position = -1;
  controller_reported_program = -1;
  controller_reported_source = 0;
  controller_override_state = 0;
}
