/* The serial units of the outgoing notes' items.

   A note sold on an outgoing note (PEDIDOS, model "1A") keeps here each
   unit picked for its items, with the unit's own row as it was in stock
   (PRODUTOS_NSERIE, its key included), so that the unit can go back to it
   as it was. While the note is active its units are out of stock (not in
   PRODUTOS_NSERIE), as its items' quantities are; cancelled, they are back
   in stock, and they leave again if it is enabled. The rows go with their
   note.

   Run after station.sql on a new database, or on an existing one by
   vexo-createdb --upgrade. */

CREATE TABLE PEDIDOS_NSERIE (
  COD_PEDIDOS_NSERIE       INTEGER NOT NULL,
  COD_PEDIDOS              INTEGER NOT NULL,
  COD_PRODUTOS_NSERIE      INTEGER NOT NULL,
  COD_PRODUTOS             INTEGER NOT NULL,
  NUM_SERIE                VARCHAR(30),
  COD_NF_ENTRADA_ITENS     INTEGER,
  COD_NF_ENTRADA           INTEGER,
  DATA_COMPRA              TIMESTAMP,
  GARANTIA_POSVENDA        INTEGER,
  FIM_GARANTIA_FABRICANTE  TIMESTAMP,
  PRC_CUSTO                NUMERIC(18,4),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  CONSTRAINT PK_PEDIDOS_NSERIE PRIMARY KEY (COD_PEDIDOS_NSERIE),
  CONSTRAINT UQ_PEDIDOS_NSERIE_UNIDADE UNIQUE (COD_PEDIDOS, COD_PRODUTOS_NSERIE)
);

ALTER TABLE PEDIDOS_NSERIE ADD CONSTRAINT FK_PEDIDOS_NSERIE_PEDIDOS
  FOREIGN KEY (COD_PEDIDOS) REFERENCES PEDIDOS (COD_PEDIDOS) ON DELETE CASCADE;

CREATE INDEX IX_PEDIDOS_NSERIE_UNIDADE ON PEDIDOS_NSERIE (COD_PRODUTOS_NSERIE);

CREATE GENERATOR GCOD_PEDIDOS_NSERIE;

SET TERM ^ ;

CREATE TRIGGER BI_PEDIDOS_NSERIE FOR PEDIDOS_NSERIE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PEDIDOS_NSERIE IS NULL OR NEW.COD_PEDIDOS_NSERIE = 0) THEN NEW.COD_PEDIDOS_NSERIE = GEN_ID(GCOD_PEDIDOS_NSERIE, 1);
END^

SET TERM ; ^
