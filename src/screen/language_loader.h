// Language loading from the file devices of the file-server board: the small
// services that the boot-up language screen (language_boot.h), the device
// listings and the language file loader share (the language code table, the
// file-name version check, the size parser, the mailbox reply helpers, the
// device error texts, the load position), and the language file loader
// window that the device manager opens while the control runs. The loader
// asks for the emergency stop, lists the verified language files of a device
// with a selection, clears the loaded languages, writes the selected files
// behind the built-in blocks of the language area (flash image), turns each
// into native order and registers the languages again. Runs on the CNC
// thread; its waits poll the file server's reply word.
#pragma once
#include <cstdint>

struct device_list_rec;

// --- language code table: 20 records of 15 bytes ---
struct language_code_rec {
  char code[3];   // two letters and a 0 byte
  char name[10];  // blank-padded
  char zero[2];
};
static_assert(sizeof(language_code_rec) == 15);
inline constexpr int language_code_count = 20;
extern const language_code_rec language_code_table[language_code_count];

// --- load position (offsets in the language area) ---
extern int32_t flash_load_position;  // where the next 512-byte block goes
extern int32_t flash_bank_base;      // set by the software update; nothing reads it
extern uint8_t language_area_flag;   // the flag the uncalled query reads
extern uint8_t language_area_flag2;  // cleared by that query when the first is 0

// --- language file loader (the device manager's window) ---
inline constexpr int16_t file_loader_limit = 25;  // files the loader lists
extern int16_t file_loader_state;        // 0 message/exit, 1 finished, 2..12 (run_language_file_loader)
extern int16_t file_loader_message;      // -1 none, else 1..3, or 4 the failure count text
extern int16_t file_loader_device;       // device type; 0 is program memory
extern device_list_rec* file_loader_record;  // the device client's listing of that device
extern char file_loader_names[file_loader_limit * 12];  // 12 characters per file, blank-padded
extern int32_t file_loader_sizes[file_loader_limit];
extern uint8_t file_loader_selected[file_loader_limit];
extern int16_t file_loader_count;
extern int16_t file_loader_cursor;
extern int16_t file_loader_first_row;    // first shown row
extern int32_t file_loader_needed;       // bytes of the selected files
extern int32_t file_loader_available;    // flash end minus the load position
extern int32_t file_loader_position;     // load position (offset in the language area)
extern int16_t file_loader_memory_mode;  // -1: plain copies (resume after an update on image 2)
extern int16_t file_loader_failures;     // files not loaded by the last run
extern char file_loader_failure_text[64];  // the text of message 4: how many files failed

// --- services shared with the file-device client ---
// 1 when the upper-case forms of c1 and c2 are a code of the table (searched
// in order), else 0; with show and a match the language name and a blank are printed.
int16_t find_language_code(char c1, char c2, int16_t show);
// 1 when characters 1-4 of name equal characters 5, 6, 8 and 9 of the
// version text, else 0; with show "VC" at the cursor and 13 blanks at (2, 21),
// or "VERSION ERROR" at (2, 21).
int16_t check_file_version(const char* name, int16_t show);
// A right-aligned decimal number read from its last character backwards; a
// blank is the digit 0 in its place. -1 at any other character, for an empty
// text or a number beyond int32.
int32_t parse_right_aligned_number(const char* text);
// The 512 reply bytes at the start of the mailbox into token_text_buffer.
void copy_mailbox_text();
// The reply word, which becomes 0; unless it was 255 disk_busy is cleared too.
int16_t take_file_reply();
// The text of a negative reply code by its low byte.
const char* get_device_error_text(int16_t code);
// Prepares the file-server board for a restart; the board's major version
// (7 to 9 ask for the network settings first, above 9 command 'x' is posted).
int16_t get_boot_device_code();
int32_t get_flash_load_position();
void set_flash_load_position(int32_t position);
void set_flash_bank_base(int32_t value);

// --- language area ---
// The address 20 bytes after the last "__T__FLS" record between from and
// to; null when there is none.
const uint8_t* find_language_list_end(const uint8_t* from, const uint8_t* to);
// Stores byte at the language area's start + offset and returns it; -1 (and
// nothing stored) outside the area. Nothing calls it.
int16_t put_language_area_byte(int32_t offset, uint8_t byte);
// 1 when language_area_flag is set, else clears language_area_flag2 and
// returns 0. Nothing calls it.
int16_t query_language_area_flag();
// The load position of the loaders: the end of the language list rounded up
// to a sector (next_above: always the next multiple above), never below the
// end of the built-in blocks. Offset in the language area.
int32_t language_load_position(int16_t next_above);
// Turns the block written from start up to end into native order; a block
// that is not consistent is cleared. 0, or -1 when it was cleared.
int16_t finish_loaded_block(int32_t start, int32_t end);

// --- language file loader ---
// Prepares the loader (state 2) for a device and its listing; the bytes available.
int32_t start_language_file_loader(int16_t device, device_list_rec* record);
// One pass with this pass's key (0 none): -1 while the loader runs, 0 once finished.
int16_t run_language_file_loader(int16_t key);

// Put this area's RAM words back to their values at program start.
void reset_language_files_words();   // the shared services' words
void reset_language_loader_words();  // the file loader's words
