/*
 * Gives the main windows their shared frame: an MDI area that keeps a picture rescaled to its
 * viewport, a loader for the program folder's background image, the logo label at the right of the
 * top tool bar, and the exit question. The area keeps the unscaled picture and rescales from it on
 * every resize, so repeated resizes do not blur it.
 */
#include "shared/app/main_window_frame.h"

#include <QFile>
#include <QResizeEvent>

#include "shared/config/config_file.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

void BackgroundArea::setPicture(const QPixmap& picture) {
  picture_ = picture;
  stretch();
}

void BackgroundArea::resizeEvent(QResizeEvent* event) {
  QMdiArea::resizeEvent(event);
  stretch();
}

void BackgroundArea::stretch() {
  // Skipped while the viewport has no width yet. Ignoring the aspect ratio makes the picture fill
  // both directions.
  if (!picture_.isNull() && viewport()->width() > 0)
    setBackground(picture_.scaled(viewport()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool loadBackground(BackgroundArea& area) {
  QPixmap picture;
  const QString path = programDirectoryText() + "/background.jpg";
  if (!QFile::exists(path) || !picture.load(path)) return false;
  area.setPicture(picture);
  return true;
}

QLabel* addLogoLabel(QToolBar* top, const QString& text) {
  auto* spacer = new QWidget(top);
  // The expanding spacer takes the free width, pushing the label to the bar's right end.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  top->addWidget(spacer);
  auto* label = new QLabel(text, top);
  label->setObjectName("LogoLabel");
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setEnabled(false);
  QFont logoFont("Arial Black", 16);
  logoFont.setBold(true);
  label->setFont(logoFont);
  label->setContentsMargins(0, 0, 12, 0);
  top->addWidget(label);
  return label;
}

bool confirmExit() {
  return ui::prompt().ask("Confirmação",
                          "Sair do Sistema?\n\nLembretes:\n- Realize \"Cópias de Segurança\" periódicas.",
                          ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question) == ui::Answer::Yes;
}

}  // namespace vexo::app
