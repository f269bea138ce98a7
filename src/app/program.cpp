#include "app/program.h"

#include "backup/backup_place.h"
#include "backup/restore.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "store/transaction.h"
#include "os/leftovers.h"
#include "os/path_rule.h"
#include "os/program_behind.h"
#include "text/cp932.h"

namespace app {

Program::Program(os::FileLayer& fs, host::Host& screen)
    : fs(fs), screen(screen, folder), host(this->screen), file(fs, host) {
  // What a killed index maker left in the cache goes with every change, of the window's
  // and of the command line's alike.
  if (const std::optional<std::string> cache = cardindex::default_cache_dir()) file.leftover_places.emplace_back(*cache, ".idx");
}

void Program::keep_backups(backup::Keeper::Warn warn) {
  keeper = std::make_unique<backup::Keeper>(
      fs, backup::backups_root(), [] { return backup::Clock::now(); }, std::move(warn),
      [this] { return index.record_count; });
  file.keep_hook = keeper.get();
}

void Program::follow_folder() {
  folder.turn_on(fs, [this] {
    // The data file as opened: a name the file-open dialog gave is a full one already.
    const std::string& data = file.data_file_name;
    std::vector<std::string> names{!data.empty() && data[0] == '/' ? data : os::full_path(fs, data)};
    for (const char* name : {defs::kClassFile, defs::kFieldFile, defs::kTitleFile, defs::kAttrFile, defs::kPresetFile}) {
      names.push_back(os::full_path(fs, name));
    }
    return names;
  });
}

bool Program::data_file_held_elsewhere() {
  int h = -1;
  if (fs.open(file.data_file_name, os::OpenMode::ReadOnly, h) != 0) return false;
  const bool held = fs.lock(h) == os::kAccessDenied;
  fs.close(h);
  return held;
}

std::string Program::data_path() const { return os::full_path(fs, kDataFileName); }

void Program::backup_session_started() {
  if (keeper) keeper->session_started(data_path());
}

void Program::backup_editing_tick() {
  if (keeper) keeper->editing_tick(data_path());
}

void Program::backup_session_ended() {
  if (keeper) keeper->keep_if_changed(data_path(), "session");
}

namespace {
std::optional<std::string> backup_folder(Program& p, const std::optional<std::string>& from) {
  const std::optional<std::string> root = backup::backups_root();
  if (!root) return std::nullopt;
  if (from) return backup::backup_folder_named(p.fs, *root, *from);
  return backup::backup_folder_of(p.fs, *root, os::folder_of(p.data_path()));
}
}  // namespace

std::vector<backup::Backup> Program::backups(const std::optional<std::string>& from) {
  const std::optional<std::string> folder = backup_folder(*this, from);
  return folder ? backup::list_backups(fs, *folder) : std::vector<backup::Backup>{};
}

std::string Program::restore_caption() { return text::sj("バックアップから戻す"); }

Program::Restored Program::restore_backup(std::size_t index, const std::optional<std::string>& from) {
  const std::optional<std::string> folder = backup_folder(*this, from);
  if (!folder) return {};
  const std::vector<backup::Backup> all = backup::list_backups(fs, *folder);
  if (index >= all.size()) return {};
  if (file.data_file_open) file.f_close();
  try {
    backup::restore_backup(fs, all, index, backup::last_sequence(fs, *folder), data_path(), file.keep_hook,
                            std::nullopt, file.journal());
  } catch (const backup::Refused& r) {
    return {false, r.text};
  } catch (const os::StateNotKept&) {
    return {};  // the keeper has told why; the folder is as it was
  }
  return {true, {}};
}

void Program::load_class_list() {
  // The class list is the first file start-up reads: what a kill or a power cut left
  // unfinished in the folder is put right before it.
  recover_folder();
  defs::load_class_list(file, defs);
}

void Program::recover_folder() { store::recover(fs, file.data_path()); }


void Program::load_field_lists() {
  defs::fld_file_open(file, defs);
  defs::fld2_file_open(file, defs);
  defs::fld3_file_open(file, defs);
}

void Program::load_presets() {
  defs::fld4_file_open(file, defs);
  defs::rebuild_preset_titles(defs);
}

void Program::use_search_index() {
  if (const std::optional<std::string> dir = cardindex::default_cache_dir()) {
    search_index = std::make_unique<cardindex::SearchIndex>(*dir);
    // Made behind the work by the `mogura` installed beside this program; without one,
    // no index is made (one already there is still read).
    if (const std::optional<std::string> maker = os::program_beside("mogura")) search_index->make_behind_with(*maker);
  }
}

void Program::index_behind() {
  if (search_index) search_index->build_behind(file, index);
}

store::WalkResult Program::walk() {
  if (!search_index) return store::file_read_all(file, index);
  if (search_index->restore(file, index)) return store::WalkResult::Loaded;
  search_index->before_walk(file);
  try {
    const store::WalkResult result = store::file_read_all(file, index);
    search_index->walked(file, index, result);
    return result;
  } catch (const store::ChainStop& stop) {
    search_index->walked(file, index, store::walk_result(stop));
    throw;
  }
}

store::WalkResult Program::open_data_file_at_start() {
  file.data_file_name = kDataFileName;
  recover_folder();
  // A data file that is there but held or shut is reported with its code, never taken
  // for a missing one.
  if (const int code = file.probe(kDataFileName)) {
    if (code == os::kFileNotFound) return store::WalkResult::NotOpen;
    throw os::IoError(code);
  }
  file.quiz_open();
  return walk();
}

std::optional<std::string> Program::new_file_question() {
  if (file.data_file_open) file.f_close();
  const int there = file.probe(kDataFileName);
  if (there != 0 && there != os::kFileNotFound) throw os::IoError(there);  // held or shut: kept
  if (there != 0) return std::nullopt;
  return text::sj("すでにQA.QAFがあります.新しく新規に作成します.");
}

std::string Program::new_file_caption() { return text::sj("データ新規作成"); }

bool Program::Filenew(bool go_on) {
  const std::string path = os::full_path(fs, kDataFileName);
  if (file.data_file_open) file.f_close();
  const int there = file.probe(kDataFileName);
  if (there != 0 && there != os::kFileNotFound) throw os::IoError(there);  // held or shut: kept
  if (there == 0 && !go_on) {
    file.quiz_open();
    walk();
    return false;
  }
  store::Change change(file, "new");
  defs::will_write_definition_file(file, defs::kClassFile, defs::default_class_lines());
  store::write_new_data_file(file, path);
  for (auto& name : defs.class_names) name.clear();
  defs.class_count = 0;
  defs::write_definition_file(file, defs::kClassFile, defs::default_class_lines());
  change.commit();
  defs.class_count = 10;
  load_class_list();
  return true;
}

bool Program::Fileopn() {
  const std::optional<std::string> chosen = host.open_file_dialog("", "");
  if (!chosen) return false;
  if (file.data_file_open) file.f_close();
  file.data_file_name = *chosen;
  recover_folder();
  file.quiz_open();
  return true;
}

std::array<std::optional<int>, 6> Program::saved_column_widths() {
  if (!file.data_file_open) return {};
  file.read_record(0);
  return search::read_saved_widths(file.record_buffer.subject.view());
}

namespace {

// The widths start-up takes from a header's subject: those saved, the start widths else.
std::array<int, 6> widths_taken_from(std::string_view subject) {
  std::array<int, 6> widths = search::kStartWidths;
  const std::array<std::optional<int>, 6> saved = search::read_saved_widths(subject);
  for (std::size_t k = 0; k < widths.size(); ++k) {
    if (saved[k]) widths[k] = *saved[k];
  }
  return widths;
}

}  // namespace

void Program::save_column_widths(const std::array<int, 6>& widths) {
  if (!file.data_file_open) return;
  file.read_record(0);
  const std::string saved = search::format_saved_widths(widths);
  // Widths the next start-up would take as they are need no write: a session that only
  // looked leaves the data file (and the index made from it) as it found them.
  if (widths_taken_from(file.record_buffer.subject.view()) == widths_taken_from(saved)) return;
  // A change as every other: a kill during the write leaves the old widths, never half.
  store::Change change(file, "column-widths");
  file.record_buffer.subject.assign(saved);
  file.write_record(0);
  change.commit();
}

}  // namespace app
