// Faults found by the fault sweep and the fuzz targets, each with the case that showed it.
#include <gtest/gtest.h>

#include <functional>

#include "defs/definition_files.h"
#include "edit/new_card.h"
#include "store/chain_index.h"
#include "faults/fault_support.h"
#include "support/chain_stops.h"
#include "support/scripted_host.h"
#include "store/data_file.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "support/work_dir.h"

namespace {

using os::FileOp;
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

class Mends : public testing_support::InWorkDir {
 protected:
  host::ScriptedHost host;
  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile file{faults, host};
};

// The existence test takes a file it cannot open for a missing one, and the loaders
// then wrote the defaults over it: a passing fault cost the user the class list.
TEST_F(Mends, APassingFaultNeverReplacesADefinitionFileWithTheDefaults) {
  for (os::FileOp op : {os::FileOp::Open, os::FileOp::Lock}) {
    write_file("QA.CTL", "1.Kept\r\n2.Too\r\n");
    faults.clear();
    faults.fail(op, 1, 1005);
    defs::Definitions d;
    defs::load_class_list(file, d);
    EXPECT_EQ(read_file("QA.CTL"), "1.Kept\r\n2.Too\r\n");
    EXPECT_EQ(d.class_names[1], "1.Kept");
    EXPECT_EQ(d.class_names[2], "2.Too");
  }
  // A fault that stays is reported with its own code, and the file is kept.
  defs::Definitions d;
  faults.clear();
  write_file("QA_fld1.CTL", "label\r\n");
  faults.fail(os::FileOp::Open, 1, 1005, /*persistent=*/true);
  EXPECT_EQ(code_of([&] { defs::fld_file_open(file, d); }), 1005);
  faults.clear();
  EXPECT_EQ(read_file("QA_fld1.CTL"), "label\r\n");
}

// An existence probe holds a lock while it is open; one whose close failed kept the
// file locked against the program itself, and the next command was refused access.
TEST_F(Mends, AProbeWhoseCloseFailedOnceLeavesTheFileFree) {
  write_file("QA.QAF", faults_test::data_file_bytes(faults_test::sample_cards(1, 1)));
  faults.fail(os::FileOp::Close, 1, 1005);
  EXPECT_FALSE(file.exist("QA.QAF"));  // a failed close answers false, as before
  host::ScriptedHost h;
  store::DataFile other(os::posix_file_layer(), h);
  other.quiz_open();
  EXPECT_TRUE(other.data_file_open);
}

// A whole-file rewrite holds the old file until the new one has its name: no other
// program opens the old data file during an import and writes where nobody looks again.
TEST_F(Mends, TheOldFileIsHeldUntilItIsReplaced) {
  write_file("QA.QAF", faults_test::data_file_bytes(faults_test::sample_cards(1, 1)));
  const std::string path = os::full_path(os::posix_file_layer(), "QA.QAF");
  host::ScriptedHost h;
  store::DataFile other(os::posix_file_layer(), h);
  {
    os::ReplacingFile out(os::posix_file_layer(), path);
    EXPECT_FALSE(other.exist("QA.QAF"));
    out.append(faults_test::data_file_bytes(faults_test::sample_cards(2, 1)));
    out.commit();
    EXPECT_TRUE(other.exist("QA.QAF"));
  }
  {
    // Given up without commit, the old file is free again.
    os::ReplacingFile out(os::posix_file_layer(), path);
    EXPECT_FALSE(other.exist("QA.QAF"));
  }
  EXPECT_TRUE(other.exist("QA.QAF"));
  EXPECT_EQ(read_file("QA.QAF").size(), 4u * store::kRecordSize);
}

// Found by the editing fuzz target: the steps that write a new card where the end marker
// stands checked only the file's size. A card the walk does not count (its class above
// 100) at that place, with no end marker after it, was overwritten by the blank card.
TEST_F(Mends, ANewCardNeverGoesOverACardStandingWhereTheEndMarkerShould) {
  std::vector<store::QuizRecord> cards = faults_test::sample_cards(4, 1);
  cards.push_back(faults_test::card(101, "beyond the classes", "kept"));
  std::string bytes = faults_test::data_file_bytes(cards);
  bytes.resize(bytes.size() - store::kRecordSize);  // no end marker
  write_file("QA.QAF", bytes);
  store::DataFile plain(os::posix_file_layer(), host);
  plain.quiz_open();
  store::ChainIndex index;
  ASSERT_EQ(store::file_read_all(plain, index), store::WalkResult::Loaded);
  ASSERT_EQ(index.record_count, 4);  // the card of class 101 is not counted
  edit::ListingState st;
  st.current_class = 2;
  st.row_count = 1;
  st.row_records[1] = 2;
  host.take_messages();
  const auto inserted = testing_support::stop_of([&] { edit::insert_step(plain, index, st, 1, 1); });
  const auto appended = testing_support::stop_of([&] { edit::append_step(plain, index, st); });
  ASSERT_TRUE(inserted && appended);
  EXPECT_EQ(inserted->record(), 5);
  EXPECT_EQ(appended->kind(), store::StopKind::Damage);
  EXPECT_EQ(read_file("QA.QAF"), bytes);
}

}  // namespace
