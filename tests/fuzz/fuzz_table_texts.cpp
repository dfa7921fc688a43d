// The stored tables' texts as a drive file brings them (SAVE AND LOAD and the
// device page's loads): the first byte picks the reader (parameters,
// settings, macro variables, tool management, pallet positions, offsets),
// the rest is the first block of the file in the mailbox, as the board
// answers it. When the reader asks for the next block the run ends there
// (the control's stop word ends the wait), so an input is at most one block.
// The battery-backed image goes back to its snapshot after every input.
#include <cstdint>
#include <cstring>

#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/control_ram.h"
#include "executive/settings_access.h"
#include "fuzz_support.h"
#include "program/directory.h"
#include "screen/languages.h"
#include "transfer/file_mailbox.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

uint8_t bbu_snapshot[bbu_area_size];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::work_folder();
  static bool ready = [] {
    fuzz::first_text_control(bbu_snapshot, bbu_area_size);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  std::memcpy(bbu_image, bbu_snapshot, bbu_area_size);
  fuzz::fresh_text_control();
  const size_t text = size - 1 < size_t(disk_block_size) ? size - 1 : size_t(disk_block_size);
  std::memset(file_device_mailbox, 0, disk_block_size);
  std::memcpy(file_device_mailbox, data + 1, text);
  disk_command_char = '2';
  disk_busy = 0;
  disk_block_pos = 0;
  host_stopping.store(true);
  try {
    switch (data[0] % 6) {
      case 0: read_parameter_file(DEST_DISK); break;
      case 1: receive_settings(DEST_DISK); break;
      case 2: receive_macro_variables(DEST_DISK); break;
      case 3: receive_tool_management(DEST_DISK); break;
      case 4: receive_pallet_positions(DEST_DISK); break;
      default: receive_offsets(DEST_DISK); break;
    }
  } catch (const cnc_thread_stop&) {
    // The reader waited for a second block.
  }
  host_stopping.store(false);
  return 0;
}
