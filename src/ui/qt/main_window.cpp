/*
 * Builds the main window's widgets from tables of design-pixel places and keeps them in step with
 * form_, which holds the state and the handlers. Clicks and the like go through forward(), which
 * runs a handler as an event of the form and then calls refresh() to show the result; plain typing
 * and keyboard selection are only stored. While the view changes its own widgets updating_ is
 * above zero, so that the signals this causes are not written back. After construction start()
 * takes the scale from the form, shows the window and begins timer and folder watching.
 */
#include "ui/qt/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include "ui/qt/qt_text.h"

namespace ui::qt {
namespace {

// Places and sizes of the form's controls, in the form's design pixels.
constexpr int kPanelHeight = 25;
constexpr int kSpeedButtonWidth = 30;
constexpr int kSpeedButtonHeight = 25;
constexpr int kRowHeight = 15;
constexpr int kGridLeft = 8;
constexpr int kGridTop = 152;
constexpr int kFontPixels = 13;
constexpr int kSeqnoWidth = 32;  // the Seqno column as the table gives it
// These two places have names because the status picture is placed from them as well: its left
// edge is 399 + 121 + 10 = 530 and its top 32.
const QRect kEdit1(399, 51, 121, 21);
const QRect kRadioButton2(468, 32, 60, 17);

using Handler = void (TForm1::*)();

// An item view redraws its rows whenever its window is activated or deactivated; with
// the same colours in both states there is nothing to redraw, and the event is kept from it.
class NoRedrawOnActivation : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The event is swallowed only when the two colour groups really are equal; a view whose
    // inactive colours differ still gets it and repaints.
    return w && w->palette().isEqual(QPalette::Active, QPalette::Inactive);
  }
};

}  // namespace

QPalette same_when_inactive(QPalette pal) {
  // White is set for all colour groups before the loop, which then copies each active brush to the
  // inactive group. The disabled group otherwise keeps its own colours.
  pal.setColor(QPalette::Window, Qt::white);
  // The window looks the same behind a box as in front: a widget whose palette has no
  // inactive colours of its own is not repainted when a box takes or gives back the
  // focus, which would redraw the lists, the grid and the menu bar on every box.
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    pal.setBrush(QPalette::Inactive, r, pal.brush(QPalette::Active, r));
  }
  return pal;
}

QFont main_window_font(int pixels) {
  QFont f;
  // The second family serves where the first is not installed.
  f.setFamilies({words("ＭＳ ゴシック"), QStringLiteral("IPAGothic")});
  f.setPixelSize(pixels);
  return f;
}

MainWindow::MainWindow(Forms& forms, QtHost& host) : form_(forms.Form1), host_(host) {
  setObjectName(QStringLiteral("Form1"));
  setWindowIcon(program_icon());
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  setCentralWidget(central);
  // The palette is set before the controls are made, so that they inherit equal active and
  // inactive colours, which the event filter below depends on.
  setPalette(same_when_inactive(palette()));
  setAutoFillBackground(true);
  central->setAutoFillBackground(true);
  build_controls();
  build_grid();
  build_menus();
  auto* same = new NoRedrawOnActivation(this);
  for (QWidget* view : {static_cast<QWidget*>(c_.StringGrid1), static_cast<QWidget*>(c_.ListBox1),
                        static_cast<QWidget*>(c_.ListBox3)}) {
    view->installEventFilter(same);
  }
  // The layout touches buttons, lists and grid, so it can run only after the three build steps.
  // start() runs it again once the scale is taken from the form.
  apply_layout();
  host_.set_main_window(this, [this] { refresh(); });
  connect(&timer_, &QTimer::timeout, this, &MainWindow::tick);
}

// The host was given a callback that captures this window, so it is taken back before the window
// goes.
MainWindow::~MainWindow() { host_.set_main_window(nullptr, nullptr); }

// Only names the widget and records its design place; apply_layout() does the positioning, and can
// so repeat it at another scale. A zero width or height means that the widget takes the size of
// its contents. The same widget is returned, so callers may cast it to the type they have just
// made.
QWidget* MainWindow::place(QWidget* widget, const char* name, QRect design) {
  widget->setObjectName(QString::fromLatin1(name));
  placed_.push_back({widget, design});
  return widget;
}

void MainWindow::build_controls() {
  QWidget* client = centralWidget();
  build_speed_buttons(client);
  build_check_boxes(client);
  build_labels(client);
  build_class_lists(client);
  build_search_controls(client);

  // The status picture: drawn right of Edit1, level with RadioButton2.
  c_.status_picture = static_cast<QLabel*>(
      place(new QLabel(client), "status_picture", QRect(kEdit1.left() + kEdit1.width() + 10, kRadioButton2.top(), 0, 0)));
  // Opaque, so that a flip of the picture repaints the picture alone, not the form under it.
  c_.status_picture->setAutoFillBackground(true);
}

void MainWindow::build_speed_buttons(QWidget* client) {
  c_.Panel1 = static_cast<QFrame*>(place(new QFrame(client), "Panel1", QRect(0, 0, 0, kPanelHeight)));
  c_.Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  // Entry 0 is a filler, so that handlers, button ids and SpeedButtons all use the numbers 1 to 6.
  const Handler speed_handlers[] = {nullptr,
                                    &TForm1::SpeedButton1Click,
                                    &TForm1::SpeedButton2Click,
                                    &TForm1::SpeedButton3Click,
                                    &TForm1::SpeedButton4Click,
                                    &TForm1::SpeedButton5Click,
                                    &TForm1::SpeedButton6Click};
  for (int i = 1; i <= 6; ++i) {
    auto* b = new QToolButton(c_.Panel1);
    b->setCheckable(true);
    b->setAutoRaise(false);
    group->addButton(b, i);
    const std::string name = "SpeedButton" + std::to_string(i);
    // The buttons stand side by side from x = 2: the third starts at 2 + 30 × 2 = 62.
    place(b, name.c_str(), QRect(2 + kSpeedButtonWidth * (i - 1), 0, kSpeedButtonWidth, kSpeedButtonHeight));
    c_.SpeedButtons[static_cast<std::size_t>(i)] = b;
    const Handler h = speed_handlers[i];
    connect(b, &QToolButton::clicked, this, [this, h] { forward([this, h] { (form_.*h)(); }); });
  }
}

void MainWindow::build_check_boxes(QWidget* client) {
  // The frame goes first so that the count labels lie on it.
  c_.Bevel1 = static_cast<QFrame*>(place(new QFrame(client), "Bevel1", QRect(8, 88, 105, 41)));
  c_.Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  struct Box {
    QCheckBox** widget;
    CheckBox* model;
    const char* name;
    QRect design;
    Handler handler;
  };
  const Box boxes[] = {
      {&c_.CheckBox1, &form_.CheckBox1, "CheckBox1", QRect(14, 29, 80, 17), &TForm1::CheckBox1Click},
      {&c_.CheckBox2, &form_.CheckBox2, "CheckBox2", QRect(14, 46, 80, 17), &TForm1::CheckBox2Click},
      {&c_.CheckBox3, &form_.CheckBox3, "CheckBox3", QRect(14, 70, 80, 17), &TForm1::CheckBox3Click},
      {&c_.CheckBox4, &form_.CheckBox4, "CheckBox4", QRect(96, 39, 60, 17), &TForm1::CheckBox4Click},
  };
  for (const Box& b : boxes) {
    auto* w = new QCheckBox(client);
    *b.widget = w;
    place(w, b.name, b.design);
    CheckBox* model = b.model;
    const Handler h = b.handler;
    // clicked comes from the user and not from setChecked(), so refresh() can set the box without
    // running the handler. The new state goes into the form first, because the handler runs on the
    // form's value. The model and handler are captured by value, as the table is gone once this
    // method returns.
    connect(w, &QCheckBox::clicked, this, [this, model, h](bool checked) {
      model->checked = checked;
      forward([this, h] { (form_.*h)(); });
    });
  }
}

void MainWindow::build_labels(QWidget* client) {
  struct Text {
    QLabel** widget;
    const char* name;
    QRect design;
  };
  // Labels with a zero size follow their text. Label1 has a fixed 233 × 17 area, and refresh()
  // accordingly leaves its size alone.
  const Text labels[] = {
      {&c_.Label4, "Label4", QRect(16, 96, 0, 0)},    {&c_.Label3, "Label3", QRect(56, 96, 0, 0)},
      {&c_.Label6, "Label6", QRect(16, 112, 0, 0)},   {&c_.Label7, "Label7", QRect(56, 112, 0, 0)},
      {&c_.Label1, "Label1", QRect(160, 29, 233, 17)}, {&c_.Label2, "Label2", QRect(399, 104, 0, 0)},
  };
  for (const Text& t : labels) {
    *t.widget = new QLabel(client);
    place(*t.widget, t.name, t.design);
  }
}

void MainWindow::build_class_lists(QWidget* client) {
  c_.ListBox1 = static_cast<FormListBox*>(place(new FormListBox(client), "ListBox1", QRect(160, 48, 233, 94)));
  c_.ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  c_.ListBox3 = static_cast<FormListBox*>(place(new FormListBox(client), "ListBox3", QRect(162, 48, 231, 94)));
  c_.ListBox3->setSelectionMode(QAbstractItemView::SingleSelection);
  {
    QPalette green = c_.ListBox3->palette();
    green.setColor(QPalette::Base, QColor(0, 128, 0));
    green.setColor(QPalette::Text, Qt::white);
    green.setColor(QPalette::Highlight, QColor(0, 0, 128));
    green.setColor(QPalette::HighlightedText, Qt::white);
    c_.ListBox3->setPalette(green);
  }
  // This list covers nearly the same place as ListBox1. It starts hidden, and mirror() later shows
  // or hides each list as the form says.
  c_.ListBox3->hide();
  connect(c_.ListBox1, &QListWidget::clicked, this, [this](const QModelIndex&) {
    // The selection must be in the form before the handler runs, or the handler would work on the
    // previous one.
    c_.ListBox1->write_back(form_.ListBox1);
    forward([this] { form_.ListBox1Click(); });
  });
  // Selecting with the keyboard or Shift only moves the form's selection; it runs nothing.
  connect(c_.ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!updating_) c_.ListBox1->write_back(form_.ListBox1);
  });
  // This runs before the list has acted on the key, so the handler sees the selection as it was
  // when the key was pressed. What the key then changes is stored by on_key_done.
  c_.ListBox1->on_character_key = [this] {
    c_.ListBox1->write_back(form_.ListBox1);
    forward([this] { form_.ListBox1KeyPress(); });
  };
  c_.ListBox1->on_key_done = [this] {
    if (!updating_) c_.ListBox1->write_back(form_.ListBox1);
  };
  connect(c_.ListBox3, &QListWidget::clicked, this, [this](const QModelIndex&) {
    c_.ListBox3->write_back(form_.ListBox3);
    forward([this] { form_.ListBox3Click(); });
  });
  c_.ListBox3->on_key_done = [this] {
    if (!updating_) c_.ListBox3->write_back(form_.ListBox3);
  };
}

void MainWindow::build_search_controls(QWidget* client) {
  c_.radiobutton = static_cast<QRadioButton*>(place(new QRadioButton(client), "radiobutton", QRect(399, 32, 60, 17)));
  c_.RadioButton2 = static_cast<QRadioButton*>(place(new QRadioButton(client), "RadioButton2", kRadioButton2));
  // Unlike the check boxes, a radio button does not write its state into the form here. The
  // handler runs, and refresh() then sets both buttons from the form's checked values.
  connect(c_.radiobutton, &QRadioButton::clicked, this, [this] { forward([this] { form_.radiobuttonClick(); }); });
  connect(c_.RadioButton2, &QRadioButton::clicked, this, [this] { forward([this] { form_.RadioButton2Click(); }); });

  struct EditBox {
    SearchBox** widget;
    Edit* model;
    const char* name;
    QRect design;
  };
  const EditBox edits[] = {
      {&c_.Edit1, &form_.Edit1, "Edit1", kEdit1},
      {&c_.Edit2, &form_.Edit2, "Edit2", QRect(399, 79, 121, 21)},
      {&c_.Edit3, &form_.Edit3, "Edit3", QRect(399, 118, 82, 21)},
  };
  for (const EditBox& e : edits) {
    auto* box = new SearchBox(e.model->max_length, client);
    *e.widget = box;
    place(box, e.name, e.design);
    Edit* model = e.model;
    // Typing is no event of the form, but it decides whether Add and Insert do anything.
    box->on_edited = [this, model](const std::string& bytes) {
      model->text = bytes;
      // Only the menu items are brought up to date. No event of the form is run and no full
      // refresh follows each letter typed.
      form_.enable_menu_items();
      mirror_menu_items();
    };
    // Enter in any of the three boxes runs the same handler.
    box->on_enter = [this] { forward([this] { form_.KeywordEnter(); }); };
  }
}

// The form counts the fixed title rows and the view does not, so every row number is shifted by
// fixed_rows on its way across: with one fixed row, row 0 of the view is row 1 of the form. The
// same shift applies to the scroll position.
void MainWindow::build_grid() {
  GridView* view = new GridView(centralWidget());
  c_.StringGrid1 = view;
  view->setObjectName(QStringLiteral("StringGrid1"));
  c_.grid_model = new GridModel(form_.StringGrid1, this);
  // The model must be set before selectionModel() is connected below, since setting a model gives
  // the view a new selection model.
  view->setModel(c_.grid_model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by item makes the scroll bar's value a row number. The top_row arithmetic here and
  // in mirror_grid() relies on it.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideNone);
  view->setCornerButtonEnabled(false);
  view->setTabKeyNavigation(false);  // Tab leaves the grid
  QHeaderView* rows = view->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* cols = view->horizontalHeader();
  // Qt's usual minimum is wider than the single pixel that stands for a hidden column, so it is
  // lowered to 1.
  cols->setMinimumSectionSize(1);
  cols->setSectionsMovable(true);
  cols->setFirstSectionMovable(true);
  cols->setSectionsClickable(false);
  cols->setHighlightSections(false);
  cols->setStretchLastSection(false);
  cols->setSectionResizeMode(QHeaderView::Interactive);
  cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette pal = view->palette();
  pal.setColor(QPalette::Base, Qt::white);
  view->setPalette(pal);

  connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The clicked row is stored before the handler runs, as the handler gets no row passed to it.
    form_.StringGrid1.row = index.row() + form_.StringGrid1.fixed_rows;
    forward([this] { form_.StringGrid1Click(); }, TForm1::Acts::OnListedRows);
  });
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    // Moving with the keyboard only updates the form's row; no handler runs for it.
    if (!updating_ && current.isValid()) form_.StringGrid1.row = current.row() + form_.StringGrid1.fixed_rows;
  });
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!updating_) form_.StringGrid1.top_row = value + form_.StringGrid1.fixed_rows;
  });
  connect(cols, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    // The column number is the logical one, so it still fits col_widths after the user has dragged
    // columns into another order. Changes made by mirror_grid() are skipped, for reading them back
    // would add rounding errors.
    if (updating_ || column < 0 || column >= StringGrid::kCols) return;
    // A drag to 60 screen pixels at a factor of 1.2 is stored as 50.
    form_.StringGrid1.col_widths[static_cast<std::size_t>(column)] = scale_.column_design(size);
  });
  view->on_character_key = [this] { forward([this] { form_.StringGrid1KeyPress(); }, TForm1::Acts::OnListedRows); };
  view->on_resized = [this] { sync_visible_rows(); };
}

QAction* MainWindow::add_item(QMenu* menu, MenuItem& item, Handler handler, bool checkable) {
  QAction* a = menu->addAction(qs(item.caption));
  a->setCheckable(checkable);
  // triggered is sent when the user picks the item but not by setChecked(), so mirroring the check
  // marks starts no handler.
  connect(a, &QAction::triggered, this, [this, handler] { forward([this, handler] { (form_.*handler)(); }); });
  // The link keeps the address of the form's item, through which mirror_menu_items() and action()
  // find the pair again.
  menu_links_.push_back({a, &item});
  return a;
}

void MainWindow::build_menus() {
  QMenuBar* bar = menuBar();
  TForm1& f = form_;
  QMenu* file = bar->addMenu(QStringLiteral("File(&F)"));
  add_item(file, f.KO1, &TForm1::KO1Click, false);
  add_item(file, f.Open1, &TForm1::Open1Click, false);
  add_item(file, f.I1, &TForm1::I1Click, false);
  add_item(file, f.E1, &TForm1::E1Click, false);
  add_item(file, f.Restore1, &TForm1::Restore1Click, false);
  add_item(file, f.Exit1, &TForm1::Exit1Click, false);
  QMenu* edit = bar->addMenu(QStringLiteral("Edit(&E)"));
  // The modes are one choice, marked as one; Delete is a command among them.
  auto* modes = new QActionGroup(this);
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  modes->addAction(add_item(edit, f.K1, &TForm1::K1Click, true));
  modes->addAction(add_item(edit, f.K2, &TForm1::K2Click, true));
  modes->addAction(add_item(edit, f.Delete1, &TForm1::Delete1Click, true));
  add_item(edit, f.KX1, &TForm1::KX1Click, false);
  modes->addAction(add_item(edit, f.K3, &TForm1::K3Click, true));
  modes->addAction(add_item(edit, f.Show1, &TForm1::Show1Click, true));
  QMenu* select = bar->addMenu(QStringLiteral("Select(&S)"));
  // These items belong to no action group, so each can be checked on its own; the marks shown are
  // the form's.
  add_item(select, f.SeqnoN1, &TForm1::SeqnoN1Click, true);
  add_item(select, f.ClassC1, &TForm1::ClassC1Click, true);
  add_item(select, f.AttributeA1, &TForm1::AttributeA1Click, true);
  add_item(select, f.TitleT1, &TForm1::TitleT1Click, true);
  add_item(select, f.Noten1, &TForm1::Noten1Click, true);
  add_item(select, f.SubjectS1, &TForm1::SubjectS1Click, true);
  QMenu* option = bar->addMenu(QStringLiteral("Option(&O)"));
  add_item(option, f.KK1, &TForm1::KK1Click, true);
  add_item(option, f.K2M1, &TForm1::K2M1Click, true);
  add_item(option, f.AimaiA1, &TForm1::AimaiA1Click, true);
  QMenu* define = bar->addMenu(qs(f.KM1.caption));
  add_item(define, f.KS1, &TForm1::KS1Click, false);
  QMenu* info = bar->addMenu(QStringLiteral("Information(&I)"));
  add_item(info, f.About1, &TForm1::About1Click, false);
  add_item(info, f.DatabaseD1, &TForm1::DatabaseD1Click, false);
  // Help is an item of the menu bar itself, with its own click.
  QAction* help = bar->addAction(qs(f.Help1.caption));
  help->setShortcut(QKeySequence::HelpContents);
  // The help key also works while another window of the program is active, as long as no modal
  // window blocks this one.
  help->setShortcutContext(Qt::ApplicationShortcut);
  connect(help, &QAction::triggered, this, [this] { forward([this] { form_.Help1Click(); }); });
  menu_links_.push_back({help, &f.Help1});
}

QAction* MainWindow::action(const MenuItem& item) const {
  for (const MenuLink& link : menu_links_) {
    // Items are told apart by address, so a copy of a MenuItem finds nothing and gives null.
    if (link.item == &item) return link.action;
  }
  return nullptr;
}

// Places everything anew from the recorded design values, never from the current geometry, so
// repeated calls do not add up rounding errors. At a factor of 1.2, Edit1 goes from (399, 51) to
// (479, 61) and measures 145 × 25.
void MainWindow::apply_layout() {
  ++updating_;
  centralWidget()->setFont(main_window_font(scale_.px(kFontPixels)));
  for (const Placed& p : placed_) {
    const QRect& d = p.design;
    if (d.width() > 0 && d.height() > 0) {
      p.widget->setGeometry(scale_.px(d.x()), scale_.px(d.y()), scale_.px(d.width()), scale_.px(d.height()));
    } else {
      p.widget->move(scale_.px(d.x()), scale_.px(d.y()));
      p.widget->adjustSize();
    }
  }
  // Pictures keep their own size while they fit the button, else shrink with it.
  const QSize inner(scale_.px(kSpeedButtonWidth) - 6, scale_.px(kSpeedButtonHeight) - 5);
  for (int i = 1; i <= 6; ++i) {
    QToolButton* b = c_.SpeedButtons[static_cast<std::size_t>(i)];
    const QPixmap picture = speed_button_picture(i);
    b->setIcon(QIcon(picture));
    QSize size = picture.size();
    if (size.width() > inner.width() || size.height() > inner.height()) size.scale(inner, Qt::KeepAspectRatio);
    b->setIconSize(size);
  }
  const int row_h = scale_.px(kRowHeight);
  c_.ListBox1->set_row_height(row_h);
  c_.ListBox3->set_row_height(row_h);
  c_.StringGrid1->verticalHeader()->setDefaultSectionSize(row_h);
  c_.StringGrid1->horizontalHeader()->setFixedHeight(row_h + 2);
  c_.StringGrid1->horizontalHeader()->setFont(title_font());
  --updating_;
  // The grid's place and column widths depend on the form's current values and not on the recorded
  // table, so they are set separately.
  mirror_grid();
}

QFont MainWindow::title_font() const {
  // The grid's font, a size smaller while "Seqno" would be cut in its column (at some
  // scales the half-width letters of the font are a pixel too wide for it).
  QFont font = main_window_font(scale_.px(kFontPixels));
  const QString seqno = qs(form_.StringGrid1.cell(0, 0));
  // At a factor of 1 this leaves 32 - 4 = 28 pixels. The loop below stops at a 6-pixel font even
  // if the title still does not fit.
  const int room = scale_.column_px(kSeqnoWidth) - 4;  // the title's margins and the section's edge
  while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(seqno) > room) font.setPixelSize(font.pixelSize() - 1);
  return font;
}

void MainWindow::apply_window_size() {
  // The size is recorded before resize(), whose event may lead back into refresh(); with the
  // values already equal, refresh() does not call this method again.
  applied_width_ = form_.width;
  applied_height_ = form_.height;
  // The form sets the outer size; the frame around the window is taken off (it is known
  // once the window is on the screen).
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
  frame_ = frame;
  // The former value is put back, not simply false, because start() and moveEvent() call this with
  // the flag already set and need it to stay so.
  const bool was_sizing = sizing_;
  sizing_ = true;
  // With a form width of 800 at a factor of 1 and a frame 16 pixels wide in all, the client area
  // gets 784. The lower bound of 1 keeps the size valid.
  resize(std::max(1, scale_.px(form_.width) - frame.width()), std::max(1, scale_.px(form_.height) - frame.height()));
  sizing_ = was_sizing;
}

// The scale has to come first, since layout and window size are computed from it. The watcher is
// made last, so its notifications find a window that is already set up and shown.
void MainWindow::start() {
  scale_ = FormScale::for_ppi(form_.scaled, form_.pixels_per_inch);
  apply_layout();
  pictures_.load();
  applied_width_ = applied_height_ = 0;  // the size goes on the screen at the new scale
  refresh();
  centre_on_screen();
  started_ = true;
  // Sizes the window takes on while being shown are not the user's, so resizeEvent() must not
  // store them in the form.
  sizing_ = true;
  show();
  apply_window_size();  // again, now that the frame is known
  sizing_ = false;
  if (form_.Timer1.enabled) timer_.start(form_.Timer1.interval);
  // Every event of the form follows the folder first; a notification is one with
  // nothing else to do.
  folder_watcher_ = std::make_unique<FolderWatcher>([this] { return form_.prog.folder.names(); },
                                                    [this] { forward([] {}); });
}

// The common path for user actions: the handler changes the form, the screen is refreshed, and
// only then is a request to close carried out. The request is cleared before close(), and closed_
// keeps a window already closing from being closed again.
void MainWindow::forward(const std::function<void()>& handler, TForm1::Acts acts) {
  form_.event(handler, acts);
  refresh();
  if (form_.close_requested && !closed_) {
    form_.close_requested = false;
    close();
  }
}

// Copies the whole form to the screen, whatever the handler changed. updating_ is a counter and
// not a flag because such updates can nest: an inner one must not lift the guard of the outer one.
void MainWindow::refresh() {
  ++updating_;
  TForm1& f = form_;
  setWindowTitle(qs(f.caption));
  if (f.width != applied_width_ || f.height != applied_height_) apply_window_size();
  // Panel1 has no design width of its own; it is stretched over the client area here.
  c_.Panel1->setGeometry(0, 0, centralWidget()->width(), scale_.px(kPanelHeight));

  // One group: putting the down button down lets the others up.
  for (int i = 1; i <= 6; ++i) {
    const SpeedButton& model = f.SpeedButtons[static_cast<std::size_t>(i)];
    QToolButton* b = c_.SpeedButtons[static_cast<std::size_t>(i)];
    if (model.down && !b->isChecked()) b->setChecked(true);
    b->setToolTip(qs(model.hint));
  }
  const std::pair<QCheckBox*, const CheckBox*> boxes[] = {
      {c_.CheckBox1, &f.CheckBox1}, {c_.CheckBox2, &f.CheckBox2}, {c_.CheckBox3, &f.CheckBox3}, {c_.CheckBox4, &f.CheckBox4}};
  for (const auto& [w, m] : boxes) {
    w->setText(qs(m->caption));
    w->setChecked(m->checked);
  }
  const std::pair<QLabel*, const Label*> labels[] = {{c_.Label1, &f.Label1}, {c_.Label2, &f.Label2},
                                                     {c_.Label3, &f.Label3}, {c_.Label4, &f.Label4},
                                                     {c_.Label6, &f.Label6}, {c_.Label7, &f.Label7}};
  for (const auto& [w, m] : labels) {
    const QString t = qs(m->caption);
    // Unchanged texts are left alone, so a refresh does not lay out labels that stay the same.
    if (w->text() != t) {
      w->setText(t);
      if (w != c_.Label1) w->adjustSize();
    }
  }
  c_.ListBox1->mirror(f.ListBox1);
  c_.ListBox3->mirror(f.ListBox3);
  c_.radiobutton->setText(qs(f.radiobutton.caption));
  c_.RadioButton2->setText(qs(f.RadioButton2.caption));
  for (const auto& [w, m] : {std::pair{c_.radiobutton, &f.radiobutton}, std::pair{c_.RadioButton2, &f.RadioButton2}}) {
    // Taken out of the group for a moment, so that "none chosen" can be shown too.
    w->setAutoExclusive(false);
    w->setChecked(m->checked);
    w->setAutoExclusive(true);
  }
  c_.StringGrid1->set_empty_text(qs(f.empty_state()));
  c_.Edit1->show_sjis(f.Edit1.text);
  c_.Edit2->show_sjis(f.Edit2.text);
  c_.Edit3->show_sjis(f.Edit3.text);
  c_.Edit1->setVisible(f.Edit1.visible);
  c_.Edit2->setVisible(f.Edit2.visible);
  c_.Edit3->setVisible(f.Edit3.visible);
  mirror_menu_items();
  if (f.picture_to_draw != drawn_) show_picture();
  mirror_timer();
  --updating_;
  // Done after the count is lowered, as mirror_grid() raises it for itself and is also called from
  // apply_layout().
  mirror_grid();
}

void MainWindow::mirror_menu_items() {
  for (const MenuLink& link : menu_links_) {
    // Only checkable actions take a check mark, and only when it differs; enabled is set on every
    // item.
    if (link.action->isCheckable() && link.action->isChecked() != link.item->checked) {
      link.action->setChecked(link.item->checked);
    }
    link.action->setEnabled(link.item->enabled);
  }
}

void MainWindow::mirror_timer() {
  const Timer& model = form_.Timer1;
  // Setting the interval restarts a running timer's countdown. It is therefore done only for a new
  // value; otherwise frequent refreshes could keep putting off the tick.
  if (timer_.isActive() && timer_.interval() != model.interval) timer_.setInterval(model.interval);
  // Until start() has set started_, a refresh leaves the timer stopped even if the form has it
  // enabled.
  if (started_ && timer_.isActive() != model.enabled) {
    if (model.enabled) {
      timer_.start(model.interval);
    } else {
      timer_.stop();
    }
  }
}

void MainWindow::mirror_grid() {
  ++updating_;
  StringGrid& g = form_.StringGrid1;
  GridView* view = c_.StringGrid1;
  view->setGeometry(scale_.px(kGridLeft), scale_.px(kGridTop), scale_.px(g.width), scale_.px(g.height));
  if (c_.grid_model->sync()) view->settle();
  QHeaderView* cols = view->horizontalHeader();
  for (int k = 0; k < StringGrid::kCols; ++k) {
    const int want = scale_.column_px(g.col_widths[static_cast<std::size_t>(k)]);
    // The guard matters here: at 121 pixels per inch a width of 31 shows as 25, which would come
    // back as 32 if sectionResized were allowed to store it.
    if (cols->sectionSize(k) != want) cols->resizeSection(k, want);
  }
  const int rows = c_.grid_model->rowCount();
  const int current = g.row - g.fixed_rows;
  // A form row inside the fixed rows or past the end leaves the view's selection as it is. The
  // comparison avoids selecting the same row again on each refresh.
  if (current >= 0 && current < rows && view->currentIndex().row() != current) {
    // The current column is kept; with no current cell it is -1, and column 0 is used.
    const int col = std::max(0, view->currentIndex().column());
    view->selectionModel()->setCurrentIndex(c_.grid_model->index(current, col),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  QScrollBar* bar = view->verticalScrollBar();
  if (rows > 0) {
    // With 100 rows, 20 of them visible, and one fixed row, a top_row of 95 asks for 94. The bar
    // stops at 80, and top_row becomes 81.
    if (bar->value() != g.top_row - g.fixed_rows) bar->setValue(g.top_row - g.fixed_rows);
    // The screen cannot scroll past the last row; the form learns where it stopped.
    g.top_row = bar->value() + g.fixed_rows;
  }
  --updating_;
  // The number of whole rows depends on the grid's geometry and row height, so it is read after
  // both are in place.
  sync_visible_rows();
}

void MainWindow::sync_visible_rows() {
  const int rows = c_.StringGrid1->whole_visible_rows();
  // A grid too small for one whole row reports none; the form then keeps its last count and does
  // not receive a zero.
  if (rows > 0) form_.StringGrid1.visible_row_count = rows;
}

void MainWindow::show_picture() {
  // Remembering the number lets refresh() skip the drawing until the form asks for another
  // picture. The label takes the picture's own size, which is not scaled.
  drawn_ = form_.picture_to_draw;
  const QPixmap& pm = pictures_.picture(drawn_);
  c_.status_picture->setPixmap(pm);
  c_.status_picture->resize(pm.size());
}

// Runs the timer's handler without forward(), because a full refresh on each tick would be wasted
// work. A changed folder_reads shows that the event read the folder, and only then is everything
// refreshed; otherwise just the picture and the interval are updated.
void MainWindow::tick() {
  const int reads = form_.folder_reads;
  form_.event([this] { form_.Timer1Timer(); });
  if (form_.folder_reads != reads) refresh();  // the folder was read and listed again
  show_picture();
  if (timer_.interval() != form_.Timer1.interval) timer_.setInterval(form_.Timer1.interval);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A size the person gave the window goes into the form as the outer size in design
  // pixels; one that still shows as the form's own is left alone, so rounding never
  // creeps into it. The sizes the view sets itself are the form's already.
  if (!sizing_) {
    const QSize outer = isVisible() ? frameGeometry().size() : size();
    // At 121 pixels per inch a width of 801 shows as 636, which would convert back to 802. Since
    // 636 is still what 801 gives, the form's value stays.
    if (scale_.px(form_.width) != outer.width()) form_.width = scale_.design(outer.width());
    if (scale_.px(form_.height) != outer.height()) form_.height = scale_.design(outer.height());
    // Marks the new size as already shown, so the refresh that follows does not resize the window
    // again.
    applied_width_ = form_.width;
    applied_height_ = form_.height;
  }
  // Runs for the view's own resizing too, once started_ is set, since the form may have to fit its
  // grid to the new size.
  if (started_) forward([this] { form_.FormResize(); });
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A window manager puts its frame around the window some time after it is shown: the
  // outer size the form gave is set again once the frame is known, and the window
  // centred again.
  if (!started_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - size();
  // Nothing is done while the frame is the one already allowed for. If the form has a size not yet
  // applied, that is left to refresh().
  if (frame == frame_ || applied_width_ != form_.width || applied_height_ != form_.height) return;
  // This must be read before apply_window_size() stores the new frame. Only the first real frame
  // centres the window; at a later change of the frame it stays where the user has put it.
  const bool first = frame_.isEmpty();
  sizing_ = true;
  apply_window_size();
  if (first) centre_on_screen();
  sizing_ = false;
}

void MainWindow::centre_on_screen() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and the like. In an area of 1920 × 1040 at the
    // origin, an 800 × 600 window goes to (560, 220).
    const QRect avail = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(avail.x() + (avail.width() - outer.width()) / 2, avail.y() + (avail.height() - outer.height()) / 2);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    // Set before anything else, so that a close request arising during FormClose does not run this
    // block again. The timer is stopped first too, and no refresh follows, as the window is going
    // away.
    closed_ = true;
    timer_.stop();
    form_.event([this] { form_.FormClose(); });
    pictures_.clear();
    if (QWidget* help = host_.help_window()) help->close();
  }
  event->accept();
  emit closed();
}

}  // namespace ui::qt
