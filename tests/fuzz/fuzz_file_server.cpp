// Requests to the file server as the control's side of the mailbox could
// write them: each record of the input is a command byte, a mailbox offset
// (2 bytes), a length byte and that many bytes put into the mailbox; the
// server then takes and serves the command. The drive folders live in the
// run's own folder and are emptied after every input.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"
#include "fuzz_support.h"

namespace {

void fresh_drives(const std::string& root) {
  for (const char* d : {"floppy", "harddrive", "usb", "network"}) {
    std::error_code ignored;
    std::filesystem::remove_all(root + "/" + d, ignored);
    std::filesystem::create_directories(root + "/" + d + "/SUB");
  }
  fuzz::write_file(root + "/harddrive/PROG1.NC", reinterpret_cast<const uint8_t*>("%\nO100\nG01 X1.\n%\n"), 17);
  fuzz::write_file(root + "/floppy/SUB/A.NC", reinterpret_cast<const uint8_t*>("%\nO1\n%\n"), 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::work_folder();
  static bool ready = [&] {
    std::filesystem::create_directories(folder + "/data");
    std::snprintf(file_server_data_root, sizeof file_server_data_root, "%s/data", folder.c_str());
    return true;
  }();
  (void)ready;
  fresh_drives(folder + "/data");
  std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
  init_file_server(file_device_mailbox);
  size_t at = 0;
  int served = 0;
  while (at + 4 <= size && served < 64) {
    uint8_t command = data[at];
    uint32_t offset = (uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8) % mailbox_block_size;
    size_t length = data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    if (length > mailbox_block_size - offset) length = mailbox_block_size - offset;
    std::memcpy(file_device_mailbox + offset, data + at, length);
    at += length;
    if (command == 0) continue;
    set_mailbox_command(command);
    file_server_pass();
    read_transfer_housekeeping();
    ++served;
  }
  discard_block_write();
  reset_read_transfer();
  for (std::FILE*& f : open_file_table) {
    if (f) std::fclose(f);
    f = nullptr;
  }
  return 0;
}
