#include "platform/qt/program_data.h"

#include <QCoreApplication>
#include <QFile>

#include "platform/data_path.h"

// The installed data folder relative to the program's, from the install rules.
#ifndef RAMULIX_DATA_FROM_PROGRAM
#define RAMULIX_DATA_FROM_PROGRAM "../share/ramulix"
#endif

QString ProgramDataPath(const QString& name) {
  std::string path =
      FindDataPath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                   RAMULIX_DATA_FROM_PROGRAM, QFile::encodeName(name).toStdString());
  return QFile::decodeName(path.c_str());
}
