#pragma once
// The concentrator client: the 19 operations of the library, each turning its
// arguments into one short ASCII command and decoding the reply. The C
// exports (zelt32.h) call one Client made with the station's settings;
// tests and tools make their own with the host, port and limits they need.
//
// Every operation answers 0 (done), 1 (an argument out of range, nothing
// sent, or a refusal by the concentrator), 2 (no connection or a malformed
// reply) or a Windows socket error number (10035: no reply in time). Out
// values are written only when the result is 0; a null out pointer is
// skipped.
#include <memory>
#include <string>
#include <string_view>

#include "zelt32/connection.h"
#include "zelt32/log.h"
#include "zelt32/settings.h"

namespace vexo::zelt {

class Client {
 public:
  // Starts the connection thread at once.
  explicit Client(const Settings& settings);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  int autorizarBomba(int pump);
  int autorizarBico(int pump, int priceLevel, int nozzle);
  int desautorizarBomba(int pump);  // pump 0: every pump
  int continuarAbastecimento(int pump);
  int abrirBomba(int pump);
  int fecharBomba(int pump);
  int setarNivelDePreco(int pump, int priceLevel);
  int confirmarLeituraVenda(int pump);
  int presetDinheiro(int pump, int priceLevel, int cents);
  int presetLitros(int pump, int priceLevel, int nozzle, int volume);  // volume in hundredths of a litre
  int mapearProduto(int pump, int nozzle, int product);
  int programarPreco(int product, int priceLevel, int price);  // price in thousandths per litre

  // States of every pump (pump 0) or of one: one character per pump, at most
  // 99 and a NUL, into a buffer of at least 100 bytes.
  int lerEstado(int pump, char* states);
  // The last sale (or the fueling in progress): millilitres, cents, thousandths.
  int lerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price);
  // The amount of the fueling in progress, in cents.
  int lerRTM(int pump, int* cents);
  // Closing totals of the pump's nozzle with the product: ten digits each
  // (thousandths of a litre, cents) and a NUL, into buffers of 11 bytes.
  int lerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price);
  // One tag page: 16 characters and a NUL, into a buffer of 17 bytes.
  int lerPaginaTag(int pump, int page, char* text);

  // Both close the connection for good (nothing is sent); every command
  // answers 2 afterwards. They answer 0.
  int descarregarDll();
  int shutdownDll();

  // What unloading the library does: the detach line, then the thread is
  // told to end and waited for.
  void unload();

  Log& log() { return log_; }
  bool connected() const { return connection_->connected(); }
  int connectionAttempts() const { return connection_->attemptsMade(); }

 private:
  // Sends a command and decodes the reply (ACK/NAK commands).
  int command(const std::string& text);
  // A command of a letter and a pump number 1..99.
  int pumpCommand(char letter, int pump);
  // A read command and what its reply must be: framed by STX and ETX,
  // printable, of `length` characters between them (0: any), beginning
  // with the command itself (its letter, pump and what else it names).
  struct ReadCommand {
    const char* name;  // the export's, for the log
    int pump;
    std::string command;
    std::size_t replySize;
    std::size_t length;
  };
  // Sends a read command; on 0, `content` holds the reply's checked content.
  // A reply that is not the command's is 2, logged with (a part of) it.
  int read(const ReadCommand& read, std::string& content);
  int checkRead(const ReadCommand& read, std::string_view reply, std::string& content);
  int readSale(const char* name, int pump, std::string& sale);
  // Logs a reply whose `what` is wrong and answers 2.
  int badReply(const char* name, int pump, std::string_view reply, const char* what);
  int closeConnections(const char* name);

  Log log_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace vexo::zelt
