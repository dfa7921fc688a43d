// The control address map: the only way an address typed by a person or sent
// by a peer (the on-line monitor, the debug command line, the ADDRESSES
// subpage, data collection, the memory dumps) reaches memory. It lists the
// areas such an address may name, each a fixed address range over one of the
// control's byte arrays; an access is carried out only when every byte of it
// lies inside one area (and, for a write, a writable one). A typed number is
// never turned into a host pointer: it is looked up here and used as an index.
// Also the record of debug variables, which lives at a fixed address of the
// map. Runs on the CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstddef>
#include <cstdint>

// --- the debug variables, one record at ADDRESS_DEBUG_VARIABLES ---
// Developers' switches and counters set by the debug command line and shown by
// the debug pages. Plain RAM, never saved in the memory images.
struct debug_variables_rec {
  int8_t debug_flagC1, debug_flagC2, debug_flagC3, debug_flagC4, debug_flagC5;  // 8-bit flags
  int8_t spare_c[3];                                                       // keeps the 16-bit flags aligned
  int16_t debug_flagS1, debug_flagS2, debug_flagS3, debug_flagS4;          // 16-bit flags
  int32_t debug_flagL1, debug_flagL2, debug_flagL3, debug_flagL4;          // 32-bit flags
  int32_t debug_flagL5, debug_flagL6, debug_flagL7, debug_flagL8;
  int32_t debug_timer_start;  // the flags page's timer: start tick
  int32_t debug_timer_stop;   // and stop tick
  int32_t error_counters[5];  // DBZ, FPE, BUS, CHK, XLB
};
// Offsets within the record as a peer addresses them (ADDRESS_DEBUG_VARIABLES + offset).
static_assert(offsetof(debug_variables_rec, debug_flagC1) == 0);
static_assert(offsetof(debug_variables_rec, debug_flagS1) == 8);
static_assert(offsetof(debug_variables_rec, debug_flagL1) == 16);
static_assert(offsetof(debug_variables_rec, debug_timer_start) == 48);
static_assert(offsetof(debug_variables_rec, error_counters) == 56);
static_assert(sizeof(debug_variables_rec) == 76);

extern debug_variables_rec debug_variables;

// --- the areas ---
inline constexpr uint32_t ADDRESS_BATTERY = 0x000000;          // bbu_image offset = address, 0..0x2FFFFF
inline constexpr uint32_t ADDRESS_TEXT_PLANE = 0x800000;       // text_char_plane, one byte a cell
inline constexpr uint32_t ADDRESS_DEBUG_VARIABLES = 0x900000;  // debug_variables
inline constexpr uint32_t ADDRESS_LANGUAGE = 0xA00000;         // the language area of flash, read only

enum class address_area : int16_t { none = -1, battery, text_plane, debug_variables, language };

struct address_area_rec {
  address_area area;
  uint32_t first;   // first address
  uint32_t size;    // bytes
  bool writable;
};

// The area holding address (area none, size 0 when no area does).
address_area_rec find_address_area(uint32_t address);
// True when the count bytes from address lie in one area (and it is writable
// when write is set). A count of 0 is refused.
bool address_range_valid(uint32_t address, uint32_t count, bool write);
// First address after the area holding address; 0 when no area holds it.
uint32_t address_area_end(uint32_t address);

// --- access (host byte order); 0 done, -1 refused and nothing read or written ---
int16_t read_address_byte(uint32_t address, uint8_t* value);
int16_t read_address_word(uint32_t address, uint16_t* value);
int16_t read_address_long(uint32_t address, uint32_t* value);
// count bytes from address into out, when they lie in one area.
int16_t read_address_bytes(uint32_t address, uint32_t count, uint8_t* out);
int16_t write_address_byte(uint32_t address, uint8_t value);
int16_t write_address_word(uint32_t address, uint16_t value);
int16_t write_address_long(uint32_t address, uint32_t value);

// Searches upwards from address, one byte at a time, for value as a width-byte
// (1, 2 or 4) host-order word lying wholly inside the area holding address.
// The address found, or the end of that area (0 when no area holds address).
uint32_t search_address_area(uint32_t address, uint32_t value, uint32_t width);

// Puts this area's RAM words back to their values at program start.
void reset_address_map_words();
