/*
 * Fills four memos and the preset list from the shared definitions, and saves each page by its own
 * button. A save handler first runs lines_storable: if that refuses a line, nothing is written and
 * the dialog stays open; otherwise the page is saved and the dialog closes. Presets take another
 * path: a click on the list opens the preset editor, and preset_no and preset_edit in the shared
 * definitions carry the line there and back.
 */
#include "ui/tform3.h"

#include <vector>

#include "defs/definition_files.h"
#include "os/io_result.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "text/text_file.h"
#include "ui/failure.h"
#include "ui/tform1.h"
#include "ui/tform8.h"

namespace ui {

TForm3::TForm3(TForm1& main, TForm8& preset_editor) : main_(main), editor_(preset_editor) {}

void TForm3::activate() {
  if (const std::optional<os::IoError> failed = failure_of([this] { FormActivate(); })) {
    main_.prog.host.io_error_box(os::error_text(*failed));
  }
}

void TForm3::FormActivate() {
  // Ordered by the page numbers 0 to 4 that the save handlers pass to lines_storable for its
  // message.
  page_captions = {"Class", "Field", "Title", "Attribute", "Class2"};
  const defs::Definitions& d = main_.prog.defs;
  Memo1.clear();
  // The names count from 1, so element 0 is left out. This page shows class_count lines, the other
  // three memos a constant number.
  for (int k = 1; k <= d.class_count; ++k) Memo1.lines.push_back(d.class_names[static_cast<std::size_t>(k)]);
  Memo2.clear();
  for (int k = 1; k <= defs::kFieldCount; ++k) Memo2.lines.push_back(d.field_names[static_cast<std::size_t>(k)]);
  Memo3.clear();
  for (int k = 1; k <= defs::kTitleCount; ++k) Memo3.lines.push_back(d.title_names[static_cast<std::size_t>(k)]);
  Memo4.clear();
  for (int k = 1; k <= defs::kAttrCount; ++k) Memo4.lines.push_back(d.attr_names[static_cast<std::size_t>(k)]);
  refill_presets();
}

void TForm3::refill_presets() {
  ListBox1.clear();
  for (int k = 1; k <= defs::kPresetCount; ++k) ListBox1.add(main_.prog.defs.preset_lines[static_cast<std::size_t>(k)]);
}

bool TForm3::lines_storable(const std::vector<std::string>& lines, int page, std::size_t limit) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line is cut before the check, since a break beyond the limit would not be saved. The cut
    // keeps the front of the line, so `at` also fits lines[i].
    const std::size_t at = text::first_line_break(text::cut_bytes(lines[i], limit));
    if (at == std::string::npos) continue;
    main_.prog.host.message_box(page_captions[static_cast<std::size_t>(page)] + " " + std::to_string(i + 1) +
                                    text::sj("行目: この文字は保存できません (") + text::line_break_name(lines[i][at]) + ")",
                                caption, host::Buttons::Ok);
    return false;
  }
  return true;
}

void TForm3::BitBtn1Click() {
  if (!lines_storable(Memo1.lines, 0, defs::kClassBytes)) return;
  defs::save_definition_page(main_.prog.file, Memo1.lines, main_.prog.defs.class_names, defs::kClassLimit,
                             defs::kClassBytes, defs::kClassFile);
  close();
}

void TForm3::BitBtn3Click() {
  if (!lines_storable(Memo2.lines, 1, defs::kFieldBytes)) return;
  defs::save_definition_page(main_.prog.file, Memo2.lines, main_.prog.defs.field_names, defs::kFieldCount,
                             defs::kFieldBytes, defs::kFieldFile);
  close();
}

void TForm3::BitBtn4Click() {
  if (!lines_storable(Memo3.lines, 2, defs::kTitleBytes)) return;
  defs::save_definition_page(main_.prog.file, Memo3.lines, main_.prog.defs.title_names, defs::kTitleCount,
                             defs::kTitleBytes, defs::kTitleFile);
  close();
}

void TForm3::BitBtn5Click() {
  if (!lines_storable(Memo4.lines, 3, defs::kAttrBytes)) return;
  defs::save_definition_page(main_.prog.file, Memo4.lines, main_.prog.defs.attr_names, defs::kAttrCount,
                             defs::kAttrBytes, defs::kAttrFile);
  close();
}

void TForm3::BitBtn6Click() {
  const auto& p = main_.prog.defs.preset_lines;
  if (!lines_storable(std::vector<std::string>(p.begin() + 1, p.end()), 4, defs::kPresetBytes)) return;
  defs::write_definition_file(main_.prog.file, defs::kPresetFile, std::vector<std::string>(p.begin() + 1, p.end()));
  close();
}

void TForm3::BitBtn2Click() { close(); }

void TForm3::ListBox1Click() {
  defs::Definitions& d = main_.prog.defs;
  // The list counts from 0 and the presets from 1: item 4 is preset 5, and no selection (-1) gives
  // preset 1.
  d.preset_no = ListBox1.item_index < 0 ? 1 : ListBox1.item_index + 1;
  if (d.preset_no > defs::kPresetCount) d.preset_no = defs::kPresetCount;
  d.preset_edit = d.preset_lines[static_cast<std::size_t>(d.preset_no)];
  main_.prog.host.show_modal(editor_);
  // When the editor closes without its OK, preset_edit still holds the line copied above and this
  // changes nothing. An edit is in memory from here on; BitBtn6Click writes it to the file.
  d.preset_lines[static_cast<std::size_t>(d.preset_no)] = d.preset_edit;
  refill_presets();
}

}  // namespace ui
