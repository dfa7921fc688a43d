// The task executive: a small cooperative multitasking executive of up to 16
// named tasks, each with its own control block and stack, kept in a ring
// ordered by priority and switched only by an explicit scheduler call, with
// event-flag waits, time slices, a run-time histogram, an idle task, a block
// pool that hands out blocks and never frees them, and a three-level sparse
// table built from that pool. The control itself runs as one main loop and
// never starts the executive: its table of task descriptors is empty. Each
// task runs on its own stack through the C library's user contexts, on the
// thread that called start_task_executive. A fatal stop (stack overflow or
// corruption, pool exhausted, an import name not bound) ends the executive:
// start_task_executive then returns with the reason in task_fatal_reason.
// Owns no battery-backed data.
#pragma once
#include <ucontext.h>

#include <cstdint>

inline constexpr int16_t task_slot_count = 16;            // task numbers 1..16
inline constexpr int32_t task_stack_words = 4000;         // 32-bit words of each task's stack
inline constexpr uint32_t task_stack_fill = 0x2A2A2A2A;   // "****": stack never reached
inline constexpr int32_t task_initial_frame_words = 12;   // top words of the stack holding the start frame
inline constexpr int16_t task_histogram_buckets = 15;
inline constexpr int16_t task_name_size = 12;             // 11 characters and zero padding
inline constexpr uint32_t task_wake_flag = 0x80000000u;   // the flag start_task_executive wakes every task with

// Wait kinds: which condition mask releases a wait.
inline constexpr int16_t TASK_WAIT_ANY = 0;  // any flag of condition mask 0 pending
inline constexpr int16_t TASK_WAIT_ALL = 1;  // every flag of condition mask 1 pending

// Reasons of a fatal stop (task_fatal_reason).
inline constexpr int16_t TASK_FATAL_NONE = 0;
inline constexpr int16_t TASK_FATAL_STACK = 1;           // a saved stack pointer outside its stack, or the stack overrun
inline constexpr int16_t TASK_FATAL_POOL_EXHAUSTED = 2;  // the end of the free list reached
inline constexpr int16_t TASK_FATAL_POOL_MISFIT = 3;     // a free run that fits with 5 words or less to spare
inline constexpr int16_t TASK_FATAL_IMPORT = 4;          // an import name not in the binding table
inline constexpr int16_t TASK_FATAL_TASK_ENDED = 5;      // a task's entry function returned

using task_entry_fn = void (*)(int32_t argument);

// One task's control block.
struct task_block_rec {
  task_block_rec* next;                // the next task in the ring (the last links back to the head)
  uint32_t run_ticks_high;             // accumulated run time in ticks, high word
  uint32_t run_ticks_low;              // and low word
  int16_t yield_requested;             // non-zero: passed over once by the next switch
  uint32_t wait_mask;                  // non-zero while the task waits
  uint32_t pending_flags;              // flags signalled and not yet taken by a wait
  uint32_t condition_masks[2];         // by wait kind: the flags that release the wait
  int16_t priority;                    // the larger number runs first
  alignas(16) uint32_t stack[task_stack_words];
  int32_t start_tick;                  // tick_count when the task last started to run
  uint32_t histogram[task_histogram_buckets];  // run periods by length
  int32_t slice;                       // ticks left of a timed wait; 0 none
  int16_t wait_kind;                   // TASK_WAIT_ANY / TASK_WAIT_ALL
  int32_t timeouts[3];                 // configured timeouts by wait kind
  int32_t running_timeout;             // the timeout in force
  char name[task_name_size];
  int16_t number;                      // 1..16
  int32_t saved_stack[2];              // stack pointer and frame at the last switch, bytes into stack
  ucontext_t context;                  // the registers while switched out
};

// The services handed to every task descriptor, in this order.
struct task_services_rec {
  int16_t (*task_switch)();
  task_block_rec* (*create_task)(int16_t number, int16_t priority, int32_t stack_size, int32_t stack_words,
                                 task_entry_fn entry, int32_t argument, int32_t timeout_1, int32_t timeout_2,
                                 const char* name);
  int16_t (*task_wait)(int32_t slice, int16_t kind);
  int16_t (*task_wait_flags)(uint32_t mask, int16_t kind, int32_t slice);
  task_block_rec* (*task_signal)(uint32_t flags, int32_t timeout, int16_t number);
};

// An import of a task descriptor: a name the binding table resolves.
struct task_import_rec {
  const char* name;  // nullptr ends the list
  void* address;     // filled by bind_task_imports
};

// A task descriptor: what start_task_executive binds and starts.
struct task_descriptor_rec {
  task_import_rec* imports;
  void (*start)(const task_services_rec* services);
  void (*tick)();  // called by task_tick; may be null
};

// --- state ---
struct task_executive_rec {
  task_block_rec* current;        // the task running
  task_block_rec* head;           // the ring's head: highest priority
  int16_t task_count;             // tasks created
  uint32_t switch_count;          // task switches made
  int16_t scheduler_active;       // -1 once a switch ran
  int16_t histogram_mode;         // 0 count always, 1 until the limit, 2 stopped
  int32_t histogram_count;        // samples counted in mode 1
  int32_t histogram_limit;
  int16_t histogram_shift;        // buckets are run ticks >> (shift + 12)
  int16_t running;                // -1 while start_task_executive runs the tasks
};
extern task_executive_rec task_exec;
extern task_block_rec task_blocks[task_slot_count];      // the control blocks, filled in creation order
extern task_block_rec* task_slots[task_slot_count];      // by task number - 1; null when free
extern int16_t task_fatal_reason;                         // TASK_FATAL_*, set by a fatal stop
extern const task_services_rec task_services;
extern const task_descriptor_rec* task_descriptors;      // the descriptor table (empty in the control)
extern int16_t task_descriptor_count;

// Block pool: free runs with a 5-word header (size in words, tag, index of
// the next free run, two index words).
inline constexpr int32_t block_pool_words = 0x10000;
inline constexpr uint32_t block_pool_first_run = 0xFFF6;  // words of the one free run after init_block_pool
extern uint32_t block_pool[block_pool_words];
extern int32_t block_pool_free;  // header index of the first free run

// Sparse table: root entries hold the pool index of a level table, 0 none.
inline constexpr int16_t sparse_root_entries = 512;
extern uint32_t sparse_root[sparse_root_entries];

// --- the executive ---
// Clears the slots, creates the idle task, binds and starts every
// descriptor, wakes all tasks and runs them; returns only after a fatal stop.
void start_task_executive();
// The new task's block; null when number is 0 or above 16, the slot is taken
// or 16 tasks exist. stack_size and stack_words are taken as given: every
// task has its block's own stack.
task_block_rec* create_task(int16_t number, int16_t priority, int32_t stack_size, int32_t stack_words,
                            task_entry_fn entry, int32_t argument, int32_t timeout_1, int32_t timeout_2,
                            const char* name);
// Runs the next ready task of the ring; 0 once this task runs again, -1
// when the executive is not running.
int16_t task_switch();
int16_t task_wait(int32_t slice, int16_t kind);
int16_t task_wait_flags(uint32_t mask, int16_t kind, int32_t slice);
// Posts flags to task number; its block, or null for a bad number or an empty slot.
task_block_rec* task_signal(uint32_t flags, int32_t timeout, int16_t number);
void task_tick();
void wake_all_tasks(uint32_t flag);
int16_t set_histogram_mode(int16_t value);
int32_t set_histogram_count(int32_t value);
int32_t set_histogram_limit(int32_t value);
void bind_task_imports(int16_t index);
// Records reason and, inside a running executive, leaves it at once.
void task_executive_fatal(int16_t reason);

// --- pool and sparse table ---
void init_block_pool();
// A block of size bytes with tag from the first free run that fits; null
// after a fatal stop outside the running executive.
uint32_t* allocate_block(int32_t size, uint32_t tag);
int16_t register_sparse_keys();  // 1, 2, 512, 1000000, 1000000; the number registered
void clear_sparse_table();
int16_t register_sparse_key(uint32_t key);  // 0

// Puts this area's RAM words back to their values at program start.
void reset_task_executive_words();
