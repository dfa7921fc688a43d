// The software updater as the file-device client and the power-up use it:
// its error counters and the resume of an interrupted update after the
// restart. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t updater_active;  // non-zero while the software updater loads (files are overwritten without asking)

void count_update_write_error();  // one more failed write of the update in progress
void count_update_read_error();   // one more failed read of the update in progress
// Continues an interrupted update after the restart (power-up, right after
// the board detection).
void resume_after_update();

// Waits for the key that names the source device: on boards of version 10
// and above (or type 4) F, H, U or Z, N choose the destination device of the
// transfer record, RESET runs reset_control; the key, KRESET, or 0 for a
// refused key. service non-zero runs the periodic service between tries.
int16_t wait_source_device_key(int16_t service);

struct window_rec;

// --- shared by the updater and the AUTOSV save and reload ---
extern int16_t update_write_errors;  // failed writes in updater mode (1..100, then 1 again)
extern int16_t update_read_errors;   // failed reads in updater mode
extern window_rec updater_window;    // "SOFTWARE UPDATE", 632 x 476 at 0, 0
// Waits at most 5000 ticks for a key (the online monitor between tries, the
// periodic service running): its low byte, 0 after the time-out.
int16_t wait_key_timeout();
// The STEP 3 OF 3 screen ("Please Cycle Power"); the control stays there.
[[noreturn]] void show_update_complete();

// --- the AUTOSV data set on the source device ---
// Saves offsets, macros, settings, parameters, tool management, pallets,
// alarm history and all programs as base + extension in the device's root.
void save_autosave_files(const char* base);
// Reads the set back after the restart that follows a load, clears the
// active image's load state and ends on the STEP 3 OF 3 screen.
[[noreturn]] void reload_autosave_files();
// The reload of reload_autosave_files up to the STEP 3 OF 3 screen: the
// files read back and the active image's load state cleared.
void reload_autosave_set();

// Puts this area's RAM words back to their values at program start.
void reset_software_update_words();
