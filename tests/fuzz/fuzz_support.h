// Shared by the libFuzzer harnesses: a private working folder for the run
// (files a harness writes stay inside it), quiet standard output, and the
// screen state the drawing harnesses draw on.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "executive/bbu_layout.h"

#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/control_ram.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "program/directory.h"
#include "screen/languages.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "ram_snapshot.h"

namespace fuzz {

// Enters a fresh temporary folder once per process and silences the
// standard output (the server and loaders print their diagnostics there).
// The folder is made in memory (/dev/shm) where there is one: on a disk file
// system a file truncated and written again is flushed to the disk when it
// is closed, and the harnesses that write a file per input spent most of
// their time waiting for that.
inline const char* work_folder() {
  // Plain storage: the folder's name outlives every exit handler.
  static char folder[32] = "/dev/shm/zelk-fuzz-XXXXXX";
  static bool made = [] {
    if (!mkdtemp(folder)) {
      std::memcpy(folder, "/tmp/zelk-fuzz-XXXXXX", sizeof "/tmp/zelk-fuzz-XXXXXX");
      if (!mkdtemp(folder)) std::abort();
    }
    std::filesystem::current_path(folder);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)made;
  return folder;
}

// Replaces the file's contents with the input: written over the old
// contents and cut to the input's length, so the file system keeps its pages
// (emptying the file first gave them back and took fresh zeroed ones for
// every input; a file stream also allocated a buffer and a locale each time).
inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  if (ftruncate(fd, off_t(size)) != 0) std::abort();
  close(fd);
}

// The control's RAM, the built-in fonts and the frame-buffer driver.
inline void fresh_screen() {
  reset_control_ram();
  std::memset(font_area, 0, 64 * 1024);
  load_fonts_from("fonts-none");
  install_fonts();
  select_startup_fonts();
  init_graphics(1);
  enable_glyph_drawing();
}

// The words of the fonts and the language a start leaves behind (the
// built-in fonts installed, the English texts chosen). reset_control_ram
// clears them; instead of installing the fonts and choosing the language again
// for every input (a check over every built-in font and a scan of the whole
// language area), the text harnesses put them back from a copy made once.
struct start_words {
  struct word {
    void* at;
    size_t size;
  };
  static inline const word words[] = {
      {&font_header_table, sizeof font_header_table},
      {&font_segment_table, sizeof font_segment_table},
      {&font_slots, sizeof font_slots},
      {&font_checks, sizeof font_checks},
      {&font_count, sizeof font_count},
      {&font_select_table, sizeof font_select_table},
      {&current_font, sizeof current_font},
      {&default_font, sizeof default_font},
      {&fallback_font, sizeof fallback_font},
      {&language_glyph_data, sizeof language_glyph_data},
      {&language_first_code, sizeof language_first_code},
      {&language_last_code, sizeof language_last_code},
      {&language_cell_width, sizeof language_cell_width},
      {&language_slot_table, sizeof language_slot_table},
      {&language_slots, sizeof language_slots},
      {&language_names, sizeof language_names},
      {&language_count, sizeof language_count},
      {&language_next_slot, sizeof language_next_slot},
      {&builtin_engraving_program, sizeof builtin_engraving_program},
      {&language_list_start, sizeof language_list_start},
      {&current_language_header, sizeof current_language_header},
      {&lang_offset_table, sizeof lang_offset_table},
      {&lang_text_base, sizeof lang_text_base},
      {&lang_text_count, sizeof lang_text_count},
      {&language_generation, sizeof language_generation},
      {&language_choice_word, sizeof language_choice_word},
  };
  std::vector<uint8_t> bytes;
  void save() {
    bytes.clear();
    for (const auto& w : words) {
      const uint8_t* from = static_cast<const uint8_t*>(w.at);
      bytes.insert(bytes.end(), from, from + w.size);
    }
  }
  void restore() const {
    const uint8_t* from = bytes.data();
    for (const auto& w : words) {
      std::memcpy(w.at, from, w.size);
      from += w.size;
    }
  }
};
inline start_words text_start_words;

// The control as the text readers find it after each input: RAM reset (the
// screen driver too, so nothing is drawn), the built-in fonts installed and
// the English texts chosen, no key waiting, the clock at 0. This is the
// reset path; the inputs get its state from text_ram (fresh_text_control).
inline void reset_text_control() {
  reset_control_ram();
  text_start_words.restore();
  clear_key_queue();
  tick_count.store(0);
}

inline ram_snapshot text_ram;
inline uint64_t text_inputs = 0;

// Before each input: the control's RAM back to the copy of the reset path's
// state, the key queue emptied and the clock at 0. The restore is checked
// against the reset path at the first 16 inputs and then at every 65536th
// (at every input with ZELK_FUZZ_CHECK_RESTORE set).
inline void fresh_text_control() {
  static const bool check_all = std::getenv("ZELK_FUZZ_CHECK_RESTORE") != nullptr;
  text_ram.restore();
  clear_key_queue();
  tick_count.store(0);
  if (check_all || text_inputs < 16 || text_inputs % 65536 == 0) text_ram.check(reset_text_control);
  ++text_inputs;
  if (is_wide_text_language()) std::abort();  // English is the language chosen
}

// Once per run: a first start on cleared memory with no language files and an
// empty program store; the battery-backed area is copied to snapshot, which
// each input is then put back to, and the RAM the reset path leaves to
// text_ram.
inline void first_text_control(uint8_t* snapshot, size_t size) {
  fresh_screen();
  std::memset(bbu_image, 0, bbu_image_size);
  std::memset(flash_image, 0xFF, flash_image_size);
  load_languages_from("languages-none");
  set_setting(82, 0);
  choose_language();
  if (current_language_header == nullptr || lang_text_count == 0) std::abort();
  text_start_words.save();
  reset_text_control();
  clear_program_memory();
  std::memcpy(snapshot, bbu_image, size);
  text_ram.take(reset_text_control);
  std::fprintf(stderr, "RAM copy: %zu of %zu bytes of the control's data\n", text_ram.restored_bytes(),
               text_ram.data_bytes());
}

// The pauses of the control's waiting loops made quick. A waiting loop
// sleeps a millisecond of the host's clock per look (wait_pause_hw), which
// held a harness whose input ends in a wait (a receive that waits for the
// byte after the last one, a reader that asks for the next block) to a few
// hundred inputs a second. Here the harness thread runs on the virtual clock
// and a second thread, standing for the hardware, moves the clock on as soon
// as the harness thread sleeps; before each move it runs `peer_step` (when
// set), which may answer what the control waits for.
inline std::atomic<void (*)()> peer_step{nullptr};

inline void quick_pauses() {
  static bool started = [] {
    platform::run_options options;
    options.headless = true;
    options.virtual_clock = true;
    platform::host_callbacks callbacks;
    if (!platform::init(options, callbacks)) std::abort();
    platform::thread_enter_clock();
    std::thread([] {
      for (;;) {
        if (void (*step)() = peer_step.load(std::memory_order_acquire)) step();
        platform::advance_virtual_clock(1);
      }
    }).detach();
    return true;
  }();
  (void)started;
}

// The operator at a control that keeps waiting when its input has nothing
// more to give (a receive whose sender went quiet, a question on the
// screen): the peer thread calls waited() at each of the control's waits
// once the input is spent. At the first wait and every third one after it,
// with no key in the queue, it presses RESET (the harness has no drives, so
// a question that an alarm answered comes back at once); after 200 waits the
// program's stop is set, and the waiting loop ends with cnc_thread_stop
// after its grace time. start() before each input, finish() after it (on the
// harness thread).
struct quiet_operator {
  int waits = 0;
  void start() {
    waits = 0;
    reset_exit_words();
    reset_abort_word.store(0);
  }
  void waited() {
    ++waits;
    if (waits % 3 == 1 && peek_key_queue() == 0) post_key(KRESET, 0);
    if (waits == 200) host_stopping.store(true);
  }
  void finish() {
    host_stopping.store(false);
    clear_key_queue();
    reset_abort_word.store(0);
    reset_exit_words();
  }
};

// The battery-backed area put back to `snapshot` (bbu_area_size bytes)
// after an input, without copying all 3 MB: the tables below the program
// store whole, then the program store page by page from its start up to the
// first page that still holds the snapshot's bytes. Everything that writes
// the store (a receive, a load, a program stored or deleted) writes it from
// its used end upwards without gaps, so no changed page lies beyond that.
inline void restore_bbu(const uint8_t* snapshot) {
  std::memcpy(bbu_image, snapshot, bbu::program_memory);
  constexpr uint32_t page = 4096;
  for (uint32_t at = bbu::program_memory; at < bbu_area_size; at += page) {
    const uint32_t n = bbu_area_size - at < page ? bbu_area_size - at : page;
    if (at > bbu::program_memory + page && std::memcmp(bbu_image + at, snapshot + at, n) == 0) break;
    std::memcpy(bbu_image + at, snapshot + at, n);
  }
}

}  // namespace fuzz
