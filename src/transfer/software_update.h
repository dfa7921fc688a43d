// The software updater: the SOFTWARE UPDATE screen that the ALARMS page shows
// in its update view. With the E-stop pressed the operator picks the source
// device, the control saves its data (AUTOSV), checks the named binary's
// signature, clears the destination image (flash, or battery-backed memory
// behind a boot loader), copies the binary into it block by block through
// the file-device mailbox, records the load in the boot-info record and
// restarts. After the restart resume_after_update carries the rest out. The
// same screen updates the file-server board or restores its defaults. Runs
// on the CNC thread inside the alarm page's pass; its waits poll the file
// server's reply word and the key queue. Owns no battery-backed data of its
// own (the boot-info record is boot_info.h's).
#pragma once
#include <cstdint>

struct window_rec;

// --- updater states (updater_state) ---
inline constexpr int16_t updater_idle = 0;
inline constexpr int16_t updater_start = 1;        // build the screen on the next step
inline constexpr int16_t updater_waiting = 2;      // E-stop and a function key
inline constexpr int16_t updater_source = 101;     // source device, AUTOSV save
inline constexpr int16_t updater_file_name = 102;  // the operator types the binary's name
inline constexpr int16_t updater_check = 103;      // signature check and destination
inline constexpr int16_t updater_address = 105;    // hexadecimal load address typed
inline constexpr int16_t updater_flash_model = 107;
inline constexpr int16_t updater_flash_load = 108;
inline constexpr int16_t updater_bbu_model = 111;
inline constexpr int16_t updater_bbu_load = 112;
inline constexpr int16_t updater_board_update = 201;
inline constexpr int16_t updater_board_restore = 501;

// --- binary_check_result ---
inline constexpr int16_t binary_unchecked = 0;
inline constexpr int16_t binary_file_error = -1;
inline constexpr int16_t binary_mill = 1;
inline constexpr int16_t binary_lathe = 2;
inline constexpr int16_t binary_dual = 3;
inline constexpr int16_t binary_invalid = 4;  // no signature, or an unknown version

inline constexpr int32_t update_flash_base = 0x20000;      // first load address of the flash image
inline constexpr int32_t update_bbu_load_offset = 0x800000; // battery-backed load area (offset in bbu_image)
inline constexpr int32_t update_bbu_needed_end = 0xBFF000;  // battery-backed end the 'B' destination needs
inline constexpr int32_t update_bbu_clear_size = 0x3FF000;  // bytes clear_bbu_load_area clears
inline constexpr int32_t update_address_limit = 0x37FFFE;   // typed address plus file size stays at or below
inline constexpr int16_t update_text_size = 20;             // file name, address and model buffers

// --- state ---
extern int16_t updater_state;        // 0 idle, 1 start, 2 waiting, 101-112 load, 201 board update, 501 restore
extern int16_t updater_step;         // the last status drawn (draw_updater_status)
extern int16_t updater_active;       // 1 in updater mode: disk transfers count failures, overwrite without asking
extern int16_t binary_check_result;  // binary_* above
extern int32_t update_load_address;  // flash offset, or battery-backed offset for 'B'; 0x20000 after reset
extern int32_t update_file_size;     // bytes of the checked binary (its directory entry, else the open reply)
extern int16_t update_source_key;    // 'F', 'H', 'U' or 'N' once the source was accepted
extern char update_file_name[update_text_size];  // the checked binary's name; " " after reset
extern int16_t update_write_errors;  // failed writes in updater mode (1..100, then 1 again)
extern int16_t update_read_errors;   // failed reads in updater mode
extern int32_t flash_page_count;     // page counter of the flash loader
extern window_rec updater_window;    // "SOFTWARE UPDATE", 632 x 476 at 0, 0
extern window_rec requirements_window;  // "REQUIREMENTS" check list
extern window_rec status_window;        // "STATUS" check list
extern window_rec update_complete_window;  // "STEP 3 OF 3: UPDATE COMPLETE"

// --- the screen (the ALARMS page's update view) ---
// One step with the page's key (-1 or 0 when none): function keys, the
// screen, the E-stop gate, then the step of the running procedure.
void run_updater_step(int16_t key);
void begin_updater_mode();   // updater_active := 1
void end_updater_mode();     // updater_active := 0
// updater_step 0, load address 0x20000, file name " ", no check result.
void reset_updater_state();
// Draws status code of the screen (texts, windows, check-list marks).
void draw_updater_status(int16_t code);

// --- the procedures ---
void run_binary_load_step();     // states 101-112
void update_board_from_usb();    // F2: the board's own update from a USB drive
void restore_board_defaults();   // F3: the board's defaults

// --- services ---
void count_update_write_error();  // update_write_errors + 1 (after 100 comes 1)
void count_update_read_error();   // update_read_errors + 1
int16_t get_update_write_errors();
int16_t get_update_read_errors();
// Waits for the key that names the source device: on boards of version 10
// and above (or type 4) F, H, U or Z, N choose the destination device of the
// transfer record (U/Z and N also mount the device), RESET runs
// reset_control. The key, KRESET, or 0 for a refused key. service non-zero
// runs the periodic service between tries.
int16_t wait_source_device_key(int16_t service);
// Waits at most 5000 ticks for a key (the online monitor between tries, the
// periodic service running): its low byte, 0 after the time-out.
int16_t wait_key_timeout();
// The input line into out (update_text_size bytes, cut there) and cleared;
// the length the input line had.
int16_t take_input_text(char* out);
// A hexadecimal text read from its last character: 0-9, A-F, a blank as 0;
// -1 for any other character, an empty text or more than 8 digits.
int32_t parse_hex_address(const char* text);
// Power-up, right after the board detection: by the active image's load
// state runs the automatic initialisation (1, 3) or the AUTOSV reload (2).
void resume_after_update();
// The STEP 3 OF 3 screen ("Please Cycle Power"); the control stays there.
[[noreturn]] void show_update_complete();

// --- the update file check and the loaders ---
// Opens the named binary and looks for its signature: binary_* (the message
// shown); size := the file's size in bytes (0 when unknown).
int16_t check_binary_file(const char* name, int32_t* size);
// The kind of binary a first block names ("CF ROM ", then "VER " and the
// version, both within its first hundred bytes): binary_mill, binary_lathe,
// binary_dual or binary_invalid; text gets the line the check shows.
int16_t identify_binary_block(const char* block, char (&text)[64]);
// 0 when a binary of size bytes fits the destination from offset (whole
// 512-byte blocks), else -1. flash non-zero: the flash image, else the
// battery-backed load area.
int16_t binary_fits(int16_t flash, int32_t offset, int32_t size);
// Copies the binary into the flash image from sector on; the failures (0 all written).
int16_t load_binary_to_flash(int32_t sector, int32_t page_limit, const char* name);
// Copies the binary into battery-backed memory from offset; the failures.
int16_t load_binary_to_bbu(int32_t offset, const char* name);
// Fills update_bbu_clear_size bytes from offset with 0 (bounded by the image).
void clear_bbu_load_area(int32_t offset);
void copy_block(uint8_t* destination, int32_t count, const uint8_t* source);

// --- the AUTOSV data set on the source device ---
// Saves offsets, macros, settings, parameters, tool management, pallets,
// alarm history and all programs as base + extension in the device's root.
void save_autosave_files(const char* base);
// Reads the set back after the restart that follows a load, clears the
// active image's load state and ends on the STEP 3 OF 3 screen.
[[noreturn]] void reload_autosave_files();
// The reload of reload_autosave_files up to the STEP 3 OF 3 screen: the
// files read back and the active image's load state cleared.
void reload_autosave_set();

// Puts this area's RAM words back to their values at program start.
void reset_software_update_words();
