// Requests to the file server as the control's side of the mailbox could
// write them: each record of the input is a command byte, a mailbox offset
// (2 bytes), a length byte and that many bytes put into the mailbox; the
// server then takes and serves the command. The drive folders live in the
// run's own folder and are brought back to their seed state before every input.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"
#include "fuzz_support.h"

namespace {

const char* const drives[] = {"floppy", "harddrive", "usb", "network"};
const char prog1[] = "%\nO100\nG01 X1.\n%\n";
const char a_nc[] = "%\nO1\n%\n";

// True when `path` holds exactly `text` (a seed file left as it was).
bool holds(const std::string& path, const char* text, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[64];
  size_t got = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  return got == size && std::memcmp(buffer, text, size) == 0;
}

// Brings the drive folders back to their seed state: each drive with a SUB
// folder, PROG1.NC on the hard drive and SUB/A.NC on the floppy. Only what
// an input made, renamed or changed is removed or written again (removing
// and making every folder for each input cost most of the run's time).
void fresh_drives(const std::string& root) {
  for (const char* d : drives) {
    const std::string drive = root + "/" + d;
    std::error_code ignored;
    if (!std::filesystem::is_directory(drive, ignored)) {
      std::filesystem::remove_all(drive, ignored);
      std::filesystem::create_directories(drive, ignored);
    }
    for (const auto& entry : std::filesystem::directory_iterator(drive, ignored)) {
      const std::string name = entry.path().filename().string();
      bool seed = (name == "SUB" && entry.is_directory(ignored)) ||
                  (name == "PROG1.NC" && std::strcmp(d, "harddrive") == 0 && entry.is_regular_file(ignored));
      if (!seed) std::filesystem::remove_all(entry.path(), ignored);
    }
    const std::string sub = drive + "/SUB";
    std::filesystem::create_directories(sub, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(sub, ignored)) {
      bool seed = entry.path().filename() == "A.NC" && std::strcmp(d, "floppy") == 0 && entry.is_regular_file(ignored);
      if (!seed) std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  if (!holds(root + "/harddrive/PROG1.NC", prog1, sizeof prog1 - 1))
    fuzz::write_file(root + "/harddrive/PROG1.NC", reinterpret_cast<const uint8_t*>(prog1), sizeof prog1 - 1);
  if (!holds(root + "/floppy/SUB/A.NC", a_nc, sizeof a_nc - 1))
    fuzz::write_file(root + "/floppy/SUB/A.NC", reinterpret_cast<const uint8_t*>(a_nc), sizeof a_nc - 1);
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
