// Key-script program loading (script thread and CNC thread).
#include "emulator/script_programs.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "executive/alarms.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "transfer/disk_read.h"

std::atomic<int32_t> script_program_state;

namespace {

// Written by the script thread before the request, read by the CNC thread
// after it; the reason the other way round, ordered by script_program_state.
char request_path[script_program_path_size];
char failure_reason[512];

FILE* program_file;
// The file is read a block at a time: a locked getc a character was a
// twentieth of a long MEM run's instructions.
unsigned char program_file_block[65536];
size_t program_file_block_fill, program_file_block_next;

int next_program_file_byte() {
  if (program_file_block_next == program_file_block_fill) {
    program_file_block_next = 0;
    program_file_block_fill = std::fread(program_file_block, 1, sizeof program_file_block, program_file);
    if (program_file_block_fill == 0) return EOF;
  }
  return program_file_block[program_file_block_next++];
}

// The program-text filter of a device read: ';' becomes a blank, letters
// outside comments become upper case, runs of blanks become one, CR and other
// control characters are dropped, a '%' makes the line "%".
// Bytes the filter keeps as they are outside a comment: printable ASCII
// other than the blank, '(' ')' ';' '%' and the lower-case letters.
constexpr struct plain_bytes_rec {
  bool plain[256];
  constexpr plain_bytes_rec() : plain{} {
    for (int c = '!'; c <= '~'; ++c)
      plain[c] = c != '(' && c != ')' && c != ';' && c != '%' && !(c >= 'a' && c <= 'z');
  }
} plain_bytes;

int16_t read_program_file_line(int16_t mode, int16_t filter) {
  if (mode == 0) return 0;
  if (mode != 1 || !program_file) return 0;
  int16_t n = 0;
  bool in_comment = false;
  bool after_blank = true;
  for (;;) {
    if (filter > 0 && !in_comment) {
      // The plain bytes and blanks of the block read, taken here as the
      // filter would take them (most of a line): a plain byte is kept, a
      // blank or tab only after a kept byte.
      const unsigned char* p = program_file_block + program_file_block_next;
      const unsigned char* const block_end = program_file_block + program_file_block_fill;
      for (; p < block_end; ++p) {
        const unsigned char c = *p;
        if (plain_bytes.plain[c]) {
          after_blank = false;
        } else if (c == ' ' || c == '\t') {
          if (after_blank) continue;
          after_blank = true;
        } else {
          break;
        }
        if (n < line_text_limit) token_text_buffer[n++] = c == '\t' ? ' ' : char(c);
      }
      program_file_block_next = size_t(p - program_file_block);
    }
    int c = next_program_file_byte();
    if (c == EOF) {
      if (n == 0) return -1;
      token_text_buffer[n++] = '\n';  // a last line without its LF
      break;
    }
    c &= 0x7F;
    if (filter > 0 && c == '%' && !in_comment) {
      std::memcpy(token_text_buffer, "%\n", 2);
      n = 2;
      while ((c = next_program_file_byte()) != EOF && c != '\n') {
      }
      break;
    }
    if (c == '\n') {
      token_text_buffer[n++] = '\n';
      break;
    }
    if (c == '\t') c = ' ';
    if (c < ' ') continue;
    if (filter > 0) c = filter_program_text_char(c, &in_comment, &after_blank);
    if (c < 0) continue;
    if (n < line_text_limit) token_text_buffer[n++] = char(c);
  }
  if (n < token_text_buffer_size) token_text_buffer[n] = 0;
  return n;
}

}  // namespace

int16_t load_program_file(const char* path, std::string* error) {
  program_file = std::fopen(path, "rb");
  program_file_block_fill = program_file_block_next = 0;
  if (!program_file) {
    *error = std::string("cannot open ") + path;
    return -1;
  }
  save_directory_backup();
  int32_t last_number = -1;
  const int16_t result = load_programs_from_text('2', &last_number, read_program_file_line);
  std::fclose(program_file);
  program_file = nullptr;
  if (result < 0) {
    *error = std::string(path) + ": the program loader refused it";
    if (last_load_alarm != 0) *error += std::string(" (alarm ") + std::to_string(last_load_alarm) + " " +
                                        get_alarm_text(last_load_alarm, 0, 0) + ")";
    return -1;
  }
  const int16_t index = find_program(last_number);
  if (index > 0) current_program = index;
  recompute_program_pointers();
  return 0;
}

void load_script_program() {
  if (script_program_state.load(std::memory_order_acquire) != SCRIPT_PROGRAM_REQUESTED) return;
  std::string error;
  const int16_t result = load_program_file(request_path, &error);
  std::snprintf(failure_reason, sizeof failure_reason, "%s", error.c_str());
  script_program_state.store(result == 0 ? SCRIPT_PROGRAM_LOADED : SCRIPT_PROGRAM_FAILED, std::memory_order_release);
}

bool load_program_from_script(const char* path, std::string* error) {
  if (std::strlen(path) >= sizeof request_path) {
    *error = "load-program: the path is too long";
    return false;
  }
  std::snprintf(request_path, sizeof request_path, "%s", path);
  script_program_state.store(SCRIPT_PROGRAM_REQUESTED, std::memory_order_release);
  for (int ms = 0; ms < 5000; ++ms) {
    const int32_t state = script_program_state.load(std::memory_order_acquire);
    if (state == SCRIPT_PROGRAM_LOADED || state == SCRIPT_PROGRAM_FAILED) {
      script_program_state.store(SCRIPT_PROGRAM_IDLE, std::memory_order_relaxed);
      if (state == SCRIPT_PROGRAM_LOADED) return true;
      *error = std::string("load-program ") + failure_reason;
      return false;
    }
    if (platform::clock_is_virtual())
      platform::advance_virtual_clock(1);
    else
      platform::sleep_ms(1);
  }
  // Not taken within the time: the request is withdrawn unless the CNC
  // thread has just begun with it.
  int32_t requested = SCRIPT_PROGRAM_REQUESTED;
  script_program_state.compare_exchange_strong(requested, SCRIPT_PROGRAM_IDLE);
  *error = std::string("the control did not load ") + path;
  return false;
}
