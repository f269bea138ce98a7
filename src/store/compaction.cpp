#include "store/compaction.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "store/chain_links.h"
#include "store/path_rule.h"
#include "store/text_io.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace store {
namespace {

constexpr const char* kDataName = "QA.QAF";
constexpr const char* kTempName = "QA.123";

// A record's bytes as compaction writes them: spare_link and next both `link`, and
// each text's length byte no longer than its field.
void renumber(std::uint8_t* bytes, std::int32_t link) {
  for (const int at : {4, 8}) {
    const auto u = static_cast<std::uint32_t>(link);
    bytes[at] = static_cast<std::uint8_t>(u);
    bytes[at + 1] = static_cast<std::uint8_t>(u >> 8);
    bytes[at + 2] = static_cast<std::uint8_t>(u >> 16);
    bytes[at + 3] = static_cast<std::uint8_t>(u >> 24);
  }
  constexpr struct {
    int at;
    std::uint8_t capacity;
  } kTexts[] = {{12, 10}, {26, 6}, {33, 128}, {162, 175}};
  for (const auto& text : kTexts) bytes[text.at] = std::min(bytes[text.at], text.capacity);
}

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
    // Each record is copied where it lies, with its links renumbered and its texts cut
    // to their fields, as building it afresh in compact_buffer would make it.
    ChainLinks links(file);
    QuizRecord::Bytes compact_buffer;
    std::int32_t s = 0;
    std::int32_t t = 0;
    // A sound chain reads each record once and ends on the physically last one, so it
    // needs at most `total` reads; a chain that needs more loops and would copy for ever.
    for (std::int32_t reads = 0;; ++reads) {
      if (s < 0 || s >= total || reads >= total) {
        damage_at = s;
        break;
      }
      const RecordLink rec = links(s);
      if (rec.kind != kDeleted) {
        std::memcpy(compact_buffer.data(), file.look(s).bytes(), kRecordSize);
        renumber(compact_buffer.data(), t + 1);
        target.append(std::string_view(reinterpret_cast<const char*>(compact_buffer.data()), compact_buffer.size()));
        ++t;
      }
      if (s == total - 1) break;
      s = rec.next;
    }
    links.finish();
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
