#include "search/listing.h"

#include <algorithm>
#include <utility>

#include "search/candidate_listing.h"
#include "search/fold.h"
#include "search/record_filter.h"
#include "store/chain_cursor.h"
#include "store/work_split.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

// The walk's path along the chain from the header: the records examined that are not
// deleted and whose code does not fail them, until the end marker or the physically last
// record, or until a grid's worth of them pass on their code alone (no row comes from
// behind those). The shortcut of a plain class listing is taken at most once. The cursor
// tells the damage, if the walk ended on one.
std::vector<std::int32_t> walk_path(store::ChainCursor& walk, const store::ChainIndex& index, int current_class,
                                    const RecordFilter& filter, store::RecordLink header, std::size_t max_rows) {
  std::vector<std::int32_t> path;
  path.reserve(filter.by_code_alone() ? std::min(max_rows, static_cast<std::size_t>(walk.total()))
                                      : static_cast<std::size_t>(walk.total()));
  bool shortcut_open = filter.by_code_alone();
  std::int16_t code = header.code;
  std::size_t sure = 0;  // records of the path that pass on their code alone
  for (;;) {
    bool jumped = false;
    if (shortcut_open && code > 0) {
      // A plain class listing skips the classes below the current one. When the record
      // just examined is itself the class's first card, jumping there would list it twice.
      shortcut_open = false;
      if (current_class > 1 && current_class < static_cast<int>(index.class_first.size())) {
        const std::int32_t first = index.class_first[static_cast<std::size_t>(current_class)];
        if (first != walk.at()) {
          walk.jump_to(first);  // a class without a first card (0) starts over at the header
          jumped = true;
        }
      }
    }
    if ((!jumped && walk.self_linked()) || !walk.step()) return path;
    const store::RecordLink& rec = walk.link();
    code = rec.code;
    if (rec.kind == store::kDeleted) continue;
    if (const int decided = filter.by_code(rec.code); decided != 0) {
      path.push_back(walk.at());
      if (decided == 1 && ++sure == max_rows) return path;
    }
    if (walk.at_end()) return path;
  }
}

// Which records of `path` pass the filter, tested in the mapping of the file, by several
// threads for a long path, each on a part of it. A part that has passed a grid's worth
// stops: no row comes from behind those. What was read is confirmed with the listing.
std::vector<std::uint8_t> test_path(store::DataFile& file, const std::vector<std::int32_t>& path,
                                    const RecordFilter& filter, std::size_t max_rows) {
  std::vector<std::uint8_t> passed(path.size(), 0);
  if (path.empty()) return passed;
  const std::shared_ptr<const os::Mapping> map = file.mapped_file();
  const std::uint8_t* base = map->data();
  store::split_work(path.size(), std::size_t{1} << 12, [&](std::size_t begin, std::size_t end) {
    const auto at = [&](std::size_t i) { return base + static_cast<std::size_t>(path[i]) * store::kRecordSize; };
    std::size_t found = 0;
    for (std::size_t i = begin; i < end && found < max_rows; ++i) {
      // The first four lines: kind, code, note, the subject and the start of the body.
      // Only long bodies reach further, and the memory is kept busy enough as it is.
      constexpr std::size_t kAhead = 8;  // records fetched ahead of the one tested
      if (i + kAhead < end) store::fetch_ahead(at(i + kAhead), 4);
      const store::RecordView rec(at(i));
      passed[i] = rec.kind() != store::kDeleted && filter.passes(rec);
      found += passed[i];
    }
  });
  return passed;
}

}  // namespace

std::array<std::string, 6> row_cells(const store::QuizRecord& rec, int row, const defs::Definitions& defs) {
  std::array<std::string, 6> cells;
  cells[0] = text::right_aligned(row, 4);
  const int c = rec.record_class();
  if (c >= 1) cells[1] = defs.class_name(c);  // empty above 100
  cells[2] = defs.attr_name(rec.card_code().listed_attribute());
  const std::string_view key = rec.title_key.view();
  if (const std::string* title = defs.title_for_key(key)) {
    cells[3] = std::string(text::cut_bytes(*title + std::string(key.substr(1)), 26));
  }
  cells[4] = rec.note.str();
  cells[5] = rec.subject.str();
  return cells;
}

std::vector<ListedRow> file_read_quiz(store::DataFile& file, const store::ChainIndex& index,
                                      const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                                      int current_class, CandidateSource* candidates, int max_rows) {
  std::vector<ListedRow> rows;
  file_read_quiz_into(rows, file, index, defs, state, texts, current_class, candidates, max_rows);
  return rows;
}

void file_read_quiz_into(std::vector<ListedRow>& rows, store::DataFile& file, const store::ChainIndex& index,
                         const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                         int current_class, CandidateSource* candidates, int max_rows) {
  rows.clear();
  // Room for a full grid at once: growing it row by row moves every row made so far
  // a dozen times. Memory the grid does not fill is never touched.
  rows.reserve(static_cast<std::size_t>(std::min(max_rows, kMaxRows)));
  file_read_quiz_each([&rows](ListedRow&& row) { rows.push_back(std::move(row)); }, file, index, defs, state, texts,
                      current_class, candidates, max_rows);
}

void file_read_quiz_each(const std::function<void(ListedRow&&)>& take, store::DataFile& file,
                         const store::ChainIndex& index, const defs::Definitions& defs, SearchState& state,
                         const SearchTexts& texts, int current_class, CandidateSource* candidates, int max_rows) {
  state.wide_key = compute_wide_key(state.aimai, texts.k1, texts.k2, texts.note);
  file.read_record(0);
  const RecordFilter filter(state, texts, current_class);
  const store::RecordLink header = store::RecordLink::of(store::RecordView(file.record_buffer.encoded().data()));
  int listed = 0;
  const auto add_row = [&](std::int32_t n) {
    const int row = ++listed;
    take(ListedRow{row_cells(file.record_buffer, row, defs), n, file.record_buffer.card_code()});
    return row >= max_rows;
  };
  const auto limit = static_cast<std::size_t>(max_rows);
  if (candidates && list_candidates(*candidates, file, filter, add_row, limit)) return;

  // The path, then its records tested where they lie, by several threads for a long
  // path; the rows are the first passing records in chain order, read into the buffer one
  // by one, as a walk reading each record would have made them. A search takes the chain
  // as the last walk found it where no link has changed since (a class listing's shortcut
  // makes its own path).
  store::ChainCursor walk(file, header.next, 0);
  const store::ChainOrder kept = filter.by_code_alone() ? nullptr : file.chain_order();
  std::vector<std::int32_t> walked;
  if (!kept) walked = walk_path(walk, index, current_class, filter, header, limit);
  const std::vector<std::int32_t>& path = kept ? *kept : walked;
  const std::vector<std::uint8_t> passed = test_path(file, path, filter, limit);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!passed[i]) continue;
    file.look(path[i]);
    file.settle();
    if (add_row(path[i])) {
      // A full grid ends the walk at this record, before any damage further on.
      file.confirm_reads();
      return;
    }
  }
  if (kept) {
    if (!kept->empty()) {
      file.look(kept->back());
      file.settle();
    }
    file.confirm_reads();
    return;
  }
  walk.settle();
  if (walk.damage() != store::ChainDamage::None) throw walk.stop();
}

}  // namespace search
