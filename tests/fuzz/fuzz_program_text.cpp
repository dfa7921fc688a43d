// Program text from outside (a file read from a drive, a received program):
// every line through the tokeniser, then the whole text through the program
// loader into a fresh program store.
#include <cstdint>
#include <cstring>

#include "emulator/keys.h"
#include "program/directory.h"
#include "fuzz_support.h"
#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "emulator/script_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::work_folder();
  // The RAM and the battery-backed image are made once; an input changes
  // only the program store, which clear_program_memory makes empty again
  // (clearing the whole image for every input held the run to a hundred
  // inputs a second).
  static bool ready = [] {
    reset_control_ram();
    std::memset(bbu_image, 0, bbu_area_size);
    program_memory_size = default_program_memory_size();
    return true;
  }();
  (void)ready;
  clear_program_memory();
  // Each line alone through the tokeniser.
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    size_t length = i - start;
    if (length > size_t(token_text_buffer_size)) length = size_t(token_text_buffer_size);
    std::memcpy(token_text_buffer, data + start, length);
    token_text_length = int16_t(length);
    tokenize_block_text(int16_t(length));
    start = i + 1;
  }
  // The whole text as a program file, through the loader with the program
  // text filter of a device read (a program of an existing number is
  // replaced, so the load never waits for an answer).
  std::string path = folder + "/PROGRAM.NC";
  fuzz::write_file(path, data, size);
  clear_key_queue();
  std::string error;
  load_program_file(path.c_str(), &error);
  clear_key_queue();
  return 0;
}
