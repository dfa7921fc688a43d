// The turret's recovery step by turret type: the motor turrets (types 2 and
// 3) forget their station and index back to the tool they held, so their
// own rotation starts with its home search; the servo turret of type 4 is
// re-seated (unclamped and clamped again) only when it reads unlocked; the
// other types are left alone.
#include <vector>

#include "../interpreter/interpreter_support.h"

#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "interpreter/motion_queue.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/turret.h"

namespace {

struct LatheTurretRecovery : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
    set_parameter_by_number(209, 0);
    set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
    set_setting(SETTING_TOOL_AT_POWER_UP, 1);
    saved_inputs = input_word.load();
  }
  void TearDown() override {
    input_word.store(saved_inputs);
    interpreter_test::TearDown();
  }
  uint32_t saved_inputs = 0;
  static void set_input(int16_t n, bool on) {
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  static std::vector<int32_t> device_codes() {
    std::vector<int32_t> codes;
    for (int16_t i = 0; i < motion_queue_write_index.load(); ++i)
      if (motion_queue[i].letter == 'T' && motion_queue[i].value == TURRET_DEVICE_WORD)
        codes.push_back(motion_queue[i].radius);
    return codes;
  }
  static int32_t rotation_tool(int32_t code) {
    for (int16_t i = 0; i < motion_queue_write_index.load(); ++i)
      if (motion_queue[i].letter == 'T' && motion_queue[i].value == TURRET_DEVICE_WORD && motion_queue[i].radius == code)
        return motion_queue[i].length_2;
    return -1;
  }
};

TEST_F(LatheTurretRecovery, MotorTurretsSearchHomeAndReturnToTheirTool) {
  struct row {
    int16_t type, tool_before;
    int32_t expected_tool;  // the rotation's tool
  };
  const row rows[] = {
      {2, 5, 5},
      {3, 5, 5},
      {2, 0, 1},  // no tool known: the tool at power-up
      {3, 0, 1},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    tool_in_spindle.store(c.tool_before);
    recover_turret();
    const int32_t base = c.type == 2 ? TURRET_MOTOR_2_BASE : TURRET_MOTOR_3_BASE;
    EXPECT_EQ(tool_in_spindle.load(), 0) << "type " << c.type;  // the station is forgotten: home first
    EXPECT_EQ(device_codes(), (std::vector<int32_t>{base + 12, base + 13, base + 11, base + 14, base + 15, base + 10}))
        << "type " << c.type;
    EXPECT_EQ(rotation_tool(base + 11), c.expected_tool) << "type " << c.type;
  }
}

TEST_F(LatheTurretRecovery, ServoTurretIsReseatedOnlyWhenUnlocked) {
  struct row {
    int16_t type;
    bool unlocked;
    size_t codes;  // device blocks queued
  };
  const row rows[] = {
      {4, false, 0},
      {4, true, 4},   // unclamp, wait, clamp, wait
      {1, true, 0},   // type 1 has no recovery step here
      {0, true, 0},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    set_input(LINPUT_TURRET_UNLOCKED, c.unlocked);
    set_input(LINPUT_TURRET_LOCKED, !c.unlocked);
    tool_in_spindle.store(3);
    recover_turret();
    EXPECT_EQ(device_codes().size(), c.codes) << "type " << c.type << (c.unlocked ? " unlocked" : " locked");
    EXPECT_EQ(tool_in_spindle.load(), 3);
  }
}

}  // namespace
