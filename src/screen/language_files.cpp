// The services by which the control knows a language file on a device and
// talks to the file server about it: the language code table, the software
// version in a file name, the right-aligned size field of a listing, the
// mailbox reply helpers, the device error texts, the load position behind the
// built-in blocks and the end of the language list in the language area.
// CNC thread; the mailbox and the reply word are shared with the file server.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/language_loader.h"
#include "screen/languages.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/network_settings.h"

const language_code_rec language_code_table[language_code_count] = {
    {"CS", {'C', 'Z', 'E', 'C', 'H', ' ', ' ', ' ', ' ', ' '}, {}},
    {"DE", {'D', 'E', 'U', 'T', 'S', 'C', 'H', 'E', ' ', ' '}, {}},
    {"EN", {'E', 'N', 'G', 'L', 'I', 'S', 'H', ' ', ' ', ' '}, {}},
    {"ES", {'E', 'S', 'P', 'A', 'N', 'O', 'L', ' ', ' ', ' '}, {}},
    {"FR", {'F', 'R', 'A', 'N', 'C', 'A', 'I', 'S', ' ', ' '}, {}},
    {"IT", {'I', 'T', 'A', 'L', 'I', 'A', 'N', 'O', ' ', ' '}, {}},
    {"JP", {'J', 'A', 'P', 'A', 'N', 'E', 'S', 'E', ' ', ' '}, {}},
    {"KO", {'K', 'O', 'R', 'E', 'A', 'N', ' ', ' ', ' ', ' '}, {}},
    {"NL", {'D', 'U', 'T', 'C', 'H', ' ', ' ', ' ', ' ', ' '}, {}},
    {"PL", {'P', 'O', 'L', 'I', 'S', 'H', ' ', ' ', ' ', ' '}, {}},
    {"PT", {'P', 'O', 'R', 'T', 'U', 'G', 'U', 'E', 'S', ' '}, {}},
    {"RO", {'R', 'O', 'M', 'A', 'N', 'I', 'A', 'N', ' ', ' '}, {}},
    {"RU", {'R', 'U', 'S', 'S', 'I', 'A', 'N', ' ', ' ', ' '}, {}},
    {"SV", {'S', 'W', 'E', 'D', 'I', 'S', 'H', ' ', ' ', ' '}, {}},
    {"TR", {'T', 'U', 'R', 'K', 'I', 'S', 'H', ' ', ' ', ' '}, {}},
    {"ZH", {'C', 'H', 'I', 'N', 'E', 'S', 'E', ' ', ' ', ' '}, {}},
    {"BG", {'B', 'U', 'L', 'G', 'A', 'R', 'I', 'A', 'N', ' '}, {}},
    {"HR", {'C', 'R', 'O', 'A', 'T', 'I', 'A', 'N', ' ', ' '}, {}},
    {"SR", {'S', 'E', 'R', 'B', 'I', 'A', 'N', ' ', ' ', ' '}, {}},
    {"SK", {'S', 'L', 'O', 'V', 'A', 'K', ' ', ' ', ' ', ' '}, {}},
};

int32_t flash_load_position;
int32_t flash_bank_base;
uint8_t language_area_flag;
uint8_t language_area_flag2;

int16_t find_language_code(char c1, char c2, int16_t show) {
  const char a = char(std::toupper(uint8_t(c1)));
  const char b = char(std::toupper(uint8_t(c2)));
  for (const language_code_rec& row : language_code_table) {
    if (row.code[0] != a || row.code[1] != b) continue;
    if (show) {
      char name[sizeof row.name + 1] = {};
      std::memcpy(name, row.name, sizeof row.name);
      print_formatted("%s ", name);
    }
    return 1;
  }
  return 0;
}

int16_t check_file_version(const char* name, int16_t show) {
  // Characters 5, 6, 8 and 9 of "VER M16.01X" are the version in a file name.
  const char* version = get_version_text();
  const char wanted[4] = {version[5], version[6], version[8], version[9]};
  const bool match = std::memcmp(name + 1, wanted, 4) == 0;
  if (show) {
    if (match) {
      put_text("VC");
      goto_text_cell(2, 21);
      print_text_padded("", 13);
    } else {
      goto_text_cell(2, 21);
      put_text("VERSION ERROR");
    }
  }
  return match ? 1 : 0;
}

int32_t parse_right_aligned_number(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return -1;  // sound form: an empty field is no number
  int64_t value = 0;
  int64_t place = 1;
  for (size_t i = length; i-- > 0;) {
    const char c = text[i];
    if (c != ' ' && (c < '0' || c > '9')) return -1;
    value += (c == ' ' ? 0 : c - '0') * place;
    // Sound form: a number beyond int32 is no size of a listed file.
    if (value > INT32_MAX) return -1;
    if (place < 10000000000) place *= 10;
  }
  return int32_t(value);
}

void copy_mailbox_text() { std::memcpy(token_text_buffer, file_device_mailbox + mbox::data, 512); }

int16_t take_file_reply() {
  const int16_t code = file_server_reply_code.load(std::memory_order_acquire);
  set_reply_code(0);
  if (code != 255) disk_busy = 0;
  return code;
}

const char* get_device_error_text(int16_t code) {
  switch (uint8_t(code)) {
    case 231: return "TRYING TO ACCESS SERVER FOR LANGUAGES";
    case 233: return "FLOPPY ABORT";
    case 234: return "DISK NOT IN DRIVE";
    case 240: return "DISK NOT IN DRIVE";
    case 241: return "DISK WRITE PROTECTED";
    case 249: return "FILE NOT FOUND, MAYBE CASE SENSITIVE";
    case 250: return "DISK NOT READABLE";
    default: return "UNDEFINED FLOPPY ERROR";
  }
}

int16_t get_boot_device_code() {
  const int16_t major = file_board_version_major;
  if (major >= 7 && major <= 9) request_network_settings();
  // A board of version 10 and above is told that the control restarts.
  if (major > 9) set_mailbox_command('x');
  return major;
}

int32_t get_flash_load_position() { return flash_load_position; }
void set_flash_load_position(int32_t position) { flash_load_position = position; }
void set_flash_bank_base(int32_t value) { flash_bank_base = value; }

const uint8_t* find_language_list_end(const uint8_t* from, const uint8_t* to) {
  const uint8_t* end = nullptr;
  const uint8_t* p = from;
  while (p + 8 <= to) {
    if (p[0] == '_' && std::memcmp(p, "__T__FLS", 8) == 0) {
      end = p + 20;
      p += 22;
      continue;
    }
    ++p;
  }
  return end;
}

int16_t put_language_area_byte(int32_t offset, uint8_t byte) {
  const uint8_t* start = get_language_area_start();
  // Sound form: nothing is stored outside the language area.
  if (offset < 0 || start + offset > get_language_area_end()) return -1;
  flash_image[(start - flash_image) + offset] = byte;
  return byte;
}

int16_t query_language_area_flag() {
  if (language_area_flag) return 1;
  language_area_flag2 = 0;
  return 0;
}

int32_t language_load_position(int16_t next_above) {
  uint32_t sector = get_flash_sector_size();
  if (sector == 0) sector = 0x20000;
  const uint8_t* start = get_language_area_start();
  const uint8_t* end = find_language_list_end(start, get_language_area_end() + 1);
  const uint32_t list_end = end ? uint32_t(end - start) : 0;
  uint32_t position = next_above ? (list_end / sector + 1) * sector : (list_end + sector - 1) / sector * sector;
  // The built-in blocks end on a sector boundary: nothing loaded goes before it.
  if (position < language_builtin_end) position = language_builtin_end;
  return int32_t(position);
}

int16_t finish_loaded_block(int32_t start, int32_t end) {
  if (end <= start) return -1;
  uint8_t* block = flash_image + start;
  if (convert_language_block(block, uint32_t(end - start)) != 0) return 0;
  std::memset(block, 0, size_t(end - start));
  return -1;
}

void reset_language_files_words() {
  flash_load_position = 0;
  flash_bank_base = 0;
  language_area_flag = 0;
  language_area_flag2 = 0;
}
