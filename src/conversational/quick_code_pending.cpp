// Stand-ins for the quick-code engine until its screens are built.
#include "conversational/quick_code.h"

// PENDING: the quick-code engine's pass (template choice, fields, output).
void run_quick_code(int16_t) {}
// PENDING: KUNDO while the engine is past its first state and not in state 8.
int16_t filter_quick_code_cancel(int16_t key) { return key; }
