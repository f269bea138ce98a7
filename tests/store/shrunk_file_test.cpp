// Another program may cut the data file short while it is mapped (a truncate, a cp of a
// smaller backup over it). Reading the lost pages must not kill the program: they read
// as zeros, the fault is counted, and the reader ends on code 100, on the retry road for
// a record read and as an I/O error for a walk. Nothing is written into such a file, and
// no command leaves a half-made copy behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "csv/export.h"
#include "record_files.h"
#include "support/sanitized.h"
#include "store/compaction.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "os/mapping.h"

namespace {

using namespace store_test;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~OpenFile() { ::close(fd); }
  int fd;
};

class CaughtPagesTest : public testing_support::InWorkDir {};

TEST_F(CaughtPagesTest, LostPagesReadAsZerosAndCountOnEveryThread) {
  testing_support::write_file("big", std::string(8 * kMiB, '\xAB'));
  testing_support::write_file("other", std::string(kMiB, '\xCD'));
  OpenFile big("big"), other("other");
  std::shared_ptr<const os::Mapping> map, kept;
  ASSERT_EQ(os::map_file_pages(big.fd, 8 * kMiB, map), 0);
  ASSERT_EQ(os::map_file_pages(other.fd, 2 * kMiB, kept), 0);
  const volatile std::uint8_t* bytes = map->data();
  EXPECT_EQ(bytes[6 * kMiB], 0xAB);

  ASSERT_EQ(::ftruncate(big.fd, kMiB + 100), 0);
  EXPECT_EQ(bytes[6 * kMiB], 0);
  EXPECT_EQ(map->faults(), 1u);
  // Worker threads reading the lost part at once: each fault is caught where it happens.
  std::vector<std::thread> workers;
  std::atomic<int> nonzero{0};
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      for (std::int64_t at = 2 * kMiB + t * 4096; at < 8 * kMiB; at += 8 * 4096) nonzero += bytes[at] != 0;
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(nonzero.load(), 0);
  EXPECT_GE(map->faults(), 2u);
  EXPECT_EQ(bytes[100], 0xAB);  // a page the file still has
  EXPECT_EQ(kept->faults(), 0u);
  EXPECT_EQ(kept->data()[kMiB - 1], 0xCD);
}

// Reads a page of "plain" that is gone, with the handler in place for "watched".
void touch_a_lost_page_of_another_mapping() {
  OpenFile watched("watched");
  OpenFile plain("plain");
  std::shared_ptr<const os::Mapping> map;
  if (os::map_file_pages(watched.fd, kMiB, map) != 0) _exit(3);
  void* at = ::mmap(nullptr, kMiB, PROT_READ, MAP_SHARED, plain.fd, 0);
  if (at == MAP_FAILED || ::ftruncate(plain.fd, 0) != 0) _exit(4);
  const volatile char c = static_cast<const volatile char*>(at)[kMiB / 2];
  (void)c;
  _exit(0);
}

TEST_F(CaughtPagesTest, ASigbusOutsideTheWatchedPagesGoesWhereItWentBefore) {
  testing_support::write_file("watched", std::string(kMiB, 'w'));
  testing_support::write_file("plain", std::string(kMiB, 'p'));
#ifdef MOGURA_SANITIZED
  // The sanitizer's handler was there first: it reports the fault and ends the program,
  // by exit or abort as its options say.
  const auto ended_badly = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
  EXPECT_EXIT(touch_a_lost_page_of_another_mapping(), ended_badly, "BUS");
#else
  EXPECT_EXIT(touch_a_lost_page_of_another_mapping(), ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(raise(SIGBUS), ::testing::KilledBySignal(SIGBUS), "");
#endif
}

#ifndef MOGURA_SANITIZED  // the sanitizers need all the address space they reserve
// Opens a sparse 8 GB data file with only half a gigabyte of address space to spare.
void open_without_room_to_map() {
  if (::truncate("QA.QAF", 8 * 1024 * kMiB) != 0) _exit(3);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  rlimit room{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + 512 * kMiB), RLIM_INFINITY};
  if (pages == 0 || setrlimit(RLIMIT_AS, &room) != 0) _exit(4);
  host::ScriptedHost host;
  store::DataFile file(os::posix_file_layer(), host);
  try {
    file.open_file("QA.QAF", os::OpenMode::ReadWrite);
  } catch (const os::IoError& e) {
    _exit(e.code() == os::io_code_from_errno(ENOMEM) ? 0 : 5);
  }
  _exit(6);
}

TEST_F(CaughtPagesTest, NoAddressSpaceForTheMappingIsAnIoError) {
  testing_support::write_file("QA.QAF", "");
  EXPECT_EXIT(open_without_room_to_map(), ::testing::ExitedWithCode(0), "");
}
#endif

// A data file of 3000 cards of class 1, opened through the fault layer; `shrink` cuts the
// file to its first 1000 records as another program would.
class ShrunkFile : public StoreTest {
 protected:
  void SetUp() override {
    std::vector<store::QuizRecord> rs{header()};
    for (int i = 1; i <= kCards; ++i) rs.push_back(card(11, i + 1));
    rs.push_back(end_marker(kCards + 1));
    testing_support::write_file("QA.QAF", file_bytes(rs));
    testing_support::write_file("QA.CSV", "old\r\n");
    data.quiz_open();
    ASSERT_TRUE(data.data_file_open);
    ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  }
  static void shrink() { ASSERT_EQ(::truncate("QA.QAF", kKept * store::kRecordSize), 0); }
  static std::int64_t qaf_size() { return static_cast<std::int64_t>(testing_support::read_file("QA.QAF").size()); }

  static constexpr int kCards = 3000;
  static constexpr std::int64_t kKept = 1000;
  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile data{faults, host};
};

TEST_F(ShrunkFile, ARecordReadPastTheNewEndAsksToRetryWithCode100) {
  shrink();
  host.retries = {true};
  try {
    data.read_record(2500);
    FAIL() << "read past the end";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kReadPastEnd);
  }
  EXPECT_EQ(host.retry_texts, std::vector<std::string>(2, os::err_msg_text(os::kReadPastEnd)));
  // A record the file still has reads as it is, from a mapping made anew.
  data.read_record(kKept - 1);
  EXPECT_EQ(data.record_buffer.kind, store::kCard);
  EXPECT_EQ(data.record_buffer.next, kKept);
}

TEST_F(ShrunkFile, TheSizeCheckCatchesACutMadeRightAfterTheBytesWereRead) {
  // The third read's bytes come from the file; the cut comes before its check.
  faults.change_at(os::FileOp::Read, 3, shrink);
  host.retries = {true};
  data.read_record(kKept - 2);
  data.read_record(kKept - 1);
  EXPECT_THROW(data.read_record(kKept), os::IoError);
  EXPECT_EQ(host.retry_texts, std::vector<std::string>(2, os::err_msg_text(os::kReadPastEnd)));
  data.read_record(kKept - 1);
  EXPECT_EQ(data.record_buffer.next, kKept);
}

TEST_F(ShrunkFile, NothingIsWrittenIntoAFileThatChangedSize) {
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(grown ? "grown" : "shrunk");
    if (grown) {
      testing_support::write_file("QA.QAF", testing_support::read_file("QA.QAF") + std::string(340, 'x'));
    } else {
      shrink();
    }
    const std::string before = testing_support::read_file("QA.QAF");
    data.record_buffer = card(21, 6);
    host.retries = {};
    // The file at the name is no longer the one the program walked: told as replaced,
    // without a retry that could only write into it.
    try {
      data.write_record(5);
      ADD_FAILURE() << "written";
    } catch (const os::IoError& e) {
      EXPECT_EQ(e.code(), os::kFileReplaced);
    }
    EXPECT_EQ(host.take_messages().size(), 0u);
    EXPECT_TRUE(host.retry_texts.empty());
    EXPECT_EQ(testing_support::read_file("QA.QAF"), before);
    data.f_close();
    data.quiz_open();  // opened anew, the file is what it is now
  }
}

TEST_F(ShrunkFile, EveryWalkEndsInCode100AndLeavesNoCopyBehind) {
  struct Case {
    const char* name;
    bool reopens;  // opens the file itself: the cut comes right after that open
    std::function<void(store::DataFile&, store::ChainIndex&)> run;
  };
  const std::vector<Case> cases = {
      {"start-up's walk", false, [](store::DataFile& f, store::ChainIndex& i) { store::file_read_all(f, i); }},
      {"the check", false, [](store::DataFile& f, store::ChainIndex&) { store::check_data_file(f); }},
      {"export", true,
       [this](store::DataFile& f, store::ChainIndex&) {
         f.f_close();
         csv::export_file(f, dir.file("QA.QAF"), dir.file("QA.CSV"));
       }},
      {"compaction", true, [](store::DataFile& f, store::ChainIndex&) { store::del_record(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.reopens) {
      faults.change_at(os::FileOp::Map, 1, shrink);
    } else {
      shrink();
    }
    try {
      c.run(data, index);
      ADD_FAILURE() << "no I/O error";
    } catch (const os::IoError& e) {
      EXPECT_EQ(e.code(), os::kReadPastEnd);
    }
    EXPECT_TRUE(host.take_messages().empty()) << "a message before the I/O error";
    EXPECT_EQ(qaf_size(), kKept * store::kRecordSize);
    EXPECT_EQ(testing_support::read_file("QA.CSV"), "old\r\n");
    EXPECT_FALSE(testing_support::file_exists("QA.123"));
    EXPECT_FALSE(testing_support::file_exists("QA.CSV.tmp"));
    if (data.handle_open()) data.f_close();
    faults.clear();
  }
}

}  // namespace
