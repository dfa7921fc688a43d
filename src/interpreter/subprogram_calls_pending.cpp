// Stand-ins for the subprogram and macro calls until they are built.
#include "interpreter/subprogram_calls.h"

#include "executive/alarm_numbers.h"
#include "interpreter/mcode_dispatch.h"

// PENDING: find the program (memory or device file), check the nesting depth, push the return and queue marker 98.
void call_subprogram(int32_t) {}
// PENDING: return from the subprogram (marker 99) or, with P, jump to that sequence number.
void m99_return_or_jump() {}
// PENDING: call O9010-O9019 for the G code of parameters 91-100 as a G-code macro.
int16_t call_gcode_macro(int16_t) { return 0; }
// PENDING: call O9000-O9009 for the M code of parameters 81-90 with the caller's locals.
int16_t call_mcode_macro(int16_t) { return 0; }
// PENDING: M97 P calls the labelled block of the same program (and steps an engraving's characters).
void queue_local_call() {}
