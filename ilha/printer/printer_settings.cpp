/*
 * Reads the [ECF] settings into PrinterSettings and builds the texts that name a model or refuse a
 * document for it. Unset keys fall back to the FI II model, port 1, the maker's promotional text
 * and all drawer flags off.
 */
#include "ilha/printer/printer_settings.h"

#include <QStringList>

#include "shared/config/maker.h"

namespace vexo::ilha {

QString printerModelName(int model) {
  static const QStringList names{"Bematech MP20 FI", "Bematech MP20 FI II", "Zanthus QZ-1000", "Sweda IFS7000",
                                 "GP-2000"};
  // A number outside the list still gets a name, such as "modelo 7" for 7, so a refusal text never
  // indexes past the list.
  return model >= 0 && model < names.size() ? names[model] : QString("modelo %1").arg(model);
}

QString documentNotMade(int model, const QString& what) {
  return QString(
             "O ECF configurado (%1) não imprime Cupom Fiscal nas vendas desta ilha: \"%2\" não está disponível com "
             "ele.\rNada foi enviado ao ECF.")
      .arg(printerModelName(model), what);
}

PrinterSettings readPrinterSettings(const Config& config) {
  PrinterSettings s;
  s.model = int(config.readInteger("ECF", "TipoECF", kBematechFi2));
  s.serialPort = int(config.readInteger("ECF", "COM", 1));
  // With EnableMsgP off the message stays empty; couponMessage below passes that empty text on
  // only for the FI II.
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
  // Every model other than the FI II rereads MsgP from the file on each call, ignoring EnableMsgP.
  return config.readString("ECF", "MsgP", maker::kPromoWithSite);
}

}  // namespace vexo::ilha
