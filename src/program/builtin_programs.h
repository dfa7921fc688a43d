// Built-in programs: G-code texts built into the program (the engraving
// program O09876 and any other program of resources/programs/). A first start
// and the memory clear that sets factory values store every one that is
// missing into program memory, where it is an ordinary program. The
// engraving program is also kept, in the stored format, in its slot of the
// language area (flash image), so that a G47 finds it when the operator has
// removed it from memory. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- queries ---
// The language area's copy of the engraving program, made readable by the
// program store: copied to the top of program memory's free space (which no
// program uses: it lies above memory_used_end); its offset, or -1 when the
// slot holds no stored program or the free space is too small.
int32_t builtin_engraving_offset();
// True while the copy at offset is still whole: program memory has not grown
// into it and its bytes equal the slot's.
bool builtin_engraving_copy_intact(int32_t offset);
// The text of built-in program index (0 the engraving program in the MILL,
// the quick code's template program in the LATHE) and its size;
// null past the last one.
const char* builtin_program_text(int16_t index, uint32_t* size);

// --- commands ---
// Turns the engraving slot of the language area into the stored form of the
// built-in engraving text; -1 (slot left without a program) when a line is
// refused or the slot is too small, else 0.
int16_t prepare_engraving_slot();
// Stores every built-in program whose number is not in program memory;
// returns how many were stored, or -1 when one did not fit or was refused
// (that program is left out and memory stays sound).
int16_t load_builtin_programs();
// Stores one program text ("O" line, then blocks; '%' lines skipped) at the
// end of program memory unless its number is already there: 1 stored,
// 0 present already, -1 refused.
int16_t store_builtin_program(const char* text, uint32_t size);
