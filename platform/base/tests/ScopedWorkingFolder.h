#pragma once
// Makes a folder the process's working folder for its lifetime and puts the old one back.
#include <filesystem>
#include <string>

namespace platform::test {

class TScopedWorkingFolder {
 public:
  explicit TScopedWorkingFolder(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~TScopedWorkingFolder() { std::filesystem::current_path(saved_); }
  TScopedWorkingFolder(const TScopedWorkingFolder&) = delete;
  TScopedWorkingFolder& operator=(const TScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace platform::test
