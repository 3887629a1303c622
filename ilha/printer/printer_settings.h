#pragma once
// The fiscal printer settings of section [ECF], read once when the island's
// main window is created; a change takes effect at the next start.
#include <QString>

#include "shared/config/config_file.h"

namespace vexo::ilha {

// Printer models of [ECF] TipoECF, as the settings window lists them.
inline constexpr int kBematechFi1 = 0;    // "Bematech MP20Fi1"
inline constexpr int kBematechFi2 = 1;    // "Bematech MP20Fi2"
inline constexpr int kZanthusQz1000 = 2;  // "Zanthus QZ-1000"
inline constexpr int kSwedaIfs7000 = 3;   // "Sweda IFS7000i"
inline constexpr int kGeneralGp2000 = 4;  // the list's empty fifth entry

// The model's name for the cashier ("Bematech MP20 FI II").
QString printerModelName(int model);

// The box text refusing a menu item (`what`: "Leitura X") that a model
// which prints no coupon (the GP-2000) does not make here: nothing is sent.
QString documentNotMade(int model, const QString& what);

struct PrinterSettings {
  int model = kBematechFi2;          // TipoECF
  int serialPort = 1;                // COM: port n of "COMn"
  QString promotionalMessage;        // MsgP, empty while EnableMsgP is off
  bool drawerInstalled = false;      // GavetaInstalada
  bool waitForDrawerClosed = false;  // EnableGavetaTest
  bool drawerForEverySale = false;   // GavetaVenda
  bool drawerOnRequest = false;      // GavetaInterv (Home on the sale screen)
};

PrinterSettings readPrinterSettings(const Config& config);

// The promotional line a coupon closes with: the FI II's is the one read at
// start (empty while EnableMsgP is off); the FI and Sweda coupons read
// [ECF] MsgP from the configuration file as they print, whatever
// EnableMsgP says.
QString couponMessage(const PrinterSettings& settings, const Config& config);

}  // namespace vexo::ilha
