// The transfer frame: opening and closing '%' lines, end-of-block sequences,
// the leader and the DC codes, over the disk and RS-232 writers.
#include "transfer/transfer_frame.h"

#include <cstring>

#include "emulator/keys.h"
#include "executive/settings_access.h"
#include "transfer/disk_transfer.h"
#include "transfer/rs232.h"
#include "transfer/xmodem.h"

// Builds the frame around a transfer, sending the same '%' and end-of-block steps to disk or
// serial through two tables indexed by destination. A caller runs send_transfer_start, writes its
// data lines, then calls send_transfer_end. Both stop with -1 at the first checked step that
// fails. The serial path adds control codes or XMODEM steps and a leader outside the '%' lines;
// disk_flush_state links the closing end of block to the disk text writer.
int16_t disk_flush_state;

namespace {

// Character writers, by destination (used for the frame's '%').
int16_t (*const char_functs[2])(int16_t) = {write_disk_char, send_char_rs232};
// Text writers, by destination (used for the end-of-block sequence).
int16_t (*const text_functs[2])(const char*) = {write_disk_text, send_text_rs232};

// Every value but DEST_DISK gives 1, so the index stays inside the two-entry tables.
int16_t destination_index(int16_t dest) { return dest == DEST_DISK ? 0 : 1; }

}  // namespace

void format_end_of_block(int16_t dest, char* out) {
  if (dest == DEST_DISK) {
    std::strcpy(out, "\r\n");
    return;
  }
  switch (get_setting(SETTING_EOB_PATTERN)) {
    case 0: std::strcpy(out, "\r\n"); break;
    case 1: std::strcpy(out, "\n"); break;
    case 2: std::strcpy(out, "\n\r\r"); break;
    case 3: std::strcpy(out, "\r"); break;
    default: out[0] = 0; break;
  }
}

int16_t write_end_of_block(int16_t dest) {
  // Fits the longest sequence, LF CR CR, plus its terminating zero.
  char eob[4];
  format_end_of_block(dest, eob);
  if (dest == DEST_DISK && disk_flush_state == 2) disk_flush_state = 1;
  return text_functs[destination_index(dest)](eob);
}

int16_t send_leader(int16_t count) {
  const int32_t protocol = get_setting(SETTING_SYNCHRONIZATION);
  const char ch = get_setting(SETTING_LEADER_TO_PUNCH) == 1 ? ' ' : 0;
  for (int16_t i = 0; i < count && !key_waiting(); ++i)
    if (put_transfer_char(protocol, ch) != 0) return -1;
  // A key pressed during the last character still counts as a stop, even with all count characters
  // sent.
  return key_waiting() ? -1 : 0;
}

int16_t send_transfer_start(int16_t dest) {
  const int16_t d = destination_index(dest);
  if (d == 1) {
    const int32_t protocol = get_setting(SETTING_SYNCHRONIZATION);
    if (protocol == 2 && send_char_rs232(DC2) != 0) return -1;
    if (protocol == 3) xmodem_send(0);
    if (get_setting(SETTING_LEADER_TO_PUNCH) != 0 && send_leader(240) != 0) return -1;
  }
  if (write_end_of_block(dest) != 0) return -1;
  if (char_functs[d]('%') != 0) return -1;
  return write_end_of_block(dest);
}

int16_t send_transfer_end(int16_t dest) {
  const int16_t d = destination_index(dest);
  if (char_functs[d]('%') != 0) return -1;
  // Must come before the closing end of block: write_end_of_block turns 2 into 1 for the disk just
  // before calling the text writer, so earlier line ends leave the state alone.
  disk_flush_state = 2;
  if (write_end_of_block(dest) != 0) return -1;
  if (d == 0) return 0;
  if (get_setting(SETTING_LEADER_TO_PUNCH) != 0 && send_leader(120) != 0) return -1;
  const int32_t protocol = get_setting(SETTING_SYNCHRONIZATION);
  if (protocol == 2) return send_char_rs232(DC4);
  if (protocol == 3) return xmodem_flush_packet();
  return 0;
}

int16_t write_line_rs232(const char* text) {
  if (send_text_rs232(text) != 0) return -1;
  return write_end_of_block(DEST_RS232);
}

int16_t send_char_rs232(int16_t ch) {
  // A zero ch makes an empty text.
  const char text[2] = {char(ch), 0};
  return send_text_rs232(text);
}

void reset_transfer_frame_words() {
  disk_flush_state = 0;
}
