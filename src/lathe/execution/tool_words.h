// The lathe's T word: the tool and its offsets selected by the interpreter,
// with the turret index it asks for. CNC thread.
#pragma once
#include <cstdint>

// --- placeholders (execution_pending.cpp) ---
// The lathe T-word handler: offsets of the tool and its turret index (a tool of 0 only cancels the offsets).
void apply_t_word(int16_t tool);
