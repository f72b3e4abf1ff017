// Qt's own texts in Russian, and what Qt is given of the command line.
#include "platform/qt/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <string>
#include <vector>

#include "platform/qt/handoff_channel.h"
#include "platform/qt/qt_arguments.h"

namespace {

TEST(QtTranslations, StockDialogTextsAreRussian) {
  QTranslator* t = InstallQtTranslations(*QCoreApplication::instance());
  ASSERT_NE(t, nullptr) << "the system's Qt translations (qt6-translations-l10n) are missing";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Сохранить"));
  EXPECT_NE(
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
      QStringLiteral("%1 already exists.\nDo you want to replace it?"));
  QCoreApplication::removeTranslator(t);
  delete t;
}

// Options Qt knows are file names like any other to the program: Qt gets none of them.
TEST(QtArguments, QtGetsOnlyTheProgramNameAndTheHandOffGetsEveryArgument) {
  std::vector<std::string> args = {"ramulix", "-reverse", "-style", "fusion", "c.sss", "-platform"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  TQtArguments qt(argv[0]);
  EXPECT_EQ(qt.argc, 1);
  EXPECT_STREQ(qt.argv[0], "ramulix");
  EXPECT_EQ(qt.argv[1], nullptr);
  QByteArray text = CommandLineHandOffText(int(args.size()), argv.data());
  EXPECT_TRUE(text.endsWith("|-reverse -style fusion c.sss -platform ")) << text.toStdString();
}

}  // namespace
