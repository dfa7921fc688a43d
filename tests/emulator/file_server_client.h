// Test client of the file server: a fresh data folder per test (drive folders
// inside it, settings store beside it), the server thread started with no
// start delay, and the control's handshake (reply code 0, fields, then the
// command byte; wait for the reply).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"
#include "emulator/host.h"
#include "emulator/platform/platform.h"
#include "../support/ticker.h"
#include "../support/wait_until.h"

namespace fs_test {

namespace fsys = std::filesystem;

inline std::string make_temp_root() {
  std::string pattern = (fsys::temp_directory_path() / "zelk-fs-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern;
}

inline void write_file(const fsys::path& path, const std::string& content) {
  fsys::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string pattern_text(size_t length) {
  std::string s(length, ' ');
  for (size_t i = 0; i < length; ++i) s[i] = char('A' + (i * 7 + i / 26) % 26);
  return s;
}

// Every file below dir, relative, with its content (to see that nothing changed).
inline std::string snapshot(const fsys::path& dir) {
  std::string out;
  if (!fsys::exists(dir)) return out;
  for (auto& e : fsys::recursive_directory_iterator(dir)) {
    out += fsys::relative(e.path(), dir).string();
    if (e.is_regular_file()) out += "=" + read_file(e.path());
    out += "\n";
  }
  return out;
}

class FileServerTest : public ::testing::Test {
 protected:
  fsys::path root;
  std::thread server;

  void SetUp() override {
    root = make_temp_root();
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fsys::create_directories(root / "floppy");
    std::snprintf(file_server_data_root, sizeof file_server_data_root, "%s", root.c_str());
    before_start();
    start();
  }

  // Room for a test to prepare the host settings before the server starts.
  virtual void before_start() {}

  // A fixture sets this before SetUp to start the server with its start-up
  // delay still running; start() then does not wait for the server.
  uint32_t start_delay_ms = 0;

  void start() {
    file_server_start_delay_ms = start_delay_ms;
    tick_count.store(200);
    host_stopping.store(false);
    set_file_server_ready(0);
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    // A command waiting for the server holds a test's ticker (if it runs
    // one), so that the control's answer deadline counts only from the
    // moment the server took it.
    peer_owes_answer.store([] { return mailbox_command() != 0; });
    server = std::thread(run_file_server);
    if (start_delay_ms == 0) wait_for([] { return get_file_server_ready() == 1 && mailbox_network_mark() == 'N'; });
  }

  void stop() {
    host_stopping.store(true);
    if (server.joinable()) server.join();
    host_stopping.store(false);
    peer_owes_answer.store(nullptr);
  }

  void TearDown() override {
    stop();
    std::error_code ignored;
    fsys::remove_all(root, ignored);
  }

  template <typename F>
  static bool wait_for(F done, int ms = int(wait_bound.count())) {
    return wait_until(done, std::chrono::milliseconds(ms));
  }

  // The control's handshake: reply := 0, command byte := c, wait for a reply.
  static int16_t post(char c, int timeout_ms = 10000) {
    file_server_reply_code.store(0);
    set_mailbox_command(uint8_t(c));
    wait_for([] { return file_server_reply_code.load() != 0; }, timeout_ms);
    return file_server_reply_code.load();
  }

  // A command that the server answers without a reply code: posted, then
  // '[' behind it, so its work is done when this returns.
  static void post_quiet(char c) {
    set_mailbox_command(uint8_t(c));
    wait_for([] { return mailbox_command() == 0; });
    EXPECT_EQ(post('['), 91);
  }

  static void put_text(uint32_t offset, const std::string& text) {
    std::memcpy(file_device_mailbox + offset, text.c_str(), text.size() + 1);
  }
  static std::string text_at(uint32_t offset) { return reinterpret_cast<const char*>(file_device_mailbox + offset); }
  static void put_i32(uint32_t offset, int32_t v) { std::memcpy(file_device_mailbox + offset, &v, 4); }
  static int32_t i32_at(uint32_t offset) {
    int32_t v;
    std::memcpy(&v, file_device_mailbox + offset, 4);
    return v;
  }
  // A fixed-width field without the NULs that pad it.
  static std::string field(uint32_t offset, size_t width) {
    std::string s(reinterpret_cast<const char*>(file_device_mailbox + offset), width);
    return s.substr(0, s.find('\0'));
  }
  static std::string block() { return std::string(reinterpret_cast<const char*>(file_device_mailbox), 512); }

  // A 'K' request: class, letter, handle and count, texts at 4 and 516.
  static int16_t request(char cls, char letter, int32_t handle = 0, int32_t count = 0, const std::string& text = "",
                         const std::string& second = "") {
    put_i32(0, handle);
    put_i32(4, count);
    if (!text.empty()) put_text(mbox::text, text);
    if (!second.empty()) put_text(mbox::second_text, second);
    file_device_mailbox[mbox::request_class] = uint8_t(cls);
    file_device_mailbox[mbox::request_letter] = uint8_t(letter);
    return post('K');
  }
  static int32_t file_op(char letter, int32_t handle = 0, int32_t count = 0, const std::string& text = "",
                         const std::string& second = "") {
    EXPECT_EQ(request('F', letter, handle, count, text, second), 'K') << letter;
    return i32_at(0);
  }
  // A network setting request (class 'V'): kind byte, old and value texts.
  static int16_t setting_request(uint8_t setting, uint8_t kind, const std::string& old, const std::string& value) {
    file_device_mailbox[mbox::settings_kind] = kind;
    file_device_mailbox[mbox::settings_byte] = 0;
    put_text(mbox::settings_old, old);
    put_text(mbox::settings_value, value);
    file_device_mailbox[mbox::request_class] = 'V';
    file_device_mailbox[mbox::request_letter] = setting;
    return post('K');
  }
  static int32_t system_command(const std::string& text) { return file_op('U', 0, 0, text); }

  // '9' then the blocks of a write of content under name in the global path.
  static int16_t write_blocks(const std::string& name, const std::string& content) {
    put_text(mbox::text, name);
    put_i32(mbox::file_size, int32_t(content.size()));
    post('9');
    int16_t r = 0;
    for (size_t at = 0; at == 0 || at < content.size(); at += 512) {
      std::memset(file_device_mailbox, 0, 512);
      std::memcpy(file_device_mailbox, content.data() + at, std::min<size_t>(512, content.size() - at));
      r = post(at == 0 ? '6' : '7');
      if (r != 6) return r;
    }
    return r;
  }
};

}  // namespace fs_test
