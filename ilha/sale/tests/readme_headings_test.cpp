// Every README heading that a box of the island sends the cashier or the
// supervisor to ("veja o README: ...") is a heading of the README.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "ilha/sale/sale_settlement.h"

namespace {

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ReadmeHeadings, EveryHeadingABoxCitesIsThere) {
  const QString root = qEnvironmentVariable("VEXO_TEST_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty());
  QStringList headings;
  static const QRegularExpression heading("^#+ (.+)$", QRegularExpression::MultilineOption);
  for (auto it = heading.globalMatch(readAll(root + "/README.md")); it.hasNext();)
    headings << it.next().captured(1).trimmed();
  ASSERT_FALSE(headings.isEmpty());

  QStringList cited{vexo::ilha::kHeldSaleHeading};
  static const QRegularExpression literal(R"(README: \\"([^\\"%]+)\\")");
  for (QDirIterator it(root + "/ilha", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    for (auto m = literal.globalMatch(readAll(it.next())); m.hasNext();) cited << m.next().captured(1);
  for (const QString& c : cited) EXPECT_TRUE(headings.contains(c)) << "no README heading " << c.toStdString();
}

}  // namespace
