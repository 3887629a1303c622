#pragma once
// Texts of the pump states and of the library's results, and the check that
// turns a failed concentrator call into the monitor's error box.
#include <QString>
#include <exception>

namespace vexo::monitoria {

// Names the library operation whose result is checked.
enum FunctionCode : int {
  kAutorizarBico = 1,
  kPresetDinheiro = 2,
  kPresetLitros = 3,
  kAbrirBomba = 4,
  kFecharBomba = 5,
  kLerRtm = 6,
  kLerPaginaTag = 7,
  kDescarregarDll = 8,
  kProgramarPreco = 9,
  kMapearProduto = 10,
  kLerEstado = 11,
  kDesautorizarBomba = 12,
  kContinuarAbastecimento = 13,
  kAutorizarBomba = 14,
  kLerVenda = 15,
  kConfirmarLeituraVenda = 16,
  kSetarNivelDePreco = 17,
  kLerTotais = 18,
};

// The state a pump shows before its first reading ("Desconhecido").
inline constexpr char kStateBeforeFirstReading = '7';

// "Fora do Ar", "Não Autorizada", ...; "Desconhecido" for any other character.
QString EstadoToStr(char state);
// "ZeltAutorizarBico" ... "ZeltLerTotais"; "Função Desconhecida" otherwise.
QString FuncaoToStr(int code);
// The message of a refusal (result 1) of the operation.
QString ErroParametroToStr(int code);

// The text of a failed result: the refusal of the operation (1), the lost
// connection (2) or the system's error number.
QString ZeltErrorToStr(int code, int result);
// The library's answer "no connection to the concentrator".
inline constexpr int kNoConnection = 2;

// True when the result is 0. Any other result is logged and shown in the box
// "Atenção :: Erro", which holds the caller until it is closed: for commands
// the user gave, never for the poll's own steps (TZelt tells those in
// notices).
bool TestNoError(int code, int result);

// Where the pumps and nozzles take the result of each concentrator call:
// TZelt, which tells a failure of the poll in a notice and one of the
// user's command in TestNoError's box. True when the result is 0.
class ResultCheck {
 public:
  virtual ~ResultCheck() = default;
  virtual bool check(int pump, int code, int result) = 0;
};

// The notice of a pump whose finished sale could not be done with ("Bomba
// 03: o abastecimento não pôde ser gravado..."): a sentence for the user;
// the error's own text goes to the logs (LogFailure).
QString SaleFailureToStr(int pump, const std::exception& error);
// The notice of a pump whose finished sale is of a fuel none of its nozzles
// sells: it waits at the concentrator until the fuel is mapped.
QString UnmappedProductToStr(int pump, int product);
// The notice of a database out of reach.
QString DatabaseOutageToStr();
// A failure told in a notice: the audit log (off in this program) and the
// console, with its cause.
void LogFailure(const QString& notice, const std::exception& cause);

// The trace line of an operation for the audit log ("TBomba.LerVenda -
// ZeltLerVenda"), which this program keeps switched off.
void TraceCall(const char* operation, const char* exportName);

}  // namespace vexo::monitoria
