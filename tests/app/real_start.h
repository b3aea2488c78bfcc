// The start of the tests that run the real window under Xvfb, as the
// program starts: on X, with the window's fonts and style, and the
// simulated encoder loaded by its path.
#ifndef TESTS_APP_REAL_START_H_
#define TESTS_APP_REAL_START_H_

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QtTest>

#include "app/fonts.h"
#include "cardlib/library_loader.h"

// Loads the library at `path` into `loaded`. A check that fails ends the
// calling test function's checks (QTest::currentTestFailed()).
inline void StartAsTheProgram(const char* path, cardlib::LoadResult& loaded) {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  app::InstallFontSubstitutes();
  QApplication::setStyle(QStringLiteral("Windows"));
  loaded = cardlib::LoadCardLibrary(path);
  QVERIFY2(loaded.library != nullptr,
           loaded.error ? loaded.error->Message().c_str() : "");
}

#endif  // TESTS_APP_REAL_START_H_
