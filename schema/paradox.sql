-- The tool's tables as Paradox table files (NAME.DB) in the folder of the Standard profile,
-- written in code page 1252. The data access layer reads each CREATE TABLE and makes the file
-- through pxlib; the types name Paradox field kinds (see paradox.md): ALPHA(n) is Alpha of n
-- characters, LONG Long Integer, DATE Date, NUMBER Number, MONEY Money.
-- No indexes: the tables are unkeyed, and the engine over them makes its own indexes.
-- Each "-- object:" line starts the statement that creates one table.

-- object: BR_REDUCAOZ
CREATE TABLE BR_REDUCAOZ (
    DATA_MOVIMENTO DATE,
    SERIAL ALPHA(40),
    N_CAIXA ALPHA(20),
    COO_INICIAL LONG,
    COO_FINAL LONG,
    MODELO ALPHA(60)
);

-- object: BR_ITENS_RZ
CREATE TABLE BR_ITENS_RZ (
    Data_Movimento DATE,
    Serial ALPHA(40),
    Descricao ALPHA(80),
    Aliquota ALPHA(20),
    Valor ALPHA(30)
);

-- object: OrvekMestre
CREATE TABLE OrvekMestre (
    Emissao DATE,
    Serie ALPHA(40),
    Equipamento ALPHA(20),
    ModeloFiscal ALPHA(4),
    COOInicial LONG,
    COOFinal LONG,
    Reducoes NUMBER,
    Reinicio NUMBER,
    VendaBruta MONEY,
    TotalizadorGeral MONEY,
    ModeloECF ALPHA(60)
);

-- object: OrvekAnalitico
CREATE TABLE OrvekAnalitico (
    Emissao DATE,
    Serie ALPHA(40),
    Aliquota ALPHA(20),
    TotalizadorParcial MONEY
);
