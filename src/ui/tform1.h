// The main window as a model: its controls, the main-window state, and the handlers of
// its events and menu items. The Qt view mirrors the controls and forwards events here.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/program.h"
#include "app/status_animation.h"
#include "edit/listing_state.h"
#include "search/listing.h"
#include "search/record_display.h"
#include "ui/controls.h"

namespace ui {

class TForm2;
class TForm3;
class TForm4;
class BackupsForm;

enum EditMode { kInsert = 1, kDelSet = 2, kModify = 3, kShow = 4, kAdd = 5 };

class TForm1 {
 public:
  explicit TForm1(app::Program& program);

  app::Program& prog;
  // The dialogs, created after the main window.
  TForm2* Form2 = nullptr;
  TForm3* Form3 = nullptr;
  TForm4* Form4 = nullptr;
  BackupsForm* FormBackups = nullptr;

  // ---- Controls ----
  std::array<SpeedButton, 7> SpeedButtons{};  // 1..6: Add, Insert, DelSet, Delete, Modify, Show
  CheckBox CheckBox1, CheckBox2, CheckBox3, CheckBox4;
  Label Label1, Label2, Label3, Label4, Label6, Label7;
  ListBox ListBox1, ListBox3;
  RadioButton radiobutton, RadioButton2;
  Edit Edit1, Edit2, Edit3;
  StringGrid StringGrid1;
  Timer Timer1;
  // Menus: File, Edit, Select, Option, Define, Information, Help.
  MenuItem KO1, Open1, I1, E1, Restore1, Exit1;
  MenuItem K1, K2, Delete1, KX1, K3, Show1;
  MenuItem SeqnoN1, ClassC1, AttributeA1, TitleT1, Noten1, SubjectS1;
  MenuItem KK1, K2M1, AimaiA1;
  MenuItem KM1, KS1;
  MenuItem About1, DatabaseD1;
  MenuItem Help1;

  // ---- Window ----
  std::string caption;
  int width = 593, height = 408;  // outer size
  int pixels_per_inch = 96;
  bool scaled = false;
  bool splash_visible = false;  // Form5, while start-up runs
  bool close_requested = false;
  std::string picture_to_draw;  // set by drawbmp, drawn by the view

  // ---- Main-window state ----
  int edit_mode = kShow;
  int keyselect = 0;
  int preset_mode = 0;
  edit::ListingState listing;  // current_class, row_count, row_records, selected_row, add_in_middle
  search::ColumnFlags columns;
  app::StatusAnimation status;
  int delset_first = 0, delset_last = 0;
  int class_del_first = 0, class_del_last = 0;

  // What an event acts on. A click on a grid row names a card of the listing on the
  // screen: once the folder was read again before it, that row may show another card.
  enum class Acts { Anything, OnListedRows };
  // Runs an event handler: a checked I/O failure ends it with the standard error box.
  // Around the outermost event, the window follows its folder: a change another
  // program made is read in first (a click on a grid row is then dropped, the rows
  // having been listed anew), and one it made while a box or dialog was open, after.
  void event(const std::function<void()>& handler, Acts acts = Acts::Anything);

  // ---- Start-up and shutdown ----
  void FormCreate(int screen_width);
  // Start-up's data file step: QA.QAF opened and walked when it is there.
  void open_data_file_at_start();
  // After another program put a new file under the data file's name.
  void reopen_replaced_data_file();
  // ---- The folder, changed by another program ----
  // Reads the folder again as start-up does (the definition files, the data file and its
  // chain) and lists again what was listed; the mode, the class item and the search
  // stay. True when it did, because the folder had changed since it was last seen.
  bool follow_folder();
  // How often the folder was read again: a view that mirrors only some events (the
  // timer's) mirrors the whole window when it changed.
  int folder_reads = 0;
  // The entry dialog's OK, before it writes card `record` as read on opening: after a
  // change by another program the folder is read again, and the card may be written only
  // where it still stands as it was read (record_buffer then holds it). False when not.
  bool entry_card_still_stands(std::int32_t record, const store::QuizRecord& as_read);
  // Where the card of Add or Insert goes, as the grid click found it: nothing is written
  // before the dialog's OK, which writes the card and links it in, in one change.
  struct NewCardPlace {
    bool insert = false;
    int row = 0;                  // Insert: the clicked row
    int class_item = -1;          // Insert: the class list's current item
    std::int32_t row_card = 0;    // Insert: the card the row showed
    std::int32_t card_above = 0;  // Insert: the card on the row above, 0 for row 1
  };
  NewCardPlace new_card_place;
  // OK's question before it writes a new card: after a change by another program the
  // folder is read again, and the card goes in only where its place still shows the
  // cards it showed. False when not.
  bool new_card_place_still_stands();
  // OK's step, inside the dialog's change: the blank card written and linked in at the
  // place (the listing's new_card then names it). False, with nothing written, where the
  // step refused.
  bool place_new_card();
  void FormClose();
  void Exit1Click();
  void Timer1Timer() {
    drawbmp();
    prog.backup_editing_tick();
  }
  void drawbmp();
  void About1Click();
  void Help1Click();
  // The text the grid shows while no data file is open: what to do first, in the menu's
  // own words. Empty while one is open.
  std::string empty_state() const;

  // ---- Files ----
  void KO1Click();
  void Open1Click();
  // The backups dialog; after a restore the window reads the folder again.
  void Restore1Click();
  void DatabaseD1Click();
  void E1Click();
  void I1Click();

  // ---- Listing and search ----
  void selectall();
  void file_read_quiz();
  void ListBox1Click();
  void ListBox1KeyPress();
  // Enter in a keyword box: the current class listed with the keywords, as a click on it
  // in Show mode does.
  void KeywordEnter();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();
  void radiobuttonClick();
  void RadioButton2Click();
  void AimaiA1Click();
  void KK1Click();
  void K2M1Click();
  void ListBox3Click();

  // ---- Grid and record display ----
  void stgrddrw();
  void column_setup();
  void SeqnoN1Click();
  void ClassC1Click();
  void AttributeA1Click();
  void TitleT1Click();
  void Noten1Click();
  void SubjectS1Click();
  void FormResize();
  void selectitm();
  void StringGrid1Click();
  void StringGrid1KeyPress();

  // ---- Edit modes ----
  void addclick();
  void insertclick();
  void delsetclick();
  void modifyclick();
  void showclick();
  void delclick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void K1Click() { addclick(); }
  void K2Click() { insertclick(); }
  void Delete1Click() { delsetclick(); }
  void KX1Click() { delclick(); }
  void K3Click() { modifyclick(); }
  void Show1Click() { showclick(); }

  // ---- Definitions ----
  void KS1Click();

  // The class list: load and relist into ListBox1.
  void qo_file_open();
  void relist();
  // The preset list: titles rebuilt and ListBox3 refilled.
  void rebuild_preset_menu();
  // The chain walk, with the count label.
  void file_read_all();
  // Menu items that would do nothing in the mode in force are disabled; the view calls it
  // when typing in a search box changes that.
  void enable_menu_items();

 private:
  void set_mode(int mode);
  bool may_enter_add_or_insert() const;
  void toggle_column(int col);
  void reset_search_controls();
  void mirror_search_controls();
  void toggle_attr(int which);
  void mark_row_range(int r);
  void restore_row_numbers();
  void after_new_card_dialog();
  void put_rows(const std::vector<search::ListedRow>& rows);
  void empty_grid();
  void forget_listing();
  void show_count();
  // Start-up's steps: the window's size and scale, the start values of the grid, the
  // search and the status picture, and the hints and editing state at its end.
  void size_window(int screen_width);
  void reset_start_state();
  void finish_start();
  // Start-up's definition files, with the captions taken from them.
  void load_definitions();
  void reload_folder();
  // Runs a handler: a checked I/O failure ends it with the standard error box.
  void run(const std::function<void()>& handler);
  int events_running_ = 0;
  std::array<int*, 6> column_flags();
  std::array<MenuItem*, 6> column_items();
};

}  // namespace ui
