// Stand-ins for the travel limits until they are built.
#include "executive/travel_limits.h"

// PENDING: check every axis against its shifted limits and stop it.
void run_travel_limit_step() {}
// PENDING: rebuild the limit tables in counts and convert them into axis units.
void rebuild_travel_limit_tables() {}
