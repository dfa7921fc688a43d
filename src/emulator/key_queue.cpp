// The key queue between the key sources (UI thread, serial keypad reader,
// keypad-link hook on the CNC thread) and the CNC thread. A FIFO of key codes
// under key_queue_mutex; the "anything queued" test reads an atomic count so
// the CNC thread can poll without the lock on every pass. With the
// environment variable ZELK_TRACE_KEYS set, every queued code is also written
// to standard error (the end-to-end tests read it).
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/platform/platform.h"

std::mutex key_queue_mutex;
std::atomic<int32_t> key_queue_size;
std::atomic<int16_t> reset_abort_word;
std::atomic<int16_t> last_host_key;
std::atomic<int32_t> jog_handle_count;
std::atomic<int32_t> last_wheel_delta;

static std::deque<int16_t> key_queue;  // guarded by key_queue_mutex
static const bool trace_keys = std::getenv("ZELK_TRACE_KEYS") != nullptr;

static void push_key(int16_t code) {
  std::lock_guard<std::mutex> lock(key_queue_mutex);
  key_queue.push_back(code);
  key_queue_size.store(int32_t(key_queue.size()), std::memory_order_release);
  wake_cnc_thread();
}

void post_key(int16_t code, uint8_t translate) {
  if (translate) code = translate_host_key(code);
  if (code == 151) reset_abort_word.store(-1);
  if (trace_keys) std::fprintf(stderr, "zelk4win: key %d\n", code);
  push_key(code);
}

void post_board_answer(int16_t code) { push_key(code); }

int16_t pop_key_queue() {
  std::lock_guard<std::mutex> lock(key_queue_mutex);
  if (key_queue.empty()) return 0;
  int16_t code = key_queue.front();
  key_queue.pop_front();
  key_queue_size.store(int32_t(key_queue.size()), std::memory_order_release);
  return code;
}

int16_t peek_key_queue() {
  // An empty queue is told by the count, without the lock: a key whose push
  // has not yet stored the count is one posted just after this look, as it
  // would be had this look taken the lock first.
  if (key_queue_size.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard<std::mutex> lock(key_queue_mutex);
  return key_queue.empty() ? int16_t(0) : key_queue.front();
}

void clear_key_queue() {
  std::lock_guard<std::mutex> lock(key_queue_mutex);
  key_queue.clear();
  key_queue_size.store(0, std::memory_order_release);
}

int16_t poll_key_queue() {
  if (restart_requested.load(std::memory_order_acquire)) {
    restart_requested.store(0);
    end_cnc_thread_for_restart();
  }
  return key_queue_size.load(std::memory_order_acquire) > 0 ? 1 : 0;
}

int16_t pop_key() { return pop_key_queue(); }

int16_t wait_key() {
  for (;;) {
    int16_t code = pop_key_queue();
    if (code) return code;
    cnc_pass_boundary();  // a CNC thread waiting for a key stops here when the program ends
    platform::sleep_ms(20);
  }
}

int16_t key_waiting() { return poll_key_queue() ? 1 : 0; }
