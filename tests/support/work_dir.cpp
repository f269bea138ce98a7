/*
 * Gives a test a private folder and makes the process run in it. The constructor creates that
 * folder and a data folder beside it, points XDG_DATA_HOME at the second and changes into the
 * first; the destructor restores both settings, then deletes both folders. The working folder and
 * the environment belong to the whole process, so WorkDirs that live at once must end in the
 * reverse order of their making.
 */
#include "support/work_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

std::filesystem::path base_of(Place place) {
  // Creating an entry in a folder takes both write and search permission, hence the two flags.
  if (place == Place::Memory && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

WorkDir::WorkDir(Place place) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
  std::string tmpl = (base_of(place) / "mogura-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so `tmpl` holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  data_home_ = path_ + ".data";
  if (mkdir(data_home_.c_str(), 0700) != 0) throw std::runtime_error("mkdir failed");
  // Copied before setenv, which may invalidate the pointer. The optional stays empty if the
  // variable was unset, so the destructor can tell that from an empty value.
  if (const char* old = std::getenv("XDG_DATA_HOME")) old_data_home_ = old;
  setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

WorkDir::~WorkDir() {
  if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
  }
  if (old_data_home_) {
    setenv("XDG_DATA_HOME", old_data_home_->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::error_code ec;
  for (const std::string& p : {path_, data_home_}) {
    // A test may have taken rights away from its folder, and remove_all must be able to list and
    // enter it. Errors go to `ec`, so nothing is thrown here.
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(p, ec);
  }
}

// A file that cannot be opened reads as an empty string; file_exists tells a missing file from an
// empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> temporaries(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  // With `ec`, a folder that cannot be opened gives an empty range, so the result is empty too.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
  }
  return found;
}

}  // namespace testing_support
