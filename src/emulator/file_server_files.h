// The file side of the file-server board: how board paths ("A:\...",
// "/mnt/C/FILESTOR/...") become host paths inside the four drive folders, the
// server's current device and directory, the block transfers of programs
// (512-byte blocks through large buffers), directory searches and listings,
// and the single file operations and system commands of command 'K'. Each
// drive folder is a jail: a path that would leave it (by "..", an absolute
// part or a link pointing out) is refused with the operation's error reply.
// Names are looked up without regard to case. Runs on the file-server thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

// --- server path state (256-byte texts) ---
extern char file_server_global_path[256];       // last path given: a pattern or a device root
extern char file_server_current_dir[256];       // board form, "A:\" then directory names
extern char file_server_current_dir_unix[256];  // slash form, "/mnt/A/" then directory names
extern char file_server_file_name[256];         // host name of the block transfer's file
extern char file_server_last_path[256];         // last host path of a transfer or test (for 'D')
extern uint8_t fixed_name_mode;                 // 11-character names; off, and nothing turns it on

// --- block transfer state ---
inline constexpr int32_t transfer_buffer_size = 0x6000;

struct read_transfer_rec {
  std::FILE* file;                            // open while chunks remain to be read
  uint8_t buffers[2][transfer_buffer_size];   // used in turn
  int32_t lengths[2];                         // bytes held by each buffer
  int16_t current;                            // buffer being sent
  int32_t position;                           // next byte of the current buffer
  uint8_t active;                             // a read transfer runs ('1' answered)
  uint8_t other_full;                         // the idle buffer holds the next chunk
  uint8_t exchange_due;                       // swap the buffers at the next pass
  uint8_t end_reached;                        // the next '2' answers -1
  int16_t error;                              // 0, or -7
};

struct write_transfer_rec {
  int fd;                                     // temporary file, -1 when no write runs
  int folder_fd;                              // the target's folder, opened beneath the drive
  char temp_path[1024];                       // name of the temporary file in that folder
  char target_path[1024];                     // renamed to this name when the size has arrived
  uint8_t buffer[transfer_buffer_size];
  int32_t buffered;                           // bytes waiting in buffer
  int32_t size;                               // declared size of the transfer
  int32_t received;                           // bytes taken so far
};

// Free bytes on the device of a folder, -1 when unknown; a test may put its
// own query here.
extern int64_t (*folder_free_bytes)(const char* folder);

extern read_transfer_rec read_transfer;
extern write_transfer_rec write_transfer;

// --- open files of command 'K' (a handle is index + 1; 0 names no file) ---
inline constexpr int open_file_limit = 16;
extern std::FILE* open_file_table[open_file_limit];

// --- drives and paths ---
// Board path -> host form in place ("floppy\..." with backslashes); letter
// position 0 for "X:\..." and 5 for "/mnt/X/...". Returns the drive letter,
// or 0 when the letter names no drive or the result does not fit.
char map_drive_path(char* path, size_t size, int position);
// Host folder of a drive letter ("floppy", ...), nullptr for others.
const char* drive_folder_of(char letter);
// "ZIP" 'E', "HARD" 'C', "FLOPPY" 'A', "NET" 'F', "ROM" 'A'; ".." -1; "/x" -2; else 0.
int device_letter_of_name(const char* text);

// Result of a host-path resolution.
inline constexpr int resolve_ok = 0;
inline constexpr int resolve_escape = -1;     // leaves its drive folder: refused
inline constexpr int resolve_no_drive = -2;   // no such drive, or its folder is missing
inline constexpr int resolve_no_folder = -3;  // a folder on the way does not exist

struct host_path_rec {
  std::string root;  // real path of the drive folder (the jail)
  std::string path;  // real path of the named entry (of its folder with parent_only)
  std::string last;  // with parent_only: the last name as given (a new name or a pattern)
  bool exists;       // path names an existing entry
};

// Resolves a host-form path ("harddrive\dir\NAME") inside its drive folder:
// ".." steps back but never past the drive folder, a part with a drive colon
// is refused, links must point inside the drive folder, and every name is
// looked up without regard to case (a last name that does not exist is kept
// as given). With parent_only the last name is not looked up.
int resolve_host_path(const char* host_form, host_path_rec* out, bool parent_only = false);
// True when path is root or lies below it.
bool inside_drive(const std::string& root, const std::string& path);

// Opening inside the jail. Resolution above checks names; these open them so
// that no step can follow a link or leave the drive folder, even when another
// process swaps a folder for a link in between: one openat2 call with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS relative to the drive folder, or,
// where the kernel lacks it, a walk by descriptor with O_NOFOLLOW at every
// step. -1 (errno set) when the entry cannot be opened so.
extern bool jail_use_openat2;  // false forces the descriptor walk (tests)
int open_beneath(const std::string& root, const std::string& path, int flags, mode_t mode = 0);
// The entry a resolution named: a last name that is a link inside the drive
// is opened at its target, by the same rules.
int open_resolved(const host_path_rec& where, int flags, mode_t mode = 0);
// The folder holding path, opened beneath root, and path's last name.
int open_parent_beneath(const std::string& root, const std::string& path, std::string* last);
// A regular file of a resolution, opened without blocking (a pipe, socket or
// device is refused and closed) and handed out as a stream; nullptr when not.
std::FILE* open_regular_file(const host_path_rec& where, int flags, const char* stream_mode);
// Real path of a drive's folder, "" when it does not exist.
std::string drive_root_path(char letter);
// Sets file_server_global_path (printed on the standard output).
void set_global_path(const char* path);

// --- copy temporaries ---
// A write or copy goes to a temporary file beside its target, renamed over it
// when complete. A crash in between leaves that file behind: the next start
// removes it, and listings never show it.
inline constexpr char copy_temp_prefix[] = ".zelk-copy-";
inline constexpr size_t copy_temp_letters = 6;  // letters and digits after the prefix
bool is_copy_temp_name(const char* name);
// Removes every copy temporary in the drive folders (and their folders);
// the count removed, each folder named on standard error.
int32_t remove_stale_copy_temps();

// --- device and directory (requests '5', 'S', 'o', 'p', 'q') ---
int16_t change_device_or_dir();
void select_device(char request);

// --- block transfers ---
int16_t open_block_read();        // '1': 1, or -7
int16_t next_read_block_reply();  // '2': 2, -1 at the end, or the error code
void next_read_block();
void read_next_chunk();
void exchange_read_buffers();
void read_transfer_housekeeping();  // first step of every service pass
void reset_read_transfer();
int16_t test_file_exists();     // '9': 9 or -112
int16_t create_block_write();   // '6': 6, -3 or -4
int16_t store_write_block();    // '6' and '7': 6, -3, or -7 when no write runs
void discard_block_write();     // abandons a write; the old file stays
int16_t delete_transfer_file(); // 'D': 68 or -69
void build_host_file_name();
int16_t list_directory_block(bool first);  // '3' and '4': 3 or 4, -1 after the end

// --- directory search ---
int32_t find_first_entry(const char* pattern);  // 0 found, -1 none
int32_t find_next_entry();                      // 0 found, -1 ended
void fill_directory_entry();                    // the texts of 'B'; 1 when an entry was given
// DOS-style wildcard match without regard to case ('*', '?', "*.*" any name).
bool wildcard_match(const char* pattern, const char* name);

// --- command 'K' ---
void run_file_operation();
int32_t run_system_command(const char* text);

// --- string routines ---
void strip_trailing_blanks(char* text);
int pad_with_blanks(char* text, int length);     // 0, or -1 when the text is longer
int compact_fixed_name(char* text);              // 0, or -28
void shift_text_left(char* text, int position);
void reverse_text(char* text);
void split_fixed_name(const char* name, char* base, char* extension);  // 8 + 4 characters
// "X:\dir\name" -> "/mnt/X/dir/name" (a final "\*.*" dropped); false when it does not fit.
bool board_path_to_unix(const char* path, char* out, size_t size);
