// The file request layer: the slots with their read caches, the request
// queue and the state machine that serves it one request at a time, the
// waiting slot operations built on it, and the direct requests. CNC thread;
// the mailbox is shared with the file-server thread through the command byte
// (written last, release) and the reply word (read first, acquire).
#include "transfer/file_requests.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/main_loop.h"
#include "executive/operating_modes.h"
#include "interpreter/execution.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/network_settings.h"

file_request_slot_rec file_request_slots[file_slot_limit];
int16_t file_slot_count;
int16_t report_open_failures;
int16_t file_request_state;
int16_t file_request_error;
int16_t file_request_alarms;
int16_t system_command_pending;
int16_t fnc_active;

namespace {

uint8_t* const mailbox = file_device_mailbox;

// Mailbox fields of the 'K' requests beyond those of the server's header.
constexpr uint32_t handle_digit = 532;     // boards below version 10: the handle's bit digit
constexpr uint32_t busy_bits = 1019;       // boards below version 10: bits of handles still busy
constexpr uint32_t copy_done = 854;        // int32: kilobytes a server copy has done
constexpr uint32_t medium_id = 847;        // 16 bytes: the board's record of the medium
constexpr uint32_t text_limit = mbox::fixed_name;  // a request text ends before this offset

// The queue, and the request being served.
fs_cmd queue[file_queue_size];
int16_t queue_write;
int16_t queue_read;
fs_cmd current;  // op is the step word: op, op + 1 while its answer is awaited, 0 idle

// The request in flight.
char sent_letter;
int16_t in_flight;
int32_t flight_deadline;
uint16_t fill_point;        // cache position the read's bytes go to
int32_t fill_size;          // bytes asked by the read
int32_t opened_slot;        // slot number of the last answered open, 0 none
int32_t seek_result;        // the server's answer to the last seek
int16_t open_done, close_done, seek_done;
uint8_t ready_mark = 1;     // board type 4: the board answered '[' (starts set, so other boards pass)
int32_t alive_deadline;     // board type 4: the '[' probe's deadline

// A long copy done by the server (states 5 and 6).
int32_t copy_total;
int32_t copy_last_done;
int32_t copy_deadline;

// Boards below version 10: which bits of mailbox byte 1019 belong to a handle.
struct handle_bit_rec {
  int32_t handle;  // 0 free
  uint8_t mask;
};
handle_bit_rec handle_bits[8];
int16_t handle_bits_ready;

int16_t reply_word() { return file_server_reply_code.load(std::memory_order_acquire); }
int32_t now() { return tick_count.load(std::memory_order_relaxed); }
// Wrap-safe: the tick has reached the deadline.
bool passed(int32_t deadline) { return int32_t(uint32_t(now()) - uint32_t(deadline)) >= 0; }
bool operator_aborted() { return reset_abort_word.load(std::memory_order_relaxed) != 0; }

void wait_pause() {
  cnc_pass_boundary();
  wait_pause_hw();
}

// The pause of a loop waiting for the server's answer: it ends when the
// server answers (ticket: taken before the loop looked for the answer).
void wait_answer(uint32_t ticket) {
  cnc_pass_boundary();
  wait_pause_for_answer_hw(ticket);
}

bool board_type_4() { return file_board_type == 4; }
// Boards below version 10 keep busy bits per handle; type 4 does not.
bool board_uses_handle_bits() { return file_board_version_major < 10 && !board_type_4(); }
bool usb_mounted() { return device_status_state == 'u'; }

file_request_slot_rec* slot_of(int16_t slot) {
  if (slot < 1 || slot > file_slot_limit) return nullptr;
  file_request_slot_rec* s = &file_request_slots[slot - 1];
  return s->handle != 0 ? s : nullptr;
}

int32_t unread_bytes(const file_request_slot_rec& s) {
  return (int32_t(s.cache_head) - int32_t(s.cache_tail) + file_cache_size) % file_cache_size;
}
bool cache_has_room(const file_request_slot_rec& s) { return unread_bytes(s) <= file_cache_refill && s.server_end == 0; }

void empty_cache(file_request_slot_rec& s) {
  s.cache[0] = 0;
  s.cache_head = 0;
  s.cache_tail = 0;
  s.server_end = 0;
}

// Posts a 'K' request of class 'F': reply word := 0, then the command byte.
void post_request(char letter) {
  mailbox[mbox::request_class] = 'F';
  mailbox[mbox::request_letter] = uint8_t(letter);
  file_server_reply_code.store(0, std::memory_order_release);
  set_mailbox_command('K');
}

// Posts and waits for the reply word: the reply, or 0 after 150 ticks.
int16_t post_and_wait(char letter) {
  uint32_t ticket = answer_wait_ticket();
  post_request(letter);
  const int32_t deadline = now() + file_reply_ticks;
  int16_t reply;
  while ((reply = reply_word()) == 0) {
    if (passed(deadline)) return 0;
    wait_answer(ticket);
    ticket = answer_wait_ticket();
  }
  return reply;
}

// --- queueing ---

int16_t queued_count() {
  return queue_write >= queue_read ? int16_t(queue_write - queue_read) : int16_t(file_queue_size - queue_read + queue_write);
}

}  // namespace

void queue_file_request(const fs_cmd& request) {
  if (queued_count() >= file_queue_limit) {
    post_alarm(ALARM_FAILED_TO_LOAD);
    return;
  }
  fs_cmd& entry = queue[queue_write];
  entry = fs_cmd{};
  entry.op = request.op;
  entry.slot = request.slot;
  if (request.op == FS_OPEN) {
    copy_device_text(entry.name, sizeof entry.name, request.name);
    copy_device_text(entry.mode, sizeof entry.mode, request.mode);
  } else if (request.op == FS_SEEK) {
    entry.position = request.position;
    entry.whence = request.whence;
  }
  queue_write = int16_t((queue_write + 1) % file_queue_size);
}

namespace {

void queue_op(int16_t op, int16_t slot) {
  fs_cmd request{};
  request.op = op;
  request.slot = slot;
  queue_file_request(request);
}

// --- sending ---

void begin_flight(char letter) {
  sent_letter = letter;
  in_flight = 1;
  flight_deadline = now() + file_reply_ticks;
  post_request(letter);
}

void send_open() {
  std::memset(mailbox + mbox::text, 0, text_limit - mbox::text);
  mailbox_put_text(mbox::text, text_limit, current.name);
  mailbox_put_text(mbox::second_text, mbox::file_size, current.mode);
  mailbox[handle_digit] = '0';
  begin_flight('O');
}

void send_close() {
  mailbox_put_i32(mbox::data, file_request_slots[current.slot].handle);
  begin_flight('C');
}

// A read is sent only while the cache has room; else it is dropped.
bool send_read() {
  file_request_slot_rec& s = file_request_slots[current.slot];
  if (s.handle == 0 || !cache_has_room(s)) return false;
  fill_point = s.cache_head;
  fill_size = file_read_size;
  mailbox_put_i32(mbox::data, s.handle);
  mailbox_put_i32(mbox::parameter_2, fill_size);
  begin_flight('R');
  return true;
}

void send_seek() {
  mailbox_put_i32(mbox::data, file_request_slots[current.slot].handle);
  mailbox_put_i32(mbox::parameter_2, current.position);
  mailbox_put_i32(mbox::seek_origin, current.whence);
  begin_flight('S');
}

// --- collecting ---

// Boards below version 10: notes the bits of mailbox byte 1019 that the
// handle answered with its digit. False when the 8-entry table is full.
bool register_handle_bit(int32_t handle, uint8_t digit) {
  if (!handle_bits_ready) {
    std::memset(handle_bits, 0, sizeof handle_bits);
    handle_bits_ready = 1;
  }
  for (handle_bit_rec& e : handle_bits) {
    if (e.handle != 0) continue;
    e.handle = handle;
    e.mask = uint8_t(digit - '0');
    return true;
  }
  return false;
}

// -1 while a bit of the handle is still set in byte 1019 (or for an unknown
// handle, alarm 431); else the bits are cleared, the entry freed and 0.
int16_t release_handle_bit(int32_t handle) {
  for (handle_bit_rec& e : handle_bits) {
    if (handle_bits_ready == 0 || e.handle != handle) continue;
    std::atomic_ref<uint8_t> bits(mailbox[busy_bits]);
    if (bits.load(std::memory_order_acquire) & e.mask) return -1;
    bits.fetch_and(uint8_t(~e.mask), std::memory_order_acq_rel);
    e = handle_bit_rec{};
    return 0;
  }
  post_alarm(ALARM_FILE_NO_PROG_NAME);
  return -1;
}

// Gives the answered handle the first free slot: 0, or -3 (no handle, no slot).
int32_t register_opened_file(int32_t handle) {
  opened_slot = 0;
  if (handle == 0) {
    if (report_open_failures) post_alarm(ALARM_FILE_NOT_OPENED);
    return -3;
  }
  int16_t slot = -1;
  for (int16_t i = 0; i < file_slot_limit && slot < 0; ++i)
    if (file_request_slots[i].handle == 0) slot = i;
  if (slot < 0) {
    post_alarm(ALARM_TOO_MANY_FILES);
    return -3;
  }
  file_request_slot_rec& s = file_request_slots[slot];
  ++file_slot_count;
  s.handle = handle;
  empty_cache(s);
  s.received = 0;
  s.cache_start = 0;
  s.last_block = 0;
  s.delivered = 0;
  s.size = -1;
  s.reader_end = 0;
  if (board_uses_handle_bits() && !register_handle_bit(handle, mailbox[handle_digit])) {
    // Sound form: the open failed, so its slot is not left counted as open.
    s.handle = 0;
    --file_slot_count;
    return 0;
  }
  opened_slot = slot + 1;
  return 0;
}

// Adds a read's count bytes to the cache.
void commit_read(file_request_slot_rec& s, int32_t count) {
  if (count < file_read_size) s.server_end = -1;
  if (count < 1) return;
  s.last_block = count;
  int32_t head = s.cache_head + count;
  if (head > file_cache_size - 1) head = 0;
  s.cache_head = uint16_t(head);
  s.cache[head] = 0;
  s.received += count;
}

// -2 no answer yet, -3 past the deadline or a wrong answer, else the
// collector's result. A 'K' answer ends the flight.
int32_t finish_file_request() {
  const int16_t reply = reply_word();
  if (reply == 0) return passed(flight_deadline) ? -3 : -2;
  if (reply != file_reply_answer) return -3;
  in_flight = 0;
  mailbox[mbox::request_letter] = 0;
  switch (current.op) {
    case FS_OPEN + 1: {
      int32_t handle = mailbox_get_i32(mbox::data);
      if (board_type_4() && handle == 0xFFFF) handle = 0;
      return register_opened_file(handle);
    }
    case FS_CLOSE + 1:
      return mailbox_get_i32(mbox::data);
    case FS_READ + 1: {
      file_request_slot_rec& s = file_request_slots[current.slot];
      int32_t count = mailbox_get_i32(mbox::data);
      if (board_type_4() && file_board_version_major == 9 && file_board_version_minor <= 14)
        count = int32_t(strnlen(reinterpret_cast<const char*>(mailbox + mbox::text), size_t(file_read_size)));
      if (count > file_read_size) count = file_read_size;
      if (count > file_cache_size - fill_point) count = file_cache_size - fill_point;
      if (count < 0) return -1;
      std::memcpy(s.cache + fill_point, mailbox + mbox::text, size_t(count));
      s.cache[fill_point + count] = 0;
      commit_read(s, count);
      return 0;
    }
    case FS_SEEK + 1:
      seek_result = mailbox_get_i32(mbox::data);
      return seek_result != 0 ? -1 : 0;
    default:
      return 0;
  }
}

void request_failed() {
  if (file_request_alarms) {
    post_alarm(ALARM_USB_TIMEOUT);
    return_to_memory_program();
  }
  file_request_error = -1;
}

// Collects the answer of the request in flight; the step becomes 0 once it counts as done.
void collect_answer() {
  const int32_t result = finish_file_request();
  if (result == -2) return;
  if (result == -3) {
    request_failed();
  } else if (result == -1) {
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) post_alarm(ALARM_FAILED_TO_LOAD);
    if (board_type_4()) check_file_requests();
  } else if (result != 0) {
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) post_alarm(ALARM_FAILED_TO_LOAD);
    return;
  }
  switch (current.op) {
    case FS_OPEN + 1:
      open_done = 1;
      break;
    case FS_CLOSE + 1:
      close_done = 1;
      break;
    case FS_SEEK + 1:
      seek_done = 1;
      break;
    case FS_READ + 1: {
      const file_request_slot_rec& s = file_request_slots[current.slot];
      if (s.handle != 0 && cache_has_room(s)) queue_op(FS_READ, current.slot);
      break;
    }
    default:
      break;
  }
  current.op = 0;
}

// One call: sends the current request, collects its answer, or takes the
// next one from the queue. The current step.
int16_t dispatch_file_request() {
  if (!in_flight) {
    switch (current.op) {
      case FS_OPEN:
        send_open();
        current.op = FS_OPEN + 1;
        break;
      case FS_CLOSE:
        send_close();
        current.op = FS_CLOSE + 1;
        break;
      case FS_READ:
        current.op = send_read() ? int16_t(FS_READ + 1) : int16_t(0);
        break;
      case FS_SEEK:
        send_seek();
        current.op = FS_SEEK + 1;
        break;
      default:
        current.op = 0;
        if (queue_write != queue_read) {
          current = queue[queue_read];
          queue_read = int16_t((queue_read + 1) % file_queue_size);
          file_request_error = 0;
        }
        break;
    }
  } else if (!passed(flight_deadline)) {
    switch (current.op) {
      case FS_OPEN + 1:
      case FS_CLOSE + 1:
      case FS_READ + 1:
      case FS_SEEK + 1:
        collect_answer();
        break;
      default:
        if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) post_alarm(ALARM_FAILED_TO_LOAD);
        current.op = 0;
        break;
    }
  } else {
    in_flight = 0;
    const bool waited = current.op != 0;
    current.op = 0;
    // Sound form: an answer that never came fails the request like a wrong
    // answer does, so that the operations waiting on it end.
    if (usb_mounted()) {
      post_alarm(ALARM_USB_TIMEOUT);
      return_to_memory_program();
      file_request_error = -1;
    } else if (waited) {
      request_failed();
    }
  }
  return current.op;
}

void reset_request_layer() {
  queue_write = 0;
  queue_read = 0;
  in_flight = 0;
  current = fs_cmd{};
  current.slot = -1;
  file_request_state = 1;
  file_request_alarms = 1;
  file_request_error = 0;
  close_done = 1;
  seek_done = 1;
}

// Runs the state machine until done is set, or the error flag, or the
// deadline (these two give false); board type 4 also ends when the USB device is gone.
bool wait_for(const int16_t& done) {
  const int32_t deadline = now() + file_operation_ticks;
  for (;;) {
    const uint32_t ticket = answer_wait_ticket();
    step_file_requests();
    if (done) return true;
    if (file_request_error || passed(deadline)) return false;
    if (board_type_4() && !usb_mounted()) return false;
    // Only an answer is waited for: a request to send goes out at the next step.
    if (in_flight) wait_answer(ticket);
  }
}

// The power-up handshake (states 2 and 3) ends by resetting the layer, which
// would drop a request queued meanwhile: an open made before the main loop
// has stepped the layer to rest finishes the handshake first.
void finish_power_up_handshake() {
  const int32_t deadline = now() + file_operation_ticks;
  while ((file_request_state == 2 || file_request_state == 3) && !passed(deadline)) {
    step_file_requests();
    if (file_request_state == 3) wait_pause();
  }
}

// Queues reads of the slot until length bytes are cached, the server's end is
// reached, or RESET; -1 after RESET or a failed request.
int16_t fill_read_cache(int16_t slot, int32_t length) {
  file_request_slot_rec* s = slot_of(slot);
  if (!s) return -1;
  // More than this is never cached: reads stop while this many are unread.
  if (length > file_cache_refill + 1) length = file_cache_refill + 1;
  while (unread_bytes(*s) < length && s->server_end == 0) {
    if (operator_aborted()) return -1;
    if (queue_write == queue_read && current.op == 0) queue_op(FS_READ, int16_t(slot - 1));
    const uint32_t ticket = answer_wait_ticket();
    step_file_requests();
    // Sound form: a failed read ends the wait instead of asking again for ever.
    if (file_request_error) return -1;
    if (in_flight) wait_answer(ticket);
  }
  return 0;
}

// True while a seek of the slot (0-based) waits in the queue or is served.
bool seek_pending(int16_t index) {
  if ((current.op == FS_SEEK || current.op == FS_SEEK + 1) && current.slot == index) return true;
  for (int16_t i = queue_read; i != queue_write; i = int16_t((i + 1) % file_queue_size))
    if (queue[i].op == FS_SEEK && queue[i].slot == index) return true;
  return false;
}

// A seek to a place the ring still holds is served from the ring: the
// server's file stands at the ring's end either way, so the reads that follow
// go on from there and the same bytes are handed out, without a request to
// the server. The ring holds what came since the open or the last seek, at
// most the 4095 bytes before its end (the NUL after the newest byte has
// taken the place of the one before them); with a read of the slot in
// flight, only as far back as leaves room for its answer (no read is sent
// while the ring is fuller than that). Not while a seek of the slot waits,
// nor with board type 4's device gone.
bool seek_within_cache(file_request_slot_rec& s, int16_t index, int32_t position) {
  const int32_t back = s.received - position;
  const bool reading = current.op == FS_READ + 1 && current.slot == index;
  const int32_t room = file_cache_size - 1 - (reading ? file_read_size : 0);
  if (back < 0 || back > room || position < s.cache_start) return false;
  if ((board_type_4() && !usb_mounted()) || seek_pending(index)) return false;
  s.cache_tail = uint16_t((int32_t(s.cache_head) - back + file_cache_size) % file_cache_size);
  s.delivered = position;
  return true;
}

// The name part of a path: after its last backslash or slash.
char* name_part(char* path) {
  char* name = path;
  for (char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

// 0 when path is a device root ("X:\" or "/mnt/X/") followed by names that
// may join a path (check_outside_name), else -1.
int16_t check_device_path(const char* path) {
  const char* rest;
  if (std::strncmp(path, "/mnt/", 5) == 0 && std::isalpha(uint8_t(path[5])) && path[6] == '/')
    rest = path + 7;
  else if (std::isalpha(uint8_t(path[0])) && path[1] == ':' && path[2] == '\\')
    rest = path + 3;
  else
    return -1;
  while (*rest) {
    const char* end = rest;
    while (*end && *end != '\\' && *end != '/') ++end;
    const int32_t length = int32_t(end - rest);
    if (length == 0 || length > outside_name_limit) return -1;
    if (check_outside_name(rest, int16_t(length)) < 0) return -1;
    rest = *end ? end + 1 : end;
  }
  return 0;
}

}  // namespace

// --- the main loop's steps ---

void check_file_requests() {
  if (usb_mounted()) return;
  return_to_memory_program();
  post_alarm(ALARM_USB_UNMOUNTED);
}

void step_file_requests() {
  if (board_type_4() && cycle_running && !usb_mounted()) file_request_error = -1;
  switch (file_request_state) {
    case 1:  // idle: a queued request starts the dispatch
      if (queue_write != queue_read) {
        dispatch_file_request();
        file_request_state = 7;
      }
      break;
    case 2:  // power-up: board type 4 is asked whether it is alive
      if (board_type_4()) {
        file_server_reply_code.store(0, std::memory_order_release);
        alive_deadline = now() + file_reply_ticks;
        set_mailbox_command('[');
      }
      file_request_state = 3;
      break;
    case 3:  // waits for the alive answer (other boards pass at once)
      if (board_type_4()) {
        if (reply_word() == disk_reply_alive) {
          network_ready = 1;
          file_transfer_state.device_enables[3] = 0;
          ready_mark = 1;
        } else {
          ready_mark = 0;
          if (passed(alive_deadline)) file_request_state = 2;
        }
      }
      // Only board type 4 is probed: any other board passes at once, whatever
      // a probe of an earlier board left in the mark.
      if (ready_mark || !board_type_4()) {
        file_request_state = 1;
        screen_redraw_request = -1;
        reset_request_layer();
      }
      break;
    case 5: {  // a copy done by the server: its progress until it stops moving
      const int32_t done = mailbox_get_i32(copy_done);
      if (done != copy_last_done) {
        copy_last_done = done;
        copy_deadline = now() + 350;
      }
      if (passed(copy_deadline)) {
        file_request_state = 1;
        show_disk_progress(0, 0, 0, 0, 1);
      } else {
        show_disk_progress(5, 434, done, copy_total, 3);
      }
      break;
    }
    case 6:  // a copy has started on the server
      if (board_type_4() && file_board_version_major == 9 && file_board_version_minor >= 13) {
        mailbox_put_i32(copy_done, 0);
        copy_last_done = 0;
        copy_deadline = now() + 350;
        file_request_state = 5;
      } else {
        file_request_state = 1;
        if (board_type_4()) show_disk_progress(0, 0, 0, 0, 1);
      }
      break;
    case 7:  // serving the queue
      if (dispatch_file_request() == 0) file_request_state = 1;
      break;
    default:
      file_request_state = 1;
      break;
  }
}

// --- slots ---

void init_file_request_slots() {
  for (file_request_slot_rec& s : file_request_slots) s.handle = 0;
  file_slot_count = 0;
  report_open_failures = 1;
}

int16_t open_file_slot(const char* name, const char* mode) {
  if (file_slot_count >= file_slot_limit) {
    post_alarm(ALARM_TOO_MANY_FILES);
    return 0;
  }
  // Sound form: only a path of a device root and names that stay inside it is sent.
  if (check_device_path(name) < 0 || std::strlen(name) >= sizeof(fs_cmd::name)) {
    if (report_open_failures) post_alarm(ALARM_FILE_NOT_OPENED);
    return 0;
  }
  finish_power_up_handshake();
  open_done = 0;
  opened_slot = 0;
  fs_cmd request{};
  request.op = FS_OPEN;
  copy_device_text(request.name, sizeof request.name, name);
  copy_device_text(request.mode, sizeof request.mode, mode);
  queue_file_request(request);
  if (!wait_for(open_done)) return 0;
  const int16_t slot = int16_t(opened_slot);
  if (slot > 0) fill_read_cache(slot, file_open_cache);
  return slot;
}

int16_t open_file_any_case(const char* path) {
  char tried[sizeof(fs_cmd::name)];
  copy_device_text(tried, sizeof tried, path);
  file_request_alarms = 0;
  report_open_failures = 0;
  int16_t slot = open_file_slot(tried, "rb");
  char* name = name_part(tried);
  if (slot == 0) {
    for (char* p = name; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
    slot = open_file_slot(tried, "rb");
  }
  file_request_alarms = 1;
  report_open_failures = 1;
  if (slot == 0 && *name) {
    for (char* p = name; *p; ++p) *p = char(std::tolower(uint8_t(*p)));
    slot = open_file_slot(tried, "rb");
  }
  return slot;
}

int16_t close_file_slot(int16_t slot) {
  if (file_slot_count == 0 || !slot_of(slot)) return -1;
  close_done = 0;
  queue_op(FS_CLOSE, int16_t(slot - 1));
  const bool closed = wait_for(close_done);
  file_request_slots[slot - 1].handle = 0;
  --file_slot_count;
  return closed ? 0 : -1;
}

int16_t close_all_file_slots() {
  flush_file_requests();
  int16_t closed = 0;
  for (int16_t slot = 1; slot <= file_slot_limit; ++slot)
    if (close_file_slot(slot) == 0) ++closed;
  flush_file_requests();
  report_open_failures = 1;
  return closed;
}

int32_t seek_file_slot(int16_t slot, int32_t position, int16_t whence) {
  file_request_slot_rec* s = slot_of(slot);
  if (!s) return 0;
  if (whence != 2 && position == s->delivered) return 0;
  if (whence == 0 && seek_within_cache(*s, int16_t(slot - 1), position)) {
    fill_read_cache(slot, file_open_cache);
    return 0;
  }
  seek_done = 0;
  fs_cmd request{};
  request.op = FS_SEEK;
  request.slot = int16_t(slot - 1);
  request.position = position;
  request.whence = whence;
  queue_file_request(request);
  if (!wait_for(seek_done)) return -1;
  if (seek_result != 0) return seek_result;
  if (whence == 2) position = request_file_position(s->handle);
  empty_cache(*s);
  s->received = position;
  s->cache_start = position;
  s->delivered = position;
  fill_read_cache(slot, file_open_cache);
  return 0;
}

int32_t tell_file_slot(int16_t slot) {
  const file_request_slot_rec* s = slot_of(slot);
  return s ? s->delivered : -1;
}

int32_t get_file_slot_size(int16_t slot) {
  file_request_slot_rec* s = slot_of(slot);
  if (!s) return -1;
  if (s->size >= 0) return s->size;
  const int32_t old = s->delivered;
  if (seek_file_slot(slot, 0, 2) != 0) return -1;
  s->size = s->delivered;
  seek_file_slot(slot, old, 0);
  return s->size;
}

char* read_slot_line(char* buffer, int16_t length, int16_t slot) {
  file_request_slot_rec* s = slot_of(slot);
  if (length <= 0 || !s) return nullptr;
  if (fill_read_cache(slot, length) < 0 && operator_aborted()) return nullptr;
  auto next = [](uint16_t t) { return uint16_t((t + 1) % file_cache_size); };
  const int16_t room = int16_t(length - 1);  // the text always ends inside length
  int16_t n = 0;
  uint16_t t = s->cache_tail;
  while (n < room) {
    const uint8_t c = s->cache[t];
    if (c == 0) {
      if (n == 0) {
        s->reader_end = -1;
        return nullptr;
      }
      break;
    }
    if (c == '\r' || c == '\n') {
      // The line end is delivered as CR LF when it fits with the text.
      if (n > 0 && n + 2 > room) break;
      buffer[n++] = '\r';
      if (n < room) buffer[n++] = '\n';
      t = next(t);
      const uint8_t follow = c == '\r' ? '\n' : '\r';
      for (int k = c == '\r' ? 1 : 2; k > 0 && s->cache[t] == follow; --k) t = next(t);
      break;
    }
    buffer[n++] = (c == ';' || c == '\t') ? ' ' : char(c);
    t = next(t);
  }
  buffer[n] = 0;
  // The file position moves by the bytes taken, whatever line end they held.
  s->delivered += (int32_t(t) - int32_t(s->cache_tail) + file_cache_size) % file_cache_size;
  s->cache_tail = t;
  return buffer;
}

int32_t read_slot_block(char* buffer, int32_t length, int16_t slot) {
  file_request_slot_rec* s = slot_of(slot);
  if (length <= 0 || !s) return 0;
  fill_read_cache(slot, length);
  int32_t count = s->last_block;
  // Sound form: never more than the caller's room or what is cached.
  if (count > length) count = length;
  if (count > unread_bytes(*s)) count = unread_bytes(*s);
  for (int32_t i = 0; i < count; ++i) buffer[i] = char(s->cache[(s->cache_tail + i) % file_cache_size]);
  buffer[count] = 0;
  return count;
}

int16_t check_slot_readable(int16_t slot) {
  const file_request_slot_rec* s = slot_of(slot);
  if (file_slot_count == 0 || !s || unread_bytes(*s) == 0) return -1;
  if (board_uses_handle_bits() && release_handle_bit(s->handle) < 0) return -1;
  return 0;
}

int16_t device_file_exists(const char* name) {
  if (file_board_version_major == 11) {
    char path[sizeof(fs_cmd::name)];
    to_forward_slashes(path, sizeof path, name);
    const int16_t slot = open_file_any_case(path);
    if (slot == 0) return 0;
    close_file_slot(slot);
    return 1;
  }
  if (find_first_file(name, 1) != 0) return 0;
  char text[160];
  read_directory_entry_text(text, sizeof text);
  return std::strstr(text, "<DIR>") ? 0 : 1;
}

int16_t get_file_request_state() { return file_request_state; }
void set_file_request_state(int16_t state) { file_request_state = state; }
void set_copy_total(int32_t total) { copy_total = total; }

void flush_file_requests() {
  while (in_flight || queue_write != queue_read || current.op != 0) {
    const int16_t state = file_request_state;
    // Only the queue's states serve requests; any other first returns to idle.
    if (state != 1 && state != 7) file_request_state = 1;
    const uint32_t ticket = answer_wait_ticket();
    step_file_requests();
    if (in_flight) wait_answer(ticket);
  }
  reset_request_layer();
}

// --- direct requests ---

int32_t request_file_position(int32_t handle) {
  mailbox_put_i32(mbox::data, handle);
  if (post_and_wait('T') != file_reply_answer) return -1;
  return mailbox_get_i32(mbox::data);
}

char* request_file_line(char* buffer, int16_t length, int32_t handle) {
  if (length <= 0 || length >= 513) return nullptr;
  mailbox_put_i32(mbox::data, handle);
  mailbox_put_i32(mbox::parameter_2, length);
  if (post_and_wait('Z') != file_reply_answer || mailbox_get_i32(mbox::data) == 0) return nullptr;
  mailbox_get_text(mbox::text, text_limit, buffer, size_t(length) + 1);
  return buffer;
}

int32_t find_first_file(const char* pattern, int16_t kind) {
  std::memset(mailbox + mbox::text, 0, file_read_size);
  if (kind != 0 && (file_board_version_major > 12 || (file_board_version_major == 12 && file_board_version_minor >= 3))) {
    mailbox[mbox::text] = uint8_t(0xF0 + kind);
    mailbox_put_text(mbox::text + 1, text_limit, pattern);
  } else {
    mailbox_put_text(mbox::text, text_limit, pattern);
  }
  const int16_t reply = post_and_wait('F');
  if (reply == 0) return -999;
  if (reply != file_reply_answer) return -1;
  return mailbox_get_i32(mbox::data);
}

int32_t find_next_file(const char* pattern) {
  std::memset(mailbox + mbox::text, 0, file_read_size);
  mailbox_put_text(mbox::text, text_limit, pattern ? pattern : "");
  mailbox_put_i32(mbox::data, 0);
  const int16_t reply = post_and_wait('N');
  if (reply == 0) return -4;
  if (reply != file_reply_answer) return -1;
  return mailbox_get_i32(mbox::data);
}

int16_t read_directory_entry(directory_entry_rec* holder) {
  if (post_and_wait('B') != file_reply_answer) return -1;
  if (mailbox_get_i32(mbox::data) == 0) return 0;
  // Each text is copied within its field and NUL-ended, whatever the board wrote.
  mailbox_get_text(mbox::text, mbox::entry_size, holder->name, sizeof holder->name);
  mailbox_get_text(mbox::entry_size, mbox::entry_date, holder->size, sizeof holder->size);
  mailbox_get_text(mbox::entry_date, mbox::entry_time, holder->date, sizeof holder->date);
  mailbox_get_text(mbox::entry_time, mbox::entry_time + sizeof holder->time, holder->time, sizeof holder->time);
  return 1;
}

int16_t read_directory_name(char* buffer) {
  if (post_and_wait('B') != file_reply_answer) return -1;
  if (mailbox_get_i32(mbox::data) == 0) return 0;
  mailbox_get_text(mbox::text, mbox::entry_size, buffer, sizeof(directory_entry_rec::name));
  return 1;
}

int32_t request_two_names(const char* first, const char* second) {
  std::memset(mailbox + mbox::text, 0, text_limit - mbox::text);
  mailbox_put_text(mbox::text, text_limit, first);
  mailbox_put_text(mbox::second_text, mbox::file_size, second);
  const int16_t reply = post_and_wait('A');
  set_mailbox_command(0);
  if (reply == 0) return 0;
  return mailbox_get_i32(mbox::data);
}

void start_system_command(const char* text, int32_t value) {
  std::memset(mailbox + mbox::text, 0, text_limit - mbox::text);
  mailbox_put_text(mbox::text, text_limit, text);
  mailbox_put_i32(mbox::second_text, value);
  post_request('U');
  system_command_pending = 1;
  show_message(get_message_text(MESSAGE_PROCESSING), 0);
}

int32_t poll_system_command() {
  if (!system_command_pending || reply_word() != file_reply_answer) return system_command_busy;
  set_mailbox_command(0);
  system_command_pending = 0;
  const int32_t result = mailbox_get_i32(mbox::data);
  show_message(get_message_text(result != 0 ? MESSAGE_REQUEST_FAILED : MESSAGE_DISK_DONE), 0);
  file_request_state = 1;
  return result;
}

int16_t check_medium_id(uint8_t* buffer) {
  uint8_t id[16];
  std::memcpy(id, mailbox + medium_id, sizeof id);
  if (std::memcmp(id, buffer, sizeof id) == 0) return 0;
  std::memcpy(buffer, id, sizeof id);
  return -1;
}

void reset_file_request_words() {
  std::memset(file_request_slots, 0, sizeof file_request_slots);
  file_slot_count = 0;
  report_open_failures = 0;
  file_request_state = 0;
  file_request_error = 0;
  file_request_alarms = 0;
  system_command_pending = 0;
  fnc_active = 0;
  std::memset(queue, 0, sizeof queue);
  queue_write = 0;
  queue_read = 0;
  current = fs_cmd{};
  sent_letter = 0;
  in_flight = 0;
  flight_deadline = 0;
  fill_point = 0;
  fill_size = 0;
  opened_slot = 0;
  seek_result = 0;
  open_done = 0;
  close_done = 0;
  seek_done = 0;
  ready_mark = 1;  // other boards than type 4 pass state 3 at once
  alive_deadline = 0;
  copy_total = 0;
  copy_last_done = 0;
  copy_deadline = 0;
  std::memset(handle_bits, 0, sizeof handle_bits);
  handle_bits_ready = 0;
}
