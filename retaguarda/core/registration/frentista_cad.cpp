/*
 * Describes the attendants window for RegistrationWindow: the name, the commission and the notes,
 * the grid, and the pumps that refer to an attendant.
 */
#include "retaguarda/core/registration/frentista_cad.h"

namespace vexo::retaguarda {
namespace {

// Attendants are listed without an order. The commission is a percentage with two places that its
// entry keeps from 0 to 100, and new rows start with ID_FRENTISTA 0.
Description attendants() {
  // The pumps that point to an attendant through COD_FRENTISTA are reported before a deletion.
  // With loseRelation they keep their rows, and only their link to the attendant is removed.
  return {
      .className = "TFrentistaCadFrm",
      .caption = "Cadastro :: Frentista",
      .dataset = "DstFrentista",
      .selectSql = "select * from FRENTISTA",
      .grid = {{"NOME", "Frentista", ""}, {"COMISSAO", "Comissão", ",0.00 %"}},
      .fields =
          {
              {.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 100},
              {.kind = FieldKind::DecimalEntry,
               .column = "COMISSAO",
               .caption = "Comissão:",
               .format = ",0.00 %",
               .decimals = 2,
               .minimum = Decimal(0, 0),
               .maximum = Decimal(100, 0)},
              {.column = "OBS", .caption = "Descrição:", .maxLength = 257},
          },
      .defaults = {{"ID_FRENTISTA", 0}},
      .children = {{.table = "BOMBA",
                    .column = "COD_FRENTISTA",
                    .rowsText = " Bomba(s) Relacionada(s) ao Frentista - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Lançamentos relacionados terão a relação perdida...",
                    .separator = "\n\n",
                    .loseRelation = true}},
      .fixedSize = true,
  };
}

}  // namespace

TFrentistaCadFrm::TFrentistaCadFrm(ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, attendants(), parent) {}

}  // namespace vexo::retaguarda
