// Built-in programs (CNC thread). Their texts are resources of the program;
// every line goes through the tokeniser as a typed or loaded line would, so
// the stored form is the program store's own. The texts use the macro
// syntax, which the tokeniser accepts only with the macro option on: while a
// built-in text is tokenised the option is seen as on, and the parameter is
// given back its own value at once (its check word never changes).
#include "program/builtin_programs.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "config.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/languages.h"

namespace {

// Resources holding built-in program texts, in the order they are stored.
// The engraving program serves the MILL's G47; the LATHE has no G47 and no
// program 9876, so its list starts at the quick code's template program
// (each configuration embeds its own text of it). The probing macros follow
// in the MILL, the parts loader's programs of the RUN MODE screen in the
// LATHE.
constexpr int32_t mill_program_resources[] = {
    RES_ENGRAVING_PROGRAM,      RES_QUICK_CODE_PROGRAM,     RES_PROBE_MACRO_FIRST,      RES_PROBE_MACRO_FIRST + 1,
    RES_PROBE_MACRO_FIRST + 2,  RES_PROBE_MACRO_FIRST + 3,  RES_PROBE_MACRO_FIRST + 4,  RES_PROBE_MACRO_FIRST + 5,
    RES_PROBE_MACRO_FIRST + 6,  RES_PROBE_MACRO_FIRST + 7,  RES_PROBE_MACRO_FIRST + 8,  RES_PROBE_MACRO_FIRST + 9,
    RES_PROBE_MACRO_FIRST + 10, RES_PROBE_MACRO_FIRST + 11, RES_PROBE_MACRO_FIRST + 12};
static_assert(std::size(mill_program_resources) == 2 + probe_macro_count);
constexpr int32_t lathe_program_resources[] = {
    RES_QUICK_CODE_PROGRAM,       RES_LOADER_PROGRAM_FIRST,     RES_LOADER_PROGRAM_FIRST + 1,
    RES_LOADER_PROGRAM_FIRST + 2, RES_LOADER_PROGRAM_FIRST + 3};
static_assert(std::size(lathe_program_resources) == 1 + loader_program_count);
constexpr const int32_t* builtin_program_resources = is_mill ? mill_program_resources : lathe_program_resources;
constexpr int16_t builtin_program_count =
    int16_t(is_mill ? std::size(mill_program_resources) : std::size(lathe_program_resources));

// The macro option seen as on for the lifetime of the guard.
struct macro_syntax_on {
  int32_t saved = common_switch_1();
  macro_syntax_on() { set_par<57>(saved | CS1_ENABLE_MACRO); }
  ~macro_syntax_on() { set_par<57>(saved); }
};

// Walks the lines of a program text: each call puts the next line that holds
// something (not a '%' line) into token_text_buffer without its end and
// trailing blanks; its length, or -1 at the end of the text. Sound form: a
// line longer than the tokeniser takes is refused (-2), never cut.
struct text_lines {
  const char* text;
  uint32_t size;
  uint32_t at = 0;

  int16_t next() {
    while (at < size && text[at] != 0) {
      const uint32_t start = at;
      while (at < size && text[at] != '\n' && text[at] != 0) ++at;
      uint32_t end = at;
      if (at < size && text[at] == '\n') ++at;
      while (end > start && (text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
      uint32_t first = start;
      while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
      if (first == end || text[first] == '%') continue;
      if (end - first >= uint32_t(line_text_limit)) return -2;
      std::memcpy(token_text_buffer, text + first, end - first);
      token_text_buffer[end - first] = 0;
      return int16_t(end - first);
    }
    return -1;
  }
};

// The program number of an "O" line in token_text_buffer, -1 when it is none.
int32_t program_line_number() {
  int16_t kind = 1;
  if (parse_program_name_line(token_text_buffer, &kind) < 0) return -1;
  const int32_t number = parse_decimal_digits(program_name_digits);
  return number > program_number_limit ? -1 : number;
}

// Frames the line in token_text_buffer as one stored block at out (room
// bytes); the block's length, or -1 when it is refused, holds several
// blocks (a ';' in its text) or does not fit.
int32_t frame_block(uint8_t* out, int32_t room, int16_t length) {
  if (std::memchr(token_text_buffer, ';', size_t(length))) return -1;
  const int16_t items = tokenize_block_text(length);
  if (items <= 0) return -1;
  const int32_t size = items + 4;
  if (size > block_length_limit || size > room) return -1;
  out[0] = '@';
  std::memcpy(out + 2, block_line_buffer, size_t(items));
  out[size - 2] = ';';
  out[1] = out[size - 1] = uint8_t(size);
  return size;
}

uint8_t* engraving_slot() {
  if (builtin_engraving_program == nullptr) return nullptr;
  const uint8_t* slot = builtin_engraving_program;
  if (slot < flash_image || slot + engraving_slot_size > flash_image + get_flash_end() + 1) return nullptr;
  return flash_image + (slot - flash_image);
}

}  // namespace

const char* builtin_program_text(int16_t index, uint32_t* size) {
  *size = 0;
  if (index < 0 || index >= builtin_program_count) return nullptr;
  return reinterpret_cast<const char*>(
      find_host_resource(builtin_program_resources[index], size));
}

// Bytes of the stored program in the slot, with its terminator; 0 when the
// slot holds none.
int32_t engraving_slot_length(const uint8_t* slot) {
  int32_t at = 0;
  while (at + 4 <= int32_t(engraving_slot_size) - 2 && slot[at] == '@' && slot[at + 1] >= 4) at += slot[at + 1];
  if (at == 0 || slot[at] != 0 || slot[at + 1] != 0) return 0;
  return at + 2;
}

// The copy lies at the top of program memory's free space, where only a
// program memory that fills up to it could reach.
int32_t engraving_copy_start(int32_t length) { return (program_memory_size - length) & ~int32_t(1); }

int32_t builtin_engraving_offset() {
  const uint8_t* slot = engraving_slot();
  if (slot == nullptr) return -1;
  const int32_t length = engraving_slot_length(slot);
  if (length == 0) return -1;
  const int32_t start = engraving_copy_start(length);
  if (start < memory_used_end + block_length_limit) return -1;  // no room behind the programs
  std::memcpy(program_memory + start, slot, size_t(length));
  return start;
}

bool builtin_engraving_copy_intact(int32_t offset) {
  const uint8_t* slot = engraving_slot();
  if (slot == nullptr) return false;
  const int32_t length = engraving_slot_length(slot);
  return length > 0 && offset == engraving_copy_start(length) && memory_used_end <= offset &&
         std::memcmp(program_memory + offset, slot, size_t(length)) == 0;
}

int16_t prepare_engraving_slot() {
  uint8_t* slot = engraving_slot();
  if (slot == nullptr) return -1;
  uint32_t size = 0;
  const char* text = is_mill ? builtin_program_text(0, &size) : nullptr;
  std::memset(slot, 0, engraving_slot_size);
  if (text == nullptr) return -1;
  macro_syntax_on macro;
  text_lines lines{text, size};
  int32_t at = 0;
  const int32_t room = int32_t(engraving_slot_size) - 2;  // the terminator
  for (int16_t length = lines.next(); length != -1; length = lines.next()) {
    const int32_t block = length < 0 ? -1 : frame_block(slot + at, room - at, length);
    if (block < 0) {
      std::memset(slot, 0, engraving_slot_size);
      return -1;
    }
    at += block;
  }
  slot[at] = slot[at + 1] = 0;
  return at > 0 ? 0 : -1;
}

int16_t store_builtin_program(const char* text, uint32_t size) {
  text_lines lines{text, size};
  if (lines.next() < 0) return -1;
  const int32_t number = program_line_number();
  if (number < 0) return -1;
  if (find_program(number) >= 0) return 0;
  macro_syntax_on macro;
  const int32_t start = memory_used_end;
  lines = text_lines{text, size};
  for (int16_t length = lines.next(); length != -1; length = lines.next()) {
    if (length < 0 || store_text_block(length) <= 0) {
      memory_used_end = start;
      return -1;
    }
  }
  if (memory_used_end + 2 > program_memory_size) {
    memory_used_end = start;
    return -1;
  }
  program_memory[memory_used_end] = 0;
  program_memory[memory_used_end + 1] = 0;
  memory_used_end += 2;
  const int16_t index = insert_directory_entry(number, start, true);
  if (index < 0) {
    memory_used_end = start;
    return -1;
  }
  tail_program = index;  // stored last for now; load_builtin_programs puts the current program back
  return 1;
}

int16_t load_builtin_programs() {
  int16_t stored = 0;
  bool refused = false;
  for (int16_t i = 0; i < builtin_program_count; ++i) {
    uint32_t size = 0;
    const char* text = builtin_program_text(i, &size);
    if (text == nullptr) continue;
    const int16_t r = store_builtin_program(text, size);
    if (r < 0) refused = true;
    if (r > 0) ++stored;
  }
  // The built-in programs go in at the end of memory, where the program
  // stored last is the one the editor, the program view and the run position
  // start from. The current program is put back there, so a first start shows
  // and runs the operator's program and not a built-in one.
  if (stored > 0 && current_program >= 0 && current_program < program_count && tail_program != current_program)
    move_program_to_end(current_program);
  if (stored > 0) recompute_program_pointers();
  return refused ? -1 : stored;
}
