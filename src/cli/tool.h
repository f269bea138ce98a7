// One run of mogura: start-up as the desktop program does it, then one command.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "cli/cli_host.h"
#include "cli/options.h"
#include "search/listing.h"
#include "store/chain_index.h"

namespace cli {

class Tool {
 public:
  Tool();

  int run(const std::string& name, const std::vector<std::string>& args);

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
  int print_rows(const std::vector<search::ListedRow>& rows);

  // The writing commands (write_commands.cpp).
  int cmd_new(Options& o);
  int cmd_export(Options& o);
  int cmd_import(Options& o);
  int cmd_compact(Options& o);

  CliHost host_;
  app::Program program_;
  store::WalkResult start_walk_ = store::WalkResult::NotOpen;
};

}  // namespace cli
