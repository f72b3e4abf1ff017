// Main window TRamulixcn: the tree view with every loaded source, the menus, the vertical tool
// bar, the status bar and the dialogs the commands share. Handlers are methods named after
// control and event; each subsystem defines its own in <folder>/qt/*_handlers.cpp. A menu
// handler's Sender is the menu item (or the tool button's item); null means "called by the
// program" (the hand-off): file commands then show no dialog and use the stored file name.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/settings.h"
#include "editing/edit_history.h"
#include "platform/command_queue.h"
#include "platform/handoff_text.h"
#include "platform/menu_entries.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/tree_view.h"
#include "platform/shortcut_text.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"
#include "syntax/parse.h"

class QAction;
class QDialog;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TNodeEditDelegate;
class TRamulixabout;
class TRamulixmisc1;
class TRamulixmisc2;
class TRecoveryKeeper;

class TRamulixcn : public QMainWindow {
  Q_OBJECT
 public:
  // settings: the one Settings object of the program (owned by the options dialog); null gives
  // the window a private default set, for tests.
  explicit TRamulixcn(TSettings* settings = nullptr, QWidget* parent = nullptr);
  ~TRamulixcn() override;

  // --- Program fields ---
  TParse Parse;
  TTreeNode* DraggedNode = nullptr;
  TTreeNode* DropTargetNode = nullptr;
  bool HandOffReceived = false;
  float TextScale = 0.8f;
  TSettings* Settings;

  // --- Core lists mirrored into the menus ---
  TTreeNodes Nodes;
  TMenuEntryList SourceList;  // entries under "&Окна" after N40
  TMenuEntryList Bookmarks;   // entries under "&Закладки" after N44
  // Undo and redo of every change to the tree and both lists; the journal of all three.
  TEditHistory History{Nodes, {&SourceList, &Bookmarks}};

  // --- Components ---
  TTreeView* TreeView1;
  QMenuBar* MainMenu1;
  QMenu* PopupMenu1;  // the tree's context menu, also "&Правка" in the bar
  QStatusBar* StatusBar1;
  QLabel* StatusPanel;  // the status bar's one simple panel
  QToolBar* ToolBar1;
  QToolButton *ToolButton1, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton7, *ToolButton8,
      *ToolButton9, *ToolButton11;
  QAction *ToolButton2, *ToolButton6, *ToolButton10;  // separators
  std::vector<QIcon> ImageList1;                      // indexes 0 to 7

  // The hidden edit of the hand-off: the queue of names not yet loaded. Not a widget: nothing
  // shows it, and a line edit lays its whole text out again at every change.
  THandOffQueue Edit1;

  TFileDialog OpenDialog1{TFileDialog::dkOpen};
  // Where "&Синтаксис" opens while no syntax file has been chosen in this run: the shipped
  // syntaxes (beside the program in a build folder, under its prefix once installed).
  QString SyntaxFolder;
  TFileDialog OpenDialog2{TFileDialog::dkOpen};
  TFileDialog SaveDialog1{TFileDialog::dkSave};
  TFontDialog FontDialog1;
  TColorDialog ColorDialog1;
  TReplaceDialog* ReplaceDialog1;

  // The about box; created by the program entry. Null: N31Click makes one of its own.
  TRamulixabout* Ramulixabout = nullptr;
  // The bookmark dialog; created by the program entry. Null: N43Click makes one of its own.
  TRamulixmisc1* Ramulixmisc1 = nullptr;
  // The indents dialog; created by the program entry. Null: N46Click makes one of its own.
  TRamulixmisc2* Ramulixmisc2 = nullptr;

  // Menu items by their designer names; a sub-menu's item is its menu's action (->menu()).
  QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N8, *N9, *N10, *N11, *N12, *N13, *N14, *N15, *N16,
      *N17, *N18, *N19, *N20, *N21, *N22, *N23, *N24, *N25, *N26, *N27, *N28, *N29, *N30, *N31,
      *N32, *N33, *N34, *N35, *N36, *N37, *N38, *N39, *N40, *N41, *N42, *N43, *N44, *N45, *N46,
      *N47, *N48, *N49, *N50, *N51, *N52, *N53, *N54, *N55, *N56;

  // Shown for every message box of the program; replace in tests. Returns the button chosen.
  using TMessageBoxFn = std::function<QMessageBox::StandardButton(
      QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon icon,
      QMessageBox::StandardButtons buttons)>;
  TMessageBoxFn MessageBox;
  // Opens the help topic of a keyword; replace in tests. Default: the help viewer.
  std::function<void(const QString& keyword)> ShowHelpKeyword;
  // Shows a dialog modally and returns its result; replace in tests. Default: exec().
  std::function<int(QDialog* dialog)> ShowModal;
  // The hand-off text of the program's own command line, sent to this window at activation
  // while no hand-off has arrived; none: activation sends nothing (tests, embedding).
  std::optional<std::string> OwnHandOffText;

  // --- Shell (app/Unit1.cpp) ---
  // Every command enters here (menu items, shortcuts, tool buttons, the hand-off, dialog
  // buttons, drags): it runs now, or after the command that is running (waiting in a dialog) has
  // ended, under GuardCommand; name: its menu caption or button text.
  void RunCommand(const QString& name, TCommandQueue::TCommand command);
  bool CommandRunning() const { return Commands.Running(); }
  void FormCreate();
  void FormActivate();
  // Menu command routing by command number: offered to MainMenu1, then PopupMenu1. Dropped when
  // it carries a notification code or a control. True when an item ran.
  bool WMCommand(uintptr_t wParam, intptr_t lParam);
  // Command number of a menu item (0 for none), as WMCommand takes it.
  static int CommandOf(QAction* item);
  void MItem(QObject* Sender);
  // The entries of "&Окна" and "&Закладки" come into their menus as these open; this puts them in
  // now, for a reader of the menus' actions.
  void SyncEntryMenus();
  void N3Click(QObject* Sender);
  void N31Click(QObject* Sender);
  void N34Click(QObject* Sender);
  void N35Click(QObject* Sender);
  void N39Click(QObject* Sender);
  void N41Click(QObject* Sender);
  // The hand-off: restores and raises the window, puts the text into Edit1 and posts the
  // event that runs ReceiveHandOff.
  void SendHandOff(const std::string& text);
  // Takes Edit1's texts apart, one hand-off after another in the order they came: folder first
  // (made current), then name by name, each run through the syntax, image or source load with
  // no sender. A load that sets HandOffStatus to a failure (an image that cannot be read) or
  // throws ends its hand-off; the names after it in that hand-off are not loaded.
  void ReceiveHandOff();
  void ReceiveHandOffText();
  // Set to a failure by a file command run with no sender when that failure ends the
  // hand-off; ReceiveHandOff clears it before each name.
  TStatus HandOffStatus;
  // Runs one command at once. Whatever it throws ends only the command: the tree's bulk update
  // is closed and a message box names the command ("&" marks dropped) and the reason. False when
  // the command failed so. Inside a running command (a hand-off's loads) it is called directly.
  bool GuardCommand(const QString& name, const std::function<void()>& command);
  void RestoreAndRaise();
  // The status bar's simple panel; repainted at once, for progress inside long commands.
  void SetStatusText(const QString& text);
  QString StatusText() const;
  TTreeNode* SelectedSourceRoot() const { return Nodes.SelectedSourceRoot(); }

  // --- Syntax (syntax/qt/syntax_handlers.cpp) ---
  void N4Click(QObject* Sender);
  // --- Load and save (analysis/qt/load_save_handlers.cpp) ---
  void N5Click(QObject* Sender);
  void N6Click(QObject* Sender);
  void ReportLoadFailure(const TStatus& status);
  // Tells that fileName (a syntax file or a source) was refused as no regular file.
  void ReportNotRegular(const std::string& fileName);
  // --- Options (analysis/qt/options_handlers.cpp) ---
  void N8Click(QObject* Sender);
  // --- Node editing (editing/qt/edit_handlers.cpp) ---
  void N24Click(QObject* Sender);
  void N18Click(QObject* Sender);
  void N20Click(QObject* Sender);
  void N19Click(QObject* Sender);
  void N14Click(QObject* Sender);
  void N12Click(QObject* Sender);
  void N15Click(QObject* Sender);
  void N13Click(QObject* Sender);
  void TreeView1KeyPress(QObject* Sender, char& Key);
  void TreeView1Editing(QObject* Sender, TTreeNode* Node, bool& AllowEdit);
  // In-place editing of TreeView1: its editor, the click that opens it and the Enter key.
  void SetUpNodeEditing();
  TNodeEditDelegate* NodeEditor = nullptr;
  // --- Move, duplicate, drag and drop (editing/qt/move_handlers.cpp) ---
  void N30Click(QObject* Sender);
  void N32Click(QObject* Sender);
  void TreeView1StartDrag(QObject* Sender);
  void TreeView1DragOver(QObject* Sender, QObject* Source, int X, int Y, bool& Accept);
  void TreeView1EndDrag(QObject* Sender, QObject* Target, int X, int Y);
  // TreeView1's drag events to the three handlers above.
  void SetUpDragging();
  // --- Find and replace (editing/qt/find_handlers.cpp) ---
  void N22Click(QObject* Sender);
  void ReplaceDialog1Find(QObject* Sender);
  void ReplaceDialog1Replace(QObject* Sender);
  // Moves the find dialog off the selected row (below it, above it, or beside the window, as the
  // screen allows): always when place, else only when the dialog covers the row.
  void KeepReplaceDialogOffSelection(bool place);
  // --- Bookmarks (editing/qt/bookmark_handlers.cpp) ---
  void N51Click(QObject* Sender);
  void N43Click(QObject* Sender);
  // --- Undo and redo (editing/qt/history_handlers.cpp) ---
  void N54Click(QObject* Sender);
  void N55Click(QObject* Sender);
  // Captions and enabled states of "&Отменить" and "&Вернуть" after the history changed.
  void UpdateUndoItems();
  // --- View (view/qt/view_handlers.cpp) ---
  void N28Click(QObject* Sender);
  void N27Click(QObject* Sender);
  void N29Click(QObject* Sender);
  void N37Click(QObject* Sender);
  void N23Click(QObject* Sender);
  void N9Click(QObject* Sender);
  void N33Click(QObject* Sender);
  void N46Click(QObject* Sender);
  // Shows and types node texts as UTF-8 instead of code page 1251 (platform/shown_text.h).
  void N52Click(QObject* Sender);
  // "UTF-&8" shows the selected node's source: checked when it reads as UTF-8, disabled with
  // nothing selected.
  void ShowSourceTextMode();
  // Node text is drawn syntax-coloured by the TNodePainter that the constructor installs in
  // TreeView1 over Parse and TextScale.
  // --- Tree image (image/qt/image_handlers.cpp) ---
  void N48Click(QObject* Sender);
  void N49Click(QObject* Sender);
  // "&Восстановить…": the list of recovery images of ended windows; the one chosen is loaded as
  // an image is, every text whole, and becomes this window's recovery image.
  void N56Click(QObject* Sender);

  // --- Recovery (app/qt/recovery_keeper.cpp) ---
  // Keeps this window's recovery image in folder from now on (the program entry starts it; tests
  // give a folder of their own). The status bar says when images of ended windows are there,
  // or why the folder is refused.
  void StartRecovery(const std::string& folder);
  // Null until StartRecovery.
  std::unique_ptr<TRecoveryKeeper> Recovery;
  // After every change of the history or of what the saves have written.
  void HistoryChanged();

  // The shortcut of a menu item in the menus' own form, 0 for none.
  static TShortCut ShortCutOf(QAction* item);

 protected:
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  // The end of the window ends the recovery image's keeping: written at once, or removed.
  void closeEvent(QCloseEvent* e) override;
  // None: a right click on the tool bar or the menu bar opens no menu of Qt's own, whose item
  // would hide the tool bar behind the back of "&Инструменты".
  QMenu* createPopupMenu() override { return nullptr; }

 public:
  // The window's start-up size, frame included, and the tool bar's width: the tree view then has
  // the width an image file's view has at start (the frame of a window manager of 4 pixels).
  static constexpr QSize kOuterSize{400, 300};
  static constexpr int kToolBarWidth = 27;

 private:
  class TEntryMirror;
  void CreateMenus();
  void CreateToolBar();
  bool outerSized_ = false;  // the frame has come out of the start-up size
  // Takes the window's frame out of the start-up size; false while the frame is not known yet.
  bool FitFrame();
  void BindToolButton(QToolButton* button, QAction* item, int imageIndex);
  QAction* Item(QMenu* menu, QAction*& field, const char* name, const QString& caption,
                TShortCut shortCut, void (TRamulixcn::*handler)(QObject*));
  QAction* SubMenu(QMenu* parent, QAction*& field, const char* name, const QString& caption);
  QAction* Separator(QMenu* menu, QAction*& field, const char* name);

  TCommandQueue Commands;
  TSettings ownSettings_;
  std::unique_ptr<TEntryMirror> sourceMirror_, bookmarkMirror_;
  // The bookmark menu shows its captions again (their source's text mode changed).
  void RecaptionBookmarks();
  std::vector<QMenu*> barMenus_;      // the designer's bar order: N2, N1, N26, N42, N38
  bool replaceDialogPlaced_ = false;  // ReplaceDialog1 has had its first place
};
