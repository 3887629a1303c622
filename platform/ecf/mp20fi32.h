#pragma once
// The Bematech FI printer library (Mp20Fi32), over the emulated printer.
// The island loads it at run time (libMp20Fi32.so, built from
// mp20fi32_exports.cpp) and finds these six functions by name:
//
//   int IniPortaStr(const char* porta)   opens the port "COMn": not 0 when opened
//   int FormataTX(const char* comando)   sends one command: 0 when executed
//   int FechaPorta(void)                 closes the port: not 0 when closed
//   int Status_Mp20FI(void)              the FormataTX result of the last command
//   int Le_Variaveis(char* texto, int tamanho)
//                                        the printer's counters as a text
//                                        ("FAB=...;COO=...;CRZ=...;GT=...;ABERTO=1"
//                                        while a coupon is open, else 0; empty
//                                        while the printer is off),
//                                        its length, or -1 when it does not fit
//   int Retorna_ASCII(const char* comando, char* texto, int tamanho)
//                                        the command with ESC shown as "<ESC>"
//
// A command is ESC, then "|" and its number, its fields each followed by
// "|", then ESC. Texts are UTF-8. Numbers are digits with implied decimals:
// quantities 4, unit values 3, amounts 2 (hundredths), percentages 2.
//
//   ESC |22|@| ESC                          pulse the cash drawer
//   ESC |06| ESC                            reading X
//   ESC |05| ESC                            reduction Z
//   ESC |14| ESC                            cancel the open coupon, else the last one
//   ESC |0| ESC                             open a coupon
//   ESC |9|code|description|tax|quantity|value|discount| ESC
//        code 1-13 characters, description 29, tax 2 (a rate's index "01"
//        to "05" or "FF", "II", "NN"), quantity 7 digits, value 1-8 digits,
//        discount 4 digits (an amount)
//   ESC |32|kind|value| ESC                 on the subtotal: "d" discount or "a"
//        surcharge of an amount (1-14 digits), "D" or "A" a percentage (1-4)
//   ESC |33|payment|value| ESC              a payment: its form (up to 22
//        characters) and amount (1-14 digits)
//   ESC |34|message| ESC                    ends the paid coupon with the message
//        under it (up to 8 lines of 48)
//
// FormataTX answers 0 when the printer executed the command, 1 when the port
// is not open or the printer does not answer, 2 for a malformed command and
// 3 when the printer refused it (see EmulatedPrinter for its rules).
#include <QByteArray>
#include <QString>

#include "platform/ecf/emulated_printer.h"

namespace vexo::ecf::mp20 {

constexpr int kExecuted = 0, kNoAnswer = 1, kMalformed = 2, kRefused = 3;

int iniPortaStr(const QString& port);
int formataTX(const QByteArray& command);
int fechaPorta();
int lastResult();
QString counters();

// The emulated printer these functions drive.
EmulatedPrinter printer();

}  // namespace vexo::ecf::mp20
