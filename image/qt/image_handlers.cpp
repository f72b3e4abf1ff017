// Tree image commands of the main window.
#include "app/Unit1.h"

void TRamulixcn::N48Click(QObject* Sender) {}

void TRamulixcn::N49Click(QObject* Sender) {}
