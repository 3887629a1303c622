/* The island's reservations: a sale whose coupon may be printing.

   Before the printer is asked to open a coupon, the island commits here the
   sale as it will be booked, the printer's coupon number it expects, and
   one row per waiting fueling and serial unit it sells. The unique keys on
   those rows keep every other island from selling them meanwhile; the
   booking deletes the reservation in its own transaction. A reservation
   left by a crash or a lost connection is settled by its point of sale
   against the printer: coupon printed, booked once; not printed, released.
   ESTACAO names the island (its machine and program folder), so that only
   its own printer settles it; while the island that made it is printing,
   its booking transaction holds the row locked, and nobody settles it.
   A model that prints no coupon reserves with no COO_ESPERADO and sets it
   to 0 once the sale is past the step where a coupon would print: left so,
   the sale is booked; left without it, released.
   ECF_SERIE is the serial number of the printer that was to print the
   coupon, as its fiscal memory gave it: the settlement books or releases
   the sale only against that printer; another one, or one that cannot say
   its number, leaves the sale held until a supervisor settles it.
   DECISAO is a supervisor's decision on a held sale: 1 its coupon was
   printed, book it; 2 it was not, release it. The settlement follows it
   whatever the printer says.
   RETIDA, set when the printer the sale was reserved on has lost its
   memory since (island_printers.sql), says why: the sale waits for the
   supervisor's DECISAO whatever that printer's counter says later.
   CUPOM_CANCELADO is set before the island cancels the open coupon a
   reservation expected (a failed coupon, or the settlement): that sale is
   released, never booked, even should the island stop before releasing it.

   Run after station.sql on a new database, or on an existing one by
   vexo-createdb --upgrade. The web monitor's summaries never see it. */

CREATE TABLE ILHA_RESERVA (
  COD_ILHA_RESERVA         INTEGER NOT NULL,
  CODPDV                   INTEGER NOT NULL,
  ESTACAO                  VARCHAR(255) NOT NULL,
  MODELO_ECF               INTEGER NOT NULL,
  COO_ESPERADO             INTEGER,
  DATAHORA                 TIMESTAMP NOT NULL,
  PEDIDO                   BLOB SUB_TYPE TEXT NOT NULL,
  CUPOM_CANCELADO          SMALLINT,
  ECF_SERIE                VARCHAR(40),
  DECISAO                  SMALLINT,
  RETIDA                   VARCHAR(400),
  CONSTRAINT PK_ILHA_RESERVA PRIMARY KEY (COD_ILHA_RESERVA)
);

CREATE INDEX IX_ILHA_RESERVA_CODPDV ON ILHA_RESERVA (CODPDV);

CREATE TABLE ILHA_RESERVA_ITENS (
  COD_ILHA_RESERVA         INTEGER NOT NULL,
  COD_BICOENC_TEMP         INTEGER,
  NUM_SERIE                VARCHAR(30),
  CONSTRAINT FK_ILHA_RESERVA_ITENS FOREIGN KEY (COD_ILHA_RESERVA) REFERENCES ILHA_RESERVA (COD_ILHA_RESERVA)
    ON DELETE CASCADE,
  CONSTRAINT UQ_ILHA_RESERVA_BICOENC UNIQUE (COD_BICOENC_TEMP),
  CONSTRAINT UQ_ILHA_RESERVA_NSERIE UNIQUE (NUM_SERIE),
  CONSTRAINT CK_ILHA_RESERVA_ITENS CHECK ((COD_BICOENC_TEMP IS NULL AND NUM_SERIE IS NOT NULL) OR
                                   (COD_BICOENC_TEMP IS NOT NULL AND NUM_SERIE IS NULL))
);

CREATE GENERATOR GCOD_ILHA_RESERVA;

SET TERM ^ ;

CREATE TRIGGER BI_ILHA_RESERVA FOR ILHA_RESERVA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_ILHA_RESERVA IS NULL OR NEW.COD_ILHA_RESERVA = 0) THEN
    NEW.COD_ILHA_RESERVA = GEN_ID(GCOD_ILHA_RESERVA, 1);
END^

SET TERM ; ^
