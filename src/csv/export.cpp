#include "csv/export.h"

#include <vector>

#include "csv/csv_layout.h"
#include "store/chain_cursor.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "store/work_split.h"
#include "store/write_behind.h"
#include "text/cp932.h"
#include "text/exact_utf8.h"
#include "text/sjis.h"

namespace csv {
namespace {

// The first-record table of the file being exported, from its own chain: the walk of
// file_read_all on the open file, without making it the program's data file.
void first_records(store::DataFile& file, store::ChainIndex& table) {
  struct OpenFlag {
    store::DataFile& file;
    ~OpenFlag() { file.data_file_open = false; }
  } flag{file};
  file.data_file_open = true;
  store::file_read_all(file, table);
}

// The lines of the cards written, in walk order, made in batches, each split over
// several threads that read the cards where they lie in the mapping.
class LineWriter {
 public:
  LineWriter(store::DataFile& file, os::ReplacingFile& out, bool utf8) : file_(file), out_(out), utf8_(utf8) {
    batch_.reserve(kBatch);
    texts_.resize(store::work_threads());
    written_.resize(texts_.size());
  }

  void add(std::int32_t record, int class_number) {
    batch_.push_back(Card{record, class_number});
    if (batch_.size() == kBatch) write_batch();
  }

  // Hands on what is still held.
  void finish() {
    write_batch();
    behind_.wait();
  }

 private:
  struct Card {
    std::int32_t record;
    int class_number;
  };
  static constexpr std::size_t kBatch = std::size_t{1} << 15;

  void write_batch() {
    if (batch_.empty()) return;
    const std::shared_ptr<const os::Mapping> map = file_.mapped_file();
    const std::uint8_t* base = map->data();
    const std::size_t parts = texts_.size();
    const std::size_t size = batch_.size();
    // Part k makes the lines of cards [size * k / parts, size * (k + 1) / parts).
    store::split_work(parts, 1, [&](std::size_t first, std::size_t stop) {
      for (std::size_t k = first; k < stop; ++k) {
        // Made in a string of the thread's own: the strings of the parts lie side by side,
        // and their lengths changing at every line would share the processors' cache lines.
        std::string lines;
        lines.swap(texts_[k]);
        lines.clear();
        for (std::size_t i = size * k / parts; i < size * (k + 1) / parts; ++i) {
          const Card& card = batch_[i];
          append_export_line(lines,
                             store::RecordView(base + static_cast<std::size_t>(card.record) * store::kRecordSize),
                             card.class_number);
          lines += "\r\n";
        }
        lines.swap(texts_[k]);
      }
    });
    file_.confirm_reads();  // lines made of what the file no longer holds go nowhere
    // These lines go to the file while the next batch is made into the other strings.
    behind_.wait();
    written_.swap(texts_);
    // Converted here, on the walk's thread: the threads of the split only make lines.
    if (utf8_) {
      for (std::string& lines : written_) lines = text::to_utf8_exact(lines);
    }
    behind_.start([this] {
      for (const std::string& lines : written_) out_.append(lines);
    });
    batch_.clear();
  }

  store::DataFile& file_;
  os::ReplacingFile& out_;
  std::vector<Card> batch_;
  std::vector<std::string> texts_;
  std::vector<std::string> written_;  // the batch before, being written
  const bool utf8_;
  store::WriteBehind behind_;  // last, so that it is waited for first
};

// Follows the chain record by record, writing each card of the class in hand; at the first
// card of a higher class it jumps to the first card of the next class number through the
// table (to the header when that class is empty, which leads on to the next jump). The
// class written is that running number. The walk ends after the physically last record.
// Each stretch between two jumps is bounded by the cursor. A damaged chain or a record
// of no kind this program writes stops it: its ChainStop is thrown.
void walk(store::DataFile& file, const store::ChainIndex& table, os::ReplacingFile& out, bool utf8) {
  // Kind, code and next decide the way; only the cards written are looked at whole.
  store::ChainCursor cursor(file, 0, 0);
  LineWriter lines(file, out, utf8);
  int w = 0;
  int n = 0;
  for (;;) {
    if (!cursor.step()) {
      cursor.settle();
      throw cursor.stop();
    }
    const std::int32_t at = cursor.at();
    const store::RecordLink rec = cursor.link();
    std::int32_t last = at;  // the record read last
    if (rec.kind == 0 || rec.kind > 4) {
      cursor.settle();
      throw store::ChainStop::foreign();
    }
    const store::CardCode code = rec.card_code();
    const int c = code.tens();
    // A card of any attribute digit is written, with its own digit, so that an import
    // gives back its code.
    const int a = code.listed_units();
    if (c >= w && a >= 1 && a <= store::kMaxAttribute && rec.next >= 0) {
      if (c == w) {
        lines.add(at, n);
      } else if (c <= store::kMaxClass && n < store::kMaxClass) {
        // Classes above 100 have no table entry: such a card is passed over.
        ++n;
        const std::int32_t first = table.class_first[static_cast<std::size_t>(n)];
        cursor.jump_to(first);
        w = file.link(first).card_code().tens();
        last = first;
      }
    }
    if (cursor.is_last(last)) {
      lines.finish();
      if (last != at) {
        file.look(last);
        file.settle();
        file.confirm_reads();
      } else {
        cursor.settle();
      }
      return;
    }
  }
}

}  // namespace

void export_file(store::DataFile& file, const std::string& source_full_name, const std::string& csv_full_name,
                 bool utf8) {
  file.open_file(source_full_name, os::OpenMode::ReadWrite);
  os::ReplacingFile out(file.fs(), csv_full_name);

  store::ChainIndex table;
  try {
    first_records(file, table);
    walk(file, table, out, utf8);
  } catch (const store::ChainStop&) {
    // A stop on a foreign or damaged file leaves QA.CSV as it was (the partial copy is
    // dropped with the temporary file); the source stays closed.
    if (file.handle_open()) file.f_close();
    throw;
  }
  if (file.handle_open()) file.f_close();
  out.commit();
  file.data_file_name = "QA.QAF";
  file.quiz_open();
}

namespace {

std::string csv_beside_data_file(store::DataFile& file) {
  return os::in_folder(os::folder_of(os::full_path(file.fs(), "QA.QAF")), "QA.CSV");
}

}  // namespace

std::optional<std::string> export_question(store::DataFile& file) {
  if (!file.exist(csv_beside_data_file(file))) return std::nullopt;
  return text::sj("すでにQA.CSVがあります.新しく新規に作成します.");
}

std::string export_caption() { return text::sj("データエクスポート"); }

void export_command(store::DataFile& file, store::ChainIndex& index, bool go_on) {
  host::Host& host = file.host();
  const std::string csv_name = csv_beside_data_file(file);

  if (file.data_file_open) file.f_close();

  auto reopen = [&] {
    file.quiz_open();
    store::file_read_all(file, index);
  };
  if (!go_on) {
    reopen();
    return;
  }
  const std::optional<std::string> chosen =
      host.open_file_dialog(text::sj("DataFile |QA.QAF"), text::sj("エクスポート(QA.QAFを指定してください)"));
  if (!chosen) {
    reopen();
    return;
  }

  host.repaint("Form1");
  host.set_cursor(host::Cursor::Busy);
  export_file(file, *chosen, csv_name);
  host.set_cursor(host::Cursor::Default);
}

}  // namespace csv
