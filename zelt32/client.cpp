#include "zelt32/client.h"

#include <algorithm>
#include <cstring>

#include "zelt32/protocol.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

constexpr std::size_t kReplySize = 100;
constexpr std::size_t kStateReplySize = 150;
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

int field(const std::string& content, std::size_t at, std::size_t width) {
  return static_cast<int>(parseDigits(std::string_view(content).substr(at, width)));
}

template <typename T>
void put(T* out, T value) {
  if (out) *out = value;
}

void putText(char* out, std::string_view text) {
  if (!out) return;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace

Client::Client(const Settings& settings)
    : log_(settings.logFile), connection_(std::make_unique<Connection>(settings, log_)) {}

Client::~Client() { connection_.reset(); }

int Client::command(const std::string& text) {
  auto reply = connection_->exchange(text, kReplySize, 0);
  return reply.result != kDone ? reply.result : decodeReply(reply.bytes).result;
}

int Client::read(const std::string& text, std::size_t replySize, std::size_t expectedContent, std::string& content) {
  auto reply = connection_->exchange(text, replySize, expectedContent);
  if (reply.result != kDone) return reply.result;
  auto decoded = decodeReply(reply.bytes);
  content = std::move(decoded.content);
  return decoded.result;
}

int Client::pumpCommand(char letter, int pump) {
  if (!pumpOk(pump)) return kRefused;
  return command(format("%c%02d", letter, pump));
}

int Client::autorizarBomba(int pump) { return pumpCommand('S', pump); }

int Client::autorizarBico(int pump, int priceLevel, int nozzle) {
  if (!pumpOk(pump) || !levelOk(priceLevel) || !nozzleOk(nozzle)) return kRefused;
  return command(format("S%02d%d%d", pump, priceLevel, nozzle));
}

int Client::desautorizarBomba(int pump) {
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
  return command(format("P%02d0%d000%05d", pump, priceLevel, cents));
}

int Client::presetLitros(int pump, int priceLevel, int nozzle, int volume) {
  if (!pumpOk(pump) || !levelOk(priceLevel) || !nozzleOk(nozzle) || !presetOk(volume)) return kRefused;
  return command(format("P%02d1%d00%05d0%d", pump, priceLevel, volume, nozzle));
}

int Client::mapearProduto(int pump, int nozzle, int product) {
  log_.write("%s - Bomba [%d] BicoFisico[%d] Produto [%d]", "ZeltMapearProduto", pump, nozzle, product);
  if (!pumpOk(pump) || !nozzleOk(nozzle) || !productOk(product)) return kRefused;
  return command(format("X%02d%c%d000000", pump, wire::productCharacter(product), nozzle));
}

int Client::programarPreco(int product, int priceLevel, int price) {
  log_.write("%s - Produto [%d] NivelDePreco[%d] NovoPreco[%d]", "ZeltProgramarPreco", product, priceLevel, price);
  if (!productOk(product) || !levelOk(priceLevel) || !within(price, 1, 9999)) return kRefused;
  return command(format("X00%c%d00%04d", wire::productCharacter(product), priceLevel, price));
}

int Client::lerEstado(int pump, char* states) {
  if (!within(pump, 0, 99)) {
    log_.write("%s - Parametro incorreto. Nro de Bomba %d", "ZeltLerEstado", pump);
    return kRefused;
  }
  std::string content;
  int result = read(format("B%02d", pump), kStateReplySize, 0, content);
  if (result != kDone) return result;
  std::string_view text = content.size() > 3 ? std::string_view(content).substr(3, kMaxStates) : "";
  putText(states, text);
  return kDone;
}

int Client::lerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price) {
  if (!pumpOk(pump)) return kRefused;
  std::string sale;
  int result = read(format("A%02d", pump), kReplySize, kSaleLength, sale);
  if (result != kDone) return result;
  if (sale.size() != kSaleLength) {
    log_.write("BOMBA %d - %s - Cumprimento [%d] da resposta [%s] esta errada.", pump, "ZeltLerVenda",
               static_cast<int>(sale.size()), wire::printable(sale).c_str());
    return kNoConnection;
  }
  int saleProduct = wire::productFromCharacter(sale[3]);
  int saleLevel = sale[4] - '0';
  int saleMl = field(sale, 5, 8), saleCents = field(sale, 13, 8), salePrice = field(sale, 22, 4);
  put(product, saleProduct);
  put(priceLevel, saleLevel);
  put(millilitres, saleMl);
  put(cents, saleCents);
  put(price, salePrice);
  log_.write("BOMBA %d - %s - Venda reportada: Produto[%d] NivelDePreco[%d] Mililitros[%d] Preco[%d] Dinheiro[%d]",
             pump, "ZeltLerVenda", saleProduct, saleLevel, saleMl, salePrice, saleCents);
  return kDone;
}

int Client::lerRTM(int pump, int* cents) {
  if (!pumpOk(pump)) return kRefused;
  std::string sale;
  int result = read(format("A%02d", pump), kReplySize, kSaleLength, sale);
  if (result != kDone) return result;
  if (sale.size() != kSaleLength) return kNoConnection;
  put(cents, field(sale, 13, 8));
  return kDone;
}

int Client::lerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price) {
  if (!pumpOk(pump) || !productOk(product) || !levelOk(priceLevel)) return kRefused;
  std::string totals;
  int result =
      read(format("C%02d%c%d", pump, wire::productCharacter(product), priceLevel), kReplySize, kTotalsLength, totals);
  if (result != kDone) return result;
  if (totals.size() != kTotalsLength) return kNoConnection;
  std::string_view volume = std::string_view(totals).substr(5, 10);
  std::string_view money = std::string_view(totals).substr(15, 10);
  int unitPrice = field(totals, 26, 4);
  putText(volumeTotal, volume);
  putText(moneyTotal, money);
  put(price, unitPrice);
  // Totals pass 2^31 on a busy pump: they are logged as 64-bit numbers.
  log_.write("BOMBA %d - %s - Produto[%d] - NivelDePreco[%d] - EncLitros[%lld] EncDinh[%lld] Preço[%d]", pump,
             "ZeltLerTotais", product, priceLevel, static_cast<long long>(parseDigits(volume, 18)),
             static_cast<long long>(parseDigits(money, 18)), unitPrice);
  return kDone;
}

int Client::lerPaginaTag(int pump, int page, char* text) {
  if (!pumpOk(pump) || !within(page, 1, 9)) return kRefused;
  std::string content;
  int result = read(format("Q%02d%d", pump, page), kReplySize, 0, content);
  if (result != kDone) return result;
  // The page is the 16 characters from position 4; what the reply lacks of
  // them reads as '0'.
  std::string pageText(kTagPageLength, '0');
  if (content.size() >= 5) {
    auto available = std::string_view(content).substr(4, kTagPageLength);
    std::copy(available.begin(), available.end(), pageText.begin());
  }
  putText(text, pageText);
  return kDone;
}

int Client::closeConnections(const char* name) {
  connection_->requestExit();
  log_.write("%s - Fechamento de conexões solicitado.", name);
  connection_->stop();
  return kDone;
}

int Client::descarregarDll() { return closeConnections("ZeltDescarregarDll"); }

int Client::shutdownDll() { return closeConnections("ZeltShutdownDll"); }

void Client::unload() {
  log_.line("Dll Detach message received.");
  connection_->stop();
}

}  // namespace vexo::zelt
