// The control address map: areas, range checks and the checked accesses.
#include "diagnostics/address_map.h"

#include <cstring>

#include "emulator/memory_images.h"
#include "screen/frame_buffer_driver.h"

debug_variables_rec debug_variables;

namespace {

// Bytes of the language area: the flash range the memory area table names for it.
uint32_t language_area_size() {
  const memory_area_rec& l = memory_area_table.language;
  if (l.last < l.first || l.first >= flash_image_size) return 0;
  const uint32_t last = l.last < flash_image_size ? l.last : flash_image_size - 1;
  return last - l.first + 1;
}

// The area rows, in address order.
int area_rows(address_area_rec* rows) {
  rows[0] = {address_area::battery, ADDRESS_BATTERY, bbu_area_size, true};
  rows[1] = {address_area::text_plane, ADDRESS_TEXT_PLANE, uint32_t(text_plane_size), true};
  rows[2] = {address_area::debug_variables, ADDRESS_DEBUG_VARIABLES, uint32_t(sizeof debug_variables), true};
  rows[3] = {address_area::language, ADDRESS_LANGUAGE, language_area_size(), false};
  return 4;
}

// The byte array behind an area; index 0 is the area's first address.
uint8_t* area_bytes(address_area a) {
  switch (a) {
    case address_area::battery: return bbu_image;
    case address_area::text_plane: return text_char_plane;
    case address_area::debug_variables: return reinterpret_cast<uint8_t*>(&debug_variables);
    case address_area::language: return flash_image + memory_area_table.language.first;
    case address_area::none: break;
  }
  return nullptr;
}

// The bytes of a checked range, or null when the range is refused.
uint8_t* checked_bytes(uint32_t address, uint32_t count, bool write) {
  if (!address_range_valid(address, count, write)) return nullptr;
  const address_area_rec r = find_address_area(address);
  return area_bytes(r.area) + (address - r.first);
}

template <typename T>
int16_t read_checked(uint32_t address, T* value) {
  const uint8_t* p = checked_bytes(address, sizeof(T), false);
  if (p == nullptr) return -1;
  std::memcpy(value, p, sizeof(T));
  return 0;
}

template <typename T>
int16_t write_checked(uint32_t address, T value) {
  uint8_t* p = checked_bytes(address, sizeof(T), true);
  if (p == nullptr) return -1;
  std::memcpy(p, &value, sizeof(T));
  return 0;
}

}  // namespace

address_area_rec find_address_area(uint32_t address) {
  address_area_rec rows[4];
  const int n = area_rows(rows);
  for (int i = 0; i < n; ++i)
    if (address >= rows[i].first && address - rows[i].first < rows[i].size) return rows[i];
  return {address_area::none, 0, 0, false};
}

bool address_range_valid(uint32_t address, uint32_t count, bool write) {
  if (count == 0) return false;
  const address_area_rec r = find_address_area(address);
  if (r.area == address_area::none || (write && !r.writable)) return false;
  // In 64 bits: address + count may pass 2^32.
  return uint64_t(address - r.first) + count <= r.size;
}

uint32_t address_area_end(uint32_t address) {
  const address_area_rec r = find_address_area(address);
  return r.area == address_area::none ? 0 : r.first + r.size;
}

int16_t read_address_byte(uint32_t address, uint8_t* value) { return read_checked(address, value); }
int16_t read_address_word(uint32_t address, uint16_t* value) { return read_checked(address, value); }
int16_t read_address_long(uint32_t address, uint32_t* value) { return read_checked(address, value); }
int16_t read_address_bytes(uint32_t address, uint32_t count, uint8_t* out) {
  const uint8_t* p = checked_bytes(address, count, false);
  if (p == nullptr) return -1;
  std::memcpy(out, p, count);
  return 0;
}
int16_t write_address_byte(uint32_t address, uint8_t value) { return write_checked(address, value); }
int16_t write_address_word(uint32_t address, uint16_t value) { return write_checked(address, value); }
int16_t write_address_long(uint32_t address, uint32_t value) { return write_checked(address, value); }

uint32_t search_address_area(uint32_t address, uint32_t value, uint32_t width) {
  const address_area_rec r = find_address_area(address);
  if (r.area == address_area::none) return 0;
  const uint32_t end = r.first + r.size;
  const uint32_t size = width == 1 ? 1 : width == 2 ? 2 : 4;
  // A value wider than the word never matches it.
  if ((size == 1 && value > 0xFF) || (size == 2 && value > 0xFFFF)) return end;
  if (uint64_t(address) + size > end) return end;
  uint8_t pattern[4];
  if (size == 1) pattern[0] = uint8_t(value);
  else if (size == 2) {
    const uint16_t w = uint16_t(value);
    std::memcpy(pattern, &w, 2);
  } else {
    std::memcpy(pattern, &value, 4);
  }
  // The word's first byte is looked for at memchr speed (an area is megabytes
  // long) and the whole word compared where it lies.
  const uint8_t* const bytes = area_bytes(r.area);
  const uint8_t* const last = bytes + (end - size - r.first);  // the last place a word starts
  for (const uint8_t* p = bytes + (address - r.first); p <= last; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, pattern[0], size_t(last - p) + 1));
    if (p == nullptr) break;
    if (std::memcmp(p, pattern, size) == 0) return r.first + uint32_t(p - bytes);
  }
  return end;
}

void reset_address_map_words() {
  debug_variables = debug_variables_rec{};
}
