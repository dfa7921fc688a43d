// Key-script lines: every line of the input through the headless script
// runner's own step, with callbacks that do nothing. Lines that name a path
// with '/' are left out so that no file outside the run's folder is touched.
#include <cstdint>
#include <cstring>
#include <string>

#include "emulator/platform/backend.h"
#include "fuzz_support.h"

namespace {

platform::backend* script_backend() {
  static platform::backend* b = [] {
    fuzz::work_folder();
    platform::run_options options;
    options.headless = true;
    options.virtual_clock = true;  // waits move virtual time only
    platform::host_callbacks cb;
    cb.post_control_key = [](int) {};
    cb.on_key = [](platform::key_message, int) {};
    cb.on_wheel = [](int) {};
    cb.on_mouse_down = [](platform::window_id, platform::mouse_button, int, int) {};
    cb.on_command = [](int) {};
    cb.resolve_key_name = [](const char* name) { return std::strcmp(name, "KWRITE") == 0 ? 13 : -1; };
    cb.write_snapshot = [](const char*) { return false; };
    cb.screen_text = [] { return std::string("OPERATION: MEM"); };
    platform::init(options, cb);
    platform::backend* made = platform::make_headless_backend();
    made->init(cb);
    return made;
  }();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::backend* b = script_backend();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string::npos) return 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string error;
    platform::run_headless_script_line(b, text.substr(start, end - start), &error);
    start = end + 1;
  }
  return 0;
}
