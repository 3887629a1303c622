/*
 * Hands RegistrationWindow the description of the pump window and adds no behaviour of its own.
 * Every rule therefore lives in the data below: the number range, the defaults, the warning about
 * related nozzles before a delete, and the message for a duplicate number.
 */
#include "retaguarda/core/registration/bomba_cad.h"

namespace vexo::retaguarda {
namespace {

// QNT_BICO is only displayed here and starts at 0. A new pump is auto-authorized unless the box is
// cleared. The children entry counts BICO rows by COD_BOMBA and names the pump by ID_BOMBA in the
// warning shown before a delete.
Description pumps() {
  return {
      .className = "TBombaCadFrm",
      .caption = "Cadastro de Bombas",
      .dataset = "DstBomba",
      .selectSql = "select * from BOMBA order by ID_BOMBA",
      .grid = {{"ID_BOMBA", "Bomba", ""}, {"QNT_BICO", "Nº de Bicos", ""}},
      .fields =
          {
              {.kind = FieldKind::Numbers,
               .column = "ID_BOMBA",
               .caption = "Bomba:",
               .mandatory = true,
               .numbers = {.highest = 20}},
              {.kind = FieldKind::Lookup,
               .column = "COD_FRENTISTA",
               .caption = "Frentista:",
               .list = {"QryFrentista", "select COD_FRENTISTA, NOME from FRENTISTA", "COD_FRENTISTA", "NOME"}},
              {.kind = FieldKind::Display, .column = "QNT_BICO", .caption = "Nº de Bicos:"},
              {.kind = FieldKind::Check, .column = "AUTO_AUTORIZA", .caption = "Auto-Autorizar"},
              {.column = "OBS", .caption = "Descrição:", .maxLength = 257},
          },
      .defaults = {{"QNT_BICO", 0}, {"AUTO_AUTORIZA", 1}},
      .children = {{.table = "BICO",
                    .column = "COD_BOMBA",
                    .rowsText = " Bico(s) relacionado(s) a Bomba Nº ",
                    .nameColumn = "ID_BOMBA",
                    .afterName = ".",
                    .consequence = "Todos os Bicos relacionados serão excluídos..."}},
      .uniqueKeys = {{"UQ_BOMBA_ID_BOMBA", "ID_BOMBA",
                      "Número de Bomba já cadastrado!\nEscolha um outro número e tente novamente."}},
  };
}

}  // namespace

TBombaCadFrm::TBombaCadFrm(ChildContext& context, QWidget* parent) : RegistrationWindow(context, pumps(), parent) {}

}  // namespace vexo::retaguarda
