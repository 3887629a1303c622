/*
 * Hands RegistrationWindow the nozzle window's description and adds the nozzle rules on top of it.
 * offerFuels swaps the fuel lookup's query among three forms: fuels free on this pump before a new
 * nozzle, the same list plus the edited nozzle's own fuel before an edit, and every fuel once the
 * window is back in browse. canNew refuses a new nozzle when the narrowed list is empty.
 * checkAfterMandatory refuses a tank that holds a different fuel. Saves and deletes recount the
 * pump's nozzles through the transaction the window passes in.
 */
#include "retaguarda/core/registration/bico_cad.h"

#include "retaguarda/core/registration/nozzle_count.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {
namespace {

// Type 1 products, without code 0. Each condition appended to this text must begin with " and".
const QString kFuels =
    "select COD_PRODUTOS, NOME, ID_PRODUTOS from PRODUTOS where TIPO_PRODUTO = 1 and COD_PRODUTOS <> 0";
// The parenthesis is left open on purpose. canNew closes it straight away, and prepareEdit first
// adds its own exclusion of the nozzle being edited.
const QString kOnThisPump =
    " and not exists (select 1 from BICO where BICO.COD_BOMBA = :COD_BOMBA"
    " and BICO.COD_PRODUTOS = PRODUTOS.COD_PRODUTOS";

// Nozzles are read only for the pump chosen in the master selector, bound as :COD_BOMBA and
// ordered by number. PRODUTOS.NOME arrives through a left join, so a nozzle whose product is gone
// still gets a row. COD_FRENTISTA and COD_TANQUE start at -1. A violation of UQ_BICO_BOMBA_ID_BICO
// is shown as its own message against ID_BICO.
Description nozzles() {
  return {
      .className = "TBicoCadFrm",
      .caption = "Cadastro de Bicos",
      .dataset = "DstBico",
      .selectSql =
          "select BICO.COD_BICO, BICO.COD_BOMBA, BICO.COD_FRENTISTA, BICO.COD_PRODUTOS, BICO.DATAHORA, "
          "BICO.ENABLED, BICO.COD_TANQUE, BICO.ULTATUAL, BICO.ID_BICO, BICO.OBS, BICO.ULTATUALCODSETOR, "
          "BICO.ULTATUALCODSETORUSER, PRODUTOS.NOME from BICO "
          "left outer join PRODUTOS on (BICO.COD_PRODUTOS = PRODUTOS.COD_PRODUTOS) "
          "where COD_BOMBA= :COD_BOMBA order by ID_BICO",
      .grid = {{"NOME", "Produto", ""}, {"ID_BICO", "Nº do Bico", ""}},
      .master =
          MasterSelector{
              .caption = "Selecione a Bomba:",
              .list = {"QryBomba", "select COD_BOMBA, ID_BOMBA from BOMBA Order by ID_BOMBA", "COD_BOMBA", "ID_BOMBA"},
              .link = {"BombaMnu", "DstBomba"},
              .noneText = "Não há Bombas cadastradas\nCadastre uma \"Bomba\" e só então tente cadastrar um \"Bico de "
                          "Bomba\"\n\nPara Cadastrar uma Bomba, clique em:\nPrograma >Cadastro >Bomba"},
      .fields =
          {
              {.kind = FieldKind::Lookup,
               .column = "COD_PRODUTOS",
               .caption = "Produto:",
               .mandatory = true,
               .list = {"QryProdutos", kFuels + " Order By NOME", "COD_PRODUTOS", "NOME"},
               .keys = Keys::First},
              {.kind = FieldKind::Numbers,
               .column = "ID_BICO",
               .caption = "Nº do Bico:",
               .mandatory = true,
               .numbers = {.highest = 4,
                           .noneLeft = "Não há mais Produtos cadastrados\nCadastre um \"Produto\" e só então tente "
                                       "cadastrar um \"Bico de Bomba\"\n\nPara Cadastrar um Produto, clique "
                                       "em:\nPrograma >Cadastro >Produto"},
               .keys = Keys::Move},
              {.kind = FieldKind::Lookup,
               .column = "COD_TANQUE",
               .caption = "Nº do Tanque:",
               .list = {"QryTanque",
                        "select TANQUE.COD_TANQUE, TANQUE.ID_TANQUE || ' - ' || coalesce(PRODUTOS.NOME, '') as TANQUE "
                        "from TANQUE left outer join PRODUTOS on (TANQUE.COD_PRODUTOS = PRODUTOS.COD_PRODUTOS) "
                        "order by TANQUE.ID_TANQUE",
                        "COD_TANQUE", "TANQUE"},
               .keys = Keys::First},
              {.column = "OBS", .caption = "Descrição:", .maxLength = 257, .keys = Keys::Last},
          },
      .mandatoryOrder = {"ID_BICO", "COD_PRODUTOS"},
      .defaults = {{"COD_FRENTISTA", -1}, {"COD_TANQUE", -1}},
      .uniqueKeys = {{"UQ_BICO_BOMBA_ID_BICO", "ID_BICO",
                      "Número de Bico já cadastrado nesta Bomba!\nEscolha um outro número e tente novamente."}},
  };
}

}  // namespace

TBicoCadFrm::TBicoCadFrm(ChildContext& context, QWidget* parent) : RegistrationWindow(context, nozzles(), parent) {}

// Null while the pump query is closed. With a null key, no BICO row matches the not-exists filter,
// so every fuel is offered.
db::Value TBicoCadFrm::pumpKey() const {
  return masterQuery()->isActive() ? masterQuery()->field("COD_BOMBA") : db::Value();
}

// Reopens the COD_PRODUTOS lookup with the extra condition. Every placeholder in Condition must be
// bound from Params before the open.
void TBicoCadFrm::offerFuels(const QString& condition, const db::Params& params) {
  data::Dataset* fuels = listQuery("COD_PRODUTOS");
  fuels->setSelectSql(kFuels + condition + " Order By NOME");
  for (const auto& [name, value] : params.items()) fuels->setParam(name, value);
  fuels->open();
}

// Runs before a new nozzle. If every fuel already has a nozzle on this pump, or no fuel exists,
// the operator is told and no row is appended. The narrowed list stays open for the new row.
bool TBicoCadFrm::canNew() {
  offerFuels(kOnThisPump + ")", {{"COD_BOMBA", pumpKey()}});
  if (!listQuery("COD_PRODUTOS")->isEmpty()) return true;
  ui::prompt().message("Informação",
                       "Não há mais produtos, ou nenhum produto foi cadastrado\nCadastre um \"Produto\" e só então "
                       "tente cadastrar um \"Bico de Bomba\"\n\nPara Cadastrar um Produto, clique em:\nPrograma "
                       ">Cadastro >Produto",
                       ui::Icon::Information);
  return false;
}

// A new nozzle gets the list's first fuel until the operator picks another.
void TBicoCadFrm::setDefaults() {
  data::Dataset* fuels = listQuery("COD_PRODUTOS");
  if (!fuels->isEmpty()) mainDataset()->setField("COD_PRODUTOS", fuels->fieldAt(0, "COD_PRODUTOS"));
}

// The nozzle's own fuel stays on offer; a fuel no longer offered (a shop
// product stored long ago) is kept unless the operator picks another.
void TBicoCadFrm::prepareEdit() {
  // Example: the pump has nozzle 1 for gasoline and nozzle 2 for diesel. Editing nozzle 2 offers
  // diesel and any fuel not yet on the pump, but not gasoline.
  offerFuels(kOnThisPump + " and BICO.ID_BICO <> :ID_BICO)",
             {{"COD_BOMBA", pumpKey()}, {"ID_BICO", mainDataset()->field("ID_BICO")}});
}

// Each fueling comes out of the nozzle's tank: a tank of another fuel
// would count it against the wrong stock, and no tank against none while
// a tank of the fuel is there to choose.
bool TBicoCadFrm::checkAfterMandatory() {
  const db::Value fuel = mainDataset()->field("COD_PRODUTOS");
  const db::Value tank = mainDataset()->field("COD_TANQUE");
  db::Transaction& t = dm().IBTransaction1();
  // Marks the tank as missing, explains why and puts focus on the tank. Returning false stops the
  // save.
  auto refuse = [this](const QString& text) {
    markMissing("COD_TANQUE");
    ui::prompt().message("Atenção", text, ui::Icon::Information);
    control("COD_TANQUE")->setFocus();
    return false;
  };
  // The fuel's name as the lookup shows it, used only in the messages.
  const QString fuelName = list("COD_PRODUTOS")->currentText();
  // No tank, either null or not positive like the -1 default. This is accepted only while no tank
  // holds this fuel.
  if (tank.isNull() || tank.toInt64() <= 0) {
    if (t.scalar("select count(*) from TANQUE where COD_PRODUTOS = :P", {{"P", fuel}}).toInt64() == 0) return true;
    return refuse("Escolha o Tanque de onde o bico tira o combustível: há Tanque cadastrado com " + fuelName + ".");
  }
  // The tank's number, fuel and fuel name. A tank that no longer exists, or one with no product,
  // is refused below.
  const auto row = t.selectOne(
      "select TANQUE.ID_TANQUE, TANQUE.COD_PRODUTOS, PRODUTOS.NOME from TANQUE left outer join PRODUTOS on "
      "(TANQUE.COD_PRODUTOS = PRODUTOS.COD_PRODUTOS) where TANQUE.COD_TANQUE = :T",
      {{"T", tank}});
  if (row && !(*row)[1].isNull() && (*row)[1].toInt64() == fuel.toInt64()) return true;
  // A tank without a product reads "nenhum produto". A tank that is gone leaves the number empty.
  const QString held = row && !(*row)[2].isNull() ? (*row)[2].toString() : QString("nenhum produto");
  const QString number = row ? (*row)[0].toString() : QString();
  return refuse("O Tanque Nº " + number + " guarda " + held + ": um bico de " + fuelName +
                " não pode tirar combustível dele.\nEscolha um Tanque do mesmo produto.");
}

// After an insert or an edit alike, the pump's nozzle count is recomputed with the transaction the
// window passes in.
void TBicoCadFrm::changeWork(db::Transaction& transaction, bool) { recountNozzles(transaction); }

void TBicoCadFrm::deleteWork(db::Transaction& transaction, const db::Value&) { recountNozzles(transaction); }

// Back in browse, the lookup returns to every fuel if it is closed or still carries a per-pump
// filter. Comparing the query text avoids reopening it on each arrange.
void TBicoCadFrm::arrangeExtra(data::DatasetState state) {
  data::Dataset* fuels = listQuery("COD_PRODUTOS");
  if (state == data::DatasetState::Browse && (!fuels->isActive() || fuels->selectSql() != kFuels + " Order By NOME"))
    offerFuels({}, {});
}

}  // namespace vexo::retaguarda
