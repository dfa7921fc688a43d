// Machine-state queries: whether the machine is busy or moving, whether the
// axes are zeroed, a program's directory index by number; and the rapid
// override, the override reset and the beep request that feed hold, RESET and
// program stops use. The answers come from the queue indices and the
// executor's state. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t beep_request;  // -1 a program stop asks for attention; -2, -3 the beep's last steps

// --- queries ---
// -1 while the machine is busy (a tool-changer step, a record taken since the
// last pass, a manually moving axis, committed records not yet sent,
// controller commands outstanding), else 0.
int16_t is_machine_busy();
// The same, except that committed records count only when the executor does
// not stand at a single-block stop.
int16_t is_machine_in_motion();
int16_t all_axes_zeroed();       // 1 when every axis in use is zeroed, else 0
int16_t require_axes_zeroed();   // 0 when all are zeroed; else "NO ZERO" with the first axis and -1
// The last tests of the busy checks: queued records not yet sent while the
// run goes on (at a single-block stop only with count_at_single_block_stop),
// or a controller command pending.
bool queued_work_pending(bool count_at_single_block_stop);
// The check of require_axes_zeroed over the ten axes, with each
// configuration's axis letters (one per axis): -1 after "NO ZERO" and the
// letter of the first axis in use and not zeroed, else 0.
int16_t report_unzeroed_axis(const char* letters);
// Directory index 1..count-1 of program number; O9000-O9999 skipped while
// setting 23 is on unless all is non-zero; -1 when not found.
int16_t find_program_by_number(int32_t number, int16_t all);
int16_t find_flash_program(int32_t number);  // index in the flash program table, or -1
// Program-memory offset at which entry index of the flash program table can be read, -1 when it cannot.
int32_t flash_program_offset(int16_t index);

// --- commands ---
void set_rapid_override(int16_t percent);  // the per-axis rapid rates x percent to the controller
void reset_overrides_and_smoothness();     // overrides 100 %, the handle rate off, smoothness re-applied
void service_beep_request();               // the keypad beeps while a program stop asks for it
void clear_cycle_running();                // the program cycle marked stopped
void clear_axes_zeroed();                  // every axis in use not zeroed

// Puts this area's RAM words back to their values at program start.
void reset_machine_query_words();
