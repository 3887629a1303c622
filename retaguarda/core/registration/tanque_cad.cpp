/*
 * Describes the fuel-tank registration to the generic RegistrationWindow, which builds its grid,
 * entries, checks and deletion warnings from that data. TTanqueCadFrm adds two hooks:
 * checkBeforeMandatory refuses a current volume above the capacity, and deleteWork recounts
 * nozzles inside the same transaction as the deletion.
 */
#include "retaguarda/core/registration/tanque_cad.h"

#include "retaguarda/core/registration/nozzle_count.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {
namespace {

// Built anew for each window. The product list offers only PRODUTOS rows with TIPO_PRODUTO = 1,
// and deleting a tank warns with the count of BICO rows holding its COD_TANQUE.
Description tanks() {
  return {
      .className = "TTanqueCadFrm",
      .caption = "Cadastro de Tanques",
      .dataset = "DstTanque",
      // The key first: the life cycle knows a row by its first column.
      .selectSql =
          "select TANQUE.COD_TANQUE, TANQUE.COD_PRODUTOS, TANQUE.DATAHORA, TANQUE.ENABLED, "
          "TANQUE.ID_TANQUE, TANQUE.LITROS, TANQUE.OBS, TANQUE.ULTATUAL, TANQUE.ULTATUALCODSETOR, "
          "TANQUE.ULTATUALCODSETORUSER, TANQUE.LITROS_ATUAL, PRODUTOS.NOME from TANQUE "
          "left outer join PRODUTOS on (TANQUE.COD_PRODUTOS = PRODUTOS.COD_PRODUTOS) "
          "order by TANQUE.ID_TANQUE",
      .grid = {{"ID_TANQUE", "Nº do Tanque", ""},
               {"LITROS_ATUAL", "Volume Atual", ",0.000"},
               {"LITROS", "Capacidade", ",0.000"},
               {"NOME", "Produto", ""}},
      .fields =
          {
              {.kind = FieldKind::Numbers,
               .column = "ID_TANQUE",
               .caption = "Nº Tanque:",
               .mandatory = true,
               .numbers = {.highest = 20, .refill = false}},
              {.kind = FieldKind::Lookup,
               .column = "COD_PRODUTOS",
               .caption = "Produto:",
               .mandatory = true,
               .list = {"QryCombustivel",
                        "select COD_PRODUTOS, NOME from PRODUTOS where TIPO_PRODUTO = 1 Order by NOME", "COD_PRODUTOS",
                        "NOME"}},
              {.kind = FieldKind::DecimalEntry,
               .column = "LITROS_ATUAL",
               .caption = "Volume Atual:",
               .format = "R$ ,0.000",
               .decimals = 3},
              {.kind = FieldKind::DecimalEntry,
               .column = "LITROS",
               .caption = "Capacidade:",
               .mandatory = true,
               .format = "R$ ,0.000",
               .decimals = 3},
              {.column = "OBS", .caption = "Descrição:", .maxLength = 257},
          },
      .mandatoryOrder = {"COD_PRODUTOS", "LITROS", "ID_TANQUE"},
      .defaults = {{"COD_PRODUTOS", 0}, {"LITROS", 0}},
      .children = {{.table = "BICO",
                    .column = "COD_TANQUE",
                    .rowsText = " Bico(s) relacionado(s) a este Tanque - ",
                    .nameColumn = "ID_TANQUE",
                    .consequence = "Todos os Bicos relacionados serão excluídos..."}},
      .uniqueKeys = {{"UQ_TANQUE_ID_TANQUE", "ID_TANQUE",
                      "Número de Tanque já cadastrado!\nEscolha um outro número e tente novamente."}},
  };
}

}  // namespace

// Example: volume 1000.5 and capacity 1000.4 both round to 1000, so it fits; volume 1001.5 rounds
// to 1002 against 1001 and does not.
bool volumeFits(const Decimal& volume, const Decimal& capacity) {
  return capacity.rounded(0, Rounding::HalfEven) >= volume.rounded(0, Rounding::HalfEven);
}

TTanqueCadFrm::TTanqueCadFrm(ChildContext& context, QWidget* parent) : RegistrationWindow(context, tanks(), parent) {}

// Reads the two entries, not the dataset, so what is typed is checked; on failure both fields are
// marked, focus goes to the volume, and returning false stops the save.
bool TTanqueCadFrm::checkBeforeMandatory() {
  if (volumeFits(decimalEntry("LITROS_ATUAL")->value(), decimalEntry("LITROS")->value())) return true;
  ui::prompt().message("Atenção",
                       "Volume atual não pode ser maior que Capacidade, verifique o preenchimento dos campos em "
                       "negrito e tente novamente...",
                       ui::Icon::Information);
  // Both entries are marked since either one may be the wrong one.
  markMissing("LITROS");
  markMissing("LITROS_ATUAL");
  decimalEntry("LITROS_ATUAL")->setFocus();
  return false;
}

// The tank's nozzles went with it.
void TTanqueCadFrm::deleteWork(db::Transaction& transaction, const db::Value&) { recountNozzles(transaction); }

}  // namespace vexo::retaguarda
