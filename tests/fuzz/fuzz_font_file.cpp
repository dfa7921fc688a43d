// A font file beside the program (fonts/*.bin): loaded after the built-in
// fonts, installed, and every installed font draws a line of text. The RAM
// and the screen driver are made once; an input changes only the font area
// and the font tables, which the load and install make again, and pixels.
#include <cstdint>
#include <filesystem>

#include "emulator/resources.h"
#include "fuzz_support.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::work_folder();
  std::filesystem::create_directories(folder + "/fonts");
  static bool ready = [] {
    reset_control_ram();
    init_graphics(1);
    enable_glyph_drawing();
    return true;
  }();
  (void)ready;
  fuzz::write_file(folder + "/fonts/a.bin", data, size);
  std::memset(font_area, 0, 64 * 1024);
  load_fonts_from((folder + "/fonts").c_str());
  install_fonts();
  select_startup_fonts();
  alignas(2) static char wide[2 * 40];
  set_text_unit(wide, 0, wide_text_mark);
  for (int i = 1; i < 38; ++i) set_text_unit(wide, size_t(i), char16_t(30 + 31 * i));
  set_text_unit(wide, 38, 0);
  for (int16_t i = 0; i < font_count; ++i) {
    font_select_rec* previous = select_font(&font_select_table[i]);
    draw_text_at(wide, 10, int16_t(20 * i), 7, 0);
    put_text("AZaz09#[]");
    restore_font(previous);
  }
  return 0;
}
