/*
 * Shows a modal dialog that presets the selected pump either by money or by litres. The kind
 * chooses which edit is enabled and which confirm button is visible. The title is read again from
 * the main window each time the dialog is shown. Confirming parses the typed value, converts it to
 * hundredths, asks the user, checks the pump's state again through the main window and sends the
 * preset. Meanwhile the main window calls setConfirmEnabled as the pump's state changes.
 */
#include "monitoria/app/preset_frm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "monitoria/app/amounts.h"
#include "monitoria/app/pump_actions.h"
#include "monitoria/forecourt/bomba.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::monitoria {
namespace {

using ui::Icon;

// The texts and output format for one kind of preset. The format is also used to write the
// accepted value back into the edit.
struct PresetTexts {
  const char* invalid;
  QString question;  // followed by the value and " ?"
  const char* done;
  const char16_t* format;
};

// Money is echoed with two decimals and litres with three.
PresetTexts textsFor(PresetKind kind) {
  if (kind == PresetKind::Money)
    return {"Valor de Preset em Dinheiro inválido...\nVerifique o valor e tente novamente.",
            "Deseja Confirmar o Preset em Dinheiro no valor de: R$ ", "Preset em Dinheiro efetuado com sucesso!",
            u",0.00"};
  return {"Valor de Preset em Litros inválido...\nVerifique o valor e tente novamente.",
          "Deseja Confirmar o Preset em Litros no valor de: ", "Preset em Litros efetuado com sucesso!", u",0.000"};
}

QLineEdit* amountEdit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  // Only digits, '.' and ',' can be typed, up to 12 characters. parseNumber then decides whether
  // the text is a number at all.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]{0,12}"), edit));
  QFont f = edit->font();
  f.setPointSize(16);
  edit->setFont(f);
  // A typed "." is the decimal comma.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    if (!text.contains('.')) return;
    const int at = edit->cursorPosition();
    // The replacement keeps the text's length, so the saved cursor position stays valid.
    edit->setText(QString(text).replace('.', ','));
    edit->setCursorPosition(at);
  });
  return edit;
}

QLabel* pictureLabel(StatePicture picture, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(drawStatePicture(picture, 32));
  return label;
}

}  // namespace

TPresetBicoFrm::TPresetBicoFrm(TMonitoriaFrm& main, PresetKind kind, QWidget* parent)
    : QDialog(parent), main_(main), kind_(kind) {
  setObjectName("PresetBicoFrm");
  setWindowTitle("Bico de Bomba  ::  Preset em ...");
  auto* column = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setStyleSheet("QGroupBox { font-weight: bold; font-size: 14px; }");
  auto* grid = new QGridLayout(GroupBox1);
  CurrencyEdit1 = amountEdit(GroupBox1, "CurrencyEdit1");
  CurrencyEdit2 = amountEdit(GroupBox1, "CurrencyEdit2");
  BitBtn3 = new QPushButton("Confirmar Preset", GroupBox1);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn4 = new QPushButton("Confirmar Preset", GroupBox1);
  BitBtn4->setObjectName("BitBtn4");
  grid->addWidget(new QLabel("PRESET EM DINHEIRO:", GroupBox1), 0, 0);
  grid->addWidget(CurrencyEdit1, 0, 1);
  grid->addWidget(BitBtn3, 0, 2);
  grid->addWidget(new QLabel("PRESET EM LITROS:", GroupBox1), 1, 0);
  grid->addWidget(CurrencyEdit2, 1, 1);
  grid->addWidget(BitBtn4, 1, 2);
  column->addWidget(GroupBox1);

  auto* note = new QHBoxLayout;
  auto* noteText =
      new QLabel("OBS: O Preset só pode ser efetuado durantes os estados AUTORIZADA, DISPONÍVEL e BICO FORA.", this);
  noteText->setWordWrap(true);
  note->addWidget(noteText, 1);
  for (StatePicture p : {StatePicture::Autorizada, StatePicture::NaoAutorizada, StatePicture::BicoFora})
    note->addWidget(pictureLabel(p, this));
  column->addLayout(note);

  BitBtn2 = new QPushButton("Fechar", this);
  BitBtn2->setObjectName("BitBtn2");
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BitBtn2);
  column->addLayout(bottom);
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4}) {
    // No button is auto-default, so Enter in an edit goes only through the returnPressed handler
    // below.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
  }

  // Exactly one edit is enabled and exactly one confirm button is visible, depending on the kind.
  const bool money = kind == PresetKind::Money;
  CurrencyEdit1->setEnabled(money);
  BitBtn3->setVisible(money);
  CurrencyEdit2->setEnabled(!money);
  BitBtn4->setVisible(!money);

  connect(BitBtn3, &QPushButton::clicked, this, &TPresetBicoFrm::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TPresetBicoFrm::BitBtn4Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* edit : {CurrencyEdit1, CurrencyEdit2})
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      // isVisibleTo looks at visibility within the dialog, not on screen. A disabled button
      // ignores click(), so Enter does nothing while the pump's state forbids a preset.
      if (BitBtn3->isVisibleTo(this)) BitBtn3->click();
      else if (BitBtn4->isVisibleTo(this)) BitBtn4->click();
    });
}

void TPresetBicoFrm::showEvent(QShowEvent* event) {
  GroupBox1->setTitle(main_.selectedCaption());
  (kind_ == PresetKind::Money ? CurrencyEdit1 : CurrencyEdit2)->setFocus();
  QDialog::showEvent(event);
}

void TPresetBicoFrm::setConfirmEnabled(bool enabled) {
  // Both buttons are set; the hidden one is unaffected in any visible way.
  BitBtn3->setEnabled(enabled);
  BitBtn4->setEnabled(enabled);
}

void TPresetBicoFrm::BitBtn3Click() { confirm(CurrencyEdit1, PresetKind::Money); }
void TPresetBicoFrm::BitBtn4Click() { confirm(CurrencyEdit2, PresetKind::Volume); }

void TPresetBicoFrm::confirm(QLineEdit* edit, PresetKind kind) {
  const PresetTexts texts = textsFor(kind);
  const std::optional<Decimal> value = text::parseNumber(edit->text());
  // Cents, or hundredths of a litre. A value that rounds to none would go as
  // a preset of 0, which sets no limit at all.
  const int hundredths = value ? concentratorUnits(*value, 2) : 0;
  if (hundredths <= 0) {
    ui::prompt().message("Atenção", texts.invalid, Icon::Error);
    return;
  }
  const QString shown = text::formatNumber(*value, texts.format);
  // The edit shows the normalised value, for example "12,50", before the question is asked.
  edit->setText(shown);
  if (ui::prompt().ask("Atenção", texts.question + shown + " ?", ui::Buttons::YesNo, ui::Answer::No, Icon::Question) !=
      ui::Answer::Yes)
    return;
  // Fetched again after the question, because the poll may have changed the selected pump's state
  // meanwhile.
  TBomba* pump = main_.selected();
  if (!pump || !presetAllowed(pump->state())) {
    ui::prompt().message("Atenção",
                         "Não foi possível efetuar o Preset em Litros...\nEstado atual da bomba não permite preset, "
                         "verifique estado e tente novamente.",
                         Icon::Error);
    return;
  }
  const bool sent = kind == PresetKind::Money ? pump->PresetDinheiro(hundredths) : pump->PresetLitros(hundredths);
  if (sent) ui::prompt().message("Atenção", texts.done, Icon::Information);
  // The dialog closes once the preset has been attempted. The success message appears only when
  // the send reports success.
  accept();
}

}  // namespace vexo::monitoria
