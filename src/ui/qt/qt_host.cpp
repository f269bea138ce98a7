#include "ui/qt/qt_host.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "os/file_layer.h"
#include "os/io_result.h"
#include "os/replacing_file.h"
#include "text/cp932.h"
#include "ui/forms.h"
#include "ui/qt/print_form.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {
namespace {

// Shown for a form whose view has not been registered: it says which form it stands
// for and ends like the window's close box.
class PlaceholderView : public ModalView {
 public:
  PlaceholderView(host::ModalForm& form, TForm1& main, QWidget* parent) : ModalView(form, main, parent) {
    setWindowTitle(QString::fromLatin1(form.form_name().data(), static_cast<int>(form.form_name().size())));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(windowTitle(), this));
    auto* close = new QPushButton(words("閉じる"), this);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
  }
};

// The help window: closed by Escape and by Ctrl+W, as a help window is.
class HelpWindow : public QTextBrowser {
 public:
  explicit HelpWindow(QWidget* parent) : QTextBrowser(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool ctrl_w = event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier;
    if (event->key() == Qt::Key_Escape || ctrl_w || event->matches(QKeySequence::Close)) {
      close();
      event->accept();
      return;
    }
    QTextBrowser::keyPressEvent(event);
  }
};

// A pattern whose letters match in either case, in the wildcard syntax of the dialog.
QString any_case(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      out += c;
    }
  }
  return out;
}

// The help file as text: UTF-8 when it is valid UTF-8, else the program's Shift-JIS.
QString decode_help(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8(bytes);
  if (utf8.hasError()) s = qs(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return s;
}

// The width a window needs for its caption to show whole in the title bar.
int caption_width(const QString& caption) {
  // The title bar is drawn by the window manager in a font of its own, often bold and a
  // little larger than the program's; beside the caption it keeps room for the box's
  // icon and its close button.
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  return QFontMetrics(font).horizontalAdvance(caption) + 96;
}

}  // namespace

void fit_file_columns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  // Size and type as Japanese shows them: "999.9 KiB" and the widest type names, with
  // the room a column title keeps for its sort mark.
  const QFontMetrics metrics(list->font());
  const int margin = 2 * metrics.averageCharWidth() + 16;
  QHeaderView* header = list->header();
  const QString samples[] = {QLocale::system().formattedDataSize(999'900), words("CSV ドキュメント"),
                             QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat)};
  for (int column = 1; column <= 3; ++column) {
    const int wanted = metrics.horizontalAdvance(samples[column - 1]) + margin;
    if (header->count() > column && header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
  }
  // The type of a file is named by the model once its folder is read: wider names then
  // widen their column.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    QObject::connect(model, &QFileSystemModel::directoryLoaded, list, [list] {
      const int before = list->header()->sectionSize(2);
      list->resizeColumnToContents(2);
      if (list->header()->sectionSize(2) < before) list->header()->resizeSection(2, before);
    });
  }
}

QString choose_file(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setOptions(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setViewMode(QFileDialog::Detail);
  fit_file_columns(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

void keep_caption_whole(QMessageBox& box) {
  // QMessageBox sizes itself from its layout: a spacer as wide as the caption needs
  // makes it at least that wide.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(caption_width(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

QtHost::QtHost(std::string title) : title_(std::move(title)) {}

QtHost::~QtHost() {
  if (busy_) QApplication::restoreOverrideCursor();
}

void QtHost::set_main_window(QWidget* window, std::function<void()> mirror) {
  main_ = window;
  mirror_ = std::move(mirror);
}

void QtHost::register_view(const std::string& form_name, ViewFactory factory) {
  factories_[form_name] = std::move(factory);
}

ModalView* QtHost::shown_view(const host::ModalForm& form) const {
  const auto it = shown_.find(&form);
  return it == shown_.end() ? nullptr : it->second;
}

QWidget* QtHost::parent_window() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (main_ && main_->isVisible()) return main_;
  if (QWidget* active = QApplication::activeWindow()) return active;
  // Before the main window is shown (a box of start-up): over the splash, so that a
  // window manager keeps the box in front of it and never lets it open behind.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return w;
  }
  return main_;
}

QString box_text(std::string_view sjis) {
  QString s = qs(sjis);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

host::Answer QtHost::show_box(const Box& box) {
  // Ending: a retry is given up and a question cancelled, without a word.
  const host::Answer quiet =
      box.kind == BoxKind::Retry || box.buttons == host::Buttons::OkCancel ? host::Answer::Cancel : host::Answer::Ok;
  if (ending_) return quiet;
  if (mirror_) mirror_();
  if (answer_hook) return answer_hook(box);
  QMessageBox mb(parent_window());
  mb.setWindowTitle(qs(box.caption));
  mb.setTextFormat(Qt::PlainText);
  mb.setText(box_text(box.text));
  QAbstractButton* cancel = nullptr;
  switch (box.kind) {
    case BoxKind::Message:
      mb.setIcon(QMessageBox::NoIcon);
      mb.addButton(QMessageBox::Ok);
      if (box.buttons == host::Buttons::OkCancel) cancel = mb.addButton(QMessageBox::Cancel);
      mb.setDefaultButton(QMessageBox::Ok);
      mb.setEscapeButton(cancel ? cancel : mb.button(QMessageBox::Ok));
      break;
    case BoxKind::IoError:
      mb.setIcon(QMessageBox::Critical);
      mb.addButton(QMessageBox::Ok);
      break;
    case BoxKind::Retry: {
      mb.setIcon(QMessageBox::Warning);
      QPushButton* retry = mb.addButton(words("再試行(&R)"), QMessageBox::AcceptRole);
      cancel = mb.addButton(words("中止(&A)"), QMessageBox::RejectRole);
      mb.setDefaultButton(retry);
      mb.setEscapeButton(cancel);
      break;
    }
  }
  keep_caption_whole(mb);
  // The box takes the arrow even while a command shows the hourglass.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  mb.exec();
  QApplication::restoreOverrideCursor();
  if (ending_) return quiet;
  return cancel && mb.clickedButton() == cancel ? host::Answer::Cancel : host::Answer::Ok;
}

void QtHost::warm_up_boxes() {
  // The first box of a session loads its style, its icon and the glyphs of its Japanese
  // words, a frame's time or more: drawn once unseen when the window has come up, the
  // first record box opens as fast as the ones after it.
  QMessageBox mb(main_);
  mb.setIcon(QMessageBox::Warning);
  mb.setText(words("カードの表示：問題と答え、ノート、メモ。再試行・中止"));
  mb.addButton(QMessageBox::Ok);
  keep_caption_whole(mb);
  (void)mb.grab();
}

host::Answer QtHost::message_box(std::string_view text, std::string_view caption, host::Buttons buttons) {
  return show_box({BoxKind::Message, std::string(text), std::string(caption), buttons});
}

void QtHost::io_error_box(std::string_view text) {
  show_box({BoxKind::IoError, std::string(text), title_, host::Buttons::Ok});
}

bool QtHost::retry_box(std::string_view text) {
  return show_box({BoxKind::Retry, std::string(text), title_, host::Buttons::OkCancel}) == host::Answer::Ok;
}

QString dialog_filter(std::string_view filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << any_case(p.trimmed());
    filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtHost::open_file_dialog(std::string_view filter, std::string_view title) {
  if (ending_) return std::nullopt;
  if (mirror_) mirror_();
  const QString qfilter = dialog_filter(filter);
  const QString chosen =
      file_hook ? file_hook(qfilter, qs(title)) : choose_file(parent_window(), qs(title), QDir::currentPath(), qfilter);
  if (chosen.isEmpty() || ending_) return std::nullopt;
  const QFileInfo info(QDir::current().absoluteFilePath(chosen));
  if (!QDir::setCurrent(info.absolutePath())) return std::nullopt;
  // The name goes to the file layer as the file system spells it.
  return QFile::encodeName(info.absoluteFilePath()).toStdString();
}

void QtHost::set_cursor(host::Cursor cursor) {
  if (cursor == host::Cursor::Busy && !busy_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
  } else if (cursor == host::Cursor::Default && busy_) {
    QApplication::restoreOverrideCursor();
    busy_ = false;
  }
}

void QtHost::repaint(std::string_view) {
  if (mirror_) mirror_();
  // What the mirror changed is drawn now, before the command goes on; what did not
  // change is not drawn again.
  if (main_) QCoreApplication::sendPostedEvents(main_, QEvent::UpdateRequest);
}

void QtHost::show_modal(host::ModalForm& form) {
  if (!forms_) return;
  form.reset_closed();
  form.activate();
  if (ending_) return;  // as if its close box ended it at once
  if (mirror_) mirror_();
  ModalView* view = nullptr;
  const auto it = factories_.find(std::string(form.form_name()));
  if (it != factories_.end()) view = it->second(form, *forms_, parent_window());
  if (!view) view = new PlaceholderView(form, forms_->Form1, parent_window());
  shown_[&form] = view;
  view->refresh();
  if (!form.closed()) view->exec();
  shown_.erase(&form);
  delete view;
}

void QtHost::end_quietly() {
  ending_ = true;
  // Each exec() under the one that runs now returns as the stack unwinds.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  }
}

void QtHost::show_help(std::string_view file) {
  const QString name = QString::fromStdString(std::string(file));
  // The file of the working directory (read through the file layer, as every file of
  // the folder is), else the copy built into the program.
  QByteArray bytes;
  QUrl base = QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/'));
  bool readable = true;
  try {
    const std::string own = os::read_whole_file(os::posix_file_layer(), std::string(file));
    bytes = QByteArray(own.data(), static_cast<qsizetype>(own.size()));
  } catch (const os::IoError& e) {
    readable = false;
    if (e.code() == os::kFileNotFound) {
      QFile built_in(QStringLiteral(":/help/") + name);
      base = QUrl(QStringLiteral("qrc:/help/"));
      readable = built_in.open(QIODevice::ReadOnly);
      if (readable) bytes = built_in.readAll();
    }
  }
  if (!readable) {
    show_box({BoxKind::Message, text::sj("ヘルプファイル ") + std::string(file) + text::sj(" が見つかりません"), title_,
              host::Buttons::Ok});
    return;
  }
  const QString contents = decode_help(bytes);
  const bool first = !help_;
  if (first) {
    help_ = new HelpWindow(main_);
    help_->setObjectName(QStringLiteral("help"));
    help_->setWindowFlag(Qt::Window);
    help_->setOpenExternalLinks(true);
    help_->resize(600, 460);
  }
  help_->setWindowTitle(qs(title_) + words(" ヘルプ"));
  help_->setSearchPaths({base.isLocalFile() ? base.toLocalFile() : QStringLiteral(":/help")});
  help_->document()->setBaseUrl(base);
  if (Qt::mightBeRichText(contents)) {
    help_->setHtml(contents);
  } else {
    help_->setPlainText(contents);
  }
  if (!help_->isVisible() && main_) {
    // Opened over the middle of the main window.
    const QRect over = main_->frameGeometry();
    help_->move(over.center() - QPoint(help_->width() / 2, help_->height() / 2));
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void QtHost::print_form(host::ModalForm& form) { print_form_image(form, shown_view(form)); }

}  // namespace ui::qt
