// A fresh data file in a fresh working folder, with helpers that look at the file's
// bytes on disk and build a class listing the way the main window does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs/definitions.h"
#include "edit/listing_state.h"
#include "support/scripted_host.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/quiz_record.h"
#include "support/work_dir.h"

namespace edit_test {

class EditFixture : public testing_support::InWorkDir {
 protected:
  void SetUp() override;

  // Records of QA.QAF as they stand on disk.
  std::vector<store::QuizRecord> disk_records() const;
  std::string disk_bytes() const;
  // Record numbers along the chain on disk, from the header to the end marker.
  std::vector<std::int32_t> disk_chain() const;
  // The cards of class c in chain order, as a class listing shows them.
  edit::ListingState listing_of(int c) const;
  // Walks the chain again and expects a sound file: the walk loads, the check finds no
  // order errors and no unknown records.
  void expect_sound();
  // Writes QA.CTL with these lines and loads it into defs.
  void write_class_file(const std::vector<std::string>& lines);
  std::vector<std::string> class_file_lines() const;
  // Changes record n through the data file (so its cache stays true).
  template <typename Change>
  void change_record(std::int32_t n, Change change) {
    file.read_record(n);
    change(file.record_buffer);
    file.write_record(n);
  }

  host::ScriptedHost host;
  store::DataFile file{os::posix_file_layer(), host};
  store::ChainIndex index;
  defs::Definitions defs;
};

// Shift-JIS from UTF-8.
std::string sj(const char* utf8);

}  // namespace edit_test
