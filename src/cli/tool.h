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
#include "store/compaction.h"
#include "store/transaction.h"
#include <optional>
#include "os/folder_lock.h"

namespace edit {
class AppendRun;
}

namespace cli {

// The given fields written over card `rec` as the entry dialog's OK writes them. The
// texts not given are the card's own with `keep_texts` (Modify), else empty (a new card's
// emptied fields).
void fill_card(store::QuizRecord& rec, const CardFields& card, bool keep_texts);

class Tool;

// A command of the command line: the options it takes, its arguments and its handler.
struct Command {
  const char* name;
  unsigned takes;
  bool reads_only;  // writes nothing in the folder: works on a read-only one, or a full disk
  std::size_t min_args, max_args;
  std::size_t numbers;  // how many of the leading arguments are numbers
  int (Tool::*handler)(Options&);  // null for the group of the class commands
};

// A line of a batch: the edit it names, checked as its command checks its arguments.
struct BatchLine {
  int number;  // in the input, from 1
  const Command* cmd;
  Options options;
};

class Tool {
 public:
  // Without `backups`, no backup is kept of the folder (a batch's trial on a copy).
  explicit Tool(bool backups = true);

  int run(std::string name, std::vector<std::string> args);
  // Makes the search index the command's walk found due, behind it: called once the
  // command's output is out.
  void index_behind();

 private:
  // The command named, null for none.
  static const Command* find_command(const std::string& name);
  // The command `name` and the words after it name, the second word of a class command
  // taken from `args`; "class" alone is the group of the class commands, with no handler.
  // A name of no command is bad usage.
  static const Command& named_command(std::string& name, std::vector<std::string>& args);
  // The command's arguments parsed and checked as far as they can be before the folder
  // is read: bad usage throws UsageError, a text an edit cannot store Refusal.
  static Options checked_options(const Command& cmd, const std::vector<std::string>& args);

  // The folder put right, held for the command, and started up; a writing command's change
  // begun.
  void enter_folder(const Command& cmd, const Options& o);
  // Refused, before anything is written, when the data file the command works on is not
  // there (QA.QAF, or the FILE export reads).
  void require_data_file(const Command& cmd, const Options& o);
  // Start-up as the desktop program's: the definition files, then the data file.
  void start_up(bool use_index);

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
  // The rows of the listing: the grid's first 5000 (capped_ says whether it holds more),
  // or, with --all, every row.
  std::vector<search::ListedRow> listing(Options& o, int current_class);
  // The hint for a row past the grid's of a capped listing, else nothing.
  std::string past_the_cap(int row) const;
  int print_rows(const std::vector<search::ListedRow>& rows, bool json);
  // Every row of the listing printed plainly as the walk finds it, none kept: what
  // `--all` without `--json` prints, the same bytes as print_rows.
  int stream_rows(Options& o, int current_class);

  // The writing commands (write_commands.cpp).
  // True when QA.QAF is there to be replaced; one there but not usable throws its code.
  bool data_file_there();
  // The window's question before a file is replaced, told with the option that answers it.
  int refuse_overwrite(const std::string& question);
  int cmd_new(Options& o);
  int cmd_export(Options& o);
  int cmd_import(Options& o);
  // Refused, before the folder is read, when the file to import looks like UTF-8 without
  // --utf8, or like Shift-JIS with it.
  static void check_import_encoding(const Options& o);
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
  void require_rows(const edit::ListingState& st, int first, int last) const;
  // fill_card on the card in the record buffer, and the buffer written to `record`.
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

  // Many edits in one command (batch_command.cpp).
  int cmd_batch(Options& o);
  // The lines of the batch's input (its FILE, or standard input), each checked before the
  // folder is read: a line that cannot be an edit, or whose arguments its command would
  // refuse, throws a Refusal naming it.
  void read_batch(const Options& o);
  // The lines applied in order, as one run of this program; a refused line throws its
  // Refusal, naming it in `where`. `first_run`, when given, is the plan of the Adds the
  // lines begin with, made on the folder as it stands.
  void apply_lines(std::vector<BatchLine> lines, const std::string& where, edit::AppendRun* first_run);
  // The lines applied to a copy of the folder's files, which is then removed: a line the
  // folder would refuse is refused before the folder itself is written.
  void try_on_copy(const std::vector<BatchLine>& lines, const std::string& where);

  // The backup commands (backup_commands.cpp).
  int cmd_backups(Options& o);
  int cmd_restore(Options& o);

  // A writing command is one change (store/transaction.h): its files are on the disk, or
  // put back, before it says anything of its result.
  void commit_change();
  // What a compaction came to (damage, cards left out), on standard error as the window
  // tells it.
  void tell_compacted(const store::Compacted& compacted);

  os::FolderHold folder_;  // first, so that it is let go last
  CliHost host_;
  app::Program program_;
  store::WalkResult start_walk_ = store::WalkResult::NotOpen;
  struct {
    std::string where;  // the input's name in messages
    std::vector<BatchLine> lines;
  } batch_;
  std::optional<store::Change> change_;  // after program_, so that it ends first
  bool in_batch_ = false;  // the edits of a batch commit as one change, at its end
  bool capped_ = false;    // the last listing left rows past the grid's 5000 out
};

}  // namespace cli
