// Check words of the stored tables: CRC-16 (polynomial 0x8005, most
// significant bit first) over little-endian 16-bit words, the program
// directory's check word and the test that the programs in memory add up.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// CRC-16 over byte_count / 2 little-endian words, starting from seed.
uint16_t crc16_words(const uint8_t* data, int32_t byte_count, uint16_t seed);
// Check word of the program directory (program numbers, then offsets).
uint16_t program_directory_crc();
// -1 when the programs in memory do not add up (or one is damaged), else 0.
int16_t program_lengths_mismatch();
