// The preview of a text printout: pages drawn at their places, page
// navigation, the print button, and the program's timers beside it.
#include "platform/textprint/text_preview.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/testing/modal_watch.h"

namespace vexo::textprint {
namespace {

TextDocument twoPages() {
  PageSetup setup;
  setup.lines = 63;
  setup.columns = 80;
  setup.title = "Listagem de Produtos";
  TextDocument doc(setup);
  doc.print(1, 31, "Listagem de Produtos", bold());
  doc.print(3, 1, QString(80, '-'));
  doc.print(4, 1, "|REF.         |PRODUTO                     | ESTQ. | PRECO   |");
  doc.print(5, 1, QString(80, '-'));
  for (int i = 0; i < 20; ++i) {
    doc.print(6 + i, 2, QString("%1 Óleo Lubrificante %2").arg(1001 + i, -13).arg(i + 1, -8));
    doc.printRight(6 + i, 60, QString("%1,00").arg(12 + i));
  }
  doc.print(27, 4, "Nº de Série Relacionados:", sized(Pitch::Cpi17));
  doc.newPage();
  doc.print(2, 41, "Página 2");
  return doc;
}

// Leftmost inked column of the image rows [top, bottom).
int firstInk(const QImage& image, int top, int bottom) {
  for (int x = 0; x < image.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

TEST(TextPreview, PagesDrawTextsAtTheirColumnsAndLines) {
  const double dpi = 100;  // 10 dots a column at 10 cpi, 100/6 a line, a 25-dot margin
  QImage page = renderTextPage(twoPages(), 0, dpi);
  EXPECT_EQ(page.width(), 50 + 800);
  EXPECT_NEAR(firstInk(page, 25, 42), 25 + 300, 3) << "line 1 starts at column 31";
  EXPECT_NEAR(firstInk(page, 58, 75), 25, 3) << "the rule of line 3 starts at column 1";
  EXPECT_EQ(firstInk(page, 42, 58), -1) << "line 2 is empty";
  EXPECT_NEAR(firstInk(renderTextPage(twoPages(), 1, dpi), 42, 58), 25 + 400, 3);
  // Kept beside the test program for a look.
  page.save(QDir(QCoreApplication::applicationDirPath()).filePath("textprint_sample_page1.png"));
}

TEST(TextPreview, NavigatesPrintsAndLeavesTimersRunning) {
  int printed = 0;
  QDialog* preview = openTextPreview(twoPages(), [&] { ++printed; });
  EXPECT_EQ(preview->windowTitle(), "Listagem de Produtos");
  EXPECT_FALSE(preview->isModal());
  auto button = [&](const QString& text) {
    for (auto* b : preview->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  auto pageLabel = [&] {
    for (auto* l : preview->findChildren<QLabel*>())
      if (l->text().startsWith("Página")) return l->text();
    return QString();
  };
  EXPECT_EQ(pageLabel(), "Página 1 de 2");
  EXPECT_FALSE(button("<")->isEnabled());
  button(">")->click();
  EXPECT_EQ(pageLabel(), "Página 2 de 2");
  EXPECT_FALSE(button(">")->isEnabled());
  button("&Imprimir")->click();
  EXPECT_EQ(printed, 1);
  QPointer<QDialog> closed(preview);
  button("Fechar")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull()) << "the closed preview frees itself";

  // The poll ticks while the modal preview is open; it is closed after 10
  // such ticks, or after 20 s when timers were held up.
  int ticksWhileOpen = 0;
  vexo::testing::ModalWatch poll([&](QWidget* modal) {
    if (++ticksWhileOpen >= 10) modal->close();
  });
  execTextPreview(twoPages(), {});
  EXPECT_GE(ticksWhileOpen, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vexo::textprint
