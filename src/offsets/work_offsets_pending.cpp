// Stand-ins for the work offsets kept in RAM until the offsets area is built.
#include "offsets/work_offsets.h"

// PENDING: the G92 row held in RAM beside the battery-backed rows.
int32_t* get_g92_offset_row() { return nullptr; }
// PENDING: copy the work offset rows into their mirror rows and the G92 row into its copy.
void sync_work_offset_mirrors() {}
