/*
 * Builds the frameless, partly transparent splash with the brand panel, a status label and a 0–100
 * progress bar, centred on the primary screen. It holds the wait cursor for the window's whole
 * life: the cursor is set in the constructor and restored in the destructor.
 */
#include "shared/app/splash.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "shared/app/brand.h"

namespace vexo::app {

TSplashFrm::TSplashFrm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(529, 321);
  // 200/255 gives an opacity of about 0.78.
  setWindowOpacity(200.0 / 255.0);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->addWidget(makeBrandPanel(this), 1);
  Label1 = new QLabel("Abrindo programa...", this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TSplashFrm::~TSplashFrm() { QApplication::restoreOverrideCursor(); }

void TSplashFrm::step(const QString& text, int increment) {
  Label1->setText(text);
  ProgressBar1->setValue(ProgressBar1->value() + increment);
  // repaint paints at once while start-up work blocks the loop. A hidden splash skips the paint
  // but still updates its label and bar.
  if (isVisible()) repaint();
  QApplication::processEvents();
}

// {"prog"} and {"prog","x"} show the splash; {"prog","ns"} hides it.
bool splashWanted(const QStringList& arguments) { return arguments.size() < 2 || arguments.at(1) != "ns"; }

}  // namespace vexo::app
