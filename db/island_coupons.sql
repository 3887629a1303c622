/* What the island keeps of its settlements and of its coupons' bookings.

   ILHA_AVISO: what a settlement did (a sale booked, cancelled or released),
   written in the transaction that did it and deleted once the cashier was
   told, so that an island stopped in between tells it at its next start.
   TIPO 1 booked, 2 open coupon cancelled, 3 released.

   ILHA_CUPOM: the coupon each booked sale printed (the printer's serial
   number and COO), written by the booking, so that the cashier's
   "Cancela Último Cupom" undoes that sale's booking once the printer has
   cancelled it. CANCELAR is set before the printer is asked to cancel: an
   island stopped before the undo finds it at its next start and undoes the
   booking, or withdraws the mark when the coupon still stands. The
   waiting fuelings and serial units the sale took are kept beside it
   (ILHA_CUPOM_BICOENC, ILHA_CUPOM_NSERIE) to be put back.

   Run after island_reservations.sql on a new database, or on an existing
   one by vexo-createdb --upgrade. */

CREATE TABLE ILHA_AVISO (
  COD_ILHA_AVISO           INTEGER NOT NULL,
  CODPDV                   INTEGER NOT NULL,
  ESTACAO                  VARCHAR(255) NOT NULL,
  TIPO                     SMALLINT NOT NULL,
  TEXTO                    VARCHAR(500) NOT NULL,
  DATAHORA                 TIMESTAMP NOT NULL,
  CONSTRAINT PK_ILHA_AVISO PRIMARY KEY (COD_ILHA_AVISO)
);

CREATE GENERATOR GCOD_ILHA_AVISO;

CREATE TABLE ILHA_CUPOM (
  COD_PEDIDOS              INTEGER NOT NULL,
  CODPDV                   INTEGER NOT NULL,
  ESTACAO                  VARCHAR(255) NOT NULL,
  ECF_SERIE                VARCHAR(40) NOT NULL,
  COO                      INTEGER NOT NULL,
  CANCELAR                 SMALLINT,
  CONSTRAINT PK_ILHA_CUPOM PRIMARY KEY (COD_PEDIDOS),
  CONSTRAINT FK_ILHA_CUPOM FOREIGN KEY (COD_PEDIDOS) REFERENCES PEDIDOS (COD_PEDIDOS) ON DELETE CASCADE
);

CREATE INDEX IX_ILHA_CUPOM_COO ON ILHA_CUPOM (ECF_SERIE, COO);

CREATE TABLE ILHA_CUPOM_BICOENC (
  COD_PEDIDOS              INTEGER NOT NULL,
  COD_BICOENC_TEMP         INTEGER NOT NULL,
  ID_BICO                  INTEGER NOT NULL,
  ID_BOMBA                 INTEGER NOT NULL,
  COD_FRENTISTA            INTEGER NOT NULL,
  ID_PRODUTOS              INTEGER NOT NULL,
  ENC_LITROS               NUMERIC(18,3),
  ENC_DINHEIRO             NUMERIC(18,3),
  PRODUTOS_DESC            VARCHAR(30),
  NIVEL_PRECO              INTEGER NOT NULL,
  LITROS                   NUMERIC(18,3),
  DINHEIRO                 NUMERIC(18,3),
  PRECO                    NUMERIC(18,3),
  DATAHORA                 TIMESTAMP,
  ID_TANQUE                INTEGER,
  UNIDADE                  VARCHAR(6),
  CONSTRAINT FK_ILHA_CUPOM_BICOENC FOREIGN KEY (COD_PEDIDOS) REFERENCES ILHA_CUPOM (COD_PEDIDOS) ON DELETE CASCADE
);

CREATE TABLE ILHA_CUPOM_NSERIE (
  COD_PEDIDOS              INTEGER NOT NULL,
  COD_PRODUTOS_NSERIE      INTEGER NOT NULL,
  NUM_SERIE                VARCHAR(30),
  COD_NF_ENTRADA_ITENS     INTEGER,
  COD_PRODUTOS             INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  DATA_COMPRA              TIMESTAMP,
  GARANTIA_POSVENDA        INTEGER,
  FIM_GARANTIA_FABRICANTE  TIMESTAMP,
  PRC_CUSTO                NUMERIC(18,4),
  COD_NF_ENTRADA           INTEGER,
  CONSTRAINT FK_ILHA_CUPOM_NSERIE FOREIGN KEY (COD_PEDIDOS) REFERENCES ILHA_CUPOM (COD_PEDIDOS) ON DELETE CASCADE
);

SET TERM ^ ;

CREATE TRIGGER BI_ILHA_AVISO FOR ILHA_AVISO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_ILHA_AVISO IS NULL OR NEW.COD_ILHA_AVISO = 0) THEN
    NEW.COD_ILHA_AVISO = GEN_ID(GCOD_ILHA_AVISO, 1);
END^

SET TERM ; ^
