// A font file beside the program (fonts/*.bin): loaded after the built-in
// fonts, installed, and every font the file brought draws a line of text.
// The RAM and the screen driver are made once; an input changes only the font
// area and the font tables, which the load and install make again, and
// pixels. The built-in fonts lie in the area before the file's records, the
// same bytes at every input, so they draw the same glyphs every time: they
// draw at the first input only (drawing them at each input took a third of
// the time). The file goes to a folder in memory (fuzz::work_folder).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "emulator/resources.h"
#include "fuzz_support.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::work_folder();
  std::filesystem::create_directories(folder + "/fonts");
  // The end of the built-in fonts' part of the area: a load without a file.
  static const uint32_t builtin_end = [] {
    reset_control_ram();
    init_graphics(1);
    enable_glyph_drawing();
    return load_fonts_from("fonts-none");
  }();
  static bool first_input = true;
  fuzz::write_file(folder + "/fonts/a.bin", data, size);
  // The load writes the area from its start up to the two marker records
  // after the file's record; all of that part of the last input is cleared,
  // so nothing of it is left behind this input's records.
  static uint32_t used = font_area_size;
  std::memset(font_area, 0, used);
  const uint32_t end = load_fonts_from((folder + "/fonts").c_str());
  // (the two marker records behind `end` take 40 bytes; a page is left)
  used = end == 0 ? font_area_size : std::min<uint32_t>(end + 4096, font_area_size);
  install_fonts();
  select_startup_fonts();
  alignas(2) static char wide[2 * 40];
  set_text_unit(wide, 0, wide_text_mark);
  for (int i = 1; i < 38; ++i) set_text_unit(wide, size_t(i), char16_t(30 + 31 * i));
  set_text_unit(wide, 38, 0);
  for (int16_t i = 0; i < font_count; ++i) {
    uint32_t at = 0;  // where the font's segment records lie in the area
    if (font_select_table[i].header != nullptr)
      std::memcpy(&at, font_select_table[i].header + font_segment_ptr_offset, sizeof at);
    if (!first_input && at < builtin_end) continue;
    font_select_rec* previous = select_font(&font_select_table[i]);
    draw_text_at(wide, 10, int16_t(20 * i), 7, 0);
    put_text("AZaz09#[]");
    restore_font(previous);
  }
  first_input = false;
  return 0;
}
