// Backups the desktop program makes: before a row range or a class is deleted, and at the
// end of a session that changed the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "backup/backup_place.h"
#include "backup/backup_set.h"
#include "backup/restore.h"
#include "edit/class_maintenance.h"
#include "support/forms_fixture.h"
#include "support/work_dir.h"
#include "ui/backups_form.h"

namespace {

using testing_support::read_file;

class DesktopBackups : public testing_support::FormsTest {
 protected:
  void start_with_cards(int n) {
    keep_backups = true;
    start();
    main().event([&] { main().KO1Click(); });
    main().showclick();
    click_class(0);
    main().K1Click();
    for (int i = 0; i < n; ++i) {
      ok_next_entry();
      click_grid(main().listing.row_count);
    }
    main().showclick();
    click_class(0);
    host.take_messages();
    // Every edit keeps a backup: the cards made here are the starting state, not steps.
    std::filesystem::remove_all(*backup::backups_root());
  }
  std::vector<backup::Backup> listed() {
    const auto root = backup::backups_root();
    return backup::list_backups(program->fs, *backup::backup_folder_of(program->fs, *root, dir.path()));
  }
  // QA.QAF and QA.CTL as they are now.
  std::vector<std::string> files() { return {read_file("QA.QAF"), read_file("QA.CTL")}; }
  // Rows 2 and 3 of the grid deleted, as the user deletes them.
  void delete_rows_two_and_three() {
    main().Delete1Click();
    click_grid(2);
    click_grid(3);
    main().event([&] { main().KX1Click(); });
  }
  std::vector<std::string> files_of(const backup::Backup& b) {
    return {read_file(b.path + "/QA.QAF"), read_file(b.path + "/QA.CTL")};
  }
};

TEST_F(DesktopBackups, DeletingARowRangeKeepsTheCardsBeforeTheMarks) {
  start_with_cards(3);
  // "new" came first: the File-New over the folder's first file kept nothing, as there was none.
  ASSERT_TRUE(listed().empty());
  const std::vector<std::string> before = files();
  delete_rows_two_and_three();
  ASSERT_EQ(main().Label3.caption, "    11");
  const std::vector<backup::Backup> all = listed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].reason, "delete");
  EXPECT_EQ(all[0].cards, 13);
  EXPECT_EQ(files_of(all[0]), before);
  EXPECT_TRUE(backup_warnings.empty());
  // Restored, the cards are back as they were; what the deletion left is kept in turn.
  program->file.f_close();
  backup::restore_backup(program->fs, all, 0, all[0].sequence, program->data_path(), program->file.keep_hook);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(listed().size(), 2u);
}

TEST_F(DesktopBackups, DeletingAClassKeepsTheFolderBeforeIt) {
  start_with_cards(2);
  const std::vector<std::string> before = files();
  ASSERT_EQ(edit::delete_classes(program->file, program->index, program->defs, 1, 1), edit::ClassChange::Done);
  const std::vector<backup::Backup> all = listed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].reason, "class-delete");
  EXPECT_EQ(files_of(all[0]), before);
  EXPECT_NE(files(), before);
}

TEST_F(DesktopBackups, ASessionThatChangedTheFolderIsKeptAtItsEnd) {
  start_with_cards(1);
  const std::vector<std::string> first = files();
  // The first session made the file and a card.
  restart();
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].reason, "session");
  EXPECT_EQ(files_of(listed()[0]), first);
  // A session that changed nothing (the column widths it saves do not count) keeps nothing.
  restart();
  EXPECT_EQ(listed().size(), 1u);
  // A card added: the end keeps the folder as the session left it.
  main().showclick();
  click_class(0);
  main().K1Click();
  ok_next_entry();
  click_grid(main().listing.row_count);
  const std::vector<std::string> edited = files();
  ASSERT_NE(edited, first);
  main().event([&] { main().FormClose(); });
  // The add kept what it overwrote; the session's end keeps the folder as it left it.
  ASSERT_EQ(listed().size(), 3u);
  EXPECT_EQ(listed()[1].reason, "add");
  EXPECT_EQ(listed()[0].reason, "session");
  EXPECT_EQ(files_of(listed()[0]), edited);
}

// The window's File menu: the backups listed, one restored after a confirmation, the
// grid and the class list read again; a cancel or a refusal leaves the folder alone.
TEST_F(DesktopBackups, TheWindowRestoresTheBackupChosen) {
  start_with_cards(3);
  std::string classes = "Alpha\r\n";
  for (int n = 2; n <= 10; ++n) classes += std::to_string(n) + ".\r\n";
  testing_support::write_file("QA.CTL", classes);
  main().event([&] { main().qo_file_open(); });
  const std::vector<std::string> before = files();
  delete_rows_two_and_three();
  ASSERT_EQ(main().Label3.caption, "    11");
  classes.replace(0, 5, "Gamma");
  testing_support::write_file("QA.CTL", classes);
  main().event([&] { main().qo_file_open(); });
  const std::vector<std::string> after = files();
  host.take_messages();

  // Asked, then cancelled: nothing changes.
  std::vector<std::string> rows;
  host.on_modal["BackupsForm"].push_back([&](host::ModalForm& f) {
    auto& form = static_cast<ui::BackupsForm&>(f);
    rows = form.ListBox1.items();
    host.answers.push_back(host::Answer::Cancel);
    form.BitBtn1Click();
    EXPECT_FALSE(form.closed());
    form.BitBtn2Click();
  });
  main().event([&] { main().Restore1Click(); });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find(testing_support::sj("13枚  次: カードの削除")), std::string::npos) << rows[0];
  ASSERT_EQ(host.take_messages().size(), 1u);
  EXPECT_EQ(files(), after);
  EXPECT_EQ(main().Label3.caption, "    11");

  host.on_modal["BackupsForm"].push_back([&](host::ModalForm& f) {
    auto& form = static_cast<ui::BackupsForm&>(f);
    form.ListBox1.item_index = 0;
    host.answers.push_back(host::Answer::Ok);
    form.BitBtn1Click();
    EXPECT_TRUE(form.closed());
  });
  main().event([&] { main().Restore1Click(); });
  EXPECT_EQ(files(), before);
  EXPECT_EQ(main().Label3.caption, "    13");
  EXPECT_TRUE(program->file.data_file_open);
  ASSERT_GE(main().ListBox1.count(), 2);
  EXPECT_NE(main().ListBox1.items()[0].find("Alpha"), std::string::npos) << main().ListBox1.items()[0];
  EXPECT_EQ(main().StringGrid1.row_count(), 2);  // the grid names no record of the old file
  EXPECT_EQ(listed().size(), 2u);
  EXPECT_EQ(listed()[0].reason, "restore");
}

TEST_F(DesktopBackups, ARefusedRestoreIsToldAndTheWindowGoesOnWithTheFolderAsItWas) {
  start_with_cards(2);
  ASSERT_EQ(edit::delete_classes(program->file, program->index, program->defs, 1, 1), edit::ClassChange::Done);
  main().event([&] { main().file_read_all(); });
  const std::vector<std::string> now = files();
  const std::string count = main().Label3.caption;
  testing_support::write_file(listed()[0].path + "/QA.QAF", "cut");
  host.take_messages();
  host.on_modal["BackupsForm"].push_back([&](host::ModalForm& f) {
    auto& form = static_cast<ui::BackupsForm&>(f);
    host.answers.push_back(host::Answer::Ok);
    form.BitBtn1Click();
    EXPECT_FALSE(form.restored);
    form.BitBtn2Click();
  });
  main().event([&] { main().Restore1Click(); });
  const std::vector<host::ScriptedHost::Message> told = host.take_messages();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].text.find(testing_support::sj("作られたときと違うため")), std::string::npos);
  EXPECT_EQ(files(), now);
  EXPECT_TRUE(program->file.data_file_open);
  EXPECT_EQ(main().Label3.caption, count);
}

}  // namespace
