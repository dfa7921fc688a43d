// Stand-in for the controller boards' axis load tables until the controller
// side reports them.
#include "executive/controller_registers.h"

// PENDING: filled by the controller side from the load tables of both boards.
std::atomic<int32_t> axis_load_readings[12];
