// Common part of the platform layer: run options, the settings store that
// stands for the registry, the real and the virtual clock, and forwarding to
// the back end chosen at init.
#include <sys/stat.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "emulator/platform/backend.h"

namespace platform {

static run_options the_options;
static backend* the_backend;

const run_options& options() { return the_options; }

bool init(const run_options& opts, const host_callbacks& callbacks) {
  the_options = opts;
  if (opts.headless) {
    the_backend = make_headless_backend();
  } else {
    the_backend = make_sdl_backend();
    if (!the_backend) {
      std::fprintf(stderr, "zelk4win: built without a window back end; use --headless\n");
      return false;
    }
  }
  return the_backend->init(callbacks);
}

bool create_window(window_id w, const char* title, int x, int y, int width, int height) {
  return the_backend->create_window(w, title, x, y, width, height);
}
void show_window(window_id w) { the_backend->show_window(w); }
bool get_window_position(window_id w, int* x, int* y) { return the_backend->get_window_position(w, x, y); }
void get_desktop_size(int* width, int* height) { the_backend->get_desktop_size(width, height); }
int run_event_loop() { return the_backend->run_event_loop(); }
void quit(int status) {
  if (the_backend) the_backend->quit(status);
}
void shutdown() {
  if (the_backend) the_backend->shutdown();
  delete the_backend;
  the_backend = nullptr;
}
void set_window_pixels(window_id w, const uint8_t* pixels, int stride, int width, int height,
                       const uint32_t* palette_argb) {
  if (the_backend) the_backend->set_window_pixels(w, pixels, stride, width, height, palette_argb);
}
void present_rect(window_id w, int x, int y, int width, int height) {
  if (the_backend) the_backend->present_rect(w, x, y, width, height);
}
uint64_t presented_frames() { return the_backend ? the_backend->presented_frames() : 0; }
static void run_sleep_hook();
void message_box(const char* text, const char* caption, box_icon icon) {
  run_sleep_hook();
  if (the_backend)
    the_backend->message_box(text, caption, icon);
  else
    std::fprintf(stderr, "zelk4win: [%s] %s\n", caption, text);
}
bool backend::prompt_save_name(const std::string& suggested, std::string* chosen) {
  *chosen = suggested;
  std::fprintf(stderr, "zelk4win: saving snapshot as %s\n", suggested.c_str());
  return true;
}
bool prompt_save_name(const std::string& suggested, std::string* chosen) {
  run_sleep_hook();
  if (!the_backend) {
    *chosen = suggested;
    return true;
  }
  return the_backend->prompt_save_name(suggested, chosen);
}

// --- settings store: key=value lines in $XDG_CONFIG_HOME/zelk4win/registry ---

static std::mutex settings_mutex;

static std::string settings_path() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    base = ".config";
  return base + "/zelk4win/registry";
}

static std::map<std::string, std::string> read_settings() {
  std::map<std::string, std::string> values;
  std::ifstream in(settings_path());
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

static bool write_settings(const std::map<std::string, std::string>& values) {
  std::string path = settings_path();
  std::string dir = path.substr(0, path.rfind('/'));
  std::string parent = dir.substr(0, dir.rfind('/'));
  mkdir(parent.c_str(), 0777);
  mkdir(dir.c_str(), 0777);
  std::string tmp = path + ".tmp";
  // Written, flushed to disk and only then renamed over the old file, so a
  // crash or power loss leaves the old settings or the new, never an empty file.
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  if (!out) return false;
  bool ok = true;
  for (auto& [k, v] : values) ok = std::fprintf(out, "%s=%s\n", k.c_str(), v.c_str()) >= 0 && ok;
  ok = std::fflush(out) == 0 && ok;
  ok = fsync(fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool settings_get_text(const char* key, std::string* value) {
  std::lock_guard<std::mutex> lock(settings_mutex);
  auto values = read_settings();
  auto it = values.find(key);
  if (it == values.end()) return false;
  *value = it->second;
  return true;
}

bool settings_set_text(const char* key, const std::string& value) {
  if (value.find('\n') != std::string::npos) return false;
  std::lock_guard<std::mutex> lock(settings_mutex);
  auto values = read_settings();
  values[key] = value;
  return write_settings(values);
}

bool settings_get_int(const char* key, int32_t* value) {
  std::string text;
  if (!settings_get_text(key, &text)) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *value = int32_t(v);
  return true;
}

bool settings_set_int(const char* key, int32_t value) { return settings_set_text(key, std::to_string(value)); }

// --- clocks ---
// The virtual clock moves only when the script driver advances it. Each
// worker thread registers itself; before each step the driver waits until
// every registered thread sleeps with a wake time in the future, so a
// scripted run does the same work for the same virtual time.

namespace {
struct clock_slot {
  bool used = false;      // a participant (started or reserved for a starting thread)
  bool adopted = false;   // its thread has entered the clock
  bool sleeping = false;
  uint64_t wake = 0;
  // The word whose wake ends the sleep early (a handed beat: makes its step
  // due now), none.
  std::atomic<uint32_t>* word = nullptr;
  // A thread that handed its beat to the clock (run_steps_on_clock): the
  // step run at each of its wakes, whether a thread is running it now, and
  // whether the thread has been given its loop back.
  uint32_t (*step)() = nullptr;
  bool stepping = false;
  bool handed_back = false;
};
constexpr int max_clock_slots = 16;
std::mutex clock_mutex;
// The script driver waits on driver_cv until the threads settle; each
// registered thread sleeps on its own futex word in slot_wakes, woken only
// when time reaches its wake time or its word is woken; a thread outside the
// clock sleeps on free_cv, woken at every step of time.
std::condition_variable driver_cv;
std::condition_variable free_cv;
clock_slot clock_slots[max_clock_slots];
// One past the highest slot ever taken: the slots beyond it were never used
// (none used, none asleep), so the scans at every step of time stop there.
// Guarded by clock_mutex; it never goes down.
int clock_slots_end = 0;
// A registered sleeper's futex word: each wake adds 1. The sleeper notes it
// under the lock and sleeps while it still holds that value, so a wake
// posted after the lock was let go is never lost. The wakes a thread owes
// are posted once it has let go of the lock: a sleeper woken while the lock
// is still held would only wake to wait for it (two more system calls on
// every hand-over between threads).
std::atomic<uint32_t> slot_wakes[max_clock_slots];
uint32_t wakes_owed = 0;  // bit i: slot i is to be woken when the lock is let go; guarded by clock_mutex
// Bit i: slot i handed its beat to the clock and its step is due; whoever
// let time reach it runs it once the lock is let go. Guarded by clock_mutex.
uint32_t steps_owed = 0;
// Where a thread that handed its beat to the clock waits to be given its
// loop back.
std::condition_variable steps_cv[max_clock_slots];
// The clock's thread-locals are read on every clock reading and sleep. The
// library that holds them is linked into the program, never opened later,
// so they sit in the program's static TLS block ("initial-exec"): a read is
// one instruction instead of a call to the dynamic loader.
// True on the thread running another thread's step: the step reads the
// clock as it stands and never sleeps.
[[gnu::tls_model("initial-exec")]] thread_local bool running_clock_step = false;
std::atomic<uint64_t> virtual_now{0};
std::atomic<bool> clock_released{false};
// The virtual time the script driver is moving the clock to: before it, the
// driver looks at nothing the other threads draw. 0 while it is not moving it.
std::atomic<uint64_t> driver_look_time{0};
// True while the driver moves the clock and every thread has settled at each
// step so far: then the last thread to fall asleep takes the driver's next
// step itself (time to the earliest wake, those sleepers woken) instead of
// waking the driver to take it, which saves two thread switches a step.
// Guarded by clock_mutex.
bool sleepers_step_clock = false;
[[gnu::tls_model("initial-exec")]] thread_local int my_clock_slot = -1;
const auto real_start = std::chrono::steady_clock::now();

// Bits of a wake word: bit 0 set while a thread sleeps on its futex, bit 1
// while a registered thread sleeps on it on the virtual clock; a wake adds 4.
// A wake with neither bit set has nobody to wake and costs no system call.
constexpr uint32_t futex_sleeper = 1, clock_sleeper = 2, sleeper_bits = 3, wake_step = 4;
// The word still holds what the sleeper saw, but for sleepers' bits set since.
bool same_wake(uint32_t a, uint32_t b) { return (a & ~sleeper_bits) == (b & ~sleeper_bits); }
}  // namespace

bool clock_is_virtual() { return the_options.headless && the_options.virtual_clock; }

// A registered thread that keeps reading a virtual clock that stands still is
// waiting for time to pass (a loop on a deadline): after a while it sleeps a
// millisecond, so the script can move time on and the deadline comes.
constexpr int clock_reads_before_wait = 1000;
[[gnu::tls_model("initial-exec")]] thread_local uint64_t last_clock_read = ~uint64_t(0);
[[gnu::tls_model("initial-exec")]] thread_local int same_clock_reads = 0;

static uint64_t real_ms() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        real_start)
                      .count());
}

// Once released (the program is ending), virtual time runs on with the real
// clock from where it stood, so threads still waiting on ticks finish.
std::atomic<uint64_t> released_virtual{0};
std::atomic<uint64_t> released_real{0};

uint64_t now_ms() {
  if (clock_is_virtual()) {
    if (clock_released.load(std::memory_order_acquire))
      return released_virtual.load() + (real_ms() - released_real.load());
    uint64_t now = virtual_now.load(std::memory_order_acquire);
    if (my_clock_slot < 0 || running_clock_step) return now;
    if (now != last_clock_read) {
      last_clock_read = now;
      same_clock_reads = 0;
    } else if (++same_clock_reads >= clock_reads_before_wait) {
      same_clock_reads = 0;
      sleep_ms(1);
      now = virtual_now.load(std::memory_order_acquire);
    }
    return now;
  }
  return real_ms();
}

void reserve_clock_thread() {
  std::lock_guard<std::mutex> lock(clock_mutex);
  for (int i = 0; i < max_clock_slots; ++i) {
    clock_slot& s = clock_slots[i];
    if (!s.used) {
      s = clock_slot{};
      s.used = true;
      clock_slots_end = std::max(clock_slots_end, i + 1);
      return;
    }
  }
}

void cancel_clock_reservation() {
  std::lock_guard<std::mutex> lock(clock_mutex);
  for (auto& s : clock_slots) {
    if (s.used && !s.adopted) {
      s = clock_slot{};
      driver_cv.notify_all();
      return;
    }
  }
}

void thread_enter_clock() {
  std::lock_guard<std::mutex> lock(clock_mutex);
  if (my_clock_slot >= 0) return;
  // Places are interchangeable: take a reserved one if any, else a free one.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < max_clock_slots; ++i) {
      clock_slot& s = clock_slots[i];
      bool fits = pass == 0 ? (s.used && !s.adopted) : !s.used;
      if (fits) {
        s = clock_slot{};
        s.used = true;
        s.adopted = true;
        my_clock_slot = i;
        clock_slots_end = std::max(clock_slots_end, i + 1);
        return;
      }
    }
  }
}

void thread_leave_clock() {
  std::lock_guard<std::mutex> lock(clock_mutex);
  if (my_clock_slot < 0) return;
  clock_slots[my_clock_slot] = clock_slot{};
  my_clock_slot = -1;
  driver_cv.notify_all();
}

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

static bool clock_settled();
static void wake_due_sleepers();

// A handed beat woken by its word is due at the time of the wake (its wake
// time is set to it) and runs, as a beat whose time has come, once every
// other thread on the clock sleeps: so what the beat's thread then does
// happens while the thread that woke it sleeps, the same on every run. The
// slots of the beats due now, none while a thread on the clock is awake;
// the caller holds the lock.
static uint32_t beats_due_now() {
  const uint64_t now = virtual_now.load();
  uint32_t due = 0;
  for (int i = 0; i < clock_slots_end; ++i) {
    const clock_slot& s = clock_slots[i];
    if (!s.used) continue;
    if (!s.sleeping) return 0;
    if (s.wake > now) continue;
    if (!s.step) return 0;  // a woken sleeper has yet to run
    due |= 1u << i;
  }
  return due;
}

// Makes the beats due now owed; true when there were any (the caller runs
// them). The caller holds the lock.
static bool take_beats_due_now() {
  const uint32_t due = beats_due_now();
  if (due == 0) return false;
  for (int i = 0; i < max_clock_slots; ++i)
    if (due & (1u << i)) clock_slots[i].sleeping = false;
  steps_owed |= due;
  return true;
}

// Takes the wakes owed so far; the caller holds the lock and posts them
// with post_wakes once it has let go of it.
static uint32_t take_owed_wakes() {
  const uint32_t owed = wakes_owed;
  wakes_owed = 0;
  return owed;
}

static void post_wakes(uint32_t owed) {
  for (int i = 0; owed != 0; ++i, owed >>= 1) {
    if (!(owed & 1)) continue;
    slot_wakes[i].fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&slot_wakes[i]), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}

// Called under the lock by a registered thread that has just marked itself
// asleep. While the driver moves the clock and every thread sleeps, the step
// the driver would take next is taken here: time moves to the earliest wake
// (at most the driver's target) and the threads due are woken. The driver is
// woken only when every thread sleeps and time has reached its target or
// could not be stepped, so it sees the same settled clock at the same
// virtual time as before.
static void step_clock_or_wake_driver() {
  if (take_beats_due_now()) return;
  // While another thread runs (or a woken one has yet to run) the clock is
  // not settled: the last of them to sleep comes here in its turn.
  if (!clock_settled()) return;
  const uint64_t target = driver_look_time.load(std::memory_order_relaxed);
  if (sleepers_step_clock && target != 0 && !clock_released.load()) {
    const uint64_t now = virtual_now.load();
    if (now < target) {
      uint64_t next = target;
      for (int i = 0; i < clock_slots_end; ++i) {
        const clock_slot& s = clock_slots[i];
        if (s.used && s.sleeping && s.wake > now && s.wake < next) next = s.wake;
      }
      virtual_now.store(next, std::memory_order_release);
      wake_due_sleepers();
      if (next < target) return;
    }
  }
  driver_cv.notify_one();
}

// Runs the steps owed, each with the lock let go (a step may wake words),
// while the thread that handed it over stays parked. Each step's next wake
// is noted under the lock and may let time move on again, owing more steps;
// the caller holds the lock and still holds it on return.
static void run_owed_steps(std::unique_lock<std::mutex>& lock) {
  while (steps_owed != 0) {
    const int i = __builtin_ctz(steps_owed);
    steps_owed &= ~(1u << i);
    clock_slot& s = clock_slots[i];
    if (!s.step) continue;
    s.stepping = true;
    const uint32_t owed = take_owed_wakes();
    const uint32_t word_before = s.word ? s.word->load(std::memory_order_acquire) : 0;
    lock.unlock();
    post_wakes(owed);
    running_clock_step = true;
    const uint32_t next = s.step();
    running_clock_step = false;
    lock.lock();
    s.stepping = false;
    if (next == 0 || clock_released.load()) {
      s.step = nullptr;
      s.handed_back = true;
      steps_cv[i].notify_one();
      continue;
    }
    // A wake of the beat's word takes its sleeper bit: the bit is set again
    // for the next one, and a wake that came while the step ran (its bit
    // perhaps already taken) makes the step due again now.
    s.sleeping = true;
    s.wake = virtual_now.load() + next;
    if (s.word && !same_wake(s.word->fetch_or(clock_sleeper, std::memory_order_acq_rel), word_before))
      s.wake = virtual_now.load();
    step_clock_or_wake_driver();
  }
}

// Runs the steps owed, then lets go of the lock and posts the wakes owed so
// far; the caller held the lock and no longer does.
static void run_owed_steps_and_post_wakes(std::unique_lock<std::mutex>& lock) {
  run_owed_steps(lock);
  const uint32_t owed = take_owed_wakes();
  lock.unlock();
  post_wakes(owed);
}

bool run_steps_on_clock(uint32_t (*step)(), uint32_t first_wake, std::atomic<uint32_t>* word, uint32_t seen) {
  if (!clock_is_virtual() || my_clock_slot < 0 || running_clock_step) return false;
  std::unique_lock<std::mutex> lock(clock_mutex);
  if (clock_released.load()) return false;
  // Woken since the caller looked: its loop goes on at once.
  if (word && word->fetch_or(clock_sleeper, std::memory_order_acq_rel) != seen) return true;
  const int me = my_clock_slot;
  clock_slot& slot = clock_slots[me];
  slot.step = step;
  slot.handed_back = false;
  slot.sleeping = true;
  slot.wake = virtual_now.load() + (first_wake ? first_wake : 1);
  slot.word = word;
  step_clock_or_wake_driver();
  run_owed_steps_and_post_wakes(lock);
  lock.lock();
  steps_cv[me].wait(lock, [&] { return slot.handed_back; });
  slot.handed_back = false;
  slot.sleeping = false;
  slot.word = nullptr;
  return true;
}

// The virtual sleep of the calling thread until target, or until *word
// (when given) no longer holds seen; the caller holds the lock.
static void sleep_virtual(std::unique_lock<std::mutex>& lock, uint64_t target, std::atomic<uint32_t>* word,
                          uint32_t seen) {
  const auto done = [&] {
    return virtual_now.load() >= target || clock_released.load() ||
           (word && !same_wake(word->load(std::memory_order_acquire), seen));
  };
  if (my_clock_slot < 0) {
    free_cv.wait(lock, done);
    return;
  }
  const int me = my_clock_slot;
  clock_slot& slot = clock_slots[me];
  slot.wake = target;
  slot.word = word;
  for (;;) {
    slot.sleeping = true;
    uint32_t ticket = slot_wakes[me].load(std::memory_order_acquire);
    if (!done()) step_clock_or_wake_driver();
    run_owed_steps_and_post_wakes(lock);
    // done() reads only atomics; time and the released flag change under the
    // lock, and whoever changes them posts this slot's wake afterwards.
    while (!done()) {
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&slot_wakes[me]), FUTEX_WAIT_PRIVATE, ticket, nullptr,
              nullptr, 0);
      const uint32_t posted = slot_wakes[me].load(std::memory_order_acquire);
      if (posted != ticket) break;
    }
    lock.lock();
    if (done()) break;
    // A wake was posted that this sleep does not see: a wake of the word
    // made before the sleeper looked at it can reach the slot once its
    // sleep has begun (and take the word's sleeper bit), or a wake owed to
    // an earlier sleep is posted late. The sleep goes on, marked asleep
    // again with the word's bit set, so the next wake finds it.
    if (word) word->fetch_or(clock_sleeper, std::memory_order_acq_rel);
  }
  slot.sleeping = false;
  slot.word = nullptr;
}

[[gnu::tls_model("initial-exec")]] thread_local void (*sleep_hook)() = nullptr;

void set_sleep_hook(void (*hook)()) { sleep_hook = hook; }

static void run_sleep_hook() {
  if (sleep_hook) sleep_hook();
}

// The hook before a sleep of ms. On the virtual clock a registered thread
// whose sleep ends before or at the time the script driver is moving the
// clock to runs again before the driver can look at anything (time stops at
// its wake until it sleeps again, and the driver looks only once every
// thread sleeps past the time), so its owed work waits for a later sleep; a
// run sleeps many times a tick and owes the work once.
static void run_sleep_hook(uint32_t ms) {
  if (!sleep_hook) return;
  if (clock_is_virtual() && my_clock_slot >= 0 && !clock_released.load() &&
      virtual_now.load() + ms <= driver_look_time.load(std::memory_order_acquire))
    return;
  sleep_hook();
}

bool sleep_hook_before_every_look() { return clock_is_virtual() && my_clock_slot >= 0 && !clock_released.load(); }

// Set once by the script driver; a released clock runs as the real one, where
// a window may be looking.
static std::atomic<bool> driver_ignores_pixels{false};
void set_pixels_unwatched() { driver_ignores_pixels.store(true, std::memory_order_release); }
bool pixels_unwatched() {
  return driver_ignores_pixels.load(std::memory_order_acquire) && sleep_hook_before_every_look();
}

void sleep_ms(uint32_t ms) {
  run_sleep_hook(ms);
  if (!clock_is_virtual() || clock_released.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  std::unique_lock<std::mutex> lock(clock_mutex);
  sleep_virtual(lock, virtual_now.load() + ms, nullptr, 0);
}

// The word's own address is the futex: the kernel compares it with the
// value the sleeper saw and sleeps only when they are equal, so a wake
// between the caller's look and the sleep is never lost. On the virtual
// clock a registered thread sleeps in virtual time instead: it leaves the
// threads the clock waits for until its wake time, unless the word is woken.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

void sleep_until_woken(std::atomic<uint32_t>* word, uint32_t seen, uint32_t ms) {
  run_sleep_hook(ms);
  if (clock_is_virtual() && !clock_released.load() && my_clock_slot >= 0) {
    std::unique_lock<std::mutex> lock(clock_mutex);
    if (word->fetch_or(clock_sleeper, std::memory_order_acq_rel) != seen) return;
    sleep_virtual(lock, virtual_now.load() + ms, word, seen);
    return;
  }
  // Any other value than seen (a wake, or another sleeper's bit just set)
  // returns at once: the caller looks again and sleeps on what it sees then.
  const uint32_t before = word->fetch_or(futex_sleeper, std::memory_order_acq_rel);
  if (before != seen) return;
  timespec limit{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, before | futex_sleeper, &limit, nullptr,
          0);
}

// Only atomics and the futex call unless a registered thread sleeps on the
// word on the virtual clock: the headless back end wakes its quit word from a
// signal handler, and only its main thread (outside the clock) sleeps on it.
void wake_word(std::atomic<uint32_t>* word) {
  const uint32_t before = word->fetch_add(wake_step, std::memory_order_acq_rel);
  if (!(before & sleeper_bits)) return;
  word->fetch_and(~sleeper_bits, std::memory_order_acq_rel);
  if (before & futex_sleeper)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
  if (before & clock_sleeper) {
    // Marked awake here, under the lock, so time cannot move on before the
    // woken thread has run. A handed beat is due now instead: it runs once
    // every other thread on the clock sleeps (at once when they already do;
    // a step that wakes the word leaves it to the steps being run).
    std::unique_lock<std::mutex> lock(clock_mutex);
    bool beat_due = false;
    for (int i = 0; i < max_clock_slots; ++i) {
      clock_slot& s = clock_slots[i];
      if (!s.sleeping || s.word != word) continue;
      if (s.step) {
        s.wake = virtual_now.load();
        beat_due = true;
      } else {
        s.sleeping = false;
        wakes_owed |= 1u << i;
      }
    }
    if (beat_due) step_clock_or_wake_driver();
    if (!running_clock_step) run_owed_steps(lock);
    const uint32_t owed = take_owed_wakes();
    lock.unlock();
    post_wakes(owed);
  }
}

static bool clock_settled() {
  uint64_t now = virtual_now.load();
  for (int i = 0; i < clock_slots_end; ++i) {
    const clock_slot& s = clock_slots[i];
    if (s.used && (!s.sleeping || s.wake <= now)) return false;
  }
  return true;
}

// Wakes the sleepers whose time has come; the caller holds the lock.
static void wake_due_sleepers() {
  const uint64_t now = virtual_now.load();
  for (int i = 0; i < clock_slots_end; ++i) {
    clock_slot& s = clock_slots[i];
    if (!s.sleeping || s.wake > now) continue;
    if (s.step) {
      // Marked awake here, so no one else owes the step again.
      s.sleeping = false;
      steps_owed |= 1u << i;
    } else {
      wakes_owed |= 1u << i;
    }
  }
  free_cv.notify_all();
}

bool advance_virtual_clock(uint64_t ms) {
  bool all_settled = true;
  std::unique_lock<std::mutex> lock(clock_mutex);
  uint64_t target = virtual_now.load() + ms;
  driver_look_time.store(target, std::memory_order_release);
  sleepers_step_clock = true;
  for (;;) {
    // A thread that busy-waits without sleeping would hold time still for
    // ever; after a grace period time moves on regardless. Time the sleepers
    // moved on themselves meanwhile is no stall.
    auto grace = std::chrono::milliseconds(all_settled ? 2000 : 5);
    for (;;) {
      const uint64_t before = virtual_now.load();
      // Beats due now whose thread the last sleeper did not run (the thread
      // that woke them left the clock, or is not on it) are run here.
      if (driver_cv.wait_for(lock, grace, [] { return clock_settled() || beats_due_now() != 0; })) {
        if (!take_beats_due_now()) break;
        run_owed_steps_and_post_wakes(lock);
        lock.lock();
        continue;
      }
      if (all_settled && virtual_now.load() != before) continue;
      all_settled = false;
      sleepers_step_clock = false;
      break;
    }
    uint64_t now = virtual_now.load();
    if (now >= target) break;
    uint64_t next = target;
    for (auto& s : clock_slots)
      if (s.used && s.sleeping && s.wake > now && s.wake < next) next = s.wake;
    if (!all_settled && next > now + 1) next = now + 1;
    virtual_now.store(next, std::memory_order_release);
    wake_due_sleepers();
    run_owed_steps_and_post_wakes(lock);
    lock.lock();
  }
  driver_look_time.store(0, std::memory_order_release);
  sleepers_step_clock = false;
  return all_settled;
}

void release_clock() {
  std::unique_lock<std::mutex> lock(clock_mutex);
  if (clock_released.load()) return;
  released_virtual.store(virtual_now.load());
  released_real.store(real_ms());
  clock_released.store(true, std::memory_order_release);
  // Threads that handed their beat to the clock get their loops back; a step
  // running now hands back when it ends.
  for (int i = 0; i < max_clock_slots; ++i) {
    clock_slot& s = clock_slots[i];
    if (!s.step || s.stepping) continue;
    s.step = nullptr;
    s.handed_back = true;
    steps_owed &= ~(1u << i);
    steps_cv[i].notify_one();
  }
  free_cv.notify_all();
  driver_cv.notify_all();
  lock.unlock();
  post_wakes((1u << max_clock_slots) - 1);
}

}  // namespace platform
