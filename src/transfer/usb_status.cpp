// USB media state and device status: the status query 'd' that a board of
// type 4 answers with the medium's kind, size, free space, write protection
// and USB state; the two status columns of the device manager page; what
// happens when the medium goes; the mount ("ZIP") and unmount ('U') of board
// version 11; and the periodic poll that reports a USB firmware reset (alarm
// 485) and acknowledges it with 'Y' six polls later. CNC thread; the waits
// poll the file server's reply word and tick_count.
#include <cstdio>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/serial_transfer.h"

// 1 while a posted 'd' has no answer yet; query_device_status() then only looks at the reply word
// and posts nothing new.
int16_t usb_query_pending;
int32_t usb_deadline;
uint8_t usb_write_protected;
uint8_t usb_medium_kind_4;
// In bytes. 0 stands for no medium or no positive sector count, -1 for not known.
double usb_size;
double device_free_space;
int16_t write_protect_shown;
int32_t usb_mount_deadline;
// Carries a reset from step 1 of the mount to the next call of step_usb_mount(), which then leaves
// the list.
int16_t usb_mount_aborted;
int32_t status_poll_next;
int16_t status_poll_alarm;
int16_t status_poll_count;
int16_t usb_refresh_request;
char usb_status_text[2][2][24];

namespace {

constexpr int32_t status_reply_ticks = 25;     // a status query waits this long, then stays pending
constexpr int32_t usb_give_up_ticks = 500;     // a pending query on the page is given up after this
constexpr int32_t usb_present_ticks = 600;     // check_usb_present waits this long
constexpr int32_t command_reply_ticks = 150;
constexpr int32_t mount_ticks = 100;
constexpr int32_t poll_interval_ticks = 50;
constexpr int16_t polls_before_acknowledge = 5;
constexpr uint32_t status_word_offset = 850;   // the server's status word; bit 0 a USB reset
constexpr uint32_t status_kind_offset = 10;
constexpr uint32_t status_state_offset = 11;
constexpr uint32_t status_flags_offset = 12;
constexpr uint16_t flag_write_protected = 0x1000;
constexpr double mib = 1048576.0;
constexpr double gib = 1073741824.0;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
// The acquire order keeps the mailbox reads that follow from being done ahead of this load.
int16_t reply_word() { return file_server_reply_code.load(std::memory_order_acquire); }
void clear_reply_word() { file_server_reply_code.store(0, std::memory_order_release); }

// Low byte first, put together unsigned so that the top byte can reach bit 31; four bytes of 0xFF
// give -1.
int32_t mailbox_i32(uint32_t offset) {
  const uint8_t* m = file_device_mailbox + offset;
  return int32_t(uint32_t(m[0]) | uint32_t(m[1]) << 8 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 24);
}
uint16_t mailbox_u16(uint32_t offset) {
  return uint16_t(file_device_mailbox[offset] | file_device_mailbox[offset + 1] << 8);
}

void wait_one_pause() {
  cnc_pass_boundary();
  wait_pause_hw();
}

bool status_answered(int16_t reply) {
  return reply != 0;
}

// The page's progress window of the mount.
progress_bar_rec mount_progress;

}  // namespace

// Returns the free space in bytes, or -1 both while the answer is outstanding and when it is
// refused; usb_query_pending tells the two apart. The first call posts 'd' and waits briefly,
// later calls return at once until the reply is there, so a caller has to call again while the
// query is pending.
double query_device_status() {
  if (!usb_query_pending) {
    clear_reply_word();
    // Presets the sector count to -1: if the answer leaves these bytes alone, usb_size becomes 0
    // below.
    std::memset(file_device_mailbox, 0xFF, 4);
    set_mailbox_command('d');
    const int32_t start = now();
    while (!status_answered(reply_word()) && now() - start < status_reply_ticks) wait_one_pause();
    if (!status_answered(reply_word())) {
      usb_query_pending = 1;
      return -1;
    }
  } else if (!status_answered(reply_word())) {
    return -1;
  }
  const int16_t reply = reply_word();
  const uint8_t kind = file_device_mailbox[status_kind_offset];
  // A refused answer ends the query but leaves size, write protection and device state at their
  // earlier values.
  if (reply != 'd' || (kind != 0 && kind != 4 && kind != 105)) {
    usb_query_pending = 0;
    return -1;
  }
  // Up to version 11 the state comes with this answer; for later boards device_status_state is not
  // written here, only 'u' is posted and two ticks are let pass.
  if (file_board_version_major <= 11) {
    device_status_state = file_device_mailbox[status_state_offset];
  } else {
    set_mailbox_command('u');  // no answer is awaited for it
    const int32_t start = now();
    while (now() - start < 2) wait_one_pause();
  }
  // The flag lies in the second byte of the word: bytes 0x00, 0x10 at offsets 12 and 13 read as
  // 0x1000.
  usb_write_protected = (mailbox_u16(status_flags_offset) & flag_write_protected) ? 1 : 0;
  usb_medium_kind_4 = kind == 4 ? 1 : 0;
  // Counts are in units of 512 bytes. Multiplying as double avoids 32-bit overflow, which would
  // start at 4194304 sectors (2 GiB).
  const double sectors = double(mailbox_i32(0));
  usb_size = sectors > 0 ? sectors * 512.0 : 0;
  usb_query_pending = 0;
  return double(mailbox_i32(4)) * 512.0;
}

// Blocks until the query is settled or the time is up. Returns 0xFF for a ready medium, else 0
// with both sizes at -1 and the query dropped, so the next call posts a new one.
int16_t check_usb_present() {
  const int32_t start = now();
  device_free_space = query_device_status();
  while (usb_query_pending && now() - start < usb_present_ticks) {
    wait_one_pause();
    device_free_space = query_device_status();
  }
  if (device_status_state == usb_state_ready && !usb_query_pending) return 0xFF;
  usb_size = -1;
  device_free_space = -1;
  usb_query_pending = 0;
  return 0;
}

// Returns the server's reply, or 0 when none came in time. The reply word is cleared first so that
// an older answer isn't taken for this command's.
int16_t post_device_command_and_wait(char command) {
  clear_reply_word();
  set_mailbox_command(uint8_t(command));
  const int32_t start = now();
  int16_t reply;
  while ((reply = reply_word()) == 0 && now() - start < command_reply_ticks) wait_one_pause();
  if (reply != 0) clear_reply_word();
  return reply;
}

// The limit 104857600 is 100 MB of 1048576 bytes. 8000000000 bytes print as 7.5 GB, while exactly
// 1073741824 still print as 1024.0 MB because the GB test is a strict one. Negative free space is
// shown as 0.
void format_usb_sizes(double size, double free_space, char* size_line, char* free_line, size_t n) {
  if (size < 104857600.0) std::snprintf(size_line, n, " %5.1f MB SIZE", size / mib);
  else if (size > gib) std::snprintf(size_line, n, " %5.1f GB SIZE", size / gib);
  else std::snprintf(size_line, n, " %5.1f MB SIZE", size / mib);
  if (free_space < 0) free_space = 0;
  if (free_space < mib) std::snprintf(free_line, n, " %5.1f KB FREE   ", free_space / 1024.0);
  else if (free_space < 104857600.0) std::snprintf(free_line, n, " %5.1f MB FREE   ", free_space / mib);
  else if (free_space > gib) std::snprintf(free_line, n, " %5.1f GB FREE   ", free_space / gib);
  else std::snprintf(free_line, n, " %5.1f MB FREE   ", free_space / mib);
}

void show_usb_media_status() {
  if (file_board_type != 4) return;
  switch (device_status_state) {
    case 117: {
      draw_usb_status_lines(0, " USB MEDIA", " PRESENT");
      // Renewed only while no query is outstanding, so the give-up time runs from the posting and
      // not from the latest call.
      if (!usb_query_pending) usb_deadline = now() + usb_give_up_ticks;
      device_free_space = query_device_status();
      if (usb_query_pending) {
        const int32_t t = now();
        // Blinks by the tick count: drawn at tick 128, blanked at 160, drawn again at 192. Calls
        // at other ticks leave the line as it is.
        if (t % 64 == 0) draw_usb_status_lines(1, "", " LOADING USB");
        else if (t % 64 == 32) draw_usb_status_lines(1, "", "");
        if (t - usb_deadline > 0) {
          usb_query_pending = 0;
          show_message("USB FAILED", 0);
          on_usb_media_missing();
        }
        // Still loading: usb_state and usb_refresh_request stay untouched until the query is
        // settled.
        return;
      }
      if (usb_size > 0) {
        char size_line[32], free_line[32];
        format_usb_sizes(usb_size, device_free_space, size_line, free_line, sizeof size_line);
        draw_usb_status_lines(1, size_line, free_line);
      }
      check_write_protected();
      usb_state = int8_t(117);
      usb_refresh_request = 0;
      break;
    }
    case 118:
      on_usb_media_missing();
      usb_refresh_request = 0;
      break;
    case 120:
      usb_state = int8_t(120);
      draw_usb_status_lines(0, " UNKNOWN", " USB DEVICE");
      usb_refresh_request = 0;
      break;
    case 121:
      usb_state = int8_t(121);
      draw_usb_status_lines(0, " USB DEVICE", " DETECTED");
      usb_refresh_request = 0;
      break;
    default:
      // No known state yet: on boards up to version 11 this query fetches it, and the next call
      // takes the matching case.
      device_free_space = query_device_status();
      break;
  }
}

// Drops what was held about the medium: sizes, listing, file selection and a transfer source on
// it, which falls back to memory. usb_state is set early because the redraw at the end passes it
// on.
void on_usb_media_missing() {
  usb_query_pending = 0;
  usb_size = 0;
  device_free_space = -1;
  usb_state = int8_t(118);
  device_list_rec& list = device_lists[DEVICE_USB];
  clear_device_lists(DEVICE_USB);
  list.directory[0] = 0;
  list.cursor_row = 0;
  list.page_start = 0;
  if (get_selection_device() == DEVICE_USB) clear_file_selection();
  draw_usb_status_lines(0, " NO USB MEDIA", " PRESENT");
  draw_usb_status_lines(1, "", "");
  if (file_transfer_state.source_device == DEVICE_USB) {
    file_transfer_state.source_device = DEVICE_MEMORY;
    file_transfer_state.source_file_name[0] = 0;
  }
  if (current_device == DEVICE_USB) {
    tab_list_rec* tabs = get_device_tab_list();
    // An open list is asked to close; a page that is merely built is redrawn with the emptied
    // listing.
    if (tabs->state == TAB_STATE_CONTENT) {
      request_leave_list(0);
    } else if (tabs->built) {
      clear_device_status_area();
      draw_device_listing(DEVICE_USB, usb_state, &list, 0);
    }
  }
}

int16_t check_write_protected() {
  if (file_board_type == 4 && usb_write_protected) {
    show_message("WRITE PROTECTED", 0);
    write_protect_shown = 1;
    return 1;
  }
  // Blanks the message only if this function put it up, so that other messages are not wiped.
  if (write_protect_shown) {
    show_message("", 0);
    write_protect_shown = 0;
  }
  return 0;
}

// Here usb_state serves as the step number, 0 to 3; the media states 117 to 121 fall to the
// default and return -1. list_operation_state starts at 1 on each call and is overwritten where a
// step ends or is aborted.
int16_t step_usb_mount(int16_t, int16_t) {
  list_operation_state = 1;
  switch (usb_state) {
    case 0:  // not mounted: post the mount and show its progress
      // After a reset usb_state is 0 again, which alone would start another mount; the flag turns
      // this call into leaving the list.
      if (usb_mount_aborted) {
        usb_mount_aborted = 0;
        list_operation_state = 0;
        request_leave_list(0);
        return -1;
      }
      init_progress_bar(&mount_progress, 250, 171, 100, "READING USB..", 0, 100);
      draw_progress_bar(1, &mount_progress, 10);
      // Taken before the command is issued, so ticks spent in change_disk_directory() count
      // towards the mount time.
      usb_mount_deadline = now() + mount_ticks;
      clear_input_line();
      std::memcpy(input_line, "ZIP", 3);
      input_line_length = 3;
      change_disk_directory();
      clear_input_line();
      usb_state = 1;
      return 1;
    case 1:  // mounting: the progress runs until the deadline
      if (usb_mount_deadline - now() > 0) {
        // Ticks left are turned into percent directly, which holds because mount_ticks is 100:
        // with 70 left the bar stands at 30. Another mount time needs scaling here.
        draw_progress_bar(2, &mount_progress, 100 - (usb_mount_deadline - now()));
        if (reset_abort_word.load(std::memory_order_relaxed) != 0) {
          list_operation_state = 5;
          usb_state = 0;
          draw_progress_bar(0, &mount_progress, 0);
          usb_mount_aborted = 1;
        }
        return 1;
      }
      draw_progress_bar(0, &mount_progress, 0);
      usb_state = 2;
      list_operation_state = 4;
      return 1;
    case 2:  // mounted: ORIGIN unmounts
      // Posted without waiting for a reply; the directory is emptied so that no old path outlives
      // the medium.
      set_mailbox_command('U');
      usb_state = 0;
      device_lists[DEVICE_USB].directory[0] = 0;
      device_lists[DEVICE_USB].open_error = 0;
      show_message("USB REMOVE OK", 0);
      return 1;
    case 3:
      usb_state = 0;
      list_operation_state = 4;
      return 1;
    default:
      return -1;
  }
}

void poll_device_status() {
  // Deviation kept small: the start-up gate is the file server being ready.
  if (file_board_type != 4 || !get_file_server_ready()) return;
  if (now() - status_poll_next < 0) return;
  // Set before any waiting, so the time 'Y' takes counts towards the next interval.
  status_poll_next = now() + poll_interval_ticks;
  // While the alarm awaits its acknowledgement the status word is not looked at, so one reset
  // doesn't raise the alarm at every poll. With the alarm at tick 1000, the polls at 1050 to 1250
  // count 1 to 5 and the one at 1300 posts 'Y'.
  if (status_poll_alarm) {
    if (++status_poll_count <= polls_before_acknowledge) return;
    post_device_command_and_wait('Y');
    status_poll_alarm = 0;
    return;
  }
  if (mailbox_u16(status_word_offset) & 1) {
    post_alarm(ALARM_USB_RESET_OCCURRED);
    status_poll_alarm = 1;
    status_poll_count = 0;
  }
}

// The sizes go to -1, not 0, as after a failed check_usb_present(). usb_state and
// device_status_state are not reset here.
void reset_usb_status_words() {
  usb_query_pending = 0;
  usb_deadline = 0;
  usb_write_protected = 0;
  usb_medium_kind_4 = 0;
  usb_size = -1;
  device_free_space = -1;
  write_protect_shown = 0;
  usb_mount_deadline = 0;
  usb_mount_aborted = 0;
  status_poll_next = 0;
  status_poll_alarm = 0;
  status_poll_count = 0;
  usb_refresh_request = 0;
  std::memset(usb_status_text, 0, sizeof usb_status_text);
  mount_progress = progress_bar_rec{};
}
