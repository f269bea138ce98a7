#include "app/program.h"

#include "backup/backup_place.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "store/transaction.h"
#include "os/leftovers.h"
#include "os/path_rule.h"
#include "text/cp932.h"

namespace app {

void Program::keep_backups(backup::Keeper::Warn warn) {
  keeper = std::make_unique<backup::Keeper>(
      backup::backups_root(), [] { return backup::Clock::now(); }, std::move(warn),
      [this] { return index.record_count; });
  file.keep_hook = keeper.get();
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

void Program::load_class_list() {
  // The class list is the first file start-up reads: what a kill or a power cut left
  // unfinished in the folder is put right before it.
  recover_folder();
  defs::load_class_list(file, defs);
}

void Program::recover_folder() { store::recover(fs, file.data_path()); }

void Program::remove_cache_leftovers() {
  if (const std::optional<std::string> cache = cardindex::default_cache_dir())
    os::remove_leftover_temporaries(fs, *cache, ".idx");
}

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
  }
}

void Program::index_behind() {
  if (search_index) search_index->build_behind(file, index);
}

store::WalkResult Program::walk() {
  if (!search_index) return store::file_read_all(file, index);
  if (search_index->restore(file, index)) return store::WalkResult::Loaded;
  search_index->before_walk(file);
  const store::WalkResult result = store::file_read_all(file, index);
  search_index->walked(file, index, result);
  return result;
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

bool Program::Filenew() {
  const std::string path = os::full_path(fs, kDataFileName);
  if (file.data_file_open) file.f_close();
  const int there = file.probe(kDataFileName);
  if (there != 0 && there != os::kFileNotFound) throw os::IoError(there);  // held or shut: kept
  if (there == 0) {
    const host::Answer a = host.message_box(text::sj("すでにQA.QAFがあります.新しく新規に作成します."),
                                            text::sj("データ新規作成"), host::Buttons::OkCancel);
    if (a == host::Answer::Cancel) {
      file.quiz_open();
      walk();
      return false;
    }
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

void Program::save_column_widths(const std::array<int, 6>& widths) {
  if (!file.data_file_open) return;
  file.read_record(0);
  file.record_buffer.subject.assign(search::format_saved_widths(widths));
  file.write_record(0);
}

}  // namespace app
