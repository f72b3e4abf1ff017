// The in-place editor on one long node text, as the tree view opens it: opening the editor (and
// its first paint), one key typed at the end of the text, and confirming the edit. A line editor
// lays out its whole text for each of them, so these decide how long a text it may be given.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>

#include "bench/qt_bench_main.h"
#include "editing/qt/node_editor.h"
#include "platform/qt/tree_view.h"

namespace {

struct Fixture {
  TTreeNodes nodes;
  TTreeView view{&nodes};
  TNodeEditDelegate* editor = nullptr;
  TTreeNode* node = nullptr;

  explicit Fixture(size_t bytes) {
    std::string line;
    while (line.size() < bytes) line += "foo(bar, 12) + baz * qux - ";
    line.resize(bytes);
    TTreeNode* root = nodes.AddChild(nullptr, "long.c");
    node = nodes.AddChild(root, line);
    nodes.Expand(root, false);
    nodes.Select(node);
    editor = new TNodeEditDelegate(view.itemDelegate(), &view);
    view.setItemDelegate(editor);
    view.Model()->SetStoreText([this](TTreeNode* n, std::string_view text) {
      nodes.SetText(n, std::string(text));
      return true;
    });
    view.resize(800, 400);
    view.show();
    QApplication::processEvents();
  }
  QLineEdit* Open() {
    view.edit(view.Model()->IndexOf(node));
    QApplication::processEvents();
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (e) e->repaint();
    return e;
  }
  static void Key(QLineEdit* e, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(e, &press);
    e->repaint();
  }
};

void BM_OpenEditor(benchmark::State& state) {
  Fixture f(size_t(state.range(0)));
  for (auto _ : state) {
    QLineEdit* e = f.Open();
    state.PauseTiming();
    if (!e) state.SkipWithError("no editor");
    f.editor->EndEdit();  // untouched: nothing is stored
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_TypeAtEnd(benchmark::State& state) {
  Fixture f(size_t(state.range(0)));
  QLineEdit* e = f.Open();
  if (!e) return state.SkipWithError("no editor");
  Fixture::Key(e, Qt::Key_End);
  for (auto _ : state) Fixture::Key(e, Qt::Key_Z, QStringLiteral("z"));
}

void BM_ConfirmEdit(benchmark::State& state) {
  Fixture f(size_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    QLineEdit* e = f.Open();
    if (!e) return state.SkipWithError("no editor");
    Fixture::Key(e, Qt::Key_End);
    Fixture::Key(e, Qt::Key_Z, QStringLiteral("z"));
    state.ResumeTiming();
    f.editor->EndEdit();
    QApplication::processEvents();
  }
  state.counters["bytes"] = double(f.node->Text().size());
}

BENCHMARK(BM_OpenEditor)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtEnd)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmEdit)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
