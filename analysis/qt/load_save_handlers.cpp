// Source load and source save commands of the main window.
#include "app/Unit1.h"

void TRamulixcn::N5Click(QObject* Sender) {}

void TRamulixcn::N6Click(QObject* Sender) {}
