/*
 * Turns pump state characters, function codes and Zelt32 results into the Portuguese texts of
 * logs, error boxes and notices. TestNoError is the check for user commands: it logs a nonzero
 * result, then holds the caller in a box. The notice texts for sale failures, unmapped products
 * and database outages are built here, and LogFailure and TraceCall write the log lines.
 */
#include "monitoria/forecourt/zelt_utils.h"

#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/log/console_log.h"
#include "shared/ui/prompt.h"

namespace vexo::monitoria {

// Only these eight characters are named; any other, such as '4' or kStateBeforeFirstReading, falls
// through to "Desconhecido".
QString EstadoToStr(char state) {
  switch (state) {
    case '0':
      return QStringLiteral("Fora do Ar");
    case '1':
      return QStringLiteral("Não Autorizada");
    case '2':
      return QStringLiteral("Abastecendo");
    case '3':
      return QStringLiteral("Fim de Venda");
    case '5':
      return QStringLiteral("Bico Fora");
    case '6':
      return QStringLiteral("Fechada");
    case '8':
      return QStringLiteral("Pausa");
    case '9':
      return QStringLiteral("Autorizada");
  }
  return QStringLiteral("Desconhecido");
}

QString FuncaoToStr(int code) {
  // By code, 1 to 18.
  static const char* const names[] = {
      "ZeltAutorizarBico",
      "ZeltPresetDinheiro",
      "ZeltPresetLitros",
      "ZeltAbrirBomba",
      "ZeltFecharBomba",
      "ZeltLerRtm",
      "ZeltLerPaginaTag",
      "ZeltDescarregarDll",
      "ZeltProgramarPreco",
      "ZeltMapearProduto",
      "ZeltLerEstado",
      "ZeltDesautorizarBomba",
      "ZeltContinuarAbastecimento",
      "ZeltAutorizarBomba",
      "ZeltLerVenda",
      "ZeltConfirmarLeituraVenda",
      "ZeltSetarNivelDePreco",
      "ZeltLerTotais",
  };
  // The 18 names are indexed by code minus one, so kLerVenda (15) gives names[14], "ZeltLerVenda";
  // any code outside 1 to 18 is unknown.
  if (code < kAutorizarBico || code > kLerTotais) return QStringLiteral("Função Desconhecida");
  return QString::fromLatin1(names[code - 1]);
}

QString ErroParametroToStr(int code) {
  // kDescarregarDll alone gives a single space and no operation name.
  if (code == kDescarregarDll) return QStringLiteral(" ");
  const QString name = FuncaoToStr(code);
  // Codes share messages by group; a code no case lists, such as 19, gives "Função Desconhecida -
  // Erro Desconhecido".
  switch (code) {
    case 1:
    case 2:
    case 3:
      return name + " - Erro nos parâmetros ou a bomba não está em estado DESAUTORAZADA OU BICOFORA.";
    case 4:
    case 5:
    case 6:
    case 7:
      return name + " - Erro nos parâmetros. Número de bomba errado ou bomba não configurada";
    case 9:
    case 10:
      return name +
             " - Erro nos parâmetros. Algum parâmetro está fora de limite ou bomba não está configurada "
             "no arquivo Zelt.ini.";
    case 11:
    case 12:
    case 13:
      return name + " - Erro nos parâmetros. O número de bomba é incorreto.";
    case 14:
      return name +
             " - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado diferente "
             "de DESAUTORIZADA, BICOFORA ou PAUSA";
    case 15:
    case 16:
      return name + " - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado FIMDEVENDA.";
    case 17:
      return name + " - Erro nos parâmetros.";
    case 18:
      return name + " - Erro nos parâmetros ou o comando não pode ser executado no estado atual da bomba";
  }
  return name + " - Erro Desconhecido";
}

QString ZeltErrorToStr(int code, int result) {
  // Result 1 is a refusal worded by operation, e.g. (kLerVenda, 1) gives the FIMDEVENDA text; 2 is
  // the lost connection; any other number is shown as it is.
  if (result == 1) return ErroParametroToStr(code);
  if (result == kNoConnection) return QStringLiteral("Erro de comunicação entre a dll e o servidor.");
  return "Erro de comunicação ver winsock2.h ou winerror.h: Código de erro retornado pelo Windows: " +
         QString::number(result);
}

bool TestNoError(int code, int result) {
  // A zero result returns at once with nothing logged.
  if (result == 0) return true;
  const QString text = ZeltErrorToStr(code, result);
  // Logged before the box opens, so the log holds the failure while the box waits to be closed.
  WriteLog("TestNoError - " + text, true);
  ui::prompt().message(QStringLiteral("Atenção :: Erro"), text, ui::Icon::Error);
  return false;
}

QString UnmappedProductToStr(int pump, int product) {
  // Pump numbers are padded to two digits: pump 3 reads "Bomba 03".
  return QStringLiteral(
             "Bomba %1: a venda terminada é do produto %2 do concentrador, que nenhum bico desta bomba "
             "vende.\nEla fica guardada no concentrador, sem ser gravada: associe o produto a um bico no "
             "cadastro da pista e abra a Monitoria de novo.")
      .arg(pump, 2, 10, QChar('0'))
      .arg(product);
}

QString SaleFailureToStr(int pump, const std::exception& error) {
  const QString pumpText = QStringLiteral("Bomba %1: ").arg(pump, 2, 10, QChar('0'));
  const auto* db = dynamic_cast<const db::DbError*>(&error);
  // A lock conflict is tested before any other database error, since both are DbError; an
  // exception that is not a DbError is taken as a failed read from the concentrator.
  if (db && db->isLockConflict())
    return pumpText +
           "o abastecimento não pôde ser gravado, pois outro programa está alterando o estoque ou o tanque do "
           "combustível.\nEle será gravado assim que os dados forem liberados.";
  if (db)
    return pumpText +
           "o abastecimento não pôde ser gravado na Base de Dados.\nUma nova tentativa será feita em instantes; até "
           "lá a bomba fica em \"Fim de Venda\".";
  return pumpText + "a venda não pôde ser lida do concentrador.\nEla será lida de novo em instantes.";
}

QString DatabaseOutageToStr() {
  return QStringLiteral(
      "Conexão com a Base de Dados perdida.\nOs abastecimentos terminados serão gravados quando ela voltar.");
}

void LogFailure(const QString& notice, const std::exception& cause) {
  const QString why = QString::fromUtf8(cause.what());
  WriteErrorLog(notice, why);
  // The console gets one line, newlines turned into spaces; the error log gets the notice
  // unchanged.
  consoleLog(QStringLiteral("Monitoria: ") + QString(notice).replace('\n', ' ') + QStringLiteral(" (") + why + ")");
}

void TraceCall(const char* operation, const char* exportName) {
  WriteLog(QString::fromLatin1(operation) + " - " + QString::fromLatin1(exportName), true);
}

}  // namespace vexo::monitoria
