/*
 * Builds the dialog for the pre-printed invoice layout from the layout table: one group box per
 * LayoutGroup, with each check box and number box registered under its control name in two maps.
 * showLayout fills those maps from an NfLayout and layout() reads them back, so the maps are the
 * only link between the widgets and the stored values. Preview prints a sample page from the
 * controls as they stand. done() saves on every close unless "Sair sem Salvar" has set the discard
 * flag. Enter and Esc move the focus instead of closing.
 */
#include "retaguarda/fiscal/invoices/outgoing/nf_config_frm.h"

#include <utility>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/os/ini_profile.h"
#include "platform/textprint/text_preview.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "shared/app/focus_colour.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"

namespace vexo::fiscal {

namespace {

// The legend shows the roles in this order, two to a row.
constexpr BoxRole kRoles[] = {BoxRole::Column, BoxRole::Line, BoxRole::MaxChars, BoxRole::MaxLines};

// A number box showing three digits ("026").
class LayoutBox : public QSpinBox {
 public:
  // The range makes the box itself hold every value between the field's minimum (1 or 0) and
  // kMaxBoxValue.
  LayoutBox(const NumberBoxDef& box, int minimum) {
    setObjectName(box.name);
    setRange(minimum, kMaxBoxValue);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    // The width fits four digits, plus room for the frame.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    setToolTip(roleCaption(box.role));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, roleColour(box.role));
    setPalette(pal);
    app::paintFocus(this);
  }

 protected:
  // Pads to at least three digits, so 7 shows as "007" and 26 as "026".
  QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')); }
};

QPushButton* button(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  // Without auto-default, a focused button does not take Enter, which keyPressEvent uses to move
  // the focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

QColor roleColour(BoxRole role) {
  switch (role) {
    case BoxRole::Column:
      return QColor(240, 250, 255);  // very light cyan
    case BoxRole::Line:
      return QColor(255, 255, 225);  // tooltip yellow
    case BoxRole::MaxChars:
      return QColor(192, 220, 192);  // money green
    case BoxRole::MaxLines:
      return QColor(240, 202, 166);  // light orange
  }
  // Reached only for a value outside the four roles.
  return Qt::white;
}

QString roleCaption(BoxRole role) {
  switch (role) {
    case BoxRole::Column:
      return QStringLiteral("Nº da Coluna");
    case BoxRole::Line:
      return QStringLiteral("Nº da Linha");
    case BoxRole::MaxChars:
      return QStringLiteral("Máximo Caracteres");
    case BoxRole::MaxLines:
      return QStringLiteral("Máximo de Linhas");
  }
  return {};
}

TSaidaNFConfigFrm::TSaidaNFConfigFrm(QWidget* parent, std::filesystem::path file)
    : QDialog(parent), file_(std::move(file)) {
  setObjectName(QStringLiteral("TSaidaNFConfigFrm"));
  setWindowTitle(QStringLiteral("Configuração :: Campos da Nota Fiscal"));

  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  // The Top group sits beside a legend-and-buttons panel, and a second such panel goes below the
  // columns, so both places offer Preview and the two exits.
  grid->addWidget(buildGroup(LayoutGroup::Top), 0, 0);
  grid->addWidget(buildLegendAndButtons(), 0, 1, Qt::AlignTop);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  for (LayoutGroup g : {LayoutGroup::Customer, LayoutGroup::Taxes, LayoutGroup::AdditionalData, LayoutGroup::Bottom})
    left->addWidget(buildGroup(g));
  for (LayoutGroup g : {LayoutGroup::Items, LayoutGroup::Carrier}) right->addWidget(buildGroup(g));
  left->addStretch();
  right->addStretch();
  grid->addLayout(left, 1, 0);
  grid->addLayout(right, 1, 1);
  // The instalments are stored like the others but not shown.
  buildGroup(LayoutGroup::Instalments)->hide();
  // The panel is built again here, with its own buttons connected to the same slots.
  grid->addWidget(buildLegendAndButtons(), 2, 0, 1, 2, Qt::AlignRight);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("ScrollBox1"));
  scroll_->setWidget(content);
  scroll_->setWidgetResizable(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  // The width is the content's preferred width plus room for the scroll bar; the height is fixed.
  resize(content->sizeHint().width() + 40, 760);

  // The groups are built first, because showLayout fills only the controls already in the maps.
  showLayout(NfLayout::load(file_));
}

QWidget* TSaidaNFConfigFrm::buildGroup(LayoutGroup group) {
  auto* box = new QGroupBox(groupCaption(group), this);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  int row = 0;
  for (const LayoutField& field : layoutFields()) {
    if (field.group != group) continue;
    // A field with an empty check-box name gets a plain label and no entry in checks_.
    if (*field.checkBox) {
      auto* check = new QCheckBox(QString::fromUtf8(field.caption), box);
      check->setObjectName(field.checkBox);
      app::paintFocus(check);
      checks_[field.checkBox] = check;
      grid->addWidget(check, row, 0);
    } else {
      grid->addWidget(new QLabel(QString::fromUtf8(field.caption), box), row, 0);
    }
    for (const NumberBoxDef& def : field.boxes) {
      // The minimum comes from the field, matching the clamp NfLayout applies. The box is created
      // without a parent and given one next.
      auto* number = new LayoutBox(def, field.minimumOne ? 1 : 0);
      number->setParent(box);
      boxes_[def.name] = number;
      grid->addWidget(number, row, 1 + int(def.role));  // a column per role, in the legend's order
    }
    ++row;
  }
  // The caption column takes the spare width, so the number boxes stay packed at the right.
  grid->setColumnStretch(0, 1);
  return box;
}

QWidget* TSaidaNFConfigFrm::buildLegendAndButtons() {
  auto* panel = new QWidget(this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto* legend = new QGroupBox(QStringLiteral(" Legenda: "), panel);
  auto* entries = new QGridLayout(legend);
  int i = 0;
  for (BoxRole role : kRoles) {
    auto* chip = new QLabel(roleCaption(role), legend);
    chip->setAutoFillBackground(true);
    QPalette pal = chip->palette();
    pal.setColor(QPalette::Window, roleColour(role));
    pal.setColor(QPalette::WindowText, Qt::black);
    chip->setPalette(pal);
    chip->setFrameShape(QFrame::Box);
    chip->setMargin(3);
    // Two per row: the roles land at (0,0), (0,1), (1,0) and (1,1).
    entries->addWidget(chip, i / 2, i % 2);
    ++i;
  }
  auto* buttons = new QVBoxLayout;
  QPushButton* preview = button(QStringLiteral("Preview"), panel);
  QPushButton* exit = button(QStringLiteral("Sair e Salvar"), panel);
  QPushButton* leave = button(QStringLiteral("Sair sem Salvar"), panel);
  connect(preview, &QPushButton::clicked, this, &TSaidaNFConfigFrm::PreviewClick);
  connect(exit, &QPushButton::clicked, this, &TSaidaNFConfigFrm::SairClick);
  connect(leave, &QPushButton::clicked, this, &TSaidaNFConfigFrm::SairSemSalvarClick);
  buttons->addWidget(preview);
  buttons->addWidget(exit);
  buttons->addWidget(leave);
  buttons->addStretch();
  row->addWidget(legend);
  row->addLayout(buttons);
  return panel;
}

void TSaidaNFConfigFrm::showLayout(const NfLayout& layout) {
  // Both maps hold only names from the layout table, so every lookup finds its entry in the
  // layout.
  for (auto& [name, check] : checks_) check->setChecked(layout.checked(name));
  for (auto& [name, number] : boxes_) number->setValue(layout.value(name));
}

NfLayout TSaidaNFConfigFrm::layout() const {
  NfLayout layout;
  for (const auto& [name, check] : checks_) layout.setChecked(name, check->isChecked());
  // setValue clamps again to the box's own minimum and maximum.
  for (const auto& [name, number] : boxes_) layout.setValue(name, number->value());
  return layout;
}

QCheckBox* TSaidaNFConfigFrm::checkBox(const std::string& name) const {
  auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

QSpinBox* TSaidaNFConfigFrm::numberBox(const std::string& name) const {
  auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second;
}

void TSaidaNFConfigFrm::PreviewClick() {
  // The sample reflects the controls as they stand, whether or not they are saved; any reason
  // layoutSamplePage reports is shown as a warning.
  const textprint::TextDocument page = layoutSamplePage(
      layout(), [](const QString& why) { ui::prompt().message(QStringLiteral("Atenção"), why, ui::Icon::Warning); });
  // The print action refers to page, a local that lives until PreviewClick returns.
  textprint::execTextPreview(
      page, [&page] { sendToInvoicePrinter(page); }, this);
}

// Only closes; the saving happens in done().
void TSaidaNFConfigFrm::SairClick() { close(); }

void TSaidaNFConfigFrm::SairSemSalvarClick() {
  // done() reads this flag during the close that follows.
  discard_ = true;
  close();
}

bool TSaidaNFConfigFrm::store() {
  try {
    // save reports a failure by throwing os::IniError, which is caught below.
    layout().save(file_);
    return true;
  } catch (const os::IniError& e) {
    // After a reported failure the window still closes, because done() ignores the result.
    ui::reportError(QStringLiteral("Falha ao gravar a configuração da Nota Fiscal"), e);
    return false;
  }
}

void TSaidaNFConfigFrm::done(int result) {
  // The values are stored as the window goes, however it is closed, but
  // for "Sair sem Salvar".
  if (!std::exchange(discard_, false)) store();
  // std::exchange clears the flag as it reads it, so a discard covers one close only.
  QDialog::done(result);
}

void TSaidaNFConfigFrm::keyPressEvent(QKeyEvent* event) {
  // Enter moves to the next control and Esc to the previous one, as in every entry window.
  const bool enter = ui::isEnter(event);
  // Any other key gets the dialog's normal handling.
  if (!enter && event->key() != Qt::Key_Escape) return QDialog::keyPressEvent(event);
  // true moves to the next control (Enter) and false to the previous one (Esc).
  focusNextPrevChild(enter);
  // Keeps the newly focused control inside the scrolled view.
  if (QWidget* now = focusWidget()) scroll_->ensureWidgetVisible(now);
}

void registerNfConfig() {
  retaguarda::registerMenuAction("ConfigNotaMnu", [](retaguarda::ChildContext& context) {
    // The dialog lives on the stack and exec() blocks until it closes, so it is saved or discarded
    // before the action returns.
    TSaidaNFConfigFrm window(context.mainWindow());
    window.exec();
  });
}

}  // namespace vexo::fiscal
