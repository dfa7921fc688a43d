// Program lines with macro expressions through the tokeniser and the block
// parser, as the read-ahead parses a stored block: the first byte picks the
// units (bit 0) and the macro option (bit 1), every following line is
// tokenised and, when the tokeniser keeps it, framed as one stored block and
// parsed. The RAM and battery-backed image are made once; each input resets
// only the words a parse changes (modal codes once, then per line the motion
// queue, alarms and macro stacks), so a run reaches many thousands of inputs a second.
#include <cstdint>
#include <cstring>

#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

namespace {

constexpr int32_t block_at = 2000000;  // far above the (empty) program store

void parse_line(const uint8_t* text, size_t length) {
  if (length > size_t(token_text_buffer_size)) length = size_t(token_text_buffer_size);
  std::memcpy(token_text_buffer, text, length);
  token_text_length = int16_t(length);
  const int16_t n = tokenize_block_text(int16_t(length));
  if (n < 0 || n > tokenized_item_limit) return;
  // '@', the length, the items, ';', the length again, two zero bytes.
  uint8_t* at = program_memory + block_at;
  const int16_t framed = int16_t(n + 4);
  at[0] = '@';
  at[1] = uint8_t(framed);
  std::memcpy(at + 2, block_line_buffer, size_t(n));
  at[framed - 2] = ';';
  at[framed - 1] = uint8_t(framed);
  at[framed] = at[framed + 1] = 0;
  reset_motion_queue();
  empty_macro_stacks();
  alarm_count = 0;
  (void)parse_block(block_at, program_memory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    reset_control_ram();
    std::memset(bbu_image, 0, bbu_image_size);
    clear_program_memory();
    set_parameter_by_number(PAR_MAX_FEED, 650);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  set_setting(SETTING_DIMENSIONING, data[0] & 1);
  set_parameter_by_number(57, (data[0] & 2) ? 0 : CS1_ENABLE_MACRO);
  // Once per input, as at a program's start: the lines that follow keep the
  // modal codes of the ones before (the reset checks the offset tables' check
  // word, far too slow for every line).
  reset_modal_codes();
  size_t start = 1;
  for (size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    parse_line(data + start, i - start);
    start = i + 1;
  }
  return 0;
}
