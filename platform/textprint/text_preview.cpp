/*
 * Draws a TextDocument page as an image, with each run at its place, size and weight, and builds
 * the preview dialog around that drawing. renderTextPage sizes the image from the page's columns
 * and lines plus a quarter-inch margin. It stretches a monospaced font horizontally so its
 * characters match each run's pitch. makePreview gives the dialog its own shared copy of the
 * document and a shared page index, which the navigation lambdas change before drawing again.
 * openTextPreview shows the dialog and returns it, and execTextPreview runs it modally.
 */
#include "platform/textprint/text_preview.h"

#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace vexo::textprint {

namespace {

constexpr double kMarginInch = 0.25;

// Liberation Mono keeps Courier New's widths: one advance is one character.
QFont printerFont(bool bold) {
  QFont f(QStringLiteral("Liberation Mono"));
  f.setPointSizeF(10);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace

QImage renderTextPage(const TextDocument& document, int page, double dpi) {
  const PageSetup& setup = document.setup();
  const double column = dpi / int(setup.pitch), line = dpi / setup.linesPerInch, margin = kMarginInch * dpi;
  QImage image(QSize(int(2 * margin + setup.columns * column), int(2 * margin + setup.lines * line)),
               QImage::Format_RGB32);
  // QImage stores resolution in dots per metre, hence the division by 0.0254.
  image.setDotsPerMeterX(int(dpi / 0.0254));
  image.setDotsPerMeterY(int(dpi / 0.0254));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  for (const Run& run : document.pages().at(size_t(page))) {
    QFont font = printerFont(run.style.bold);
    // Measured against the image, so the metrics follow its resolution.
    QFontMetricsF metrics(font, &image);
    // Stretch the font so one character takes exactly the width of its size.
    double advance = dpi / int(run.style.pitch.value_or(setup.pitch));
    // A 10 cpi run at 100 dpi needs 10-dot characters, so the font's advance of M is scaled to
    // that width.
    double stretch = advance / metrics.horizontalAdvance(QLatin1Char('M'));
    painter.save();
    painter.setFont(font);
    // The origin is the run's top-left corner moved down by the ascent, because drawText puts the
    // baseline at y 0.
    painter.translate(margin + (run.column - 1) * column, margin + (run.line - 1) * line + metrics.ascent());
    // Only the width is scaled; the height stays as the font gives it.
    painter.scale(stretch, 1);
    painter.drawText(QPointF(0, 0), printable(run.text, setup.stripAccents));
    painter.restore();
  }
  painter.end();
  return image;
}

namespace {

QDialog* makePreview(const TextDocument& document, std::function<void()> print, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(document.setup().title);
  // The copy lives as long as the lambdas holding it, so the caller's document may go away once
  // the preview exists.
  auto doc = std::make_shared<TextDocument>(document);
  auto current = std::make_shared<int>(0);

  auto* prev = new QPushButton(QStringLiteral("<"));
  auto* next = new QPushButton(QStringLiteral(">"));
  auto* where = new QLabel;
  auto* printButton = new QPushButton(QStringLiteral("&Imprimir"));
  auto* close = new QPushButton(QStringLiteral("Fechar"));
  auto* bar = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(prev), static_cast<QWidget*>(where), static_cast<QWidget*>(next)})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(printButton);
  bar->addWidget(close);

  auto* sheet = new QLabel;
  sheet->setObjectName(QStringLiteral("sheet"));
  auto* scroll = new QScrollArea;
  scroll->setWidget(sheet);
  scroll->setAlignment(Qt::AlignHCenter);
  scroll->setBackgroundRole(QPalette::Dark);
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(bar);
  layout->addWidget(scroll);

  // Draws the current page again and updates the label and buttons; disabling < on the first page
  // and > on the last keeps current inside the page range.
  auto show = [=] {
    int count = int(doc->pages().size());
    sheet->setPixmap(QPixmap::fromImage(renderTextPage(*doc, *current)));
    sheet->adjustSize();
    where->setText(QStringLiteral("Página %1 de %2").arg(*current + 1).arg(count));
    prev->setEnabled(*current > 0);
    next->setEnabled(*current + 1 < count);
  };
  QObject::connect(prev, &QPushButton::clicked, dialog, [=] {
    --*current;
    show();
  });
  QObject::connect(next, &QPushButton::clicked, dialog, [=] {
    ++*current;
    show();
  });
  // An empty print function leaves the button doing nothing.
  QObject::connect(printButton, &QPushButton::clicked, dialog, [print] {
    if (print) print();
  });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  show();
  // As tall as a sheet wants where the screen allows, never beyond the
  // screen it opens on (a frame's room left).
  QSize size(sheet->width() + 60, 900);
  // Without a parent the primary screen is used; if there is none, the size stays unbounded.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
  dialog->resize(size);
  return dialog;
}

}  // namespace

QDialog* openTextPreview(const TextDocument& document, std::function<void()> print, QWidget* parent) {
  QDialog* dialog = makePreview(document, std::move(print), parent);
  dialog->show();
  return dialog;
}

void execTextPreview(const TextDocument& document, std::function<void()> print, QWidget* parent) {
  // exec runs a nested event loop, so the program's timers keep firing while the dialog is open;
  // the dialog frees itself through its delete-on-close attribute.
  makePreview(document, std::move(print), parent)->exec();
}

}  // namespace vexo::textprint
