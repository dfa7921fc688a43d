// The servo bar feeder's own words between its files: the variable numbers
// by their servo meaning and the switch test. CNC thread.
#pragma once
#include <cstdint>

#include "executive/discrete_io.h"
#include "executive/io_numbers.h"

inline constexpr int32_t BAR_VAR_PART_LENGTH = 3100;   // PART LENGTH + CUTOFF
inline constexpr int32_t BAR_VAR_INITIAL_PUSH = 3101;  // INITIAL PUSH LENGTH
inline constexpr int32_t BAR_VAR_MIN_CLAMP = 3102;     // MIN CLAMPING LENGTH
inline constexpr int32_t BAR_VAR_MAX_PARTS = 3103;     // the count of pieces the job is to make
inline constexpr int32_t BAR_VAR_MAX_BARS = 3104;      // MAX # BARS
inline constexpr int32_t BAR_VAR_MAX_LENGTH = 3105;    // MAX LENGTH TO RUN
inline constexpr int32_t BAR_VAR_PARTS_RUN = 3106;     // the count of pieces made so far
inline constexpr int32_t BAR_VAR_BARS_RUN = 3107;      // CURRENT # BARS RUN
inline constexpr int32_t BAR_VAR_LENGTH_RUN = 3108;    // CURRENT LENGTH RUN
inline constexpr int32_t BAR_VAR_LONGEST = 3109;       // LENGTH OF LONGEST BAR
inline constexpr int32_t BAR_VAR_LENGTH = 3110;        // CURRENT BAR LENGTH
inline constexpr int32_t BAR_VAR_EOB = 3111;           // EOB SWITCH POSITION
inline constexpr int32_t BAR_VAR_REF = 3112;           // PUSH ROD REF POSITION
inline constexpr int32_t BAR_VAR_MIN_RETRACT = 3113;   // MIN RETRACT POSITION

// Both switches on: a bar is loaded on the push rod.
inline bool both_bar_switches() {
  return read_input(LINPUT_BAR_PUSH_ROD_SWITCH) != 0 && read_input(LINPUT_BAR_LOAD_SWITCH) != 0;
}

void reset_servo_bar_move_words();
void reset_servo_bar_words();
