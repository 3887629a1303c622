/*
 * Describes the class registration window and hands that description, with its search, to
 * SearchableRegistrationWindow. The description gives the dataset, a one-column grid, two entries,
 * a stamped mandatory log and the CADASTRO rows linked through CODCLASSE. The search lists CLASSE
 * with its key column hidden.
 */
#include "retaguarda/core/registration/classe_cad.h"

namespace vexo::retaguarda {
namespace {

Description classes() {
  return {
      .className = "TClasseCadFrm",
      .caption = "Cadastro :: Classes Cadastral",
      .dataset = "DstClasse",
      .grid = {{"NOME", "Classe", ""}},
      .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 30},
                 {.column = "OBS", .caption = "Descrição", .maxLength = 257}},
      .log = MandatoryLog::Stamped,
      .children = {{.table = "CADASTRO",
                    .column = "CODCLASSE",
                    .rowsText = " Empresa/Pessoa Física relacionado(s) a Classe Cadastral - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos as Empresas/Pessoas Físicas relacionados terão a relação perdida...",
                    .loseRelation = true}},
      .doubleClickEdits = false,
  };
}

SearchDescription search() {
  return {.caption = "Consulta de Classe Cadastral",
          .table = "CLASSE",
          .fields = {"CodClasse", "Nome", "OBS"},
          .captions = {"CodClasse", "Classe_Cadastral", "Descritivo"},
          .hiddenColumns = {0}};
}

}  // namespace

TClasseCadFrm::TClasseCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, classes(), search(), parent) {}

}  // namespace vexo::retaguarda
