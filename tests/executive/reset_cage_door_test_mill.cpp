// RESET on the cage changer (type 10): after clearing the sequencer it starts
// the cage door cycle, so a tool the shuttle still holds on the staging
// position is returned to its pocket before the next change; on other
// changers RESET starts no door cycle.
#include "executive/reset.h"
#include "machine_fixture.h"
#include "toolchanger/cage_changer.h"

struct reset_cage_door : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    input_on(14);
    input_on(10);
    for (int w = 0; w < 7; ++w) controller_status_words[w].store(int16_t(0x8000));
    parameter(278, 0x4000);
    device_sequence_flags = 0;
    cage_door_state = 0;
  }
  void TearDown() override {
    parameter(710, 0);
    cage_door_state = 0;
  }
};

TEST_F(reset_cage_door, ResetStartsTheDoorCycleOnTheCageChangerOnly) {
  const struct {
    int16_t changer_type;
    int16_t door_state_before;
    int16_t door_state_after;
  } rows[] = {
      {10, 0, 1},   // idle: the cycle starts
      {10, 99, 1},  // 99 counts as idle for a new request
      {6, 0, 0},    // a servo-arm changer without cage: nothing
      {5, 0, 0},
  };
  for (const auto& r : rows) {
    parameter(710, r.changer_type);
    cage_door_state = r.door_state_before;
    reset_control();
    EXPECT_EQ(cage_door_state, r.door_state_after) << "type " << r.changer_type;
  }
}
