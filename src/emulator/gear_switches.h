// The emulated lathe gearbox's two gear switches as the board reads them:
// bit 0 switch A (high gear), bit 1 switch B (low gear). The healthy
// machine holds B closed; tests change the word to read a fault.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> emulated_gear_switches;
