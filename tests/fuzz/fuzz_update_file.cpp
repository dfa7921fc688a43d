// The update file check: the first block of a binary (the input's first 512
// bytes, the rest of the block '0' as the open leaves it) through the
// signature check, then the loaders' fit check with a destination, load
// offset and size taken from the input's last nine bytes. A binary the fit
// check passes must end inside its destination.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "emulator/memory_images.h"
#include "fuzz_support.h"
#include "transfer/software_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::work_folder();
  char block[512];
  std::memset(block, '0', sizeof block);
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  char text[64];
  const int16_t kind = identify_binary_block(block, text);
  if (std::strlen(text) >= sizeof text) std::abort();
  if (kind != binary_invalid && kind != binary_mill && kind != binary_lathe && kind != binary_dual) std::abort();
  if (size < 9) return 0;
  const uint8_t* tail = data + size - 9;
  const int16_t flash = tail[0] & 1;
  int32_t offset, bytes;
  std::memcpy(&offset, tail + 1, 4);
  std::memcpy(&bytes, tail + 5, 4);
  if (binary_fits(flash, offset, bytes) != 0) return 0;
  // Whole 512-byte blocks are written from the offset.
  const int64_t end = int64_t(offset) + (int64_t(bytes) + 511) / 512 * 512;
  const int64_t limit = flash ? int64_t(get_flash_end()) : int64_t(bbu_image_size);
  if (offset < 0 || bytes < 0 || end > limit) std::abort();
  return 0;
}
