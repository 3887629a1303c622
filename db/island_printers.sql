/* What the station has seen of each island printer's coupon counter.

   ILHA_ECF keeps, per printer serial number (as its fiscal memory gives
   it), the highest coupon number (COO) the station has seen on it in a
   reading of the printer (the island also keeps, beside its program, the
   COO of each coupon its printer opened). A printer's counter never
   goes back; one that reports less than COO_MAIOR has lost its fiscal
   memory (wiped or replaced under the same number), and a sale reserved on
   it before then can no longer be settled by its counter: the island holds
   it for the supervisor (ILHA_RESERVA.RETIDA), and keeps the new reading
   here (COO_PERDIDO, DATAHORA_PERDA: the counter it had reached, and when
   the loss was seen).

   Run after island_coupons.sql on a new database, or on an existing one by
   vexo-createdb --upgrade. */

CREATE TABLE ILHA_ECF (
  COD_ILHA_ECF             INTEGER NOT NULL,
  ECF_SERIE                VARCHAR(40) NOT NULL,
  COO_MAIOR                INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP NOT NULL,
  COO_PERDIDO              INTEGER,
  DATAHORA_PERDA           TIMESTAMP,
  CONSTRAINT PK_ILHA_ECF PRIMARY KEY (COD_ILHA_ECF),
  CONSTRAINT UQ_ILHA_ECF_SERIE UNIQUE (ECF_SERIE)
);

/* The island takes each new row's key from it. */
CREATE GENERATOR GCOD_ILHA_ECF;
