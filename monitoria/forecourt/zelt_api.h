#pragma once
// The 14 concentrator operations the monitor uses, as Zelt32 exports them
// (zelt32/zelt32.h): the same arguments, units and results. The monitor's
// objects call the concentrator only through this interface; the station
// binds it to the library (zelt32_library.h).
namespace vexo::monitoria {

class ZeltApi {
 public:
  virtual ~ZeltApi() = default;

  virtual int autorizarBomba(int pump) = 0;
  virtual int desautorizarBomba(int pump) = 0;  // pump 0: every pump
  virtual int continuarAbastecimento(int pump) = 0;
  virtual int abrirBomba(int pump) = 0;
  virtual int fecharBomba(int pump) = 0;
  virtual int confirmarLeituraVenda(int pump) = 0;
  virtual int presetDinheiro(int pump, int priceLevel, int cents) = 0;
  // volume in hundredths of a litre
  virtual int presetLitros(int pump, int priceLevel, int nozzle, int volume) = 0;
  virtual int mapearProduto(int pump, int nozzle, int product) = 0;
  // price in thousandths per litre
  virtual int programarPreco(int product, int priceLevel, int price) = 0;
  // `states`: at least 100 bytes; one character per pump and a NUL.
  virtual int lerEstado(int pump, char* states) = 0;
  virtual int lerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price) = 0;
  virtual int lerRTM(int pump, int* cents) = 0;
  // `volumeTotal`, `moneyTotal`: 11 bytes each, ten digits and a NUL.
  virtual int lerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price) = 0;
};

}  // namespace vexo::monitoria
