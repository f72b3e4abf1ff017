// Find and replace handlers of the main window.
#include "app/Unit1.h"

void TRamulixcn::N22Click(QObject* Sender) {}

void TRamulixcn::ReplaceDialog1Find(QObject* Sender) {}

void TRamulixcn::ReplaceDialog1Replace(QObject* Sender) {}
