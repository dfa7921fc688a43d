// Position pages: the position overlay the main loop refreshes each pass.
#pragma once
#include <cstdint>

void update_position_overlay(int16_t mode);
