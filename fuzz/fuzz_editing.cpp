// Arbitrary data files through the editing steps: adding and inserting a card, adding,
// inserting and deleting classes, deleting a row range. A hostile file may be refused or
// reported as damaged, but nothing may crash, loop or grow without end, and adding never
// loses a card that was there.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <set>

#include "defs/definitions.h"
#include "edit/class_maintenance.h"
#include "edit/new_card.h"
#include "edit/range_delete.h"
#include "fuzz_input.h"
#include "support/scripted_host.h"
#include "memory_file_layer.h"
#include "search/fold.h"
#include "search/listing.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/io_result.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

std::multiset<std::string> cards_in(const std::string* bytes) {
  std::multiset<std::string> out;
  if (!bytes) return out;
  for (std::size_t n = 0; n + store::kRecordSize <= bytes->size(); n += store::kRecordSize) {
    const store::QuizRecord r = store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes->data()) + n);
    if (r.kind == store::kCard) out.insert(r.subject.str() + '|' + r.body.str());
  }
  return out;
}

bool includes(const std::multiset<std::string>& big, const std::multiset<std::string>& small) {
  return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  search::fill_fold_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int op = data[0] % 6;
  const int cls = 1 + (data[0] >> 3) % 12;
  const std::string bytes = fuzzing::data_file_from(data + 1, size - 1);
  fuzzing::MemoryFileLayer fs;
  fs.put("QA.QAF", bytes);
  fs.put("QA.CTL", "1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n10.\r\n11.\r\n12.\r\n");
  host::ScriptedHost host;  // OK to every question, give up at every retry
  store::DataFile file(fs, host);
  store::ChainIndex index;
  defs::Definitions defs;
  for (int k = 1; k <= 12; ++k) defs.class_names[static_cast<std::size_t>(k)] = std::to_string(k) + ".";
  defs.class_count = 12;
  const std::multiset<std::string> before = cards_in(&bytes);
  bool changed = false;
  try {
    file.quiz_open();
    if (store::file_read_all(file, index) != store::WalkResult::Loaded) return 0;
    search::SearchState state;
    edit::ListingState st;
    st.current_class = cls;
    const std::vector<search::ListedRow> rows = search::file_read_quiz(file, index, defs, state, {}, cls);
    st.row_count = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) st.row_records[i + 1] = rows[i].record;
    int selected = 0;
    switch (op) {
      case 0: changed = edit::append_step(file, index, st); break;
      case 1:
        if (st.row_count > 0) changed = edit::insert_step(file, index, st, 1 + data[size - 1] % st.row_count, cls - 1);
        break;
      case 2: changed = edit::add_class(file, index, defs) == edit::ClassChange::Done; break;
      case 3: changed = edit::insert_class(file, index, defs, cls - 1, selected) == edit::ClassChange::Done; break;
      case 4: edit::delete_classes(file, index, defs, cls, cls + data[size - 1] % 3); break;
      case 5:
        if (st.row_count >= 2) edit::delete_row_range(file, index, st, 2, st.row_count);
        break;
    }
    if (file.data_file_open) {
      store::file_read_all(file, index);
      store::check_data_file(file);
    }
  } catch (const os::IoError&) {
  }
  require(!fs.capacity_hit());
  // Adding cards and classes only adds: every card is still in the file.
  if (op <= 3 && changed) {
    const std::optional<std::string> after = fs.get("QA.QAF");
    require(includes(cards_in(after ? &*after : nullptr), before));
  }
  return 0;
}
