// The soft stops of the conversational manual screens: the X, Y and Z travel
// limits of the manual-jog feature put back to the machine's travel. CNC
// thread.
#pragma once
#include <cstdint>

// MILL: lower limits at minus the axes' travel, upper limits 0 for X and Y
// and the tool change position for Z (machine coordinates). LATHE: lower
// limits 0, upper limits minus the travel, X doubled. Then the controller's
// limits follow.
void reset_soft_stop_limits();

// The soft-stop screen's cursor: column 0 min, 1 max; row 0 X, 1 Y, 2 Z.
extern int16_t soft_stop_column;
extern int16_t soft_stop_row;

// Puts this area's RAM words back to their values at program start.
void reset_soft_stops_words();
