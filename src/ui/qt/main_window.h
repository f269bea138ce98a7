// The main window "もぐら手帖" (TForm1) on the screen. It mirrors the form's controls and
// forwards every event to the form's handler, then mirrors the form again.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/forms.h"
#include "ui/qt/folder_watcher.h"
#include "ui/qt/form_list_box.h"
#include "ui/qt/form_scale.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/result_grid.h"
#include "ui/qt/search_box.h"

namespace ui::qt {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(Forms& forms, QtHost& host);
  ~MainWindow() override;

  // After FormCreate: the scale and the window size the form chose, the status pictures,
  // the first mirror; then the window is shown centred and Timer1 runs.
  void start();
  // Shows every control as the form has it.
  void refresh();
  // Runs a handler of the form (a checked I/O failure ends it with the standard error
  // box), mirrors the form, and closes the window when the form asked for that.
  void forward(const std::function<void()>& handler, TForm1::Acts acts = TForm1::Acts::Anything);

  // The controls, by the form's names.
  struct Controls {
    QFrame* Panel1 = nullptr;
    std::array<QToolButton*, 7> SpeedButtons{};  // 1..6
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label6 = nullptr,
           *Label7 = nullptr;
    FormListBox *ListBox1 = nullptr, *ListBox3 = nullptr;
    QRadioButton *radiobutton = nullptr, *RadioButton2 = nullptr;
    SearchBox *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QLabel* status_picture = nullptr;
    GridView* StringGrid1 = nullptr;
    GridModel* grid_model = nullptr;
  };
  const Controls& controls() const { return c_; }
  // The menu action of a menu item of the form.
  QAction* action(const MenuItem& item) const;
  const FormScale& scale() const { return scale_; }
  TForm1& form() { return form_; }
  const StatusPictures& pictures() const { return pictures_; }

 signals:
  // The window has closed and FormClose has run.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  struct Placed {
    QWidget* widget;
    QRect design;  // a zero width: the control takes the width of its text
  };
  struct MenuLink {
    QAction* action;
    MenuItem* item;
  };

  // The form's controls above the grid, made and placed in design pixels: the mode
  // buttons on their panel, the attribute boxes, the labels, the class lists, the search
  // boxes and the status picture.
  void build_controls();
  void build_speed_buttons(QWidget* client);
  void build_check_boxes(QWidget* client);
  void build_labels(QWidget* client);
  void build_class_lists(QWidget* client);
  void build_search_controls(QWidget* client);
  void build_menus();
  void build_grid();
  QAction* add_item(QMenu* menu, MenuItem& item, void (TForm1::*handler)(), bool checkable);
  QWidget* place(QWidget* widget, const char* name, QRect design);
  void apply_layout();
  QFont title_font() const;
  void apply_window_size();
  void centre_on_screen();
  void mirror_grid();
  void mirror_menu_items();
  void mirror_timer();
  void show_picture();
  void tick();
  void sync_visible_rows();

  TForm1& form_;
  QtHost& host_;
  Controls c_;
  std::vector<Placed> placed_;
  std::vector<MenuLink> menu_links_;
  FormScale scale_;
  StatusPictures pictures_;
  QTimer timer_;
  // Once started: tells the form when its folder may have changed.
  std::unique_ptr<FolderWatcher> folder_watcher_;
  std::string drawn_;          // the status picture on the screen
  int applied_width_ = 0;      // the form's window size last put on the screen
  int applied_height_ = 0;
  QSize frame_{0, 0};          // the frame around the window when its size was last set
  int updating_ = 0;           // while the view writes itself, its signals are not events
  bool started_ = false;
  bool sizing_ = false;         // the view is sizing the window itself
  bool closed_ = false;
};

// The font of the main window: "ＭＳ ゴシック" or, where it is missing, IPA Gothic.
QFont main_window_font(int pixels);

// The main window's palette from `pal`: a white form, and the same colours when another
// window is active as when it is.
QPalette same_when_inactive(QPalette pal);

}  // namespace ui::qt
