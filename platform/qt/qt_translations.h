// Qt's own texts (file dialogs, the overwrite question, stock buttons) in Russian, as the rest of
// the program.
#pragma once

class QCoreApplication;
class QTranslator;

// Loads the Russian translation of Qt's texts from the system's Qt translations and installs it
// on app. Returns the translator (owned by app), or null when the translation is not installed:
// Qt's texts then stay in English.
QTranslator* InstallQtTranslations(QCoreApplication& app);
