/*
 * Lists the five datasets the island's data module is given, each one select over a single table
 * (SINTEGRA_R60 sorted by DATA_EMISSAO, then NRO_SERIE_EQP, both descending), and passes them on
 * as the module's setup.
 */
#include "ilha/sale/island_data_module.h"

namespace vexo::ilha {
namespace {

const data::DatasetDefinition kDatasets[] = {
    {"DstTanque", "select * from TANQUE", "TANQUE", false, true},
    {"DstTribECF", "select * from TRIBECF", "TRIBECF", true, true},
    {"DstSintegra_Info", "select * from SINTEGRA_INFO", "SINTEGRA_INFO", true, true},
    {"DstSintegra_GNRE", "select * from SINTEGRA_GNRE", "SINTEGRA_GNRE", false, true},
    {"DstSintegra_R60", "select * from SINTEGRA_R60 ORDER BY DATA_EMISSAO DESC, NRO_SERIE_EQP DESC", "SINTEGRA_R60",
     true, true},
};

}  // namespace

data::DataModuleSetup islandDataModule() { return {.datasets = {std::begin(kDatasets), std::end(kDatasets)}}; }

}  // namespace vexo::ilha
