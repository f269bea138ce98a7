#include "store/chain_cursor.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace store {

ChainCursor::ChainCursor(DataFile& file, std::int32_t start, std::int32_t holder)
    : file_(file), total_(file.file_records()), at_(holder), target_(start) {}

void ChainCursor::report() const { report_damage(file_, damage_record_); }

void ChainCursor::settle() {
  if (stood_) {
    file_.look(at_);
    file_.settle();
  }
  file_.confirm_reads();
}

void report_damage(DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

}  // namespace store
