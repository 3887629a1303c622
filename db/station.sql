/* Station database of Vexo-Posto, Firebird 3, SQL dialect 3.

   Run against a new, empty database whose default character set is UTF8
   (collation UNICODE), which vexo-createdb makes before running this script:
       vexo-createdb /path/VexoPosto.IB
   or, by hand, on a database created empty:
       isql-fb -q -user SYSDBA -i db/station.sql /path/VexoPosto.IB

   Conventions every program relies on:
   - each table's first column is its integer key; a detail table carries
     its master's key as its second column;
   - each key has a generator named "G" followed by the key column's name,
     and a before-insert trigger takes the key from it whenever the inserted
     key is NULL or 0;
   - CADASTRO, PRODUTOS, PEDIDOS and NF_ENTRADA hold a placeholder row with
     key 0, inserted before the key triggers exist so that it keeps key 0;
   - deleting a master row deletes the rows that depend on it (foreign keys
     with ON DELETE CASCADE, or delete triggers where a foreign key cannot
     be used). */

SET SQL DIALECT 3;

/* ---- Registrations ----------------------------------------------------- */

/* Pumps: ID_BOMBA is the number the concentrator knows. */
CREATE TABLE BOMBA (
  COD_BOMBA                INTEGER NOT NULL,
  COD_FRENTISTA            INTEGER,
  ID_BOMBA                 INTEGER NOT NULL,
  QNT_BICO                 INTEGER,
  PICPATH                  VARCHAR(255),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  OBS                      VARCHAR(257),
  AUTO_AUTORIZA            INTEGER,
  CONSTRAINT PK_BOMBA PRIMARY KEY (COD_BOMBA)
);

/* Nozzles of a pump. A new nozzle has COD_TANQUE and COD_FRENTISTA -1, which name no row. */
CREATE TABLE BICO (
  COD_BICO                 INTEGER NOT NULL,
  COD_BOMBA                INTEGER,
  COD_TANQUE               INTEGER,
  COD_FRENTISTA            INTEGER,
  ID_BICO                  INTEGER NOT NULL,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  COD_PRODUTOS             INTEGER,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  OBS                      VARCHAR(257),
  CONSTRAINT PK_BICO PRIMARY KEY (COD_BICO)
);

/* Attendants. */
CREATE TABLE FRENTISTA (
  COD_FRENTISTA            INTEGER NOT NULL,
  ID_FRENTISTA             INTEGER NOT NULL,
  NOME                     VARCHAR(100),
  COMISSAO                 NUMERIC(18,3),
  PICPATH                  VARCHAR(255),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  OBS                      VARCHAR(257),
  CONSTRAINT PK_FRENTISTA PRIMARY KEY (COD_FRENTISTA)
);

/* Tanks: LITROS is the capacity, LITROS_ATUAL the current volume. */
CREATE TABLE TANQUE (
  COD_TANQUE               INTEGER NOT NULL,
  ID_TANQUE                INTEGER NOT NULL,
  LITROS                   NUMERIC(18,3) NOT NULL,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  OBS                      VARCHAR(257),
  COD_PRODUTOS             INTEGER,
  LITROS_ATUAL             NUMERIC(18,3) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_TANQUE PRIMARY KEY (COD_TANQUE)
);

/* Shop products (TIPO_PRODUTO 0) and fuels (1). ID_PRODUTOS is a fuel's concentrator number. */
CREATE TABLE PRODUTOS (
  COD_PRODUTOS             INTEGER NOT NULL,
  COD_ECF                  INTEGER,
  DATAHORA                 TIMESTAMP,
  CL_FIS                   VARCHAR(15),
  S_TRIB                   VARCHAR(15),
  APR_EMBALAGEM            VARCHAR(30),
  ULT_COMPRA               TIMESTAMP,
  APR_QUANT                NUMERIC(18,3),
  EST_IDEAL                NUMERIC(18,3),
  EST_ATUAL                NUMERIC(18,3) NOT NULL,
  VALOR_LUCRO              NUMERIC(18,3),
  PRC_VENDA                NUMERIC(18,3) NOT NULL,
  VALOR_FRETE              NUMERIC(18,3),
  PRM_QUANT                NUMERIC(18,3),
  PRM_PRC                  NUMERIC(18,3),
  REFERENCIA               VARCHAR(30) NOT NULL,
  EST_MIN                  NUMERIC(18,3) NOT NULL,
  VALOR_COMISSAO           NUMERIC(18,3),
  COD_SUBGRUPOP            INTEGER,
  COD_GRUPOP               INTEGER,
  PIC_PATH                 VARCHAR(255),
  NOME                     VARCHAR(50),
  OBS                      VARCHAR(257),
  COD_CLI_FORNECEDOR       INTEGER,
  COD_CLI_FABRICANTE       INTEGER,
  COD_CLI_DISTRIBUIDOR     INTEGER,
  COD_CLI_VENDEDOR         INTEGER,
  ENABLE_NUMSERIE          INTEGER NOT NULL,
  PRC_CUSTO                NUMERIC(18,4),
  ENABLED                  INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  APR_UND                  VARCHAR(6) NOT NULL,
  BASE_ICMS_SUBST          NUMERIC(18,3),
  REDUCAO_BASE_ICMS        NUMERIC(18,3),
  CODIGO_NCM               VARCHAR(15),
  COR                      INTEGER,
  PESO_MEDIO               NUMERIC(18,3),
  PESO_DESVIO_PADRAO       NUMERIC(18,3),
  TARA_TUBO                NUMERIC(18,3),
  PESO_LIQUIDO             NUMERIC(18,3),
  PESO_BRUTO               NUMERIC(18,3),
  PESO_TOTAL               NUMERIC(18,3),
  ALIQUOTA_ICMS            NUMERIC(18,3),
  ALIQUOTA_IPI             NUMERIC(18,3),
  ALIQUOTA_ICMS_SUBST      NUMERIC(18,3),
  TIPO_PRODUTO             INTEGER,
  ID_PRODUTOS              INTEGER,
  COD_POSSE                INTEGER,
  UF_POSSUIDOR             VARCHAR(2),
  CNPJ_POSSUIDOR           VARCHAR(30),
  IE_EST_POSSUIDOR         VARCHAR(30),
  CONSTRAINT PK_PRODUTOS PRIMARY KEY (COD_PRODUTOS)
);

/* Product groups. */
CREATE TABLE GRUPOP (
  CODGRUPOP                INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP,
  PICPATH                  VARCHAR(255),
  NOME                     VARCHAR(30) NOT NULL,
  OBS                      VARCHAR(257),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  CONSTRAINT PK_GRUPOP PRIMARY KEY (CODGRUPOP)
);

/* Product subgroups of a group. */
CREATE TABLE SUBGRUPOP (
  CODSUBGRUPOP             INTEGER NOT NULL,
  CODGRUPOP                INTEGER,
  DATAHORA                 TIMESTAMP,
  PICPATH                  VARCHAR(255),
  OBS                      VARCHAR(257),
  NOME                     VARCHAR(30),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  CONSTRAINT PK_SUBGRUPOP PRIMARY KEY (CODSUBGRUPOP)
);

/* Fiscal printer tax codes: NOME is sent to the printer, VALORTRIB is its rate. */
CREATE TABLE TRIBECF (
  CODECF                   INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP,
  VALORTRIB                NUMERIC(18,2),
  NOME                     VARCHAR(10),
  OBS                      VARCHAR(100),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  CONSTRAINT PK_TRIBECF PRIMARY KEY (CODECF)
);

/* Companies and persons: customers (TIPO C), suppliers (F) and others. */
CREATE TABLE CADASTRO (
  CODCLI                   INTEGER NOT NULL,
  ENDERECO                 VARCHAR(255),
  BAIRRO                   VARCHAR(50),
  REFERENCIA               VARCHAR(100),
  CIDADE                   VARCHAR(50),
  UF                       VARCHAR(2),
  CEP                      VARCHAR(30),
  CGCCPF                   VARCHAR(50),
  FONE                     VARCHAR(30),
  FAX                      VARCHAR(30),
  EMAIL                    VARCHAR(100),
  CELULAR                  VARCHAR(30),
  TIPO                     VARCHAR(10),
  CODCLASSE                INTEGER,
  CONDICAO                 VARCHAR(50),
  DATAHORA                 TIMESTAMP,
  SEXO                     VARCHAR(20),
  ESTCIVIL                 VARCHAR(30),
  PAIS                     VARCHAR(50),
  HABILITA                 VARCHAR(30),
  BAIRROCOBR               VARCHAR(50),
  CEPCOBR                  VARCHAR(30),
  CIDADECOBR               VARCHAR(50),
  UFCOBR                   VARCHAR(2),
  BAIRROENTR               VARCHAR(50),
  CEPENTR                  VARCHAR(30),
  CIDADEENTR               VARCHAR(50),
  UFENTR                   VARCHAR(2),
  RENDA                    NUMERIC(18,3),
  NEGOCIADO                VARCHAR(100),
  PICPATH                  VARCHAR(255),
  CARTAOCRDT               VARCHAR(50),
  NOME                     VARCHAR(100),
  URL                      VARCHAR(255),
  OBS                      VARCHAR(257),
  RAZAOSOCIAL              VARCHAR(100),
  MATRIZ                   VARCHAR(100),
  FILIAL                   VARCHAR(100),
  CODCLIMATRIZ             INTEGER,
  PAISCOBR                 VARCHAR(50),
  PAISENTR                 VARCHAR(50),
  NUMFUNC                  INTEGER,
  AREAATUACAO              VARCHAR(100),
  CARGO                    VARCHAR(50),
  PROFISSAO                VARCHAR(50),
  INSCMUN                  VARCHAR(30),
  INSCESTRG                VARCHAR(30),
  INSCEST                  VARCHAR(30),
  RG                       VARCHAR(30),
  CGC                      VARCHAR(50),
  CPF                      VARCHAR(30),
  ULTCOMPRADATA            TIMESTAMP,
  ULTCOMPRAVALOR           NUMERIC(18,3),
  DATANASC                 TIMESTAMP,
  ULTATUAL                 TIMESTAMP,
  TIPOPESSOA               VARCHAR(20),
  CODTIPOPESSOA            INTEGER,
  DATAFUND                 TIMESTAMP,
  DATANASCFUND             TIMESTAMP,
  ENDERECOCOBR             VARCHAR(255),
  ENDERECOENTR             VARCHAR(255),
  REFERENCIACOBR           VARCHAR(100),
  REFERENCIAENTR           VARCHAR(100),
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  ULTIMO_CONTATO           TIMESTAMP,
  PROXIMO_CONTATO          TIMESTAMP,
  RELACIONAMENTO           BLOB SUB_TYPE TEXT,
  CODVEND_ULTIMO_CONTATO   INTEGER,
  VALOR_CREDITO_TOTAL      NUMERIC(18,3),
  VALOR_CREDITO_ATUAL      NUMERIC(18,3),
  BLOQUEADO                INTEGER,
  CONSTRAINT PK_CADASTRO PRIMARY KEY (CODCLI)
);

/* Contact channels of a company or person. */
CREATE TABLE CADASTROFRM (
  CODCLIFRM                INTEGER NOT NULL,
  CODCLI                   INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP,
  CODTIPOFRM               INTEGER NOT NULL,
  OBS                      VARCHAR(100),
  NOME                     VARCHAR(30),
  ULTATUAL                 TIMESTAMP,
  VALOR                    VARCHAR(50) NOT NULL,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  CONSTRAINT PK_CADASTROFRM PRIMARY KEY (CODCLIFRM)
);

/* Contact persons of a company. */
CREATE TABLE CONTATO (
  CODCONT                  INTEGER NOT NULL,
  CODCLI                   INTEGER,
  ENDERECO                 VARCHAR(255),
  CIDADE                   VARCHAR(50),
  UF                       VARCHAR(2),
  EMAIL                    VARCHAR(100),
  CARGO                    VARCHAR(50),
  FONE                     VARCHAR(30),
  FONERES                  VARCHAR(30),
  CELULAR                  VARCHAR(30),
  RAMAL                    VARCHAR(10),
  DATAHORA                 TIMESTAMP,
  CEP                      VARCHAR(30),
  PICPATH                  VARCHAR(255),
  CARTAOCRDT               VARCHAR(50),
  OBS                      VARCHAR(257),
  URL                      VARCHAR(255),
  NOME                     VARCHAR(100),
  TIPO                     VARCHAR(10),
  CODCLASSE                INTEGER,
  CONDICAO                 VARCHAR(50),
  ULTCOMPRAVALOR           NUMERIC(18,3),
  ULTCOMPRADATA            TIMESTAMP,
  DATANASC                 TIMESTAMP,
  SEXO                     VARCHAR(20),
  ESTCIVIL                 VARCHAR(30),
  PAIS                     VARCHAR(50),
  HABILITA                 VARCHAR(30),
  BAIRROCOBR               VARCHAR(50),
  CEPCOBR                  VARCHAR(30),
  CIDADECOBR               VARCHAR(50),
  UFCOBR                   VARCHAR(2),
  BAIRROENTR               VARCHAR(50),
  CEPENTR                  VARCHAR(30),
  CIDADEENTR               VARCHAR(50),
  UFENTR                   VARCHAR(2),
  RENDA                    NUMERIC(18,3),
  NEGOCIADO                VARCHAR(100),
  RAZAOSOCIAL              VARCHAR(100),
  PAISCOBR                 VARCHAR(50),
  PAISENTR                 VARCHAR(50),
  AREAATUACAO              VARCHAR(100),
  PROFISSAO                VARCHAR(50),
  RG                       VARCHAR(30),
  CGC                      VARCHAR(50),
  CPF                      VARCHAR(30),
  ULTATUAL                 TIMESTAMP,
  ENDERECOCOBR             VARCHAR(255),
  ENDERECOENTR             VARCHAR(255),
  REFERENCIACOBR           VARCHAR(100),
  REFERENCIAENTR           VARCHAR(100),
  REFERENCIA               VARCHAR(100),
  BAIRRO                   VARCHAR(50),
  CGCCPF                   VARCHAR(50),
  INSCESTRG                VARCHAR(30),
  DATANASCFUND             TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  CONSTRAINT PK_CONTATO PRIMARY KEY (CODCONT)
);

/* Contact channels of a contact person. */
CREATE TABLE CONTATOFRM (
  CODCONTFRM               INTEGER NOT NULL,
  CODCONT                  INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP,
  CODTIPOFRM               INTEGER NOT NULL,
  OBS                      VARCHAR(100),
  NOME                     VARCHAR(30),
  ULTATUAL                 TIMESTAMP,
  VALOR                    VARCHAR(50) NOT NULL,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  CONSTRAINT PK_CONTATOFRM PRIMARY KEY (CODCONTFRM)
);

/* Contact kinds; CODACAO: 0 none, 1 dial, 2 e-mail, 3 web page. */
CREATE TABLE TIPOFRM (
  CODTIPOFRM               INTEGER NOT NULL,
  DATAHORA                 TIMESTAMP,
  CODACAO                  INTEGER NOT NULL,
  OBS                      VARCHAR(100),
  NOME                     VARCHAR(30) NOT NULL,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  CONSTRAINT PK_TIPOFRM PRIMARY KEY (CODTIPOFRM)
);

/* Customer classes. */
CREATE TABLE CLASSE (
  CODCLASSE                INTEGER NOT NULL,
  QNT                      INTEGER,
  DATAHORA                 TIMESTAMP,
  NOME                     VARCHAR(30),
  OBS                      VARCHAR(257),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  CONSTRAINT PK_CLASSE PRIMARY KEY (CODCLASSE)
);

/* ---- Fuelings and cash sessions ---------------------------------------- */

/* One finished fueling of one nozzle, as the forecourt monitor records it. */
CREATE TABLE BICOENC (
  COD_BICOENC              INTEGER NOT NULL,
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
  CONSTRAINT PK_BICOENC PRIMARY KEY (COD_BICOENC)
);

/* The same fuelings, waiting to be sold at the island. */
CREATE TABLE BICOENC_TEMP (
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
  CONSTRAINT PK_BICOENC_TEMP PRIMARY KEY (COD_BICOENC_TEMP)
);

/* Cash sessions per point of sale; STATE 1 is open. The amounts are never NULL, so additions always count. */
CREATE TABLE CAIXAOPCL (
  CODCAIXAOPCL             INTEGER NOT NULL,
  CODPDV                   INTEGER,
  STATE                    INTEGER NOT NULL,
  TOT_VENDAS               NUMERIC(18,3) DEFAULT 0 NOT NULL,
  EMDINHEIRO               NUMERIC(18,3) DEFAULT 0 NOT NULL,
  EMCHEQUE                 NUMERIC(18,3) DEFAULT 0 NOT NULL,
  EMCARTAO                 NUMERIC(18,3) DEFAULT 0 NOT NULL,
  EMOUTROS                 NUMERIC(18,3) DEFAULT 0 NOT NULL,
  EMCAIXAFECHAMENTO        NUMERIC(18,3) DEFAULT 0 NOT NULL,
  TOT_DESCONTOS            NUMERIC(18,3) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CAIXAOPCL PRIMARY KEY (CODCAIXAOPCL)
);

/* ---- Orders, coupons and outgoing invoices ----------------------------- */

/* Outgoing invoices (MODELO_NF 1A) and the island's coupons (2D); COD_CLI_DESTINATARIO -1 is a walk-in customer. */
CREATE TABLE PEDIDOS (
  COD_PEDIDOS              INTEGER NOT NULL,
  COD_VEND                 INTEGER NOT NULL,
  COD_CLI_DESTINATARIO     INTEGER,
  CNPJ_DESTINATARIO        VARCHAR(30),
  IE_DESTINATARIO          VARCHAR(30),
  UF_DESTINATARIO          VARCHAR(3),
  EMITENTE_NF              VARCHAR(2),
  NUM_ITENS                INTEGER,
  DESCONTO                 NUMERIC(18,3),
  VALOR_FRETE              NUMERIC(18,3),
  VALOR_SEGURO             NUMERIC(18,3),
  OUTRAS_DESPESAS          NUMERIC(18,3),
  VALOR_IPI                NUMERIC(18,3),
  VALOR_ISENTO_IPI         NUMERIC(18,3),
  VALOR_TOTALPRODUTO       NUMERIC(18,3),
  VALOR_TOTALNF            NUMERIC(18,3),
  ALIQUOTA_ICMS            NUMERIC(18,3),
  BASE_ICMS                NUMERIC(18,3),
  VALOR_ICMS               NUMERIC(18,3),
  BASE_ICMS_SUBST          NUMERIC(18,3),
  VALOR_ICMS_SUBST         NUMERIC(18,3),
  VALOR_ISENTO_ICMS        NUMERIC(18,3),
  COD_FORMA_PGT            INTEGER NOT NULL,
  NUM_PARCELAS             INTEGER,
  FORMA_PGT                VARCHAR(30),
  DESC_PERC                NUMERIC(18,3),
  IMP_TIPO                 VARCHAR(30),
  IMP_OK                   INTEGER NOT NULL,
  DATAHORA_EMISSAO         TIMESTAMP,
  DATAHORA_SAIDAENTRADA    TIMESTAMP,
  DATAHORA_SAIDA           TIMESTAMP,
  FIM_PED                  INTEGER NOT NULL,
  COTACAO                  NUMERIC(18,3),
  COTACAO_ENABLED          INTEGER,
  COD_CAIXA_OP_CL          INTEGER NOT NULL,
  CNPJ_SUBST_TRIB          VARCHAR(30),
  IE_SUBST_TRIB            VARCHAR(30),
  FAT_01                   VARCHAR(30),
  VENCIMENTO_01            TIMESTAMP,
  VALOR_01                 NUMERIC(18,3),
  FAT_02                   VARCHAR(30),
  VENCIMENTO_02            TIMESTAMP,
  VALOR_02                 NUMERIC(18,3),
  FAT_03                   VARCHAR(30),
  VENCIMENTO_03            TIMESTAMP,
  VALOR_03                 NUMERIC(18,3),
  COD_CLI_TRANSP           INTEGER,
  TRANSP_NOME              VARCHAR(60),
  TRANSP_FRETE_CONTA       VARCHAR(30),
  TRANSP_PLACA_VEICULO     VARCHAR(30),
  TRANSP_UF_VEICULO        VARCHAR(2),
  TRANSP_CNPJ_CPF          VARCHAR(30),
  TRANSP_ENDER             VARCHAR(255),
  TRANSP_MUNICIPIO         VARCHAR(30),
  TRANSP_UF                VARCHAR(2),
  TRANSP_IE                VARCHAR(30),
  TRANSP_QNT               INTEGER,
  TRANSP_ESPECIE           VARCHAR(30),
  TRANSP_MARCA             VARCHAR(30),
  TRANSP_NRO               INTEGER,
  ENABLED                  INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  DATAHORA                 TIMESTAMP,
  NUM_VIA                  INTEGER,
  NUM_FORM                 VARCHAR(30),
  SERIE_FORM               VARCHAR(10),
  NUM_NF                   VARCHAR(30),
  SERIE_NF                 VARCHAR(10),
  DADOS_ADICIONAIS         VARCHAR(255),
  OBS                      BLOB SUB_TYPE TEXT,
  MODELO_NF                VARCHAR(2),
  ICMS_RETIDO              NUMERIC(18,3),
  NATUREZA_OP              VARCHAR(255),
  NOME_DESTINATARIO        VARCHAR(50),
  ENDERECO_DESTINATARIO    VARCHAR(255),
  BAIRRO_DESTINATARIO      VARCHAR(50),
  CIDADE_DESTINATARIO      VARCHAR(50),
  FONE_DESTINATARIO        VARCHAR(30),
  CEP_DESTINATARIO         VARCHAR(30),
  BRANCOS                  VARCHAR(20),
  CODPDV                   INTEGER,
  SUB_SERIE_NF             VARCHAR(10),
  ESPECIE                  VARCHAR(15),
  OUTRAS_ICMS              NUMERIC(18,3),
  ICMS_ANTECIPADO          NUMERIC(18,3),
  BASE_IPI                 NUMERIC(18,3),
  OUTRAS_IPI               NUMERIC(18,3),
  COD_FISCAL_ICMS          INTEGER,
  COD_FISCAL_IPI           INTEGER,
  ALIQUOTA_IPI             NUMERIC(18,3),
  CFOP                     INTEGER,
  TRANSP_PESO_L            NUMERIC(18,3),
  TRANSP_PESO_B            NUMERIC(18,3),
  COD_CONTABIL             INTEGER,
  VENCIMENTO               TIMESTAMP,
  SITUACAO_NF              VARCHAR(2),
  CONSTRAINT PK_PEDIDOS PRIMARY KEY (COD_PEDIDOS)
);

/* Items of an order, coupon or invoice. */
CREATE TABLE PEDIDOS_ITENS (
  COD_PEDIDOS_ITENS        INTEGER NOT NULL,
  COD_PEDIDOS              INTEGER NOT NULL,
  COD_PRODUTOS             INTEGER,
  REF_PRODUTOS             VARCHAR(30),
  NUM_ITEM                 INTEGER,
  PRODUTO                  VARCHAR(50),
  COD_GRUPOP               INTEGER,
  COD_SUBGRUPOP            INTEGER,
  COD_ECF                  INTEGER,
  OBS                      VARCHAR(257),
  PRC_VENDA                NUMERIC(18,3),
  SUBTOTAL                 NUMERIC(18,3),
  VALOR_DESCONTO           NUMERIC(18,3),
  PRM_ENABLED              INTEGER,
  PRM_QUANT                NUMERIC(18,3),
  PRM_PRC                  NUMERIC(18,3),
  QUANTIDADE               NUMERIC(18,3),
  NUM_SERIE                VARCHAR(30),
  DATA_COMPRA_NSERIE       TIMESTAMP,
  PRC_CUSTO_NSERIE         NUMERIC(18,4),
  FIM_GARANTIA_FABRICANTE  TIMESTAMP,
  FIM_GARANTIA_APOS_VENDA  TIMESTAMP,
  COD_NF_ENTRADA           INTEGER,
  BASE_ICMS                NUMERIC(18,3),
  BASE_ICMS_SUBST          NUMERIC(18,3),
  VALOR_ICMS               NUMERIC(18,3),
  VALOR_IPI                NUMERIC(18,3),
  CL_FIS                   VARCHAR(15),
  S_TRIB                   VARCHAR(15),
  ENABLED                  INTEGER,
  DATAHORA                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUAL                 TIMESTAMP,
  APR_UND                  VARCHAR(6),
  PERC_DESCONTO            NUMERIC(18,3),
  ALIQUOTA_ICMS            NUMERIC(18,3),
  ALIQUOTA_IPI             NUMERIC(18,3),
  REDUCAO_BASE_ICMS        NUMERIC(18,3),
  CODIGO_NCM               VARCHAR(15),
  CONSTRAINT PK_PEDIDOS_ITENS PRIMARY KEY (COD_PEDIDOS_ITENS)
);

/* Serial-numbered units in stock. */
CREATE TABLE PRODUTOS_NSERIE (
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
  CONSTRAINT PK_PRODUTOS_NSERIE PRIMARY KEY (COD_PRODUTOS_NSERIE)
);

/* ---- Incoming invoices ------------------------------------------------- */

/* Incoming invoices, with a copy of the supplier's data. */
CREATE TABLE NF_ENTRADA (
  COD_NF_ENTRADA           INTEGER NOT NULL,
  NUM_FORM                 VARCHAR(30),
  SERIE_FORM               VARCHAR(10),
  NUM_VIA                  INTEGER,
  NUM_NF                   VARCHAR(30),
  SERIE_NF                 VARCHAR(10),
  SUBSERIE_NF              VARCHAR(10),
  MODELO_NF                VARCHAR(2),
  EMITENTE_NF              VARCHAR(2),
  NUM_ITENS                INTEGER,
  COD_CLI_FORNECEDOR       INTEGER,
  COD_CLI_DESTINATARIO     INTEGER,
  COD_CLI_TRANSP           INTEGER,
  DATAHORA_EMISSAO         TIMESTAMP,
  DATAHORA_SAIDAENTRADA    TIMESTAMP,
  DATAHORA_SAIDA           TIMESTAMP,
  DATAHORA_RECEBIMENTO     TIMESTAMP,
  NATUREZA_OP              VARCHAR(255),
  DESCONTO                 NUMERIC(18,3),
  VALOR_TOTALPRODUTO       NUMERIC(18,3),
  VALOR_TOTALNF            NUMERIC(18,3),
  ALIQUOTA_ICMS            NUMERIC(18,3),
  BASE_ICMS                NUMERIC(18,3),
  VALOR_FRETE              NUMERIC(18,3),
  VALOR_ICMS               NUMERIC(18,3),
  VALOR_SEGURO             NUMERIC(18,3),
  BASE_ICMS_SUBST          NUMERIC(18,3),
  OUTRAS_DESPESAS          NUMERIC(18,3),
  VALOR_ICMS_SUBST         NUMERIC(18,3),
  VALOR_IPI                NUMERIC(18,3),
  VALOR_ISENTO_IPI         NUMERIC(18,3),
  VALOR_ISENTO_ICMS        NUMERIC(18,3),
  ICMS_RETIDO              NUMERIC(18,3),
  FAT_01                   VARCHAR(30),
  VENCIMENTO_01            TIMESTAMP,
  VALOR_01                 NUMERIC(18,3),
  FAT_02                   VARCHAR(30),
  VENCIMENTO_02            TIMESTAMP,
  VALOR_02                 NUMERIC(18,3),
  FAT_03                   VARCHAR(30),
  VENCIMENTO_03            TIMESTAMP,
  VALOR_03                 NUMERIC(18,3),
  TRANSP_NOME              VARCHAR(60),
  TRANSP_FRETE_CONTA       VARCHAR(30),
  TRANSP_PLACA_VEICULO     VARCHAR(30),
  TRANSP_UF_VEICULO        VARCHAR(2),
  TRANSP_CNPJ_CPF          VARCHAR(30),
  TRANSP_ENDER             VARCHAR(255),
  TRANSP_MUNICIPIO         VARCHAR(30),
  TRANSP_UF                VARCHAR(2),
  TRANSP_IE                VARCHAR(30),
  TRANSP_QNT               INTEGER,
  TRANSP_ESPECIE           VARCHAR(30),
  TRANSP_MARCA             VARCHAR(30),
  TRANSP_NRO               INTEGER,
  DADOS_ADICIONAIS         VARCHAR(255),
  OBS                      BLOB SUB_TYPE TEXT,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  NOME_FORNECEDOR          VARCHAR(50),
  ENDERECO_FORNECEDOR      VARCHAR(255),
  BAIRRO_FORNECEDOR        VARCHAR(50),
  CIDADE_FORNECEDOR        VARCHAR(50),
  FONE_FORNECEDOR          VARCHAR(30),
  CEP_FORNECEDOR           VARCHAR(30),
  CNPJ_FORNECEDOR          VARCHAR(30),
  IE_FORNECEDOR            VARCHAR(30),
  UF_FORNECEDOR            VARCHAR(2),
  BRANCOS                  VARCHAR(20),
  FISCAL                   SMALLINT NOT NULL,
  SITUACAO_NF              VARCHAR(2),
  CFOP                     INTEGER,
  TRANSP_PESO_L            NUMERIC(18,3),
  TRANSP_PESO_B            NUMERIC(18,3),
  ALIQUOTA_IPI             NUMERIC(18,3),
  ICMS_ANTECIPADO          NUMERIC(18,3),
  ALIQUOTA_ICMS_DIF        NUMERIC(18,3),
  VALOR_ICMS_DIF           NUMERIC(18,3),
  BASE_IPI                 NUMERIC(18,3),
  OUTRAS_IPI               NUMERIC(18,3),
  OUTRAS_ICMS              NUMERIC(18,3),
  ESPECIE                  VARCHAR(15),
  COD_FISCAL_ICMS          INTEGER,
  COD_FISCAL_IPI           INTEGER,
  ICMS_SUBST_INT           SMALLINT NOT NULL,
  COD_CONTABIL             INTEGER,
  CONSTRAINT PK_NF_ENTRADA PRIMARY KEY (COD_NF_ENTRADA)
);

/* Items of an incoming invoice. */
CREATE TABLE NF_ENTRADA_ITENS (
  COD_NF_ENTRADA_ITENS     INTEGER NOT NULL,
  COD_NF_ENTRADA           INTEGER NOT NULL,
  COD_PRODUTOS             INTEGER,
  REF_PRODUTOS             VARCHAR(30),
  NUM_ITEM                 INTEGER,
  CL_FIS                   VARCHAR(15),
  S_TRIB                   VARCHAR(15),
  PRODUTO                  VARCHAR(50),
  COD_GRUPOP               INTEGER,
  COD_SUBGRUPOP            INTEGER,
  APR_UND                  VARCHAR(6),
  DATAHORA                 TIMESTAMP,
  QUANTIDADE               NUMERIC(18,3) NOT NULL,
  PRC_CUSTO                NUMERIC(18,4),
  VALOR_DESCONTO           NUMERIC(18,3),
  PERC_DESCONTO            NUMERIC(18,3),
  VALOR_IPI                NUMERIC(18,3) NOT NULL,
  SUBTOTAL                 NUMERIC(18,3) NOT NULL,
  BASE_ICMS                NUMERIC(18,3),
  BASE_ICMS_SUBST          NUMERIC(18,3),
  ALIQUOTA_ICMS            NUMERIC(18,3),
  ALIQUOTA_IPI             NUMERIC(18,3),
  REDUCAO_BASE_ICMS        NUMERIC(18,3),
  VALOR_ICMS               NUMERIC(18,3),
  ENABLE_NUMSERIE          INTEGER,
  OBS                      VARCHAR(257),
  ENABLED                  INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  CONSTRAINT PK_NF_ENTRADA_ITENS PRIMARY KEY (COD_NF_ENTRADA_ITENS)
);

/* Serial numbers of the items of an incoming invoice. */
CREATE TABLE NF_ENTRADA_NSERIE (
  COD_NF_ENTRADA_NSERIE    INTEGER NOT NULL,
  COD_NF_ENTRADA_ITENS     INTEGER,
  COD_NF_ENTRADA           INTEGER,
  COD_PRODUTOS             INTEGER,
  NUM_SERIE                VARCHAR(30),
  GARANTIA_POSVENDA        INTEGER,
  GARANTIA_FABRICANTE      INTEGER,
  FIM_GARANTIA_POSVENDA    TIMESTAMP,
  FIM_GARANTIA_FABRICANTE  TIMESTAMP,
  DATAHORA                 TIMESTAMP,
  ENABLED                  INTEGER,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  ULTATUALCODSETORUSER     INTEGER,
  CONSTRAINT PK_NF_ENTRADA_NSERIE PRIMARY KEY (COD_NF_ENTRADA_NSERIE)
);

/* ---- SINTEGRA records and inventories ---------------------------------- */

/* The informant of the SINTEGRA file (one row). */
CREATE TABLE SINTEGRA_INFO (
  COD_SINTEGRA_INFO        INTEGER NOT NULL,
  CGC                      VARCHAR(50),
  INSC_EST                 VARCHAR(30),
  NOME_CONTRIBUINTE        VARCHAR(50),
  MUNICIPIO                VARCHAR(50),
  UF                       VARCHAR(2),
  FAX                      VARCHAR(30),
  COD_CONVENIO             INTEGER,
  COD_OPERACAO             INTEGER,
  COD_FINALIDADE           INTEGER,
  LOGRADOURO               VARCHAR(50),
  NRO                      INTEGER,
  COMPLEMENTO              VARCHAR(50),
  BAIRRO                   VARCHAR(50),
  CEP                      VARCHAR(30),
  NOME_CONTATO             VARCHAR(30),
  TELEFONE                 VARCHAR(30),
  DATAHORA                 TIMESTAMP,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  CONTRIBUINTE_IPI         SMALLINT NOT NULL,
  SUBSTITUTO_TRIBUTARIO    SMALLINT NOT NULL,
  ENABLED_SINTEGRA         SMALLINT NOT NULL,
  CONSTRAINT PK_SINTEGRA_INFO PRIMARY KEY (COD_SINTEGRA_INFO)
);

/* Daily Z reductions of the fiscal printers. */
CREATE TABLE SINTEGRA_R60 (
  COD_SINTEGRA_R60         INTEGER NOT NULL,
  NRO_SERIE_EQP            VARCHAR(20),
  NRO_ORDEM_EQP            VARCHAR(3),
  MODELO_DOC               VARCHAR(2),
  BRANCOS_60M              VARCHAR(37),
  R60M                     VARCHAR(256),
  DATA_EMISSAO             TIMESTAMP,
  CANCELAMENTO             NUMERIC(18,2),
  DESCONTO                 NUMERIC(18,2),
  SUBSTITUICAO_TRIBUTARIA  NUMERIC(18,2),
  ISENTO                   NUMERIC(18,2),
  NAO_INCIDENCIA           NUMERIC(18,2),
  ISSQN                    NUMERIC(18,2),
  ALIQUOTA01               NUMERIC(4,2),
  VALOR_TPARCIAL01         NUMERIC(18,2),
  BRANCOS_60A01            VARCHAR(79),
  R60A01                   VARCHAR(256),
  ALIQUOTA02               NUMERIC(4,2),
  VALOR_TPARCIAL02         NUMERIC(18,2),
  BRANCOS_60A02            VARCHAR(79),
  R60A02                   VARCHAR(256),
  ALIQUOTA03               NUMERIC(4,2),
  VALOR_TPARCIAL03         NUMERIC(18,2),
  BRANCOS_60A03            VARCHAR(79),
  R60A03                   VARCHAR(256),
  ALIQUOTA04               NUMERIC(4,2),
  VALOR_TPARCIAL04         NUMERIC(18,2),
  BRANCOS_60A04            VARCHAR(79),
  R60A04                   VARCHAR(256),
  ALIQUOTA05               NUMERIC(4,2),
  VALOR_TPARCIAL05         NUMERIC(18,2),
  BRANCOS_60A05            VARCHAR(79),
  R60A05                   VARCHAR(256),
  DATAHORA                 TIMESTAMP,
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  NRO_CONTADOR_INICIO      INTEGER,
  NRO_CONTADOR_FIM         INTEGER,
  NRO_CONTADOR_Z           INTEGER,
  CONTADOR_REINICIO        INTEGER,
  VALOR_TOTAL_GERAL        NUMERIC(18,2),
  VALOR_VENDA_BRUTA        NUMERIC(18,2),
  CONSTRAINT PK_SINTEGRA_R60 PRIMARY KEY (COD_SINTEGRA_R60)
);

/* GNRE payment guides. */
CREATE TABLE SINTEGRA_GNRE (
  COD_SINTEGRA_GNRE        INTEGER NOT NULL,
  UF_SUBST                 VARCHAR(2),
  UF_FAVORECIDA            VARCHAR(2),
  BANCO_GNRE               VARCHAR(5),
  AGENCIA_GNRE             VARCHAR(5),
  NRO_GNRE                 VARCHAR(25),
  VALOR_GNRE               NUMERIC(18,3),
  DATA_VENCIMENTO          TIMESTAMP,
  MES_ANO_REFERENCIA       VARCHAR(10),
  NRO_CONVENIO             VARCHAR(30),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETOR         INTEGER,
  BRANCOS                  VARCHAR(79),
  ULTATUALCODSETORUSER     INTEGER,
  DATAHORA_GNRE            TIMESTAMP,
  ENABLED                  INTEGER,
  DATAHORA                 TIMESTAMP,
  IE_SUBST                 VARCHAR(30),
  CNPJ_SUBST               VARCHAR(30),
  CONSTRAINT PK_SINTEGRA_GNRE PRIMARY KEY (COD_SINTEGRA_GNRE)
);

/* Inventory headers. */
CREATE TABLE INVENTARIO (
  COD_INVENTARIO           INTEGER NOT NULL,
  COD_RESPONSAVEL          INTEGER,
  DATAHORA                 TIMESTAMP,
  OBS                      VARCHAR(100),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  CONSTRAINT PK_INVENTARIO PRIMARY KEY (COD_INVENTARIO)
);

/* Inventory items; COD_PRODUTOS holds the product's reference text. */
CREATE TABLE INVENTARIO_ITENS (
  COD_INVENTARIO_ITENS     INTEGER NOT NULL,
  COD_INVENTARIO           INTEGER NOT NULL,
  COD_PRODUTOS             VARCHAR(30) NOT NULL,
  PRODUTO                  VARCHAR(50),
  COD_POSSE                INTEGER,
  QUANTIDADE               NUMERIC(18,3),
  VALOR_PRODUTO            NUMERIC(18,3),
  CNPJ_POSSUIDOR           VARCHAR(30),
  IE_EST_POSSUIDOR         VARCHAR(30),
  UF_POSSUIDOR             VARCHAR(2),
  ULTATUAL                 TIMESTAMP,
  ULTATUALCODSETORUSER     INTEGER,
  ULTATUALCODSETOR         INTEGER,
  ENABLED                  INTEGER,
  DATAHORA                 TIMESTAMP,
  VALOR_UNITARIO           NUMERIC(18,3),
  CONSTRAINT PK_INVENTARIO_ITENS PRIMARY KEY (COD_INVENTARIO_ITENS)
);

/* ---- Reference tables, read by the programs and filled with the database  */

/* Salespeople. */
CREATE TABLE VENDEDOR (
  CODVEND                  INTEGER NOT NULL,
  NOME                     VARCHAR(30),
  CONSTRAINT PK_VENDEDOR PRIMARY KEY (CODVEND)
);

/* Events of a company. */
CREATE TABLE CLI_EVENTOS (
  COD_CLI_EVENTOS          INTEGER NOT NULL,
  CODCLI                   INTEGER,
  DATAHORA                 TIMESTAMP,
  OBS                      VARCHAR(257),
  CONSTRAINT PK_CLI_EVENTOS PRIMARY KEY (COD_CLI_EVENTOS)
);

/* Points of sale; EM_USO 0 when free. */
CREATE TABLE PDV (
  COD_PDV                  INTEGER NOT NULL,
  NOME                     VARCHAR(30),
  EM_USO                   INTEGER DEFAULT 0,
  CONSTRAINT PK_PDV PRIMARY KEY (COD_PDV)
);

/* Users and sectors. */
CREATE TABLE SETORUSER (
  COD_SETORUSER            INTEGER NOT NULL,
  NOME                     VARCHAR(50),
  CONSTRAINT PK_SETORUSER PRIMARY KEY (COD_SETORUSER)
);

/* Tax classification codes. */
CREATE TABLE NCM (
  COD_NCM                  INTEGER NOT NULL,
  CODIGO_NCM               VARCHAR(15),
  DESC_NCM                 VARCHAR(255),
  CONSTRAINT PK_NCM PRIMARY KEY (COD_NCM)
);

/* Tax situation codes. */
CREATE TABLE SITUACAO_TRIBUTARIA (
  COD_SITUACAO_TRIBUTARIA  INTEGER NOT NULL,
  COD_ST                   VARCHAR(15),
  DESCRICAO                VARCHAR(255),
  CONSTRAINT PK_SITUACAO_TRIBUTARIA PRIMARY KEY (COD_SITUACAO_TRIBUTARIA)
);

/* Fiscal operation codes. */
CREATE TABLE CFOP_CODIGO (
  COD_CFOP_CODIGO          INTEGER NOT NULL,
  DESC_OPERACAO            VARCHAR(255),
  COD_CFOP_OPERACAO        INTEGER,
  CONSTRAINT PK_CFOP_CODIGO PRIMARY KEY (COD_CFOP_CODIGO)
);

/* SINTEGRA code tables. */
CREATE TABLE SINTEGRA_TABELAS (
  COD_SINTEGRA_TABELAS     INTEGER NOT NULL,
  TIPO                     VARCHAR(30),
  VALOR                    VARCHAR(30),
  DESCRICAO                VARCHAR(255),
  CONSTRAINT PK_SINTEGRA_TABELAS PRIMARY KEY (COD_SINTEGRA_TABELAS)
);
/* ---- Keys, lookups and cascades ---------------------------------------- */

/* Numbers the forecourt knows a pump, tank or nozzle by, and product
   references, are unique whichever station stores them (db/unique_keys.cpp
   adds the same keys to older databases). */
ALTER TABLE PRODUTOS ADD CONSTRAINT UQ_PRODUTOS_REFERENCIA UNIQUE (REFERENCIA);
ALTER TABLE BOMBA ADD CONSTRAINT UQ_BOMBA_ID_BOMBA UNIQUE (ID_BOMBA);
ALTER TABLE TANQUE ADD CONSTRAINT UQ_TANQUE_ID_TANQUE UNIQUE (ID_TANQUE);
ALTER TABLE BICO ADD CONSTRAINT UQ_BICO_BOMBA_ID_BICO UNIQUE (COD_BOMBA, ID_BICO);

/* The database deletes what depends on a deleted row; the windows delete
   the master row only. */
ALTER TABLE BICO ADD CONSTRAINT FK_BICO_BOMBA
  FOREIGN KEY (COD_BOMBA) REFERENCES BOMBA (COD_BOMBA) ON DELETE CASCADE;
ALTER TABLE BICO ADD CONSTRAINT FK_BICO_PRODUTOS
  FOREIGN KEY (COD_PRODUTOS) REFERENCES PRODUTOS (COD_PRODUTOS) ON DELETE CASCADE;
ALTER TABLE SUBGRUPOP ADD CONSTRAINT FK_SUBGRUPOP_GRUPOP
  FOREIGN KEY (CODGRUPOP) REFERENCES GRUPOP (CODGRUPOP) ON DELETE CASCADE;
ALTER TABLE CONTATO ADD CONSTRAINT FK_CONTATO_CADASTRO
  FOREIGN KEY (CODCLI) REFERENCES CADASTRO (CODCLI) ON DELETE CASCADE;
ALTER TABLE CADASTROFRM ADD CONSTRAINT FK_CADASTROFRM_TIPOFRM
  FOREIGN KEY (CODTIPOFRM) REFERENCES TIPOFRM (CODTIPOFRM) ON DELETE CASCADE;
ALTER TABLE CONTATOFRM ADD CONSTRAINT FK_CONTATOFRM_TIPOFRM
  FOREIGN KEY (CODTIPOFRM) REFERENCES TIPOFRM (CODTIPOFRM) ON DELETE CASCADE;
ALTER TABLE PEDIDOS_ITENS ADD CONSTRAINT FK_PEDIDOS_ITENS_PEDIDOS
  FOREIGN KEY (COD_PEDIDOS) REFERENCES PEDIDOS (COD_PEDIDOS) ON DELETE CASCADE;
ALTER TABLE NF_ENTRADA_ITENS ADD CONSTRAINT FK_NF_ENTRADA_ITENS_NF_ENTRADA
  FOREIGN KEY (COD_NF_ENTRADA) REFERENCES NF_ENTRADA (COD_NF_ENTRADA) ON DELETE CASCADE;
ALTER TABLE NF_ENTRADA_NSERIE ADD CONSTRAINT FK_NF_ENTRADA_NSERIE_NF_ENTRADA
  FOREIGN KEY (COD_NF_ENTRADA) REFERENCES NF_ENTRADA (COD_NF_ENTRADA) ON DELETE CASCADE;
ALTER TABLE INVENTARIO_ITENS ADD CONSTRAINT FK_INVENTARIO_ITENS_INVENTARIO
  FOREIGN KEY (COD_INVENTARIO) REFERENCES INVENTARIO (COD_INVENTARIO) ON DELETE CASCADE;

/* Lookups the programs make often, and those of the delete triggers. */
CREATE INDEX IX_BICO_TANQUE ON BICO (COD_TANQUE);
CREATE INDEX IX_CADASTROFRM_CODCLI ON CADASTROFRM (CODCLI);
CREATE INDEX IX_CONTATOFRM_CODCONT ON CONTATOFRM (CODCONT);
CREATE INDEX IX_BICOENC_DATAHORA ON BICOENC (DATAHORA);
CREATE INDEX IX_BICOENC_BICO ON BICOENC (ID_BOMBA, ID_BICO);
CREATE INDEX IX_CAIXAOPCL_CODPDV ON CAIXAOPCL (CODPDV);
CREATE INDEX IX_PEDIDOS_DATAHORA ON PEDIDOS (DATAHORA);
CREATE INDEX IX_PRODUTOS_NSERIE_NUM_SERIE ON PRODUTOS_NSERIE (NUM_SERIE);
CREATE INDEX IX_PRODUTOS_NSERIE_NF_ENTRADA ON PRODUTOS_NSERIE (COD_NF_ENTRADA);
CREATE INDEX IX_NF_ENTRADA_NSERIE_ITENS ON NF_ENTRADA_NSERIE (COD_NF_ENTRADA_ITENS);

/* ---- Placeholder rows (before the key triggers, so they keep key 0) ------ */

INSERT INTO CADASTRO (CODCLI) VALUES (0);
INSERT INTO PRODUTOS (COD_PRODUTOS, REFERENCIA, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND)
  VALUES (0, '', 0, 0, 0, 0, '');
INSERT INTO PEDIDOS (COD_PEDIDOS, COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL)
  VALUES (0, 0, 0, 0, 0, 0);
INSERT INTO NF_ENTRADA (COD_NF_ENTRADA, FISCAL, ICMS_SUBST_INT) VALUES (0, 0, 0);
COMMIT;

/* ---- Generators: "G" + key column ---------------------------------------- */

CREATE GENERATOR GCOD_BOMBA;
CREATE GENERATOR GCOD_BICO;
CREATE GENERATOR GCOD_FRENTISTA;
CREATE GENERATOR GCOD_TANQUE;
CREATE GENERATOR GCOD_PRODUTOS;
CREATE GENERATOR GCODGRUPOP;
CREATE GENERATOR GCODSUBGRUPOP;
CREATE GENERATOR GCODECF;
CREATE GENERATOR GCODCLI;
CREATE GENERATOR GCODCLIFRM;
CREATE GENERATOR GCODCONT;
CREATE GENERATOR GCODCONTFRM;
CREATE GENERATOR GCODTIPOFRM;
CREATE GENERATOR GCODCLASSE;
CREATE GENERATOR GCOD_BICOENC;
CREATE GENERATOR GCOD_BICOENC_TEMP;
CREATE GENERATOR GCODCAIXAOPCL;
CREATE GENERATOR GCOD_PEDIDOS;
CREATE GENERATOR GCOD_PEDIDOS_ITENS;
CREATE GENERATOR GCOD_PRODUTOS_NSERIE;
CREATE GENERATOR GCOD_NF_ENTRADA;
CREATE GENERATOR GCOD_NF_ENTRADA_ITENS;
CREATE GENERATOR GCOD_NF_ENTRADA_NSERIE;
CREATE GENERATOR GCOD_SINTEGRA_INFO;
CREATE GENERATOR GCOD_SINTEGRA_R60;
CREATE GENERATOR GCOD_SINTEGRA_GNRE;
CREATE GENERATOR GCOD_INVENTARIO;
CREATE GENERATOR GCOD_INVENTARIO_ITENS;
CREATE GENERATOR GCODVEND;
CREATE GENERATOR GCOD_CLI_EVENTOS;
CREATE GENERATOR GCOD_PDV;
CREATE GENERATOR GCOD_SETORUSER;
CREATE GENERATOR GCOD_NCM;
CREATE GENERATOR GCOD_SITUACAO_TRIBUTARIA;
CREATE GENERATOR GCOD_CFOP_CODIGO;
CREATE GENERATOR GCOD_SINTEGRA_TABELAS;

/* ---- Key triggers: the generator gives the key of a NULL or 0 key -------- */

SET TERM ^ ;

CREATE TRIGGER BI_BOMBA FOR BOMBA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_BOMBA IS NULL OR NEW.COD_BOMBA = 0) THEN NEW.COD_BOMBA = GEN_ID(GCOD_BOMBA, 1);
END^

CREATE TRIGGER BI_BICO FOR BICO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_BICO IS NULL OR NEW.COD_BICO = 0) THEN NEW.COD_BICO = GEN_ID(GCOD_BICO, 1);
END^

CREATE TRIGGER BI_FRENTISTA FOR FRENTISTA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_FRENTISTA IS NULL OR NEW.COD_FRENTISTA = 0) THEN NEW.COD_FRENTISTA = GEN_ID(GCOD_FRENTISTA, 1);
END^

CREATE TRIGGER BI_TANQUE FOR TANQUE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_TANQUE IS NULL OR NEW.COD_TANQUE = 0) THEN NEW.COD_TANQUE = GEN_ID(GCOD_TANQUE, 1);
END^

CREATE TRIGGER BI_PRODUTOS FOR PRODUTOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PRODUTOS IS NULL OR NEW.COD_PRODUTOS = 0) THEN NEW.COD_PRODUTOS = GEN_ID(GCOD_PRODUTOS, 1);
END^

CREATE TRIGGER BI_GRUPOP FOR GRUPOP ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODGRUPOP IS NULL OR NEW.CODGRUPOP = 0) THEN NEW.CODGRUPOP = GEN_ID(GCODGRUPOP, 1);
END^

CREATE TRIGGER BI_SUBGRUPOP FOR SUBGRUPOP ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODSUBGRUPOP IS NULL OR NEW.CODSUBGRUPOP = 0) THEN NEW.CODSUBGRUPOP = GEN_ID(GCODSUBGRUPOP, 1);
END^

CREATE TRIGGER BI_TRIBECF FOR TRIBECF ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODECF IS NULL OR NEW.CODECF = 0) THEN NEW.CODECF = GEN_ID(GCODECF, 1);
END^

CREATE TRIGGER BI_CADASTRO FOR CADASTRO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCLI IS NULL OR NEW.CODCLI = 0) THEN NEW.CODCLI = GEN_ID(GCODCLI, 1);
END^

CREATE TRIGGER BI_CADASTROFRM FOR CADASTROFRM ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCLIFRM IS NULL OR NEW.CODCLIFRM = 0) THEN NEW.CODCLIFRM = GEN_ID(GCODCLIFRM, 1);
END^

CREATE TRIGGER BI_CONTATO FOR CONTATO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCONT IS NULL OR NEW.CODCONT = 0) THEN NEW.CODCONT = GEN_ID(GCODCONT, 1);
END^

CREATE TRIGGER BI_CONTATOFRM FOR CONTATOFRM ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCONTFRM IS NULL OR NEW.CODCONTFRM = 0) THEN NEW.CODCONTFRM = GEN_ID(GCODCONTFRM, 1);
END^

CREATE TRIGGER BI_TIPOFRM FOR TIPOFRM ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODTIPOFRM IS NULL OR NEW.CODTIPOFRM = 0) THEN NEW.CODTIPOFRM = GEN_ID(GCODTIPOFRM, 1);
END^

CREATE TRIGGER BI_CLASSE FOR CLASSE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCLASSE IS NULL OR NEW.CODCLASSE = 0) THEN NEW.CODCLASSE = GEN_ID(GCODCLASSE, 1);
END^

CREATE TRIGGER BI_BICOENC FOR BICOENC ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_BICOENC IS NULL OR NEW.COD_BICOENC = 0) THEN NEW.COD_BICOENC = GEN_ID(GCOD_BICOENC, 1);
END^

CREATE TRIGGER BI_BICOENC_TEMP FOR BICOENC_TEMP ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_BICOENC_TEMP IS NULL OR NEW.COD_BICOENC_TEMP = 0) THEN NEW.COD_BICOENC_TEMP = GEN_ID(GCOD_BICOENC_TEMP, 1);
END^

CREATE TRIGGER BI_CAIXAOPCL FOR CAIXAOPCL ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODCAIXAOPCL IS NULL OR NEW.CODCAIXAOPCL = 0) THEN NEW.CODCAIXAOPCL = GEN_ID(GCODCAIXAOPCL, 1);
END^

CREATE TRIGGER BI_PEDIDOS FOR PEDIDOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PEDIDOS IS NULL OR NEW.COD_PEDIDOS = 0) THEN NEW.COD_PEDIDOS = GEN_ID(GCOD_PEDIDOS, 1);
END^

CREATE TRIGGER BI_PEDIDOS_ITENS FOR PEDIDOS_ITENS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PEDIDOS_ITENS IS NULL OR NEW.COD_PEDIDOS_ITENS = 0) THEN NEW.COD_PEDIDOS_ITENS = GEN_ID(GCOD_PEDIDOS_ITENS, 1);
END^

CREATE TRIGGER BI_PRODUTOS_NSERIE FOR PRODUTOS_NSERIE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PRODUTOS_NSERIE IS NULL OR NEW.COD_PRODUTOS_NSERIE = 0) THEN NEW.COD_PRODUTOS_NSERIE = GEN_ID(GCOD_PRODUTOS_NSERIE, 1);
END^

CREATE TRIGGER BI_NF_ENTRADA FOR NF_ENTRADA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_NF_ENTRADA IS NULL OR NEW.COD_NF_ENTRADA = 0) THEN NEW.COD_NF_ENTRADA = GEN_ID(GCOD_NF_ENTRADA, 1);
END^

CREATE TRIGGER BI_NF_ENTRADA_ITENS FOR NF_ENTRADA_ITENS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_NF_ENTRADA_ITENS IS NULL OR NEW.COD_NF_ENTRADA_ITENS = 0) THEN NEW.COD_NF_ENTRADA_ITENS = GEN_ID(GCOD_NF_ENTRADA_ITENS, 1);
END^

CREATE TRIGGER BI_NF_ENTRADA_NSERIE FOR NF_ENTRADA_NSERIE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_NF_ENTRADA_NSERIE IS NULL OR NEW.COD_NF_ENTRADA_NSERIE = 0) THEN NEW.COD_NF_ENTRADA_NSERIE = GEN_ID(GCOD_NF_ENTRADA_NSERIE, 1);
END^

CREATE TRIGGER BI_SINTEGRA_INFO FOR SINTEGRA_INFO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SINTEGRA_INFO IS NULL OR NEW.COD_SINTEGRA_INFO = 0) THEN NEW.COD_SINTEGRA_INFO = GEN_ID(GCOD_SINTEGRA_INFO, 1);
END^

CREATE TRIGGER BI_SINTEGRA_R60 FOR SINTEGRA_R60 ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SINTEGRA_R60 IS NULL OR NEW.COD_SINTEGRA_R60 = 0) THEN NEW.COD_SINTEGRA_R60 = GEN_ID(GCOD_SINTEGRA_R60, 1);
END^

CREATE TRIGGER BI_SINTEGRA_GNRE FOR SINTEGRA_GNRE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SINTEGRA_GNRE IS NULL OR NEW.COD_SINTEGRA_GNRE = 0) THEN NEW.COD_SINTEGRA_GNRE = GEN_ID(GCOD_SINTEGRA_GNRE, 1);
END^

CREATE TRIGGER BI_INVENTARIO FOR INVENTARIO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_INVENTARIO IS NULL OR NEW.COD_INVENTARIO = 0) THEN NEW.COD_INVENTARIO = GEN_ID(GCOD_INVENTARIO, 1);
END^

CREATE TRIGGER BI_INVENTARIO_ITENS FOR INVENTARIO_ITENS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_INVENTARIO_ITENS IS NULL OR NEW.COD_INVENTARIO_ITENS = 0) THEN NEW.COD_INVENTARIO_ITENS = GEN_ID(GCOD_INVENTARIO_ITENS, 1);
END^

CREATE TRIGGER BI_VENDEDOR FOR VENDEDOR ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODVEND IS NULL OR NEW.CODVEND = 0) THEN NEW.CODVEND = GEN_ID(GCODVEND, 1);
END^

CREATE TRIGGER BI_CLI_EVENTOS FOR CLI_EVENTOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_CLI_EVENTOS IS NULL OR NEW.COD_CLI_EVENTOS = 0) THEN NEW.COD_CLI_EVENTOS = GEN_ID(GCOD_CLI_EVENTOS, 1);
END^

CREATE TRIGGER BI_PDV FOR PDV ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_PDV IS NULL OR NEW.COD_PDV = 0) THEN NEW.COD_PDV = GEN_ID(GCOD_PDV, 1);
END^

CREATE TRIGGER BI_SETORUSER FOR SETORUSER ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SETORUSER IS NULL OR NEW.COD_SETORUSER = 0) THEN NEW.COD_SETORUSER = GEN_ID(GCOD_SETORUSER, 1);
END^

CREATE TRIGGER BI_NCM FOR NCM ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_NCM IS NULL OR NEW.COD_NCM = 0) THEN NEW.COD_NCM = GEN_ID(GCOD_NCM, 1);
END^

CREATE TRIGGER BI_SITUACAO_TRIBUTARIA FOR SITUACAO_TRIBUTARIA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SITUACAO_TRIBUTARIA IS NULL OR NEW.COD_SITUACAO_TRIBUTARIA = 0) THEN NEW.COD_SITUACAO_TRIBUTARIA = GEN_ID(GCOD_SITUACAO_TRIBUTARIA, 1);
END^

CREATE TRIGGER BI_CFOP_CODIGO FOR CFOP_CODIGO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_CFOP_CODIGO IS NULL OR NEW.COD_CFOP_CODIGO = 0) THEN NEW.COD_CFOP_CODIGO = GEN_ID(GCOD_CFOP_CODIGO, 1);
END^

CREATE TRIGGER BI_SINTEGRA_TABELAS FOR SINTEGRA_TABELAS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD_SINTEGRA_TABELAS IS NULL OR NEW.COD_SINTEGRA_TABELAS = 0) THEN NEW.COD_SINTEGRA_TABELAS = GEN_ID(GCOD_SINTEGRA_TABELAS, 1);
END^

SET TERM ; ^

/* ---- Deletes that no foreign key can do ---------------------------------- */

SET TERM ^ ;

/* A nozzle's tank may be -1 (none), which a foreign key would refuse. */
CREATE TRIGGER AD_TANQUE FOR TANQUE ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM BICO WHERE COD_TANQUE = OLD.COD_TANQUE;
END^

/* Channels may be posted before their owner row is committed, so they have
   no foreign key to it; they go with it all the same. */
CREATE TRIGGER AD_CADASTRO FOR CADASTRO ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM CADASTROFRM WHERE CODCLI = OLD.CODCLI;
END^

CREATE TRIGGER AD_CONTATO FOR CONTATO ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM CONTATOFRM WHERE CODCONT = OLD.CODCONT;
END^

/* The serial units an incoming invoice brought into stock go with it, as
   its items and serial numbers do. */
CREATE TRIGGER AD_NF_ENTRADA FOR NF_ENTRADA ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM PRODUTOS_NSERIE WHERE COD_NF_ENTRADA = OLD.COD_NF_ENTRADA;
END^

/* ---- Stored procedure ----------------------------------------------------- */

/* The action of a contact kind: 0 none, 1 dial, 2 e-mail, 3 web page; 0 for
   an unknown kind. */
CREATE PROCEDURE SP_PROC_ACAO (TIPO INTEGER)
RETURNS (ACAO INTEGER)
AS
BEGIN
  ACAO = 0;
  SELECT CODACAO FROM TIPOFRM WHERE CODTIPOFRM = :TIPO INTO :ACAO;
END^

SET TERM ; ^

/* ---- Initial content --------------------------------------------------------- */

/* Contact kinds; the outgoing invoice takes kinds 1 and 2 as telephones. */
INSERT INTO TIPOFRM (CODTIPOFRM, NOME, CODACAO) VALUES (1, 'Telefone', 1);
INSERT INTO TIPOFRM (CODTIPOFRM, NOME, CODACAO) VALUES (2, 'Celular', 1);
INSERT INTO TIPOFRM (CODTIPOFRM, NOME, CODACAO) VALUES (3, 'E-mail', 2);
INSERT INTO TIPOFRM (CODTIPOFRM, NOME, CODACAO) VALUES (4, 'Página na Internet', 3);
INSERT INTO TIPOFRM (CODTIPOFRM, NOME, CODACAO) VALUES (5, 'Fax', 0);
SET GENERATOR GCODTIPOFRM TO 5;

/* Fiscal printer tax codes: T01 is the default code of new products. */
INSERT INTO TRIBECF (CODECF, NOME, VALORTRIB, OBS) VALUES (1, 'T01', 17.00, 'ICMS 17%');
INSERT INTO TRIBECF (CODECF, NOME, VALORTRIB, OBS) VALUES (2, 'FF', 0, 'Substituição tributária');
INSERT INTO TRIBECF (CODECF, NOME, VALORTRIB, OBS) VALUES (3, 'II', 0, 'Isento');
INSERT INTO TRIBECF (CODECF, NOME, VALORTRIB, OBS) VALUES (4, 'NN', 0, 'Não incidência');
SET GENERATOR GCODECF TO 4;

/* The session of point of sale 0 (the default [ECF] CodPDV), open, so a new
   station can sell; nothing in the system opens sessions. */
INSERT INTO PDV (COD_PDV, NOME, EM_USO) VALUES (1, 'PDV 0', 0);
SET GENERATOR GCOD_PDV TO 1;
INSERT INTO CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) VALUES (1, 0, 1);
SET GENERATOR GCODCAIXAOPCL TO 1;

/* Possession codes of inventory items (SINTEGRA record 74). */
INSERT INTO SINTEGRA_TABELAS (COD_SINTEGRA_TABELAS, TIPO, VALOR, DESCRICAO)
  VALUES (1, 'COD_POSSE', '1', 'Mercadorias de propriedade do Informante e em seu poder');
INSERT INTO SINTEGRA_TABELAS (COD_SINTEGRA_TABELAS, TIPO, VALOR, DESCRICAO)
  VALUES (2, 'COD_POSSE', '2', 'Mercadorias de propriedade do Informante em poder de terceiros');
INSERT INTO SINTEGRA_TABELAS (COD_SINTEGRA_TABELAS, TIPO, VALOR, DESCRICAO)
  VALUES (3, 'COD_POSSE', '3', 'Mercadorias de propriedade de terceiros em poder do Informante');
SET GENERATOR GCOD_SINTEGRA_TABELAS TO 3;

/* Tax situation codes (ICMS). */
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (1, '00', 'Tributada integralmente');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (2, '10', 'Tributada e com cobrança do ICMS por substituição tributária');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (3, '20', 'Com redução de base de cálculo');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (4, '30', 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (5, '40', 'Isenta');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (6, '41', 'Não tributada');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (7, '50', 'Suspensão');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (8, '51', 'Diferimento');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (9, '60', 'ICMS cobrado anteriormente por substituição tributária');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (10, '70', 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária');
INSERT INTO SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) VALUES (11, '90', 'Outras');
SET GENERATOR GCOD_SITUACAO_TRIBUTARIA TO 11;

/* Fiscal operation codes a fuel station uses most. */
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (1102, 'Compra para comercialização', 1);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (1403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 1);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (1652, 'Compra de combustível ou lubrificante para comercialização', 1);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (2102, 'Compra para comercialização', 2);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (2403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 2);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (2652, 'Compra de combustível ou lubrificante para comercialização', 2);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (5102, 'Venda de mercadoria adquirida ou recebida de terceiros', 5);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (5405, 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído', 5);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (5656, 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou usuário final', 5);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (5929, 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF', 5);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (6102, 'Venda de mercadoria adquirida ou recebida de terceiros', 6);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (6656, 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou usuário final', 6);
INSERT INTO CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO) VALUES (7102, 'Venda de mercadoria adquirida ou recebida de terceiros', 7);

/* Tax classification codes of the usual fuels. */
INSERT INTO NCM (COD_NCM, CODIGO_NCM, DESC_NCM) VALUES (1, '27101259', 'Gasolina automotiva');
INSERT INTO NCM (COD_NCM, CODIGO_NCM, DESC_NCM) VALUES (2, '27101921', 'Óleo diesel');
INSERT INTO NCM (COD_NCM, CODIGO_NCM, DESC_NCM) VALUES (3, '22071090', 'Etanol hidratado combustível');
INSERT INTO NCM (COD_NCM, CODIGO_NCM, DESC_NCM) VALUES (4, '27101932', 'Óleo lubrificante');
SET GENERATOR GCOD_NCM TO 4;

COMMIT;
