// Host globals and the CNC thread's life: start, restart, stop.
#include "emulator/host.h"

#include <cstdio>
#include <cstring>

#include "emulator/platform/platform.h"
#include "emulator/run_stats.h"

std::atomic<int32_t> tick_count;
std::atomic<uint8_t> restart_requested;
std::atomic<uint8_t> cnc_thread_ended;
std::atomic<bool> host_stopping;
std::atomic<bool> hw_emulation_stopping;
char software_id_text[8];
char build_stamp[5][16];
int32_t desktop_width;
int32_t desktop_height;

void end_cnc_thread_for_restart() {
  cnc_thread_ended.store(0xFF, std::memory_order_release);
  throw cnc_thread_restart{};
}

void cnc_pass_boundary() {
  if (host_stopping.load(std::memory_order_acquire)) throw cnc_thread_stop{};
  note_screen_composed();
}
