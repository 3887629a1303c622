// The exports of the Zelt32 library this program is linked with.
#include "monitoria/forecourt/zelt32_library.h"

namespace vexo::monitoria {

Zelt32Imports Zelt32Imports::linked() {
  return {&ZeltAutorizarBomba, &ZeltDesautorizarBomba, &ZeltContinuarAbastecimento,
          &ZeltAbrirBomba,     &ZeltFecharBomba,       &ZeltConfirmarLeituraVenda,
          &ZeltPresetDinheiro, &ZeltPresetLitros,      &ZeltMapearProduto,
          &ZeltProgramarPreco, &ZeltLerEstado,         &ZeltLerVenda,
          &ZeltLerRTM,         &ZeltLerTotais};
}

}  // namespace vexo::monitoria
