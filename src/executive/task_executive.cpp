// The task executive. Tasks switch only when they call the scheduler, so no
// word here is shared between threads: the whole executive runs on the one
// thread that started it, hopping between the tasks' stacks with the C
// library's user contexts. A fatal stop jumps back onto the starting
// thread's own stack, where start_task_executive returns.
#include "executive/task_executive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/machine_state.h"

task_executive_rec task_exec;
task_block_rec task_blocks[task_slot_count];
task_block_rec* task_slots[task_slot_count];
int16_t task_fatal_reason;
const task_descriptor_rec* task_descriptors;
int16_t task_descriptor_count;
uint32_t block_pool[block_pool_words];
int32_t block_pool_free;
uint32_t sparse_root[sparse_root_entries];

const task_services_rec task_services = {task_switch, create_task, task_wait, task_wait_flags, task_signal};

namespace {

ucontext_t executive_context;  // the starting thread's stack, where a fatal stop returns

// The name-binding table: the one name tasks may import.
struct binding_rec {
  const char* name;
  void* address;
};
const binding_rec task_bindings[] = {{"cc", &current_key}};

constexpr int32_t header_words = 5;  // size, tag, next free run, two index words
constexpr int32_t stack_bytes = task_stack_words * 4;
constexpr int32_t entry_frame_words = 4;  // entry function (2 words), argument, task number

// The start frame at the top of a new stack, read by the task's first run.
struct start_frame_rec {
  task_entry_fn entry;
  int32_t argument;
  int32_t number;
};
static_assert(sizeof(start_frame_rec) == entry_frame_words * 4);

start_frame_rec* start_frame(task_block_rec* t) {
  return reinterpret_cast<start_frame_rec*>(&t->stack[task_stack_words - entry_frame_words]);
}

// A task's first run: its entry function with its start argument. A task
// whose entry returns has nowhere to go: the executive stops.
void task_start_trampoline() {
  const start_frame_rec* f = start_frame(task_exec.current);
  f->entry(f->argument);
  task_executive_fatal(TASK_FATAL_TASK_ENDED);
}

// True when the task's pending flags release its wait.
bool wait_satisfied(const task_block_rec* t) {
  if (t->wait_kind == TASK_WAIT_ALL) {
    const uint32_t m = t->condition_masks[1];
    return m != 0 && (t->pending_flags & m) == m;
  }
  return (t->pending_flags & t->condition_masks[0]) != 0;
}

// Ends a satisfied wait; the flags that released it are taken.
void release_if_satisfied(task_block_rec* t) {
  if (t->wait_mask == 0 || !wait_satisfied(t)) return;
  t->pending_flags &= ~t->condition_masks[t->wait_kind == TASK_WAIT_ALL ? 1 : 0];
  t->wait_mask = 0;
}

// Byte offset of address into the task's stack, or -1 outside it.
int32_t stack_offset(const task_block_rec* t, const void* address) {
  const auto base = reinterpret_cast<uintptr_t>(t->stack);
  const auto a = reinterpret_cast<uintptr_t>(address);
  if (a < base || a > base + stack_bytes) return -1;
  return int32_t(a - base);
}

// Run time of the outgoing task into its total and its histogram bucket.
void account_run_time(task_block_rec* t, int32_t now) {
  const int32_t run = std::abs(now - t->start_tick);
  uint64_t total = (uint64_t(t->run_ticks_high) << 32) | t->run_ticks_low;
  total += uint32_t(run);
  t->run_ticks_high = uint32_t(total >> 32);
  t->run_ticks_low = uint32_t(total);
  int32_t bucket = run >> (task_exec.histogram_shift + 12);
  if (bucket < 0 || bucket > task_histogram_buckets - 1) bucket = task_histogram_buckets - 1;
  if (task_exec.histogram_mode == 0) {
    ++t->histogram[bucket];
  } else if (task_exec.histogram_mode == 1) {
    if (task_exec.histogram_count < task_exec.histogram_limit) {
      ++t->histogram[bucket];
      ++task_exec.histogram_count;
    }
    if (task_exec.histogram_count >= task_exec.histogram_limit) task_exec.histogram_mode = 2;
  }
}

// The context of a new task: its first run starts the trampoline on the
// task's stack below the start frame. Kept apart from create_task because
// getcontext returns twice.
__attribute__((noinline)) void prepare_task_context(task_block_rec* t) {
  getcontext(&t->context);
  t->context.uc_stack.ss_sp = t->stack;
  t->context.uc_stack.ss_size = size_t(task_stack_words - entry_frame_words) * 4;
  t->context.uc_link = nullptr;
  makecontext(&t->context, task_start_trampoline, 0);
}

void idle_loop(int32_t) {
  for (;;) task_switch();
}

}  // namespace

void task_executive_fatal(int16_t reason) {
  task_fatal_reason = reason;
  if (task_exec.running == 0) return;
  task_exec.running = 0;
  setcontext(&executive_context);
}

task_block_rec* create_task(int16_t number, int16_t priority, int32_t /*stack_size*/, int32_t /*stack_words*/,
                            task_entry_fn entry, int32_t argument, int32_t timeout_1, int32_t timeout_2,
                            const char* name) {
  if (number < 1 || number > task_slot_count) return nullptr;
  if (task_slots[number - 1] || task_exec.task_count >= task_slot_count) return nullptr;

  task_block_rec* t = &task_blocks[task_exec.task_count];
  std::memset(t, 0, sizeof *t);
  t->priority = priority;
  t->number = number;
  std::fill(std::begin(t->stack), std::end(t->stack), task_stack_fill);
  t->timeouts[0] = timeout_1;
  t->timeouts[1] = timeout_2;
  std::strncpy(t->name, name, task_name_size - 1);  // at most 11 characters, zero padded

  // The initial frame: the entry and its argument at the very top, below
  // them what the context's first call needs.
  *start_frame(t) = start_frame_rec{entry, argument, number};
  prepare_task_context(t);
  t->saved_stack[0] = t->saved_stack[1] = (task_stack_words - task_initial_frame_words) * 4;
  task_slots[number - 1] = t;

  // Into the ring by priority: ahead of a lower head, else behind the last
  // task whose priority is not lower.
  if (!task_exec.head) {
    t->next = t;
    task_exec.head = t;
    task_exec.current = t;
  } else if (priority > task_exec.head->priority) {
    task_block_rec* last = task_exec.head;
    while (last->next != task_exec.head) last = last->next;
    t->next = task_exec.head;
    last->next = t;
    task_exec.head = t;
  } else {
    task_block_rec* p = task_exec.head;
    while (p->next != task_exec.head && p->next->priority >= priority) p = p->next;
    t->next = p->next;
    p->next = t;
  }
  ++task_exec.task_count;
  return t;
}

int16_t task_switch() {
  if (task_exec.running == 0) return -1;
  task_exec.scheduler_active = -1;
  task_block_rec* out = task_exec.current;

  // 1. The outgoing task's stack pointer and frame must lie inside its own
  // stack, and the bottom of the stack must never have been reached.
  volatile uint32_t marker = 0;
  out->saved_stack[0] = stack_offset(out, const_cast<uint32_t*>(&marker));
  out->saved_stack[1] = stack_offset(out, __builtin_frame_address(0));
  for (int32_t s : out->saved_stack)
    if (s < 0 || (s & 1)) task_executive_fatal(TASK_FATAL_STACK);
  if (out->stack[0] != task_stack_fill) task_executive_fatal(TASK_FATAL_STACK);

  // 2-4. The first task after this one that no longer waits takes over; one
  // with its yield word set is passed over once.
  task_block_rec* t = out->next;
  for (;;) {
    release_if_satisfied(t);
    if (t->wait_mask == 0) {
      if (t == out) return 0;  // nobody else ready: this task goes on
      // Passed over before the accounting, so the outgoing run is counted once.
      if (!t->yield_requested) break;
      t->yield_requested = 0;
    }
    t = t->next;
  }
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  account_run_time(out, now);
  ++task_exec.switch_count;
  t->start_tick = now;
  if (t->running_timeout == 0) t->running_timeout = t->timeouts[std::clamp<int16_t>(t->wait_kind, 0, 2)];
  task_exec.current = t;
  swapcontext(&out->context, &t->context);
  return 0;  // this task runs again
}

int16_t task_wait(int32_t slice, int16_t kind) {
  task_block_rec* t = task_exec.current;
  if (!t) return -1;
  const uint32_t own_event = 1u << (t->number - 1);
  t->slice = slice;
  t->wait_kind = kind;
  t->condition_masks[kind == TASK_WAIT_ALL ? 1 : 0] = own_event;
  t->wait_mask = own_event;
  return task_switch();
}

int16_t task_wait_flags(uint32_t mask, int16_t kind, int32_t slice) {
  task_block_rec* t = task_exec.current;
  if (!t) return -1;
  t->slice = slice;
  t->wait_kind = kind;
  t->condition_masks[kind == TASK_WAIT_ALL ? 1 : 0] = mask;
  t->wait_mask = mask;
  return task_switch();
}

task_block_rec* task_signal(uint32_t flags, int32_t timeout, int16_t number) {
  if (number < 1 || number > task_slot_count || !task_slots[number - 1]) return nullptr;
  task_block_rec* t = task_slots[number - 1];
  t->pending_flags |= flags;
  if (t != task_exec.current) release_if_satisfied(t);
  t->running_timeout = timeout;
  return t;
}

void task_tick() {
  for (int16_t i = 0; i < task_descriptor_count; ++i)
    if (task_descriptors[i].tick) task_descriptors[i].tick();
  task_block_rec* start = task_exec.current;
  if (!start) return;
  task_block_rec* t = start;
  do {
    if (t->slice > 0 && --t->slice == 0) t->wait_mask = 0;  // the timed wait ends
    t = t->next;
  } while (t != start);
  start->wait_mask = 0;  // the running task is always ready
}

void wake_all_tasks(uint32_t flag) {
  for (task_block_rec* t : task_slots) {
    if (!t) continue;
    t->pending_flags |= flag;
    t->wait_mask = 0;
  }
}

int16_t set_histogram_mode(int16_t value) { return task_exec.histogram_mode = value; }
int32_t set_histogram_count(int32_t value) { return task_exec.histogram_count = value; }
int32_t set_histogram_limit(int32_t value) { return task_exec.histogram_limit = value; }

void bind_task_imports(int16_t index) {
  if (index < 0 || index >= task_descriptor_count) return;
  for (task_import_rec* import = task_descriptors[index].imports; import && import->name; ++import) {
    const binding_rec* found = nullptr;
    for (const binding_rec& b : task_bindings)
      if (std::strcmp(b.name, import->name) == 0) found = &b;
    if (!found) {
      task_executive_fatal(TASK_FATAL_IMPORT);
      return;
    }
    import->address = found->address;
  }
}

void start_task_executive() {
  std::fill(std::begin(task_slots), std::end(task_slots), nullptr);
  task_exec.current = nullptr;
  task_exec.head = nullptr;
  task_exec.task_count = 0;
  task_fatal_reason = TASK_FATAL_NONE;
  create_task(1, 15, 4096, 64, idle_loop, 0, 0x7FFFFFFF, 0x7FFFFFFF, "IDLE TASK");
  for (int16_t i = 0; i < task_descriptor_count; ++i) {
    bind_task_imports(i);
    if (task_fatal_reason != TASK_FATAL_NONE) return;
    task_descriptors[i].start(&task_services);
    if (task_fatal_reason != TASK_FATAL_NONE) return;
  }
  wake_all_tasks(task_wake_flag);
  task_block_rec* t = task_exec.current;
  t->yield_requested = 0;
  t->wait_mask = 0;
  t->start_tick = tick_count.load(std::memory_order_relaxed);
  // Into the current task; a fatal stop comes back here.
  task_exec.running = -1;
  swapcontext(&executive_context, &t->context);
  task_exec.running = 0;
}

// --- block pool ---

void init_block_pool() {
  std::memset(block_pool, 0, sizeof block_pool);
  block_pool[0] = block_pool_first_run;
  block_pool[2] = header_words + block_pool_first_run;  // the end of the list: a run of size 0
  block_pool_free = 0;
}

uint32_t* allocate_block(int32_t size, uint32_t tag) {
  const uint32_t words = uint32_t(size + 3) / 4;
  int32_t* link = &block_pool_free;
  for (int32_t run = block_pool_free;;) {
    const uint32_t run_size = block_pool[run];
    if (run_size == 0) {
      task_executive_fatal(TASK_FATAL_POOL_EXHAUSTED);
      return nullptr;
    }
    if (run_size >= words) {
      if (run_size <= words + header_words) {
        task_executive_fatal(TASK_FATAL_POOL_MISFIT);
        return nullptr;
      }
      // The block from the run's start, the rest a free run of its own.
      const int32_t rest = run + header_words + int32_t(words);
      block_pool[rest] = run_size - words - header_words;
      block_pool[rest + 1] = 0;
      block_pool[rest + 2] = block_pool[run + 2];
      *link = rest;
      block_pool[run] = words;
      block_pool[run + 1] = tag;
      block_pool[run + 2] = 0;
      return &block_pool[run + header_words];
    }
    link = reinterpret_cast<int32_t*>(&block_pool[run + 2]);
    run = int32_t(block_pool[run + 2]);
  }
}

// --- sparse table ---

namespace {

// The pool index of the table in entry, allocated (words 4 bytes each, tag)
// when it is still empty; 0 after a fatal stop.
uint32_t table_below(uint32_t* entry, int32_t entries, uint32_t tag) {
  if (*entry == 0) {
    uint32_t* block = allocate_block(entries * 4, tag);
    if (!block) return 0;
    std::memset(block, 0, size_t(entries) * 4);
    *entry = uint32_t(block - block_pool);
  }
  return *entry;
}

}  // namespace

void clear_sparse_table() { std::fill(std::begin(sparse_root), std::end(sparse_root), 0u); }

int16_t register_sparse_key(uint32_t key) {
  const uint32_t level2 = table_below(&sparse_root[key >> 23], 512, 2);
  if (!level2) return 0;
  const uint32_t level3 = table_below(&block_pool[level2 + ((key >> 14) & 0x1FF)], 128, 3);
  if (!level3) return 0;
  const uint32_t leaves = table_below(&block_pool[level3 + ((key >> 7) & 0x7F)], 128, 4);
  if (!leaves) return 0;
  const uint32_t leaf = table_below(&block_pool[leaves + (key & 0x7F)], 2, 5);
  if (!leaf) return 0;
  block_pool[leaf + 1] = 0;
  return 0;
}

int16_t register_sparse_keys() {
  constexpr uint32_t keys[] = {1, 2, 512, 1000000, 1000000};
  for (uint32_t k : keys) register_sparse_key(k);
  return int16_t(std::size(keys));
}

void reset_task_executive_words() {
  task_exec = task_executive_rec{};
  task_exec.histogram_shift = 1;
  std::memset(task_blocks, 0, sizeof task_blocks);
  std::fill(std::begin(task_slots), std::end(task_slots), nullptr);
  task_fatal_reason = TASK_FATAL_NONE;
  task_descriptors = nullptr;
  task_descriptor_count = 0;
  std::memset(block_pool, 0, sizeof block_pool);
  block_pool_free = 0;
  clear_sparse_table();  // sparse_root
  std::memset(&executive_context, 0, sizeof executive_context);
}
