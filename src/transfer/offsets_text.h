// The offsets text format: reading tool and work offsets from a transfer.
// CNC thread.
#pragma once
#include <cstdint>

// Reads offset lines from destination dest (1 RS-232, 0 disk); state 0 waits
// for the first '%', 1 starts at once. 0, or -1 on a failure.
int16_t read_offsets_text(int16_t dest, int16_t state);
