#include <QApplication>

#include "analysis/Unit2.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TRamulixcn w;
  // The options dialog comes second and owns the Settings every command reads.
  TRamulixmisc0 options(&w);
  w.Settings = &options.Settings;
  w.show();
  app.exec();
  return 0;
}
