// The device manager's model: the device types (program memory, floppy, hard
// drive, USB device, network share) with their labels and root paths, the
// battery-backed transfer record, the listing record of each device and how a
// page of it is read (from program memory, or through the file request layer
// from a device), the memory listing with its hidden O9000-O9999 range,
// directory navigation, search, the small path and name routines the disk
// transfers and the language loader use, and the question box. Names that
// come from a device (listing entries, the work directory) pass
// check_outside_name before they join a path; the server's drive folders
// confine them again. Runs on the CNC thread; owns `file_transfer_state` in
// battery-backed memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "executive/bbu_layout.h"

// --- device types: the index of everything kept per device ---
inline constexpr int16_t DEVICE_MEMORY = 0;
inline constexpr int16_t DEVICE_FLOPPY = 1;
inline constexpr int16_t DEVICE_HARD_DRIVE = 2;
inline constexpr int16_t DEVICE_USB = 3;
inline constexpr int16_t DEVICE_NET_SHARE = 4;
inline constexpr int16_t device_list_count = 5;   // listed devices, types 0..4
inline constexpr int16_t device_type_count = 7;   // with the two spare types
inline constexpr int16_t device_page_rows = 23;   // rows of a listing page
inline constexpr int16_t device_path_limit = 127; // characters of a directory below the root
inline constexpr int16_t usb_state_ready = 117;   // 'u': a USB medium is mounted (board type 4)

// The battery-backed transfer record (one instance at bbu::file_transfer_state).
struct file_transfer_state_rec {
  int16_t words[2];              // cleared by the reset
  uint8_t device_enables[10];    // per device type: 0 offered, 3 not offered; memory 1 after the reset
  char work_directory[512];      // of a rename; searched by the language loader and the updater
  char target_file_name[256];    // the file of a rename or delete
  char source_file_name[256];
  char source_directory[512];
  char destination_directory[512];
  uint8_t source_device;
  uint8_t destination_device;    // 0: none chosen yet (taken as the hard drive)
  uint8_t spare_bytes[2];
  int16_t spare_words[2];
};
static_assert(sizeof(file_transfer_state_rec) == bbu::file_transfer_state_size);
inline file_transfer_state_rec& file_transfer_state = bbu_ref<file_transfer_state_rec>(bbu::file_transfer_state);

// A row of a listing.
struct device_list_entry_rec {
  uint8_t is_directory;  // 0xFF directory, 0 file
  char name[128];        // memory: "Onnnnn" and the comment
  char details[35];      // size, date and time columns
  int32_t size;          // bytes
};

// The listing of one device.
struct device_list_rec {
  char directory[256];   // below the root, each level ending in "\"; empty at the root
  int16_t entry_count;   // entries of the whole directory (memory: listed programs)
  int16_t cursor_row;    // 0..22
  int16_t page_start;    // directory index shown on row 0, a multiple of 23
  int16_t open_error;    // 1 after a failed read of the device: list keys are ignored
  const char* label;     // the device's tab title
  device_list_entry_rec rows[device_page_rows];
};

// --- state ---
extern int16_t device_status_state;  // the USB state byte of the last device status answer (117 'u' .. 121)
extern int8_t usb_state;             // board type 4: 117 ready, 118 no medium, ...; 0xFF not known yet
extern uint8_t device_enables_now[device_list_count];  // working copy of the offered devices
extern uint8_t device_tab_map[device_list_count];      // device type of each tab, 0xFF after the last
extern int16_t current_device;       // device type of the current tab
extern int16_t last_listed_device;   // -1 none yet
extern device_list_rec device_lists[device_list_count];
extern int16_t hidden_first_index;   // directory index of the first O9000-O9999 program hidden by setting 23, 0 none
extern int16_t hidden_last_index;    // and of the last

// --- devices, paths and names ---
// The root of a device into out (size bytes): form 1 "/mnt/X/...", else "X:\...";
// writes nothing for an unknown type. 0, or -1 for an unknown type.
int16_t device_root_path(int16_t type, char* out, size_t size, int16_t form);
void get_device_label(int16_t type, char* out, size_t size);  // the path label ("HARD DRV:~\")
const char* get_device_title(int16_t type);                     // the tab title ("HARD DRIVE")
// The destination device's label and directory (the hard drive when none is chosen).
void get_device_directory_path(char* out, size_t size);
// Whether the typed file exists in the destination (to_destination) or source
// directory: 0 yes, else the find-first result (-16, -999 shown).
int32_t resolve_device_file_name(int16_t to_destination);
// A find-first for the destination (or source) device and directory; its result.
int32_t check_device_directory();
int16_t check_destination_reply();  // check_device_reply for the destination device
// 1 the device is not mounted, 2 a permission reply, else 0 (boards of version 10 and above).
int16_t check_device_reply(int16_t device, device_list_rec* list, const char* text);
// find_first_file; once more after 50 ticks on the floppy and the USB device.
int32_t find_first_with_retry(const char* pattern, int16_t device);
void join_name_extension(char* name);               // board type 4: "NAME EXT" -> "NAME.EXT"
void to_forward_slashes(char* out, size_t size, const char* path);
int16_t check_file_name(const char* name);          // non-zero (shown) for a name no device takes
int16_t check_memory_locked();                       // -1 (shown) while program memory is locked

// --- listings ---
// Reads one page (rows rows) of a device into list: the rows filled, -1 when
// the device cannot be read, -4 when the server stopped answering or the page
// start lies beyond the end.
int16_t read_device_listing(int16_t device, device_list_rec* list, int16_t rows, int16_t dirs_only);
int16_t list_memory_programs();                 // the memory page; the rows filled
void clear_device_lists(int16_t device);        // -1 all five
// The cursor row's directory: 2 up (or nothing to do), 1 down (or refused), 0 a file, -1 ".." at the root.
int16_t enter_directory(int16_t device);
// Finds the first row holding text: -1 found (page and row made current), 0 not found.
int16_t search_device_listing(int16_t device, device_list_rec* list, const char* text);
// The next entry of the running find as a text line into out: the length.
int16_t read_directory_entry_text(char* out, size_t size);
// Language files of the work directory of a device: names into out (up to
// 512 rows of language_entry_size), sizes into sizes; the number kept.
inline constexpr int language_entry_size = 16;
inline constexpr int16_t language_entry_limit = 512;
int16_t list_directory_files(int16_t device, char (*out)[language_entry_size], int32_t* sizes, int16_t filter);
// Memory listing row (page start + cursor row) -> directory index, and back
// (-1 for a hidden program), skipping the hidden O9000-O9999 range.
int16_t memory_row_to_index(int16_t row);
int16_t memory_index_to_row(int16_t index);

// --- routines of the listings that nothing calls ---
// Trailing blanks from position backwards become NULs: the last character left, -1 none.
int16_t trim_trailing_blanks(char* text, int16_t position);
// A listing line of a long file name into out.
void format_long_file_name(char* out, size_t size, const char* name);
// The directory index of the program numbered by the digits of a memory row's
// name (the cursor row's when name is null); -1 when no program has it.
int16_t memory_row_program_index(const char* name);

// The device manager's selection of memory programs written as one program
// file through the destination's writers; -1 when nothing was written.
int16_t write_selection_programs(int16_t dest);

// --- start-up ---
void reset_transfer_globals();  // start-up: FNC off, no system command pending
void init_device_manager();     // power-up: the battery-backed transfer record reset

// --- the question box and the page ---
// Shows "OVERWRITE" (kinds 0, 1) or "DEL" (kind 2), the name and "(Yes/No/All)?"
// (kind 1) or "(Y/N)?", and waits for the answer. Kind 1 returns the key ('Y',
// 'N', 'A', KCANCEL or KRESET); other kinds 0 for Y and -1 otherwise.
int16_t confirm_file_overwrite(const char* name, int16_t kind);
// Resets the device manager, its lists and the 5 device file lists and redraws.
void reset_device_lists();
// The device selected in the device manager.
int16_t get_device_manager_device();

// Puts the question box's RAM words back to their values at program start.
void reset_device_question_words();
// Puts the listings' RAM words back to their values at program start.
void reset_device_listing_words();
