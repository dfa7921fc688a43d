// Storage of the pending fault alarm until the alarm area is built.
#include "executive/fault_alarm.h"

// PENDING: belongs with the alarm list; post_pending_fault_alarm posts it on
// every periodic-service pass and clears it.
std::atomic<int16_t> pending_fault_alarm;
