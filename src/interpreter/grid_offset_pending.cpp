// Stand-in for the grid offset command until the zero-return services are built.
#include "interpreter/machine_queries.h"

// PENDING: measure each named axis's distance from its home switch to the
// encoder's grid mark and store it as the axis's GRID OFFSET parameter.
void apply_grid_offset_command(const char*) {}
