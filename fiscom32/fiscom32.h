/* Fiscom32: the serial link of the GP-2000 fiscal printer.
 *
 * One serial port at a time: "COMn" (see port_names.h for the device it
 * names) or a device path. Opening sets 9600 bit/s, 8 data bits, no parity,
 * one stop bit and no handshake. Every other function works on the port that
 * is open and does nothing (result 0) while none is. Waits are given in
 * seconds and end at their deadline; a wait of 0 or less makes one attempt.
 * The library keeps no log, starts no thread and serves one caller thread.
 *
 * A printer command: TxFujitsu drops what waits on the line unread (a late
 * answer to an earlier command), sends the frame (STX, text, ETX, checksum)
 * and waits 2 seconds for the printer's ACK; RxFujitsu then reads the two
 * status bytes and, for the commands "60" to "67", the printer's data frame.
 */
#ifndef VEXO_FISCOM32_H
#define VEXO_FISCOM32_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the port opened and took its settings, else 0. A port already
 * open is closed first. */
int OpenFujitsu(const char* pPortName);
void CloseFujitsu(void);

/* Sends the command's frame: the bytes written once the printer
 * acknowledged it; 0 when it did not (NAK, another byte or silence), when
 * no port is open, when the frame could not be written whole, and for a
 * command longer than 508 characters (nothing is sent then). */
int TxFujitsu(const char* comandoFujitsu);

/* Reads the answer to the last command sent: status byte 1 within `timeout`
 * seconds, status byte 2 within 2 seconds. 1 when both came and, for a
 * command that asks for data, its data frame came within `timeout` seconds
 * with a good checksum; `respostaFujitsu` (256 bytes) then holds the data
 * text, NUL-terminated. 0 otherwise; a status byte that did not come reads
 * as 0. */
int RxFujitsu(char* respostaFujitsu, unsigned char* status1, unsigned char* status2, int timeout);

/* Eight characters "1" or "0", the bits from 0x80 down to 0x01, and a NUL
 * into `ret` (9 bytes). */
void AnalisaByte(unsigned char status1, char* ret);

int open_port(const char* pPortName); /* as OpenFujitsu */
void close_port(void);                /* as CloseFujitsu */

/* Bytes written. */
int async_putch(char c);
int async_puts(const char* s);
int async_putblock(const char* block, int size);

/* The byte read, or 0 when none came (a received NUL reads the same). */
char async_getch_timeout(int timeout);
char async_getch(void);

/* Reads into `block` (not terminated) until it holds `size` bytes, until its
 * third-last byte is ETX, or until `timeout` seconds pass: the bytes read. */
int async_getblock_timeout(char* block, int size, int timeout);
int async_getblock(char* block, int size);

#ifdef __cplusplus
}
#endif

#endif
