// Another program renames a new QA.QAF over the one the window has open (a sync client,
// an editor, mv): the next edit writes nothing into either file, says so, and the
// window goes on with the new file as start-up would open it.
#include <gtest/gtest.h>
#include <stdio.h>

#include "os/io_result.h"
#include "store/record_files.h"
#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

class ReplacedDataFile : public FormsTest {};

TEST_F(ReplacedDataFile, TheNextEditWritesNothingAndTheNewFileIsOpened) {
  start();
  main().event([&] { main().KO1Click(); });
  host.take_messages();
  // A first edit: a blank card added at the end of class 1.
  main().showclick();
  click_class(0);
  main().K1Click();
  ok_next_entry();
  click_grid(main().listing.row_count);
  ASSERT_EQ(main().Label3.caption, "    11");
  const std::string classes = read_file(dir.file("QA.CTL"));

  // The newcomer: three classes, renamed over the name.
  std::vector<store::QuizRecord> records{store_test::header()};
  for (int i = 1; i <= 3; ++i) records.push_back(store_test::card(i * 10 + 1, i + 1));
  records.push_back(store_test::end_marker(4));
  const std::string newcomer = store_test::file_bytes(records);
  write_file(dir.file("new.QAF"), newcomer);
  ASSERT_EQ(rename(dir.file("new.QAF").c_str(), dir.file("QA.QAF").c_str()), 0);

  // The second edit: a class added at the end.
  main().K1Click();
  click_class(3);
  ASSERT_FALSE(host.io_errors.empty());
  EXPECT_EQ(host.io_errors.back(), os::standard_error_text(os::kFileReplaced));
  EXPECT_EQ(read_file(dir.file("QA.QAF")), newcomer);
  EXPECT_EQ(read_file(dir.file("QA.CTL")), classes);
  // The window now shows the new file, whose three cards are counted.
  EXPECT_EQ(main().Label3.caption, "     3");
  EXPECT_TRUE(program->file.data_file_open);
  EXPECT_EQ(main().listing.row_count, 0);  // no row names a record of the old file

  // Edits now go into the new file.
  host.io_errors.clear();
  main().showclick();
  click_class(0);
  main().K1Click();
  ok_next_entry();
  click_grid(main().listing.row_count);
  EXPECT_TRUE(host.io_errors.empty());
  EXPECT_EQ(read_file(dir.file("QA.QAF")).size(), newcomer.size() + store::kRecordSize);
}

}  // namespace
