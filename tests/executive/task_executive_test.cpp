// The task executive: task creation and its refusals, the stack pattern and
// start frame, the ring order by priority, the block pool and the sparse
// table, and whole runs of tasks on their own stacks (waits, signals, yield,
// time slices, the run-time histogram) that end with a fatal stop whose
// reason the test reads. These runs switch stacks and are not part of the
// ThreadSanitizer build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/tick_count.h"
#include "executive/control_ram.h"
#include "executive/machine_state.h"
#include "executive/task_executive.h"

namespace {

struct TaskExecutive : ::testing::Test {
  void SetUp() override {
    reset_control_ram();
    tick_count.store(0);
  }
  void TearDown() override { reset_task_executive_words(); }
  static void nothing(int32_t) {}
  static task_block_rec* make(int16_t number, int16_t priority, const char* name = "T") {
    return create_task(number, priority, 4096, 64, nothing, 0, 0, 0, name);
  }
  static std::vector<int16_t> ring_numbers() {
    std::vector<int16_t> out;
    const task_block_rec* t = task_exec.head;
    do {
      out.push_back(t->number);
      t = t->next;
    } while (t != task_exec.head);
    return out;
  }
};

TEST_F(TaskExecutive, CreationRefusals) {
  EXPECT_EQ(make(0, 5), nullptr);
  EXPECT_EQ(make(17, 5), nullptr);
  for (int16_t n = 1; n <= 16; ++n) ASSERT_NE(make(n, 5), nullptr) << n;
  EXPECT_EQ(make(3, 5), nullptr) << "a taken slot";
  task_slots[2] = nullptr;  // a free slot, but 16 tasks exist
  EXPECT_EQ(make(3, 5), nullptr) << "the seventeenth task";
  EXPECT_EQ(task_exec.task_count, 16);
}

TEST_F(TaskExecutive, NameStackPatternAndStartFrame) {
  task_block_rec* t = create_task(4, 9, 4096, 64, nothing, 77, 11, 22, "FIFTEEN CHARS!!");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->name), "FIFTEEN CHA");
  for (int i = 11; i < task_name_size; ++i) EXPECT_EQ(t->name[i], 0);
  EXPECT_EQ(task_slots[3], t);
  EXPECT_EQ(task_exec.current, t) << "the first task becomes current";
  int32_t written = 0;
  for (int32_t i = 0; i < task_stack_words; ++i) {
    if (t->stack[i] == task_stack_fill) continue;
    EXPECT_GE(i, task_stack_words - task_initial_frame_words) << "word " << i << " outside the start frame";
    ++written;
  }
  EXPECT_GT(written, 0) << "the start frame holds the entry and its argument";
  EXPECT_EQ(int32_t(t->stack[task_stack_words - 2]), 77) << "the start argument";
  EXPECT_EQ(t->timeouts[0], 11);
  EXPECT_EQ(t->timeouts[1], 22);
}

TEST_F(TaskExecutive, RingOrderByPriority) {
  const struct { int16_t number, priority; } made[] = {{1, 5}, {2, 10}, {3, 7}, {4, 10}, {5, 1}, {6, 12}, {7, 7}};
  for (const auto& m : made) ASSERT_NE(make(m.number, m.priority), nullptr);
  // Equal priorities keep their order of creation.
  EXPECT_EQ(ring_numbers(), (std::vector<int16_t>{6, 2, 4, 3, 7, 1, 5}));
  EXPECT_EQ(task_exec.current->number, 1);
}

TEST_F(TaskExecutive, BlockPoolFirstFit) {
  init_block_pool();
  EXPECT_EQ(block_pool[0], block_pool_first_run);
  uint32_t* a = allocate_block(10, 7);  // 3 words
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, &block_pool[5]);
  EXPECT_EQ(block_pool[0], 3u);
  EXPECT_EQ(block_pool[1], 7u);
  EXPECT_EQ(block_pool_free, 8);
  EXPECT_EQ(block_pool[8], block_pool_first_run - 8);
  uint32_t* b = allocate_block(4, 9);
  EXPECT_EQ(b, &block_pool[13]);
  // A run that fits with 5 words or less to spare, and the end of the list, are fatal.
  const uint32_t left = block_pool[block_pool_free];
  EXPECT_EQ(allocate_block(int32_t(left - 5) * 4, 1), nullptr);
  EXPECT_EQ(task_fatal_reason, TASK_FATAL_POOL_MISFIT);
  EXPECT_EQ(allocate_block(int32_t(left + 1) * 4, 1), nullptr);
  EXPECT_EQ(task_fatal_reason, TASK_FATAL_POOL_EXHAUSTED);
}

TEST_F(TaskExecutive, SparseKeyMakesItsTables) {
  init_block_pool();
  clear_sparse_table();
  EXPECT_EQ(register_sparse_key(0x00800001), 0);
  for (int16_t i = 0; i < sparse_root_entries; ++i) EXPECT_EQ(sparse_root[i] != 0, i == 1) << i;
  const uint32_t level2 = sparse_root[1];
  EXPECT_EQ(block_pool[level2 - 4], 2u) << "tag of the second level";
  const uint32_t level3 = block_pool[level2 + 0];
  ASSERT_NE(level3, 0u);
  EXPECT_EQ(block_pool[level3 - 4], 3u);
  const uint32_t leaves = block_pool[level3 + 0];
  ASSERT_NE(leaves, 0u);
  EXPECT_EQ(block_pool[leaves - 4], 4u);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(block_pool[leaves + i] != 0, i == 1) << "leaf " << i;
  EXPECT_EQ(block_pool[block_pool[leaves + 1] - 4], 5u);

  clear_sparse_table();
  EXPECT_EQ(register_sparse_keys(), 5);
  EXPECT_NE(sparse_root[0], 0u);
  EXPECT_EQ(sparse_root[1], 0u);
}

// --- whole runs ---

std::vector<std::string> run_log;
int16_t* bound_current_key;

void worker_a(int32_t) {
  run_log.push_back("A1");
  tick_count.fetch_add(3 * 8192);  // a run of bucket 3
  task_wait_flags(0x5, TASK_WAIT_ALL, 0);
  run_log.push_back("A2");
  task_wait(0, TASK_WAIT_ANY);  // its own event, signalled by B
  run_log.push_back("A3");
}

void worker_b(int32_t argument) {
  run_log.push_back("B1 " + std::to_string(argument));
  task_signal(0x1, 0, 2);
  task_switch();  // A still waits for 0x4 as well: the idle task runs, then B again
  run_log.push_back("B2");
  task_signal(0x4, 0, 2);
  task_signal(0x2, 0, 2);  // A's own event, pending for its next wait
  task_switch();
  run_log.push_back("B3");
  task_switch();  // A's own event releases it; it ends the run
}

task_import_rec test_imports[] = {{"cc", nullptr}, {nullptr, nullptr}};

void start_workers(const task_services_rec* services) {
  services->create_task(2, 10, 4096, 64, worker_a, 0, 100, 200, "WORKER A");
  services->create_task(3, 5, 4096, 64, worker_b, 42, 100, 200, "WORKER B");
  bound_current_key = static_cast<int16_t*>(test_imports[0].address);
}

const task_descriptor_rec worker_descriptors[] = {{test_imports, start_workers, nullptr}};

TEST_F(TaskExecutive, TasksRunUntilOneEnds) {
  run_log.clear();
  task_descriptors = worker_descriptors;
  task_descriptor_count = 1;
  start_task_executive();
  EXPECT_EQ(task_fatal_reason, TASK_FATAL_TASK_ENDED);
  // The idle task has the highest priority, so A (10) runs before B (5);
  // A's wait for all of 0x5 outlasts B's first signal.
  EXPECT_EQ(run_log, (std::vector<std::string>{"A1", "B1 42", "B2", "A2", "B3", "A3"}));
  EXPECT_EQ(task_slots[1]->histogram[3], 1u) << "A's first run of 3 x 8192 ticks";
  EXPECT_EQ(task_slots[1]->run_ticks_low, 3u * 8192u);
  EXPECT_EQ(task_slots[1]->pending_flags, task_wake_flag) << "the flags that released the waits are taken";
  EXPECT_EQ(bound_current_key, &current_key) << "the import \"cc\" is bound";
  EXPECT_EQ(std::string(task_slots[0]->name), "IDLE TASK");
  EXPECT_EQ(task_slots[0]->priority, 15);
}


int32_t ticks_seen;

void sleeper(int32_t) {
  run_log.push_back("S1");
  task_wait_flags(0x10, TASK_WAIT_ANY, 2);  // no one signals: the slice ends the wait
  run_log.push_back("S2");
}

void ticker(int32_t) {
  run_log.push_back("T1");
  task_tick();
  task_switch();  // the sleeper still has a tick of its slice: back here
  run_log.push_back("T2");
  task_tick();
  task_slots[1]->yield_requested = 1;  // passed over once
  task_switch();
  run_log.push_back("T3");
  task_switch();
}

void start_sleeper(const task_services_rec* services) {
  services->create_task(2, 10, 4096, 64, sleeper, 0, 0, 0, "SLEEPER");
  services->create_task(3, 5, 4096, 64, ticker, 0, 0, 0, "TICKER");
}
void count_tick() { ++ticks_seen; }

const task_descriptor_rec sleeper_descriptors[] = {{nullptr, start_sleeper, count_tick}};

TEST_F(TaskExecutive, SliceEndsAWaitAndYieldPassesOverOnce) {
  run_log.clear();
  ticks_seen = 0;
  task_descriptors = sleeper_descriptors;
  task_descriptor_count = 1;
  set_histogram_mode(1);
  set_histogram_count(0);
  set_histogram_limit(2);
  start_task_executive();
  EXPECT_EQ(task_fatal_reason, TASK_FATAL_TASK_ENDED);
  EXPECT_EQ(run_log, (std::vector<std::string>{"S1", "T1", "T2", "T3", "S2"}));
  EXPECT_EQ(ticks_seen, 2) << "each tick calls the descriptor's tick function";
  uint32_t counted = 0;
  for (const task_block_rec& t : task_blocks)
    for (uint32_t n : t.histogram) counted += n;
  EXPECT_EQ(counted, 2u) << "mode 1 counts up to the limit";
  EXPECT_EQ(task_exec.histogram_mode, 2);
  EXPECT_GT(task_exec.switch_count, 2u);
}

task_import_rec unknown_imports[] = {{"cc", nullptr}, {"zz", nullptr}, {nullptr, nullptr}};
bool unknown_started;
void start_unknown(const task_services_rec*) { unknown_started = true; }
const task_descriptor_rec unknown_descriptors[] = {{unknown_imports, start_unknown, nullptr}};

TEST_F(TaskExecutive, AnImportNotBoundStopsTheStart) {
  unknown_started = false;
  task_descriptors = unknown_descriptors;
  task_descriptor_count = 1;
  start_task_executive();
  EXPECT_EQ(task_fatal_reason, TASK_FATAL_IMPORT);
  EXPECT_FALSE(unknown_started);
  EXPECT_EQ(unknown_imports[0].address, &current_key);
}

TEST_F(TaskExecutive, SignalRefusalsAndRelease) {
  EXPECT_EQ(task_signal(1, 0, 0), nullptr);
  EXPECT_EQ(task_signal(1, 0, 17), nullptr);
  EXPECT_EQ(task_signal(1, 0, 5), nullptr) << "an empty slot";
  make(1, 5);
  task_block_rec* t = make(5, 3);
  t->wait_kind = TASK_WAIT_ALL;
  t->condition_masks[1] = 0x3;
  t->wait_mask = 0x3;
  EXPECT_EQ(task_signal(0x1, 40, 5), t);
  EXPECT_EQ(t->wait_mask, 0x3u) << "one of the two flags";
  EXPECT_EQ(t->running_timeout, 40);
  task_signal(0x2, 0, 5);
  EXPECT_EQ(t->wait_mask, 0u);
  EXPECT_EQ(task_switch(), -1) << "the executive is not running";
}

}  // namespace
