#include "store/compaction.h"

#include <optional>

#include "store/path_rule.h"
#include "store/text_io.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace store {
namespace {

constexpr const char* kDataName = "QA.QAF";
constexpr const char* kTempName = "QA.123";

// Reopens QA.QAF of the working directory as the program's data file.
void reopen(DataFile& file) {
  if (file.handle_open()) file.close_checked();
  file.data_file_name = kDataName;
  file.quiz_open();
}

}  // namespace

CompactResult del_record(DataFile& file) {
  if (file.data_file_open) file.f_close();
  const std::string source = full_path(file.fs(), kDataName, &file.path_buf);
  const std::string temp = full_path(file.fs(), kTempName);
  file.open_file(source, OpenMode::ReadWrite);
  std::optional<std::int32_t> damage_at;  // where the chain left the file or began to loop
  {
    // Without commit the copy is thrown away and QA.QAF stays as it was.
    ReplacingFile target(file.fs(), source, temp, file.open_identity());
    const std::int32_t total = file.file_records();
    QuizRecord compact_buffer;
    std::int32_t s = 0;
    std::int32_t t = 0;
    // A sound chain reads each record once and ends on the physically last one, so it
    // needs at most `total` reads; a chain that needs more loops and would copy for ever.
    for (std::int32_t reads = 0;; ++reads) {
      if (s < 0 || s >= total || reads >= total) {
        damage_at = s;
        break;
      }
      file.read_record(s);
      const QuizRecord& rec = file.record_buffer;
      if (rec.kind != kDeleted) {
        compact_buffer = rec;
        compact_buffer.note.assign(rec.note.view());
        compact_buffer.title_key.assign(rec.title_key.view());
        compact_buffer.subject.assign(rec.subject.view());
        compact_buffer.body.assign(rec.body.view());
        compact_buffer.spare_link = compact_buffer.next = t + 1;
        const QuizRecord::Bytes bytes = compact_buffer.encoded();
        target.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ++t;
      }
      if (s == total - 1) break;
      s = rec.next;
    }
    if (!damage_at) {
      // The old file stays open, and so locked, until the copy has taken its name.
      target.commit();
      file.close_checked();
    }
  }
  reopen(file);
  if (damage_at) {
    file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(*damage_at, 4),
                            host::Buttons::Ok);
    return CompactResult::Damaged;
  }
  return CompactResult::Done;
}

}  // namespace store
