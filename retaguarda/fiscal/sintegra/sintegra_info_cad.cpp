/*
 * Declares the SINTEGRA_INFO registration window as data: the grid, form fields, mandatory
 * columns, defaults and save-time values in informants(), and the lookup in search(). It then adds
 * a "s/n" check box, a key filter on the CEP box and two validation hooks. Both hooks read what is
 * typed in the controls through typed(), not the dataset. The free functions informantWarning and
 * addFileProblems build one InformantWarning, whose text is shown and whose columns get their
 * labels marked. canNew allows a new row only while the dataset holds none.
 */
#include "retaguarda/fiscal/sintegra/sintegra_info_cad.h"

#include <QKeyEvent>
#include <QLayout>

#include "platform/sintegra/documents.h"
#include "platform/sintegra/fields.h"
#include "retaguarda/fiscal/sintegra/sintegra_records.h"
#include "shared/ui/prompt.h"
#include "base/text/states.h"

namespace vexo::fiscal {
namespace {

using namespace retaguarda;
using data::DatasetState;

// The seven mandatory fields are listed again in mandatoryOrder, in an order different from the
// form. The three check-box columns start at 0 on a new row, and onSave pairs COD_FINALIDADE with
// 1.
Description informants() {
  return {
      .className = "TSintegraInfoCadFrm",
      .caption = "Cadastro :: Informante do SIntegra",
      .dataset = "DstSintegra_Info",
      .grid = {{"NOME_CONTRIBUINTE", "Contribuinte", ""},
               {"NOME_CONTATO", "Contato", ""},
               {"CGC", "CNPJ", ""},
               {"INSC_EST", "Inscrição Estadual", ""}},
      .fields =
          {{.column = "NOME_CONTRIBUINTE", .caption = "Nome do Contribuinte:", .mandatory = true, .maxLength = 50},
           {.column = "CGC", .caption = "CNPJ: ", .mandatory = true, .maxLength = 50},
           {.column = "INSC_EST", .caption = "Insc. Estadual:", .mandatory = true, .maxLength = 30},
           {.column = "NOME_CONTATO", .caption = "Contato:", .maxLength = 30},
           {.column = "FAX", .caption = "FAX:", .mandatory = true, .maxLength = 30},
           {.column = "TELEFONE", .caption = "Telefone:", .maxLength = 30},
           {.column = "LOGRADOURO", .caption = "Logradouro:", .maxLength = 50},
           {.column = "CEP", .caption = "CEP:", .mandatory = true, .maxLength = 30},
           {.column = "NRO", .caption = "Nº:", .maxLength = 9},
           {.kind = FieldKind::Choice,
            .column = "UF",
            .caption = "UF:",
            .mandatory = true,
            .choices = text::brazilianStates()},
           {.column = "COMPLEMENTO", .caption = "Complemento:", .maxLength = 50},
           {.column = "MUNICIPIO", .caption = "Município:", .mandatory = true, .maxLength = 50},
           {.column = "BAIRRO", .caption = "Bairro:", .maxLength = 50, .keys = Keys::Move},
           {.kind = FieldKind::Check, .column = "ENABLED_SINTEGRA", .caption = "Usuário SIntegra"},
           {.kind = FieldKind::Check, .column = "CONTRIBUINTE_IPI", .caption = "Contribunte IPI"},
           {.kind = FieldKind::Check,
            .column = "SUBSTITUTO_TRIBUTARIO",
            .caption = "Subst. Tributário",
            .keys = Keys::Move}},
      .mandatoryOrder = {"CGC", "INSC_EST", "NOME_CONTRIBUINTE", "MUNICIPIO", "UF", "FAX", "CEP"},
      .log = MandatoryLog::None,
      .defaults = {{"ENABLED_SINTEGRA", 0}, {"CONTRIBUINTE_IPI", 0}, {"SUBSTITUTO_TRIBUTARIO", 0}},
      .onSave = {{"COD_FINALIDADE", 1}},
  };
}

// hiddenColumns {0} hides Cod_Sintegra_Info, the first field, from the result grid while still
// selecting it.
SearchDescription search() {
  return {.caption = "Consulta de Informante SIntegra",
          .table = "SINTEGRA_INFO",
          .fields = {"Cod_Sintegra_Info", "NOME_CONTRIBUINTE", "CGC", "Insc_Est"},
          .captions = {"Cod_Sintegra_Info", "Informante", "CNPJ", "Insc_Estadual"},
          .hiddenColumns = {0}};
}

}  // namespace

// Every check is skipped for an empty value, so an all-empty input returns an empty warning, which
// checkBeforeMandatory treats as passing.
InformantWarning informantWarning(const QString& cnpj, const QString& inscEstadual, const QString& cep,
                                  const QString& uf) {
  InformantWarning w;
  QString digits = cnpj;
  // Only the check sees the stripped digits. For example, "12.345.678/0001-90" is checked as
  // "12345678000190", while the message quotes the text as typed.
  digits.remove('.').remove('-').remove('/');
  if (!cnpj.isEmpty() && !vexo::sintegra::Verifica_CNPJ(digits)) {
    w.text += "\n - O número de C.N.P.J. - " + cnpj + " não é um número de C.N.P.J. correto.";
    w.columns << "CGC";
  }
  // The state registration and the CEP are both verified together with the typed UF, so the same
  // value can pass for one state and fail for another.
  if (!inscEstadual.isEmpty() && !vexo::sintegra::Verifica_InscEst(inscEstadual, uf)) {
    w.text +=
        "\n - O número de Inscrição Estadual - " + inscEstadual + " não é um número de Inscrição Estadual correto.";
    w.columns << "INSC_EST";
  }
  if (!cep.isEmpty() && !vexo::sintegra::Verifica_CEP_UF(cep, uf)) {
    w.text += "\n - O CEP - " + cep + " não é CEP correto.";
    w.columns << "CEP";
  }
  return w;
}

// A column already flagged by informantWarning, or left empty, gets no extra line, so each column
// appears at most once in warning.columns.
void addFileProblems(InformantWarning& warning, const std::function<QString(const QString& column)>& typed) {
  for (const InformantProblem& p : informantProblems(typed)) {
    if (warning.columns.contains(p.column) || typed(p.column).isEmpty()) continue;
    warning.text += "\n - " + p.caption + " " + p.message + ": o arquivo do SIntegra não comporta esse valor.";
    warning.columns << p.column;
  }
}

TSintegraInfoCadFrm::TSintegraInfoCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, informants(), search(), parent) {
  // The check box is placed in the base window's GroupBox1 layout; its objectName "CheckBox1"
  // keeps the name the slot CheckBox1Click refers to.
  withoutNumber_ = new QCheckBox("s/n", GroupBox1());
  withoutNumber_->setObjectName("CheckBox1");
  GroupBox1()->layout()->addWidget(withoutNumber_);
  connect(withoutNumber_, &QCheckBox::clicked, this, &TSintegraInfoCadFrm::CheckBox1Click);
  // Routes CEP key presses through eventFilter below, which drops non-digits.
  control("CEP")->installEventFilter(this);
  // Called only after withoutNumber_ exists, since the arrangeExtra override dereferences it.
  arrange();
}

// Line edits give their trimmed text and combo boxes (such as UF) their current text; check boxes
// and unknown columns give an empty string.
QString TSintegraInfoCadFrm::typed(const QString& column) const {
  if (auto* edit = qobject_cast<QLineEdit*>(control(column))) return edit->text().trimmed();
  if (QComboBox* box = list(column)) return box->currentText();
  return {};
}

bool TSintegraInfoCadFrm::canNew() {
  // An inactive dataset, or an empty one, allows the first and only informant to be inserted.
  if (mainDataset()->isActive() && !mainDataset()->isEmpty()) {
    ui::prompt().message("Atenção", "Já existe um informante cadastrado. Escolha Alterar.", ui::Icon::Error);
    return false;
  }
  return true;
}

void TSintegraInfoCadFrm::CheckBox1Click() {
  auto* number = qobject_cast<QLineEdit*>(control("NRO"));
  auto* complement = qobject_cast<QLineEdit*>(control("COMPLEMENTO"));
  const bool without = withoutNumber_->isChecked();
  // The number is cleared in both directions. Checking writes "s/n" into the complement and
  // unchecking empties it, so a previously typed complement is lost either way.
  number->clear();
  complement->setText(without ? "s/n" : QString());
  number->setEnabled(!without);
  complement->setEnabled(!without);
}

void TSintegraInfoCadFrm::arrangeExtra(DatasetState state) {
  // Outside Edit or Insert the box is only disabled and the fields keep whatever state the base
  // window gives them.
  const bool editing = state == DatasetState::Edit || state == DatasetState::Insert;
  withoutNumber_->setEnabled(editing);
  if (!editing) return;  // the pattern restores the marked labels
  // The box state is derived from the row. For example, NRO "" with COMPLEMENTO "s/n" checks it
  // and locks both fields; NRO "12" leaves it unchecked.
  const bool without = typed("COMPLEMENTO") == "s/n" && typed("NRO").isEmpty();
  withoutNumber_->setChecked(without);
  control("NRO")->setEnabled(!without);
  control("COMPLEMENTO")->setEnabled(!without);
}

// The three numbers checked through the SINTEGRA library, and the values
// records 10 and 11 of the file cannot hold (an 11-digit fax): any wrong
// one stops the save before anything is written.
bool TSintegraInfoCadFrm::checkBeforeMandatory() {
  // Marks from an earlier failed save are cleared first, so a corrected column loses its mark.
  for (const char* column : {"CGC", "INSC_EST", "CEP"}) restoreLabel(column);
  InformantWarning w = informantWarning(typed("CGC"), typed("INSC_EST"), typed("CEP"), typed("UF"));
  // The lambda adapts the member typed() to the std::function the free function expects.
  addFileProblems(w, [this](const QString& column) { return typed(column); });
  if (w.text.isEmpty()) return true;
  // Marks every offending column, then shows all the lines in one message.
  for (const QString& column : w.columns) markMissing(column);
  ui::prompt().message("Atenção", "Aviso:" + w.text, ui::Icon::Information);
  return false;
}

// A number or a complement ("s/n").
bool TSintegraInfoCadFrm::checkAfterMandatory() {
  restoreLabel("COMPLEMENTO");
  restoreLabel("NRO");
  // Either value is enough. For example, NRO empty with COMPLEMENTO "s/n", as the check box leaves
  // it, passes.
  if (!typed("NRO").isEmpty() || !typed("COMPLEMENTO").isEmpty()) return true;
  markMissing("COMPLEMENTO");
  markMissing("NRO");
  ui::prompt().message("Atenção", mandatoryMessage(), ui::Icon::Information);
  return false;
}

// The postal code takes digits, blanks and the moving keys only.
bool TSintegraInfoCadFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the CEP control are screened; every other object and event goes to the
  // base window.
  if (watched == control("CEP") && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    const bool moving = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                        key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Left ||
                        key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete;
    // Returning true swallows the key. Keys with no text, such as Shift alone, pass, and only the
    // first character of the text is tested.
    if (!moving && !t.isEmpty() && !(t[0].isDigit() || t[0] == ' ')) return true;
  }
  return SearchableRegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::fiscal
