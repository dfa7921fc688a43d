// Language loading while the control runs: the boot-up language screen that
// loads language files from a file device when no language can be
// registered, and the language file services it shares. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Runs the boot-up language screen; it ends by restarting the control and
// never returns to its caller.
void run_language_boot_screen();

// --- language file services shared with the file-device listings ---
// The number formed by the digits at the end of text (blanks skipped); -1 at any other character.
int32_t parse_size_field(const char* text);
// 1 when the two characters are a language code of the table (with show set
// the language name is printed), else 0.
int16_t find_language_code(char first, char second, int16_t show);
// 1 when characters 1 to 4 of the entry name are this software's version
// ("1601" MILL, "0901" LATHE), else 0 (with show set "VERSION ERROR").
int16_t check_language_version(const char* entry, int16_t show);
