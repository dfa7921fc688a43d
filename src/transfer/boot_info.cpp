// The boot-info record in battery-backed memory: its initialiser, the
// accessors the updater, the start-up and the board detection use, and the
// start-up's reservation of the battery-backed area for a boot loader. CNC
// thread; the record lives at bbu::boot_info.
#include "transfer/boot_info.h"

#include <cstdio>
#include <cstring>

#include "emulator/memory_images.h"
#include "executive/power_up.h"
#include "screen/languages.h"

// Works on the battery-backed bytes in place: get_boot_info overlays the packed record on
// bbu_image, so a field written through it needs no separate store. The load-state queries first
// choose an image by active_image. The reservation changes memory_area_table instead and keeps the
// displaced end in RAM.
uint32_t saved_bbu_end;

boot_info_rec* get_boot_info() { return reinterpret_cast<boot_info_rec*>(bbu_image + bbu::boot_info); }

int16_t boot_info_says_resume() { return get_boot_info()->boot_loader_flag == 1 ? 1 : 0; }

int16_t get_update_load_state() {
  const boot_info_rec* b = get_boot_info();
  if (b->active_image == 1) return int16_t(b->image1_load_state);
  if (b->active_image == 2) return int16_t(b->image2_load_state);
  return 0;
}

int16_t is_update_load_pending() {
  int16_t s = get_update_load_state();
  return (s == update_load_initialise_reload || s == update_loading || s == update_load_initialise) ? -1 : 0;
}

uint32_t get_saved_bbu_end() { return saved_bbu_end; }

int16_t get_last_language_index() { return int16_t(language_count - 1); }

int16_t ensure_boot_info() {
  // Initialising sets the flag to 2, so later calls leave the record alone, as they do when it is
  // 1.
  if (get_boot_info()->boot_loader_flag == 0) init_boot_info();
  return 0;
}

int16_t init_boot_info() {
  boot_info_rec* b = get_boot_info();
  b->init_word_b = -1;
  b->init_word_a = -1;
  b->init_int_d = 0;
  b->image1_load_state = update_load_none;
  b->image2_load_state = update_load_none;
  b->board_type = 0;
  b->board_major = 0;
  b->board_minor = 0;
  b->boot_loader_flag = 2;
  std::memcpy(b->boot_tag, "ldvars ", 7);
  b->boot_format = 201;
  b->init_int_c = 1;
  return 0;
}

void reserve_bbu_image_area() {
  // Save before lowering; a second call would save bbu_reserved_end over the original end.
  saved_bbu_end = memory_area_table.battery.last;
  memory_area_table.battery.last = bbu_reserved_end;
}

void store_image_model_text(char* field, const char* model) {
  std::memset(field, 0, 8);
  // A 7-character name fills bytes 0 to 6; the memset supplies the terminator in byte 7.
  if (std::strlen(model) <= 7) {
    std::memcpy(field, model, std::strlen(model));
    return;
  }
  // Model number 12 is stored as "@12"; the size limit leaves room for six digits.
  std::snprintf(field, 8, "@%d", int(find_model_name(model, 0)));
}

void reset_boot_info_words() {
  saved_bbu_end = 0;
}
