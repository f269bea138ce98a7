// Arbitrary data files through everything that reads one: the chain walk, the four-pass
// check, the listing with its filter, the record display, export and compaction. None
// may crash, loop, read outside the file or grow a file without end.
#include <cstdint>
#include <cstdlib>

#include "csv/export.h"
#include "fuzz_input.h"
#include "support/scripted_host.h"
#include "memory_file_layer.h"
#include "search/fold.h"
#include "search/listing.h"
#include "search/record_display.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"
#include "os/io_result.h"
#include "text/cp932.h"

namespace {

defs::Definitions make_definitions() {
  defs::Definitions d;
  for (int k = 1; k <= 12; ++k) d.class_names[static_cast<std::size_t>(k)] = std::to_string(k) + ".";
  for (int i = 1; i <= 6; ++i) d.field_names[static_cast<std::size_t>(i)] = "field" + std::to_string(i);
  for (int i = 1; i <= 26; ++i) d.title_names[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('@' + i));
  for (int i = 1; i <= 3; ++i) d.attr_names[static_cast<std::size_t>(i)] = "attr" + std::to_string(i);
  return d;
}

void require(bool ok) {
  if (!ok) std::abort();
}

// The listing of one class under one filter, then the display of a few of its rows.
void list_and_show(store::DataFile& file, const store::ChainIndex& index, const defs::Definitions& defs,
                   search::SearchState state, const search::SearchTexts& texts, int current_class) {
  const std::int32_t total = file.file_records();
  std::vector<search::ListedRow> rows;
  try {
    search::file_read_quiz_into(rows, file, index, defs, state, texts, current_class);
  } catch (const store::ChainStop&) {
    // The rows before the damage are listed, and shown.
  }
  require(rows.size() <= static_cast<std::size_t>(search::kMaxRows));
  std::vector<std::int32_t> row_records(search::kMaxRows + 1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    require(rows[i].record >= 0 && rows[i].record < total);
    row_records[i + 1] = rows[i].record;
  }
  const int count = static_cast<int>(rows.size());
  search::ColumnFlags flags;
  flags.show_class = flags.show_title = flags.show_note = 0;
  for (int row : {1, 2, count - 1, count}) {
    if (row < 1 || row > count) continue;
    const auto shown = search::read_record_display(file, defs, flags, state, row_records, row, count);
    if (shown) require(shown->text.size() <= search::kDisplayBytes && shown->caption.size() <= search::kCaptionBytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  search::fill_fold_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzzing::data_file_from(data, size);
  fuzzing::MemoryFileLayer fs;
  fs.put("QA.QAF", bytes);
  host::ScriptedHost host;  // every retry question is answered with give up
  store::DataFile file(fs, host);
  const defs::Definitions defs = make_definitions();
  const std::int32_t total = static_cast<std::int32_t>(bytes.size() / store::kRecordSize);

  store::ChainIndex index;
  try {
    file.quiz_open();
    const store::WalkResult walked = store::file_read_all(file, index);
    if (walked == store::WalkResult::Loaded) {
      require(index.record_count >= 0 && index.record_count <= total);
      require(index.last_chain_record >= 0 && index.last_chain_record < total);
      for (std::int32_t r : index.class_first) require(r >= 0 && r < total);
      for (std::int32_t r : index.class_last) require(r >= 0 && r < total);
    }
  } catch (const os::IoError&) {
  } catch (const store::ChainStop&) {
  }
  try {
    if (!file.handle_open()) file.quiz_open();
    const store::CheckCounts c = store::check_data_file(file);
    require(c.physical == total);
    require(c.chain_length >= 0 && c.chain_length <= total);
    require(c.unknown >= 0 && c.unknown <= total);
  } catch (const os::IoError&) {
  } catch (const store::ChainStop&) {
  }

  if (file.handle_open()) {
    search::SearchState plain;
    search::SearchTexts none;
    search::SearchState fuzzy;
    fuzzy.aimai = 1;
    fuzzy.and_or_mode = 1;
    fuzzy.search_range = 1;
    search::SearchTexts some;
    some.k1 = text::sj("ｽﾀｰﾄ");
    some.k2 = "@a";
    int first_class = 0;
    for (int c = 1; c <= store::kMaxClass && !first_class; ++c) {
      if (index.class_first[static_cast<std::size_t>(c)]) first_class = c;
    }
    for (int current : {0, 1, first_class, store::kMaxClass}) {
      try {
        list_and_show(file, index, defs, plain, none, current);
        list_and_show(file, index, defs, fuzzy, some, current);
      } catch (const os::IoError&) {
      }
    }
  }

  try {
    if (file.data_file_open) file.f_close();
    csv::export_file(file, "/mem/QA.QAF", "/mem/QA.CSV");
  } catch (const os::IoError&) {
  } catch (const store::ChainStop&) {
  }
  require(!fs.capacity_hit());

  try {
    file.data_file_name = "QA.QAF";
    file.quiz_open();
    if (file.data_file_open && store::del_record(file).result == store::CompactResult::Done) {
      const std::optional<std::string> after = fs.get("QA.QAF");
      // No record is copied twice; an end marker the chain lacks is put back.
      require(after && after->size() % store::kRecordSize == 0 && after->size() <= bytes.size() + store::kRecordSize);
      store::file_read_all(file, index);
    } else {
      // A compaction that did not finish leaves the data file as it was.
      const std::optional<std::string> after = fs.get("QA.QAF");
      require(after && *after == bytes);
    }
  } catch (const os::IoError&) {
  } catch (const store::ChainStop&) {
  }
  require(!fs.capacity_hit());
  return 0;
}
