// A clean control for the executive-core tests: fresh RAM, an all-zero
// battery-backed image, an empty alarm list, MEM mode on the program display, a ready
// machine with its door closed and no key waiting.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/operating_modes.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/fonts.h"
#include "screen/languages.h"
#include "screen/screen_pass.h"

struct exec_core_test : ::testing::Test {
  void SetUp() override {
    reset_control_ram();
    std::memset(bbu_image, 0, bbu_image_size);
    clear_program_memory();  // a sound program store, so resets find a valid directory
    clear_key_queue();
    tick_count.store(0);
    pending_fault_alarm.store(0);
    operating_mode = MODE_MEM;
    previous_operating_mode = MODE_MEM;
    current_display = DISPLAY_PROGRAM;
    display_update_mask = 1;
    machine_ready.store(1);
    door_state.store(-1);  // as the emulated board keeps it: no door cycle pending
    // Every screen window starts drawn so that pages act on their keys.
    current_page = 20;
    previous_page = 20;
  }
  // Installs the built-in English texts (setting 82 := 0).
  static void install_english() {
    std::memset(font_area, 0, 64 * 1024);
    load_fonts_from("fonts-none");  // the three built-in fonts
    install_fonts();
    select_startup_fonts();
    std::memset(flash_image, 0xFF, flash_image_size);
    load_languages_from("languages-none");
    set_setting(82, 0);
    choose_language();
  }
  // Writes setting n and keeps the settings check word valid.
  static void setting(int16_t n, int32_t value) {
    set_setting(n, value);
    table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  }
  // Writes the parameter with operator number n.
  static void parameter(int16_t n, int32_t value) { set_parameter(parameter_slot(n), value); }
};
