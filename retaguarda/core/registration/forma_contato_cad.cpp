/*
 * Describes the window of contact-channel kinds for the generic registration window: its grid, its
 * three entries, the default action and the two tables of channels that are checked before a kind
 * is deleted. It also describes the search dialog's query. The constructor hands both descriptions
 * to SearchableRegistrationWindow.
 */
#include "retaguarda/core/registration/forma_contato_cad.h"

namespace vexo::retaguarda {
namespace {

// One child description serves both the company channels and the contact channels. Both point to
// the kind through CODTIPOFRM and name their rows by NOME, while owners fills the texts shown
// about them.
ChildRows channelsOf(const QString& table, const QString& owners) {
  return {.table = table,
          .column = "CODTIPOFRM",
          .rowsText = " Forma(s) de Contato de " + owners + " relacionada(s) ao Tipo de Forma de Contato - ",
          .nameColumn = "NOME",
          .consequence = "Todos os Forma(s) de Contato de " + owners + " relacionados serão excluídas..."};
}

Description kinds() {
  // New kinds start with CODACAO 0. Both channel tables are listed, so a kind still used by
  // company or contact channels is reported before it is deleted. A double click does not start an
  // edit.
  return {
      .className = "TFormaContatoCadFrm",
      .caption = "Cadastro :: Formas de Contato",
      .dataset = "DstTipoFrm",
      .grid = {{"NOME", "Forma de Contato", ""}},
      .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 30},
                 // The last entry: Enter saves (the radio group after it takes no keys).
                 {.column = "OBS", .caption = "Descrição", .maxLength = 100, .keys = Keys::Last},
                 {.kind = FieldKind::Radio,
                  .column = "CODACAO",
                  .caption = "Ação",
                  .choices = {"Nenhuma", "Discar número", "Enviar e-mail", "Acessar página"},
                  .keys = Keys::None}},
      .log = MandatoryLog::None,
      .defaults = {{"CODACAO", qint64(0)}},
      .children = {channelsOf("CADASTROFRM", "Empresas/Pessoa Física"),
                   channelsOf("CONTATOFRM", "Contatos de Empresas/Pessoa Física")},
      .doubleClickEdits = false,
      .fixedSize = true,
  };
}

SearchDescription search() {
  // The search reads TIPOFRM's code, name and description, and hides column 0, the code.
  return {.caption = "Consulta de Formas de Contato",
          .table = "TIPOFRM",
          .fields = {"CodTipoFrm", "Nome", "OBS"},
          .captions = {"CodTipoFrm", "Forma_Contato", "Descritivo"},
          .hiddenColumns = {0}};
}

}  // namespace

TFormaContatoCadFrm::TFormaContatoCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, kinds(), search(), parent) {}

}  // namespace vexo::retaguarda
