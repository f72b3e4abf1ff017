/*
 * Turns the window's change notices into at most one running write of the recovery image, and
 * decides when that image is deleted. Changed() sets two timers, and either one leads to
 * WriteSoon(), which starts the writer; Reap() then polls it every 50 ms until it ends, cleans up
 * and takes up a postponed write. Needed() is asked again at each of these steps, because the tree
 * can be saved or emptied while a write runs. Once Finish() has run, no further write starts.
 */
#include "app/qt/recovery_keeper.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "app/Unit1.h"
#include "platform/qt/qt_text.h"
#include "view/text_scale.h"

TRecoveryKeeper::TRecoveryKeeper(TRamulixcn* window, const std::string& folder)
    : QObject(window), window_(window), folder_(folder) {
  TStatus s = PrepareRecoveryFolder(folder_);
  if (s) s = slot_.Open(folder_);
  if (!s) problem_ = QString::fromLocal8Bit(s.Reason().c_str());
  for (QTimer* t : {&idle_, &cap_}) {
    t->setSingleShot(true);
    connect(t, &QTimer::timeout, this, &TRecoveryKeeper::WriteSoon);
  }
  reap_.setInterval(50);
  connect(&reap_, &QTimer::timeout, this, &TRecoveryKeeper::Reap);
}

TRecoveryKeeper::~TRecoveryKeeper() {
  writer_.Stop();
}

bool TRecoveryKeeper::Needed() const {
  return Active() && !finished_ && window_->Nodes.Count() > 0 && window_->History.Unwritten();
}

TRecoveryParts TRecoveryKeeper::Parts() const {
  TRecoveryParts p;
  p.Nodes = &window_->Nodes;
  p.Sources = &window_->SourceList;
  p.Bookmarks = &window_->Bookmarks;
  // The view's place and size as an image save writes them.
  p.Props = window_->Nodes.ViewProps();
  p.Props.Left = p.Props.Top = 0;
  p.Props.Width = window_->TreeView1->width();
  p.Props.Height = window_->TreeView1->height();
  p.TextPercent = uint32_t(TextScalePercent(window_->TextScale));
  p.Time = int64_t(std::time(nullptr));
  return p;
}

void TRecoveryKeeper::Changed() {
  if (!Active() || finished_) return;
  if (!Needed()) {
    idle_.stop();
    cap_.stop();
    pending_ = false;
    // A write still running is stopped; should it have finished meanwhile, Reap removes it.
    if (writer_.Running()) writer_.Cancel();
    slot_.RemoveFile();
    return;
  }
  // Each change restarts idle_, while cap_ runs on from the first one. With a change every second
  // the 2000 ms of idleness never pass, and cap_ forces a write after 30000 ms.
  idle_.start(IdleMs);
  if (!cap_.isActive()) cap_.start(MaxWaitMs);
}

void TRecoveryKeeper::WriteSoon() {
  if (writer_.Running()) {
    pending_ = true;
    return;
  }
  idle_.stop();
  cap_.stop();
  if (!Needed()) {
    if (Active() && !finished_) slot_.RemoveFile();
    return;
  }
  TStatus s = writer_.Start(Parts(), slot_.FileName());
  if (!s) {
    window_->SetStatusText(QStringLiteral("Копия для восстановления не записана: ") +
                           QString::fromLocal8Bit(s.Reason().c_str()));
    return;
  }
  reap_.start();
}

void TRecoveryKeeper::Reap() {
  if (!writer_.Poll()) return;
  reap_.stop();
  if (!Needed()) {
    slot_.RemoveFile();
  } else if (!writer_.Result() && !writer_.Cancelled()) {
    window_->SetStatusText(QStringLiteral("Копия для восстановления не записана: ") +
                           QString::fromLocal8Bit(writer_.Result().Reason().c_str()));
  }
  // exchange clears the flag even when Needed() is false, so an old request can't start a write
  // later.
  if (std::exchange(pending_, false) && Needed()) idle_.start(IdleMs);
}

void TRecoveryKeeper::WaitForWrite() {
  if (writer_.Wait()) {
    reap_.stop();
    if (!Needed()) slot_.RemoveFile();
  }
}

void TRecoveryKeeper::Finish() {
  if (!Active() || finished_) return;
  // Read before finished_ is set: from then on Needed() returns false, and the last changes would
  // be removed instead of written.
  const bool needed = Needed();
  finished_ = true;
  idle_.stop();
  cap_.stop();
  reap_.stop();
  writer_.Stop();
  if (needed) {
    TStatus s = WriteRecoveryImage(Parts(), slot_.FileName());
    if (!s)
      std::fprintf(stderr, "ramulix: the recovery image could not be written: %s\n",
                   s.Reason().c_str());
  } else {
    slot_.RemoveFile();
  }
  slot_.Close();
}

TStatus TRecoveryKeeper::Adopt(const std::string& file) {
  if (!Active()) return {TStatusKind::skOther, problem_.toStdString()};
  writer_.Stop();
  idle_.stop();
  cap_.stop();
  return slot_.Adopt(file);
}

void TRecoveryKeeper::SetAside() {
  if (!Active()) return;
  writer_.Stop();
  slot_.SetAside();
}
