// The window's recovery image, kept while the tree holds changes that no save has written:
// written once the user has been idle for IdleMs after a change, and at most every MaxWaitMs
// while changes go on, by a child process that holds a snapshot of the tree (the window is held
// only for the fork); removed as soon as nothing is unwritten or the tree is empty. At the end
// of the program it is written at once, or removed.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

#include "image/recovery_store.h"
#include "image/recovery_writer.h"

class TRamulixcn;

class TRecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  // Takes this window's place in folder, after checking the folder; a folder that is refused
  // leaves the keeper idle with the reason in Problem().
  TRecoveryKeeper(TRamulixcn* window, const std::string& folder);
  ~TRecoveryKeeper() override;

  bool Active() const { return slot_.IsOpen(); }
  const QString& Problem() const { return problem_; }
  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return slot_.FileName(); }

  // The tree, or what the saves have written of it, changed.
  void Changed();
  // Starts the write the timers start (a write already running makes it wait for the next
  // idle moment).
  void WriteSoon();
  bool Writing() const { return writer_.Running(); }
  // Waits for a running write (tests and the end).
  void WaitForWrite();
  // The end of the program: the image is written at once when something is unwritten, removed
  // otherwise. Nothing is written after this.
  void Finish();

  // A restored image becomes this window's own; this window's image so far is set aside first,
  // to be listed for restoring, when the tree it held is replaced with something unwritten.
  TStatus Adopt(const std::string& file);
  void SetAside();

  int IdleMs = 2000;
  int MaxWaitMs = 30000;

 private:
  bool Needed() const;
  TRecoveryParts Parts() const;
  void Reap();

  TRamulixcn* window_;
  std::string folder_;
  QString problem_;
  TRecoverySlot slot_;
  TRecoveryWriter writer_;
  QTimer idle_, cap_, reap_;
  bool pending_ = false;   // a write fell due while one ran
  bool finished_ = false;  // the program is ending
};
