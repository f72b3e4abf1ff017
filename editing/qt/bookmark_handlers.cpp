// Bookmark commands of the main window.
#include "app/Unit1.h"

void TRamulixcn::N51Click(QObject* Sender) {}

void TRamulixcn::N43Click(QObject* Sender) {}
