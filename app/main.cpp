#include <QApplication>

#include "app/Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TRamulixcn w;
  w.show();
  app.exec();
  return 0;
}
