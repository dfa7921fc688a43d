#include <gtest/gtest.h>

#include "executive/check_words.h"

namespace {
const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
}  // namespace

TEST(Crc16Words, EmptyBlockReturnsTheSeed) {
  EXPECT_EQ(crc16_words(bytes(""), 0, 0), 0);
  EXPECT_EQ(crc16_words(bytes("ab"), 0, 0x1234), 0x1234);
}

TEST(Crc16Words, Vectors) {
  struct row {
    const char* data;
    int32_t count;
    uint16_t seed;
    uint16_t crc;
  };
  // Words are little-endian in memory and run high byte first, so "21436587"
  // is the standard check stream "12345678" (CRC-16, polynomial 0x8005).
  const row rows[] = {
      {"\x01\x00", 2, 0, 0x8005},      // the single word 0x0001
      {"\xff\xff", 2, 0, 0x800D},
      {"21436587", 8, 0, 0x95FD},
      {"21436587x", 9, 0, 0x95FD},     // an odd last byte is ignored
      {"2143658", 7, 0, crc16_words(bytes("214365"), 6, 0)},
  };
  for (const row& r : rows) EXPECT_EQ(crc16_words(bytes(r.data), r.count, r.seed), r.crc) << r.data;
}

TEST(Crc16Words, ChainsThroughTheSeed) {
  uint16_t first = crc16_words(bytes("2143"), 4, 0);
  EXPECT_EQ(crc16_words(bytes("6587"), 4, first), 0x95FD);
}

TEST(Crc16Words, EveryWordAsTheBitwiseDefinition) {
  // The register shifted word by word, high bit first, as the stored check
  // words were made: every byte value in both halves of a word, any seed.
  auto bitwise = [](const uint8_t* data, int32_t count, uint16_t crc) {
    for (int32_t i = 0; i + 1 < count; i += 2) {
      uint16_t word = uint16_t(data[i] | (data[i + 1] << 8));
      for (int bit = 0; bit < 16; ++bit, word = uint16_t(word << 1))
        crc = uint16_t(((crc ^ word) & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
  };
  uint8_t data[1024];
  for (int i = 0; i < 1024; ++i) data[i] = uint8_t(i * 7 + i / 256);
  for (uint16_t seed : {0x0000, 0x1234, 0xFFFF})
    EXPECT_EQ(crc16_words(data, 1024, seed), bitwise(data, 1024, seed)) << seed;
}
