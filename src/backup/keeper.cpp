#include "backup/keeper.h"

#include <sys/stat.h>

#include <cerrno>

#include "backup/backup_files.h"
#include "backup/backup_place.h"
#include "backup/rotation.h"
#include "os/path_rule.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "text/cp932.h"

namespace backup {

Keeper::Keeper(std::optional<std::string> root, Now now, Warn warn, Cards cards)
    : root_(std::move(root)), now_(std::move(now)), warn_(std::move(warn)), cards_(std::move(cards)) {}

void Keeper::tell(const Failure& f, os::Keeping keeping) {
  const bool required = keeping == os::Keeping::Required;
  if (!required) {
    if (warned_) return;
    warned_ = true;
  }
  const std::string where = text::from_utf8(f.path).value_or(f.path);
  warn_(text::sj(required ? "バックアップを保存できませんでした。作業を取りやめます。"
                          : "バックアップを保存できませんでした。作業はそのまま続けます。") +
        "\n" + where + ": " + os::standard_error_text(os::io_code_from_errno(f.err)));
}

bool Keeper::make(const std::string& data_path, bool link_data, std::string_view reason, os::Keeping keeping) {
  last_made_.reset();
  last_linked_ = false;
  // Nothing is replaced where there is no data file yet.
  if (!exists(data_path)) return true;
  try {
    if (!root_) throw Failure{ENOENT, "$XDG_DATA_HOME"};
    const std::string folder = os::folder_of(data_path);
    const std::optional<std::string> into = backup_folder_of(*root_, folder);
    if (!into) throw Failure{errno, folder};
    const Clock::time_point when = now_();
    last_made_ = make_backup(*into, folder, data_path, link_data, when, cards_(), std::string(reason));
    last_linked_ = link_data;
    rotate(*into, std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
  } catch (const Failure& f) {
    // A rotation that fails leaves the state kept: the change goes on.
    tell(f, last_made_ ? os::Keeping::Wanted : keeping);
  } catch (const std::exception&) {
    tell(Failure{ENOMEM, data_path}, last_made_ ? os::Keeping::Wanted : keeping);
  }
  return last_made_.has_value();
}

bool Keeper::keep(const std::string& data_path, os::Replacement how, std::string_view reason,
                  os::Keeping keeping) {
  return make(data_path, how == os::Replacement::Renamed, reason, keeping);
}

void Keeper::not_replaced() {
  // A backup sharing the data file would change with every edit made to it from now on.
  if (last_made_ && last_linked_) remove_tree(last_made_->path);
  last_made_.reset();
}

Keeper::FolderState Keeper::look(const std::string& data_path) {
  const std::string folder = os::folder_of(data_path);
  FolderState state;
  for (const char* name : kKeptFiles) {
    const std::string path = name == kKeptFiles[0] ? data_path : folder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      state.marks.push_back(-1);
      continue;
    }
    state.marks.insert(state.marks.end(), {static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino),
                                           st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec});
  }
  return state;
}

void Keeper::session_started(const std::string& data_path) {
  seen_ = look(data_path);
  last_tick_keep_ = now_();
}

void Keeper::keep_if_changed(const std::string& data_path, std::string_view reason) {
  const FolderState now = look(data_path);
  if (now == seen_) return;
  make(data_path, false, reason, os::Keeping::Wanted);
  seen_ = now;
}

void Keeper::editing_tick(const std::string& data_path) {
  const Clock::time_point now = now_();
  if (now - last_tick_keep_ < kEditingPeriod) return;
  last_tick_keep_ = now;
  keep_if_changed(data_path, "editing");
}

}  // namespace backup
