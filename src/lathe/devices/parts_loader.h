// The parts loader of the lathe: what other areas call of it. CNC thread.
#pragma once
#include <cstdint>

// The parts loader's macro variables #3200-#3213 as float: the value of a
// number, 0 outside the range; the store of one (from_transfer 1 for a
// received variable file), non-zero when stored.
// Placeholders until the parts loader's variable cells land (the issue "Parts loader: codes G159-G161 and
// M164, variables #3200-#3213, door interlock, background sequence, loader axes, gripper rotator and the loader
// page"): the values are kept in RAM cells of their own (device_variables_pending.cpp).
float get_parts_loader_variable(int32_t number);
int16_t set_parts_loader_variable(int32_t number, float value, int16_t from_transfer);
// Placeholder until its issue lands: the parts loader's G codes (the issue "Parts loader: codes G159-G161 and M164, ..."),
// dispatch_services_pending.cpp: G159's preparation and the run of code 159, 160 or 161.
void prepare_parts_loader_g159();
int16_t run_parts_loader_gcode(int16_t code);
