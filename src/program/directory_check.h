// The directory integrity check: before the program operations act, the
// directory check word must match the numbers and offsets, and the lengths of
// the listed programs must add up to memory_used_end. A failure is confirmed
// after a pause of one second and then repaired by rebuilding the directory
// from the program headers found in memory. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t directory_checked;  // -1 after a check ran; cleared to ask for the next one

// Runs both checks unless directory_checked is set; sets it afterwards.
void check_program_directory();
// At start, before anything draws or reads a program: the check and its
// repair; a directory they leave unsound is replaced by an empty memory
// (alarm 214), so no reader is sent outside program memory.
void check_program_directory_at_start();
// Mode 1 after a check-word failure (alarm 205), mode 2 after a length
// failure (alarm 212): walks the memory and rebuilds when it can.
void repair_program_directory(int16_t mode);
// Builds the directory anew from the first count programs in memory.
void rebuild_program_directory(int16_t count);
// The 24-bit number of the header item at offset + 2 when it is 'O', else -1.
int32_t read_header_number(int32_t offset);

// Puts this area's RAM words back to their values at program start.
void reset_directory_check_words();
