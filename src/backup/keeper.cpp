#include "backup/keeper.h"

#include "backup/backup_files.h"
#include "backup/backup_place.h"
#include "backup/rotation.h"
#include "os/path_rule.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "text/cp932.h"

namespace backup {

Keeper::Keeper(os::FileLayer& fs, std::optional<std::string> root, Now now, Warn warn, Cards cards)
    : fs_(fs), root_(std::move(root)), now_(std::move(now)), warn_(std::move(warn)), cards_(std::move(cards)) {}

void Keeper::tell(const Failure& f, os::Keeping keeping) {
  const bool required = keeping == os::Keeping::Required;
  if (!required) {
    if (warned_) return;
    warned_ = true;
  }
  const std::string where = text::from_utf8(f.path()).value_or(f.path());
  warn_(text::sj(required ? "バックアップを保存できませんでした。作業を取りやめます。"
                          : "バックアップを保存できませんでした。作業はそのまま続けます。") +
        "\n" + where + ": " + os::standard_error_text(f.code()));
}

template <class Made>
bool Keeper::make(const std::string& data_path, std::string_view reason, os::Keeping keeping, Made&& made) {
  last_made_.reset();
  last_linked_ = false;
  // Nothing is replaced where there is no data file yet.
  if (!exists(fs_, data_path)) return true;
  const std::optional<os::FileInfo> data = backup::look(fs_, data_path);
  std::optional<std::string> into;
  std::int64_t last = 0;
  try {
    if (!root_) throw Failure(os::kFileNotFound, "$XDG_DATA_HOME");
    const std::string folder = os::folder_of(data_path);
    into = backup_folder_of(fs_, *root_, folder);
    if (!into) throw Failure(os::kFileNotFound, folder);
    last = last_sequence(fs_, *into);
    const Clock::time_point when = now_();
    last_made_ = made(*into, folder, when, std::string(reason));
    std::int64_t bytes = data ? data->bytes : 0;
    if (data && data->kind == os::FileKind::Link) bytes = sum_of_file(fs_, data_path).bytes;
    prune(fs_, *into, std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count(),
          backup_budget(bytes));
  } catch (const Failure& f) {
    // A pruning that fails leaves the state kept: the change goes on.
    tell(f, last_made_ ? os::Keeping::Wanted : keeping);
  } catch (const std::exception&) {
    tell(Failure(os::kOutOfMemory, data_path), last_made_ ? os::Keeping::Wanted : keeping);
  }
  // A change called off leaves no gap: the changes kept before it can still be undone over
  // the folder as it is.
  if (!last_made_ && keeping == os::Keeping::Required && into) give_back_sequence(fs_, *into, last);
  return last_made_.has_value();
}

bool Keeper::make_full(const std::string& data_path, bool link_data, std::string_view reason,
                       os::Keeping keeping) {
  const bool made = make(data_path, reason, keeping,
                         [&](const std::string& into, const std::string& folder, Clock::time_point when,
                             const std::string& why) {
                           return make_backup(fs_, into, folder, data_path, link_data, when, cards_(), why);
                         });
  last_linked_ = made && link_data;
  return made;
}

bool Keeper::keep(const std::string& data_path, std::string_view reason, os::Keeping keeping) {
  return make_full(data_path, true, reason, keeping);
}

bool Keeper::keep_before_images(const std::string& data_path, const os::BeforeImages& images,
                                std::string_view reason, os::Keeping keeping) {
  // Told as the change commits, when the data file holds the new state already: what it
  // overwrote is kept as it was, however much of the file that is.
  return make(data_path, reason, keeping,
              [&](const std::string& into, const std::string& folder, Clock::time_point when,
                  const std::string& why) {
                return make_changes_backup(fs_, into, folder, images, when, cards_(), why);
              });
}

void Keeper::not_replaced() {
  // A backup sharing the data file would change with every edit made to it from now on.
  // Its number goes back with it, as the folder is as it was.
  if (last_made_ && last_linked_) {
    remove_tree(fs_, last_made_->path);
    give_back_sequence(fs_, os::folder_of(last_made_->path), last_made_->sequence - 1);
  }
  last_made_.reset();
}

Keeper::FolderState Keeper::look(const std::string& data_path) {
  const std::string folder = os::folder_of(data_path);
  FolderState state;
  for (const char* name : kKeptFiles) {
    // A file may be a link: what it names is looked at.
    std::string path;
    os::FileInfo info;
    if (fs_.real_path(name == kDataFile ? data_path : folder + "/" + name, path) != 0 || fs_.look(path, info) != 0) {
      state.marks.push_back(-1);
      continue;
    }
    state.marks.insert(state.marks.end(), {static_cast<std::int64_t>(info.id.dev),
                                           static_cast<std::int64_t>(info.id.ino), info.bytes, info.changed_ns});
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
  make_full(data_path, false, reason, os::Keeping::Wanted);
  seen_ = now;
}

void Keeper::editing_tick(const std::string& data_path) {
  const Clock::time_point now = now_();
  if (now - last_tick_keep_ < kEditingPeriod) return;
  last_tick_keep_ = now;
  keep_if_changed(data_path, "editing");
}

}  // namespace backup
