#pragma once
// The datasets that the tests of the shared code declare on their data
// module: a few of the station's registrations, as a program would hand
// them (the contact channels held with their customer).
#include "shared/data/data_module.h"

namespace vexo::testing {

inline constexpr data::DatasetDefinition kTestDatasets[] = {
    {"DstBomba", "select * from BOMBA order by ID_BOMBA", "BOMBA", false, true},
    {"DstBico", "select * from BICO where COD_BOMBA = :COD_BOMBA order by ID_BICO", "BICO", false, true},
    {"DstFrentista", "select * from FRENTISTA", "FRENTISTA", false, true},
    {"DstProduto", "select * from PRODUTOS where TIPO_PRODUTO = 0 order by NOME", "PRODUTOS", false, true},
    {"DstProdCombustivel", "select * from PRODUTOS where TIPO_PRODUTO = 1 order by NOME", "PRODUTOS", false, true},
    {"DstTanque", "select * from TANQUE", "TANQUE", false, true},
    {"DstTribECF", "select * from TRIBECF", "TRIBECF", true, true},
    {"DstCadastro", "select * from CADASTRO order by CODCLI", "CADASTRO", true, true},
    {"DstSubGrupoP", "select * from SUBGRUPOP where CODGRUPOP = :CODGRUPOP ORDER BY NOME", "SUBGRUPOP", true, true},
    {"DstCadastroFrm", "select * from CADASTROFRM where CODCLI = :CODCLI order by CODTIPOFRM", "CADASTROFRM", true,
     true, true},
    {"DstGrupoP", "select * from GRUPOP ORDER BY NOME", "GRUPOP", true, true},
    {"DstClasse", "select * from CLASSE ORDER BY NOME", "CLASSE", true, true},
    {"DstTipoFrm", "select * from TIPOFRM", "TIPOFRM", true, true},
};

inline data::DataModuleSetup testDataModule() {
  return {.datasets = {std::begin(kTestDatasets), std::end(kTestDatasets)}};
}

}  // namespace vexo::testing
