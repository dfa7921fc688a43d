// A picture from outside: the input as an 8-bit BMP drawn at a few places
// on and off the screen. (The planar pictures are the program's own and come
// without a size; they are not outside input.)
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "screen/frame_buffer_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    fuzz::work_folder();
    fuzz::fresh_screen();
    return true;
  }();
  (void)ready;
  // The picture sits in an aligned copy of its own, as a loaded file would.
  std::vector<uint32_t> copy((size + 3) / 4 + 1, 0);
  std::memcpy(copy.data(), data, size);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(copy.data());
  static const int16_t places[][2] = {{0, 0}, {1000, 700}, {-500, -300}, {32767, 32767}, {-32768, 100}};
  for (auto& p : places) {
    draw_bmp_image(p[0], p[1], bytes, size, -1);
    draw_bmp_image(p[0], p[1], bytes, size, 7);
  }
  if (size >= 54) {
    (void)get_bmp_dimension(bytes, 0);
    (void)get_bmp_dimension(bytes, 1);
  }
  return 0;
}
