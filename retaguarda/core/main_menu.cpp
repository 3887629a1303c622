/*
 * Holds the back office's menu layout as three tables, each built on its first call and kept for
 * the program's life: submenus, menu items and the tool bar's drop-down buttons. The tables refer
 * to one another only by name. An item's submenu must be the name of a Submenu, and a tool bar
 * entry names a menu item. The main window builds its menu bar from submenus() and menuItems() in
 * table order, then reads toolBarButtons() against the items it actually made. findMenuItem lets
 * it map a clicked name back to its row.
 */
#include "retaguarda/core/main_menu.h"

namespace vexo::retaguarda {

using Opens = MenuItem::Opens;

const std::vector<Submenu>& submenus() {
  // Each parent is listed before its children, because the menus are built in this order and a
  // parent is looked up among those already made. For example, "ModuloCadastro" comes after
  // "ModuloCadastroMnu". An empty parent puts the submenu on the menu bar itself.
  static const std::vector<Submenu> list = {
      {"ModuloCadastroMnu", "", "&Programa"},
      {"ModuloCadastro", "ModuloCadastroMnu", "&Cadastro"},
      {"ModuloProdutosMnu", "ModuloCadastroMnu", "Pr&odutos"},
      {"ModuloSIntegraMnu", "ModuloCadastroMnu", "SIntegra"},
      {"SistemaMnu", "ModuloCadastroMnu", "&Sistema"},
      {"FerramentasMnu", "", "&Ferramentas"},
      {"RelatoriosMnu", "", "&Relatórios"},
      {"AjudaMnu", "", "&Ajuda"},
  };
  // The reference stays valid for the whole program, because the vector is a function-local static
  // built once.
  return list;
}

const std::vector<MenuItem>& menuItems() {
  // Fields are name, submenu, caption, key, how the item opens, and an optional disablesMainWindow
  // flag that defaults to false. A braced empty key means no shortcut. Each submenu name must
  // match a Submenu name exactly, including case. Items of one submenu appear in table order,
  // after any submenus already added there. That is why "Sair1" ends up below Cadastro, Produtos,
  // SIntegra and Sistema in "&Programa".
  static const std::vector<MenuItem> list = {
      {"CadCliMnu", "ModuloCadastro", "Empresa / Pessoa Física", Qt::Key_F1, Opens::Child},
      {"ClasseMnu", "ModuloCadastro", "Classe Cadastral", {}, Opens::Child},
      {"FormaContatoMnu", "ModuloCadastro", "Forma de Contato", {}, Opens::Child},
      {"BombaMnu", "ModuloCadastro", "Bomba", {}, Opens::Child},
      {"BicoMnu", "ModuloCadastro", "Bico de Bomba", {}, Opens::Child},
      {"FrentistaMnu", "ModuloCadastro", "Frentista", {}, Opens::Child},
      {"TanqueMnu", "ModuloCadastro", "Tanque", {}, Opens::Child},
      {"ProdutosMnu", "ModuloProdutosMnu", "Produtos do Estoque", Qt::Key_F2, Opens::Child},
      {"CombustivelMnu", "ModuloProdutosMnu", "Combustível", {}, Opens::Child},
      {"EntradaNotaMnu", "ModuloProdutosMnu", "Entrada de Nota Fiscal", {}, Opens::Child},
      {"SaidaNotaMnu", "ModuloProdutosMnu", "Saída de Nota Fiscal", {}, Opens::Child},
      {"GrupoProdMnu", "ModuloProdutosMnu", "Grupo de Produto", {}, Opens::Child},
      {"SubGrupoProdMnu", "ModuloProdutosMnu", "Sub Grupo de Produto", {}, Opens::Child},
      {"GerarSIntegraMnu", "ModuloSIntegraMnu", "Gerar Arquivo", {}, Opens::Modal, true},
      {"CadReducaoZMnu", "ModuloSIntegraMnu", "Cadastro Redução Z", {}, Opens::Child},
      {"CadInformanteMnu", "ModuloSIntegraMnu", "Cadastro de Informante", {}, Opens::Child},
      {"CadInventarioMnu", "ModuloSIntegraMnu", "Cadastro de Inventário", {}, Opens::Child},
      {"CadInventario_ItensMnu", "ModuloSIntegraMnu", "Cadastro de Itens do Inventário", {}, Opens::Child},
      {"ConfigMnu", "SistemaMnu", "Configurações Gerais", {}, Opens::Own, true},
      {"ConfigNotaMnu", "SistemaMnu", "Configurações da Nota", {}, Opens::Modal},
      {"Sair1", "ModuloCadastroMnu", "Sai&r", QKeySequence(Qt::ALT | Qt::Key_F4), Opens::Own},
      {"CalculadoraMnu", "FerramentasMnu", "C&alculadora", {}, Opens::Own},
      {"ListagemdeEncerrantes1", "RelatoriosMnu", "Listagem de Encerrantes", {}, Opens::Child},
      {"ListProdMnu", "RelatoriosMnu", "Listagem de Produtos (estoque)", {}, Opens::Child},
      {"ListagemdeVendas1", "RelatoriosMnu", "Listagem de Vendas", {}, Opens::Child},
      {"ListEntradaNotaMnu", "RelatoriosMnu", "Listagem de Entrada de Nota Fiscal", {}, Opens::Child},
      {"ListSaidaNotaMnu", "RelatoriosMnu", "Listagem de Saída de Nota Fiscal", {}, Opens::Child},
      {"TpicosdaAjuda1", "AjudaMnu", "&Tópicos da Ajuda", Qt::Key_F12, Opens::Own},
      {"SobreoSoftware1", "AjudaMnu", "&Sobre o Software", {}, Opens::Own, true},
  };
  return list;
}

// Walks the items in table order and compares names ignoring case, so "bombamnu" finds "BombaMnu".
// The first match wins. A miss returns nullptr. A hit points into the static vector, so the
// pointer never dangles.
const MenuItem* findMenuItem(const QString& name) {
  for (const MenuItem& item : menuItems())
    if (item.name.compare(name, Qt::CaseInsensitive) == 0) return &item;
  return nullptr;
}

const std::vector<DropDownButton>& toolBarButtons() {
  // Each button names the item a click opens, then its list entries. An entry with an empty item
  // name becomes a separator. Entries and buttons whose items were not built are dropped by the
  // main window, and names are matched ignoring case there.
  static const std::vector<DropDownButton> list = {
      {"CadCliMnu",
       "Cadastro :: Empresa / Pessoa Física - F1",
       {{"ClasseMnu", "Classe Cadastral"},
        {"FormaContatoMnu", "Forma de Contato"},
        {"", ""},
        {"BombaMnu", "Bomba"},
        {"BicoMnu", "Bico de Bomba"},
        {"FrentistaMnu", "Frentista"},
        {"TanqueMnu", "Tanque"}}},
      {"ProdutosMnu",
       "Cadastro :: Produtos - F2",
       {{"GrupoProdMnu", "Grupo de Produto"},
        {"SubGrupoProdMnu", "Sub-Grupo de Produto"},
        {"", ""},
        {"CombustivelMnu", "Combustível"},
        {"", ""},
        {"ListProdMnu", "Listagem de Produtos (Estoque)"}}},
  };
  return list;
}

}  // namespace vexo::retaguarda
