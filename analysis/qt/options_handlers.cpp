// The options command of the main window.
#include "app/Unit1.h"

void TRamulixcn::N8Click(QObject* Sender) {}
