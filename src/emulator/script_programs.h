// Key-script tooling: `load-program FILE` stores the programs of a host text
// file in program memory through the control's program loader. The script
// thread hands the path over; the CNC thread loads it at its next pass
// boundary, reading the file through a line source of its own (not the
// device transfers), and makes the last program loaded the current one with
// the cursor at its start, as after a device read. A program of an existing
// number is replaced. Owns no battery-backed data.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

inline constexpr int script_program_path_size = 4096;

// The handover: the script thread fills the path, then stores
// SCRIPT_PROGRAM_REQUESTED (release); the CNC thread loads it and stores
// SCRIPT_PROGRAM_LOADED or SCRIPT_PROGRAM_FAILED after writing the reason.
inline constexpr int32_t SCRIPT_PROGRAM_IDLE = 0;
inline constexpr int32_t SCRIPT_PROGRAM_REQUESTED = 1;
inline constexpr int32_t SCRIPT_PROGRAM_LOADED = 2;
inline constexpr int32_t SCRIPT_PROGRAM_FAILED = 3;
extern std::atomic<int32_t> script_program_state;

// CNC thread, at each pass boundary: loads a requested file.
void load_script_program();
// Script thread: asks for the load and waits for it (moving the virtual
// clock on in small steps); false with the reason when it failed.
bool load_program_from_script(const char* path, std::string* error);
// CNC thread: loads the file now; 0, or -1 with the reason in error.
int16_t load_program_file(const char* path, std::string* error);
