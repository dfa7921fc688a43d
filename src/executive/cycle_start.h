// Cycle start and its conditions: what CYCLE START does (refuse, resume a
// single-block stop or a hold, start a new program cycle, or only release a
// handle axis selection), the checks only a real start needs (spindle, tool
// changer, through-spindle coolant, indexer, cold machine) and the SINGLE
// BLOCK switch it settles. Runs on the CNC thread; reads the battery-backed
// power-off date.
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr int32_t CONTROLLER_INDEXER_IN_POSITION = 0x400000;  // bit of controller_indexer_status

// --- state ---
extern int16_t single_block_switch;  // -1 SINGLE BLOCK on, 1 just switched off, 0 off
extern int16_t cold_by_calendar;     // 1 once the days since the last power-off reached COLD SPINDLE DAYS
extern int16_t cold_by_temperature;  // 1 once the cabinet was below COLD SPINDLE TEMP.
// The controller's indexer status word; bit 0x400000 the indexer stands in position.
extern std::atomic<int32_t> controller_indexer_status;

// CYCLE START: refuses (message or alarm) or resumes a stop or hold, or starts
// a new program cycle; 0 in all cases.
int16_t start_cycle();
// --- the steps both configurations' CYCLE STARTs share ---
int16_t refuse_cycle_start(int16_t message);  // shows the message; 0
bool cycle_start_mode();                      // MEM, MDI, DNC, or EDIT on the GRAPHICS page
bool spindle_turns_uncommanded();             // the spindle turns while no spindle output is on
// Once a start's checks passed: SINGLE BLOCK just switched off; one more
// block from a single-block stop; the resume from a hold with blocks still
// queued or from a program stop; or a new run from the program pointer. False
// when the start ends here (the spindle turns on its own: alarm; the machine
// is busy with something else: message).
bool resume_or_start_run();
// The checks of a real start: -1 when the start must not happen, else 0.
int16_t check_cycle_start_conditions();
// Days from the power-off date (day 1-31, month 1-12, two-digit year) to
// today's date (the same fields); two-digit years wrap from 99 to 0.
int32_t days_since_power_off(int16_t off_day, int16_t off_month, int16_t off_year, int16_t day, int16_t month,
                             int16_t year);

// Puts this area's RAM words back to their values at program start.
void reset_cycle_start_words();
