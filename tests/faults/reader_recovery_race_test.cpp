// Two readers that hold the folder shared and meet the journal of a writer that is gone
// (the writer killed between their first look and their hold): both must go on, the
// journal played back once. Holding the folder shared, neither can have it alone while
// the other holds it; the one that plays the journal back holds its shared hold again
// afterwards, for as long as its reading takes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "faults/fault_support.h"
#include "os/file_layer.h"
#include "os/folder_lock.h"
#include "os/io_result.h"
#include "store/journal_format.h"
#include "store/transaction.h"
#include "support/work_dir.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

class ReaderRecoveryRace : public testing_support::InWorkDir {};

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void put(char c) const { EXPECT_EQ(write(fd[1], &c, 1), 1); }
  char take() const {
    char c = 0;
    return read(fd[0], &c, 1) == 1 ? c : '\0';
  }
};

TEST_F(ReaderRecoveryRace, TwoReadersMeetingADeadWritersJournalBothGoOn) {
  const std::string old_bytes = faults_test::data_file_bytes(faults_test::sample_cards(2, 5));
  write_file("QA.QAF", old_bytes);
  os::FileLayer& fs = os::posix_file_layer();
  const std::string data = fs.current_dir() + "/QA.QAF";
  // A writer gone after its journal was on the disk and its first record half written.
  store::JournalHead head;
  head.present = true;
  ASSERT_EQ(fs.identity(data, head.id), 0);
  head.size = static_cast<std::int64_t>(old_bytes.size());
  const std::int64_t at = 2 * store::kRecordSize;
  write_file(store::journal_path(data),
             store::journal_segment(&head, {{at, old_bytes.substr(static_cast<std::size_t>(at), store::kRecordSize)}},
                                    {}, {}));
  std::string half = old_bytes;
  std::memset(half.data() + at + 20, 'X', 100);
  write_file("QA.QAF", half);
  ASSERT_EQ(fs.identity(data, head.id), 0);  // written in place: the same file

  Pipe held, go, told, done;
  pid_t readers[2];
  for (pid_t& pid : readers) {
    pid = fork();
    if (pid == 0) {
      char result = 'o';
      try {
        os::FolderHold shared(fs.current_dir(), os::Hold::Shared);
        held.put('h');
        go.take();
        store::recover(fs, data);
        told.put('o');
        // Reading on, still holding the folder, until both have told.
        done.take();
      } catch (const os::IoError&) {
        result = 'f';
        told.put(result);
      }
      _exit(result == 'o' ? 0 : 1);
    }
  }
  EXPECT_EQ(held.take(), 'h');
  EXPECT_EQ(held.take(), 'h');
  go.put('g');
  go.put('g');
  const char first = told.take(), second = told.take();
  done.put('d');
  done.put('d');
  for (const pid_t pid : readers) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  EXPECT_EQ(first, 'o');
  EXPECT_EQ(second, 'o') << "one reader was refused the folder";
  EXPECT_EQ(read_file("QA.QAF"), old_bytes);
  EXPECT_FALSE(testing_support::file_exists(store::journal_path(data)));
}

}  // namespace
