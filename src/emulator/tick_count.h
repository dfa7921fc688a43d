// The control's tick: the one shared word that most of the control reads to
// time its steps. The hardware-emulation thread advances it; every other
// thread only loads it. Owned by the host (host.h includes this header).
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> tick_count;  // +1 every 20 ms, written by the hw-emulation thread
