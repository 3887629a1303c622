/*
 * Runs the registration window of the Z reductions (table SINTEGRA_R60): it describes the entry
 * fields, grid and search, keeps the computed taxes, sums and gross sale in step with what is
 * typed, and recomputes the grand total from a base. The base comes from the row being edited
 * (prepareEdit) or, on insert, from the proposal made after the serial's last reduction when the
 * focus leaves the serial entry (Panel2Exit). That proposal also fills the counters and the order
 * number. haveBase_ keeps the total from being recomputed before one of these has run. Before the
 * mandatory check, each taxed value needs its rate, and only one reduction per serial and day is
 * allowed.
 */
#include "retaguarda/fiscal/sintegra/sintegra_reducao_z_cad.h"

#include <QApplication>
#include <QFocusEvent>
#include <QEvent>

#include "retaguarda/fiscal/sintegra/z_reduction.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {
namespace {

using namespace retaguarda;
using data::DatasetState;

// The six amounts that, with the five taxed values, feed gross(); each one also gets a ten-digit
// integer limit and the handler that recomputes the totals.
const QStringList kAmounts = {"CANCELAMENTO", "SUBSTITUICAO_TRIBUTARIA", "ISENTO", "NAO_INCIDENCIA", "ISSQN",
                              "DESCONTO"};
QString n(int i) { return QString::number(i); }

// The highest rate the rate entries accept, 99.99 as the refusal message states; anything above it
// is refused as it is typed.
const Decimal kHighestRate(9999, 2);

// Builds the window's description: the Z reduction box with its counters and amounts, then five
// taxation rows of rate, value and computed tax, the grid columns, and MODELO_DOC set to "2D" on
// save.
Description reductions() {
  // A two-decimal amount whose lowest value is Decimal(); only the grand total passes mandatory as
  // true.
  auto money = [](const QString& column, const QString& caption, bool mandatory = false) {
    return Field{.kind = FieldKind::DecimalEntry,
                 .column = column,
                 .caption = caption,
                 .mandatory = mandatory,
                 .format = "0.00",
                 .decimals = 2,
                 .minimum = Decimal(),
                 .box = " Redução Z "};
  };
  // A mandatory counter of at most nine characters.
  auto whole = [](const QString& column, const QString& caption) {
    return Field{.column = column, .caption = caption, .mandatory = true, .maxLength = 9, .box = " Redução Z "};
  };
  QList<Field> fields = {
      {.kind = FieldKind::Date,
       .column = "DATA_EMISSAO",
       .caption = "Data Emissão",
       .mandatory = true,
       .box = " Redução Z "},
      {.column = "NRO_SERIE_EQP", .caption = "Nº de Série:", .mandatory = true, .maxLength = 20, .box = " Redução Z "},
      {.column = "NRO_ORDEM_EQP", .caption = "Nº de Ordem:", .mandatory = true, .maxLength = 3, .box = " Redução Z "},
      whole("NRO_CONTADOR_INICIO", "Primeiro Cupom:"),
      whole("NRO_CONTADOR_FIM", "Último Cupom:"),
      whole("NRO_CONTADOR_Z", "Qnt. Redução:"),
      whole("CONTADOR_REINICIO", "Qnt. Reinício:"),
      money("CANCELAMENTO", "Cancelamento:"),
      money("SUBSTITUICAO_TRIBUTARIA", "Subst. Tributária:"),
      money("ISENTO", "Isenção:"),
      money("NAO_INCIDENCIA", "Não Incidência:"),
      money("ISSQN", "ISS:"),
      money("DESCONTO", "Desconto:"),
      {.kind = FieldKind::Computed, .column = "VENDA_BRUTA", .caption = "Venda Bruta:", .box = " Redução Z "},
      money("VALOR_TOTAL_GERAL", "Total Geral:", true),
  };
  // Taxation rows 1 to 5 give ALIQUOTA01..05, VALOR_TPARCIAL01..05 and IMPOSTO01..05; the fifth
  // value takes Keys::Last and the others Keys::Auto.
  for (int i = 1; i <= 5; ++i) {
    fields << Field{.kind = FieldKind::DecimalEntry,
                    .column = "ALIQUOTA0" + n(i),
                    .caption = "Aliquota:",
                    .format = ",0.00 %",
                    .decimals = 2,
                    .minimum = Decimal(),
                    .box = " Tributação "}
           << Field{.kind = FieldKind::DecimalEntry,
                    .column = "VALOR_TPARCIAL0" + n(i),
                    .caption = "Valor:",
                    .format = "0.00",
                    .decimals = 2,
                    .minimum = Decimal(),
                    .keys = i == 5 ? Keys::Last : Keys::Auto,
                    .box = " Tributação "}
           << Field{.kind = FieldKind::Computed,
                    .column = "IMPOSTO0" + n(i),
                    .caption = "Imposto:",
                    .box = " Tributação "};
  }
  // The two sums below the five taxation rows; computedText supplies their text.
  fields
      << Field{.kind = FieldKind::Computed, .column = "SOMA_VALORES", .caption = "Total Valor:", .box = " Tributação "}
      << Field{.kind = FieldKind::Computed,
               .column = "SOMA_IMPOSTOS",
               .caption = "Total Imposto:",
               .box = " Tributação "};
  return {
      .className = "TSintegraReducaoZCadFrm",
      .caption = "Cadastro :: Redução Z",
      .dataset = "DstSintegra_R60",
      .grid = {{"DATA_EMISSAO", "Data de Emissão", "dd/mm/yyyy"},
               {"NRO_SERIE_EQP", "Nº de Série ", ""},
               {"NRO_ORDEM_EQP", "Nº de Ordem", ""},
               {"NRO_CONTADOR_Z", "Qnt. Redução", ""},
               {"CONTADOR_REINICIO", "Qnt. Reinício", ""},
               {"VALOR_VENDA_BRUTA", "Venda Bruta", "0.00"},
               {"VALOR_TOTAL_GERAL", "Total Geral", "0.00"}},
      .fields = fields,
      .mandatoryOrder = {"DATA_EMISSAO", "CONTADOR_REINICIO", "NRO_SERIE_EQP", "NRO_ORDEM_EQP", "NRO_CONTADOR_INICIO",
                         "NRO_CONTADOR_FIM", "NRO_CONTADOR_Z", "VALOR_TOTAL_GERAL"},
      .log = MandatoryLog::None,
      .onSave = {{"MODELO_DOC", "2D"}},
  };
}

// Search over SINTEGRA_R60 by key and serial, with the key column hidden.
SearchDescription search() {
  return {.caption = "Consulta  Redução Z",
          .table = "SINTEGRA_R60",
          .fields = {"COD_SINTEGRA_R60", "NRO_SERIE_EQP"},
          .captions = {"COD_SINTEGRA_R60", "NRO_SERIE"},
          .hiddenColumns = {0}};
}

// Shown when the serial of a new row is left and again before saving; the save path appends a hint
// to try again.
const QString kDuplicate =
    "Já existe, com esta DATA, um registro para este Nº de SERIE.\nDigite uma Data ou um Nº de "
    "Série diferente";

}  // namespace

TSintegraReducaoZCadFrm::TSintegraReducaoZCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, reductions(), search(), parent) {
  // Every amount, rate or value typed: the grand total, and the taxes, the
  // sums and the gross sale shown (DBEdit14Change).
  auto amountTyped = [this] {
    AtualizaT_Geral();
    refreshComputed();
  };
  // Every entry that gross() or the taxes read recomputes on each edit, so the grand total and the
  // displays follow the typed values.
  for (const QString& column : kAmounts)
    connect(decimalEntry(column), &widgets::DecimalEdit::valueEdited, this, amountTyped);
  for (int i = 1; i <= 5; ++i)
    for (const QString& column : {"ALIQUOTA0" + n(i), "VALOR_TPARCIAL0" + n(i)})
      connect(decimalEntry(column), &widgets::DecimalEdit::valueEdited, this, amountTyped);
  // What the tax file's records hold, refused as it is typed: a rate of four
  // digits (99,99 %), the analytic totals in twelve, the grand total in
  // sixteen.
  for (int i = 1; i <= 5; ++i) {
    // Refuses a rate above kHighestRate with the message; an empty string lets the rate pass.
    decimalEntry("ALIQUOTA0" + n(i))->setCheck([](const Decimal& rate) {
      return rate > kHighestRate
                 ? QStringLiteral("A alíquota vai até 99,99 %: o arquivo do SIntegra não comporta uma maior.")
                 : QString();
    });
    // Ten integer digits plus two decimals give the twelve digits of the analytic totals; the
    // fourteen below give the grand total's sixteen.
    decimalEntry("VALOR_TPARCIAL0" + n(i))->setIntegerDigits(10);
  }
  for (const QString& column : kAmounts) decimalEntry(column)->setIntegerDigits(10);
  decimalEntry("VALOR_TOTAL_GERAL")->setIntegerDigits(14);
  // Focus leaving the serial entry is caught in eventFilter, which runs Panel2Exit.
  control("NRO_SERIE_EQP")->installEventFilter(this);
  // The taxes and sums of the row shown (DataSource1DataChange).
  for (auto signal : {&data::Dataset::scrolled, &data::Dataset::rowsReset})
    connect(mainDataset(), signal, this, [this] {
      // While editing, the edit handlers keep the displays current, so only browsing to another
      // row or a reset refreshes them here.
      if (!mainDataset()->isEditing()) refreshComputed();
    });
  arrange();
}

// While editing, reads the entry widget so computations follow the typed value; when browsing,
// reads the current row, and a closed or empty dataset gives Decimal().
Decimal TSintegraReducaoZCadFrm::amount(const QString& column) const {
  if (mainDataset()->isEditing()) return decimalEntry(column)->value();
  return mainDataset()->isActive() && !mainDataset()->isEmpty() ? mainDataset()->field(column).toDecimal() : Decimal();
}

Decimal TSintegraReducaoZCadFrm::gross() const {
  // The six amounts, then the five taxed values, go to grossSale in this order.
  QList<Decimal> amounts;
  for (const QString& column : kAmounts) amounts << amount(column);
  for (int i = 1; i <= 5; ++i) amounts << amount("VALOR_TPARCIAL0" + n(i));
  return grossSale(amounts);
}

QString TSintegraReducaoZCadFrm::computedText(const QString& column) const {
  // The format has its own negative section, so a negative result shows with a minus.
  auto show = [](const Decimal& d) { return text::formatNumber(d, u"0.00;-0.00"); };
  Decimal values, taxes;
  // Walks all five rows so that the sums include every row; a column IMPOSTO0i returns at row i
  // with rateTax of that row's rate and value.
  for (int i = 1; i <= 5; ++i) {
    const Decimal value = amount("VALOR_TPARCIAL0" + n(i)), tax = rateTax(amount("ALIQUOTA0" + n(i)), value);
    if (column == "IMPOSTO0" + n(i)) return show(tax);
    values = values + value;
    taxes = taxes + tax;
  }
  if (column == "SOMA_VALORES") return show(values);
  if (column == "SOMA_IMPOSTOS") return show(taxes);
  // Any other column (VENDA_BRUTA) shows the live gross while editing and the stored
  // VALOR_VENDA_BRUTA while browsing.
  return show(mainDataset()->isEditing() ? gross() : amount("VALOR_VENDA_BRUTA"));
}

void TSintegraReducaoZCadFrm::AtualizaT_Geral() {
  // Without a base, as on a new row before its serial is left, the grand total stays as typed.
  if (!mainDataset()->isEditing() || !haveBase_) return;
  // grandTotal gets the base total, the gross stored with it and the current gross; on insert the
  // stored gross is reset to Decimal() in Panel2Exit.
  decimalEntry("VALOR_TOTAL_GERAL")->setValue(grandTotal(baseTotal_, storedGross_, gross()));
}

void TSintegraReducaoZCadFrm::setDefaults() {
  // A new row has no base until Panel2Exit proposes one.
  haveBase_ = false;
  // Today at midnight, the same time of day Panel2Exit gives a typed date.
  mainDataset()->setField("DATA_EMISSAO", QDateTime(clock().now().date(), QTime(0, 0)));
}

void TSintegraReducaoZCadFrm::prepareEdit() {
  // Snapshot of the row as saved, taken before any entry changes, so AtualizaT_Geral works from
  // the saved total and gross.
  baseTotal_ = mainDataset()->field("VALOR_TOTAL_GERAL").toDecimal();
  storedGross_ = mainDataset()->field("VALOR_VENDA_BRUTA").toDecimal();
  haveBase_ = true;
}

QString TSintegraReducaoZCadFrm::serialText() const {
  // Reads the widget rather than the dataset, so the serial is checked as typed, trimmed.
  return qobject_cast<QLineEdit*>(control("NRO_SERIE_EQP"))->text().trimmed();
}

std::optional<QDate> TSintegraReducaoZCadFrm::dateTyped() const {
  return text::parseDate(qobject_cast<QLineEdit*>(control("DATA_EMISSAO"))->text());
}

void TSintegraReducaoZCadFrm::Panel2Exit() {
  // Only a new row gets the proposal; leaving the serial while editing does nothing.
  if (mainDataset()->state() != DatasetState::Insert) return;
  if (serialText().isEmpty()) {
    ui::prompt().message("Atenção!",
                         "É necessário um valor para  Nº Série.\nDigite o valor referente ao Nº de Série do "
                         "Equipamento",
                         ui::Icon::Error);
    control("NRO_SERIE_EQP")->setFocus();
    return;
  }
  const auto date = dateTyped();
  if (!date) {
    ui::prompt().message("Atenção", "DATA inválida.\nDigite ou selecione uma Data válida", ui::Icon::Error);
    control("DATA_EMISSAO")->setFocus();
    return;
  }
  try {
    db::Transaction& t = dm().IBTransaction1();
    if (reductionExists(t, *date, serialText())) {
      ui::prompt().message("Atenção", kDuplicate, ui::Icon::Error);
      control("DATA_EMISSAO")->setFocus();
      return;
    }
    // The serial's last reduction gives the next counters, the order number and the base total.
    const ZProposal p = proposeAfter(lastReduction(t, serialText()));
    data::Dataset* row = mainDataset();
    row->setField("DATA_EMISSAO", QDateTime(*date, QTime(0, 0)));
    row->setField("NRO_CONTADOR_Z", p.contadorZ);
    row->setField("NRO_CONTADOR_INICIO", p.inicio);
    row->setField("CONTADOR_REINICIO", p.reinicio);
    // An empty proposed order is stored as null, leaving that mandatory field to the operator.
    row->setField("NRO_ORDEM_EQP", p.ordem.isEmpty() ? db::Value() : db::Value(p.ordem));
    baseTotal_ = p.totalGeral;
    storedGross_ = Decimal();
    haveBase_ = true;
    AtualizaT_Geral();
    // Focus goes to the order entry when no order was proposed, otherwise to the last coupon
    // counter.
    control(p.ordem.isEmpty() ? "NRO_ORDEM_EQP" : "NRO_CONTADOR_FIM")->setFocus();
  } catch (const std::exception& error) {
    // A failure of the reads shows its error; fields already set before it stay set.
    showError(error);
  }
}

// Stores the gross computed from the entries into VALOR_VENDA_BRUTA, the column the grid and the
// browsing display read.
void TSintegraReducaoZCadFrm::writeOwnValues() { mainDataset()->setField("VALOR_VENDA_BRUTA", gross()); }

// Every rate total with its rate, and one reduction per serial and day, on
// insert as on edit.
bool TSintegraReducaoZCadFrm::checkBeforeMandatory() {
  QList<std::pair<Decimal, Decimal>> rates;
  for (int i = 1; i <= 5; ++i) rates << std::pair{amount("ALIQUOTA0" + n(i)), amount("VALOR_TPARCIAL0" + n(i))};
  // valueWithoutRate gives the taxation row, 1 to 5, whose value lacks a rate; its number goes
  // into the message and selects the rate entry to focus.
  if (const auto row = valueWithoutRate(rates)) {
    ui::prompt().message("Atenção!",
                         "O valor da linha " + n(*row) +
                             " da Tributação não tem alíquota.\nInforme a alíquota desse valor ou zere o valor.",
                         ui::Icon::Error);
    decimalEntry("ALIQUOTA0" + n(*row))->setFocus();
    return false;
  }
  const auto date = dateTyped();
  if (!date || serialText().isEmpty()) return true;  // the mandatory check says what is missing
  const bool editing = mainDataset()->state() == DatasetState::Edit;
  // On edit the row's own key is passed so that the row is not counted as its own duplicate; on
  // insert the key is null.
  if (!reductionExists(dm().IBTransaction1(), *date, serialText(), editing ? mainDataset()->keyValue() : db::Value()))
    return true;
  ui::prompt().message("Atenção!", kDuplicate + " e tente novamente...", ui::Icon::Error);
  control("DATA_EMISSAO")->setFocus();
  return false;
}

bool TSintegraReducaoZCadFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control("NRO_SERIE_EQP") && event->type() == QEvent::FocusOut) {
    // The base handler runs first, and its result is returned whatever Panel2Exit does.
    const bool result = SearchableRegistrationWindow::eventFilter(watched, event);
    // A box up for another entry (the date refused) takes the focus away
    // without the operator leaving the serial: one box per bad entry.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool toAnotherWindow = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                                 QApplication::activeModalWidget() != nullptr;
    // The proposal runs only when the focus stays in this window and lands somewhere other than
    // the date entry.
    if (!toAnotherWindow && QApplication::focusWidget() != control("DATA_EMISSAO")) Panel2Exit();
    return result;
  }
  return SearchableRegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::fiscal
