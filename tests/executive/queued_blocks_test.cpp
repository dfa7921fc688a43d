// The alarm block and the lettered code block fill the fields both
// configurations' records share the same way: this file runs unchanged in
// the MILL and the LATHE build, each with its own record and commit.
#include "exec_core_fixture.h"

#include "executive/block_builders.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

namespace {

struct QueuedBlocks : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    reset_modal_codes();
    reset_motion_queue();
    // The program block the records come from.
    block_start_position = 4321;
    block_program_index = 6;
    block_source_flags = 0x40;
    call_stack_depth = 2;
    mirror_bits = 0x100;
    run_mode_marks = 0x8000;
  }
};

struct queued_case {
  const char* name;
  void (*queue)();
  int16_t letter, code;
};

const queued_case queued_cases[] = {
    {"alarm block", [] { queue_special_block(314); }, 0, -314},
    {"code block", [] { queue_code_block('M', 30); }, 'M', 30},
};

}  // namespace

TEST_F(QueuedBlocks, FillTheSharedFieldsAlike) {
  for (const queued_case& c : queued_cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // What a builder left in the slot before goes, except the axis word a clear keeps.
    motion_block_rec& r = motion_queue[0];
    r.value = r.centre_i = r.centre_j = r.radius = r.length_2 = r.feed = r.cos = r.sin = 99;
    r.kind[AXIS_X] = 3;
    r.target[AXIS_X] = 99;
    r.flags = BLOCK_EXACT_STOP;
    r.ready = 5;
    read_ahead_running = 1;
    c.queue();
    EXPECT_EQ(motion_queue_write_index.load(), 1);
    EXPECT_EQ(motion_queue_count.load(), 1);
    EXPECT_EQ(r.letter, c.letter);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.value | r.centre_i | r.centre_j | r.radius | r.length_2 | r.feed | r.cos | r.sin, 0);
    EXPECT_EQ(r.kind[AXIS_X] | r.target[AXIS_X], 0);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.ready, 0);
    EXPECT_EQ(uint16_t(r.marks), 0x8100);
    EXPECT_EQ(r.memory_position, 4321);
    EXPECT_EQ(r.program_index, 6);
    EXPECT_EQ(r.source_flags, 0x40);
    EXPECT_EQ(r.nesting_depth, 2);
    EXPECT_EQ(r.serial, 0);
    EXPECT_EQ(r.file_marker, 0);
    // Only an alarm block stops the reading.
    EXPECT_EQ(read_ahead_running, c.code < 0 ? 0 : 1);
    // The next slot is open.
    EXPECT_EQ(motion_queue[1].flags, 0);
    EXPECT_EQ(uint16_t(motion_queue[1].marks), 0x8100);
  }
}
