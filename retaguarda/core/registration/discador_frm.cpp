/*
 * Builds the quick-dial dialog and runs one dial for each click of "Discar". The settings are read
 * afresh from the program's configuration, a Dialer is made for that click, and each modem line
 * goes to the status box. With no modem configured, the number is only shown to the operator.
 */
#include "retaguarda/core/registration/discador_frm.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/dialer.h"
#include "shared/config/config_file.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {

TDiscadorFrm::TDiscadorFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("DiscadorFrm");
  setWindowTitle("Discagem Rápida");
  number_ = new QLineEdit(this);
  number_->setObjectName("EditNumero");
  number_->setMaxLength(50);
  dial_ = new QPushButton("Discar", this);
  dial_->setObjectName("ButtonDiscar");
  dial_->setDefault(true);
  status_ = new QPlainTextEdit(this);
  status_->setObjectName("MemoStatus");
  status_->setReadOnly(true);
  auto* keypad = new QGridLayout;
  // Twelve keys in telephone order. Key i goes to row i / 3 and column i % 3, so "*" (i = 9) lands
  // at row 3, column 0.
  const QStringList keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
  for (int i = 0; i < keys.size(); ++i) {
    auto* key = new QPushButton(keys[i], this);
    // The keys take no focus, so the number box keeps its cursor and each key's text is inserted
    // there.
    key->setFocusPolicy(Qt::NoFocus);
    connect(key, &QPushButton::clicked, this, [this, text = keys[i]] { number_->insert(text); });
    keypad->addWidget(key, i / 3, i % 3);
  }
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(number_, 1);
  top->addWidget(dial_);
  layout->addLayout(top);
  layout->addLayout(keypad);
  layout->addWidget(status_, 1);
  connect(dial_, &QPushButton::clicked, this, &TDiscadorFrm::Discar);
  resize(300, 340);
}

void TDiscadorFrm::Discar() {
  const QString number = number_->text().trimmed();
  if (number.isEmpty()) return;
  // Read on every dial, so a change to [Discador] applies without reopening the window.
  const DialerSettings settings = DialerSettings::read(Config(CreateIniFile(retaguarda::program())));
  if (!settings.hasModem()) {
    status_->appendPlainText("Nenhum modem configurado.");
    ui::prompt().message(windowTitle(), "Nenhum modem configurado.\nDisque o número: " + number, ui::Icon::Information);
    return;
  }
  Dialer dialer(settings, [this](const QString& line) {
    status_->appendPlainText(line);
    // dial blocks the event loop, so the box is repainted at once to show each line while
    // dialling.
    status_->repaint();
  });
  std::optional<QString> failure;
  {
    // The busy cursor lasts only while dialling; the messages after it show the normal cursor.
    ui::BusyCursor busy;
    failure = dialer.dial(number);
  }
  if (failure) {
    // A failed start string leaves the port open, and hangUp closes it. When the port never
    // opened, hangUp returns at once.
    dialer.hangUp();
    status_->appendPlainText(*failure);
    ui::prompt().message(windowTitle(), *failure, ui::Icon::Warning);
    return;
  }
  ui::prompt().message(windowTitle(), "Número " + number + " discado.\nTire o fone do gancho e clique em OK.",
                       ui::Icon::Information);
  // The modem is hung up only after the operator confirms, so the line is held until the handset
  // is lifted.
  dialer.hangUp();
}

void TDiscadorFrm::dialOnce(QWidget* parent, const QString& number) {
  // The click calls Discar before it returns, so the dial and its messages are over by the time
  // the window closes.
  TDiscadorFrm window(parent);
  window.show();
  window.number_->setText(number);
  window.dial_->click();
  window.close();
}

}  // namespace vexo::retaguarda
