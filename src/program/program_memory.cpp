// The program store's code tables and the item helpers that every walker of
// stored blocks uses (CNC thread; the executor reads through them too).
#include <cstring>

#include "program/program_memory.h"

#include "executive/alarms.h"

uint8_t program_flags[directory_entries];
int16_t program_list_rows;
int32_t program_memory_size = default_program_memory_size();

uint8_t address_letter_kind(int16_t ch) {
  if (ch >= 'A' && ch <= '`') return address_letter_kinds[ch - 'A'];
  return 0;
}

int32_t get_item_value24(const uint8_t* data, int32_t pos) {
  int32_t high = int16_t(uint16_t(data[pos + 1] | (data[pos + 2] << 8)));
  return int32_t(uint32_t(high) << 8) | data[pos];
}

int32_t get_item_value32(const uint8_t* data, int32_t pos) {
  return int32_t((uint32_t(data[pos + 1]) << 24) | (uint32_t(data[pos + 2]) << 16) |
                 (uint32_t(data[pos + 3]) << 8) | data[pos + 4]);
}

int32_t get_item_value(const uint8_t* item, int16_t code) {
  if (letter_class_table[code & 0xFF] == 2) return item[1];
  return get_item_value24(item, 1);
}

int32_t skip_comment_item(const uint8_t* data, int32_t offset) {
  // offset is just after the '('; the ')' may lie at most 80 bytes after '('.
  for (int32_t p = offset; p < offset + comment_span_limit; ++p) {
    if (data[p] == ')') return (p + 2) & ~1;
  }
  post_alarm(ALARM_STRING_TOO_LONG);
  return -1;
}

int32_t skip_dprnt_item(const uint8_t* data, int32_t offset) {
  return (offset + data[offset + 2] + 1) & ~1;
}

int32_t next_item(const uint8_t* data, int32_t pos) {
  uint8_t code = data[pos];
  if (code == 0) return pos;
  switch (letter_class_table[code]) {
    case 1:
    case 2:
    case 4:
      if (code == '(') return skip_comment_item(data, pos + 1);
      if (code == '!' && data[pos + 1] == 33) {
        // Sound form: a DPRNT length that cannot hold its own frame would make
        // every walker stand still; such an item cannot be walked.
        if (data[pos + 2] < 5) return -1;
        return skip_dprnt_item(data, pos);
      }
      return pos + 2;
    case 8:
    case 16:
    case 32:
    case 48:
      return pos + 4;
    case 50:
    case 64:
      return pos + 6;
    default:
      return -1;
  }
}

int16_t token_display_char(int16_t code) {
  code &= 0xFF;
  if (code <= 96) return code;
  // The chamfer and radius words keep their own characters in every form, so
  // a shown ",R" or ",C" reads back as the same word.
  if (code == 128 || code == 160 || code == 192) return '`';
  if (code == 155) return '^';
  if constexpr (is_lathe) {
    // The long F and E codes 0x7B-0x7F show as themselves; the letter they
    // stand for is long_value_letter's.
    if (code >= 123 && code <= 127) return code;
    if (code >= 225) return int16_t(code - 160);
    return int16_t((code & 0x1F) | 0x40);
  }
  if (code == 222 || code == 224) return int16_t(code - 128);
  if (code >= 225) return int16_t(code - 160);
  return int16_t((code & 0x1F) | 0x40);
}

int16_t long_value_letter(int16_t code) {
  code &= 0xFF;
  if constexpr (is_lathe) {
    if (code == 0x7B || code == 0x7D || code == 0x7F) return 'F';
    if (code == 0x7C || code == 0x7E) return 'E';
  }
  return 0;
}

int16_t long_value_decimals(int16_t code) {
  code &= 0xFF;
  if (long_value_letter(code) == 0) return 0;
  return (code == 0x7B || code == 0x7C) ? 5 : 6;
}

int16_t token_letter(int16_t code) {
  code &= 0xFF;
  if (int16_t l = long_value_letter(code)) return l;
  if (code < 65 || code > 218) return 0;
  int16_t low = code & 0x1F;
  if (low < 1 || low > 26) return 0;
  return int16_t('A' + low - 1);
}

int16_t encode_address_word(int16_t code, int32_t value, uint8_t* out) {
  uint8_t cls = letter_class_table[code & 0xFF];
  out[0] = uint8_t(code);
  switch (cls) {
    case 0:
    case 1:
    case 2:
    case 4:
      out[1] = uint8_t(value);
      return 2;
    case 50:
      out[1] = 0;
      out[2] = uint8_t(uint32_t(value) >> 24);
      out[3] = uint8_t(uint32_t(value) >> 16);
      out[4] = uint8_t(uint32_t(value) >> 8);
      out[5] = uint8_t(value);
      return 6;
    default:
      out[1] = uint8_t(value);
      out[2] = uint8_t(uint32_t(value) >> 8);
      out[3] = uint8_t(uint32_t(value) >> 16);
      return 4;
  }
}

void reset_program_memory_words() {
  // Program memory itself is battery-backed.
  std::memset(program_flags, 0, sizeof program_flags);
  program_list_rows = 0;
  program_memory_size = default_program_memory_size();
}
