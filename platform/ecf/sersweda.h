#pragma once
// The Sweda printer library (SERSWEDA), which drives the Sweda IFS7000 and
// the Zanthus QZ-1000 alike, over the emulated printer. The island calls:
//
//   int AbrePorta(int porta, int espera)    opens serial port n ("COMn"): 1 when opened
//   int EnviaComando(const char* comando, char* retorno)
//       sends one command and fills `retorno` (256 bytes) with the reply:
//       its first byte the length (0 to 255), then the text; answers the
//       length. No reply (length 0) while the port is closed or the
//       printer is off.
//
// Texts are Latin-1: one byte per character, so fixed fields keep their
// widths. A command is ESC, ".", two digits, the fields and "}":
//
//   .22}          the drawer's state          .21}       pulse the drawer
//   .05}          cancel the open coupon, else the last one
//   .13N}         reading X                   .23}       the printer's status
//   .28} .28}{    the state block (below)     .36S} .36N}  daylight saving on, off
//   .14N<ddmmyyyy>}{   reduction Z of the given (valid) date
//   .17<cgc>}     open a coupon; the customer's CGC/CPF, up to 20
//                 characters ("0" for none)
//   .01<code 13><quantity 7><value 9><sub-total 12><description 24><tax 3>}
//                 an item: quantity with 4 implied decimals, unit value with
//                 3, sub-total in hundredths (the printer computes its own);
//                 tax "T01" to "T05", "F", "I" or "N"
//   .03<10 blanks><amount 12>N}   a discount on the subtotal, in hundredths
//   .10<payment 2><amount 12>}    a payment: form 01 "Dinheiro", 02
//                 "Cheque", 03 "Cartão", 04 "Outros"; amount in hundredths
//   .12NN<lines>} ends the paid coupon; each line under it is "0" and up
//                 to 40 characters
//
// Replies (positions from 1): "." then "+" done or "-" refused. Status
// replies go on with "P", three status digits (a coupon open: 1, else 0;
// the command not executed: 1, else 0; the paper: 0 present, 5 low or
// out), the COO in 6 digits, the printer's message and "}". The drawer's
// state is that message: "0" open, "1" closed. The state block reply has
// four blanks after the result, then the 119 characters of the block at
// positions 7 to 125, the serial number (below), then "}":
//
//   7   3  items sold in the open coupon      58  35  the last error message
//   10  1  C done, P coupon pending, E error  93   3  the printer's number
//   11  8  mode: " VENDAS ", "CANCELOU",      96   1  waits after a paper change: N
//          "LEIT. X ", "REDUCAO ", blanks     97   1  abbreviated messages: N
//   19  2  the last command executed          98  12  still to receive, hundredths
//   21  1  reduction Z: N will be taken,      110 12  received in the coupon
//          S made today, F due                122  1  reading X: S made today,
//   22 12  net sales of the day, hundredths           N not yet, F paper low
//   34 12  net sales plus discounts           123  1  day: N open, S closed, F due
//   46  1  "!" no error, "@" the last failed  124  1  intervention mode: N
//   47  6  date ddmmyy    53 4  time hhmm     125  1  "0"
//   57  1  daylight saving: S or N
//
// After the block, before the "}", positions 126 to 145 carry the serial
// number its fiscal memory records, filled with blanks to 20.
#include <QByteArray>

#include "platform/ecf/emulated_printer.h"

extern "C" {
int AbrePorta(int porta, int espera);
int EnviaComando(const char* comando, char* retorno);
}

namespace vexo::ecf::sweda {

// The reply to one command, as EnviaComando gives it (without the length).
QByteArray reply(const QByteArray& command);

// The emulated printer these functions drive.
EmulatedPrinter printer();

}  // namespace vexo::ecf::sweda
