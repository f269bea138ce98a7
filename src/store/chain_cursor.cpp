/*
 * Puts the walk's last record in the buffer before confirm_reads, which may throw.
 */
#include "store/chain_cursor.h"

namespace store {

void settle_walk(DataFile& file, std::int32_t record) {
  if (record >= 0) {
    file.look(record);
    file.settle();
  }
  file.confirm_reads();
}

}  // namespace store
