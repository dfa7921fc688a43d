// A fresh temporary folder that a test works in; removed afterwards.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes the folder on construction and, with enter set, moves the whole process into it until
// destruction.
struct temp_dir {
  std::string path;
  std::string old_cwd;
  explicit temp_dir(bool enter = false) {
    // Writable, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/zelk-test-XXXXXX";
    path = mkdtemp(tmpl);
    if (enter) {
      old_cwd = std::filesystem::current_path();
      std::filesystem::current_path(path);
    }
  }
  ~temp_dir() {
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
    // Receives a removal error that would otherwise throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};
