// The boot-info record: a small fixed record in battery-backed memory that
// hands over between the software updater, the start-up after an update and
// the file-server board detection. It says which program image runs, what
// work is pending after a load, from which device and for which model each
// image was loaded, the cached identity of the file-server board, and whether
// a boot loader that starts the battery-backed image is present. Runs on the
// CNC thread (the host writes the board identity before the control starts);
// owns the record at bbu::boot_info.
#pragma once
#include <cstddef>
#include <cstdint>

#include "executive/bbu_layout.h"

// The record as stored; offsets from its first byte. Packed: the stored
// format puts int32 fields on 2-byte boundaries.
struct __attribute__((packed)) boot_info_rec {
  uint8_t unused_0[6];
  char boot_tag[7];           // "ldvars " (no terminator)
  uint8_t unused_13;
  int16_t boot_format;        // 201
  int32_t active_image;       // 0 none recorded, 1 flash image, 2 battery-backed image
  int16_t init_word_a;        // -1
  int16_t init_word_b;        // -1
  uint8_t unused_24[44];
  int32_t init_int_c;         // 1
  uint8_t unused_72[2];
  int32_t init_int_d;         // 0
  uint8_t board_type;         // cached file-server board type
  uint8_t board_major;        // cached major firmware version, 0 = nothing cached
  uint8_t board_minor;        // cached minor firmware version
  uint8_t unused_81;
  int32_t boot_loader_flag;   // 0 not initialised, 2 initialised by the control, 1 a boot loader is present
  int32_t image1_load_state;  // pending work after a load into the flash image (update_load_*)
  int16_t image1_source;      // 1 floppy, 2 hard drive, 3 USB, 4 network share (low byte counts)
  char image1_model[8];       // model text (store_image_model_text)
  int32_t image2_load_state;  // the same for the battery-backed image
  int16_t image2_source;
  char image2_model[8];
};
static_assert(offsetof(boot_info_rec, boot_tag) == 6);
static_assert(offsetof(boot_info_rec, boot_format) == 14);
static_assert(offsetof(boot_info_rec, active_image) == 16);
static_assert(offsetof(boot_info_rec, init_word_a) == 20);
static_assert(offsetof(boot_info_rec, init_word_b) == 22);
static_assert(offsetof(boot_info_rec, init_int_c) == 68);
static_assert(offsetof(boot_info_rec, init_int_d) == 74);
static_assert(offsetof(boot_info_rec, board_type) == 78);
static_assert(offsetof(boot_info_rec, board_major) == 79);
static_assert(offsetof(boot_info_rec, board_minor) == 80);
static_assert(offsetof(boot_info_rec, boot_loader_flag) == 82);
static_assert(offsetof(boot_info_rec, image1_load_state) == 86);
static_assert(offsetof(boot_info_rec, image1_source) == 90);
static_assert(offsetof(boot_info_rec, image1_model) == 92);
static_assert(offsetof(boot_info_rec, image2_load_state) == 100);
static_assert(offsetof(boot_info_rec, image2_source) == 104);
static_assert(offsetof(boot_info_rec, image2_model) == 106);
static_assert(sizeof(boot_info_rec) == 114 && sizeof(boot_info_rec) <= bbu::boot_info_size);

// Load states of image1_load_state and image2_load_state.
inline constexpr int32_t update_load_none = 0;
inline constexpr int32_t update_load_initialise_reload = 1;  // initialise for the model, then reload the data
inline constexpr int32_t update_loading = 2;                 // reload of the saved data files pending or running
inline constexpr int32_t update_load_initialise = 3;         // initialise only

inline constexpr uint32_t bbu_reserved_end = 0x2AAAA8;  // battery-backed end while a boot loader is present

// --- state ---
extern uint32_t saved_bbu_end;  // battery-backed end (offset) before reserve_bbu_image_area, 0 until then

// --- queries ---
boot_info_rec* get_boot_info();     // the record in the battery-backed image
int16_t boot_info_says_resume();    // 1 when boot_loader_flag is 1, else 0
// The active image's load state; 0 when no image is active.
int16_t get_update_load_state();
int16_t is_update_load_pending();   // -1 when the load state is 1, 2 or 3, else 0
uint32_t get_saved_bbu_end();
// The number of registered languages minus one (nothing calls it).
int16_t get_last_language_index();

// --- start-up ---
int16_t ensure_boot_info();  // init_boot_info when the record was never initialised; 0
// Writes the record's initial values; the active image, the sources and the
// model texts keep theirs. Returns 0.
int16_t init_boot_info();
// Keeps the battery-backed end of memory_area_table in saved_bbu_end and
// lowers it to bbu_reserved_end.
void reserve_bbu_image_area();

// The model text of an image: the name itself (with its terminator) when it
// has at most 7 characters, else "@" and the model number find_model_name
// gives for it (0 when the table has no such model).
void store_image_model_text(char* field, const char* model);

// Puts this area's RAM words back to their values at program start.
void reset_boot_info_words();
