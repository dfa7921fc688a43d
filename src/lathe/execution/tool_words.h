// The lathe's T word: the tool and its offsets selected by the interpreter,
// with the turret index it asks for. CNC thread.
#pragma once
#include <cstdint>

// The lathe T-word handler when the address words reach the T word (its
// offsets were queued by the block's offset block): nothing for the YASNAC
// G50 tool shift; else the turret check (alarm block 328), the turret index
// for a tool above 0, then an M00 with setting 42 (body in
// src/lathe/interpreter/offsets_lathe.cpp).
void apply_t_word(int16_t tool);
