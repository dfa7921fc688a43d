// Where every stored table lies in the battery-backed image. The image is
// saved and loaded byte for byte, so these offsets are a stored format: a table
// placed here keeps its offset for good. Offsets count from the first byte of
// `bbu_image`. Documented offsets are used as given; the rest are placed once
// here. Tables are reached through typed views at these offsets (bbu_ref and
// bbu_array below), never copied into separate globals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config.h"
#include "emulator/memory_images.h"

namespace bbu {

// Two values, one per configuration.
constexpr uint32_t pick(uint32_t mill, uint32_t lathe) { return is_mill ? mill : lathe; }

// --- Region below the clear-memory wipe --------------------------------------
// Operator message text: eight lines of 80 characters (MESSAGES page).
inline constexpr uint32_t message_area = 0;
inline constexpr uint32_t message_area_size = 640;

// Boot-info record of the software updater and file-server board.
inline constexpr uint32_t boot_info = 1144;
inline constexpr uint32_t boot_info_size = 256;  // room reserved for the record

// --- Real-time clock (clock chip stand-in and clock calibration) ------------
// Below the wiped region, in the room between the message area and the
// boot-info record: a clear keeps the set date and time, as the board's own
// battery-backed clock chip does (the drift factor is zeroed by the clear
// through reset_clock_calibration).
inline constexpr uint32_t clock_area = 1112;
inline constexpr uint32_t clock_offset_seconds = clock_area;      // int64: set clock minus host local time
inline constexpr uint32_t clock_drift_factor = clock_area + 8;    // int32, seconds per hour of running
inline constexpr uint32_t power_off_seconds = clock_area + 12;    // int32, seconds since 1970 at power-off
inline constexpr uint32_t power_off_fields = clock_area + 16;     // uint8[5]: minute, hour, day, month, yy
inline constexpr uint32_t clock_area_end = clock_area + 24;
static_assert(message_area + message_area_size <= clock_area && clock_area % 8 == 0);
static_assert(clock_area_end <= boot_info);

// --- Program directory block (program store) ---------------------------------
inline constexpr uint32_t memory_used_end = pick(25448, 15584);       // int32
inline constexpr uint32_t program_offsets = pick(25452, 15588);       // int32[502]
inline constexpr uint32_t tail_program = pick(29476, 19612);          // int32
inline constexpr uint32_t current_program = pick(36020, 26580);       // int16
inline constexpr uint32_t program_numbers = pick(36024, 26584);       // int32[502]
inline constexpr uint32_t directory_check_word = pick(43128, 33688);  // int16
inline constexpr uint32_t program_count = pick(43138, 33698);         // int16
inline constexpr uint32_t selected_program = pick(43140, 33700);      // int16
inline constexpr uint32_t directory_block_end = pick(43142, 33702);   // first byte after the block

// The eight stored-table check words lie as one int16 array whose slots span
// these 16 bytes; the directory check word above is one of its slots.
inline constexpr uint32_t check_words = pick(43120, 33680);           // int16[8]
inline constexpr uint32_t check_words_end = check_words + 16;

// --- Region wiped by clear memory --------------------------------------------
// Settings are the lowest table of this region. Later tables are placed above
// them in the order they were added; each starts on a 4-byte boundary.
inline constexpr uint32_t clear_region_start = pick(43144, 33704);
inline constexpr uint32_t settings = clear_region_start;               // int32[200]
inline constexpr uint32_t settings_end = settings + 200 * 4;
// Machine parameters: 737 values in MILL, 829 in LATHE; restored to the
// model's factory values after a clear.
inline constexpr uint32_t parameter_count = pick(737, 829);
inline constexpr uint32_t parameters = settings_end;                   // int32[parameter_count]
inline constexpr uint32_t parameters_end = parameters + parameter_count * 4;

// Program memory: the tokenised programs, up to the end of the battery-backed area.
inline constexpr uint32_t program_memory = pick(131100, 133416);
inline constexpr uint32_t battery_area_size = 0x300000;

// --- Key history (keys area) ----------------------------------------------
// The last 200 key codes as a ring (0 marks a slot never written) and the
// slot the next key goes to.
inline constexpr uint32_t key_history = parameters_end;                 // int16[200]
inline constexpr uint32_t key_history_index = key_history + 200 * 2;    // int16, 0..199
inline constexpr uint32_t key_history_end = key_history_index + 4;      // index padded to 4 bytes
static_assert(key_history % 4 == 0 && key_history_end % 4 == 0);
static_assert(key_history >= parameters_end && key_history_end <= program_memory);

// --- Machine core (start-up, counters, drive faults, model) -----------------
// Placed at the top of the wiped region, below program memory, so the tables
// that other areas chain upwards from the key history never reach it.
inline constexpr uint32_t machine_core = program_memory - 1024;
inline constexpr uint32_t first_run_marker = machine_core;               // int32: 1 MILL, 2 LATHE once wiped
inline constexpr uint32_t power_on_time = machine_core + 4;              // int32 ticks
inline constexpr uint32_t idle_time = machine_core + 8;                  // int32 ticks since the last key
inline constexpr uint32_t drive_fault_logs = machine_core + 12;          // int16[2][16] codes per board
inline constexpr uint32_t drive_fault_log_indexes = machine_core + 76;   // int16[2] next slot per board
inline constexpr uint32_t model_name = machine_core + 80;                // char[32], NUL-ended
inline constexpr uint32_t model_name_size = 32;
inline constexpr uint32_t machine_core_end = model_name + model_name_size;
static_assert(machine_core % 4 == 0 && machine_core >= key_history_end);
static_assert(machine_core_end <= program_memory);

// Checks that hold for every table placed above.
static_assert(message_area + message_area_size <= boot_info);
static_assert(boot_info + boot_info_size <= memory_used_end);
static_assert(check_words <= directory_check_word && directory_check_word + 2 <= check_words_end);
static_assert(check_words_end <= directory_block_end);
static_assert(directory_block_end <= clear_region_start);
static_assert(settings % 4 == 0);
static_assert(parameters_end <= program_memory);

}  // namespace bbu

// Typed access to a table in the battery-backed image. The image is only
// byte-aligned in principle, so values are read and written with memcpy; all
// stored integers are little-endian, as is every host this builds for.
template <typename T>
inline T bbu_read(uint32_t offset) {
  T v;
  std::memcpy(&v, bbu_image + offset, sizeof v);
  return v;
}
template <typename T>
inline void bbu_write(uint32_t offset, T v) {
  std::memcpy(bbu_image + offset, &v, sizeof v);
}
// Direct pointer for tables that are aligned to their element size.
template <typename T>
inline T* bbu_ptr(uint32_t offset) {
  return reinterpret_cast<T*>(bbu_image + offset);
}
