// The network settings block: the server's block is polled for, copied into
// six texts of the control and marks the network ready; without a block by
// the deadline alarm 971 is raised and the network counted ready anyway, so
// nothing waits for ever. CNC thread; the marker byte at mailbox offset 0 is
// read with acquire and written atomically, as the server writes it.
#include "transfer/network_settings.h"

#include <atomic>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/host.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "transfer/file_board.h"

int16_t network_ready;
int16_t network_status;
int16_t network_reload_request;
int32_t network_reply_deadline;
char network_user_name[9];
char network_password[9];
char network_share_path[21];
char network_ip_address[16];
char network_subnet_mask[16];
char network_server_name[9];

namespace {

constexpr int32_t network_block_wait_ticks = 3600;
constexpr char network_mode_drivers_missing = 'S';  // mode byte that network_status records as 3

uint8_t* const mailbox = file_device_mailbox;

// A fixed-width field of the block as a NUL-ended copy of at most keep characters.
void take_field(uint32_t offset, uint32_t width, uint32_t keep, char* out) {
  std::memcpy(out, mailbox + offset, width < keep ? width : keep);
  out[keep < width ? keep : width] = 0;
}

void put_field(uint32_t offset, uint32_t width, const char* text) {
  const size_t n = std::strlen(text);
  std::memset(mailbox + offset, 0, width);
  std::memcpy(mailbox + offset, text, n < width ? n : width);
}

void set_network_mark(uint8_t mark) {
  std::atomic_ref<uint8_t>(mailbox[mbox::network_mark]).store(mark, std::memory_order_release);
}

// Boards of version 10 and later run the network themselves: NETWORK TYPE
// becomes 4; the settings check word is renewed when it was sound before.
void note_network_block() {
  if (file_board_version_major < 10) return;
  const bool sound = table_check_words[CHECK_SETTINGS] == int16_t(settings_checksum());
  set_setting(SETTING_NETWORK_TYPE, 4);
  if (sound) table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
}

void blank(char* text, size_t length) {
  std::memset(text, ' ', length);
  text[length] = 0;
}

void blank_network_texts() {
  blank(network_user_name, 8);
  blank(network_password, 8);
  blank(network_share_path, 18);
  blank(network_ip_address, 15);
  blank(network_subnet_mask, 15);
  blank(network_server_name, 8);
}

}  // namespace

void clear_network_settings_text() {
  blank_network_texts();
  network_reply_deadline = tick_count.load(std::memory_order_relaxed) + network_block_wait_ticks;
}

void read_network_settings_reply() {
  if (mailbox_network_mark() == 'N') {
    take_field(mbox::net_user, 8, 8, network_user_name);
    take_field(mbox::net_pass, 8, 8, network_password);
    take_field(mbox::net_path, 20, 18, network_share_path);
    take_field(mbox::net_address, 15, 15, network_ip_address);
    take_field(mbox::net_subnet, 15, 15, network_subnet_mask);
    take_field(mbox::net_server, 8, 8, network_server_name);
    network_ready = 1;
    network_status = mailbox[mbox::net_mode] == network_mode_drivers_missing ? 3 : 1;
    note_network_block();
  } else {
    network_ready = 0;
  }
  if (get_file_server_ready() && tick_count.load(std::memory_order_relaxed) - network_reply_deadline > 0) {
    post_alarm(ALARM_FAILED_TO_LOAD);
    network_ready = 1;
    network_status = 2;
  }
}

void request_network_settings() {
  file_server_reply_code.store(0, std::memory_order_release);
  // Sound order: the request mark goes in before the command byte, so the
  // server's fresh block cannot be overwritten by it.
  set_network_mark('U');
  set_mailbox_command('V');
  network_ready = 0;
  network_reload_request = 0;
  clear_network_settings_text();
}

void send_network_settings() {
  file_server_reply_code.store(0, std::memory_order_release);
  put_field(mbox::net_user, 8, network_user_name);
  put_field(mbox::net_pass, 8, network_password);
  put_field(mbox::net_path, 20, network_share_path);
  put_field(mbox::net_address, 15, network_ip_address);
  put_field(mbox::net_subnet, 15, network_subnet_mask);
  put_field(mbox::net_server, 8, network_server_name);
  put_network_type_in_mailbox();
  set_mailbox_command('N');
}

void put_network_type_in_mailbox() {
  static constexpr char mode_of_type[5] = {'1', '2', '3', '4', '4'};
  const int32_t type = get_setting(SETTING_NETWORK_TYPE);
  if (type >= 0 && type <= 4) mailbox[mbox::net_mode] = uint8_t(mode_of_type[type]);
}

void reset_network_settings_words() {
  network_ready = 0;
  network_status = 0;
  network_reload_request = 0;
  network_reply_deadline = 0;
  blank_network_texts();  // network_user_name, network_password, network_share_path,
                          // network_ip_address, network_subnet_mask, network_server_name
}
