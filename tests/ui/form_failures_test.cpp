// The forms when a file operation fails part-way: what stays, what is skipped, what shows.
#include <gtest/gtest.h>

#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/record_files.h"
#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

class FormFailures : public FormsTest {
 protected:
  os::FaultFileLayer faults{os::posix_file_layer()};
};

TEST_F(FormFailures, StartUpEndsAtADefinitionFileThatCannotBeWritten) {
  write_file(dir.file("QA.CTL"), "1.A\r\n");
  write_file(dir.file("QA_fld1.CTL"), "Class\r\nAttr\r\nNote\r\nTitle\r\nSubject\r\nBody\r\n");
  write_file(dir.file("QA.QAF"), store_test::file_bytes(store_test::new_file_records()));
  faults.fail(os::FileOp::Rename, 1, os::kAccessDenied);  // creating QA_fld2.CTL
  start(faults);
  EXPECT_EQ(host.io_errors, std::vector<std::string>{sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました")});
  EXPECT_FALSE(file_exists(dir.file("QA_fld2.CTL")));
  // What came before the failure is set up ...
  EXPECT_EQ(main().ListBox1.items(), std::vector<std::string>{"1.A"});
  EXPECT_EQ(main().Label2.caption, "Note");
  EXPECT_EQ(main().width, 615);
  // ... the rest of start-up did not run, and the splash stands.
  EXPECT_EQ(main().CheckBox1.caption, "");
  EXPECT_EQ(main().ListBox3.count(), 0);
  EXPECT_FALSE(program->file.data_file_open);
  EXPECT_EQ(main().Label3.caption, "");
  EXPECT_EQ(main().StringGrid1.cell(0, 0), "");
  EXPECT_EQ(main().SpeedButtons[1].hint, "");
  EXPECT_TRUE(main().splash_visible);
  EXPECT_EQ(main().edit_mode, ui::kShow);
  // The program runs on: the data file can be opened from the File menu.
  host.chosen_files.push_back(dir.file("QA.QAF"));
  main().event([&] { main().Open1Click(); });
  EXPECT_EQ(main().Label3.caption, "    10");
}

TEST_F(FormFailures, AListingThatFailsKeepsTheRowsReadBeforeIt) {
  // The reads of the walk are found untrue at its end: the rows it listed stay, the rest
  // of the handler does not run.
  constexpr int kCards = 3000;
  std::vector<store::QuizRecord> rs{store_test::header()};
  for (int i = 1; i <= kCards; ++i) rs.push_back(store_test::card(11, i + 1));
  rs.push_back(store_test::end_marker(kCards + 1));
  write_file(dir.file("QA.QAF"), store_test::file_bytes(rs));
  start(faults);
  ASSERT_EQ(main().Label3.caption, "  3000");
  main().Label7.caption = "old";
  faults.fail(os::FileOp::Read, 2, 1005, true);  // the first is the header's read
  click_class(0);
  EXPECT_EQ(host.io_errors, std::vector<std::string>{"I/O " + sj("ｴﾗｰ") + " (1005)"});
  const int n = main().listing.row_count;
  EXPECT_EQ(n, kCards);
  EXPECT_EQ(main().listing.row_records[static_cast<std::size_t>(n)], n);
  EXPECT_EQ(main().StringGrid1.cell(0, 1), "   1");
  EXPECT_EQ(main().Label7.caption, "old");
  EXPECT_EQ(main().StringGrid1.row_count(), 2);
  EXPECT_EQ(host.cursor, host::Cursor::Default);
}

TEST_F(FormFailures, OkAfterAFailedReadNeverWritesAnotherCardsLinks) {
  constexpr int kCards = 3000;
  std::vector<store::QuizRecord> rs{store_test::header()};
  for (int i = 1; i <= kCards; ++i) rs.push_back(store_test::card(11, i + 1));
  rs.push_back(store_test::end_marker(kCards + 1));
  const std::string bytes = store_test::file_bytes(rs);
  write_file(dir.file("QA.QAF"), bytes);
  start(faults);
  click_class(0);
  ASSERT_EQ(main().listing.row_count, kCards);
  main().K3Click();
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    // The card could not be read on activation: the buffer still holds the end marker
    // the listing read last. OK reads the card again, and fails again, writing nothing.
    ASSERT_EQ(host.io_errors.size(), 1u);
    forms->Form2.memo1.set_text("typed");
    main().event([&] { forms->Form2.BitBtn1Click(); });
  });
  faults.fail(os::FileOp::Read, 1, 1005, true);
  click_grid(1500);
  EXPECT_EQ(host.modal_forms, std::vector<std::string>{"TForm2"});
  EXPECT_EQ(host.io_errors.size(), 2u);
  faults.clear();
  EXPECT_EQ(read_file(dir.file("QA.QAF")), bytes);
}

TEST_F(FormFailures, AMemoPageThatCannotBeSavedLeavesItsList) {
  start(faults);
  const std::string ctl = read_file(dir.file("QA.CTL"));
  main().K3Click();
  host.on_modal["TForm3"].push_back([&](host::ModalForm&) {
    ui::TForm3& dlg = forms->Form3;
    dlg.Memo1.lines = {"1.new"};
    faults.fail(os::FileOp::Rename, 1, os::kAccessDenied);
    main().event([&] { dlg.BitBtn1Click(); });
    EXPECT_FALSE(dlg.closed());  // the dialog stays open; the user closes it
  });
  main().event([&] { main().KS1Click(); });
  EXPECT_EQ(host.io_errors, std::vector<std::string>{sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました")});
  EXPECT_EQ(read_file(dir.file("QA.CTL")), ctl);
  EXPECT_EQ(program->defs.class_names[1], "1.");
  EXPECT_EQ(main().ListBox1.count(), 10);
}

}  // namespace

namespace {

TEST_F(FormFailures, ADataFileCutShortUnderTheProgramIsAnIoErrorAndTheProgramRunsOn) {
  // The cut of a cp of a smaller backup over the file, or of a truncate: the listing's
  // walk meets pages the file no longer has.
  constexpr int kCards = 30000;
  std::vector<store::QuizRecord> rs{store_test::header()};
  for (int i = 1; i <= kCards; ++i) rs.push_back(store_test::card(11, i + 1));
  rs.push_back(store_test::end_marker(kCards + 1));
  const std::string bytes = store_test::file_bytes(rs);
  write_file(dir.file("QA.QAF"), bytes);
  start();
  ASSERT_EQ(main().Label3.caption, " 30000");
  write_file(dir.file("QA.QAF"), bytes.substr(0, 1000 * store::kRecordSize));
  click_class(0);
  EXPECT_EQ(host.io_errors, std::vector<std::string>{os::standard_error_text(os::kReadPastEnd)});
  EXPECT_TRUE(messages().empty()) << "a message besides the I/O error";
  // The whole file back: the next click lists it.
  write_file(dir.file("QA.QAF"), bytes);
  host.io_errors.clear();
  click_class(0);
  EXPECT_TRUE(host.io_errors.empty());
  EXPECT_EQ(main().listing.row_count, 5000);
}

}  // namespace
