// How soon the desktop program lists again after another program has changed its folder.
// The real window (offscreen, or on the display of Xvfb) works on DIR and lists class 1;
// then, ROUNDS times, a child process adds a card to class 1 with mogura and prints the
// time (CLOCK_REALTIME, ns) at which its change was complete, and this program takes the
// time at which the window's count label on the screen shows the new count. The change is made in DIR
// itself where the folder's lock lets a command in while the window is open; else it is
// made in SIDE (a copy of DIR) and brought over by PATCH, a command given OLD and NEW that
// prints the time its change was complete
// (bench/patch_records.py writes the changed records in place, as mogura's edit does;
// a copy renamed over QA.QAF is how a whole-file rewrite arrives).
//
//   QT_QPA_PLATFORM=offscreen MOGURA_EXE=build/src/mogura PATCH=... build/bench/desktop_follow DIR SIDE [ROUNDS]
//
// bench/desktop_follow.sh prepares the folders and runs it.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/qt/desktop.h"
#include "ui/qt/program_entry.h"

namespace {

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Follow {
  Follow(ui::qt::Desktop& d, std::string mogura, std::string dir, std::string side, int rounds)
      : d(d), mogura(std::move(mogura)), dir(std::move(dir)), side(std::move(side)), rounds(rounds) {}
  ui::qt::Desktop& d;
  std::string mogura, dir, side;
  int rounds;
  std::string patch = std::getenv("PATCH") ? std::getenv("PATCH") : "cp";
  bool in_place = true;
  int round = 0;
  QString label;              // the count label on the screen before the change
  long long changed_at = 0;   // told by the child
  long long shown_at = 0;     // the label showed the new count
  std::vector<double> ms;
  QTimer poll;

  void list_class_one() {
    ui::TForm1& f = d.forms.Form1;
    d.window.forward([&f] {
      f.ListBox1.item_index = 0;
      for (int i = 0; i < f.ListBox1.count(); ++i) f.ListBox1.set_selected(i, i == 0);
      f.ListBox1Click();
    });
  }
  std::string command() const {
    const std::string subject = " add --class 1 --subject follow" + std::to_string(round) + " >/dev/null";
    if (in_place) return "'" + mogura + "' -C '" + dir + "'" + subject + " && date +%s%N";
    return "'" + mogura + "' -C '" + side + "'" + subject + " && " + patch + " '" + dir + "/QA.QAF' '" + side +
           "/QA.QAF'";
  }
  void next() {
    if (round == rounds) {
      std::vector<double> s = ms;
      std::sort(s.begin(), s.end());
      std::printf("change made %s; %zu rounds: median %.1f ms, max %.1f ms, min %.1f ms; grid rows %d\n",
                  in_place ? "in DIR by mogura" : ("by mogura in SIDE, brought over by " + patch).c_str(), s.size(),
                  s[s.size() / 2], s.back(), s.front(), d.forms.Form1.listing.row_count);
      d.window.close();
      return;
    }
    label = d.window.controls().Label3->text();
    changed_at = shown_at = 0;
    auto* child = new QProcess;
    QObject::connect(child, &QProcess::finished, child, [this, child](int code) {
      const std::string out = child->readAllStandardOutput().trimmed().toStdString();
      child->deleteLater();
      if (code != 0 && in_place) {
        // The window's hold keeps commands out of the folder: the change comes through SIDE.
        std::printf("mogura in DIR while the window is open: exit %d; changing through SIDE instead\n", code);
        in_place = false;
        QTimer::singleShot(100, [this] { next(); });
        return;
      }
      changed_at = std::atoll(out.c_str());
      settle();
    });
    child->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command())});
  }
  void settle() {
    if (changed_at == 0 || shown_at == 0) return;
    ms.push_back(static_cast<double>(shown_at - changed_at) / 1e6);
    ++round;
    QTimer::singleShot(300, [this] { next(); });
  }
  void start() {
    list_class_one();
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      if (shown_at == 0 && !label.isEmpty() && d.window.controls().Label3->text() != label) {
        shown_at = now_ns();
        settle();
      }
    });
    poll.start();
    QTimer::singleShot(500, [this] { next(); });
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: desktop_follow DIR SIDE [ROUNDS]\n");
    return 64;
  }
  const char* exe = std::getenv("MOGURA_EXE");
  std::string dir = argv[1], side = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 20;
  // NO_INDEX=1: the window without its search index (--no-index).
  const bool no_index = std::getenv("NO_INDEX") && std::string(std::getenv("NO_INDEX")) == "1";
  char no_index_flag[] = "--no-index";
  char* args[] = {argv[0], no_index ? no_index_flag : argv[1], argv[1], nullptr};
  Follow* follow = nullptr;
  const int rc = ui::qt::run_desktop(no_index ? 3 : 2, args, [&](ui::qt::Desktop& d) {
    follow = new Follow(d, exe ? exe : "mogura", dir, side, rounds);
    follow->start();
  });
  delete follow;
  return rc;
}
