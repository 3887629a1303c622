#include "retaguarda/core/back_office_datasets.h"

namespace vexo::retaguarda {
namespace {

// The windows replace some statements (a detail's parameter, a filter); the
// text here is what a dataset runs until they do. The contact channels
// belong with their customer or contact person: those of one being inserted
// are written with it.
const data::DatasetDefinition kDatasets[] = {
    {"DstBomba", "select * from BOMBA order by ID_BOMBA", "BOMBA", false, true},
    {"DstBico", "select * from BICO where COD_BOMBA = :COD_BOMBA order by ID_BICO", "BICO", false, true},
    {"DstFrentista", "select * from FRENTISTA", "FRENTISTA", false, true},
    {"DstProduto", "select * from PRODUTOS where TIPO_PRODUTO = 0 order by NOME", "PRODUTOS", false, true},
    {"DstProdCombustivel", "select * from PRODUTOS where TIPO_PRODUTO = 1 order by NOME", "PRODUTOS", false, true},
    {"DstTanque", "select * from TANQUE", "TANQUE", false, true},
    {"DstTribECF", "select * from TRIBECF", "TRIBECF", true, true},
    {"DstSintegra_Info", "select * from SINTEGRA_INFO", "SINTEGRA_INFO", true, true},
    {"DstSintegra_GNRE", "select * from SINTEGRA_GNRE", "SINTEGRA_GNRE", false, true},
    {"DstSintegra_R60", "select * from SINTEGRA_R60 ORDER BY DATA_EMISSAO DESC, NRO_SERIE_EQP DESC", "SINTEGRA_R60",
     true, true},
    {"DstContato", "select * from CONTATO where CODCLI = :CODCLI order by CODCONT", "CONTATO", true, true},
    {"DstCadastro", "select * from CADASTRO order by CODCLI", "CADASTRO", true, true},
    {"DstSubGrupoP", "select * from SUBGRUPOP where CODGRUPOP = :CODGRUPOP ORDER BY NOME", "SUBGRUPOP", true, true},
    {"DstCadastroFrm", "select * from CADASTROFRM where CODCLI = :CODCLI order by CODTIPOFRM", "CADASTROFRM", true,
     true, true},
    {"DstGrupoP", "select * from GRUPOP ORDER BY NOME", "GRUPOP", true, true},
    {"DstContatoFrm", "select * from CONTATOFRM where CODCONT = :CODCONT order by CODTIPOFRM", "CONTATOFRM", true, true,
     true},
    {"DstClasse", "select * from CLASSE ORDER BY NOME", "CLASSE", true, true},
    {"DstTipoFrm", "select * from TIPOFRM", "TIPOFRM", true, true},
    {"DstInventario_Itens",
     "select * from INVENTARIO_ITENS where COD_INVENTARIO = :COD_INVENTARIO order by COD_INVENTARIO_ITENS DESC",
     "INVENTARIO_ITENS", false, true},
    {"DstInventario", "select * from INVENTARIO", "INVENTARIO", false, true},
    {"DstPedidos_Itens", "select * from PEDIDOS_ITENS where COD_PEDIDOS = :COD_PEDIDOS", "PEDIDOS_ITENS", false, true},
    // The notes and row 0 in key order, through IX_PEDIDOS_NOTAS (the same
    // expression, db/sintegra_indexes.cpp): the bound takes every key and
    // leaves out the coupons' NULLs, so no coupon is read.
    {"DstPedidos",
     "select * from PEDIDOS where (case when MODELO_NF <> '2D' or COD_PEDIDOS = 0 then COD_PEDIDOS end) "
     ">= -2147483648 order by (case when MODELO_NF <> '2D' or COD_PEDIDOS = 0 then COD_PEDIDOS end)",
     "PEDIDOS", false, true},
    {"Dst_NF_Entrada", "select * from NF_ENTRADA order by COD_NF_ENTRADA", "NF_ENTRADA", false, true},
    {"Dst_NF_Entrada_Itens", "select * from NF_ENTRADA_ITENS where COD_NF_ENTRADA = :COD_NF_ENTRADA",
     "NF_ENTRADA_ITENS", false, true},
    {"Dst_NF_Entrada_NSerie", "select * from NF_ENTRADA_NSERIE where COD_NF_ENTRADA_ITENS = :COD_NF_ENTRADA_ITENS",
     "NF_ENTRADA_NSERIE", false, false},
    {"QryTipoFrm", "select * from TIPOFRM order by NOME", "TIPOFRM", true, true},
};

}  // namespace

data::DataModuleSetup backOfficeDataModule() { return {.datasets = {std::begin(kDatasets), std::end(kDatasets)}}; }

// A clerk waits for the attempt at a new connection: short. Each command
// tries one (the clerk sets the pace); a silent link is taken for lost
// after 10 s.
void linkBackOfficeConnection(data::TDM1& dm) {
  constexpr int kReconnectTimeoutSeconds = 5;
  dm.linkConnection({std::chrono::seconds(10), std::chrono::seconds(0)}, kReconnectTimeoutSeconds);
}

}  // namespace vexo::retaguarda
