/*
 * Turns each library operation into one short ASCII command through format(). Arguments are
 * range-checked first: a bad one answers kRefused and nothing is sent. The command goes through
 * Connection::exchange. Commands answered by ACK or NAK are decoded by decodeReply; read commands
 * pass through checkRead, which checks the frame, length, characters and the echoed command before
 * the callers pick fields at fixed offsets. Out values are written only after every field has
 * passed, and put and putText skip null pointers. Failures and some successful reads are written
 * to the shared Log.
 */
#include "zelt32/client.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "zelt32/protocol.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

// Reply sizes handed to exchange as its buffer bound; receiveReply keeps at most one byte less, so
// 99 and 149 bytes.
constexpr std::size_t kReplySize = 100;
constexpr std::size_t kStateReplySize = 150;
// Content lengths between STX and ETX, command echo included. In a sale, offset 3 holds the
// product, 4 the level, 5..12 the millilitres, 13..20 the cents and 22..25 the price, 27
// characters in all. In totals, the 5-character "C05A1" echo is followed by volume at 5..14, money
// at 15..24 and price at 26..29, 30 characters in all.
constexpr std::size_t kSaleLength = 27;
constexpr std::size_t kTotalsLength = 30;
constexpr std::size_t kMaxStates = 99;
constexpr std::size_t kTagPageLength = 16;

bool within(int value, int low, int high) { return value >= low && value <= high; }
bool pumpOk(int pump) { return within(pump, 1, 99); }
bool levelOk(int level) { return within(level, 1, 2); }
bool nozzleOk(int nozzle) { return within(nozzle, 1, 4); }
bool productOk(int product) { return within(product, wire::kFirstProduct, wire::kLastProduct); }
bool presetOk(int value) { return within(value, 0, 99999); }

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field of nothing but digits (at most 9: it fits an int), or nothing.
std::optional<int> digitsAt(std::string_view content, std::size_t at, std::size_t width) {
  // substr stops at the end of content, so a field that runs past the end comes back short and
  // fails the width test. Offsets beyond the end would throw, but every caller has already had the
  // content's length checked by checkRead. The widths used, 8 and 4, stay well under the 9-digit
  // limit (999,999,999 < 2^31).
  std::string_view text = content.substr(at, width);
  if (text.size() != width || !allDigits(text)) return std::nullopt;
  return static_cast<int>(parseDigits(text));
}

// Both parameters use T, so the pointer's type and the value's type must agree exactly.
template <typename T>
void put(T* out, T value) {
  if (out) *out = value;
}

// Writes text.size() bytes plus a NUL, so the caller's buffer must hold one byte more than the
// longest text: 100, 11 and 17 bytes for states, totals and tag pages.
void putText(char* out, std::string_view text) {
  if (!out) return;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace

// log_ is declared before connection_, so it exists before the Connection that writes to it and
// starts its thread.
Client::Client(const Settings& settings)
    : log_(settings.logFile, settings.logByteLimit, settings.logFilesKept),
      connection_(std::make_unique<Connection>(settings, log_)) {}

// The connection thread logs through log_, so the Connection (whose destructor stops and joins
// that thread) is ended first, in the body, before any member goes.
Client::~Client() { connection_.reset(); }

int Client::command(const std::string& text) {
  auto reply = connection_->exchange(text, kReplySize, 0);
  // A transport failure (2 or a socket error) is passed on unchanged; otherwise the result is
  // whatever decodeReply draws from the reply bytes.
  return reply.result != kDone ? reply.result : decodeReply(reply.bytes).result;
}

int Client::read(const ReadCommand& read, std::string& content) {
  auto reply = connection_->exchange(read.command, read.replySize, read.length);
  if (reply.result != kDone) return reply.result;
  return checkRead(read, reply.bytes, content);
}

// The checks run in a fixed order. A refusal comes first, so a NAK answers 1 rather than 2. The
// length test runs on the inner text even when the frame is missing. Then come the frame,
// printable ASCII 0x20..0x7e, and the echoed command. For example, lerTotais sends "C05A1" and
// needs STX, 30 characters starting "C05A1", then ETX. The content kept drops STX and ETX but
// keeps the echo, which is why the field offsets start after it.
int Client::checkRead(const ReadCommand& read, std::string_view reply, std::string& content) {
  auto decoded = decodeReply(reply);
  if (decoded.result == kRefused) return kRefused;
  const bool framed = reply.size() >= 2 && reply.front() == wire::kStx && reply.back() == wire::kEtx;
  const std::string_view inside = framed ? reply.substr(1, reply.size() - 2) : reply;
  if (read.length && inside.size() != read.length) {
    log_.write("BOMBA %d - %s - Cumprimento [%d] da resposta [%s] esta errada.", read.pump, read.name,
               static_cast<int>(decoded.content.size()), wire::shown(decoded.content).c_str());
    return kNoConnection;
  }
  if (!framed) return badReply(read.name, read.pump, reply, "moldura");
  if (!std::all_of(inside.begin(), inside.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
    return badReply(read.name, read.pump, reply, "caracteres");
  if (inside.substr(0, read.command.size()) != read.command) return badReply(read.name, read.pump, reply, "comando");
  content = std::string(inside);
  return kDone;
}

int Client::readSale(const char* name, int pump, std::string& sale) {
  // Pump 7 gives "A07". lerVenda and lerRTM share this read, and only the name in the log differs.
  const std::string command = format("A%02d", pump);
  return read({name, pump, command, kReplySize, kSaleLength}, sale);
}

int Client::badReply(const char* name, int pump, std::string_view reply, const char* what) {
  log_.write("BOMBA %d - %s - Resposta [%s] invalida (%s).", pump, name, wire::shown(reply).c_str(), what);
  return kNoConnection;
}

int Client::pumpCommand(char letter, int pump) {
  if (!pumpOk(pump)) return kRefused;
  // For example, 'S' with pump 5 gives "S05".
  return command(format("%c%02d", letter, pump));
}

int Client::autorizarBomba(int pump) { return pumpCommand('S', pump); }

int Client::autorizarBico(int pump, int priceLevel, int nozzle) {
  if (!pumpOk(pump) || !levelOk(priceLevel) || !nozzleOk(nozzle)) return kRefused;
  // Pump 5, level 1, nozzle 2 give "S0512".
  return command(format("S%02d%d%d", pump, priceLevel, nozzle));
}

int Client::desautorizarBomba(int pump) {
  // Unlike pumpCommand, this accepts pump 0, which addresses every pump.
  if (!within(pump, 0, 99)) return kRefused;
  return command(format("E%02d", pump));
}

int Client::continuarAbastecimento(int pump) { return pumpCommand('G', pump); }

int Client::abrirBomba(int pump) { return pumpCommand('L', pump); }

int Client::fecharBomba(int pump) { return pumpCommand('U', pump); }

int Client::setarNivelDePreco(int pump, int priceLevel) {
  if (!pumpOk(pump) || !levelOk(priceLevel)) return kRefused;
  return command(format("T%02d%d", pump, priceLevel));
}

int Client::confirmarLeituraVenda(int pump) { return pumpCommand('R', pump); }

int Client::presetDinheiro(int pump, int priceLevel, int cents) {
  if (!pumpOk(pump) || !levelOk(priceLevel) || !presetOk(cents)) return kRefused;
  // Pump 3, level 2 and 5000 cents give "P030200005000": the digit after the pump is 0 here and 1
  // in presetLitros.
  return command(format("P%02d0%d000%05d", pump, priceLevel, cents));
}

int Client::presetLitros(int pump, int priceLevel, int nozzle, int volume) {
  if (!pumpOk(pump) || !levelOk(priceLevel) || !nozzleOk(nozzle) || !presetOk(volume)) return kRefused;
  // Pump 3, level 2, volume 1500 and nozzle 1 give "P0312000150001".
  return command(format("P%02d1%d00%05d0%d", pump, priceLevel, volume, nozzle));
}

int Client::mapearProduto(int pump, int nozzle, int product) {
  // Logged before the range checks, so refused calls leave a line too.
  log_.write("%s - Bomba [%d] BicoFisico[%d] Produto [%d]", "ZeltMapearProduto", pump, nozzle, product);
  if (!pumpOk(pump) || !nozzleOk(nozzle) || !productOk(product)) return kRefused;
  return command(format("X%02d%c%d000000", pump, wire::productCharacter(product), nozzle));
}

int Client::programarPreco(int product, int priceLevel, int price) {
  log_.write("%s - Produto [%d] NivelDePreco[%d] NovoPreco[%d]", "ZeltProgramarPreco", product, priceLevel, price);
  if (!productOk(product) || !levelOk(priceLevel) || !within(price, 1, 9999)) return kRefused;
  // The pump field is fixed at "00"; the product travels as its wire character.
  return command(format("X00%c%d00%04d", wire::productCharacter(product), priceLevel, price));
}

int Client::lerEstado(int pump, char* states) {
  if (!within(pump, 0, 99)) {
    log_.write("%s - Parametro incorreto. Nro de Bomba %d", "ZeltLerEstado", pump);
    return kRefused;
  }
  const std::string command = format("B%02d", pump);
  std::string content;
  int result = read({"ZeltLerEstado", pump, command, kStateReplySize, 0}, content);
  if (result != kDone) return result;
  // One state digit per pump: one for a single pump, at least one for all.
  std::string_view text = std::string_view(content).substr(command.size());
  // Any count of state digits is accepted for pump 0. For example, 8 simulated pumps give "B00"
  // followed by 8 digits, and states receives 8 characters and a NUL.
  const bool fits = pump == 0 ? !text.empty() : text.size() == 1;
  if (!fits || !allDigits(text)) return badReply("ZeltLerEstado", pump, content, "estados");
  // Cut at 99 digits, so the 100-byte buffer holds the text even if the concentrator sends more.
  putText(states, text.substr(0, kMaxStates));
  return kDone;
}

int Client::lerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price) {
  if (!pumpOk(pump)) return kRefused;
  std::string sale;
  int result = readSale("ZeltLerVenda", pump, sale);
  if (result != kDone) return result;
  // Product 0 is the concentrator's "no sale" (a pump that never sold).
  const int saleProduct = wire::productFromCharacter(sale[3]);
  if (saleProduct != 0 && !productOk(saleProduct)) return badReply("ZeltLerVenda", pump, sale, "produto");
  // A non-digit at offset 4 gives a value outside 1..2 after subtracting '0', so this test also
  // rejects it.
  if (!levelOk(sale[4] - '0')) return badReply("ZeltLerVenda", pump, sale, "nivel de preco");
  const auto saleMl = digitsAt(sale, 5, 8), saleCents = digitsAt(sale, 13, 8), salePrice = digitsAt(sale, 22, 4);
  if (!saleMl || !saleCents || !salePrice) return badReply("ZeltLerVenda", pump, sale, "valores");
  const int saleLevel = sale[4] - '0';
  // Reached only when every field passed, so a bad reply leaves every out value untouched.
  put(product, saleProduct);
  put(priceLevel, saleLevel);
  put(millilitres, *saleMl);
  put(cents, *saleCents);
  put(price, *salePrice);
  log_.write("BOMBA %d - %s - Venda reportada: Produto[%d] NivelDePreco[%d] Mililitros[%d] Preco[%d] Dinheiro[%d]",
             pump, "ZeltLerVenda", saleProduct, saleLevel, *saleMl, *salePrice, *saleCents);
  return kDone;
}

int Client::lerRTM(int pump, int* cents) {
  if (!pumpOk(pump)) return kRefused;
  std::string sale;
  int result = readSale("ZeltLerRTM", pump, sale);
  if (result != kDone) return result;
  // Only the cents field is read; the other sale fields are not checked here.
  const auto running = digitsAt(sale, 13, 8);
  if (!running) return badReply("ZeltLerRTM", pump, sale, "valor");
  put(cents, *running);
  return kDone;
}

int Client::lerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price) {
  if (!pumpOk(pump) || !productOk(product) || !levelOk(priceLevel)) return kRefused;
  const std::string command = format("C%02d%c%d", pump, wire::productCharacter(product), priceLevel);
  std::string totals;
  // The reply names the pump, the product and the level it is for.
  int result = read({"ZeltLerTotais", pump, command, kReplySize, kTotalsLength}, totals);
  if (result != kDone) return result;
  // Volume and money stay text: ten digits can reach 9,999,999,999, beyond an int.
  std::string_view volume = std::string_view(totals).substr(5, 10);
  std::string_view money = std::string_view(totals).substr(15, 10);
  const auto unitPrice = digitsAt(totals, 26, 4);
  // Offset 25, between money and price, is not checked.
  if (!allDigits(volume) || !allDigits(money) || !unitPrice) return badReply("ZeltLerTotais", pump, totals, "valores");
  putText(volumeTotal, volume);
  putText(moneyTotal, money);
  put(price, *unitPrice);
  // Totals pass 2^31 on a busy pump: they are logged as 64-bit numbers.
  log_.write("BOMBA %d - %s - Produto[%d] - NivelDePreco[%d] - EncLitros[%lld] EncDinh[%lld] Preço[%d]", pump,
             "ZeltLerTotais", product, priceLevel, static_cast<long long>(parseDigits(volume, 18)),
             static_cast<long long>(parseDigits(money, 18)), *unitPrice);
  return kDone;
}

int Client::lerPaginaTag(int pump, int page, char* text) {
  if (!pumpOk(pump) || !within(page, 1, 9)) return kRefused;
  const std::string command = format("Q%02d%d", pump, page);
  // Calls exchange directly instead of read because the one-byte ACK reply has no frame and
  // checkRead would reject it. The expected content is the 4-character "Q051" echo plus 16, 20
  // characters.
  auto reply = connection_->exchange(command, kReplySize, command.size() + kTagPageLength);
  if (reply.result != kDone) return reply.result;
  // A pump without tag pages answers ACK: a page of zeros.
  if (reply.bytes.size() == 1 && reply.bytes.front() == wire::kAck) {
    // Sixteen '0' characters and a NUL.
    putText(text, std::string(kTagPageLength, '0'));
    return kDone;
  }
  std::string content;
  int result =
      checkRead({"ZeltLerPaginaTag", pump, command, kReplySize, command.size() + kTagPageLength}, reply.bytes, content);
  if (result != kDone) return result;
  putText(text, std::string_view(content).substr(command.size()));
  return kDone;
}

// exit_ stays set once requested, so the thread never reconnects and every later exchange answers
// kNoConnection.
int Client::closeConnections(const char* name) {
  connection_->requestExit();
  log_.write("%s - Fechamento de conexões solicitado.", name);
  connection_->stop();
  return kDone;
}

int Client::descarregarDll() { return closeConnections("ZeltDescarregarDll"); }

int Client::shutdownDll() { return closeConnections("ZeltShutdownDll"); }

// Logs the detach line, then stop() asks the thread to end and waits for it.
void Client::unload() {
  log_.line("Dll Detach message received.");
  connection_->stop();
}

}  // namespace vexo::zelt
