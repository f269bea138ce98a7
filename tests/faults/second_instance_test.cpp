// A second program on the same folder: while one holds QA.QAF open, the other finds it
// missing and cannot create, import over, compact or otherwise write it. The holder
// itself goes on reopening, compacting and exporting.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "csv/export.h"
#include "csv/import.h"
#include "faults/fault_support.h"
#include "support/scripted_host.h"
#include "store/compaction.h"
#include "store/data_file.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "support/forms_fixture.h"
#include "ui/forms.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using faults_test::data_file_bytes;
using faults_test::mogura;
using faults_test::sample_cards;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

int code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const os::IoError& e) {
    return e.code();
  }
  return 0;
}

// Two programs in one process: each DataFile opens the file on its own, and a lock is
// held by an open, so the two shut each other out as two processes do.
class SecondInstance : public testing_support::InWorkDir {
 protected:
  void SetUp() override {
    write_file("QA.QAF", data_file_bytes(sample_cards(3, 2)));
    write_file("in.csv", text::sj("2, 1,1,n,t,インポート,本文\r\n"));
    before = read_file("QA.QAF");
    first.quiz_open();
    ASSERT_TRUE(first.data_file_open);
  }
  std::string path() { return os::full_path(os::posix_file_layer(), "QA.QAF"); }

  host::ScriptedHost host1, host2;
  store::DataFile first{os::posix_file_layer(), host1};
  store::DataFile second{os::posix_file_layer(), host2};
  std::string before;
};

TEST_F(SecondInstance, OpensTheFileTooButCannotReplaceIt) {
  EXPECT_TRUE(first.exist("QA.QAF"));  // its own file
  EXPECT_TRUE(second.exist("QA.QAF"));
  second.quiz_open();
  EXPECT_TRUE(second.data_file_open);
  second.f_close();
  // Creating anew is refused before the file is truncated.
  EXPECT_EQ(code_of([&] { second.open_file(path(), os::OpenMode::Create); }), os::kAccessDenied);
  EXPECT_EQ(code_of([&] { store::write_new_data_file(second, path()); }), os::kAccessDenied);
  EXPECT_EQ(code_of([&] { csv::import_file(os::posix_file_layer(), "in.csv", path()); }), os::kAccessDenied);
  EXPECT_EQ(code_of([&] { os::write_whole_file(os::posix_file_layer(), path(), "x"); }),
            os::kAccessDenied);
  EXPECT_EQ(read_file("QA.QAF"), before);
  EXPECT_TRUE(testing_support::temporaries().empty());
  // The holder's file is as it was, and still its to use.
  first.read_record(1);
  EXPECT_EQ(first.record_buffer.subject.str(), "subject c1n1");

  // Once the holder has closed it, the file may be replaced by the other.
  first.f_close();
  EXPECT_EQ(code_of([&] { store::write_new_data_file(second, path()); }), 0);
}

TEST_F(SecondInstance, TheHolderReopensCompactsAndExports) {
  first.quiz_open();  // opened again over itself
  EXPECT_TRUE(first.data_file_open);

  // Compaction: its copy renamed over QA.QAF, and the new file is held when reopened.
  first.read_record(2);
  first.record_buffer.kind = store::kDeleted;
  first.write_record(2);
  ASSERT_EQ(store::del_record(first).result, store::CompactResult::Done);
  EXPECT_TRUE(first.data_file_open);
  EXPECT_EQ(read_file("QA.QAF").size(), before.size() - store::kRecordSize);
  EXPECT_TRUE(first.exist("QA.QAF"));
  EXPECT_EQ(code_of([&] { os::write_whole_file(os::posix_file_layer(), path(), "x"); }), os::kAccessDenied);

  // Export closes the data file, walks it into QA.CSV and holds it again.
  first.f_close();
  csv::export_file(first, path(), os::full_path(os::posix_file_layer(), "QA.CSV"));
  EXPECT_TRUE(first.data_file_open);
  EXPECT_NE(read_file("QA.CSV").find("subject c3n2"), std::string::npos);
}

// A second process: a child that opens QA.QAF as the data file, holds it until told to
// go, and the real command-line tool run meanwhile.
class HeldByAnotherProcess : public testing_support::InWorkDir {
 protected:
  void hold() {
    int ready[2], go[2];
    // Close-on-exec, so that the tools run meanwhile hold no end of them.
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child keeps only its ends: it leaves when the parent closes the other.
      close(ready[0]);
      close(go[1]);
      host::ScriptedHost h;
      store::DataFile held(os::posix_file_layer(), h);
      held.quiz_open();
      const char c = held.data_file_open ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(2);
      char x;
      if (read(go[0], &x, 1) < 0) _exit(2);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
    release_fd = go[1];
  }
  void release() {
    if (child <= 0) return;
    close(release_fd);
    int status = 0;
    waitpid(child, &status, 0);
    child = -1;
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  pid_t child = -1;
  int release_fd = -1;
};

TEST_F(HeldByAnotherProcess, TheToolLeavesTheFileAlone) {
  ASSERT_EQ(mogura("new").code, 0);
  ASSERT_EQ(mogura("export").code, 0);
  const std::string before = read_file("QA.QAF");
  const std::string ctl = read_file("QA.CTL");
  hold();

  // Readers read the file the other program has open.
  for (const char* command : {"count", "list --class 1", "check", "classes"}) {
    const faults_test::Run run = mogura(command);
    EXPECT_EQ(run.code, 0) << command;
    EXPECT_EQ(run.err, "") << command;
  }
  // A file another program has open is not replaced under it.
  const faults_test::Run made = mogura("new --yes");
  EXPECT_EQ(made.code, 2);
  EXPECT_EQ(made.err, "ﾌｧｲﾙへのｱｸｾｽが拒否されました\n");
  EXPECT_EQ(mogura("import QA.CSV --yes").code, 2);
  EXPECT_EQ(read_file("QA.QAF"), before);
  EXPECT_EQ(read_file("QA.CTL"), ctl);
  EXPECT_TRUE(testing_support::temporaries().empty());

  release();
  EXPECT_EQ(mogura("count").out, "10\n");
  EXPECT_EQ(mogura("import QA.CSV --yes").code, 0);
  EXPECT_EQ(mogura("compact").code, 0);
}

TEST_F(HeldByAnotherProcess, TheWindowOpensTheFileTooAndDoesNotReplaceIt) {
  ASSERT_EQ(mogura("new").code, 0);
  const std::string before = read_file("QA.QAF");
  hold();
  host::ScriptedHost host;
  app::Program program(os::posix_file_layer(), host);
  ui::Forms forms(program);
  forms.Form1.event([&] { forms.Form1.FormCreate(1024); });
  EXPECT_TRUE(program.file.data_file_open);
  EXPECT_TRUE(host.io_errors.empty());
  host.answers.push_back(host::Answer::Ok);
  forms.Form1.event([&] { forms.Form1.KO1Click(); });
  ASSERT_EQ(host.io_errors.size(), 1u);
  EXPECT_EQ(host.io_errors[0], text::sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました"));
  EXPECT_EQ(read_file("QA.QAF"), before);
  release();
}

}  // namespace
