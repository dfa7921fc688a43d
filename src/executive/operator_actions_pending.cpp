// Stand-ins for the operator key actions until their area is built.
#include "executive/operator_actions.h"

// PENDING: the door and safety checks with SAFETY CIRCUIT, else not busy.
int16_t check_manual_action_allowed() { return -1; }
