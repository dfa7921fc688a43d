// The auxiliary axis controller of a type-2 tool changer, whose carousel
// turns on the controller's channel 3 (CNC thread: the control's auxiliary
// link sends and reads through the serial hooks in its periodic service).
// While TOOL CHANGER TYPE 2 is carried out here and no line is attached to
// the auxiliary port, the emulation answers as a healthy controller: it
// takes each channel's target ('S'), starts the move ('B'), which ends at
// once, and answers a poll ('P') with the channel's address and position.
#include "emulator/board_devices.h"

#include <cstring>

namespace {

constexpr int line_size = 40;
constexpr int reply_size = 128;
constexpr char addresses[] = "ZUVW!N";  // one per channel
constexpr int channel_count = 6;

char line[line_size + 1];  // the line being received
int line_length;
char target[channel_count][line_size + 1];    // each channel's last target, as sent
char position[channel_count][line_size + 1];  // each channel's position, as reported
uint8_t reply[reply_size];                    // bytes waiting for the control
int reply_read, reply_count;

void put_reply(const char* text) {
  for (const char* p = text; *p && reply_count < reply_size; ++p) {
    reply[(reply_read + reply_count) % reply_size] = uint8_t(*p);
    ++reply_count;
  }
}

void take_line() {
  line[line_length] = 0;
  const char* at = line_length > 1 ? std::strchr(addresses, line[0]) : nullptr;
  line_length = 0;
  if (!at || !*at) return;
  const int n = int(at - addresses);
  const char* rest = line + 1;
  if (rest[0] == 'S') {
    std::strncpy(target[n], rest + 1, line_size);
  } else if (rest[0] == 'B' && rest[1] == 0) {
    std::memcpy(position[n], target[n], sizeof position[n]);
  } else if (rest[0] == 'P' && rest[1] == 0) {
    char text[line_size + 4] = {line[0], 0};
    std::strcat(text, position[n][0] ? position[n] : "0");
    std::strcat(text, "\r\n");
    put_reply(text);
  }
}

}  // namespace

bool aux_controller_emulated() { return board_changer_type.load(std::memory_order_acquire) == 2; }

void aux_controller_take_byte(uint8_t byte) {
  if (byte == '\n') {
    take_line();
  } else if (byte != '\r') {
    if (line_length < line_size) line[line_length++] = char(byte);
  }
}

int32_t aux_controller_bytes_waiting() { return reply_count; }

int16_t aux_controller_read_byte() {
  if (reply_count == 0) return 0;
  const uint8_t b = reply[reply_read];
  reply_read = (reply_read + 1) % reply_size;
  --reply_count;
  return b;
}
