// Numbers of the key script: each is read into a bounded range, and a number
// outside it fails its line (the runner adds FILE:LINE) instead of wrapping,
// overflowing or keeping the run going for hours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/platform/backend.h"

namespace {

// At namespace scope so that the callbacks below can count without capturing anything.
int keys_posted, wheel_notches, clicks;

// Zeroes the counters and returns a new headless backend whose callbacks only count what a script
// line causes. The caller owns it.
std::unique_ptr<platform::backend> script_backend() {
  keys_posted = wheel_notches = clicks = 0;
  platform::host_callbacks cb;
  cb.post_control_key = [](int) { ++keys_posted; };
  cb.on_key = [](platform::key_message, int) {};
  cb.on_wheel = [](int) { ++wheel_notches; };
  cb.on_mouse_down = [](platform::window_id, platform::mouse_button, int, int) { ++clicks; };
  // No key name resolves here, so the argument of a key line can succeed only as a number.
  cb.resolve_key_name = [](const char*) { return -1; };
  std::unique_ptr<platform::backend> b(platform::make_headless_backend());
  b->init(cb);
  return b;
}

}  // namespace

// The large values target particular mistakes. 4294967297 is 2^32 + 1 and would become 1 in 32
// bits; 461168601842738791 ticks times 20 ms would just exceed a signed 64-bit integer. At 50
// ticks a second the limit of 30000 is ten minutes, and the 1080000 that the word long allows is
// six hours.
TEST(KeyScriptNumbers, OutOfRangeNumbersFailTheirLine) {
  struct {
    const char* line;
    const char* error;  // nullptr: the line runs
  } table[] = {
      {"key 255", nullptr},
      {"key 0", "unknown key '0'"},
      {"key 256", "unknown key '256'"},
      {"key 4294967297", "unknown key '4294967297'"},  // would wrap to key 1
      {"key 99999999999999999999", "unknown key '99999999999999999999'"},
      {"pc-key 4294967306", "pc-key's virtual-key number must be a number 1..255, not '4294967306'"},
      {"click 10 4095", nullptr},
      {"click 4294967296 10", "click's X must be a number 0..4095, not '4294967296'"},
      {"click 10 -1", "click's Y must be a number 0..4095, not '-1'"},
      {"wheel -3", nullptr},
      {"wheel 9223372036854775807", "wheel's notch count must be a number -1000..1000, not '9223372036854775807'"},
      {"wheel -9223372036854775808", "wheel's notch count must be a number -1000..1000, not '-9223372036854775808'"},
      {"wheel 1001", "wheel's notch count must be a number -1000..1000, not '1001'"},
      {"wait 0", nullptr},
      {"wait 30001", "wait's tick count must be a number 0..30000, not '30001'"},
      {"wait 461168601842738791", "wait's tick count must be a number 0..30000, not '461168601842738791'"},
      {"wait -5", "wait's tick count must be a number 0..30000, not '-5'"},
      {"wait-text \"X\" 99999999999", "wait-text's tick limit must be a number 0..30000, not '99999999999'"},
      {"wait-text \"X\" 30001", "wait-text's tick limit must be a number 0..30000, not '30001'"},
      {"wait-text \"X\" 1080001 long", "wait-text's tick limit must be a number 0..1080000, not '1080001'"},
      {"wait-text \"X\" 0 longer", "wait-text takes only the word long after its tick limit"},
  };
  for (auto& row : table) {
    // A new backend for each row keeps the counts and any script state of one line out of the
    // next.
    auto b = script_backend();
    std::string error;
    bool ran = platform::run_headless_script_line(b.get(), row.line, &error);
    EXPECT_EQ(ran, row.error == nullptr) << row.line;
    if (row.error) {
      EXPECT_EQ(error, row.error) << row.line;
      // A rejected line must do nothing at all: wheel 1001 may not turn 1000 notches first and
      // then fail.
      EXPECT_EQ(keys_posted + wheel_notches + clicks, 0) << row.line;
    }
  }
}
