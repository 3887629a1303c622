#pragma once
// The Bematech FI II printer library (BEMAFI32), the functions the island's
// model-1 driver calls, over the emulated printer. Texts are NUL-terminated
// UTF-8; integer places are filled by the call. Every function returns the
// library's result code:
//    1 done                              -2 invalid parameter
//    0 no communication (printer off)    -3 tax rate not programmed
//   -1 execution error (fiscal memory)   (-4 and -5, settings file and port,
//                                          do not occur in the emulator)
// After each printer command the acknowledgement and the two status bytes
// are kept for Bematech_FI_RetornoImpressora: ACK 6 accepted, 21 not
// understood; ST1 0x80 paper out, 0x40 paper low, 0x10 printer in error (the
// day is closed or an earlier day waits for its reduction), 0x02 coupon open;
// ST2 0x10 rate not programmed, 0x04 cancellation not allowed, 0x01 command
// not executed.
//
// Numeric fields take digits with implied decimals (amounts in hundredths,
// "f" quantities in ten-thousandths) or a decimal text with a comma.
#include <QString>

#include "platform/ecf/emulated_printer.h"

extern "C" {
int Bematech_FI_AbreCupom(const char* cgcCpf);
// Quantity type "I" (whole, up to 4 digits) or "F" (up to 7 digits, 4
// implied decimals); unit value with `casasDecimais` (2 or 3) implied
// decimals; discount type "$" (hundredths) or "%" (two decimals).
int Bematech_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota, const char* tipoQuantidade,
                          const char* quantidade, int casasDecimais, const char* valorUnitario,
                          const char* tipoDesconto, const char* desconto);
// "A" surcharge or "D" discount, "$" amount or "%" percentage; the amount
// paid must cover the total; the message takes up to 8 lines of 48.
int Bematech_FI_FechaCupom(const char* formaPagamento, const char* acrescimoDesconto, const char* tipoAcrescimoDesconto,
                           const char* valorAcrescimoDesconto, const char* valorPago, const char* mensagem);
// Cancels the open coupon or, with none open, the last coupon.
int Bematech_FI_CancelaCupom();
int Bematech_FI_LeituraX();
// Date and time may be null: the printer's own clock is used either way.
int Bematech_FI_ReducaoZ(const char* data, const char* hora);
// The acknowledgement and status bytes of the last command.
int Bematech_FI_RetornoImpressora(int* ack, int* st1, int* st2);
// A fresh status request.
int Bematech_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2);
// The number (COO) of the last document the printer issued, or of the coupon
// that is open: six digits and a NUL into `numero` (7 bytes at least).
int Bematech_FI_NumeroCupom(char* numero);
// The printer's serial number as its fiscal memory records it, and a NUL,
// into `numero` (21 bytes at least).
int Bematech_FI_NumeroSerie(char* numero);
// 1 when the printer is on and answers.
int Bematech_FI_VerificaImpressoraLigada();
// The drawer: 0 closed, 1 open.
int Bematech_FI_VerificaEstadoGaveta(int* estado);
int Bematech_FI_AcionaGaveta();
// The record-60 reports of the last reduction Z, into "retorno.txt" in the
// program directory (the SINTEGRA library's record-60 report format).
int Bematech_FI_RelatorioTipo60Mestre();
int Bematech_FI_RelatorioTipo60Analitico();
// Opens the day; `valor` is the opening cash supply in hundredths.
int Bematech_FI_AberturaDoDia(const char* valor, const char* formaPagamento);
// Switches daylight saving on or off: only right after a reduction Z with no
// movement since, and switching off one hour after that reduction.
int Bematech_FI_ProgramaHorarioVerao();
}

namespace vexo::ecf::bemafi {

// The library's settings file beside the program ("Bemafi32.ini").
QString settingsFile();
// The emulated printer these functions drive.
EmulatedPrinter printer();
// The report file of the record-60 reports.
QString record60ReportPath();

}  // namespace vexo::ecf::bemafi
