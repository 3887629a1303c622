/*
 * Describes the product-group registration to the generic searchable window. The Description gives
 * the table, the grid, the two fields and the rows that depend on a group; the SearchDescription
 * gives the LOCALIZAR query; deleteWork adds one statement to the deletion's transaction.
 */
#include "retaguarda/core/registration/produto_grupo_cad.h"

namespace vexo::retaguarda {
namespace {

// NOME is mandatory and capped at 30 characters, OBS at 257. The subgroups are counted and named
// in the deletion warning, while the products only lose their COD_GRUPOP link because loseRelation
// is set. Double clicks on the grid do not start editing.
Description groups() {
  return {
      .className = "TProdutoGrupoCadFrm",
      .caption = "Cadastro :: Grupo de Produto",
      .dataset = "DstGrupoP",
      .selectSql = "select * from GRUPOP ORDER BY NOME",
      .grid = {{"NOME", "Grupo de Produto", ""}},
      .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 30},
                 {.column = "OBS", .caption = "Descrição", .maxLength = 257}},
      .children = {{.table = "SUBGRUPOP",
                    .column = "CODGRUPOP",
                    .rowsText = " Sub-Grupo(s) de Produto relacionado(s) ao Grupo de Produto - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Sub-Grupos de Produto relacionados serão excluídos...",
                    .separator = "\n\n"},
                   {.table = "PRODUTOS",
                    .column = "COD_GRUPOP",
                    .rowsText = " Produto(s) relacionado(s) ao Grupo de Produto - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Produtos relacionados terão a relação perdida...",
                    .separator = "\n\n",
                    .loseRelation = true,
                    .title = "Atenção!"}},
      .doubleClickEdits = false,
  };
}

// Searches GRUPOP over code, name and description; hidden column 0 keeps the code for locating the
// pick without showing it.
SearchDescription search() {
  return {.caption = "Consulta de Grupos de Produto",
          .table = "GRUPOP",
          .fields = {"CodGrupoP", "Nome", "OBS"},
          .captions = {"CodGrupoP", "Grupo_de_Produtos", "Descritivo"},
          .hiddenColumns = {0}};
}

}  // namespace

TProdutoGrupoCadFrm::TProdutoGrupoCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, groups(), search(), parent) {}

// The group's subgroups went with it: its products keep no subgroup that
// is gone.
void TProdutoGrupoCadFrm::deleteWork(db::Transaction& transaction, const db::Value&) {
  // Runs inside the deletion's transaction, so it commits or rolls back with it. The not exists
  // test touches only products whose COD_SUBGRUPOP no longer matches any SUBGRUPOP row; null and
  // still valid subgroups are left alone.
  transaction.execute(
      "update PRODUTOS set COD_SUBGRUPOP = null where COD_SUBGRUPOP is not null and not exists "
      "(select 1 from SUBGRUPOP where SUBGRUPOP.CODSUBGRUPOP = PRODUTOS.COD_SUBGRUPOP)");
}

}  // namespace vexo::retaguarda
