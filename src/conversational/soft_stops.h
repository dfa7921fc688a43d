// The soft stops of the conversational manual screens: the X, Y and Z travel
// limits of the manual-jog feature put back to the machine's travel. CNC
// thread.
#pragma once

// Lower limits at minus the axes' travel, upper limits 0 for X and Y and the
// tool change position for Z (machine coordinates); then the controller's
// limits follow.
void reset_soft_stop_limits();
