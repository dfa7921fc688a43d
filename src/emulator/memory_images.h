// The battery-backed and flash memories of the control board, held as byte
// images in the process, loaded from "memory/<config>_bbu" and
// "memory/<config>_flash" at start and written back at exit. Owned by the
// host start-up (UI thread) for loading and saving; the control reads and
// writes them in place on the CNC thread. Also the memory area table the
// control reads to find its areas, and the flash hooks of the software update.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <atomic>

#include "config.h"

inline constexpr uint32_t bbu_image_size = is_mill ? 0x820408 : 0x820D10;
inline constexpr uint32_t bbu_area_size = 0x300000;      // what the control addresses
inline constexpr uint32_t bbu_area_last = 0x2FFFFF;      // offset of its last byte
inline constexpr uint32_t flash_image_size = 0x500000;
inline constexpr uint32_t flash_used_size = 0x4FFFFF;    // what is saved and addressed
inline constexpr uint32_t font_area_size = 0x500000;
inline constexpr uint32_t flash_sector_size = 0x20000;

extern uint8_t bbu_image[bbu_image_size];    // battery-backed memory
extern uint8_t flash_image[flash_image_size];  // flash memory (languages, updates)
extern uint8_t font_area[font_area_size];    // font records

// Memory area table: offsets of first and last byte of each area within its
// image (addresses are never stored; see bbu_layout.h).
struct memory_area_rec {
  uint32_t first;
  uint32_t last;
};
struct memory_area_table_rec {
  memory_area_rec flash;        // in flash_image
  memory_area_rec battery;      // in bbu_image
  uint32_t program_memory_top;  // offset in bbu_image of the last usable byte
  memory_area_rec language;     // in flash_image
  memory_area_rec fonts;        // in font_area
};
extern memory_area_table_rec memory_area_table;

// Memory-top word the start-up check reads: offset of the last byte of the
// battery-backed area (set by start_host_control).
extern uint32_t memory_top_word;

// What the start found of one image file. A file that exists but cannot be
// read (no permission, a folder, a pipe or device, a read error) is never
// written over: the save at exit goes to a free name beside it instead.
struct image_file_rec {
  uint8_t unreadable;   // found at start but could not be read
  char reason[80];      // why, for the start-up message
  char saved_as[64];    // with unreadable: the name the last save went to ("" before)
};
extern image_file_rec bbu_image_file;
extern image_file_rec flash_image_file;

// Fills the images as on a board without memory: battery-backed all 0, flash 0xFF.
void clear_memory_images();
// Loads both image files; returns 0 when neither file could be loaded,
// otherwise a bit mask: 1 battery-backed image loaded, 2 flash image loaded.
// Each file loads on its own, so a missing flash file keeps a good
// battery-backed image. An empty file counts as missing; a short one fills
// the beginning of its area (the rest of a short flash file's area reads
// erased, 0xFF); an unreadable one is marked in its image_file_rec. A ".tmp"
// left beside an image by a save that was cut off is removed first.
uint8_t load_memory_images();
// Writes both image files through a temporary file, flushed and renamed;
// returns 0 when a file could not be written (the previous file is then left
// intact and the failure is reported on standard error). An image whose file
// was unreadable at start goes to the first free "<name>.N" beside it.
uint8_t save_memory_images();
// Autosave, called by the CNC thread between main-loop passes when no
// operation is half done: at most once per image_look_interval_ms it compares
// the images with its copy of them; image_save_quiet_ms after the last change
// (image_save_longest_ms after the first unsaved change at the latest) a
// writer thread saves the copy as save_memory_images does. So a kill or power
// cut loses at most the last seconds, as the board's battery keeps them.
inline constexpr uint64_t image_look_interval_ms = 1000;
inline constexpr uint64_t image_save_quiet_ms = 2000;
inline constexpr uint64_t image_save_longest_ms = 10000;
// The timers that run by themselves (power-on and idle time, the last tick
// seen, the LATHE's time counters) never hold still: a change of those words
// alone is saved image_timer_save_ms after it was first seen (and at exit).
inline constexpr uint64_t image_timer_save_ms = 300000;
extern std::atomic<uint32_t> image_autosaves;  // autosaves started since the program began
extern std::atomic<bool> image_autosave_enabled;  // set by the program's start when the data folder is writable
void autosave_memory_images(uint64_t now_ms);
// Waits for an autosave writer that is still writing (the save at exit does).
void finish_image_autosave();
// Names of the two image files relative to the working directory.
const char* bbu_image_file_name();
const char* flash_image_file_name();

// Flash hooks of the software update. Offsets are within flash_image.
uint32_t get_flash_end();            // offset of the last byte of the flash area
uint32_t get_flash_sector_size();    // erase unit, 0x20000
int erase_flash_from(uint32_t offset);                                   // 0 or -1
int write_flash(uint32_t offset, const void* source, uint32_t length);   // 0 or -1

// Byte-order helpers of the resource loaders.
void store_u16_be(uint16_t value, uint8_t* destination);
void store_u32_be(uint32_t value, uint8_t* destination);
void store_u32_le(uint32_t value, uint8_t* destination);
uint16_t load_u16_be(const uint8_t* source);
uint32_t load_u32_be(const uint8_t* source);
// Four bytes read from a file at its position, high byte first. Bytes missing
// at the end of the file count as 0; the caller tells by std::feof.
uint32_t read_file_u32_be(std::FILE* file);
