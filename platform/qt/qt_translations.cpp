/*
 * Loads Qt's Russian texts into a translator and installs it for the application; a failure of
 * either step gives null.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  // "qt_ru" brings in qtbase_ru and the other modules' files it names.
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Its parent would otherwise keep the unused translator until the application is destroyed.
    delete translator;
    return nullptr;
  }
  return translator;
}
