/*
 * Registers substitutes with QFont, so that a request for one of four family names falls back on a
 * free font where the named family is not installed.
 */
#include "app/fonts.h"

#include <QFont>
#include <QString>

namespace app {

void InstallFontSubstitutes() {
  // Family names exactly as fc-list reports them.
  QFont::insertSubstitution(QStringLiteral("宋体"),
                            QStringLiteral("AR PL UMing CN"));
  QFont::insertSubstitution(QStringLiteral("楷体"),
                            QStringLiteral("AR PL UKai CN"));
  QFont::insertSubstitution(QStringLiteral("隶书"),
                            QStringLiteral("AR PL UKai CN"));
  QFont::insertSubstitution(QStringLiteral("Arial"),
                            QStringLiteral("Liberation Sans"));
}

}  // namespace app
