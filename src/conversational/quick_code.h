// The quick code: templates read from a program in memory and filled in on
// the conversational page's JXD tab. CNC thread.
#pragma once
#include <cstdint>

void run_quick_code(int16_t first);  // the engine's pass while the JXD tab's content runs
// CANCEL inside the engine: KUNDO while it is past its first state (and not
// in state 8), else the key unchanged.
int16_t filter_quick_code_cancel(int16_t key);
