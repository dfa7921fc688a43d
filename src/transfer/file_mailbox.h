// The control's side of the file-device mailbox: how a command is posted and
// awaited, how 512-byte blocks of a device file are read and written, how a
// file name goes into the mailbox (8.3 or long form by the board version),
// the DOS date and time words, and how the server's negative replies become
// messages and alarms. Also the one check every outside name passes before it
// joins a path. The mailbox and the reply word are shared with the
// file-server thread (emulator/file_server.h): the control clears the reply
// word, fills the fields and writes the command byte last (release); it reads
// the reply word with acquire before it reads any answer field. Everything
// else here belongs to the CNC thread.
#pragma once
#include <cstdint>

#include "emulator/file_server.h"

inline constexpr int16_t disk_block_size = 512;
inline constexpr int16_t outside_name_limit = 127;  // characters of a name from outside

// Replies that the client interprets besides "positive: done".
inline constexpr int16_t disk_reply_exists = 9;      // '9': the file exists
inline constexpr uint8_t disk_reply_new_file = 0x90;  // '9': low byte when the file does not exist yet
inline constexpr int16_t disk_reply_version = 46;    // '8': ask the version with 'Y'
inline constexpr int16_t disk_reply_identity = 89;   // 'Y' answered
inline constexpr int16_t disk_reply_alive = 91;      // '[' answered

// --- state ---
extern char disk_command_char;       // command that post_disk_command posts; readers re-post it per block
extern int16_t disk_busy;            // -1 from posting until finish_disk_command
extern int16_t disk_block_pos;       // next character position in the data block, 0..512
extern int32_t disk_byte_count;      // size of the file being written, sent at offset 527
extern int16_t disk_first_block;     // -1: the next block sent is the file's first
extern int32_t disk_bytes_sent;      // bytes of the file sent so far (progress)
extern char last_device_file_name[outside_name_limit + 1];  // the last name put into the mailbox

// --- posting and waiting ---
// Reply word := 0, disk_busy := -1, command byte := disk_command_char.
void post_disk_command();
// Ends the posted command: reports a negative reply (and ends a disk DNC
// run), clears the reply word and returns the reply.
int16_t finish_disk_command();
// Waits until the reply word is non-zero; -1 when RESET ended the wait (the
// command stays with the server), else 0.
int16_t wait_disk_reply();
// Posts command with a cleared reply word and waits at most ticks for its
// reply; the reply, or 0 when none came (or RESET ended the wait).
int16_t post_and_wait_ticks(char command, int32_t ticks);

// --- block reading ---
// 0 not yet, -1 a character is ready at disk_block_pos, 1 the read is over
// (end of file or an error, already reported).
int16_t disk_block_ready();
// The next character (after disk_block_ready gave -1); 0 when the read is
// over or a command is pending.
int16_t disk_read_char();

// --- block writing ---
// Stores one character of the file; a full block is sent. 0, or -1 when the
// write ended (error, refusal or RESET).
int16_t disk_write_char(char c);
// Sends the last, partial block (when a character is pending) and closes the
// progress window. 0, or -1 when the write ended.
int16_t disk_write_last_block();

// --- names ---
// Puts the typed name (input_line) into the mailbox in the board's form:
// 0 done, 1 bad name, 2 the file exists (long names: '9' is posted and
// answered). 8.3 boards: nothing is posted.
int16_t set_device_file_name();
// The name check of set_device_file_name alone, for names that reach the
// server another way (a find-first path): 0 good, 1 bad.
int16_t check_typed_file_name();
// The typed name as an 8.3 directory name, then '5': 0, or -1 (RESET or an
// error, reported).
int16_t change_disk_directory();
// 0 when a name from outside may join a path: one component (no '\' or '/'),
// not "." or "..", no control character, at most 127 characters; else -1.
int16_t check_outside_name(const char* name, int16_t length);

// --- clock words ---
void put_dos_date_in_mailbox();  // (year - 1980) << 9 | month << 5 | day at offset 896
void put_dos_time_in_mailbox();  // hours << 11 | minutes << 5 | seconds / 2 at offset 898

// --- errors and printing ---
// Shows the message and raises the alarm of a negative reply code.
void report_disk_error(int16_t code);
// One character to the board's printer (command 'T'); no reply is awaited.
void send_print_char(char c);
// The text, then LF and CR, to the board's printer.
void send_print_line(const char* text);

// Puts this area's RAM words back to their values at program start.
void reset_file_mailbox_words();
