// The directory integrity check and rebuild (CNC thread; the pause waits on
// tick_count, which the hardware-emulation thread advances, sleeping through
// the host's waiting hook so that it takes a second of the control's clock,
// virtual or real).
#include "program/directory_check.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "transfer/memory_walk.h"

int16_t directory_checked;

namespace {

constexpr int32_t ticks_per_second = 50;

bool check_word_wrong() { return uint16_t(directory_check_word) != uint16_t(~program_directory_crc()); }

// One second by the control's tick; the check is confirmed after it.
void pause_one_second() {
  int32_t start = tick_count.load();
  while (tick_count.load() - start < ticks_per_second) wait_pause_hw();
}

}  // namespace

void check_program_directory() {
  if (directory_checked) return;
  if (check_word_wrong()) {
    pause_one_second();
    if (check_word_wrong()) repair_program_directory(1);
  }
  if (program_lengths_mismatch()) {
    pause_one_second();
    if (program_lengths_mismatch()) repair_program_directory(2);
  }
  directory_checked = -1;
}

namespace {

bool index_in_directory(int32_t index) { return index >= 0 && index < program_count; }

// What every reader of a program relies on: a count the tables hold, a used
// end inside program memory, the check word and the lengths adding up.
bool directory_sound() {
  if (program_count < 1 || program_count > max_directory_count) return false;
  if (memory_used_end < 0 || memory_used_end > program_memory_size) return false;
  return !check_word_wrong() && !program_lengths_mismatch();
}

}  // namespace

void check_program_directory_at_start() {
  directory_checked = 0;
  check_program_directory();
  if (!directory_sound()) {
    // Sound form: a directory the rebuild cannot make whole would crash every
    // start in the first program view; the memory starts empty instead.
    post_alarm(ALARM_PROGRAM_COUNT_CHANGED);
    clear_program_memory();
    directory_check_word = int16_t(~program_directory_crc());
  }
  // The chosen programs are indices into the directory (the selection may
  // stand on the "ALL" row behind the last entry).
  if (!index_in_directory(current_program)) current_program = 1;
  if (!index_in_directory(tail_program)) tail_program = 1;
  if (selected_program < 0 || selected_program > program_count) selected_program = 1;
}

void repair_program_directory(int16_t mode) {
  post_alarm(mode == 1 ? 205 : 212);  // PROGRAMS CRC ERROR / PROG INTEGRITY ERROR
  int16_t count = 0;
  int32_t walked = walk_program_memory(&count);
  if (walked == 0) {
    rebuild_program_directory(count);
    return;
  }
  int32_t end = -walked;
  if (end < memory_used_end) return;  // the programs found end before it: nothing more
  end = (end + 1) & ~1;
  if (end > program_memory_size) end = program_memory_size;
  memory_used_end = end;
  post_alarm(ALARM_FREE_MEMORY_PTR_CHANGED);
  if (mode == 1 || count != program_count) rebuild_program_directory(count);
}

int32_t read_header_number(int32_t offset) {
  if (program_memory[offset + 2] != 'O') return -1;
  return get_item_value24(program_memory, offset + 3);
}

void rebuild_program_directory(int16_t count) {
  if (program_count != count) post_alarm(ALARM_PROGRAM_COUNT_CHANGED);
  program_count = 0;
  program_list_rows = 0;
  int32_t offset = 0;
  bool mdi_found = false;
  int16_t entered = 0;
  for (int16_t k = 0; k < count && entered < max_directory_count; ++k) {
    int32_t number = read_header_number(offset);
    if (number < 0) {
      number = mdi_found ? 0 : mdi_program_number;
      mdi_found = true;
    }
    insert_directory_entry(number, offset, false);
    ++entered;
    int32_t length = get_program_length(offset);
    if (length <= 0) break;
    offset += length;
  }
  for (int16_t i = program_count; i < directory_entries; ++i) {
    program_offsets[i] = no_program_offset;
    program_numbers[i] = no_program_number;
    program_flags[i] = 0;
  }
  for (int16_t i = 0; i < program_count; ++i) program_flags[i] = 0;
  current_program = 1;
  selected_program = 1;
  tail_program = 1;
  directory_check_word = int16_t(~program_directory_crc());
  if (check_word_wrong()) post_alarm(ALARM_PROGRAMS_CRC);
}

void reset_directory_check_words() {
  directory_checked = 0;
}
