// The walk of program memory that the device manager's display and the
// program-memory check share. CNC thread.
#pragma once
#include <cstdint>

// Walks program memory from offset 0 program by program until the sum of
// their lengths reaches memory_used_end or program_memory_size, or a length is
// -1 or 2 (that program still counted and its length added); *count gets the
// programs walked. 0 when the walk ended exactly at memory_used_end, else the
// negated offset reached. LATHE: a negative length is the result at once
// and a walk past the program memory area gives the negated offset. In both, a
// length of 0 ends the walk with a negative result (-1 at offset 0).
int32_t walk_program_memory(int16_t* count);
