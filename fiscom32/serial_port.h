#pragma once
// One serial port over termios, as the GP-2000 link needs it: opened
// exclusively in the constructor with fixed construction defaults, setters
// for the line, reads of what is queued, writes bounded by a time-out,
// purge, break and the modem lines.
//
// Every operation first sets the last error to 0 and, when it fails, to the
// system's error number (errno, not a Windows code). IsValid() holds while
// the port is open and the last operation succeeded.
//
// What termios has and has not:
// - RTS/CTS handshake (flow bit 0x02) is CRTSCTS; XON/XOFF (0x10) is
//   IXON/IXOFF with the given characters; the XON and XOFF limits have no
//   counterpart.
// - DSR/DTR handshake (0x01) does not exist: the bit raises DTR like a clear
//   bit does, and DSR never holds the output back.
// - A device without modem lines (a pseudo-terminal, some USB adapters)
//   refuses the modem ioctls; raising DTR and RTS for the handshake setting
//   then counts as done, so the port stays valid. Asking for a line
//   explicitly (EscapeCommFunction, GetCommModemStatus) fails there.
// - Queue sizes are the driver's own: SetBufferSizes changes nothing. Line
//   errors show in the data (a byte with a parity or framing error reads as
//   NUL), so ClearCommError reports no error flags.
#include <chrono>
#include <cstdint>
#include <string>

namespace vexo::fiscom {

// Parity and stop-bit codes of SetParityDataStop.
inline constexpr int kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4;
inline constexpr int kOneStopBit = 0, kOne5StopBits = 1, kTwoStopBits = 2;

// Flow code bits of SetFlowControl.
inline constexpr int kFlowDtrDsr = 0x01, kFlowRtsCts = 0x02, kFlowXonXoff = 0x10;

// PurgeComm flags: abort (there is nothing pending to abort) and clear.
inline constexpr int kPurgeTxAbort = 0x01, kPurgeRxAbort = 0x02, kPurgeTxClear = 0x04, kPurgeRxClear = 0x08;
inline constexpr int kPurgeAll = 0x0F;

// EscapeCommFunction codes.
inline constexpr int kSetXoff = 1, kSetXon = 2, kSetRts = 3, kClrRts = 4, kSetDtr = 5, kClrDtr = 6, kSetBreak = 8,
                     kClrBreak = 9;

// GetCommModemStatus bits.
inline constexpr int kCtsOn = 0x10, kDsrOn = 0x20, kRingOn = 0x40, kRlsdOn = 0x80;

// Read time-out value meaning "return at once with what has arrived" (with
// multiplier and constant 0).
inline constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;

class CSerialPort {
 public:
  // Opens the device at `szPortName` (a path; see port_names.h for "COMn")
  // and applies the construction defaults: 1200 bit/s, 8 data bits, no
  // parity, one stop bit, RTS/CTS handshake with DTR raised, XON 0x11 and
  // XOFF 0x13 with limits 100, reads that return at once, writes of at most
  // 1000 ms, both queues purged. A port that does not open, or that another
  // program holds, leaves the object invalid with the system's error.
  explicit CSerialPort(const std::string& szPortName);
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  bool IsValid() const { return hPortId >= 0 && dwLastError == 0; }
  int PortId() const { return hPortId; }
  std::uint32_t LastError() const { return dwLastError; }
  std::uint32_t CommErrors() const { return dwCommErrors; }

  bool SetBaudRate(int nBaudRate);
  // Also switches parity checking on, whatever the parity.
  bool SetParityDataStop(int nParity, int nDataBits, int nStopBits);
  bool SetFlowControl(int nFlowCtrl, int nXOnLimit, int nXOffLimit, char chXOnChar, char chXOffChar);
  bool SetBufferSizes(int nInBufSize, int nOutBufSize);
  // Milliseconds. Interval kMaxDword with multiplier and constant 0: a read
  // returns at once. Otherwise a read waits up to multiplier * count +
  // constant (0: no limit) for its bytes, and ends when more than `interval`
  // passes between two bytes. The write time-outs stay as they are.
  bool SetReadTimeouts(std::uint32_t nInterval, std::uint32_t nMultiplier, std::uint32_t nConstant);
  // A write may take multiplier * count + constant ms (0: no limit). The
  // read time-outs stay as they are.
  bool SetWriteTimeouts(std::uint32_t nMultiplier, std::uint32_t nConstant);

  // Reads up to `nBytesToRead` bytes; unless `bExactSize`, no more than are
  // queued already (none queued: 0, nothing read). The bytes read.
  int ReadCommBlock(unsigned char* lpBytes, int nBytesToRead, int bExactSize);
  // Writes within the write time-out; the bytes written.
  int WriteCommBlock(const unsigned char* lpBytes, int nBytesToWrite);
  // Sleeps until input is queued or `limit` passes; true when some is.
  bool WaitForInput(std::chrono::milliseconds limit);

  // Bytes waiting in the input and output queues (either may be null).
  bool ClearCommError(int* queuedIn, int* queuedOut);
  bool PurgeComm(int fdwAction);
  // Refuses (EINVAL) to move RTS by hand while the RTS/CTS handshake
  // governs it, and the XON/XOFF functions without XON/XOFF handshake.
  bool EscapeCommFunction(int dwFunc);
  bool GetCommModemStatus(int* lpModemStat);
  bool SetCommBreak();
  bool ClearCommBreak();
  // Sends one character, after what is queued (termios cannot send ahead).
  bool TransmitCommChar(char chTransmit);

 private:
  bool fail();  // records errno; false
  bool changeTermios(const auto& change);
  bool raiseHandshakeLine(int line);
  bool modemLines(unsigned long request, int lines);

  int hPortId = -1;
  std::uint32_t dwLastError = 0;
  std::uint32_t dwCommErrors = 0;
  std::uint32_t readInterval_ = kMaxDword, readMultiplier_ = 0, readConstant_ = 0;
  std::uint32_t writeMultiplier_ = 0, writeConstant_ = 0;
};

}  // namespace vexo::fiscom
