// The boot-up language screen: the full-screen form that choose_language
// opens when no language block at all can be registered. It asks for the
// file device, lists the language files found there, loads each of them
// behind the built-in blocks of the language area and restarts the control.
// Also the restart that follows a language load or a software update, and the
// automatic initialisation that resumes an update. Runs on the CNC thread;
// its waits for the file server pause through wait_pause_hw and do not run
// the periodic service.
#pragma once
#include <cstdint>

#include "screen/language_loader.h"  // get_boot_device_code and the shared services

inline constexpr int16_t boot_list_limit = 19;  // names the 240-byte list holds

// --- state ---
extern int16_t loader_screen_state;  // 0 no loader screen; 1 requested; 2 waiting for the device; 3 device chosen; 4 files listed
extern int16_t loader_form_step;     // how much of the form is drawn (draw_loader_step)
extern int16_t boot_file_count;      // names in boot_file_list
extern char boot_file_list[240 + 1]; // 12 characters per name, one after another
extern int32_t boot_file_total;      // sum of the listed sizes
extern int32_t boot_file_sizes[28];  // sizes of the new boards' listing

// --- queries and commands ---
int16_t get_loader_screen_state();
void set_loader_screen_state(int16_t state);
// loader_screen_state := 1, then passes of the screen until it restarts the control.
[[noreturn]] void run_language_boot_screen();
// One pass of the boot-up screen (run_language_boot_screen repeats it).
void run_language_boot_pass();
// Draws a form step and advances loader_form_step as the step says.
void draw_loader_step(int16_t step);
// Lists the language files of the boot device into list; their number.
int16_t find_language_files(char* list);
// Loads the listed files from sector n on into flash (end: the flash end).
void load_language_files_to_flash(int16_t count, const char* list, int32_t n, int32_t end);
// The same with plain copies from position on, bounded by the language area.
void load_language_files_to_memory(int16_t count, const char* list, int32_t position);
// The 512 bytes of token_text_buffer to flash_load_position: "C" at (78, 9), or "I" when refused.
void write_language_block();
// Restarts the control in the first language; does not return.
[[noreturn]] void reboot_control();
// After a software update: initialises the machine for the model that the
// active image recorded (clear_all_memory).
void auto_initialize_model();

// Puts this area's RAM words back to their values at program start.
void reset_language_boot_words();
