#include "ilha/printer/printer_settings.h"

#include "shared/config/maker.h"

namespace vexo::ilha {

PrinterSettings readPrinterSettings(const Config& config) {
  PrinterSettings s;
  s.model = int(config.readInteger("ECF", "TipoECF", kBematechFi2));
  s.serialPort = int(config.readInteger("ECF", "COM", 1));
  if (config.readBool("ECF", "EnableMsgP", true))
    s.promotionalMessage = config.readString("ECF", "MsgP", maker::kPromoWithSite);
  s.drawerInstalled = config.readBool("ECF", "GavetaInstalada", false);
  s.waitForDrawerClosed = config.readBool("ECF", "EnableGavetaTest", false);
  s.drawerForEverySale = config.readBool("ECF", "GavetaVenda", false);
  s.drawerOnRequest = config.readBool("ECF", "GavetaInterv", false);
  return s;
}

QString couponMessage(const PrinterSettings& settings, const Config& config) {
  if (settings.model == kBematechFi2) return settings.promotionalMessage;
  return config.readString("ECF", "MsgP", maker::kPromoWithSite);
}

}  // namespace vexo::ilha
