// Storage of the operating mode and display words.
#include "executive/operating_modes.h"

int16_t operating_mode;
int16_t current_display = -1;
