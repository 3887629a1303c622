/* Zelt32: client library of the pump concentrator.
 *
 * Loading the library starts a thread that keeps one TCP connection to the
 * concentrator server: port 6000 of the address in Zelt.ini, section [DLL],
 * key IP (default "127.0.0.1"; an address or a host name), in the Windows
 * directory. Every command waits for the outcome of the first connection
 * attempt, runs under one mutex and waits at most 10 seconds for its reply.
 * Events are logged to "c:\zelt32dll.txt".
 *
 * Every function returns a ZeltResult:
 *   0      done;
 *   1      an argument out of range (nothing is sent) or a refusal (NAK);
 *   2      no connection, or a reply that is empty or malformed;
 *   other  a Windows socket error number; 10035 when no reply came in time.
 * Out values are written only when the result is 0. Volumes are in
 * millilitres, money in cents, unit prices in thousandths per litre.
 */
#ifndef VEXO_ZELT32_H
#define VEXO_ZELT32_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int ZeltResult;

enum {
  ZELT_DONE = 0,
  ZELT_REFUSED = 1,
  ZELT_NO_CONNECTION = 2,
  ZELT_NO_REPLY = 10035 /* WSAEWOULDBLOCK */
};

/* Pumps 1..99, price levels 1..2, nozzles 1..4, fuels (products) 1..64. */
ZeltResult ZeltAutorizarBomba(int pump);                               /* S nn       */
ZeltResult ZeltAutorizarBico(int pump, int priceLevel, int nozzle);    /* S nn L N   */
ZeltResult ZeltDesautorizarBomba(int pump); /* 0..99, 0: every pump */ /* E nn       */
ZeltResult ZeltContinuarAbastecimento(int pump);                       /* G nn       */
ZeltResult ZeltAbrirBomba(int pump);                                   /* L nn       */
ZeltResult ZeltFecharBomba(int pump);                                  /* U nn       */
ZeltResult ZeltSetarNivelDePreco(int pump, int priceLevel);            /* T nn L     */
ZeltResult ZeltConfirmarLeituraVenda(int pump);                        /* R nn       */
/* cents 0..99999 */
ZeltResult ZeltPresetDinheiro(int pump, int priceLevel, int cents);
/* volume 0..99999, in hundredths of a litre */
ZeltResult ZeltPresetLitros(int pump, int priceLevel, int nozzle, int volume);
ZeltResult ZeltMapearProduto(int pump, int nozzle, int product);
/* price 1..9999, thousandths per litre */
ZeltResult ZeltProgramarPreco(int product, int priceLevel, int price);

/* pump 0..99 (0: every pump). `states` (at least 100 bytes) receives one
 * state character per pump, pump n at place n-1, and a NUL. */
ZeltResult ZeltLerEstado(int pump, char* states);
/* The sale of a pump at "Fim de Venda" (or the fueling in progress). */
ZeltResult ZeltLerVenda(int pump, int* product, int* priceLevel, int* millilitres, int* cents, int* price);
/* The amount of the fueling in progress, in cents. */
ZeltResult ZeltLerRTM(int pump, int* cents);
/* Closing totals of the pump's nozzle with the product: `volumeTotal`
 * (thousandths of a litre) and `moneyTotal` (cents) each receive ten digits
 * and a NUL (11 bytes); the totals may pass 2^31, read them as 64-bit. */
ZeltResult ZeltLerTotais(int pump, int product, int priceLevel, char* volumeTotal, char* moneyTotal, int* price);
/* page 1..9; `text` (17 bytes) receives 16 characters and a NUL. */
ZeltResult ZeltLerPaginaTag(int pump, int page, char* text);

/* Close the connection for good; every command answers 2 afterwards. */
ZeltResult ZeltDescarregarDll(void);
ZeltResult ZeltShutdownDll(void);

#ifdef __cplusplus
}
#endif

#endif
