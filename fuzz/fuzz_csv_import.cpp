// Arbitrary text through the CSV import: whatever the text, the result is a compact
// data file of header, one card per record line and the end marker, which the chain
// walk, the check and the export then read without harm. Read as UTF-8, the same text is
// refused without any file made, or makes a data file of the same shape. And the UTF-8
// round trip of that data file (export, import) makes the Shift-JIS round trip's file.
#include <cstdint>
#include <cstdlib>

#include "csv/export.h"
#include "csv/import.h"
#include "support/scripted_host.h"
#include "memory_file_layer.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/caught_pages.h"
#include "os/io_result.h"

namespace {
void require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

// The data file is read through its mapping, as the program reads it: the faults on its
// pages are caught from the start, as each program's main has them caught.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  os::catch_page_faults();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::MemoryFileLayer fs;
  fs.put("in.csv", std::string(reinterpret_cast<const char*>(data), size));
  const int n = csv::import_file(fs, "/mem/in.csv", "/mem/QA.QAF");
  const std::optional<std::string> made = fs.get("QA.QAF");
  require(made.has_value());
  require(n >= 0 && made->size() == static_cast<std::size_t>(n + 2) * store::kRecordSize);
  for (int r = 0; r < n + 2; ++r) {
    const store::QuizRecord rec =
        store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(made->data()) + r * store::kRecordSize);
    require(rec.next == r + 1 && rec.spare_link == r + 1);
    require(rec.kind == (r == 0 ? store::kHeader : r == n + 1 ? store::kEndMarker : store::kCard));
    require(rec.note.length <= 10 && rec.title_key.length <= 6 && rec.subject.length <= 128 &&
            rec.body.length <= 175);
  }

  csv::Unstorable refused;
  const std::optional<int> n8 = csv::import_utf8_file(fs, "/mem/in.csv", "/mem/U.QAF", refused);
  const std::optional<std::string> made8 = fs.get("U.QAF");
  if (n8) {
    require(made8 && made8->size() == static_cast<std::size_t>(*n8 + 2) * store::kRecordSize);
  } else {
    require(!made8 && refused.line >= 1 && !refused.why.empty());
  }

  host::ScriptedHost host;
  store::DataFile file(fs, host);
  store::ChainIndex index;
  try {
    file.quiz_open();
    store::file_read_all(file, index);
    const store::CheckCounts c = store::check_data_file(file);
    require(c.physical == n + 2 && c.chain_length == n + 2);
    file.f_close();
    csv::export_file(file, "/mem/QA.QAF", "/mem/S.CSV");
    if (file.data_file_open) file.f_close();
    csv::export_file(file, "/mem/QA.QAF", "/mem/U.CSV", true);
    if (file.data_file_open) file.f_close();
    csv::import_file(fs, "/mem/S.CSV", "/mem/S.QAF");
    const std::optional<int> back = csv::import_utf8_file(fs, "/mem/U.CSV", "/mem/R.QAF", refused);
    require(back.has_value() && fs.get("R.QAF") == fs.get("S.QAF"));
  } catch (const os::IoError&) {
    std::abort();  // nothing here reads outside the file
  } catch (const store::ChainStop&) {
    std::abort();  // an imported file's chain is sound
  }
  return 0;
}
