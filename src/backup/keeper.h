// The keep hook the front ends set: before the data file of a working folder is replaced
// as a whole, a full backup of the folder's state; before a change in place, a backup of
// what it overwrites; then pruning to the budget. A backup that cannot be made
// (a full disk, a folder that cannot be written) is warned of once, and the command goes
// on; where the change requires it (a restore), it is told each time, and the change is
// called off.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_files.h"
#include "backup/backup_set.h"
#include "os/keep_hook.h"

namespace backup {

class Keeper : public os::KeepHook {
 public:
  using Now = std::function<Clock::time_point()>;
  using Warn = std::function<void(const std::string& sjis_text)>;
  using Cards = std::function<std::int32_t()>;

  // Backups go under `root` (see backups_root; none: nothing is kept, and the first keep
  // warns); `cards` tells the card count of the data file as it is now.
  Keeper(os::FileLayer& fs, std::optional<std::string> root, Now now, Warn warn, Cards cards);

  bool keep(const std::string& data_path, std::string_view reason, os::Keeping keeping) override;
  void not_replaced() override;
  // A backup of changes; a full one where the change rewrites half the data file or more.
  bool keep_before_images(const std::string& data_path, const os::BeforeImages& images, std::string_view reason,
                          os::Keeping keeping) override;

  // The folder's files as they are (size, time and identity of each), to tell later
  // whether anything changed.
  struct FolderState {
    std::vector<std::int64_t> marks;
    friend bool operator==(const FolderState&, const FolderState&) = default;
  };
  FolderState look(const std::string& data_path);

  // Start of an editing session on `data_path`: its state is the one seen.
  void session_started(const std::string& data_path);
  // Keeps the current state when it differs from the one last seen (which it then is):
  // at the end of a session, and on the editing timer.
  void keep_if_changed(const std::string& data_path, std::string_view reason);
  // The editing timer: keep_if_changed at most every kEditingPeriod.
  void editing_tick(const std::string& data_path);
  static constexpr std::chrono::minutes kEditingPeriod{30};

  // The backup the last keep made, if it made one.
  const std::optional<Backup>& last_made() const { return last_made_; }

 private:
  // Makes a backup by `made` (given the backup folder, the working folder and the time),
  // then prunes; tells a failure as `keeping` asks.
  template <class Made>
  bool make(const std::string& data_path, std::string_view reason, os::Keeping keeping, Made&& made);
  bool make_full(const std::string& data_path, bool link_data, std::string_view reason, os::Keeping keeping);
  void tell(const Failure& f, os::Keeping keeping);

  os::FileLayer& fs_;
  std::optional<std::string> root_;
  Now now_;
  Warn warn_;
  Cards cards_;
  bool warned_ = false;
  std::optional<Backup> last_made_;
  bool last_linked_ = false;
  FolderState seen_;
  Clock::time_point last_tick_keep_{};
};

}  // namespace backup
