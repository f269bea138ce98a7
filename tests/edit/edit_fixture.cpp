/*
 * Gives the edit tests a new data file and class list, and reads the results back from disk. SetUp
 * leaves three things that belong together: the open file, the index built from its chain, and the
 * class definitions. The disk functions decode QA.QAF afresh at each call and do not touch the
 * index, so a test that alters a record by hand has to call file_read_all or expect_sound before
 * it relies on the index.
 */
#include "edit_fixture.h"

#include "defs/definition_files.h"
#include "store/new_data_file.h"
#include "os/path_rule.h"
#include "text/cp932.h"

namespace edit_test {

std::string sj(const char* utf8) { return text::sj(utf8); }

void EditFixture::SetUp() {
  store::write_new_data_file(file, os::full_path(file.fs(), "QA.QAF"));
  ASSERT_TRUE(file.data_file_open);
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  write_class_file(defs::default_class_lines());
}

std::string EditFixture::disk_bytes() const { return testing_support::read_file(dir.file("QA.QAF")); }

std::vector<store::QuizRecord> EditFixture::disk_records() const {
  const std::string bytes = disk_bytes();
  std::vector<store::QuizRecord> out;
  // A piece of a record at the end is left out: 13 * 340 + 16 bytes give 13 records.
  for (std::size_t at = 0; at + store::kRecordSize <= bytes.size(); at += store::kRecordSize) {
    out.push_back(store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data() + at)));
  }
  return out;
}

std::vector<std::int32_t> EditFixture::disk_chain() const {
  const std::vector<store::QuizRecord> recs = disk_records();
  std::vector<std::int32_t> chain;
  std::int32_t r = 0;
  // The size test ends the walk on a loop: with 13 records it stops after 14 entries. A link
  // outside the file ends it too, without an entry.
  while (r >= 0 && r < static_cast<std::int32_t>(recs.size()) && chain.size() <= recs.size()) {
    chain.push_back(r);
    if (recs[static_cast<std::size_t>(r)].kind == store::kEndMarker) break;
    r = recs[static_cast<std::size_t>(r)].next;
  }
  return chain;
}

edit::ListingState EditFixture::listing_of(int c) const {
  const std::vector<store::QuizRecord> recs = disk_records();
  edit::ListingState st;
  st.current_class = c;
  for (std::int32_t r : disk_chain()) {
    const store::QuizRecord& rec = recs[static_cast<std::size_t>(r)];
    if (rec.kind == store::kCard && rec.record_class() == c) {
      // Rows count from 1, so in a new file class 2 gives row_count 1 and row_records[1] = 2.
      st.row_records[static_cast<std::size_t>(++st.row_count)] = r;
    }
  }
  return st;
}

void EditFixture::expect_sound() {
  EXPECT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  const store::CheckCounts counts = store::check_data_file(file);
  EXPECT_EQ(counts.order_errors, 0);
  EXPECT_EQ(counts.unknown, 0);
  // A record that the chain does not reach would make these two differ.
  EXPECT_EQ(counts.physical, counts.chain_length);
}

void EditFixture::write_class_file(const std::vector<std::string>& lines) {
  defs::write_definition_file(file, defs::kClassFile, lines);
  defs::load_class_list(file, defs);
  defs::relist_classes(defs);
}

std::vector<std::string> EditFixture::class_file_lines() const {
  const std::string bytes = testing_support::read_file(dir.file("QA.CTL"));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      // The added mark makes a comparison fail when the last line lacks its line end.
      lines.push_back(bytes.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace edit_test
