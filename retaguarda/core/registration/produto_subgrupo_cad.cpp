/*
 * Describes the product-subgroup registration to the generic searchable window. The grid lists the
 * SUBGRUPOP rows of the group chosen in the master selector, bound through :CodGrupoP, and
 * deleting a subgroup unlinks its products. The search joins GRUPOP to SUBGRUPOP so a pick carries
 * both keys, and canNew refuses a new row while no group is selected.
 */
#include "retaguarda/core/registration/produto_subgrupo_cad.h"

#include "shared/ui/prompt.h"

namespace vexo::retaguarda {
namespace {

// The master list is filled from GRUPOP, and noneText is the message for an empty one. Products,
// the only child, keep their row on deletion and only lose their COD_SUBGRUPOP link, because
// loseRelation is set.
Description subgroups() {
  return {
      .className = "TProdutoSubgrupoCadFrm",
      .caption = "Cadastro :: Sub-Grupo de Produto",
      .dataset = "DstSubGrupoP",
      .selectSql = "select * from SUBGRUPOP where CodGrupoP = :CodGrupoP  ORDER BY NOME",
      .grid = {{"NOME", "Sub-Grupo de Produto", ""}},
      .master =
          MasterSelector{.caption = "Selecione o Grupo de Produto:",
                         .list = {"QryGrupoP", "select CODGRUPOP, NOME from GRUPOP ORDER BY NOME", "CODGRUPOP", "NOME"},
                         .link = {"GrupoProdMnu", "DstGrupoP"},
                         .noneText =
                             "Não há Grupo de Produto cadastrado\nCadastre um \"Grupo de Produto\" e só então tente "
                             "cadastrar um \"Sub-Grupo de Produto\"\n\nPara Cadastrar um Grupo de Produto, clique "
                             "em:\nPrograma >Produto >Grupo de Produto"},
      .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 30},
                 {.column = "OBS", .caption = "Descrição", .maxLength = 257}},
      .children = {{.table = "PRODUTOS",
                    .column = "COD_SUBGRUPOP",
                    .rowsText = " Produto(s) relacionado(s) ao Sub-Grupo de Produto - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Produtos relacionados terão a relação perdida...",
                    .separator = "\n\n",
                    .loseRelation = true}},
      .doubleClickEdits = false,
  };
}

// Firebird refuses the join's columns unqualified; the search window keeps
// the bare names for locating the pick.
SearchDescription search() {
  // Both key columns are hidden and have empty captions; the group name column lets the operator
  // tell apart subgroups of the same name in different groups.
  return {.caption = "Consulta de SubGrupo de Produto",
          .table = "GRUPOP",
          .joinTable = "SUBGRUPOP",
          .fields = {"SUBGRUPOP.CodSubGrupoP", "SUBGRUPOP.CodgrupoP", "GrupoP.nome", "SUBGRUPOP.Nome", "SUBGRUPOP.OBS"},
          .captions = {"", "", "Grupo", "SubGrupo_de_Produto", "Descritivo"},
          .hiddenColumns = {0, 1}};
}

}  // namespace

TProdutoSubgrupoCadFrm::TProdutoSubgrupoCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, subgroups(), search(), parent) {}

bool TProdutoSubgrupoCadFrm::canNew() {
  // A new subgroup needs a parent group: the selector must have a current item and the master
  // query must be open with at least one row. Otherwise the message shows and no row is started.
  if (masterSelector()->currentIndex() >= 0 && masterQuery()->isActive() && !masterQuery()->isEmpty()) return true;
  ui::prompt().message("Atençao",
                       "Nenhum Grupo de Produto selecionado\nSelecione um \"Grupo Financeiro\" e tente novamente...",
                       ui::Icon::Error);
  return false;
}

}  // namespace vexo::retaguarda
