// Run-position tracking as the editor sees it: where the executing block
// comes from, so the program view and the editor know what is being run.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// Source of the executing block: bit 0 a 9000-series program that setting 74
// does not trace, bits 0xC0 the kind of program (0x40 a program in memory).
extern int16_t executing_source_flags;

// Puts this area's RAM words back to their values at program start.
void reset_run_position_words();
