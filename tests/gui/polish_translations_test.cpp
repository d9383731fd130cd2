// Qt's standard dialogs must speak Polish like the window around them.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/polish_translations.hpp"

TEST(PolishTranslations, TurnQtsStandardButtonsAndChooserIntoPolish) {
    ASSERT_TRUE(install_polish_qt_translations(*QApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Directory:"), QStringLiteral("Directory:"));
}
