/*
 * Fills the child-window catalog for the registration screens: each call pairs a menu item's name
 * with a factory that builds that window over the ChildContext it is given, so no window is
 * created while registering.
 */
#include "retaguarda/core/registration/registration_windows.h"

#include "retaguarda/core/child_catalog.h"
#include "retaguarda/core/registration/bico_cad.h"
#include "retaguarda/core/registration/bomba_cad.h"
#include "retaguarda/core/registration/classe_cad.h"
#include "retaguarda/core/registration/contato_cad.h"
#include "retaguarda/core/registration/cliente_cad.h"
#include "retaguarda/core/registration/forma_contato_cad.h"
#include "retaguarda/core/registration/frentista_cad.h"
#include "retaguarda/core/registration/prod_combustivel_cad.h"
#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/core/registration/produto_grupo_cad.h"
#include "retaguarda/core/registration/produto_subgrupo_cad.h"
#include "retaguarda/core/registration/tanque_cad.h"

namespace vexo::retaguarda {
namespace {

// Window needs a constructor taking ChildContext&; the lambda captures nothing, and each call
// builds a fresh window handed back as a QWidget.
template <typename Window>
void offer(const QString& menuItem) {
  registerChildWindow(menuItem, [](ChildContext& context) -> QWidget* { return new Window(context); });
}

}  // namespace

// Keys are the menu items' object names, except the contact window, which is keyed by its class
// name.
void registerRegistrationWindows() {
  offer<TBombaCadFrm>("BombaMnu");
  offer<TBicoCadFrm>("BicoMnu");
  offer<TFrentistaCadFrm>("FrentistaMnu");
  offer<TProdCombustivelCadFrm>("CombustivelMnu");
  offer<TTanqueCadFrm>("TanqueMnu");
  offer<TProdutoCadFrm>("ProdutosMnu");
  offer<TProdutoGrupoCadFrm>("GrupoProdMnu");
  offer<TProdutoSubgrupoCadFrm>("SubGrupoProdMnu");
  offer<TClienteCadFrm>("CadCliMnu");
  offer<TClasseCadFrm>("ClasseMnu");
  offer<TFormaContatoCadFrm>("FormaContatoMnu");
  // Opened only from the customer window.
  offer<TContatoCadFrm>("TContatoCadFrm");
}

}  // namespace vexo::retaguarda
