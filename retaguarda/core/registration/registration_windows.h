#pragma once
// The forecourt registrations in the back office's menus: "BombaMnu",
// "BicoMnu", "FrentistaMnu", "CombustivelMnu" and "TanqueMnu" open
// TBombaCadFrm, TBicoCadFrm, TFrentistaCadFrm, TProdCombustivelCadFrm and
// TTanqueCadFrm (target vexo_registration).
namespace vexo::retaguarda {

void registerRegistrationWindows();

}  // namespace vexo::retaguarda
