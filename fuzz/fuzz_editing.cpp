// Arbitrary data files through the editing steps: adding and inserting a card, adding,
// inserting and deleting classes, deleting a row range. A hostile file may be refused or
// reported as damaged, but nothing may crash, loop or grow without end, and no step loses
// a card it does not mean to delete: every card the chain reached before it is reached
// after it, with its bytes (its links aside, its class renumbered as the step renumbers).
// Records no chain reaches are not cards of the file: a new record may be written over
// one of them behind the end marker, and compaction drops them.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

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

struct ReachedCard {
  std::int32_t record;
  std::string bytes;  // the 340 bytes as they lie in the file
};

std::int16_t code_of(const std::string& bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[24]) | static_cast<std::uint8_t>(bytes[25]) << 8);
}

std::int32_t next_of(const std::string& bytes) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[8 + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

// The cards along the chain of a data file, read from its bytes alone: from the header's
// next to the end marker or the physically last record, as the program's walks go; a
// link outside the file or to a record already passed ends it.
std::vector<ReachedCard> reached_cards(const std::string* file) {
  std::vector<ReachedCard> out;
  if (!file) return out;
  const auto total = static_cast<std::int32_t>(file->size() / store::kRecordSize);
  if (total == 0) return out;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(total), 0);
  std::int32_t r = next_of(file->substr(0, store::kRecordSize));
  while (r > 0 && r < total && seen[static_cast<std::size_t>(r)] == 0) {
    seen[static_cast<std::size_t>(r)] = 1;
    std::string rec = file->substr(static_cast<std::size_t>(r) * store::kRecordSize, store::kRecordSize);
    const auto kind = static_cast<std::uint8_t>(rec[0]);
    const std::int32_t next = next_of(rec);
    if (kind == store::kCard) out.push_back({r, std::move(rec)});
    if (kind == store::kEndMarker || r == total - 1) break;
    r = next;
  }
  return out;
}

// A card as a step must leave it: its bytes with both links blanked and the code the step
// gives it. A text's length byte beyond its field reads as the whole field, and a step
// that rewrites the card may write it so.
std::string kept_form(std::string bytes, std::int16_t code) {
  std::fill(bytes.begin() + 4, bytes.begin() + 12, '\0');
  for (const auto& [at, capacity] : {std::pair{12, 10}, std::pair{26, 6}, std::pair{33, 128}, std::pair{162, 175}}) {
    auto& length = reinterpret_cast<std::uint8_t&>(bytes[static_cast<std::size_t>(at)]);
    length = static_cast<std::uint8_t>(std::min<int>(length, capacity));
  }
  bytes[24] = static_cast<char>(code & 0xFF);
  bytes[25] = static_cast<char>((code >> 8) & 0xFF);
  return bytes;
}

// True when every card reached in `before` that `keeps` keeps is reached in `after` with
// its bytes and the code `keeps` gives it (none: the step deletes it).
bool keeps_cards(const std::vector<ReachedCard>& before, const std::vector<ReachedCard>& after,
                 const std::function<std::optional<std::int16_t>(const ReachedCard&)>& keeps) {
  std::multiset<std::string> now;
  for (const ReachedCard& c : after) now.insert(kept_form(c.bytes, code_of(c.bytes)));
  for (const ReachedCard& c : before) {
    const std::optional<std::int16_t> code = keeps(c);
    if (!code) continue;
    const auto found = now.find(kept_form(c.bytes, *code));
    if (found == now.end()) return false;
    now.erase(found);
  }
  return true;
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
  const std::vector<ReachedCard> before = reached_cards(&bytes);
  bool changed = false;
  const int first = cls;
  const int last = cls + data[size - 1] % 3;
  std::set<std::int32_t> marked;
  try {
    file.quiz_open();
    if (store::file_read_all(file, index) != store::WalkResult::Loaded) return 0;  // or its stop, below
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
      case 4: changed = edit::delete_classes(file, index, defs, first, last) == edit::ClassChange::Done; break;
      case 5:
        if (st.row_count >= 2) {
          for (int row = 2; row <= st.row_count; ++row) marked.insert(st.row_records[static_cast<std::size_t>(row)]);
          changed = edit::delete_row_range(file, index, st, 2, st.row_count);
        }
        break;
    }
    if (file.data_file_open) {
      store::file_read_all(file, index);
      store::check_data_file(file);
    }
  } catch (const os::IoError&) {
  } catch (const store::ChainStop&) {
    // A chain the walks stop on, or one an edit refuses: what was changed is checked below.
  }
  require(!fs.capacity_hit());
  if (!changed) return 0;
  const std::optional<std::string> after_bytes = fs.get("QA.QAF");
  const std::vector<ReachedCard> after = reached_cards(after_bytes ? &*after_bytes : nullptr);
  const auto same_code = [](const ReachedCard& c) -> std::optional<std::int16_t> { return code_of(c.bytes); };
  switch (op) {
    case 0:
    case 1:
    case 2: require(keeps_cards(before, after, same_code)); break;
    case 3: {
      // The clicked class and every class after it move down by one.
      const int k = cls;
      require(keeps_cards(before, after, [k](const ReachedCard& c) -> std::optional<std::int16_t> {
        const store::CardCode code(code_of(c.bytes));
        return code.raw() >= 10 && code.tens() >= k ? code.in_class(code.tens() + 1).raw() : code.raw();
      }));
      break;
    }
    case 4: {
      // The classes deleted go; those after them move up.
      require(keeps_cards(before, after, [&](const ReachedCard& c) -> std::optional<std::int16_t> {
        const store::CardCode code(code_of(c.bytes));
        if (code.raw() < 10 || code.tens() < first) return code.raw();
        if (code.tens() <= last) return std::nullopt;
        return code.in_class(code.tens() - (last - first + 1)).raw();
      }));
      break;
    }
    case 5: {
      // The cards of the marked rows go.
      require(keeps_cards(before, after, [&](const ReachedCard& c) -> std::optional<std::int16_t> {
        if (marked.count(c.record) != 0) return std::nullopt;
        return code_of(c.bytes);
      }));
      break;
    }
  }
  return 0;
}
