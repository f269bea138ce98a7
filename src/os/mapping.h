// A read-only view of a file's bytes from its start, as the file layer hands it out.
// Whoever holds the shared pointer keeps the bytes where they are: a walk, a worker
// thread or a line writer that holds one cannot find its bytes gone when the data file
// makes a new mapping as it grows.
#pragma once

#include <cstdint>
#include <memory>

#include "os/caught_pages.h"

namespace os {

class Mapping {
 public:
  virtual ~Mapping() = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  const std::uint8_t* data() const { return data_; }
  // How far the view reaches; it may reach past the file's end, so that the file can
  // grow into it. Bytes past the end may be read only once the file has grown over them.
  std::int64_t bytes() const { return bytes_; }
  // Faults caught while reading it (see caught_pages.h): above zero, something read from
  // it was zeros in place of the file's bytes.
  virtual std::uint32_t faults() const { return 0; }

 protected:
  Mapping(const std::uint8_t* data, std::int64_t bytes) : data_(data), bytes_(bytes) {}

 private:
  const std::uint8_t* data_;
  std::int64_t bytes_;
};

// Maps `bytes` bytes of the open file `fd` on the file's own pages, shared, so that what
// is written to the file shows there at once, with the mapping's faults caught. 0, or
// the code of the failure: kNoMapping where the file system does not map files, the
// code of ENOMEM where there is no memory or address space for it; kNoMapping also in a
// program that has not installed the handler of caught pages (catch_page_faults).
int map_file_pages(int fd, std::int64_t bytes, std::shared_ptr<const Mapping>& out);

// map_file_pages' answer where the file system does not map files.
constexpr int kNoMapping = -1;

}  // namespace os
