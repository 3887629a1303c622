#pragma once
// TSplashFrm: the start-up window with its status text and progress bar.
// It is updated whether or not it is shown.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace vexo::app {

class TSplashFrm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashFrm(QWidget* parent = nullptr);
  ~TSplashFrm() override;

  // Shows the text and adds the increment to the progress, letting the
  // window paint.
  void step(const QString& text, int increment = 0);
  QString text() const { return Label1->text(); }
  int progress() const { return ProgressBar1->value(); }

  QLabel* Label1;
  QProgressBar* ProgressBar1;
};

// The splash is hidden only when the first argument is exactly "ns".
bool splashWanted(const QStringList& arguments);

}  // namespace vexo::app
