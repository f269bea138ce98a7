#include "search/listing.h"

#include <optional>

#include "search/fold.h"
#include "search/record_filter.h"
#include "store/chain_links.h"
#include "store/work_split.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

void report_damage(store::DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

// The walk's path along the chain from the header: calls visit(n, link) for each record
// examined that is not deleted, until visit answers true (the grid is full), the end
// marker or the physically last record. The shortcut of a plain class listing is taken
// at most once. Answers the link that showed damage, if the walk ended on one.
template <typename Visit>
std::optional<std::int32_t> follow_chain(store::ChainLinks& links, std::int32_t total, const store::ChainIndex& index,
                                         int current_class, bool shortcut_open, store::RecordLink header, Visit visit) {
  std::int32_t current = 0;  // the record examined last
  std::int32_t next = header.next;
  std::int16_t code = header.code;
  std::int32_t steps = 0;  // records read since the walk last started over
  for (;;) {
    std::int32_t n = next;
    if (shortcut_open && code > 0) {
      // A plain class listing skips the classes below the current one. When the record
      // just examined is itself the class's first card, jumping there would list it twice.
      shortcut_open = false;
      if (current_class > 1 && current_class < static_cast<int>(index.class_first.size())) {
        const std::int32_t first = index.class_first[static_cast<std::size_t>(current_class)];
        if (first != current) {
          n = first;
          steps = 0;  // a class without a first card (0) starts over at the header
        }
      }
    }
    // A sound chain reaches the end marker within as many reads as the file has records.
    if (n < 0 || n >= total || n == current || steps >= total) return n;
    const store::RecordLink rec = links(n);
    current = n;
    ++steps;
    next = store::next_after(n, rec.next);
    code = rec.code;
    if (rec.kind == store::kDeleted) continue;
    if (visit(n, rec)) return std::nullopt;
    if (rec.kind == store::kEndMarker || n + 1 >= total) return std::nullopt;
  }
}

// Which records of `path` pass the filter, tested in the mapping of the file, by several
// threads for a long path, each on a part of it. A part that has passed a grid's worth
// stops: no row comes from behind those.
std::vector<std::uint8_t> test_path(store::DataFile& file, const std::vector<std::int32_t>& path,
                                    const RecordFilter& filter) {
  std::vector<std::uint8_t> passed(path.size(), 0);
  const std::shared_ptr<const store::Mapping> map = file.mapped_file();
  const std::uint8_t* base = map->data();
  fold_tables();  // built before any thread looks at them
  store::split_work(path.size(), std::size_t{1} << 12, [&](std::size_t begin, std::size_t end) {
    const RecordFilter own = filter;   // its keywords learn as they go: one copy a thread
    const auto at = [&](std::size_t i) { return base + static_cast<std::size_t>(path[i]) * store::kRecordSize; };
    std::size_t found = 0;
    for (std::size_t i = begin; i < end && found < static_cast<std::size_t>(kMaxRows); ++i) {
      constexpr std::size_t kAhead = 8;  // records fetched ahead of the one tested
      if (i + kAhead < end) {
        // The first four lines: kind, code, note, the subject and the start of the body.
        // Only long bodies reach further, and the memory is kept busy enough as it is.
        const std::uint8_t* ahead = at(i + kAhead);
        for (const std::size_t b : {0, 64, 128, 192}) __builtin_prefetch(ahead + b);
      }
      const store::RecordView rec(at(i));
      passed[i] = rec.kind() != store::kDeleted && own.passes(rec);
      found += passed[i];
    }
  });
  file.confirm_reads();
  return passed;
}

}  // namespace

std::array<std::string, 6> row_cells(const store::QuizRecord& rec, int row, const defs::Definitions& defs) {
  std::array<std::string, 6> cells;
  cells[0] = text::right_aligned(row, 4);
  const int c = rec.record_class();
  if (c >= 1) cells[1] = defs.class_name(c);  // empty above 100
  cells[2] = defs.attr_name(rec.attribute());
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
                                      int current_class) {
  std::vector<ListedRow> rows;
  file_read_quiz_into(rows, file, index, defs, state, texts, current_class);
  return rows;
}

void file_read_quiz_into(std::vector<ListedRow>& rows, store::DataFile& file, const store::ChainIndex& index,
                         const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                         int current_class) {
  state.wide_key = compute_wide_key(state.aimai, texts.k1, texts.k2, texts.note);
  rows.clear();
  const std::int32_t total = file.file_records();
  file.read_record(0);
  const RecordFilter filter(state, texts, current_class);
  const bool shortcut = texts.k1.empty() && texts.k2.empty() && texts.note.empty();
  const store::RecordLink header = store::RecordLink::of(store::RecordView(file.record_buffer.encoded().data()));
  store::ChainLinks links(file);

  auto add_row = [&](std::int32_t n) {
    const int row = static_cast<int>(rows.size()) + 1;
    rows.push_back(ListedRow{row_cells(file.record_buffer, row, defs), n});
    return static_cast<int>(rows.size()) >= kMaxRows;
  };

  if (!links.gathered()) {
    // Record by record: each is read into the buffer as the walk reaches it.
    const std::optional<std::int32_t> damage = follow_chain(
        links, total, index, current_class, shortcut, header,
        [&](std::int32_t n, store::RecordLink) { return filter.passes(file.record_buffer) && add_row(n); });
    if (damage) report_damage(file, *damage);
    return;
  }

  if (filter.by_code_alone()) {
    // A class listing: the code decides, and the links hold it.
    const std::optional<std::int32_t> damage =
        follow_chain(links, total, index, current_class, shortcut, header, [&](std::int32_t n, store::RecordLink link) {
          if (!filter.by_code(link.code)) return false;
          file.look(n);
          file.settle();
          return add_row(n);
        });
    links.finish();
    if (damage) report_damage(file, *damage);
    return;
  }

  // A search: the path first, then its records tested where they lie, by several threads
  // for a long path; the rows are the first passing records in chain order, read into the
  // buffer one by one, as the walk record by record would have made them.
  const auto list_passed = [&](const std::vector<std::int32_t>& path) {
    const std::vector<std::uint8_t> passed = test_path(file, path, filter);
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (!passed[i]) continue;
      file.look(path[i]);
      file.settle();
      // A full grid ends the walk at this record, before any damage further on.
      if (add_row(path[i])) {
        file.confirm_reads();
        return true;
      }
    }
    file.confirm_reads();
    return false;
  };
  if (const std::vector<std::int32_t>* kept = file.chain_order()) {
    // The chain as the last walk found it, no link changed since: the path is known.
    if (list_passed(*kept) || kept->empty()) return;
    file.look(kept->back());
    file.settle();
    return;
  }
  // Else the path is walked, with the records whose code does not fail them.
  std::vector<std::int32_t> path;
  path.reserve(static_cast<std::size_t>(total));
  const std::optional<std::int32_t> damage =
      follow_chain(links, total, index, current_class, shortcut, header, [&](std::int32_t n, store::RecordLink link) {
        if (filter.by_code(link.code)) path.push_back(n);
        return false;
      });
  if (list_passed(path)) return;
  links.finish();
  if (damage) report_damage(file, *damage);
}

}  // namespace search
