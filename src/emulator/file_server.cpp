// The file-server thread: watches the command byte of the shared mailbox,
// takes each command's parameters into its own records, queues it as a
// request and serves one request per pass; answers go back through the
// mailbox fields and, last, the reply code. Request handling is one table of
// commands (what each copies, how each is served), so later commands are one
// row each. Also the network settings the board publishes and answers. Runs on
// the file-server thread; the mailbox and the two shared words are the only
// state the CNC thread sees.
#include "emulator/file_server.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/clock_chip.h"
#include "emulator/file_server_files.h"
#include "emulator/host.h"
#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "transfer/file_requests.h"

alignas(8) uint8_t file_device_mailbox[mailbox_block_size];
std::atomic<int16_t> file_server_reply_code;
char file_server_data_root[256];
uint32_t file_server_start_delay_ms = 5000;
file_server_state_rec file_server_state;
file_server_work_rec file_server_work;

static uint8_t* mailbox = file_device_mailbox;  // bound by init_file_server

// Identification text answered to 'E'.
static constexpr const char* identification_text = "ZELKWIN ENET";
// The pass-phrase of the default network block is a host setting; this is
// its default. It is never printed or logged.
static constexpr const char* passphrase_setting = "network_passphrase";
static constexpr const char* passphrase_default = "quillfen";

// --- mailbox access ---

uint8_t mailbox_command() {
  return std::atomic_ref<uint8_t>(mailbox[mbox::command]).load(std::memory_order_acquire);
}

// Counts posted commands; the idle server sleeps on it.
static std::atomic<uint32_t> file_server_wake_word;

void set_mailbox_command(uint8_t command) {
  std::atomic_ref<uint8_t>(mailbox[mbox::command]).store(command, std::memory_order_release);
  if (command) wake_file_server();
}

void wake_file_server() { platform::wake_word(&file_server_wake_word); }

void clear_mailbox_command(uint8_t command) {
  std::atomic_ref<uint8_t>(mailbox[mbox::command]).compare_exchange_strong(command, 0, std::memory_order_acq_rel);
}

uint8_t mailbox_network_mark() {
  return std::atomic_ref<uint8_t>(mailbox[mbox::network_mark]).load(std::memory_order_acquire);
}

int32_t mailbox_get_i32(uint32_t offset) {
  int32_t v;
  std::memcpy(&v, mailbox + offset, sizeof v);
  return v;
}

void mailbox_put_i32(uint32_t offset, int32_t value) { std::memcpy(mailbox + offset, &value, sizeof value); }

void mailbox_get_text(uint32_t offset, uint32_t limit, char* out, size_t size) {
  size_t n = 0;
  while (offset + n < limit && n + 1 < size && mailbox[offset + n] != 0) {
    out[n] = char(mailbox[offset + n]);
    ++n;
  }
  out[n] = 0;
}

void mailbox_put_text(uint32_t offset, uint32_t limit, const char* text) {
  uint32_t n = 0;
  while (text[n] != 0 && offset + n + 1 < limit) {
    mailbox[offset + n] = uint8_t(text[n]);
    ++n;
  }
  mailbox[offset + n] = 0;
}

void set_reply_code(int16_t code) { file_server_reply_code.store(code, std::memory_order_release); }

std::atomic<int16_t> file_server_ready;

void set_file_server_ready(int16_t value) {
  file_server_ready.store(value, std::memory_order_release);
}
int16_t get_file_server_ready() { return file_server_ready.load(std::memory_order_acquire); }

// Reply code := argument taken as a signed byte.
static void reply_byte(int32_t argument) { set_reply_code(int16_t(int8_t(uint8_t(argument)))); }

// Copies a fixed-width field of the mailbox as a NUL-ended text.
static void take_field(uint32_t offset, uint32_t length, char* out, size_t size) {
  size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(out, mailbox + offset, n);
  out[n] = 0;
}

// --- network settings ---

// Puts a text into a fixed-width field of the mailbox, NUL-padded.
static void put_field(uint32_t offset, uint32_t width, const char* text) {
  std::memset(mailbox + offset, 0, width);
  size_t n = std::strlen(text);
  std::memcpy(mailbox + offset, text, n < width ? n : width);
}

// Copies a text, cut to the buffer and always NUL-ended.
static void copy_text(char* out, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

void publish_default_network_block() {
  network_settings_rec& n = file_server_state.network;
  std::string pass;
  if (!platform::settings_get_text(passphrase_setting, &pass)) pass = passphrase_default;
  copy_text(n.user, sizeof n.user, "username");
  copy_text(n.pass, sizeof n.pass, pass.c_str());
  copy_text(n.path, sizeof n.path, "pathname");
  copy_text(n.address, sizeof n.address, "tcp ip");
  copy_text(n.subnet, sizeof n.subnet, "subnet");
  copy_text(n.server, sizeof n.server, "server");
  // The settings answered to the network tab start from the same block.
  copy_text(file_server_state.setting_texts[2], 64, n.address);
  copy_text(file_server_state.setting_texts[3], 64, n.subnet);
  copy_text(file_server_state.setting_texts[8], 64, n.server);
  copy_text(file_server_state.setting_texts[9], 64, n.user);
  copy_text(file_server_state.setting_texts[10], 64, pass.c_str());
  copy_text(file_server_state.setting_texts[11], 64, n.path);
  file_server_reply(21, 0);
  std::atomic_ref<uint8_t>(mailbox[mbox::network_mark]).store('N', std::memory_order_release);
  file_server_state.network_published = 1;
}

// Reply operation 20: the network block of the mailbox into the state record.
static void take_network_block() {
  network_settings_rec& n = file_server_state.network;
  take_field(mbox::net_user, 8, n.user, sizeof n.user);
  take_field(mbox::net_pass, 8, n.pass, sizeof n.pass);
  take_field(mbox::net_path, 20, n.path, sizeof n.path);
  take_field(mbox::net_address, 15, n.address, sizeof n.address);
  take_field(mbox::net_subnet, 15, n.subnet, sizeof n.subnet);
  take_field(mbox::net_server, 8, n.server, sizeof n.server);
  if (n.server[0] == '.') copy_text(n.server, sizeof n.server, "11111111");
  n.mode = mailbox[mbox::net_mode];
  if (n.server[0] == '1') take_field(mbox::net_extra, 40, n.extra, sizeof n.extra);
}

// Reply operation 21: the state record's network block into the mailbox.
static void put_network_block() {
  const network_settings_rec& n = file_server_state.network;
  put_field(mbox::net_user, 8, n.user);
  put_field(mbox::net_pass, 8, n.pass);
  put_field(mbox::net_path, 20, n.path);
  put_field(mbox::net_address, 15, n.address);
  put_field(mbox::net_subnet, 15, n.subnet);
  put_field(mbox::net_server, 8, n.server);
  mailbox[mbox::net_mode] = n.mode;
  if (n.server[0] == '1') put_field(mbox::net_extra, 40, n.extra);
}

// --- printing (standard output only; outside text made harmless) ---

static void print_line(const char* format, const char* text) {
  char clean[600];
  size_t n = 0;
  for (; text[n] != 0 && n + 1 < sizeof clean; ++n)
    clean[n] = (uint8_t(text[n]) < 32 || uint8_t(text[n]) == 127) ? '?' : text[n];
  clean[n] = 0;
  std::printf(format, clean);
  std::fflush(stdout);
}

// --- initialisation and the loop ---

void init_file_server(uint8_t* mb) {
  // The control may already be posting through the shared block while this
  // thread starts; the binding is written only when it really changes.
  if (mailbox != mb) mailbox = mb;
  std::memset(&file_server_state, 0, sizeof file_server_state);
  std::memset(&file_server_work, 0, sizeof file_server_work);
  file_server_work.id_bytes[0] = 2;
  file_server_work.id_bytes[1] = 12;
  file_server_work.id_bytes[2] = 1;
  copy_text(file_server_state.setting_texts[1], 64, "0");        // address obtained automatically
  copy_text(file_server_state.setting_texts[12], 64, "REMARK");  // share access off
  mailbox[mbox::board_flag] = 0;
  mailbox[mbox::board_mark] = 0xFF;
  mailbox[mbox::board_word] = 0;
  mailbox[mbox::board_word + 1] = 0;
  fixed_name_mode = 0;
  reset_read_transfer();
  discard_block_write();
  for (auto& f : open_file_table) {
    if (f) std::fclose(f);
    f = nullptr;
  }
  copy_text(file_server_current_dir, sizeof file_server_current_dir, "A:\\");
  copy_text(file_server_current_dir_unix, sizeof file_server_current_dir_unix, "/mnt/A/");
  copy_text(file_server_global_path, sizeof file_server_global_path, "A:\\");
  file_server_file_name[0] = 0;
  file_server_last_path[0] = 0;
}

static void make_drive_folders() {
  // The floppy folder is expected to exist: without it the floppy counts as
  // a drive without a disk.
  for (const char* folder : {"usb", "harddrive", "network"}) {
    std::string path = file_server_data_root[0] ? std::string(file_server_data_root) + "/" + folder : folder;
    mkdir(path.c_str(), 0777);
  }
}

static bool serve_mailbox_command(uint8_t command);

// The idle server's beat on the virtual clock: a look every 5 ms where the
// clock moves, and one as soon as a command is posted. A posted command is
// served right in the beat, which runs while every other thread on the clock
// sleeps, as the thread's own loop would serve it then, without the two
// thread switches of handing the loop back and taking the beat again. The
// thread takes its loop back when the default network block is due or the
// control stops.
static uint32_t idle_file_server_look() {
  if (host_stopping.load(std::memory_order_acquire) ||
      (!file_server_state.network_published && tick_count.load() > 100))
    return 0;
  if (file_server_pass()) wake_cnc_thread();
  return 5;
}

void run_file_server() {
  platform::thread_enter_clock();
  make_drive_folders();
  remove_stale_copy_temps();
  init_file_server(file_device_mailbox);
  // The board answers who it is ('8', 'Y') and that it is alive ('[') from
  // the moment it runs, so the control's version queries at start-up get
  // their answer at once; the start-up delay holds back only the file
  // service and the network block.
  for (uint32_t waited = 0; waited < file_server_start_delay_ms && !host_stopping.load();) {
    const uint8_t command = mailbox_command();
    if ((command == '8' || command == 'Y' || command == '[') && serve_mailbox_command(command)) continue;
    platform::sleep_ms(5);
    waited += 5;
  }
  set_file_server_ready(1);
  while (!host_stopping.load(std::memory_order_acquire)) {
    // The default block goes out once, as soon as the control has run a
    // little.
    if (!file_server_state.network_published && tick_count.load() > 100) publish_default_network_block();
    uint32_t seen = file_server_wake_word.load(std::memory_order_acquire);
    if (file_server_pass()) {
      wake_cnc_thread();  // a control resting between ticks takes the answer now
      continue;
    }
    // Idle: on the real clock it sleeps until a command is posted (looking
    // again every 100 ms for the default block); on the virtual clock its
    // beat serves each command at the time it is posted, as the real clock
    // does.
    if (platform::clock_is_virtual()) {
      if (!platform::run_steps_on_clock(idle_file_server_look, 5, &file_server_wake_word, seen))
        platform::sleep_ms(5);
    } else
      platform::sleep_until_woken(&file_server_wake_word, seen, 100);
  }
  discard_block_write();
  reset_read_transfer();
  platform::thread_leave_clock();
}

bool file_server_pass() { return serve_mailbox_command(mailbox_command()); }

// Serves the command byte read (with acquire) as `command`. A command posted
// since then stays in the mailbox for the next pass.
static bool serve_mailbox_command(uint8_t command) {
  if (command == 0) return false;
  if (command == '[') {  // server alive
    set_reply_code(91);
    clear_mailbox_command(command);
    return true;
  }
  if (command == 'd') {  // device state: size and free space in sectors, a ready medium
    mailbox_put_i32(mbox::data, 10000);
    mailbox_put_i32(mbox::parameter_2, 80000);
    mailbox[10] = 0;    // medium kind
    mailbox[11] = 117;  // USB state: ready
    mailbox[12] = 0;    // flags: not write protected
    mailbox[13] = 0;
    set_reply_code(100);
  }
  take_mailbox_command(char(command));
  clear_mailbox_command(command);
  serve_file_request();
  return true;
}

// --- parameters of the commands ---

static void take_fixed_name(uint32_t length) {
  take_field(mbox::fixed_name, length, file_server_work.fixed_name, sizeof file_server_work.fixed_name);
}
static void take_name_11() { take_fixed_name(11); }
static void take_name_5() { take_fixed_name(5); }
static void take_name_8() { take_fixed_name(8); }

static void take_data_block() { std::memcpy(file_server_work.buffer, mailbox + mbox::data, 512); }

static void take_name_and_size() {
  mailbox_get_text(mbox::text, mbox::fixed_name, file_server_state.name, sizeof file_server_state.name);
  file_server_state.size_or_origin = mailbox_get_i32(mbox::file_size);
}

static void take_identification() {
  std::memset(file_server_work.buffer, 0, sizeof file_server_work.buffer);
  std::memcpy(file_server_work.buffer, identification_text, std::strlen(identification_text));
}

static void take_settings() {
  file_server_state.settings_kind = mailbox[mbox::settings_kind];
  file_server_state.settings_byte = mailbox[mbox::settings_byte];
  mailbox_get_text(mbox::settings_old, mbox::settings_value, file_server_state.settings_old, settings_text_size);
  mailbox_get_text(mbox::settings_value, mbox::fixed_name, file_server_state.settings_value, settings_text_size);
}

static void take_file_operation() {
  file_server_state_rec& s = file_server_state;
  s.request_class = char(mailbox[mbox::request_class]);
  s.request_letter = char(mailbox[mbox::request_letter]);
  s.handle = mailbox_get_i32(mbox::data);
  s.count_or_offset = mailbox_get_i32(mbox::parameter_2);
  if (s.request_class == 'V') {
    take_settings();
    return;
  }
  switch (s.request_letter) {
    case 'U':
    case 'O':
    case 'F':
    case 'N':
    case 'B':
      mailbox_get_text(mbox::text, mbox::fixed_name, s.name, sizeof s.name);
      mailbox_get_text(mbox::second_text, mbox::file_size, s.second_text, sizeof s.second_text);
      break;
    case 'S':
      s.size_or_origin = mailbox[mbox::seek_origin];
      break;
    default:
      break;
  }
}

// --- serving the commands ---

static void reply_code_only(int16_t code) { file_server_reply(12, code); }

static void serve_open_read() {
  if (open_block_read() == 1)
    file_server_reply(19, 1);
  else
    reply_byte(-7);
}

static void serve_next_block() {
  int16_t r = next_read_block_reply();
  if (r == 2)
    file_server_reply(14, 2);
  else
    reply_byte(r);
}

// The control waits for the listing blocks; they are answered as a
// program text of its entries (3 and 4, -1 after the end).
static void serve_list_first() {
  int16_t r = list_directory_block(true);
  if (r > 0)
    file_server_reply(14, r);
  else
    reply_byte(r);
}

static void serve_list_next() {
  int16_t r = list_directory_block(false);
  if (r > 0)
    file_server_reply(18, r);
  else
    reply_byte(r);
}

static void serve_change_dir() { reply_code_only(change_device_or_dir()); }
static void serve_create() { reply_code_only(create_block_write()); }
static void serve_store() { reply_code_only(store_write_block()); }
static void serve_long_names() {
  fixed_name_mode = 0;
  reply_code_only(46);
}
static void serve_test_exists() { reply_code_only(test_file_exists()); }
static void serve_delete() { reply_code_only(delete_transfer_file()); }
static void serve_identify() { file_server_reply(13, 0); }

static char serving_code;  // the command whose request is being served

static void serve_select_device() { select_device(serving_code); }

static void serve_identification() {
  // Printable characters of the first 64 only.
  char text[65];
  int n = 0;
  for (int i = 0; i < 64 && file_server_work.buffer[i] != 0; ++i)
    if (file_server_work.buffer[i] >= 32 && file_server_work.buffer[i] <= 125) text[n++] = char(file_server_work.buffer[i]);
  text[n] = 0;
  std::memset(file_server_work.buffer, 0, 65);
  std::memcpy(file_server_work.buffer, text, size_t(n));
  print_line("BIOS is:%s\n", text);
  for (int i = 0; i + 1 < n; ++i) {
    if (text[i] == 'R' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      int major = 0, minor = 0, j = i + 1;
      for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j) major = major * 10 + (text[j] - '0');
      if (j < n && text[j] == '.') ++j;
      for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j) minor = minor * 10 + (text[j] - '0');
      std::printf("Major Version VAL:%d\n", major);
      std::printf("Minor Version VAL:%d", minor);
      std::fflush(stdout);
      break;
    }
  }
  file_server_reply(46, 0);
}

// Board commands run on the board's own system; on the host they do nothing.
static int32_t run_board_command(const char*) { return 0; }

// The network tab's settings: a read answers the value kept for the
// setting, a write keeps the value and answers it (reply 86).
static void serve_network_setting() {
  file_server_state_rec& s = file_server_state;
  uint8_t setting = uint8_t(s.request_letter);
  if (setting < 19) {
    if (s.settings_kind == 1) copy_text(s.setting_texts[setting], 64, s.settings_value);
    copy_text(s.settings_old, settings_text_size, s.setting_texts[setting]);
  } else {
    s.settings_old[0] = 0;
  }
  file_server_reply(43, 0);
}

static void serve_file_operation() {
  switch (file_server_state.request_class) {
    case 'F':
      run_file_operation();  // answers through its own reply operation
      return;
    case 'C':
      if (file_server_state.request_letter == 'B') file_server_work.op_result = run_board_command("./bell");
      file_server_reply(26, 0);
      return;
    case 'V':
      clear_mailbox_command('K');
      serve_network_setting();
      return;
    default:
      file_server_reply(26, 0);
      return;
  }
}

// The control sends its network block back: kept for the next request.
static void serve_network_store() { file_server_reply(20, 0); }

// The control asks for the network block again ('U' at mailbox 0).
static void serve_network_request() {
  file_server_reply(21, 0);
  std::atomic_ref<uint8_t>(mailbox[mbox::network_mark]).store('N', std::memory_order_release);
}

// Server and share lists: the host knows none; an empty list answers them.
static void serve_list_answer(uint8_t kind) {
  std::memset(mailbox + mbox::settings_old, 0, 12 * 16);
  mailbox[mbox::settings_kind] = kind;
  mailbox[mbox::settings_byte] = 0;  // count
  set_reply_code(86);
}
static void serve_share_list() { serve_list_answer(87); }
static void serve_server_list() { serve_list_answer(88); }

static void serve_board_check() { run_board_command("/pc104io/pcscripts/rrcheck"); }

// One row per command: what is copied when it is taken, how it is served.
struct command_row {
  char code;
  void (*take)();   // parameters copied from the mailbox; nullptr: none
  void (*serve)();  // nullptr: nothing is done
};

static constexpr command_row command_table[] = {
    {'1', take_name_11, serve_open_read},        // open for a block read, first block
    {'2', nullptr, serve_next_block},            // next block
    {'3', take_name_5, serve_list_first},        // directory listing, first block
    {'4', nullptr, serve_list_next},             // directory listing, next block
    {'5', take_name_8, serve_change_dir},        // change device or directory
    {'6', take_data_block, serve_create},        // create the file of '9', first block
    {'7', take_data_block, serve_store},         // next block of the write
    {'8', nullptr, serve_long_names},            // long file names from now on
    {'9', take_name_and_size, serve_test_exists},  // does the named file exist
    {'D', nullptr, serve_delete},                // delete the transfer's file
    {'E', take_identification, serve_identification},  // identification text
    {'K', take_file_operation, serve_file_operation},  // file operation, board command, setting
    {'N', nullptr, serve_network_store},         // network block from the control
    {'S', nullptr, serve_select_device},         // floppy
    {'V', nullptr, serve_network_request},       // network block again
    {'Y', nullptr, serve_identify},              // board identification bytes
    {'`', take_settings, serve_share_list},      // share list of a server
    {'a', take_settings, serve_server_list},     // server list
    {'b', nullptr, serve_board_check},           // board check script
    {'g', nullptr, nullptr},                     // board-image copy: nothing on the host
    {'o', nullptr, serve_select_device},         // hard disk
    {'p', nullptr, serve_select_device},         // USB
    {'q', nullptr, serve_select_device},         // network
    {'r', nullptr, nullptr},                     // restore defaults: nothing on the host
};

static const command_row* find_command(int32_t code) {
  for (const command_row& row : command_table)
    if (row.code == code) return &row;
  return nullptr;
}

// --- requests ---

void take_mailbox_command(char command) {
  file_server_state_rec& s = file_server_state;
  for (int i = 0; i < 5; ++i) s.status_bytes[i] = mailbox[mailbox_status_offsets[i]];
  ++s.command_count;
  if (const command_row* row = find_command(uint8_t(command)); row && row->take) row->take();
  queue_file_request(1, uint8_t(command), 0);
}

int16_t count_file_requests() {
  return int16_t((file_server_state.ring_write - file_server_state.ring_read + file_request_ring_size) %
                 file_request_ring_size);
}

int16_t file_request_ring_full() { return count_file_requests() == file_request_ring_size - 1 ? -1 : 0; }

int16_t queue_file_request(int32_t kind, int32_t code, int32_t argument) {
  file_server_state_rec& s = file_server_state;
  if (file_request_ring_full()) return 0;
  s.ring[s.ring_write] = file_request_rec{kind, argument, code, 0};
  s.ring_write = int16_t((s.ring_write + 1) % file_request_ring_size);
  ++s.queued_total;
  ++file_server_work.queued_count;
  int16_t count = count_file_requests();
  if (count > s.ring_high_water) s.ring_high_water = count;
  if (s.ring_high_water >= file_request_ring_size - 1) s.ring_high_water = 0;
  return -1;
}

int32_t take_file_request() {
  file_server_state_rec& s = file_server_state;
  int16_t count = count_file_requests();
  for (int16_t i = 0; i < count; ++i) {
    const file_request_rec& r = s.ring[s.ring_read];
    s.ring_read = int16_t((s.ring_read + 1) % file_request_ring_size);
    if (r.kind == 1) return r.code;
  }
  return 0;
}

void serve_file_request() {
  read_transfer_housekeeping();
  int32_t code = take_file_request();
  if (code == 0) return;
  serving_code = char(code);
  if (const command_row* row = find_command(code); row && row->serve) row->serve();
}

// --- reply operations ---

static void copy_work_block_to_mailbox() { std::memcpy(mailbox + mbox::data, file_server_work.buffer, 512); }

// The work text (at most 512 characters) to mailbox 4, NUL-ended.
static void put_work_text() {
  file_server_work.buffer[512] = 0;
  mailbox_put_text(mbox::text, mbox::text + 513, reinterpret_cast<const char*>(file_server_work.buffer));
}

// The bytes of a read (op_result of them, at most 512) to mailbox 4 and a NUL
// after them; bytes 0 inside the data stay data.
static void put_work_bytes() {
  int32_t n = file_server_work.op_result;
  if (n < 0) n = 0;
  if (n > 512) n = 512;
  std::memcpy(mailbox + mbox::text, file_server_work.buffer, size_t(n));
  mailbox[mbox::text + n] = 0;
}

void file_server_reply(int operation, int32_t argument) {
  file_server_state_rec& s = file_server_state;
  file_server_work_rec& w = file_server_work;
  switch (operation) {
    case 10:  // control-to-server ring emptied
      mailbox[mbox::ring_in_read] = mailbox[mbox::ring_in_write];
      break;
    case 11:
      s.pending = 0;
      break;
    case 12:
    case 17:
      reply_byte(argument);
      break;
    case 13:
      std::memcpy(mailbox + mbox::board_id, w.id_bytes, 3);
      reply_byte(89);
      break;
    case 14:
    case 18:
      copy_work_block_to_mailbox();
      reply_byte(argument);
      break;
    case 15:
      std::memcpy(&s.packed_date, mailbox + mbox::packed_date, 2);
      break;
    case 16: {
      int16_t t;
      std::memcpy(&t, mailbox + mbox::packed_time, 2);
      s.packed_time = t;
      break;
    }
    case 19:
      copy_work_block_to_mailbox();
      mailbox_put_i32(mbox::file_size, w.file_size);
      reply_byte(argument);
      break;
    case 20:
      take_network_block();
      break;
    case 21:
      put_network_block();
      break;
    case 22: {  // bytes appended to the server-to-control ring
      uint8_t index = mailbox[mbox::ring_out_write] & 127;
      for (int32_t i = 0; i < argument && i < 128; ++i) {
        mailbox[mbox::ring_out + index] = w.ring_out_bytes[i];
        index = uint8_t((index + 1) & 127);
      }
      mailbox[mbox::ring_out_write] = index;
      break;
    }
    case 23:
      s.ring_out_write = mailbox[mbox::ring_out_write] & 127;
      s.ring_out_read = mailbox[mbox::ring_out_read] & 127;
      s.ring_out_count = uint8_t((s.ring_out_write - s.ring_out_read) & 127);
      break;
    case 24:
      s.ring_in_read = mailbox[mbox::ring_in_read] & 127;
      s.ring_in_write = mailbox[mbox::ring_in_write] & 127;
      s.ring_in_count = uint8_t((s.ring_in_write - s.ring_in_read) & 127);
      for (int i = 0; i < s.ring_in_count; ++i) s.ring_in_bytes[i] = mailbox[mbox::ring_in + ((s.ring_in_read + i) & 127)];
      break;
    case 25: {
      uint8_t read = mailbox[mbox::ring_in_read] & 127;
      uint8_t waiting = uint8_t((mailbox[mbox::ring_in_write] - read) & 127);
      if (argument >= 0 && argument <= waiting) mailbox[mbox::ring_in_read] = uint8_t((read + argument) & 127);
      break;
    }
    case 26:
      clear_mailbox_command('K');
      break;
    case 27:
      mailbox_put_i32(mbox::data, w.op_result);
      reply_byte(argument);
      break;
    case 28:
      break;
    case 34:
      mailbox_put_i32(mbox::data, w.op_result);
      put_work_bytes();
      break;
    case 29:
    case 38:
    case 39:
      mailbox_put_i32(mbox::data, w.op_result);
      put_work_text();
      break;
    case 30:
    case 31:
    case 32:
    case 33:
    case 35:
    case 36:
    case 37:
      mailbox_put_i32(mbox::data, w.op_result);
      break;
    case 40:
      if (argument >= 0 && uint32_t(argument) < mailbox_block_size) s.peek_byte = mailbox[argument];
      break;
    case 41:
      mailbox_put_i32(mbox::data, w.op_result);
      mailbox_put_text(mbox::text, mbox::entry_size, w.entry_name);
      mailbox_put_text(mbox::entry_size, mbox::entry_date, w.entry_size);
      mailbox_put_text(mbox::entry_date, mbox::entry_time, w.entry_date);
      mailbox_put_text(mbox::entry_time, mbox::entry_time + 7, w.entry_time);
      break;
    case 42:
      mailbox_put_i32(mbox::data, argument);
      put_work_text();
      break;
    case 43:
      mailbox[mbox::settings_kind] = uint8_t(s.request_letter);
      mailbox[mbox::settings_byte] = 0;
      mailbox_put_text(mbox::settings_old, mbox::settings_value, s.settings_old);
      mailbox_put_text(mbox::settings_value, mbox::fixed_name, s.settings_value);
      set_reply_code(86);
      break;
    case 44:
    case 45:
      set_reply_code(86);
      break;
    case 46:
      put_work_text();
      break;
    case 47:
      if (mailbox_command() != 0) set_mailbox_command(0);
      break;
    default:
      break;
  }
}

// --- the board clock ---

void set_host_clock() {
  uint16_t date, time;
  std::memcpy(&date, mailbox + mbox::packed_date, 2);
  std::memcpy(&time, mailbox + mbox::packed_time, 2);
  clock_rec c{};
  int32_t month = (date >> 5) & 15;
  c.month = (month < 1 || month > 12 ? 5 : month) - 1;
  c.day = date & 31 ? date & 31 : 25;
  c.year = (date > 26111 ? 1999 : date / 512 + 1980) - 1900;
  c.hours = time > 0xBFFF ? 1 : time >> 11;
  c.minutes = (time >> 5) & 63;
  c.seconds = (time & 31) * 2;
  if (c.minutes > 59) c.minutes = 1;
  if (c.seconds > 59) c.seconds = 1;
  set_stand_in_clock(&c);
  std::printf("Local Time: %d/%d/%d %d:%d:%d\n", c.month + 1, c.day, c.year + 1900, c.hours, c.minutes, c.seconds);
  std::printf("System Time: %d/%d/%d %d:%d:%d\n", c.month + 1, c.day, c.year + 1900, c.hours, c.minutes, c.seconds);
  std::fflush(stdout);
}
