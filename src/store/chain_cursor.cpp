#include "store/chain_cursor.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace store {

void settle_walk(DataFile& file, std::int32_t record) {
  if (record >= 0) {
    file.look(record);
    file.settle();
  }
  file.confirm_reads();
}

void report_damage(DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

void report_foreign(DataFile& file) {
  file.host().message_box(text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"), text::sj("警告"),
                          host::Buttons::Ok);
}

}  // namespace store
