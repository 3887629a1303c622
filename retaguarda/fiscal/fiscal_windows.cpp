/*
 * Registers the fiscal back-office windows under their menu names, each paired with a factory that
 * builds the window from the ChildContext it is handed. The factories are lambdas, so registering
 * them here builds no window; a window is made only when a factory is called. The Sintegra
 * listing, the outgoing invoices and the invoice configuration register through their own modules'
 * functions rather than through a lambda in this file.
 */
#include "retaguarda/fiscal/fiscal_windows.h"

#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/listings/encerrantes_list.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_list.h"
#include "retaguarda/fiscal/inventory/inventario_cad.h"
#include "retaguarda/fiscal/inventory/inventario_itens_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_config_frm.h"
#include "retaguarda/fiscal/listings/produto_list.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_list.h"
#include "retaguarda/fiscal/sintegra/sintegra_info_cad.h"
#include "retaguarda/fiscal/sintegra/sintegra_list.h"
#include "retaguarda/fiscal/sintegra/sintegra_reducao_z_cad.h"
#include "retaguarda/fiscal/listings/venda_list.h"

namespace vexo::fiscal {

void registerFiscalWindows() {
  using retaguarda::ChildContext;
  // The lambdas capture nothing, so each call builds a new window from whatever context is passed
  // in at that moment.
  retaguarda::registerChildWindow("CadInventarioMnu",
                                  [](ChildContext& c) -> QWidget* { return new TInventarioCadFrm(c); });
  retaguarda::registerChildWindow("CadInventario_ItensMnu",
                                  [](ChildContext& c) -> QWidget* { return new TInventario_ItensCadFrm(c); });
  retaguarda::registerChildWindow("CadReducaoZMnu",
                                  [](ChildContext& c) -> QWidget* { return new TSintegraReducaoZCadFrm(c); });
  retaguarda::registerChildWindow("CadInformanteMnu",
                                  [](ChildContext& c) -> QWidget* { return new TSintegraInfoCadFrm(c); });
  // These two calls register their own menu names; which names they use is decided in their
  // modules.
  registerSintegraList();
  registerSaidaNF();
  retaguarda::registerChildWindow("ListagemdeEncerrantes1",
                                  [](ChildContext& c) -> QWidget* { return new TEncerrantesListFrm(c); });
  retaguarda::registerChildWindow("EntradaNotaMnu",
                                  [](ChildContext& c) -> QWidget* { return new TEntradaNFCadFrm(c); });
  retaguarda::registerChildWindow("ListagemdeVendas1",
                                  [](ChildContext& c) -> QWidget* { return new TVendaListFrm(c); });
  retaguarda::registerChildWindow("ListProdMnu", [](ChildContext& c) -> QWidget* { return new TProdutoListFrm(c); });
  retaguarda::registerChildWindow("ListSaidaNotaMnu",
                                  [](ChildContext& c) -> QWidget* { return new TSaidaNFListFrm(c); });
  registerNfConfig();
  retaguarda::registerChildWindow("ListEntradaNotaMnu",
                                  [](ChildContext& c) -> QWidget* { return new TEntradaNFListFrm(c); });
}

}  // namespace vexo::fiscal
