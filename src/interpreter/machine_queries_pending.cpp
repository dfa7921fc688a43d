// Stand-in for the programs kept in the flash image until their table is built.
#include "interpreter/machine_queries.h"

// PENDING: the offset of the flash table's program as the program store reads it.
int32_t flash_program_offset(int16_t) { return -1; }
