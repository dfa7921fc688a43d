// The file request layer: random access to files on the file devices while
// the control keeps running. Up to 11 files are open at once, each in a slot
// with a 4096-byte read cache used as a ring; a 25-entry queue holds the
// open, close, read-more and seek requests, and `step_file_requests`, run once
// a pass by the main loop and by every waiting operation, sends one of them
// at a time as a command 'K' of class 'F', collects its answer and keeps the
// caches filled. Beside it the direct requests (find first, find next,
// directory entry, file position, get line, system command) are posted and
// awaited (150 ticks) by one call. Also the DNC input of the main loop.
// Everything runs on the CNC thread; the file-server thread is reached only
// through the mailbox (emulator/file_server.h): fields first, then the
// command byte; the answer is read after the reply word.
#pragma once
#include <cstdint>

#include "emulator/file_server.h"  // file_server_ready, set by the file-server thread
#include "transfer/rs232.h"           // configure_serial_ports, flush_serial_input after the board answered

// --- sizes and waits ---
inline constexpr int16_t file_slot_limit = 11;         // open files; slots 1..11 to callers
inline constexpr int16_t file_cache_size = 4096;       // read cache of a slot, a ring
inline constexpr int16_t file_queue_size = 25;         // queued requests
inline constexpr int16_t file_queue_limit = 20;        // a request finding this many queued is refused
inline constexpr int32_t file_read_size = 512;         // bytes asked by every read
inline constexpr int32_t file_cache_refill = 2559;     // a read is sent while at most this many bytes are unread
inline constexpr int32_t file_open_cache = 500;        // bytes cached after an open or a seek
inline constexpr int32_t file_reply_ticks = 150;       // wait for one answer
inline constexpr int32_t file_operation_ticks = 155;   // wait of open, close and seek
inline constexpr int16_t file_reply_answer = 75;       // 'K': the answer of a command 'K'
inline constexpr int32_t system_command_busy = -9999;  // poll_system_command: no answer yet

// Ops of a request (also the step words of the request being served: op + 1
// while its answer is awaited).
inline constexpr int16_t FS_OPEN = 1;
inline constexpr int16_t FS_CLOSE = 3;
inline constexpr int16_t FS_READ = 5;
inline constexpr int16_t FS_SEEK = 7;

// One request of the queue.
struct fs_cmd {
  int16_t op;        // FS_OPEN, FS_CLOSE, FS_READ, FS_SEEK
  int16_t slot;      // 0-based slot
  int16_t whence;    // 0 from the start, 2 from the end
  int32_t position;  // seek position
  char name[256];    // file to open
  char mode[9];      // open mode, always "rb"
};

// An open file. A slot is free while its handle is 0.
struct file_request_slot_rec {
  int32_t handle;        // the server's handle of the open file
  int32_t received;      // bytes cached since the open or the last seek, plus the seek position
  int32_t last_block;    // size of the last answer to a read
  int32_t delivered;     // file position of the next character handed out (the slot's "tell")
  int32_t size;          // file size, -1 until asked
  int32_t cache_start;   // file position of the first byte cached since the open or the last seek
  uint16_t cache_head;   // write position of the ring, 0..4095
  uint16_t cache_tail;   // read position of the ring, 0..4095
  int16_t server_end;    // -1 once a read answered fewer than 512 bytes
  int16_t reader_end;    // -1 once read_slot_line found nothing more
  uint8_t cache[file_cache_size + 1];  // the ring, and room for the NUL after the last byte received
};

// The long directory entry record of answer 'B' (158 bytes), each text NUL-ended.
struct directory_entry_rec {
  char name[129];
  char size[11];  // size in bytes, or "<DIR>"
  char date[11];  // "MM-DD-YYYY"
  char time[7];   // "HH:MM"
};
static_assert(sizeof(directory_entry_rec) == 158);

// --- state ---
extern file_request_slot_rec file_request_slots[file_slot_limit];
extern int16_t file_slot_count;       // slots holding an open file
extern int16_t report_open_failures;  // 1: an open answered without a handle raises alarm 998
extern int16_t file_request_state;    // 1 idle .. 7 (step_file_requests)
extern int16_t file_request_error;    // -1 after a failed request; ends the waiting operations
extern int16_t file_request_alarms;   // 1: a missing or wrong answer raises alarm 486
extern int16_t system_command_pending;  // 1 from start_system_command until its answer was taken
extern int16_t fnc_active;            // 1 while a device file is the FNC program (programs run from it)

// --- the main loop's steps ---
// Board type 4: a USB device gone while a device-file program runs ends the run (alarm 487).
void check_file_requests();
void step_file_requests();   // one step of the request state machine; never waits

// --- slots (numbers 1..11; the waiting ones step the state machine themselves,
// so none may be called from inside step_file_requests) ---
void init_file_request_slots();  // all slots free, count 0, open failures reported (power-up)
// Opens name with mode: the slot number with 500 bytes cached, 0 on failure (155 ticks).
int16_t open_file_slot(const char* name, const char* mode);
// Opens path "rb" as given, then its name part in upper case, then in lower
// case (only this last try raises alarms): the slot number, or 0.
int16_t open_file_any_case(const char* path);
int16_t close_file_slot(int16_t slot);  // 0, or -1 (bad slot, error, time-out); the slot is freed
int16_t close_all_file_slots();          // the number that closed without error
// 0 done or nothing to do, the server's non-zero seek result, or -1 (error, time-out).
int32_t seek_file_slot(int16_t slot, int32_t position, int16_t whence);
int32_t tell_file_slot(int16_t slot);      // position of the next character, -1 for a bad slot
int32_t get_file_slot_size(int16_t slot);  // the file's size (two seeks the first time)
// The next line into buffer (at most length characters, ended inside them):
// buffer, or nullptr at the end, for a free slot or after RESET.
char* read_slot_line(char* buffer, int16_t length, int16_t slot);
// The last block's bytes from the read position on (the position stays), a NUL after them; the count.
int32_t read_slot_block(char* buffer, int32_t length, int16_t slot);
int16_t check_slot_readable(int16_t slot);   // 0, or -1 (bad or free slot, nothing cached)
int16_t device_file_exists(const char* name);  // 1, or 0
// Queues a request (open: name and mode; close and read: slot; seek: slot,
// position, whence); with 20 already queued alarm 971 and nothing queued.
void queue_file_request(const fs_cmd& request);
int16_t get_file_request_state();
void set_file_request_state(int16_t state);  // 0..7
void set_copy_total(int32_t total);          // kilobytes of a copy the server does (state 5)
// Runs the state machine until nothing is queued or in flight, then resets the layer.
void flush_file_requests();

// --- direct requests (each waits at most 150 ticks) ---
int32_t request_file_position(int32_t handle);  // position; -1 on time-out or another reply
// The next line of the file (buffer of length + 1 bytes): buffer, or nullptr
// when none came; a length of 513 or more is refused at once.
char* request_file_line(char* buffer, int16_t length, int32_t handle);
// 0 found, the board's negative result (-1 none), -1 another reply, -999 time-out.
int32_t find_first_file(const char* pattern, int16_t kind);
int32_t find_next_file(const char* pattern);  // 0 found, non-zero at the end, -4 time-out
// The entry of the last find: 1 the record is filled, 0 no entry, -1 time-out or another reply.
int16_t read_directory_entry(directory_entry_rec* holder);
// As read_directory_entry, copying only the name (buffer of 129 bytes).
int16_t read_directory_name(char* buffer);
// The board's two-name operation: the word at 0, 0 on time-out (nothing calls it).
int32_t request_two_names(const char* first, const char* second);
void start_system_command(const char* text, int32_t value);  // posts 'U', returns at once
int32_t poll_system_command();  // system_command_busy until answered, then the result word
// -1 when the 16 bytes of the board's medium record differ from buffer (which is
// updated), else 0.
int16_t check_medium_id(uint8_t* buffer);

// Puts this area's RAM words back to their values at program start.
void reset_file_request_words();
