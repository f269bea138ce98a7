// One run of mogura: start-up as the desktop program does it, then one command.
#pragma once

#include <string>
#include <vector>

#include "app/indexed_add.h"
#include "app/program.h"
#include "cli/cli_host.h"
#include "cli/options.h"
#include "edit/entry_record.h"
#include "edit/listing_state.h"
#include "search/listing.h"
#include "store/chain_index.h"
#include "os/folder_lock.h"

namespace cli {

class Tool {
 public:
  Tool();

  int run(std::string name, std::vector<std::string> args);
  // Makes the search index the command's walk found due, behind it: called once the
  // command's output is out.
  void index_behind();

 private:
  void say(const std::string& sjis);
  // A command that works on the data file has reported a message when start-up or the
  // command itself showed one (a damaged chain, a file not of this program).
  int result(int code) const;
  // False when start-up found a file of another kind: its message has been shown and the
  // file closed. No data file at all is the I/O error of a file not found.
  bool require_open();

  // The reading commands (read_commands.cpp).
  int cmd_check(Options& o);
  int cmd_count(Options& o);
  int cmd_classes(Options& o);
  int cmd_list(Options& o);
  int cmd_show(Options& o);
  int cmd_preset(Options& o);
  std::vector<search::ListedRow> listing(Options& o, int current_class);
  int print_rows(const std::vector<search::ListedRow>& rows, bool json);

  // The writing commands (write_commands.cpp).
  // True when QA.QAF is there to be replaced; one there but not usable throws its code.
  bool data_file_there();
  int cmd_new(Options& o);
  int cmd_export(Options& o);
  int cmd_import(Options& o);
  int cmd_compact(Options& o);

  // The card edits (card_commands.cpp).
  int cmd_add(Options& o);
  int cmd_insert(Options& o);
  int cmd_modify(Options& o);
  int cmd_delete(Options& o);
  // The listing an edit works on, as the main window holds it after listing class
  // --class under the filter; false when there is no data file of ours or nothing was
  // listed (the message is shown).
  bool list_for_edit(Options& o, edit::ListingState& st);
  // The entry dialog's OK on the blank card an Add or Insert step wrote; prints its number.
  // `by_index`: the Add step that placed the card from the search index.
  int fill_new_card(Options& o, edit::EntryMode mode, const edit::ListingState& st,
                    app::IndexedAdd* by_index = nullptr);
  // Refused unless rows first..last all show a card of the listing.
  static void require_rows(const edit::ListingState& st, int first, int last);
  // The given fields written over the card in the record buffer, as the entry dialog's
  // OK writes them, and the buffer written to `record`. The texts not given are the
  // card's own with `keep_texts` (Modify), else empty (a new card's emptied fields).
  void write_card(const CardFields& card, std::int32_t record, bool keep_texts);

  // Class maintenance (class_commands.cpp).
  int cmd_class_add(Options& o);
  int cmd_class_insert(Options& o);
  int cmd_class_delete(Options& o);
  // qo_file_open after a class change: the class list loaded again and relisted.
  void reload_classes();
  // The Class page of the definition dialog saved with line k named NAME.
  void name_class(int k, const std::string& sjis_name);
  // Refused unless class k is in the class list, as a row of the class list box.
  void require_class(int k) const;

  // The backup commands (backup_commands.cpp).
  int cmd_backups(Options& o);
  int cmd_restore(Options& o);

  os::FolderHold folder_;  // first, so that it is let go last
  CliHost host_;
  app::Program program_;
  store::WalkResult start_walk_ = store::WalkResult::NotOpen;
};

}  // namespace cli
