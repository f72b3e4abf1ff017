#include "app/Unit1.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <utility>

#include "app/qt/recovery_keeper.h"
#include "editing/Unit4.h"
#include "editing/entry_holder.h"
#include "editing/node_commands.h"
#include "editing/qt/node_editor.h"
#include "platform/handoff_text.h"
#include "platform/qt/command_guard.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/menus.h"
#include "platform/qt/program_data.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_drag.h"
#include "platform/source_encoding.h"
#include "view/Unit3.h"
#include "view/qt/node_painter.h"

namespace {

// The event that stands for the posted hand-off message.
const QEvent::Type kHandOffEvent = QEvent::Type(QEvent::User);
// How a failed hand-off names itself in the failure box (its loads name their own commands).
const QString kHandOffCommand = QStringLiteral("Передача управления");

QKeySequence KeySequenceOf(TShortCut s) {
  if (!s) return {};
  uint8_t vk = s & 0xFF;
  int key = 0;
  if (vk >= vkF1 && vk <= vkF12)
    key = Qt::Key_F1 + (vk - vkF1);
  else if (vk == vkInsert)
    key = Qt::Key_Insert;
  else if (vk == vkDelete)
    key = Qt::Key_Delete;
  else
    key = vk;  // letters and digits share their codes
  int mods = 0;
  if (s & scShift) mods |= Qt::ShiftModifier;
  if (s & scCtrl) mods |= Qt::ControlModifier;
  if (s & scAlt) mods |= Qt::AltModifier;
  return QKeySequence(key | mods);
}

constexpr TShortCut F(int n) {
  return static_cast<TShortCut>(vkF1 + n - 1);
}

}  // namespace

// Keeps a real menu in step with a core entry list: entry i is the i-th action after `after`.
// The actions are made when the menu opens (or Sync is called), not as entries come: Qt adds an
// action to a widget by scanning all the widget's actions, so a load of many sources that added
// each entry at once took time quadratic in their number.
class TRamulixcn::TEntryMirror : public TMenuEntryObserver {
 public:
  TEntryMirror(TRamulixcn* form, TMenuEntryList* list, QMenu* menu, QAction* after)
      : form_(form), list_(list), menu_(menu), after_(after) {
    list_->SetObserver(this);
    QObject::connect(menu_, &QMenu::aboutToShow, form_, [this] { Sync(); });
  }
  ~TEntryMirror() override { list_->SetObserver(nullptr); }

  void EntryAdded(TMenuEntryList*, size_t) override { Stale(); }
  void EntryRemoved(TMenuEntryList*, size_t) override { Stale(); }

  // Makes the menu's actions those of the list's entries, in list order.
  void Sync() {
    if (!stale_) return;
    stale_ = false;
    while (!actions_.empty()) {
      delete actions_.back();
      actions_.pop_back();
    }
    actions_.reserve(list_->Count());
    QList<QAction*> all = menu_->actions();
    qsizetype at = all.indexOf(after_) + 1;
    QAction* before = at < all.size() ? all[at] : nullptr;
    all = {};  // a second holder would make each insertion copy the menu's list
    for (size_t i = 0; i < list_->Count(); ++i) {
      TMenuEntry* e = list_->At(i);
      auto* a = new QAction(Caption(e), menu_);
      a->setObjectName(QString::fromStdString(e->Name));
      a->setProperty("MenuEntry", QVariant::fromValue(static_cast<void*>(e)));
      QObject::connect(a, &QAction::triggered, form_, [f = form_, a = QPointer<QAction>(a)] {
        f->RunCommand(a->text(), [f, a] {
          if (a) f->MItem(a);  // the entry may have gone while the command waited
        });
      });
      menu_->insertAction(before, a);
      actions_.push_back(a);
    }
  }

  // Shows every caption again (a source's text mode changed).
  void Recaption() {
    for (QAction* a : actions_)
      if (auto* e = static_cast<TMenuEntry*>(a->property("MenuEntry").value<void*>()))
        a->setText(Caption(e));
  }

 private:
  // A source's caption is its file name; a bookmark's is in the mode of its source.
  QString Caption(const TMenuEntry* e) const {
    return list_ == &form_->SourceList ? FileNameQString(e->Caption)
                                       : ShownQString(e->Caption, e->Mode);
  }

  // The entries changed: the actions shown so far no longer reach any entry, as some may be gone.
  void Stale() {
    if (stale_) return;
    stale_ = true;
    for (QAction* a : actions_) a->setProperty("MenuEntry", QVariant::fromValue<void*>(nullptr));
  }

  TRamulixcn* form_;
  TMenuEntryList* list_;
  QMenu* menu_;
  QAction* after_;
  std::vector<QAction*> actions_;
  bool stale_ = false;
};

void TRamulixcn::RecaptionBookmarks() {
  bookmarkMirror_->Recaption();
}

TRamulixcn::TRamulixcn(TSettings* settings, QWidget* parent)
    : QMainWindow(parent), Settings(settings ? settings : &ownSettings_) {
  // A save into a pipe or FIFO whose reader went away must fail as a write ("Broken pipe"), not
  // end the window with the user's tree.
  ::signal(SIGPIPE, SIG_IGN);
  // The images live in the static UI library; this reference keeps them linked in.
  Q_INIT_RESOURCE(ramulix);
  setObjectName(QStringLiteral("Ramulixcn"));
  setWindowTitle(QStringLiteral("Ramulix"));
  setWindowIcon(QIcon(QStringLiteral(":/images/ramulix.png")));
  // The outer size, frame included, is kOuterSize: the frame is known once the window is shown
  // (see event), until then the inner area takes the whole size.
  resize(kOuterSize);
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  MessageBox = ShowMessageBox;
  ShowHelpKeyword = [](const QString& keyword) { ::ShowHelpKeyword(keyword); };
  ShowModal = [](QDialog* d) { return d->exec(); };

  TreeView1 = new TTreeView(&Nodes, this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  // Node texts are drawn in the colours of the loaded rules, at TextScale.
  TreeView1->SetRowPainter(std::make_unique<TNodePainter>(&Parse, &TextScale));
  setCentralWidget(TreeView1);
  SetUpNodeEditing();
  SetUpDragging();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(22);
  StatusPanel = new QLabel(StatusBar1);
  StatusBar1->addWidget(StatusPanel, 1);
  setStatusBar(StatusBar1);

  OpenDialog1.Title = QStringLiteral("Выбрать файл синтаксиса");
  OpenDialog1.Filter = QStringLiteral("Синтаксис (*.sss)|*.sss");
  SyntaxFolder = ProgramDataPath(QStringLiteral("syntaxes"));
  OpenDialog2.FileMustExist = false;
  SaveDialog1.OverwritePrompt = true;
  ReplaceDialog1 = new TReplaceDialog(this);
  ReplaceDialog1->TypedMode = [this] { return SourceTextMode(Nodes.Selected()); };
  ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
  connect(ReplaceDialog1, &TReplaceDialog::OnFind, this, [this] {
    RunCommand(QStringLiteral("Найти &далее"), [this] { ReplaceDialog1Find(ReplaceDialog1); });
  });
  connect(ReplaceDialog1, &TReplaceDialog::OnReplace, this, [this] {
    RunCommand(QStringLiteral("&Заменить"), [this] { ReplaceDialog1Replace(ReplaceDialog1); });
  });

  CreateMenus();
  CreateToolBar();
  // "UTF-&8" follows the selection; the menu checks it again as it opens, for a source whose mode
  // changed under the same selection (a tree image loaded).
  connect(TreeView1->Model(), &TTreeModel::selectionChangedInTree, this,
          [this] { ShowSourceTextMode(); });
  sourceMirror_ = std::make_unique<TEntryMirror>(this, &SourceList, N38->menu(), N40);
  bookmarkMirror_ = std::make_unique<TEntryMirror>(this, &Bookmarks, N42->menu(), N44);

  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(p)); });
  TreeView1->setFocus();
  FormCreate();
}

TRamulixcn::~TRamulixcn() {
  // The keeper ends before the tree it writes.
  Recovery.reset();
  // The menus go before the lists that they mirror, and the tree view with its model before
  // the tree it shows (members outlive the body, child widgets do not).
  sourceMirror_.reset();
  bookmarkMirror_.reset();
  delete TreeView1;
  TreeView1 = nullptr;
  // So do the dialogs whose fields ask the tree for the mode they are typed in (a field checks
  // its text once more as it loses the focus).
  delete ReplaceDialog1;
  ReplaceDialog1 = nullptr;
  delete Ramulixmisc1;
  Ramulixmisc1 = nullptr;
}

// --- Menus ---

QAction* TRamulixcn::Item(QMenu* menu, QAction*& field, const char* name, const QString& caption,
                          TShortCut shortCut, void (TRamulixcn::*handler)(QObject*)) {
  field = new QAction(caption, menu);
  field->setObjectName(QLatin1String(name));
  field->setShortcut(KeySequenceOf(shortCut));
  field->setShortcutContext(Qt::WindowShortcut);
  field->setProperty("ShortCut", int(shortCut));
  field->setProperty("ShortCutText", QString::fromStdString(ShortCutToText(shortCut)));
  field->setProperty("Command", QByteArray(name + 1).toInt());
  QAction* a = field;
  connect(a, &QAction::triggered, this, [this, a, handler] {
    // Qt flips a checkable item before it reports the trigger; the toggle handlers invert the
    // check mark themselves, so hand them the state as it was.
    if (a->isCheckable()) {
      QSignalBlocker block(a);
      a->setChecked(!a->isChecked());
    }
    RunCommand(a->text(), [this, a, handler] {
      // A command key while a node is edited ends the edit as Enter would first.
      if (NodeEditor && NodeEditor->EditorOpen()) {
        NodeEditor->EndEdit();
        TreeView1->setFocus();
      }
      (this->*handler)(a);
    });
  });
  menu->addAction(a);
  addAction(a);  // the shortcut acts wherever the focus is in the window
  return a;
}

QAction* TRamulixcn::SubMenu(QMenu* parent, QAction*& field, const char* name,
                             const QString& caption) {
  auto* m = new TShortCutMenu(caption, parent ? static_cast<QWidget*>(parent) : this);
  field = m->menuAction();
  field->setObjectName(QLatin1String(name));
  field->setProperty("Command", QByteArray(name + 1).toInt());
  if (parent) parent->addMenu(m);
  return field;
}

QAction* TRamulixcn::Separator(QMenu* menu, QAction*& field, const char* name) {
  field = menu->addSeparator();
  field->setObjectName(QLatin1String(name));
  return field;
}

void TRamulixcn::CreateMenus() {
  using T = TRamulixcn;
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  SubMenu(nullptr, N2, "N2", QStringLiteral("&Информация"));
  QMenu* m = N2->menu();
  Item(m, N34, "N34", QStringLiteral("О &программе"), F(1), &T::N34Click);
  Item(m, N35, "N35", QStringLiteral("О &управлении"), scCtrl | F(1), &T::N35Click);
  Item(m, N31, "N31", QStringLiteral("О &авторе"), scShift | F(1), &T::N31Click);

  SubMenu(nullptr, N1, "N1", QStringLiteral("&Главное"));
  m = N1->menu();
  Item(m, N4, "N4", QStringLiteral("&Синтаксис"), scCtrl | F(3), &T::N4Click);
  Item(m, N8, "N8", QStringLiteral("&Параметры"), F(9), &T::N8Click);
  Separator(m, N25, "N25");
  Item(m, N24, "N24", QStringLiteral("Соз&дание"), scShift | F(3), &T::N24Click);
  Item(m, N5, "N5", QStringLiteral("&Загрузка"), F(3), &T::N5Click);
  N5->setEnabled(false);
  Item(m, N6, "N6", QStringLiteral("С&охранение"), F(2), &T::N6Click);
  QMenu* image = SubMenu(m, N47, "N47", QStringLiteral("О&браз"))->menu();
  Item(image, N48, "N48", QStringLiteral("&Сохранение"), scShift | scCtrl | F(2), &T::N48Click);
  Item(image, N49, "N49", QStringLiteral("&Загрузка"), scShift | scCtrl | F(3), &T::N49Click);
  Item(image, N56, "N56", QStringLiteral("&Восстановить…"), 0, &T::N56Click);
  Separator(m, N7, "N7");
  Item(m, N3, "N3", QStringLiteral("&Выход"), F(10), &T::N3Click);

  SubMenu(nullptr, N26, "N26", QStringLiteral("&Вид"));
  m = N26->menu();
  for (auto [field, name, caption, sc, handler] :
       {std::tuple{&N28, "N28", QStringLiteral("&Линии"), TShortCut(F(4)), &T::N28Click},
        std::tuple{&N27, "N27", QStringLiteral("&Узлы"), TShortCut(scCtrl | F(4)), &T::N27Click},
        std::tuple{&N29, "N29", QStringLiteral("&Вершина"), TShortCut(scShift | F(4)),
                   &T::N29Click}}) {
    Item(m, *field, name, caption, sc, handler)->setCheckable(true);
    (*field)->setChecked(true);
  }
  Separator(m, N36, "N36");
  Item(m, N37, "N37", QStringLiteral("&Статус"), scCtrl | F(11), &T::N37Click)->setCheckable(true);
  Item(m, N23, "N23", QStringLiteral("&Инструменты"), scShift | F(11), &T::N23Click)
      ->setCheckable(true);
  N37->setChecked(true);
  N23->setChecked(true);
  Separator(m, N10, "N10");
  Item(m, N9, "N9", QStringLiteral("&Шрифт"), scCtrl | F(9), &T::N9Click);
  Item(m, N33, "N33", QStringLiteral("&Фон"), scShift | F(9), &T::N33Click);
  Separator(m, N45, "N45");
  Item(m, N46, "N46", QStringLiteral("&Отступы"), scShift | scCtrl | F(9), &T::N46Click);
  Item(m, N52, "N52", QStringLiteral("UTF-&8"), 0, &T::N52Click)->setCheckable(true);
  ShowSourceTextMode();
  QObject::connect(m, &QMenu::aboutToShow, this, [this] { ShowSourceTextMode(); });

  SubMenu(nullptr, N42, "N42", QStringLiteral("&Закладки"));
  m = N42->menu();
  Item(m, N43, "N43", QStringLiteral("&Модифицировать"), F(11), &T::N43Click);
  Separator(m, N44, "N44");

  SubMenu(nullptr, N38, "N38", QStringLiteral("&Окна"));
  m = N38->menu();
  Item(m, N39, "N39", QStringLiteral("&Развернуть"), scShift | scCtrl | F(8), &T::N39Click);
  Item(m, N41, "N41", QStringLiteral("&Свернуть"), F(8), &T::N41Click);
  Separator(m, N40, "N40");

  PopupMenu1 = new TShortCutMenu(QStringLiteral("&Правка"), this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  m = PopupMenu1;
  Item(m, N22, "N22", QStringLiteral("&Найти"), F(7), &T::N22Click);
  Separator(m, N21, "N21");
  QMenu* add = SubMenu(m, N17, "N17", QStringLiteral("&Добавить"))->menu();
  Item(add, N18, "N18", QStringLiteral("&Перед"), scCtrl | vkInsert, &T::N18Click);
  Item(add, N20, "N20", QStringLiteral("&Внутрь"), vkInsert, &T::N20Click);
  Item(add, N19, "N19", QStringLiteral("П&осле"), scShift | vkInsert, &T::N19Click);
  QMenu* del = SubMenu(m, N16, "N16", QStringLiteral("&Удалить"))->menu();
  Item(del, N14, "N14", QStringLiteral("&Листья"), scShift | vkDelete, &T::N14Click);
  Item(del, N12, "N12", QStringLiteral("&Узел"), scCtrl | vkDelete, &T::N12Click);
  Item(m, N30, "N30", QStringLiteral("&Переместить"), F(6), &T::N30Click);
  Item(m, N32, "N32", QStringLiteral("Д&ублировать"), F(5), &T::N32Click);
  Separator(m, N11, "N11");
  Item(m, N15, "N15", QStringLiteral("&Развернуть"), scShift | F(8), &T::N15Click);
  Item(m, N13, "N13", QStringLiteral("&Свернуть"), scCtrl | F(8), &T::N13Click);
  Separator(m, N50, "N50");
  Item(m, N51, "N51", QStringLiteral("По&метить"), scShift | scCtrl | F(11), &T::N51Click);
  Separator(m, N53, "N53");
  Item(m, N54, "N54", QStringLiteral("&Отменить"), scCtrl | 'Z', &T::N54Click);
  Item(m, N55, "N55", QStringLiteral("&Вернуть"), scCtrl | 'Y', &T::N55Click);
  N55->setShortcuts({KeySequenceOf(scCtrl | 'Y'), KeySequenceOf(scShift | scCtrl | 'Z')});
  History.Changed = [this] { HistoryChanged(); };
  UpdateUndoItems();

  // The designer's order of the bar; FormCreate gives it its final order.
  barMenus_ = {N2->menu(), N1->menu(), N26->menu(), N42->menu(), N38->menu()};
  for (QMenu* bm : barMenus_) MainMenu1->addMenu(bm);
}

void TRamulixcn::CreateToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setOrientation(Qt::Vertical);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  // Buttons of 23 pixels in a bar 27 wide, so that the tree view takes the rest of the width.
  ToolBar1->setFixedWidth(kToolBarWidth);
  ToolBar1->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setContentsMargins(2, 2, 2, 2);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::RightToolBarArea, ToolBar1);
  for (int i = 0; i < 8; ++i)
    ImageList1.push_back(QIcon(QStringLiteral(":/images/tool%1.png").arg(i)));

  auto button = [this](QToolButton*& b, const char* name) {
    b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kToolBarWidth - 4, 22);
    ToolBar1->addWidget(b);
  };
  auto separator = [this](QAction*& s, const char* name) {
    s = ToolBar1->addSeparator();
    s->setObjectName(QLatin1String(name));
  };
  button(ToolButton1, "ToolButton1");
  separator(ToolButton2, "ToolButton2");
  button(ToolButton3, "ToolButton3");
  button(ToolButton4, "ToolButton4");
  button(ToolButton5, "ToolButton5");
  separator(ToolButton6, "ToolButton6");
  button(ToolButton7, "ToolButton7");
  button(ToolButton8, "ToolButton8");
  button(ToolButton9, "ToolButton9");
  separator(ToolButton10, "ToolButton10");
  button(ToolButton11, "ToolButton11");
}

TShortCut TRamulixcn::ShortCutOf(QAction* item) {
  return item ? static_cast<TShortCut>(item->property("ShortCut").toInt()) : 0;
}

int TRamulixcn::CommandOf(QAction* item) {
  return item ? item->property("Command").toInt() : 0;
}

// The button copies the item's state once; later changes are set on both by the commands.
void TRamulixcn::BindToolButton(QToolButton* button, QAction* item, int imageIndex) {
  button->setText(item->text());
  button->setCheckable(item->isCheckable());
  button->setChecked(item->isChecked());
  button->setEnabled(item->isEnabled());
  button->setVisible(item->isVisible());
  button->setToolTip(ToQString(ToolButtonHint(ToBytes(item->text()), ShortCutOf(item))));
  if (imageIndex >= 0 && imageIndex < static_cast<int>(ImageList1.size()))
    button->setIcon(ImageList1[imageIndex]);
  disconnect(button, &QToolButton::clicked, nullptr, nullptr);
  connect(button, &QToolButton::clicked, item, [item] { item->trigger(); });
}

void TRamulixcn::FormCreate() {
  // "&Информация" goes to the end of the bar, drawn at its far right but still one of the bar's
  // menus for the arrow keys; the pop-up menu becomes "&Правка" in the bar.
  MainMenu1->removeAction(N2);
  QList<QAction*> bar = MainMenu1->actions();
  MainMenu1->insertMenu(bar.isEmpty() ? nullptr : bar.value(1), PopupMenu1);
  MainMenu1->addSeparator();
  MainMenu1->addAction(N2);
  RightJustifyAfterSeparator(MainMenu1);

  BindToolButton(ToolButton1, N4, 0);
  BindToolButton(ToolButton3, N24, 1);
  BindToolButton(ToolButton4, N5, 2);
  BindToolButton(ToolButton5, N6, 3);
  BindToolButton(ToolButton7, N18, 4);
  BindToolButton(ToolButton8, N20, 5);
  BindToolButton(ToolButton9, N12, 6);
  BindToolButton(ToolButton11, N34, 7);
}

bool TRamulixcn::WMCommand(uintptr_t wParam, intptr_t lParam) {
  if ((wParam >> 16) != 0 || lParam != 0) return false;
  int command = static_cast<int>(wParam & 0xFFFF);
  std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        if (QAction* hit = find(a->menu())) return hit;
      } else if (!a->isSeparator() && CommandOf(a) == command) {
        return a;
      }
    }
    return nullptr;
  };
  // The main menu does not know the pop-up menu's numbers, even with "&Правка" in the bar.
  QAction* hit = nullptr;
  for (QMenu* m : barMenus_)
    if ((hit = find(m))) break;
  if (!hit) hit = find(PopupMenu1);
  if (!hit) return false;
  hit->trigger();
  return true;
}

void TRamulixcn::MItem(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  if (!item) return;
  // Null on an action whose entry list changed since the menu was filled.
  if (auto* e = static_cast<TMenuEntry*>(item->property("MenuEntry").value<void*>()))
    SelectEntryHolder(Nodes, e);
}

void TRamulixcn::SyncEntryMenus() {
  sourceMirror_->Sync();
  bookmarkMirror_->Sync();
}

void TRamulixcn::N39Click(QObject*) {
  SetWholeTreeExpanded(Nodes, true);
}
void TRamulixcn::N41Click(QObject*) {
  SetWholeTreeExpanded(Nodes, false);
}

void TRamulixcn::N3Click(QObject*) {
  close();
}

void TRamulixcn::HistoryChanged() {
  UpdateUndoItems();
  if (Recovery) Recovery->Changed();
}

void TRamulixcn::StartRecovery(const std::string& folder) {
  Recovery = std::make_unique<TRecoveryKeeper>(this, folder);
  if (!Recovery->Active()) {
    SetStatusText(QStringLiteral("Копии для восстановления не пишутся: ") + Recovery->Problem());
    return;
  }
  PruneRecoveryImages(folder, int64_t(std::time(nullptr)));
  if (!ListRecoveryImages(folder).empty())
    SetStatusText(
        QStringLiteral("Есть несохранённые деревья прошлых запусков: «О&браз» → «&Восстановить…»"));
}

void TRamulixcn::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  if (e->isAccepted() && Recovery) Recovery->Finish();
}

void TRamulixcn::N34Click(QObject*) {
  if (ShowHelpKeyword) ShowHelpKeyword(QStringLiteral("О программе"));
}

void TRamulixcn::N35Click(QObject*) {
  if (ShowHelpKeyword) ShowHelpKeyword(QStringLiteral("О управлении"));
}

void TRamulixcn::N31Click(QObject*) {
  if (!Ramulixabout) Ramulixabout = new TRamulixabout(this);
  ShowModal(Ramulixabout);
}

void TRamulixcn::SetStatusText(const QString& text) {
  StatusPanel->setText(text);
  StatusPanel->repaint();
}

QString TRamulixcn::StatusText() const {
  return StatusPanel->text();
}

// --- Hand-off ---

void TRamulixcn::FormActivate() {
  // Sent once: hand-offs queue, and a second activation before the first is taken apart would
  // load every name twice.
  if (!HandOffReceived && OwnHandOffText) SendHandOff(*std::exchange(OwnHandOffText, std::nullopt));
}

void TRamulixcn::RestoreAndRaise() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TRamulixcn::RunCommand(const QString& name, TCommandQueue::TCommand command) {
  Commands.Run([this, name, command = std::move(command)] { GuardCommand(name, command); });
}

// A hand-off that arrives while a command runs (even the load of an earlier hand-off, waiting in
// a message box) is stored only once that command has ended: the names still to load are never
// replaced, and a load never runs inside another.
void TRamulixcn::SendHandOff(const std::string& text) {
  RestoreAndRaise();
  RunCommand(kHandOffCommand, [this, text] {
    // Behind any hand-off still waiting: each one sent is loaded, in the order they came.
    Edit1.Add(text);
    QCoreApplication::postEvent(this, new QEvent(kHandOffEvent));
  });
}

void TRamulixcn::ReceiveHandOff() {
  HandOffReceived = true;
  for (; !Edit1.Empty(); Edit1.NextText()) ReceiveHandOffText();
}

void TRamulixcn::ReceiveHandOffText() {
  std::string folder;
  if (Edit1.TakeFolder(folder) && ::chdir(folder.c_str()) != 0) {
    // a folder that cannot be made current is ignored
  }
  std::string name;
  while (Edit1.TakeName(name)) {
    HandOffStatus = TStatus::Ok();
    QString command;
    void (TRamulixcn::*load)(QObject*) = nullptr;
    switch (ClassifyHandOffName(name)) {
      case THandOffKind::hkSyntax:
        OpenDialog1.FileName = name;
        command = N4->text(), load = &TRamulixcn::N4Click;
        break;
      case THandOffKind::hkImage:
        OpenDialog2.FileName = name;
        command = N49->text(), load = &TRamulixcn::N49Click;
        break;
      case THandOffKind::hkSource:
        OpenDialog2.FileName = name;
        command = N5->text(), load = &TRamulixcn::N5Click;
        break;
    }
    if (!GuardCommand(command, [&] { (this->*load)(nullptr); }) || !HandOffStatus) return;
  }
}

bool TRamulixcn::GuardCommand(const QString& name, const std::function<void()>& command) {
  TakeMemoryReserve();
  try {
    command();
    return true;
  } catch (...) {
    // A command that failed half way must not leave the view waiting for the end of an
    // update that no one will end.
    while (Nodes.Updating()) Nodes.EndUpdate();
    // Memory may have run out: the reserve lets the box be made, and a box that still fails
    // ends nothing more than this command.
    ReleaseMemoryReserve();
    try {
      SetStatusText(QString());
      MessageBox(this, CommandFailureText(name, std::current_exception()), QStringLiteral("Ошибка"),
                 QMessageBox::Critical, QMessageBox::Ok);
    } catch (...) {
      std::fputs("ramulix: a command failed and its message could not be shown\n", stderr);
    }
    return false;
  }
}

void TRamulixcn::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

bool TRamulixcn::event(QEvent* e) {
  if (e->type() == kHandOffEvent) {
    // A drag is modal: a hand-off that arrives during one waits until it has ended.
    if (TreeView1->Drag()->Dragging()) {
      connect(
          TreeView1->Drag(), &TTreeDrag::dragEnded, this,
          [this] { QCoreApplication::postEvent(this, new QEvent(kHandOffEvent)); },
          Qt::SingleShotConnection);
      return true;
    }
    RunCommand(kHandOffCommand, [this] { ReceiveHandOff(); });
    return true;
  }
  const bool done = QMainWindow::event(e);
  // The window manager may give the window its frame some time after it is shown, without an
  // event of its own: when it is not there at once, look for it a few times. Once there, it comes
  // out of the start-up size.
  if (e->type() == QEvent::Show && !outerSized_) {
    outerSized_ = true;
    if (!FitFrame()) {
      auto* look = new QTimer(this);
      look->setInterval(50);
      connect(look, &QTimer::timeout, this, [this, look, tries = 0]() mutable {
        if (FitFrame() || ++tries == 20) look->deleteLater();
      });
      look->start();
    }
  }
  return done;
}

bool TRamulixcn::FitFrame() {
  if (size() != kOuterSize) return true;  // the user chose a size
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return false;
  const QPoint centre = frameGeometry().center();
  resize(kOuterSize - frame);
  move(pos() + centre - frameGeometry().center());
  return true;
}
