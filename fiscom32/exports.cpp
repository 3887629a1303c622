// The C exports of the library, over the one serial port it keeps open.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "fiscom32/fiscom32.h"
#include "fiscom32/frame.h"
#include "fiscom32/port_names.h"
#include "fiscom32/serial_port.h"
#include "platform/os/export_guard.h"

namespace vexo::fiscom {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kAckSeconds = 2;      // from the frame to its ACK
constexpr int kStatusSeconds = 2;   // from status byte 1 to status byte 2
constexpr int kDataStxSeconds = 2;  // from status byte 2 to the data frame's STX

CSerialPort* pCOMPort = nullptr;
bool resposta = false;  // the last command sent asks for a data frame

// Reads as long as `more` says and the deadline, `timeout` seconds from now,
// allows: at least once, sleeping while nothing comes.
template <class Attempt>
void untilDeadline(int timeout, Attempt attempt) {
  auto deadline = SteadyClock::now() + std::chrono::seconds(std::max(timeout, 0));
  while (attempt()) {
    auto left = std::chrono::ceil<milliseconds>(deadline - SteadyClock::now());
    if (left <= milliseconds(0)) return;
    pCOMPort->WaitForInput(left);
  }
}

// One byte within `timeout` seconds; nothing when none came.
std::optional<unsigned char> readByte(int timeout) {
  if (!pCOMPort) return std::nullopt;
  unsigned char byte = 0;
  bool got = false;
  untilDeadline(timeout, [&] { return !(got = pCOMPort->ReadCommBlock(&byte, 1, 1) == 1); });
  if (!got) return std::nullopt;
  return byte;
}

// What is queued, into `block`, until it is full, ends in ETX and two
// checksum bytes, or `timeout` seconds pass.
int readBlock(unsigned char* block, int size, int timeout) {
  if (!pCOMPort || size <= 0) return 0;
  int count = 0;
  untilDeadline(timeout, [&] {
    count += pCOMPort->ReadCommBlock(block + count, size - count, 0);
    return count < size && !(count >= 3 && block[count - 3] == ETX);
  });
  return count;
}

int write(const void* bytes, int size) {
  if (!pCOMPort || size <= 0) return 0;
  return pCOMPort->WriteCommBlock(static_cast<const unsigned char*>(bytes), size);
}

int openPort(const char* name) {
  delete pCOMPort;
  pCOMPort = new CSerialPort(serialDevice(name ? name : ""));
  pCOMPort->SetParityDataStop(kNoParity, 8, kOneStopBit);
  pCOMPort->SetBaudRate(9600);
  pCOMPort->SetFlowControl(0, 100, 100, 0x11, 0x13);
  return pCOMPort->IsValid() ? 1 : 0;
}

void closePort() {
  delete pCOMPort;
  pCOMPort = nullptr;
}

int sendCommand(const char* command) {
  std::string_view text = command ? command : "";
  resposta = expectsData(text);
  std::string frame = commandFrame(text);
  if (frame.empty()) return 0;  // too long: nothing goes out
  // What waits on the line now (an answer that came after its command gave
  // up) would be read as this command's answer, and every later answer as
  // the one of the command before it.
  if (pCOMPort) pCOMPort->PurgeComm(kPurgeRxClear);
  int written = write(frame.data(), int(frame.size()));
  if (written != int(frame.size())) return 0;
  return readByte(kAckSeconds) == ACK ? written : 0;
}

int readAnswer(char* data, unsigned char* status1, unsigned char* status2, int timeout) {
  auto first = readByte(timeout);
  auto second = first ? readByte(kStatusSeconds) : std::nullopt;
  if (status1) *status1 = first.value_or(0);
  if (status2) *status2 = second.value_or(0);
  if (!second) return 0;
  if (!resposta) return 1;
  if (!data || readByte(kDataStxSeconds) != STX) return 0;

  auto* block = reinterpret_cast<unsigned char*>(data);
  int count = readBlock(block, int(kReplyBufferSize), timeout);
  if (count < 3 || block[count - 3] != ETX) return 0;
  std::uint16_t received = std::uint16_t(block[count - 2] << 8 | block[count - 1]);
  block[count - 3] = '\0';
  return dataChecksum(data) == received ? 1 : 0;
}

}  // namespace
}  // namespace vexo::fiscom

using namespace vexo::fiscom;

extern "C" {

// Each export answers its failure code (0, or nothing) for an exception, and
// says so on standard error.
using vexo::os::guardedExport;

int OpenFujitsu(const char* pPortName) {
  return guardedExport("OpenFujitsu", 0, [&] { return openPort(pPortName); });
}
void CloseFujitsu(void) {
  guardedExport("CloseFujitsu", [] { closePort(); });
}
int open_port(const char* pPortName) {
  return guardedExport("open_port", 0, [&] { return openPort(pPortName); });
}
void close_port(void) {
  guardedExport("close_port", [] { closePort(); });
}

int TxFujitsu(const char* comandoFujitsu) {
  return guardedExport("TxFujitsu", 0, [&] { return sendCommand(comandoFujitsu); });
}

int RxFujitsu(char* respostaFujitsu, unsigned char* status1, unsigned char* status2, int timeout) {
  return guardedExport("RxFujitsu", 0, [&] { return readAnswer(respostaFujitsu, status1, status2, timeout); });
}

void AnalisaByte(unsigned char status1, char* ret) {
  if (!ret) return;
  guardedExport("AnalisaByte", [&] {
    std::string bits = statusBits(status1);
    std::memcpy(ret, bits.c_str(), bits.size() + 1);
  });
}

int async_putch(char c) {
  return guardedExport("async_putch", 0, [&] { return write(&c, 1); });
}
int async_puts(const char* s) {
  return guardedExport("async_puts", 0, [&] { return s ? write(s, int(std::strlen(s))) : 0; });
}
int async_putblock(const char* block, int size) {
  return guardedExport("async_putblock", 0, [&] { return block ? write(block, size) : 0; });
}

char async_getch_timeout(int timeout) {
  return guardedExport("async_getch_timeout", char(0), [&] { return char(readByte(timeout).value_or(0)); });
}
char async_getch(void) { return async_getch_timeout(0); }

int async_getblock_timeout(char* block, int size, int timeout) {
  return guardedExport("async_getblock_timeout", 0,
                       [&] { return block ? readBlock(reinterpret_cast<unsigned char*>(block), size, timeout) : 0; });
}
int async_getblock(char* block, int size) { return async_getblock_timeout(block, size, 0); }

}  // extern "C"
