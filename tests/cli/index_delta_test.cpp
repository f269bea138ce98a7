// Edits placed from the search index and told to it through its delta: after every step
// of a seeded run of edits the data file is byte for byte the one the walk's edits write,
// and every search answers as the walk (--no-index) does.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "store/quiz_record.h"
#include "support/run_tool.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class DeltaTool : public testing_support::InWorkDir {
 protected:
  // Hundreds of edits by the tool, each flushed to the disk: in memory.
  DeltaTool() : InWorkDir(testing_support::Place::Memory) {}

  void SetUp() override {
    ASSERT_EQ(setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1), 0);
    ASSERT_EQ(mkdir("walked", 0755), 0);
  }

  // Cards of classes 1 to 4, `per` each, in class order, then the end marker; the same
  // file in the folder and in walked/, which only --no-index commands touch.
  void write_cards(int per) {
    const char* words[] = {"apple pie", "ｱｯﾌﾟﾙ", "アップル", "pear", "もぐら探検", "zebra"};
    std::string bytes;
    const auto put = [&](const store::QuizRecord& r) {
      const auto b = r.encoded();
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    };
    store::QuizRecord head;
    head.kind = store::kHeader;
    head.next = 1;
    head.blank_texts();
    put(head);
    const int n = 4 * per;
    for (int i = 1; i <= n + 1; ++i) {
      store::QuizRecord r;
      r.blank_texts();
      r.kind = i <= n ? store::kCard : store::kEndMarker;
      r.next = i + 1;
      r.code = i <= n ? static_cast<std::int16_t>(((i - 1) / per + 1) * 10 + 1) : 0;
      if (i <= n) r.subject.assign(text::sj(words[i % 6]) + " " + std::to_string(i));
      put(r);
    }
    write_file("QA.QAF", bytes);
    write_file("walked/QA.QAF", bytes);
  }

  // The index of QA.QAF, made in the foreground once the file has settled: 0 when it
  // was made, 1 when one serves the file already.
  int make_index() {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    return mogura("--make-index " + dir.file("QA.QAF")).code;
  }

  // The delta of QA.QAF as it is now, named by its device and inode as its index is.
  std::string delta_path() {
    struct stat st {};
    EXPECT_EQ(stat("QA.QAF", &st), 0);
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx.delta", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return dir.file("cache/mogura") + name;
  }
  std::string delta_bytes() { return std::filesystem::exists(delta_path()) ? read_file(delta_path()) : ""; }

  // The same command here and, without the index, in walked/: the same answer and the
  // same bytes written; then the searches answer as the walk's.
  void both(const std::string& command, const std::string& why) {
    const testing_support::ToolRun here = mogura(command);
    const testing_support::ToolRun walked = mogura("-C walked --no-index " + command);
    ASSERT_EQ(here.out, walked.out) << why << command;
    ASSERT_EQ(here.code, walked.code) << why << command;
    ASSERT_TRUE(read_file("QA.QAF") == read_file("walked/QA.QAF")) << why << command;
    for (const char* s : {"count", "list --k1 apple", "list --k1 added --aimai", "list --k1 zeb --k2 もぐら",
                          "list --k1 changed", "list --k1 ebr",
                          "list --class 2", "list --class 4", "list --class 5"}) {
      ASSERT_EQ(mogura(s).out, mogura(std::string(s) + " --no-index").out) << why << command << " then " << s;
    }
  }
};

TEST_F(DeltaTool, SeededEditsWithSearchesBetweenAnswerAsTheWalk) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    write_cards(30);
    ASSERT_EQ(make_index(), 0) << seed;
    std::mt19937 random(seed);
    const std::string why = "seed " + std::to_string(seed) + ": ";
    int through_delta = 0;
    for (int step = 0; step < 30; ++step) {
      const int cls = static_cast<int>(random() % 5) + 1;  // class 5 has no card yet
      const int kind = static_cast<int>(random() % 10);
      const std::string before = delta_bytes();
      std::string command;
      const std::string words = " --body \"added apple " + std::to_string(random() % 1000) + "\"";
      if (kind < 6) {
        command = "add --class " + std::to_string(cls) + " --subject added" + std::to_string(step) + words;
      } else if (kind < 8) {
        command = "modify " + std::to_string(random() % 3 + 1) + " --class " + std::to_string(cls) +
                  " --subject changed" + std::to_string(step) + (kind == 6 ? words : " --body zebra");
      } else if (kind == 8) {
        command = "insert 3 --class " + std::to_string(cls) + " --subject inserted";
      } else if (random() % 2) {
        command = "delete 3 --class " + std::to_string(cls);
      } else {
        command = "modify 2 --class " + std::to_string(cls) + " --set-class " + std::to_string(random() % 4 + 1);
      }
      both(command, why);
      // Each add, insert or change in place told to the index writes the delta anew, with the
      // file's new stamp. Any other edit leaves the index behind: it is made anew, as the
      // maker behind a later command would.
      if (kind < 9 && delta_bytes() != before) {
        ++through_delta;
      } else {
        make_index();
      }
    }
    EXPECT_GT(through_delta, 10) << why << "edits told to the index";
  }
}

TEST_F(DeltaTool, ADamagedOrMissingDeltaCostsOnlyTheWalk) {
  write_cards(20);
  ASSERT_EQ(make_index(), 0);
  both("add --class 2 --subject first", "");
  both("add --class 4 --subject second", "");
  const std::string path = delta_path();
  ASSERT_TRUE(std::filesystem::exists(path));
  std::string bytes = read_file(path);
  for (const std::size_t at : {std::size_t{9}, bytes.size() / 2, bytes.size() - 3}) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
    write_file(path, damaged);
    both("list --k1 first", "byte " + std::to_string(at) + ": ");
  }
  write_file(path, bytes.substr(0, bytes.size() - 8));
  both("add --class 1 --subject cut", "cut: ");
  std::filesystem::remove(path);
  both("add --class 2 --subject gone", "missing: ");
}

TEST_F(DeltaTool, ADeltaIsNotBelievedOnceTheFileChangedBehindIt) {
  write_cards(20);
  ASSERT_EQ(make_index(), 0);
  both("add --class 3 --subject x", "");
  struct stat before {};
  ASSERT_EQ(stat("QA.QAF", &before), 0);
  // Record 5's subject becomes "zebra" with the size and the modification time as they were.
  std::string bytes = read_file("QA.QAF");
  bytes.replace(5 * store::kRecordSize + 33, 6, "\x05zebra");
  write_file("QA.QAF", bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "QA.QAF", times, 0), 0);
  const testing_support::ToolRun now = mogura("list --k1 zebra");
  EXPECT_EQ(now.out, mogura("list --k1 zebra --no-index").out);
  EXPECT_NE(now.out.find("\tzebra\t5\n"), std::string::npos) << now.out;
}

}  // namespace
