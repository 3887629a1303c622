/*
 * Describes the fuels window for RegistrationWindow and adds the checks that the description
 * cannot hold. remembered_ carries the row's reference from the start of an edit to the duplicate
 * check, so a fuel saved under its own reference is not refused. canNew and afterSave empty it.
 * Deleting a fuel recounts the pumps' nozzles in the same transaction.
 */
#include "retaguarda/core/registration/prod_combustivel_cad.h"

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/nozzle_count.h"
#include "shared/program.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {
namespace {

// One text serves both the database's unique-key refusal and the check made before saving.
const QString kDuplicateReference = "Referência já cadastrada!\nDigite uma outra diferente.";

// Only fuels are listed (TIPO_PRODUTO 1, ordered by name). New rows get TIPO_PRODUTO 1, which
// keeps them in that query, and "Lt" as their unit.
Description fuels() {
  // The reference is a plain text entry outside the Enter-key chain, and it takes the first focus.
  // The fuel number offers 1 to 64 less the numbers other fuels hold, and noneLeft is shown when
  // none is free. The stock entry allows kStockDigits integer digits. The constraint name turns
  // the database's duplicate refusal into kDuplicateReference.
  return {
      .className = "TProdCombustivelCadFrm",
      .caption = "Cadastro :: Produto Combustível",
      .dataset = "DstProdCombustivel",
      .selectSql = "select * from PRODUTOS where TIPO_PRODUTO = 1 order by NOME",
      .grid = {{"REFERENCIA", "Referência", ""},
               {"NOME", "Nome", ""},
               {"EST_ATUAL", "Volume Atual", ",0.000"},
               {"APR_UND", "Unidade", ""},
               {"PRC_VENDA", "Preço", "R$ ,0.000"}},
      .fields =
          {
              {.kind = FieldKind::TextEntry,
               .column = "REFERENCIA",
               .caption = "Referência:",
               .mandatory = true,
               .maxLength = 30,
               .keys = Keys::None},
              {.column = "NOME", .caption = "Produto:", .mandatory = true, .maxLength = 50, .keys = Keys::First},
              // The concentrator library tells fuels 1 to 64 apart only.
              {.kind = FieldKind::Numbers,
               .column = "ID_PRODUTOS",
               .caption = "Nº do Produto:",
               .mandatory = true,
               .numbers = {.highest = 64,
                           .noneLeft = "Não há mais Produtos cadastrados\nCadastre um \"Produto\" e só então tente "
                                       "cadastrar um \"Bico de Bomba\"\n\nPara Cadastrar um Produto, clique "
                                       "em:\nPrograma >Financeiro >Grupo Financeiro"},
               .keys = Keys::Move},
              {.kind = FieldKind::DecimalEntry,
               .column = "PRC_VENDA",
               .caption = "Preço:",
               .mandatory = true,
               .format = "R$ ,0.000",
               .decimals = 3,
               .keys = Keys::Move},
              {.kind = FieldKind::DecimalEntry,
               .column = "EST_ATUAL",
               .caption = "Volume Atual:",
               .format = ",0.000",
               .decimals = 3,
               .integerDigits = kStockDigits,
               .keys = Keys::Move},
              {.kind = FieldKind::Choice,
               .column = "APR_UND",
               .caption = "Unidade:",
               .mandatory = true,
               .choices = {"Lt", "m3"},
               .keys = Keys::Move},
              {.column = "OBS", .caption = "Descrição:", .maxLength = 257, .keys = Keys::Last},
          },
      .mandatoryOrder = {"APR_UND", "ID_PRODUTOS", "PRC_VENDA", "NOME", "REFERENCIA"},
      .log = MandatoryLog::Stamped,
      .firstFocus = "REFERENCIA",
      .defaults = {{"TIPO_PRODUTO", 1}, {"APR_UND", "Lt"}},
      .onSave = {{"EST_MIN", 0}, {"ENABLE_NUMSERIE", 0}},
      .children = {{.table = "BICO",
                    .column = "COD_PRODUTOS",
                    .rowsText = " Bicos relacionado(s) ao Produto - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Bicos relacionados serão excluídos...",
                    .separator = "\n\n"}},
      .uniqueKeys = {{"UQ_PRODUTOS_REFERENCIA", "REFERENCIA", kDuplicateReference,
                      applicationTitle(retaguarda::program()), ui::Icon::None}},
  };
}

}  // namespace

TProdCombustivelCadFrm::TProdCombustivelCadFrm(ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, fuels(), parent) {}

// A new fuel has no reference of its own yet.
bool TProdCombustivelCadFrm::canNew() {
  // With nothing remembered, a new fuel's reference counts as a duplicate whenever any product
  // already holds it.
  remembered_.clear();
  textEntry("REFERENCIA")->clear();
  return true;
}

void TProdCombustivelCadFrm::beforeEditCancel() {
  const db::Value reference = mainDataset()->field("REFERENCIA");
  // Runs while the row still holds its stored reference. A null reference keeps whatever was
  // remembered before.
  if (!reference.isNull()) remembered_ = reference.toString();
}

// The reference is unique among all products, fuels and shop products alike.
bool TProdCombustivelCadFrm::checkAfterMandatory() {
  QLineEdit* entry = textEntry("REFERENCIA");
  const QString reference = entry->text();
  // Every product is searched, not only fuels. Example: an edit of a fuel stored as "GAS"
  // remembers "GAS", so keeping "GAS" finds the row itself and passes, while typing a reference
  // that another product holds is refused.
  const auto found = dm().IBTransaction1().selectOne("Select REFERENCIA, NOME from PRODUTOS Where REFERENCIA=:REF",
                                                     {{"REF", reference}});
  if (found && remembered_ != reference) {
    ui::prompt().message(applicationTitle(retaguarda::program()), kDuplicateReference, ui::Icon::None);
    // The entry is focused and selected, so the operator can retype the reference at once.
    entry->setFocus();
    entry->selectAll();
    return false;
  }
  return true;
}

// Only once stored: a save the database refused is tried again with the
// row's own reference.
void TProdCombustivelCadFrm::afterSave(bool) { remembered_.clear(); }

// The fuel's nozzles went with it.
void TProdCombustivelCadFrm::deleteWork(db::Transaction& transaction, const db::Value&) { recountNozzles(transaction); }

}  // namespace vexo::retaguarda
