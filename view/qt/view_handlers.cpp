// The view menu of the main window.
#include "app/Unit1.h"

void TRamulixcn::N28Click(QObject* Sender) {}

void TRamulixcn::N27Click(QObject* Sender) {}

void TRamulixcn::N29Click(QObject* Sender) {}

void TRamulixcn::N37Click(QObject* Sender) {}

void TRamulixcn::N23Click(QObject* Sender) {}

void TRamulixcn::N9Click(QObject* Sender) {}

void TRamulixcn::N33Click(QObject* Sender) {}

void TRamulixcn::N46Click(QObject* Sender) {}
