#include "defs/definition_files.h"

#include "defs/presets.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "store/transaction.h"
#include "text/sjis.h"

namespace defs {
namespace {

// exist() takes a file that cannot be opened for writing for a missing one. A file that
// is there all the same must not lose its lines to the defaults after a passing fault:
// it is tried once more, loaded when it opens now, and what keeps it shut is reported
// (a write-protected file still ends with access denied, unchanged).
//
// A program that only reads the folder (DataFile::Use other than Write) takes a file it
// can see for one that is there; what keeps it from being read is then reported.
bool missing(store::DataFile& file, const char* name, const std::string& path) {
  if (file.use != store::DataFile::Use::Write) {
    os::FileId id;
    return file.fs().identity(path, id) == os::kFileNotFound;
  }
  if (file.exist(name)) return false;
  os::FileId id;
  if (file.fs().identity(path, id) != 0) return true;
  os::check_writable_or_missing(file.fs(), path);
  return false;
}

// The shared shape of the loaders: every entry to its start value; a missing file is
// created with `defaults` (which then become the entries when `defaults_are_entries`),
// or, in a program that only reads, filled in memory alone, so that reading works on a
// read-only folder or a full disk and the file is written by the next command that writes;
// otherwise lines are read into entries 1..count, each cut to `limit` bytes, at least
// one line, until the end of the file.
template <std::size_t N>
void load_list(store::DataFile& file, const char* name, std::array<std::string, N>& list, int count,
               std::size_t limit, const std::string& start_value, const std::vector<std::string>& defaults,
               bool defaults_are_entries) {
  for (auto& e : list) e = start_value;
  const std::string path = os::full_path(file.fs(), name);
  if (missing(file, name, path)) {
    if (file.use == store::DataFile::Use::Write) write_definition_file(file, name, defaults);
    if (defaults_are_entries) {
      for (std::size_t i = 0; i < defaults.size(); ++i) list[i + 1] = defaults[i];
    }
    return;
  }
  os::TextFileIn in(file.fs(), path);
  int k = 1;
  do {
    list[static_cast<std::size_t>(k)] = in.reader().read_line(limit);
    ++k;
  } while (k <= count && !in.reader().eof());
  in.close();
}

}  // namespace

std::vector<std::string> default_class_lines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back(std::to_string(i) + ".");
  return lines;
}

void load_class_list(store::DataFile& file, Definitions& defs) {
  defs.class_count = 0;
  load_list(file, kClassFile, defs.class_names, kClassLimit, kClassBytes, std::string(), default_class_lines(), true);
}

std::vector<std::string> relist_classes(Definitions& defs) {
  std::vector<std::string> rows;
  for (int k = 1; k <= kClassLimit && !defs.class_names[static_cast<std::size_t>(k)].empty(); ++k) {
    rows.push_back(defs.class_names[static_cast<std::size_t>(k)]);
  }
  defs.class_count = static_cast<int>(rows.size());
  return rows;
}

void fld_file_open(store::DataFile& file, Definitions& defs) {
  load_list(file, kFieldFile, defs.field_names, kFieldCount, kFieldBytes, text::spaces(8),
            std::vector<std::string>(kFieldCount, text::spaces(8)), false);
}

void fld2_file_open(store::DataFile& file, Definitions& defs) {
  load_list(file, kTitleFile, defs.title_names, kTitleCount, kTitleBytes, std::string(),
            std::vector<std::string>(kTitleCount, std::string()), false);
}

void fld3_file_open(store::DataFile& file, Definitions& defs) {
  load_list(file, kAttrFile, defs.attr_names, kAttrCount, kAttrBytes, text::spaces(8),
            std::vector<std::string>(kAttrCount, text::spaces(8)), false);
}

void fld4_file_open(store::DataFile& file, Definitions& defs) {
  // A new preset file holds 50 blanks a line: no comma, so every preset reads as empty.
  load_list(file, kPresetFile, defs.preset_lines, kPresetCount, kPresetBytes, kDefaultPresetLine,
            std::vector<std::string>(kPresetCount, text::spaces(kPresetBytes)), true);
}

namespace {
std::string file_text(const std::vector<std::string>& lines) {
  std::string contents;
  for (const std::string& line : lines) text::append_line(contents, line);
  return contents;
}
}  // namespace

void write_definition_file(store::DataFile& file, const char* name, const std::vector<std::string>& lines) {
  const std::string full = os::full_path(file.fs(), name);
  // Inside a change the file as it stands goes into the change's journal first.
  if (store::Journal* journal = file.journal()) journal->cover_file(full);
  os::write_whole_file(file.fs(), full, file_text(lines));
}

void will_write_definition_file(store::DataFile& file, const char* name, const std::vector<std::string>& lines) {
  if (store::Journal* journal = file.journal()) journal->will_become(os::full_path(file.fs(), name), file_text(lines));
}

}  // namespace defs
