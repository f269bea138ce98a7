#include "demo/demo_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>

#include <cstdio>

#include "ui/qt/desktop.h"

namespace ui::qt {
namespace {

constexpr int kStepPause = 250;  // ms between steps, so that every step is painted

void click(QWidget* target, QPoint at) {
  const QPointF global = target->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void save(QWidget* w, const QString& file) {
  if (!w->grab().save(file, "PNG")) std::fprintf(stderr, "MOGURA_SCRIPT: cannot save %s\n", qPrintable(file));
}

// Ends a dialog as its OK button would.
void press_ok(QWidget* modal) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (!ok && !box->buttons().isEmpty()) ok = box->buttons().first();
    if (ok) ok->click();
    return;
  }
  if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))) {
    ok->click();
    return;
  }
  modal->close();
}

}  // namespace

DemoScript::DemoScript(Desktop& desktop, const QString& steps) : desktop_(desktop) {
  for (const QString& s : steps.split(QRegularExpression(QStringLiteral("[;\n]")), Qt::SkipEmptyParts)) {
    if (!s.trimmed().isEmpty()) steps_ << s.trimmed();
  }
  watcher_.setInterval(100);
  connect(&watcher_, &QTimer::timeout, this, &DemoScript::watch_modal);
}

void DemoScript::run() {
  watcher_.start();
  QTimer::singleShot(kStepPause * 2, this, &DemoScript::next);
}

void DemoScript::next() {
  if (at_ >= steps_.size()) return;
  const QString line = steps_[at_++];
  if (hold_) {
    // A held dialog runs its own event loop inside the step that opened it, so the next
    // step is set going before this one runs.
    const bool wait = line.startsWith(QLatin1String("wait "));
    const int pause = wait ? std::max(0, line.section(QLatin1Char(' '), 1).toInt()) : 0;
    QTimer::singleShot(kStepPause + pause, this, &DemoScript::next);
    if (!wait) step(line);
    return;
  }
  const int pause = step(line);
  QTimer::singleShot(kStepPause + pause, this, &DemoScript::next);
}

int DemoScript::step(const QString& line) {
  const QString word = line.section(QLatin1Char(' '), 0, 0);
  const QString rest = line.section(QLatin1Char(' '), 1);
  MainWindow& w = desktop_.window;
  const MainWindow::Controls& c = w.controls();
  TForm1& f = desktop_.forms.Form1;
  if (word == QLatin1String("shot")) {
    save(&w, rest);
  } else if (word == QLatin1String("help")) {
    if (QWidget* help = desktop_.host.help_window()) save(help, rest);
  } else if (word == QLatin1String("class")) {
    const int row = rest.toInt() - 1;
    if (QListWidgetItem* item = c.ListBox1->item(row)) {
      c.ListBox1->scrollToItem(item);
      click(c.ListBox1->viewport(), c.ListBox1->visualItemRect(item).center());
    }
  } else if (word == QLatin1String("grid")) {
    const QModelIndex index = c.grid_model->index(rest.toInt() - 1, 0);
    if (index.isValid()) {
      c.StringGrid1->scrollTo(index);
      click(c.StringGrid1->viewport(), c.StringGrid1->visualRect(index).center());
    }
  } else if (word == QLatin1String("type")) {
    SearchBox* boxes[] = {c.Edit1, c.Edit2, c.Edit3};
    const int n = rest.section(QLatin1Char(' '), 0, 0).toInt();
    if (n >= 1 && n <= 3) {
      SearchBox* box = boxes[n - 1];
      box->setFocus();
      QInputMethodEvent commit;
      commit.setCommitString(rest.section(QLatin1Char(' '), 1));
      QApplication::sendEvent(box, &commit);
    }
  } else if (word == QLatin1String("menu")) {
    const std::pair<const char*, MenuItem*> items[] = {
        {"KO1", &f.KO1},         {"Open1", &f.Open1},     {"I1", &f.I1},          {"E1", &f.E1},
        {"Exit1", &f.Exit1},     {"K1", &f.K1},           {"K2", &f.K2},          {"Delete1", &f.Delete1},
        {"KX1", &f.KX1},         {"K3", &f.K3},           {"Show1", &f.Show1},    {"SeqnoN1", &f.SeqnoN1},
        {"ClassC1", &f.ClassC1}, {"AttributeA1", &f.AttributeA1}, {"TitleT1", &f.TitleT1}, {"Noten1", &f.Noten1},
        {"SubjectS1", &f.SubjectS1}, {"KK1", &f.KK1},     {"K2M1", &f.K2M1},      {"AimaiA1", &f.AimaiA1},
        {"KS1", &f.KS1},         {"About1", &f.About1},   {"DatabaseD1", &f.DatabaseD1}, {"Help1", &f.Help1},
    };
    for (const auto& [name, item] : items) {
      if (rest == QLatin1String(name)) {
        if (QAction* a = w.action(*item)) a->trigger();
      }
    }
  } else if (word == QLatin1String("modal")) {
    modal_files_ = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  } else if (word == QLatin1String("press")) {
    // A button of the open dialog, by its name (BitBtn2, the entry dialog's Print).
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* b = modal->findChild<QAbstractButton*>(rest)) b->click();
    }
  } else if (word == QLatin1String("hold")) {
    hold_ = true;
  } else if (word == QLatin1String("release")) {
    hold_ = false;
  } else if (word == QLatin1String("preset")) {
    // A row of the definition dialog's Class2 page, which opens the preset editor.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* tabs = modal->findChild<QTabWidget*>()) tabs->setCurrentIndex(tabs->count() - 1);
      if (auto* list = modal->findChild<QListWidget*>(QStringLiteral("ListBox1"))) {
        if (QListWidgetItem* item = list->item(rest.toInt() - 1)) {
          click(list->viewport(), list->visualItemRect(item).center());
        }
      }
    }
  } else if (word == QLatin1String("wait")) {
    return std::max(0, rest.toInt());
  } else if (word == QLatin1String("quit")) {
    w.close();
  } else {
    std::fprintf(stderr, "MOGURA_SCRIPT: unknown step: %s\n", qPrintable(line));
  }
  return 0;
}

void DemoScript::watch_modal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) {
    seen_modal_ = nullptr;
    return;
  }
  if (modal != seen_modal_) {
    seen_modal_ = modal;
    seen_polls_ = 0;
    return;
  }
  // Saved once it has stood long enough to be painted.
  if (++seen_polls_ < 3) return;
  if (!modal_files_.isEmpty()) {
    save(modal, modal_files_.takeFirst());
  } else if (hold_) {
    return;
  } else {
    std::fprintf(stderr, "MOGURA_SCRIPT: closing %s\n", qPrintable(modal->windowTitle()));
  }
  seen_modal_ = nullptr;
  press_ok(modal);
}

}  // namespace ui::qt
