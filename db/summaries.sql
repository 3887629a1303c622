/* Daily summaries of the station's movement, kept by triggers, so that the
   web monitor reads a few hundred rows for a month instead of every
   fueling and sold item of it.

   Run after station.sql on a new database, or on an existing one by
   vexo-createdb --upgrade, which then fills the summaries from the rows
   already there.

   Each summary row holds, for one day and one combination of the keys the
   pages group by, the number of rows and the sums of their amounts. NULL
   amounts are summed as 0 and counted apart (N_ columns), so a group whose
   amounts are all NULL still sums to NULL as the raw rows do. A row may be
   negative: a fueling deleted or changed after it was summed takes its
   share back from the summaries.

   The triggers only ever insert: every fueling or sold item written,
   changed or deleted adds one row of its own (a delta), in the writer's
   transaction, so the delta lives and dies with the change it counts
   whatever the writer's transactions are (several on one connection,
   autonomous, concurrent, rolled back), and no two writers ever meet on
   a row. The readers sum over the rows. A merge (db/summaries.cpp:
   the web monitor runs it in the background, vexo-createdb --compact by
   hand) folds a day's rows into one per keys, in one snapshot transaction
   that deletes exactly the rows it summed.

   SLOT tells the two kinds apart: a delta holds the transaction that wrote
   it (CURRENT_TRANSACTION, above 0); a folded row holds minus the merging
   transaction, or 0 when the upgrade filled it in. */

/* ---- Fuelings (BICOENC) per day, product text, price, pump and attendant -- */

CREATE TABLE RESUMO_BICOENC (
  DIA                      DATE NOT NULL,
  SLOT                     BIGINT NOT NULL,
  ID_BOMBA                 INTEGER NOT NULL,
  ID_PRODUTOS              INTEGER NOT NULL,
  COD_FRENTISTA            INTEGER NOT NULL,
  PRODUTOS_DESC            VARCHAR(30),
  PRECO                    NUMERIC(18,3),
  OPERACOES                INTEGER NOT NULL,
  LITROS                   NUMERIC(18,3) NOT NULL,
  N_LITROS                 INTEGER NOT NULL,
  DINHEIRO                 NUMERIC(18,3) NOT NULL,
  N_DINHEIRO               INTEGER NOT NULL
);
CREATE INDEX IX_RESUMO_BICOENC ON RESUMO_BICOENC (DIA, SLOT, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA);
/* The merge finds the days that have deltas through it. */
CREATE INDEX IX_RESUMO_BICOENC_SLOT ON RESUMO_BICOENC (SLOT);

/* ---- Sold items (PEDIDOS_ITENS) per day, product code, text and price ----- */

CREATE TABLE RESUMO_PEDIDOS_ITENS (
  DIA                      DATE NOT NULL,
  SLOT                     BIGINT NOT NULL,
  COD_PRODUTOS             INTEGER,
  PRODUTO                  VARCHAR(50),
  PRC_VENDA                NUMERIC(18,3),
  ITENS                    INTEGER NOT NULL,
  QUANTIDADE               NUMERIC(18,3) NOT NULL,
  N_QUANTIDADE             INTEGER NOT NULL,
  SUBTOTAL                 NUMERIC(18,3) NOT NULL,
  N_SUBTOTAL               INTEGER NOT NULL
);
CREATE INDEX IX_RESUMO_PEDIDOS_ITENS ON RESUMO_PEDIDOS_ITENS (DIA, SLOT, COD_PRODUTOS);
CREATE INDEX IX_RESUMO_PEDIDOS_ITENS_SLOT ON RESUMO_PEDIDOS_ITENS (SLOT);

/* Readers of a period of sales without the summaries (listings, checks). */
CREATE INDEX IX_PEDIDOS_ITENS_DATAHORA ON PEDIDOS_ITENS (DATAHORA);

SET TERM ^ ;

/* One fueling counted (SINAL 1) or taken back (SINAL -1). */
CREATE PROCEDURE RESUMO_BICOENC_DELTA (
  DIA DATE, ID_BOMBA INTEGER, ID_PRODUTOS INTEGER, COD_FRENTISTA INTEGER,
  PRODUTOS_DESC TYPE OF COLUMN BICOENC.PRODUTOS_DESC, PRECO TYPE OF COLUMN BICOENC.PRECO,
  SINAL INTEGER, LITROS TYPE OF COLUMN BICOENC.LITROS, DINHEIRO TYPE OF COLUMN BICOENC.DINHEIRO)
AS
BEGIN
  INSERT INTO RESUMO_BICOENC (DIA, SLOT, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO,
                              OPERACOES, LITROS, N_LITROS, DINHEIRO, N_DINHEIRO)
    VALUES (:DIA, CURRENT_TRANSACTION, :ID_BOMBA, :ID_PRODUTOS, :COD_FRENTISTA, :PRODUTOS_DESC, :PRECO,
            :SINAL, :SINAL * COALESCE(:LITROS, 0), IIF(:LITROS IS NULL, 0, :SINAL),
            :SINAL * COALESCE(:DINHEIRO, 0), IIF(:DINHEIRO IS NULL, 0, :SINAL));
END^

/* Every writer's fuelings reach the summaries: a change moves the row's
   share from its old keys to its new ones. A fueling without a time is in
   no period, so in no summary. */
CREATE TRIGGER AIUD_RESUMO_BICOENC FOR BICOENC ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING) THEN
    IF (CAST(NEW.DATAHORA AS DATE) IS NOT DISTINCT FROM CAST(OLD.DATAHORA AS DATE)
        AND NEW.ID_BOMBA = OLD.ID_BOMBA AND NEW.ID_PRODUTOS = OLD.ID_PRODUTOS
        AND NEW.COD_FRENTISTA = OLD.COD_FRENTISTA
        AND NEW.PRODUTOS_DESC IS NOT DISTINCT FROM OLD.PRODUTOS_DESC
        AND NEW.PRECO IS NOT DISTINCT FROM OLD.PRECO AND NEW.LITROS IS NOT DISTINCT FROM OLD.LITROS
        AND NEW.DINHEIRO IS NOT DISTINCT FROM OLD.DINHEIRO) THEN
      EXIT;
  IF (NOT INSERTING AND OLD.DATAHORA IS NOT NULL) THEN
    EXECUTE PROCEDURE RESUMO_BICOENC_DELTA(CAST(OLD.DATAHORA AS DATE), OLD.ID_BOMBA, OLD.ID_PRODUTOS,
      OLD.COD_FRENTISTA, OLD.PRODUTOS_DESC, OLD.PRECO, -1, OLD.LITROS, OLD.DINHEIRO);
  IF (NOT DELETING AND NEW.DATAHORA IS NOT NULL) THEN
    EXECUTE PROCEDURE RESUMO_BICOENC_DELTA(CAST(NEW.DATAHORA AS DATE), NEW.ID_BOMBA, NEW.ID_PRODUTOS,
      NEW.COD_FRENTISTA, NEW.PRODUTOS_DESC, NEW.PRECO, 1, NEW.LITROS, NEW.DINHEIRO);
END^

/* One sold item counted (SINAL 1) or taken back (SINAL -1). */
CREATE PROCEDURE RESUMO_PEDIDOS_ITENS_DELTA (
  DIA DATE, COD_PRODUTOS INTEGER, PRODUTO TYPE OF COLUMN PEDIDOS_ITENS.PRODUTO,
  PRC_VENDA TYPE OF COLUMN PEDIDOS_ITENS.PRC_VENDA, SINAL INTEGER,
  QUANTIDADE TYPE OF COLUMN PEDIDOS_ITENS.QUANTIDADE, SUBTOTAL TYPE OF COLUMN PEDIDOS_ITENS.SUBTOTAL)
AS
BEGIN
  INSERT INTO RESUMO_PEDIDOS_ITENS (DIA, SLOT, COD_PRODUTOS, PRODUTO, PRC_VENDA,
                                    ITENS, QUANTIDADE, N_QUANTIDADE, SUBTOTAL, N_SUBTOTAL)
    VALUES (:DIA, CURRENT_TRANSACTION, :COD_PRODUTOS, :PRODUTO, :PRC_VENDA,
            :SINAL, :SINAL * COALESCE(:QUANTIDADE, 0), IIF(:QUANTIDADE IS NULL, 0, :SINAL),
            :SINAL * COALESCE(:SUBTOTAL, 0), IIF(:SUBTOTAL IS NULL, 0, :SINAL));
END^

CREATE TRIGGER AIUD_RESUMO_PEDIDOS_ITENS FOR PEDIDOS_ITENS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING) THEN
    IF (CAST(NEW.DATAHORA AS DATE) IS NOT DISTINCT FROM CAST(OLD.DATAHORA AS DATE)
        AND NEW.COD_PRODUTOS IS NOT DISTINCT FROM OLD.COD_PRODUTOS
        AND NEW.PRODUTO IS NOT DISTINCT FROM OLD.PRODUTO AND NEW.PRC_VENDA IS NOT DISTINCT FROM OLD.PRC_VENDA
        AND NEW.QUANTIDADE IS NOT DISTINCT FROM OLD.QUANTIDADE
        AND NEW.SUBTOTAL IS NOT DISTINCT FROM OLD.SUBTOTAL) THEN
      EXIT;
  IF (NOT INSERTING AND OLD.DATAHORA IS NOT NULL) THEN
    EXECUTE PROCEDURE RESUMO_PEDIDOS_ITENS_DELTA(CAST(OLD.DATAHORA AS DATE), OLD.COD_PRODUTOS, OLD.PRODUTO,
      OLD.PRC_VENDA, -1, OLD.QUANTIDADE, OLD.SUBTOTAL);
  IF (NOT DELETING AND NEW.DATAHORA IS NOT NULL) THEN
    EXECUTE PROCEDURE RESUMO_PEDIDOS_ITENS_DELTA(CAST(NEW.DATAHORA AS DATE), NEW.COD_PRODUTOS, NEW.PRODUTO,
      NEW.PRC_VENDA, 1, NEW.QUANTIDADE, NEW.SUBTOTAL);
END^

SET TERM ; ^

/* Any user who may write the movement may keep its summaries. */
GRANT INSERT ON RESUMO_BICOENC TO PROCEDURE RESUMO_BICOENC_DELTA;
GRANT EXECUTE ON PROCEDURE RESUMO_BICOENC_DELTA TO TRIGGER AIUD_RESUMO_BICOENC;
GRANT INSERT ON RESUMO_PEDIDOS_ITENS TO PROCEDURE RESUMO_PEDIDOS_ITENS_DELTA;
GRANT EXECUTE ON PROCEDURE RESUMO_PEDIDOS_ITENS_DELTA TO TRIGGER AIUD_RESUMO_PEDIDOS_ITENS;

COMMIT;
