// The stored tables' texts and program files as a drive file brings them
// (SAVE AND LOAD and the device page's loads): the first byte picks the
// reader (parameters, settings, macro variables, tool management, pallet
// positions, offsets, or the program loader of a device read), the rest is
// the file. Its first 512-byte block stands in the mailbox as the open's
// answer leaves it; a peer thread (fuzz::quick_pauses) stands for the file
// server and answers each request for the next block with the file's next
// block, and the one after the last with the end of the file, so a file of
// any length is read as the board serves it. The battery-backed area goes
// back to its snapshot after every input.
#include <cstdint>
#include <cstring>
#include <mutex>

#include "emulator/file_server.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/control_ram.h"
#include "executive/settings_access.h"
#include "fuzz_support.h"
#include "program/directory.h"
#include "program/program_loader.h"
#include "screen/languages.h"
#include "transfer/file_mailbox.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

uint8_t bbu_snapshot[bbu_area_size];

// The part of the file the server has not sent yet, under `lock`.
std::mutex lock;
const uint8_t* unsent = nullptr;
size_t unsent_size = 0;
bool input_active = false;

// Run by the peer thread whenever the control waits: answers a request for
// the next block (command '2') as the server does. A control that waits
// three times in a row for anything else (an answer from the operator) meets
// the quiet operator.
uint32_t pauses_seen = 0;  // the control's waits counted when the peer last looked
int idle_waits = 0;
fuzz::quiet_operator quiet;

void serve_next_block() {
  std::lock_guard<std::mutex> held(lock);
  if (!input_active) return;
  const uint32_t pauses = wait_pause_passes.load(std::memory_order_acquire);
  if (pauses == pauses_seen) return;
  pauses_seen = pauses;
  if (mailbox_command() != '2') {
    if (++idle_waits >= 3) quiet.waited();
    return;
  }
  idle_waits = 0;
  if (unsent_size == 0) {
    clear_mailbox_command('2');
    set_reply_code(-1);  // the end of the file
    return;
  }
  const size_t n = unsent_size < size_t(disk_block_size) ? unsent_size : size_t(disk_block_size);
  std::memset(file_device_mailbox, 0, disk_block_size);
  std::memcpy(file_device_mailbox, unsent, n);
  unsent += n;
  unsent_size -= n;
  clear_mailbox_command('2');
  set_reply_code(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::work_folder();
  static bool ready = [] {
    fuzz::first_text_control(bbu_snapshot, bbu_area_size);
    fuzz::quick_pauses();
    fuzz::peer_step.store(serve_next_block);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  fuzz::restore_bbu(bbu_snapshot);
  fuzz::fresh_text_control();
  quiet.start();
  const size_t first = size - 1 < size_t(disk_block_size) ? size - 1 : size_t(disk_block_size);
  std::memset(file_device_mailbox, 0, disk_block_size);
  std::memcpy(file_device_mailbox, data + 1, first);
  set_mailbox_command(0);
  set_reply_code(0);
  disk_command_char = '2';
  disk_busy = 0;
  disk_block_pos = 0;
  {
    std::lock_guard<std::mutex> held(lock);
    unsent = data + 1 + first;
    unsent_size = size - 1 - first;
    input_active = true;
    pauses_seen = wait_pause_passes.load(std::memory_order_acquire);
    idle_waits = 0;
  }
  try {
    switch (data[0] % 7) {
      case 0: read_parameter_file(DEST_DISK); break;
      case 1: receive_settings(DEST_DISK); break;
      case 2: receive_macro_variables(DEST_DISK); break;
      case 3: receive_tool_management(DEST_DISK); break;
      case 4: receive_pallet_positions(DEST_DISK); break;
      case 5: receive_offsets(DEST_DISK); break;
      default: {
        // The loader takes the open's answer first: the open was answered.
        disk_busy = -1;
        set_reply_code(1);
        int32_t last = -1;
        load_programs_from_text('2', &last);
        break;
      }
    }
  } catch (const cnc_thread_stop&) {
    // The reader was stopped where it waited.
  }
  {
    std::lock_guard<std::mutex> held(lock);
    input_active = false;
    unsent_size = 0;
  }
  set_mailbox_command(0);
  set_reply_code(0);
  quiet.finish();
  return 0;
}
