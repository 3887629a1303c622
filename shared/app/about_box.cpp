/*
 * Builds the about box: a white dialog holding the brand panel, the maker's name and address, an
 * e-mail link, a site link and a Sair button that accepts it. The links open through the operating
 * system's shell instead of the label's own link handling. The dialog deletes itself on close.
 */
#include "shared/app/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "platform/os/shell.h"
#include "shared/app/brand.h"
#include "shared/config/maker.h"

namespace vexo::app {
namespace {

QLabel* link(const QString& caption, const QString& target, QWidget* parent) {
  // Both target and caption are HTML-escaped, so characters such as & or < in them cannot break
  // the anchor markup.
  auto* label =
      new QLabel(QString("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), caption.toHtmlEscaped()), parent);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // The label is the connection's context, so the handler goes away with the label.
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& url) { os::shellOpenUrl(url.toStdString()); });
  return label;
}

}  // namespace

QString TSobreFrm::mailtoAddress() {
  QUrl url("mailto:" + maker::kEmail);
  QUrlQuery query;
  query.addQueryItem("subject", "E-mail VEXO-ADM");
  query.addQueryItem("body", "E-mail enviado a partir do VEXO-ADM v1.0");
  url.setQuery(query);
  // FullyEncoded percent-encodes the spaces in subject and body, so mail programs get a valid
  // mailto address.
  return url.toString(QUrl::FullyEncoded);
}

TSobreFrm::TSobreFrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Sobre o Vexo-Posto");
  // With delete-on-close, a caller must not use its pointer once the dialog has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  // Autofill is needed for the white Window colour set below to be painted behind the children.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(makeBrandPanel(this));
  layout->addWidget(new QLabel(maker::kName + "\n" + maker::kStreet + "\n" + maker::kCityLine, this));
  layout->addWidget(link(maker::kEmail, mailtoAddress(), this));
  layout->addWidget(link(maker::kSite, "http://" + maker::kSite, this));
  auto* sair = new QPushButton("Sair", this);
  connect(sair, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(sair, 0, Qt::AlignRight);
}

}  // namespace vexo::app
