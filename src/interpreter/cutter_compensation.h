// Cutter radius compensation as the motion queue sees it. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

extern int16_t comp_held_slot;   // compensation is active while this is 0 or more
extern int16_t comp_entry_slot;  // slot of the entry move, -1 none
extern int32_t comp_radius;      // the tool radius in use, internal units (also the G12/G13 tool radius)

// Starts or continues the compensation of the record at the write index.
void start_cutter_compensation();

// Puts this area's RAM words back to their values at program start.
void reset_cutter_compensation_words();
