// A fresh temporary working folder for one test; the test runs inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Where the folder lies: the system's temporary folder, or memory (/dev/shm where there
// is one) for tests whose every in-place write waits for the disk, so that they time
// their own work rather than the disk's flushes; their files behave the same.
enum class Place { Disk, Memory };

class WorkDir {
 public:
  explicit WorkDir(Place place = Place::Disk);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }
  // The user's data folder while the test runs ($XDG_DATA_HOME, beside the working
  // folder), so that the programs' backups stay out of the real one.
  const std::string& data_home() const { return data_home_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string old_cwd_;
  std::string data_home_;
  std::optional<std::string> old_data_home_;
};

// Whole files as bytes.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The temporary files a rewrite leaves in `folder` (names ending in ".tmp"): none, once
// the rewrite has ended on any road.
std::vector<std::string> temporaries(const std::string& folder = ".");

// A test fixture whose every test runs in its own working folder.
class InWorkDir : public ::testing::Test {
 protected:
  explicit InWorkDir(Place place = Place::Disk) : dir(place) {}
  WorkDir dir;
};

}  // namespace testing_support
