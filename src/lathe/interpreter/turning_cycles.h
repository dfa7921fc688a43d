// The lathe's profile turning cycles G70 to G73 as the read-ahead reaches
// them: op 2 continues a cycle after its profile blocks or at the next block
// of a running cycle. CNC thread.
#pragma once
#include <cstdint>

// The cycles G70 (finishing), G71 and G72 (stock removal) and G73 (pattern repeating) are placeholders until
// their issues land: the stand-ins in turning_cycles_pending.cpp end a cycle where it stands (profile_pass_code back to 0) and continue nothing.
// Each returns 1 when it moved the program position itself, else 0.
int16_t run_g70_cycle(int16_t op);
int16_t run_g71_cycle(int16_t op);
int16_t run_g72_cycle(int16_t op);
int16_t run_g73_cycle(int16_t op);
