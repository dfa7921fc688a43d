// The key script's test tooling: inputs held against the emulated pattern,
// and settings and parameters stored on the CNC thread as the control's own
// writers store them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "../support/pass_harness.h"
#include "emulator/host.h"
#include "emulator/hw_emulation.h"
#include "emulator/memory_images.h"
#include "executive/check_words.h"
#include "executive/derived_values.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "program/program_memory.h"

namespace {

struct HeldInputs : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    input_word.store(0);
    input_word_2.store(0);
    init_hardware_emulation();
  }
  void TearDown() override { init_hardware_emulation(); }  // no hold outlives the test
  void passes(int n) {
    for (int i = 0; i < n; ++i) hardware_emulation_pass(++now);
  }
};

TEST_F(HeldInputs, AHeldZeroDropsAnInputThePatternKeepsSet) {
  for (int16_t n : {10, 14, 16, 25}) {
    SCOPED_TRACE(n);
    passes(1);
    EXPECT_EQ(read_input(n), 1);  // the emulation's own pattern
    ASSERT_TRUE(hold_script_input(n, 0));
    EXPECT_EQ(read_input(n), 0);  // at once, before the next pass
    passes(30);
    EXPECT_EQ(read_input(n), 0);
    ASSERT_TRUE(hold_script_input(n, 1));
    passes(3);
    EXPECT_EQ(read_input(n), 1);
  }
}

TEST_F(HeldInputs, BothBanksAndTheNumbersOutside) {
  ASSERT_TRUE(hold_script_input(12, 1));
  ASSERT_TRUE(hold_script_input(40, 1));
  passes(5);
  EXPECT_EQ(read_input(12), 1);
  EXPECT_EQ(read_input_bank2(8), 1);  // input 40 is the second bank's eighth
  EXPECT_EQ(read_input(8), 0);        // the first bank's eighth stays as it was
  input_word_2.store(0);              // the board clears it; the hold puts it back
  passes(1);
  EXPECT_EQ(read_input_bank2(8), 1);
  for (int16_t n : {0, -1, 65, 96}) EXPECT_FALSE(hold_script_input(n, 1)) << n;
}

TEST_F(HeldInputs, OtherWritersKeepTheirBits) {
  ASSERT_TRUE(hold_script_input(14, 0));
  input_word.fetch_or(input_bit_emergency_stop);  // the keypad window's E-STOP
  passes(3);
  EXPECT_TRUE(input_word.load() & input_bit_emergency_stop);
  EXPECT_EQ(read_input(14), 0);
}

// The script's store runs on its own thread; the control's passes take it.
struct ScriptStore : ::testing::Test {
  pass_harness h;
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    // A sound program directory: the passes' program reset checks it.
    directory_check_word = int16_t(~program_directory_crc());
  }
  // A valid number: the script side waits until the control's pass stored it.
  bool store(bool parameter, int n, int32_t value, std::string* error) {
    bool ok = false;
    std::thread script([&] {
      ok = parameter ? store_parameter_from_script(n, value, error) : store_setting_from_script(n, value, error);
    });
    while (script_store_table.load() == 0) std::this_thread::yield();
    while (script_store_table.load() != 0) h.run(1);
    script.join();
    return ok;
  }
};

TEST_F(ScriptStore, AParameterIsStoredWithItsDerivedValuesAndCheckWord) {
  std::string error;
  ASSERT_TRUE(store(true, 10, 0x64, &error)) << error;  // X FUSE LEVEL
  EXPECT_EQ(get_axis_parameter(KIND_FUSE_LEVEL, 0), 100);
  EXPECT_EQ(fuse_level_root[0], 10);  // apply_machine_parameters ran
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
}

TEST_F(ScriptStore, ASettingIsStoredWithItsCheckWord) {
  std::string error;
  ASSERT_TRUE(store(false, 104, 1, &error)) << error;
  EXPECT_EQ(get_setting(104), 1);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
}

// DIMENSIONING takes effect as the SETTINGS page's WRITE makes it: the
// linear axes' unit scale and the modal units follow at once, no restart.
TEST_F(ScriptStore, DimensioningRebuildsTheAxisUnitScale) {
  const struct {
    int32_t choice, linear_scale;
    int16_t units_code;
  } rows[] = {
      {1, 25400, 21},
      {0, 10000, 20},
  };
  for (const auto& r : rows) {
    std::string error;
    ASSERT_TRUE(store(false, SETTING_DIMENSIONING, r.choice, &error)) << error;
    for (int16_t axis = 0; axis <= 2; ++axis)
      EXPECT_EQ(axis_unit_scale[axis], r.linear_scale * get_encoder_scale_factor(axis)) << r.choice << " " << axis;
    EXPECT_EQ(modal_codes[GROUP_UNITS], r.units_code) << r.choice;
    EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum()) << r.choice;
  }
}

TEST_F(ScriptStore, UnknownNumbersAreRefusedWithoutAStore) {
  struct {
    bool parameter;
    int n;
    const char* reason;
  } rows[] = {
      {true, 9999, "unknown parameter 9999"},
      {true, 0, "unknown parameter 0"},
      {false, 201, "unknown setting 201"},
      {false, 0, "unknown setting 0"},
  };
  for (const auto& r : rows) {
    std::string error;
    bool ok = r.parameter ? store_parameter_from_script(r.n, 1, &error) : store_setting_from_script(r.n, 1, &error);
    EXPECT_FALSE(ok) << r.n;
    EXPECT_EQ(error, r.reason);
    EXPECT_EQ(script_store_table.load(), 0);
  }
}

}  // namespace
