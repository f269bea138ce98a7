// A real full disk: a small tmpfs mounted by the test (it needs root and skips without),
// the desktop program's forms working in it, the rest of the space taken by another file.
// A command that writes record by record stops at the full disk before it has changed
// anything, and once there is room again the program goes on with the same file.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/program.h"
#include "faults/fault_support.h"
#include "support/form_clicks.h"
#include "support/scripted_host.h"
#include "os/io_result.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "ui/forms.h"

namespace {

using testing_support::file_exists;
using testing_support::read_file;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mogura-full-XXXXXX";
    if (!mkdtemp(tmpl)) GTEST_SKIP() << "no temporary folder";
    mount_point_ = tmpl;
    if (mount("tmpfs", tmpl, "tmpfs", 0, "size=64k") != 0) {
      rmdir(tmpl);
      mount_point_.clear();
      GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
    }
    char cwd[4096];
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ASSERT_EQ(chdir(tmpl), 0);
    start();
    main().event([&] { main().KO1Click(); });  // a new file: ten classes
    host.take_messages();
  }
  void TearDown() override {
    forms.reset();
    program.reset();
    if (mount_point_.empty()) return;
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot leave the tmpfs";
    umount(mount_point_.c_str());
    rmdir(mount_point_.c_str());
  }
  void start() {
    forms.reset();
    program = std::make_unique<app::Program>(os::posix_file_layer(), host);
    forms = std::make_unique<ui::Forms>(*program);
    main().event([&] { main().FormCreate(1024); });
  }
  ui::TForm1& main() { return forms->Form1; }
  // Takes every free byte of the file system.
  void fill_up() {
    std::FILE* f = std::fopen("filler", "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  void click_class(int row) { testing_support::click_class(main(), row); }
  void add_a_class() {
    main().K1Click();
    click_class(0);
  }
  void add_a_card_to_class_1() {
    main().showclick();
    click_class(0);
    main().K1Click();
    // The card is written at the dialog's OK.
    host.on_modal["TForm2"].push_back([this](host::ModalForm&) {
      main().event([this] { forms->Form2.BitBtn1Click(); });
    });
    main().StringGrid1.row = main().listing.row_count;
    main().event([&] { main().StringGrid1Click(); });
  }

  host::ScriptedHost host;  // OK to every question, give up at every retry
  std::unique_ptr<app::Program> program;
  std::unique_ptr<ui::Forms> forms;

 private:
  std::string mount_point_;
  std::string old_cwd_;
};

TEST_F(FullDisk, RecordByRecordCommandsStopBeforeWritingAndGoOnOnceThereIsRoom) {
  const std::string before = read_file("QA.QAF");
  const std::string classes = read_file("QA.CTL");
  fill_up();
  for (const bool card : {false, true}) {
    host.retry_texts.clear();
    card ? add_a_card_to_class_1() : add_a_class();
    ASSERT_FALSE(host.retry_texts.empty());
    EXPECT_EQ(host.retry_texts[0], os::err_msg_text(os::kDiskFull));
    EXPECT_EQ(read_file("QA.QAF"), before);
    EXPECT_EQ(read_file("QA.CTL"), classes);
  }
  host.take_messages();

  ASSERT_EQ(std::remove("filler"), 0);
  add_a_class();
  EXPECT_EQ(host.take_messages().back().text, text::sj("クラスが追加されました"));
  add_a_card_to_class_1();
  EXPECT_EQ(main().Label3.caption, "    12");
  host.chosen_files.push_back("QA.QAF");
  main().event([&] { main().E1Click(); });
  const std::string csv = read_file("QA.CSV");
  int lines = 0;
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 12);

  main().event([&] { main().FormClose(); });
  forms.reset();
  program.reset();  // the folder is let go for the command-line tool
  const faults_test::Run check = faults_test::mogura("check");
  EXPECT_EQ(check.code, 0) << check.err;
  EXPECT_NE(check.out.find(":    14\n"), std::string::npos) << check.out;  // every record on the chain
  EXPECT_NE(check.out.find("不明なデータ件数:     0"), std::string::npos) << check.out;
}

}  // namespace
