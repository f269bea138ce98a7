// The entry dialog through the forms: Cancel, Escape and the close box write nothing, OK
// writes the new card and its links at once, and a field holding only the layout's
// blanks shows as empty while OK keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/quiz_record.h"
#include "support/forms_fixture.h"
#include "ui/chain_audit.h"
#include "ui/tform2.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class EntryDialog : public FormsTest {
 protected:
  // A new data file, class 3 listed with a second card behind its start card.
  void SetUp() override {
    start();
    main().event([&] { main().KO1Click(); });
    list_class_3();
    main().K1Click();
    host.on_modal["TForm2"].push_back([this](host::ModalForm&) {
      forms->Form2.memo1.set_text("second");
      main().event([this] { forms->Form2.BitBtn1Click(); });
    });
    click_grid(main().listing.row_count);
    list_class_3();
    host.take_messages();
  }
  void list_class_3() {
    main().showclick();
    click_class(2);
  }
  // Every file of the folder, by name.
  std::vector<std::pair<std::string, std::string>> folder() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      out.emplace_back(e.path().filename().string(), read_file(e.path().string()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  store::QuizRecord record(std::int32_t n) const {
    return ui_test::audit(read_file(dir.file("QA.QAF"))).records[static_cast<std::size_t>(n)];
  }
  ui::TForm2& dlg() { return forms->Form2; }
};

TEST_F(EntryDialog, CancelEscapeAndTheCloseBoxLeaveTheFolderAsItWas) {
  // Escape ends the dialog as the close box does: through no handler of the form.
  const std::function<void(ui::TForm2&)> cancel_button = [this](ui::TForm2& d) {
    main().event([&] { d.BitBtn3Click(); });
  };
  const std::function<void(ui::TForm2&)> close_box = [](ui::TForm2&) {};
  struct Case {
    const char* name;
    void (ui::TForm1::*mode)();
    int row;
    bool copy;
    std::function<void(ui::TForm2&)> end;
  };
  const Case cases[] = {
      {"Add, close box", &ui::TForm1::K1Click, 2, false, close_box},
      {"Add, Copy then Cancel", &ui::TForm1::K1Click, 2, true, cancel_button},
      {"Insert, close box", &ui::TForm1::K2Click, 2, false, close_box},
      {"Insert, Copy then Cancel", &ui::TForm1::K2Click, 2, true, cancel_button},
      {"Modify, Cancel", &ui::TForm1::K3Click, 2, false, cancel_button},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = folder();
    const std::string count = main().Label3.caption;
    (main().*c.mode)();
    host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
      if (c.copy) main().event([&] { dlg().Button3Click(); });
      dlg().Edit3.text = "typed";
      dlg().memo1.set_text("typed");
      c.end(dlg());
    });
    click_grid(c.row);
    EXPECT_FALSE(dlg().wrote());
    EXPECT_EQ(folder(), before);  // no blank card, no journal, the same size
    EXPECT_EQ(main().Label3.caption, count);
    EXPECT_EQ(main().listing.row_count, 2);
    EXPECT_TRUE(messages().empty());
    list_class_3();
  }
}

TEST_F(EntryDialog, OkAfterACancelWritesTheCardAndItsLinksInOneChange) {
  main().K2Click();
  click_grid(2);  // closed with the close box: nothing written
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    main().event([&] { dlg().Button3Click(); });  // the card above: class 3's start card
    EXPECT_EQ(dlg().memo1.text(), sj("ｽﾀｰﾄ"));
    dlg().memo1.set_text("between");
    main().event([&] { dlg().BitBtn1Click(); });
  });
  click_grid(2);
  EXPECT_TRUE(dlg().wrote());
  EXPECT_FALSE(std::filesystem::exists(dir.file("QA.QAF.journal")));
  list_class_3();
  ASSERT_EQ(main().listing.row_count, 3);
  EXPECT_EQ(record(main().listing.row_records[2]).subject.str(), "between");
  EXPECT_EQ(record(main().listing.row_records[3]).subject.str(), "second");
  const ui_test::ChainAudit chain = ui_test::audit(read_file(dir.file("QA.QAF")));
  EXPECT_TRUE(chain.ends_at_end_marker);
  EXPECT_EQ(chain.cards().size(), 12u);
  EXPECT_TRUE(chain.unreached_cards().empty());
}

TEST_F(EntryDialog, CopyInAddOnTheChainsLastClassReadsItsLastCard) {
  // Class 10 ends the chain: its end counts the end marker, the card before it is copied.
  main().showclick();
  click_class(9);
  main().K1Click();
  const std::string before = read_file(dir.file("QA.QAF"));
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    main().event([&] { dlg().Button3Click(); });
    EXPECT_EQ(dlg().memo1.text(), sj("ｽﾀｰﾄ"));
    EXPECT_EQ(dlg().ComboBox1.text, "10.");
  });
  click_grid(1);
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
  EXPECT_TRUE(messages().empty());
}

TEST_F(EntryDialog, BlankFieldsShowEmptyAndOkKeepsTheirBytes) {
  // Class 3's start card: a blank note, title key and body; the subject "ｽﾀｰﾄ".
  const std::string before = read_file(dir.file("QA.QAF"));
  main().K3Click();
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    EXPECT_EQ(dlg().Edit3.text, "");
    EXPECT_EQ(dlg().Edit4.text, "");
    EXPECT_EQ(dlg().memo1.text(), sj("ｽﾀｰﾄ"));
    EXPECT_EQ(dlg().memo2.text(), "");
    main().event([&] { dlg().BitBtn1Click(); });
  });
  click_grid(1);
  ASSERT_TRUE(dlg().wrote());
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before) << "untouched fields keep their blanks";

  // What is typed is written as OK writes it: up to the field's limit, no blanks after it.
  const std::int32_t start_card = main().listing.row_records[1];
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    dlg().Edit3.text = "abcdefghij";
    dlg().memo2.set_text("ab");
    main().event([&] { dlg().BitBtn1Click(); });
  });
  click_grid(1);
  store::QuizRecord r = record(start_card);
  EXPECT_EQ(r.note.length, 10);
  EXPECT_EQ(r.note.str(), "abcdefghij");
  EXPECT_EQ(r.body.str(), "ab");
  EXPECT_EQ(r.title_key.str(), std::string(6, ' '));

  // A field padded after its text shows the text alone and, untouched, keeps the padding.
  r = record(start_card);
  r.note.assign("ab        ");
  std::string bytes = read_file(dir.file("QA.QAF"));
  const store::QuizRecord::Bytes b = r.encoded();
  bytes.replace(static_cast<std::size_t>(start_card) * store::kRecordSize, store::kRecordSize,
                reinterpret_cast<const char*>(b.data()), b.size());
  testing_support::write_file(dir.file("QA.QAF"), bytes);
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    EXPECT_EQ(dlg().Edit3.text, "ab");
    main().event([&] { dlg().BitBtn1Click(); });
  });
  click_grid(1);
  EXPECT_EQ(record(start_card).note.str(), "ab        ");
}

}  // namespace
