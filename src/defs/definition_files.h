// Loading and writing the definition files of the working directory. Missing files are
// created with their defaults, or only filled in memory with them where the data file is
// used for reading alone (DataFile::use); other failures throw IoError (checked I/O).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "defs/definitions.h"
#include "store/data_file.h"
#include "os/file_layer.h"
#include "text/sjis.h"

namespace defs {

inline constexpr const char* kClassFile = "QA.CTL";
inline constexpr const char* kFieldFile = "QA_fld1.CTL";
inline constexpr const char* kTitleFile = "QA_fld2.CTL";
inline constexpr const char* kAttrFile = "QA_fld3.CTL";
inline constexpr const char* kPresetFile = "QA_fld4.CTL";

// The existence test is the data file's (exist); the full names come from the path rule (full_path).
// qo_file_open's load: class_names and class_count (relisting is relist_classes).
void load_class_list(store::DataFile& file, Definitions& defs);
// Sets class_count from class_names and returns the rows of the class list box.
std::vector<std::string> relist_classes(Definitions& defs);

void fld_file_open(store::DataFile& file, Definitions& defs);
void fld2_file_open(store::DataFile& file, Definitions& defs);
void fld3_file_open(store::DataFile& file, Definitions& defs);
void fld4_file_open(store::DataFile& file, Definitions& defs);

// Writes `lines` (each with CR LF) as the whole file `name` of the working directory,
// through a temporary file renamed over the old one.
void write_definition_file(store::DataFile& file, const char* name, const std::vector<std::string>& lines);

// Before a change replaces the data file as a whole: `name` is to hold `lines` once the
// new data file has its name, and is written after it (write_definition_file). The
// change's journal holds the lines from here, so that a kill between the two renames is
// finished by the next program that opens the folder. Nothing outside a change.
void will_write_definition_file(store::DataFile& file, const char* name, const std::vector<std::string>& lines);

// A page of the definition dialog saved: n lines (the page's lines, empty ones past its
// end), each cut to `limit` bytes, written as the whole file `name` and then stored as
// entries 1..n of `list`. The file is replaced at once or not at all, so the entries
// change only with it: a file that cannot be written leaves the list as it was.
template <std::size_t N>
void save_definition_page(store::DataFile& file, const std::vector<std::string>& page,
                          std::array<std::string, N>& list, int n, std::size_t limit, const char* name) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    lines.push_back(at < page.size() ? std::string(text::cut_bytes(page[at], limit)) : std::string());
  }
  write_definition_file(file, name, lines);
  for (int i = 1; i <= n; ++i) list[static_cast<std::size_t>(i)] = lines[static_cast<std::size_t>(i - 1)];
}

// The ten lines "1." to "10." of a new class list.
std::vector<std::string> default_class_lines();

}  // namespace defs
