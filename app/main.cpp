#include <QApplication>

#include "analysis/settings.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TSettings settings;  // owned here until the options dialog takes it over
  TRamulixcn w(&settings);
  w.show();
  app.exec();
  return 0;
}
