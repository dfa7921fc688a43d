// Stand-in for the disk read side of the transfers until the file-device
// transfers are built: the line reader reads a host file named by
// open_disk_read_file, applying the program-text filter.
#include "transfer/disk_read.h"

#include <cstdio>
#include <cstring>

#include "program/detokenizer.h"
#include "program/tokenizer.h"

int32_t disk_received_bytes;

namespace {
FILE* read_file;
}  // namespace

// PENDING: the open request goes to the file server through the mailbox;
// here a host file is opened directly.
bool open_disk_read_file(const char* host_path) {
  if (read_file) std::fclose(read_file);
  read_file = std::fopen(host_path, "rb");
  disk_received_bytes = 0;
  return read_file != nullptr;
}

// PENDING: wait on the mailbox reply or the operator's RESET.
int16_t wait_disk_open_reply() { return read_file ? 0 : -1; }

// PENDING: read the characters through the file server's 512-byte blocks;
// this body applies the program-text filter to a host file.
int16_t disk_receive_line(int16_t mode, int16_t filter) {
  if (mode == 0) return 0;
  if (mode != 1) {
    if (read_file) std::fclose(read_file);
    read_file = nullptr;
    return 0;
  }
  if (!read_file) return -1;
  int16_t n = 0;
  bool in_comment = false;
  bool after_blank = true;
  for (;;) {
    int c = std::fgetc(read_file);
    if (c == EOF) {
      if (n == 0) return -1;
      token_text_buffer[n++] = '\n';  // a last line without its LF
      break;
    }
    ++disk_received_bytes;
    c &= 0x7F;
    if (filter == 0) {
      if (c == '%') token_text_buffer[n++] = '%';
      if (c == '\n' || c == ';') break;
      continue;
    }
    if (c == 26) {
      std::memcpy(token_text_buffer, "%\n", 2);
      n = 2;
      break;
    }
    if (c == '%' && !in_comment) {
      std::memcpy(token_text_buffer, "%\n", 2);
      n = 2;
      // The rest of the physical line is not program text.
      while ((c = std::fgetc(read_file)) != EOF && c != '\n') ++disk_received_bytes;
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      token_text_buffer[n++] = '\n';
      break;
    }
    if (c == '\t') c = ' ';
    if (c < ' ') continue;
    c = filter_program_text_char(c, &in_comment, &after_blank);
    if (c < 0) continue;
    if (n < line_text_limit) token_text_buffer[n++] = char(c);
  }
  if (n < token_text_buffer_size) token_text_buffer[n] = 0;
  return n;
}

// PENDING: draw the progress window of the transfer.
void show_disk_progress(int16_t, int16_t, int32_t, int32_t, int16_t) {}

// PENDING: delete the named file on the current device and refresh the listing.
void delete_device_file() {}

void reset_disk_read_words() {
  // A file left open by an ended control thread is closed, not leaked.
  if (read_file) std::fclose(read_file);
  read_file = nullptr;
  disk_received_bytes = 0;
}
