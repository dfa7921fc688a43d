// A scripted stand-in for the file-server board: a thread that takes each
// command the control posts in the shared mailbox, keeps a copy of the
// mailbox as it was when the command came, and answers with the next
// scripted reply (answer fields first, then the reply word), as the real
// server does. Used to test the control's client side against boards that
// the host's own server never plays (old versions, 8.3 names, other types).
//
//   fake_file_server fake;
//   fake.answer('8', 0x16);                           // an old board: version 1.06
//   fake.answer('Y', 89, {{85, {2, 12, 1}}});         // answer fields, then 89
//   ... the control runs ...
//   fake.commands() == "8Y"; fake.mailbox_at(0)[514] ...
//
// A command without a matching script entry (the next entry names another
// command) is only logged: the board stays silent, as a board that does not
// know it. Entries with command 0 answer any command.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/file_server.h"
#include "ticker.h"
#include "wait_until.h"

struct fake_file_server {
  struct field {
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };
  struct entry {
    char command;           // 0: any command
    int16_t reply;          // 0: no reply word (the board stays silent)
    std::vector<field> fields;
  };
  struct taken {
    char command;
    std::vector<uint8_t> mailbox;  // the 1024 bytes as they were when the command came
  };

  fake_file_server() {
    set_reply_code(0);
    set_mailbox_command(0);
    answering.store(false);
    // The board owes an answer while a command waits for it or while it
    // writes one: the test's ticker holds the tick meanwhile.
    peer_owes_answer.store([] { return mailbox_command() != 0 || answering.load(); });
    thread = std::thread([this] { serve(); });
  }
  ~fake_file_server() {
    run.store(false);
    thread.join();
    peer_owes_answer.store(nullptr);
  }

  // Queues the answer to the next command c.
  void answer(char c, int16_t reply, std::vector<field> fields = {}) {
    std::lock_guard<std::mutex> lock(mutex);
    script.push_back({c, reply, std::move(fields)});
  }
  // A text with its NUL as answer field.
  static field text(uint32_t offset, const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return {offset, bytes};
  }

  // The command characters taken so far, in order.
  std::string commands() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string s;
    for (const taken& t : log) s += t.command;
    return s;
  }
  // The mailbox as command n found it.
  std::vector<uint8_t> mailbox_at(size_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    return n < log.size() ? log[n].mailbox : std::vector<uint8_t>();
  }
  size_t taken_count() {
    std::lock_guard<std::mutex> lock(mutex);
    return log.size();
  }
  // Waits (with a generous bound) until n commands were taken.
  bool wait_taken(size_t n) {
    return wait_until([&] { return taken_count() >= n; });
  }

 private:
  std::mutex mutex;
  std::deque<entry> script;
  std::vector<taken> log;
  std::atomic<bool> run{true};
  std::thread thread;
  static inline std::atomic<bool> answering{false};  // between taking a command and its reply

  void serve() {
    while (run.load()) {
      const uint8_t c = mailbox_command();
      if (c == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        continue;
      }
      answering.store(true);
      entry reply{0, 0, {}};
      {
        std::lock_guard<std::mutex> lock(mutex);
        // The command byte itself is the shared word: it is not copied.
        std::vector<uint8_t> copy(file_device_mailbox, file_device_mailbox + mbox::command);
        copy.push_back(c);
        log.push_back({char(c), std::move(copy)});
        if (!script.empty() && (script.front().command == 0 || script.front().command == char(c))) {
          reply = script.front();
          script.pop_front();
        }
      }
      clear_mailbox_command(c);
      for (const field& f : reply.fields) std::memcpy(file_device_mailbox + f.offset, f.bytes.data(), f.bytes.size());
      if (reply.reply != 0) set_reply_code(reply.reply);
      answering.store(false);
    }
  }
};
