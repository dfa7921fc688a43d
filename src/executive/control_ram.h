// The control's RAM as a whole: one call puts every RAM word of every area
// back to its value at program start, as a fresh process has it. Battery-backed
// memory and flash (the memory images), the host's own state (threads, key
// queue, windows, file server, emulated hardware) and the words the other
// threads write are not touched. Runs on the CNC thread, or on a test's thread
// while no CNC thread runs.
#pragma once

// Calls every area's reset_<area>_words(). A new RAM word joins its area's
// reset function; a new area joins this list.
void reset_control_ram();
