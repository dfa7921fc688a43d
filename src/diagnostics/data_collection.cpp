// Debug data collection: start, the millisecond sampler and the dump. The
// words sampled are read through the control address map, so a watch address
// that names no mapped word samples 0. Runs on the CNC thread.
#include "diagnostics/data_collection.h"

#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"
#include "transfer/transfer_frame.h"

// Samples lie interleaved, one word per channel in each round: with two channels, entries 0 and 1
// are the first round and 2 and 3 the second.
int32_t data_collection_buffer[data_collection_size];
int32_t data_collection_index;
int16_t data_collection_channels;
int32_t data_collection_active;
int16_t data_collection_rate;
int16_t data_collection_delay;
int16_t data_collection_remaining;
int16_t data_collection_running;
uint32_t watch_addresses[4];
// Copy of the watch addresses taken at the start. Sampling reads through it, so typing another
// non-zero address during a collection does not redirect a channel.
uint32_t sample_pointers[4];

namespace {

// Address 0 marks an unused channel and gives 0 without a read, although the map does have an area
// starting there.
int32_t read_watched_word(uint32_t address) {
  uint32_t value = 0;
  if (address == 0 || read_address_long(address, &value) != 0) return 0;
  return int32_t(value);
}

}  // namespace

void start_data_collection_if_armed() {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON || data_collection_active) return;
  for (uint32_t a : watch_addresses)
    if (a != 0) {
      start_data_collection();
      return;
    }
}

// Restarts at the head of the buffer, overwriting earlier samples as it goes. The channel count is
// fixed here for the later dump; a count of 0 becomes 4.
void start_data_collection() {
  std::memcpy(sample_pointers, watch_addresses, sizeof sample_pointers);
  // TR on the input line always samples every millisecond.
  if (data_collection_rate < 1 || std::strncmp(input_line, "TR", 2) == 0) data_collection_rate = 1;
  data_collection_active = 1;
  data_collection_index = 0;
  int16_t n = 0;
  for (uint32_t a : watch_addresses)
    if (a != 0) ++n;
  data_collection_channels = n >= 1 && n <= 3 ? n : 4;
}

// One call is one step of the sampling clock. While no collection is active it holds the delay at
// 1, so the next one starts with a full interval.
void sample_data_collection() {
  if (!data_collection_active) {
    data_collection_delay = 1;
    data_collection_running = 0;
    data_collection_remaining = 0;
    return;
  }
  // Kept: the product is cut to 16 bits before the division, as the shown figure always was.
  const int16_t product = int16_t(((data_collection_size - data_collection_index) / 1000 + 1) * data_collection_rate);
  data_collection_remaining = int16_t(product / (data_collection_channels > 0 ? data_collection_channels : 4));
  data_collection_running = -1;
  // The delay counts from 1 up to the rate: at rate 3 two calls only count and the third samples
  // and returns it to 1.
  if (data_collection_delay < data_collection_rate) {
    ++data_collection_delay;
    return;
  }
  // Ends the collection. The samples stay in the buffer for the dump.
  if (data_collection_index >= data_collection_end || data_collection_index < 0) {
    data_collection_index = 0;
    data_collection_active = 0;
    return;
  }
  for (int i = 0; i < 4; ++i) {
    // Clearing a watch address during a collection drops its channel.
    if (watch_addresses[i] == 0) continue;
    // Checked for each word, as a round of several channels may reach the end of the buffer
    // partway through.
    if (data_collection_index >= data_collection_size) break;
    data_collection_buffer[data_collection_index++] = read_watched_word(sample_pointers[i]);
  }
  data_collection_delay = 1;
}

void run_data_collection_ticks(int16_t elapsed_ticks) {
  if (elapsed_ticks <= 0) return;
  // Widened before multiplying, so a long gap does not overflow 16 bits. The missed calls are made
  // up in one burst.
  const int32_t calls = int32_t(elapsed_ticks) * data_collection_calls_per_tick;
  for (int32_t i = 0; i < calls; ++i) sample_data_collection();
}

// Writes the whole buffer, however far the collection got. The first line that fails ends the dump
// with -1 and without the finished message.
int16_t write_data_collection_lines(int16_t (*write_line)(const char* text)) {
  int16_t channels = data_collection_channels;
  // Also keeps the division below from meeting the 0 left by a reset.
  if (channels < 1 || channels > 4) channels = 4;
  const int32_t lines = data_collection_size / channels;  // 10000, 5000, 3333 or 2500
  // Four values of up to 11 characters, three commas and the terminator need 48 bytes.
  char line[64];
  for (int32_t n = 0; n < lines; ++n) {
    const int32_t* v = data_collection_buffer + n * channels;
    // The 3-channel dump's last line reads entries 9996..9998 and stays inside the buffer.
    switch (channels) {
      case 1: format_string(line, "%ld", v[0]); break;
      case 2: format_string(line, "%ld,%ld", v[0], v[1]); break;
      case 3: format_string(line, "%ld,%ld,%ld", v[0], v[1], v[2]); break;
      default: format_string(line, "%ld,%ld,%ld,%ld", v[0], v[1], v[2], v[3]); break;
    }
    if (write_line(line) != 0) return -1;
  }
  show_message(get_message_text(MESSAGE_ADDRESS_DUMP_FINISHED), 0);
  return 0;
}

int16_t dump_data_collection(int16_t writer) {
  int16_t (*const functs[2])(const char*) = {write_disk_line, write_line_rs232};
  // Any destination other than the disk goes to RS-232.
  return write_data_collection_lines(functs[writer == DEST_DISK ? 0 : 1]);
}

int16_t write_debug_samples(int16_t destination) { return dump_data_collection(destination); }

int16_t write_no_data() { return 0; }

void reset_data_collection_words() {
  std::memset(data_collection_buffer, 0, sizeof data_collection_buffer);
  data_collection_index = 0;
  data_collection_channels = 0;
  data_collection_active = 0;
  data_collection_rate = 0;
  // Starts at 1, like the idle sampler; from 0 the first sample would come one call late.
  data_collection_delay = 1;
  data_collection_remaining = 0;
  data_collection_running = 0;
  std::memset(watch_addresses, 0, sizeof watch_addresses);
  std::memset(sample_pointers, 0, sizeof sample_pointers);
}
