// The options command of the main window.
#include "analysis/Unit2.h"
#include "app/Unit1.h"

void TRamulixcn::N8Click(QObject*) {
  if (Ramulixmisc0) ShowModal(Ramulixmisc0);
}
