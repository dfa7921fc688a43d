// The engines of the LATHE's turning cycles, called by the non-modal
// dispatcher once per read-ahead pass while the cycle runs (operation 0
// advances one step; the read-ahead calls G70-G73 with op 2 to continue a
// cycle after its profile blocks or at the next block of a running cycle).
// Each returns 0 or an alarm number and keeps multistep_code_state itself
// (10 when the cycle is done). CNC thread.
#pragma once
#include <cstdint>

// --- placeholders (dispatch_pending.cpp) ---
// Placeholder until its issue lands: the G70 finishing cycle (issue "G70 finishing cycle and G73 pattern-repeating cycle").
int16_t run_g70_cycle(int16_t op);
// Placeholder until its issue lands: the G71 stock-removal cycle (issue "G71 and G72 stock-removal cycles").
int16_t run_g71_cycle(int16_t op);
// Placeholder until its issue lands: the G72 stock-removal cycle (issue "G71 and G72 stock-removal cycles").
int16_t run_g72_cycle(int16_t op);
// Placeholder until its issue lands: the G73 pattern-repeating cycle (issue "G70 finishing cycle and G73 pattern-repeating cycle").
int16_t run_g73_cycle(int16_t op);
// Placeholder until its issue lands: the G74 and G75 peck grooving and drilling cycles (their issue).
int16_t run_g74_g75_cycle(int16_t code);
// Placeholder until its issue lands: the G76 multi-pass threading cycle (the threading issue).
int16_t run_g76_cycle();
// Placeholder until its issue lands: the G77 flatting cycle (its issue).
int16_t run_g77_cycle();
