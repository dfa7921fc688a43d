// The file-server board, played by the host's file-server thread. The control
// and the board share one block of memory, `file_device_mailbox`: the control
// fills a command's fields, then writes the command byte; the server takes the
// command (copies its fields and clears the byte), queues it as a request and
// serves one request per pass against the drive folders of the host
// (file_server_files.h), then writes its answer fields and, last,
// `file_server_reply_code`. This header holds the mailbox with its field
// offsets, the shared words, the server's own records, the request ring, the
// command dispatch and the reply operations. Everything but the shared words
// belongs to the file-server thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// --- the shared block ---
inline constexpr uint32_t mailbox_size = 1024;        // the mailbox proper
inline constexpr uint32_t mailbox_block_size = 1832;  // with the board's fields beyond it

// Field offsets of file_device_mailbox (bytes; integers little-endian).
namespace mbox {
inline constexpr uint32_t data = 0;            // 512-byte block; int32 result or parameter
inline constexpr uint32_t network_mark = 0;    // 'N' once a network block is there; 'U' asks again
inline constexpr uint32_t parameter_2 = 4;     // second int32 parameter (count, position)
inline constexpr uint32_t text = 4;            // request and reply text
inline constexpr uint32_t seek_origin = 8;     // 0 start, 1 current, 2 end
inline constexpr uint32_t net_user = 1;        // network settings: user name, 8 bytes
inline constexpr uint32_t net_pass = 9;        //   log-in pass-phrase, 8 bytes
inline constexpr uint32_t net_path = 17;       //   share path, 20 bytes
inline constexpr uint32_t net_address = 37;    //   address, 15 bytes
inline constexpr uint32_t net_subnet = 52;     //   subnet, 15 bytes
inline constexpr uint32_t net_server = 67;     //   server, 8 bytes
inline constexpr uint32_t net_mode = 75;       //   mode byte
inline constexpr uint32_t net_extra = 76;      //   40-byte text used when the server text is "11111111"
inline constexpr uint32_t board_id = 85;       // type, major and minor version
inline constexpr uint32_t entry_size = 133;    // directory entry: size or "<DIR>", 11 bytes
inline constexpr uint32_t entry_date = 144;    //   date "MM-DD-YYYY", 11 bytes
inline constexpr uint32_t entry_time = 155;    //   time "HH:MM", 7 bytes
inline constexpr uint32_t settings_kind = 4;   // settings request: kind byte, result byte,
inline constexpr uint32_t settings_byte = 5;   //   old text at 6, value text at 262
inline constexpr uint32_t settings_old = 6;
inline constexpr uint32_t settings_value = 262;
inline constexpr uint32_t fixed_name = 514;    // 11-character blank-padded name
inline constexpr uint32_t second_text = 516;   // open mode or second operand
inline constexpr uint32_t file_size = 527;     // int32, not aligned
inline constexpr uint32_t ring_out = 576;      // 128 bytes server -> control
inline constexpr uint32_t ring_in = 704;       // 128 bytes control -> server
inline constexpr uint32_t ring_in_read = 832;
inline constexpr uint32_t ring_in_write = 833;
inline constexpr uint32_t ring_out_read = 834;
inline constexpr uint32_t ring_out_write = 835;
inline constexpr uint32_t packed_date = 896;   // int16, DOS date
inline constexpr uint32_t packed_time = 898;   // int16, DOS time
inline constexpr uint32_t request_letter = 1020;
inline constexpr uint32_t request_class = 1021;  // 'F' file operation, 'C' board command, 'V' settings
inline constexpr uint32_t command = 1023;        // 0 idle, else the command character
inline constexpr uint32_t board_flag = 1107;     // cleared at start
inline constexpr uint32_t board_mark = 1824;     // 0xFF at start
inline constexpr uint32_t board_word = 1826;     // int16, 0 at start
}  // namespace mbox

// Status bytes copied at every command, in the order they are kept.
inline constexpr uint32_t mailbox_status_offsets[5] = {840, 841, 836, 842, 846};

extern uint8_t file_device_mailbox[mailbox_block_size];  // shared with the CNC thread
extern std::atomic<int16_t> file_server_reply_code;  // 0 while a command is pending, else the reply
extern std::atomic<int16_t> file_server_ready;  // 1 once the server loop runs; read by the CNC thread
void set_file_server_ready(int16_t value);  // atomic store, release
int16_t get_file_server_ready();            // atomic load, acquire

// --- host set-up of the server (set before the thread starts) ---
extern char file_server_data_root[256];   // folder holding the drive folders; "" = working directory
extern uint32_t file_server_start_delay_ms;  // pause before the server serves files and publishes itself (5000)

// --- the server's own records (file-server thread) ---
struct file_request_rec {
  int32_t kind;      // 1 = a mailbox command
  int32_t argument;
  int32_t code;      // the command character
  int32_t spare;
};

inline constexpr int file_request_ring_size = 32;
inline constexpr int settings_text_size = 256;

// Network settings as texts, NUL-ended copies of the mailbox fields.
struct network_settings_rec {
  char user[9];
  char pass[9];
  char path[21];
  char address[16];
  char subnet[16];
  char server[9];
  uint8_t mode;
  char extra[41];
};

struct file_server_state_rec {
  int32_t command_count;  // +1 per command taken
  file_request_rec ring[file_request_ring_size];
  int16_t ring_write;       // 0..31
  int16_t ring_read;        // 0..31
  int16_t ring_high_water;  // largest count seen, 0 again when it reaches 31
  int32_t queued_total;     // requests ever queued
  int32_t size_or_origin;   // file size of a create; seek origin of a seek
  int32_t handle;           // handle of a file operation
  int32_t count_or_offset;  // byte count of a read, offset of a seek
  char request_class;       // from mailbox 1021
  char request_letter;      // from mailbox 1020
  char name[512];           // file name or pattern
  char second_text[128];    // open mode or second operand
  uint8_t settings_kind;    // settings byte 4
  uint8_t settings_byte;    // settings byte 5
  char settings_old[settings_text_size];    // settings text from 6
  char settings_value[settings_text_size];  // settings text from 262
  uint8_t status_bytes[5];  // copies of mailbox 840, 841, 836, 842, 846
  network_settings_rec network;  // for the network commands
  uint8_t pending;               // cleared by reply operation 11
  uint8_t peek_byte;             // a mailbox byte kept by reply operation 40
  int16_t packed_date;           // kept by reply operation 15
  int32_t packed_time;           // kept by reply operation 16
  uint8_t ring_out_write, ring_out_read, ring_out_count;  // reply operation 23
  uint8_t ring_in_read, ring_in_write, ring_in_count;     // reply operation 24
  uint8_t ring_in_bytes[128];                              // waiting bytes copied by 24
  uint8_t network_published;  // the default network block went out (once per process)
  char setting_texts[19][64];  // network setting values answered to class 'V' requests
};

struct file_server_work_rec {
  int32_t queued_count;      // queued-request counter
  uint8_t id_bytes[3];       // board type, major, minor: 2, 12, 1
  int32_t file_size;         // of the open read transfer
  int32_t op_result;         // result of the last file operation
  char fixed_name[12];       // 11-character name, NUL-ended
  uint8_t buffer[1024];      // data and text buffer
  char entry_name[129];      // directory entry texts
  char entry_size[11];
  char entry_date[11];
  char entry_time[7];
  uint8_t ring_out_bytes[128];  // bytes to append to the server-to-control ring
};

extern file_server_state_rec file_server_state;
extern file_server_work_rec file_server_work;

// --- mailbox access ---
// The command byte, read by the server with acquire (the fields before it are
// then complete) and written by the control with release.
uint8_t mailbox_command();
void set_mailbox_command(uint8_t command);  // a non-zero command wakes the server
void wake_file_server();  // ends the idle server's sleep (a command, or the host stopping)
// Clears the command byte only when it still holds `command`, so a command
// posted meanwhile is not lost.
void clear_mailbox_command(uint8_t command);
// The network block marker at mailbox 0, polled by the control.
uint8_t mailbox_network_mark();
int32_t mailbox_get_i32(uint32_t offset);
void mailbox_put_i32(uint32_t offset, int32_t value);
// Copies the text at offset into out (size bytes), stopping at NUL, at
// `limit` (an offset the text may not reach) and at size - 1; always NUL-ends.
void mailbox_get_text(uint32_t offset, uint32_t limit, char* out, size_t size);
// Writes text at offset, cut so that it and its NUL end before limit.
void mailbox_put_text(uint32_t offset, uint32_t limit, const char* text);
// Stores the reply code (release), after every answer field.
void set_reply_code(int16_t code);

// --- the thread ---
// Thread body: prepares the drive folders, waits the start delay (answering
// only the version, type and alive queries meanwhile), publishes the default
// network block and serves commands until host_stopping is set.
void run_file_server();
// Binds the mailbox and clears the server records, ring indices and counters.
void init_file_server(uint8_t* mailbox);
// One pass of the loop: false when no command was waiting.
bool file_server_pass();
// Writes the default network block (pass-phrase from the host setting) and 'N'.
void publish_default_network_block();

// --- requests ---
// Copies the command's parameters and queues it.
void take_mailbox_command(char command);
// -1 when queued, 0 when the ring is full (the request is dropped).
int16_t queue_file_request(int32_t kind, int32_t code, int32_t argument);
int16_t count_file_requests();
int16_t file_request_ring_full();  // -1 when 31 requests wait
// The code of the oldest kind-1 request, or 0 when none.
int32_t take_file_request();
// One pass of request service: read-ahead housekeeping, then one request.
void serve_file_request();
// Writes results into the mailbox for operation 10..47; others do nothing.
void file_server_reply(int operation, int32_t argument);

// --- routines that no request reaches ---
// Reads the packed date and time (mailbox 896, 898) with the board's clamps
// and sets the emulated board clock from them (never the host's own clock).
// It writes battery-backed memory, so only the CNC thread may call it.
void set_host_clock();
