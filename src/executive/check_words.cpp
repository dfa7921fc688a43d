// Check-word arithmetic of the stored tables (CNC thread).
#include "executive/check_words.h"

#include <array>

#include "program/block_store.h"
#include "program/program_memory.h"

namespace {

// The CRC of one byte run high bit first from a zero register: the register
// after a byte is the old one shifted by eight, xored with the row of the
// byte that left it, so a word takes two lookups instead of sixteen steps.
constexpr auto crc16_byte_table = [] {
  std::array<uint16_t, 256> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint16_t crc = uint16_t(b << 8);
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    t[b] = crc;
  }
  return t;
}();

}  // namespace

uint16_t crc16_words(const uint8_t* data, int32_t byte_count, uint16_t seed) {
  uint16_t crc = seed;
  for (int32_t i = 0; i + 1 < byte_count; i += 2) {
    // Words are read explicitly as little-endian, whatever the host, and run
    // high byte first.
    crc = uint16_t((crc << 8) ^ crc16_byte_table[uint8_t(crc >> 8) ^ data[i + 1]]);
    crc = uint16_t((crc << 8) ^ crc16_byte_table[uint8_t(crc >> 8) ^ data[i]]);
  }
  return crc;
}

uint16_t program_directory_crc() {
  int32_t count = program_count;
  if (count < 0) count = 0;
  if (count > directory_entries) count = directory_entries;
  uint16_t crc = crc16_words(bbu_array<uint8_t>(bbu::program_numbers), count * 4, 0);
  return crc16_words(bbu_array<uint8_t>(bbu::program_offsets), count * 4, crc);
}

int16_t program_lengths_mismatch() {
  int32_t sum = 0;
  for (int16_t i = 0; i < program_count && i < directory_entries; ++i) {
    int32_t length = get_program_length(program_offsets[i]);
    if (length <= 3) {
      program_flags[i] = program_damaged;
      return -1;
    }
    sum += length;
  }
  return sum == memory_used_end ? 0 : -1;
}
