// Arbitrary definition files through their loaders, and arbitrary preset lines through
// the preset reading rule and the preset titles. Every entry keeps its byte limit, and a
// list written back and loaded again is the list it was.
#include <cstdint>
#include <cstdlib>

#include "defs/definition_files.h"
#include "defs/presets.h"
#include "support/scripted_host.h"
#include "memory_file_layer.h"
#include "store/data_file.h"
#include "os/io_result.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

template <std::size_t N>
std::vector<std::string> lines_of(const std::array<std::string, N>& list, int count) {
  return std::vector<std::string>(list.begin() + 1, list.begin() + 1 + count);
}

template <std::size_t N>
void require_within(const std::array<std::string, N>& list, std::size_t limit) {
  for (const std::string& e : list) require(e.size() <= limit);
}

void load_all(store::DataFile& file, defs::Definitions& d) {
  defs::load_class_list(file, d);
  defs::relist_classes(d);
  defs::fld_file_open(file, d);
  defs::fld2_file_open(file, d);
  defs::fld3_file_open(file, d);
  defs::fld4_file_open(file, d);
  defs::rebuild_preset_titles(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* names[] = {defs::kClassFile, defs::kFieldFile, defs::kTitleFile, defs::kAttrFile, defs::kPresetFile};
  const std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzing::MemoryFileLayer fs;
  fs.put(names[data[0] % 5], contents);
  if (data[0] & 0x80) {
    // The same text in every file at once.
    for (const char* name : names) fs.put(name, contents);
  }
  host::ScriptedHost host;
  store::DataFile file(fs, host);
  defs::Definitions d;
  try {
    load_all(file, d);
  } catch (const os::IoError&) {
    std::abort();  // the memory files never fail
  }
  require(d.class_count >= 0 && d.class_count <= defs::kClassLimit);
  require_within(d.class_names, defs::kClassBytes);
  require_within(d.field_names, defs::kFieldBytes);
  require_within(d.title_names, defs::kTitleBytes);
  require_within(d.attr_names, defs::kAttrBytes);
  require_within(d.preset_lines, defs::kPresetBytes);
  require_within(d.preset_titles, defs::kPresetTitleBytes);

  for (int k = 1; k <= defs::kPresetCount; ++k) {
    const defs::PresetFields f = defs::read_preset(d.preset_lines[static_cast<std::size_t>(k)]);
    require(f.range.size() <= 2);
  }
  // The reading rule on the whole text, not cut to a preset line's 50 bytes.
  const defs::PresetFields whole = defs::read_preset(contents);
  require(whole.range.size() <= 2);
  require(defs::preset_title(contents).size() <= defs::kPresetTitleBytes);
  d.title_for_key(contents);

  // Written back as the definition dialog saves them, the lists load as they were.
  defs::Definitions again = d;
  defs::write_definition_file(file, defs::kClassFile, lines_of(d.class_names, defs::kClassLimit));
  defs::write_definition_file(file, defs::kFieldFile, lines_of(d.field_names, defs::kFieldCount));
  defs::write_definition_file(file, defs::kTitleFile, lines_of(d.title_names, defs::kTitleCount));
  defs::write_definition_file(file, defs::kAttrFile, lines_of(d.attr_names, defs::kAttrCount));
  defs::write_definition_file(file, defs::kPresetFile, lines_of(d.preset_lines, defs::kPresetCount));
  load_all(file, again);
  require(again.class_names == d.class_names);
  require(again.class_count == d.class_count);
  require(again.field_names == d.field_names);
  require(again.title_names == d.title_names);
  require(again.attr_names == d.attr_names);
  require(again.preset_lines == d.preset_lines);
  require(again.preset_titles == d.preset_titles);
  return 0;
}
