// A language file beside the program (languages/M1601*.BIN): loaded after the
// built-in blocks, registered, and chosen as the operator language.
#include <cstdint>
#include <filesystem>

#include "emulator/resources.h"
#include "executive/settings_access.h"
#include "fuzz_support.h"
#include "screen/languages.h"
#include "screen/lang_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::work_folder();
  static bool ready = [&] {
    fuzz::fresh_screen();
    std::filesystem::create_directories(folder + "/lang");
    std::memset(flash_image, 0xFF, flash_image_size);
    return true;
  }();
  (void)ready;
  fuzz::write_file(folder + "/lang/M1601A.BIN", data, size);
  // The loader writes the flash from its start up to the end of the sector
  // that closes the built-in list and leaves the rest erased; only that
  // part of the last input is erased again (refilling all 5 MB held the run
  // to twenty inputs a second).
  static uint32_t written = flash_image_size;
  std::memset(flash_image, 0xFF, written);
  load_languages_from((folder + "/lang").c_str());
  written = language_builtin_end != 0 ? language_builtin_end : flash_image_size;
  // The file's own block is the second language; the first byte picks which
  // one is chosen (each choice scans the whole language area once).
  set_setting(82, size > 0 ? data[0] % 3 : 1);
  choose_language();
  for (int16_t n = 1; n < 400; n += 37) (void)std::strlen(get_lang_text(n));
  return 0;
}
