// The fault alarm left for the periodic service: device sequences, the
// controller side and the E-STOP of the PC keyboard and the keypad window
// store an alarm number here instead of posting it from their own thread;
// the periodic service posts it on the CNC thread and clears the word.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> pending_fault_alarm;  // alarm number to post, 0 none
