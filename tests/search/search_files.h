// Small data files for the search tests: a header, cards in chain order and an end
// marker, written through the data file and opened and walked as start-up does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "defs/definitions.h"
#include "support/scripted_host.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/file_layer.h"
#include "support/work_dir.h"

namespace search_test {

// Texts in UTF-8; written as Shift-JIS. Empty texts are written as their blank values.
struct Card {
  Card(int code, std::string subject, std::string body = {}, std::string note = {}, std::string title_key = {})
      : code(code),
        subject(std::move(subject)),
        body(std::move(body)),
        note(std::move(note)),
        title_key(std::move(title_key)) {}
  Card deleted() const {
    Card c = *this;
    c.kind = 4;
    return c;
  }
  Card linked_to(std::int32_t record) const {
    Card c = *this;
    c.next = record;
    return c;
  }

  int code;
  std::string subject, body, note, title_key;
  std::uint8_t kind = 2;
  std::int32_t next = -1;  // -1: the record after it
};

class SearchFiles : public testing_support::InWorkDir {
 protected:
  host::ScriptedHost host;
  store::DataFile file{os::posix_file_layer(), host};
  store::ChainIndex index;
  defs::Definitions defs;

  // Record n + 1 holds cards[n]; the end marker follows the last card.
  void write_cards(const std::vector<Card>& cards);
  // Ten classes "Class1".."Class10", attributes Q, A, Memo, titles "T-a".."T-z".
  void name_everything();
};

}  // namespace search_test
