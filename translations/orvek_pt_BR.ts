<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Backend</name>
    <message>
        <source>Unknown database driver: %1</source>
        <translation>Driver de banco de dados desconhecido: %1</translation>
    </message>
    <message>
        <source>The folder holds both %1 and %2: either may be the wrong data, so the tool uses neither. Move away the one that is not this shop&apos;s data</source>
        <translation>A pasta contém tanto %1 quanto %2: qualquer um pode ser o dado errado, então a ferramenta não usa nenhum. Retire da pasta o que não for o dado desta loja</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--%1 is given more than once</source>
        <translation>--%1 foi informado mais de uma vez</translation>
    </message>
    <message>
        <source>YYYY-MM-DD or %1</source>
        <translation>AAAA-MM-DD ou %1</translation>
    </message>
    <message>
        <source>--%1 &apos;%2&apos; is not a day: write it as %3</source>
        <translation>--%1 &apos;%2&apos; não é um dia: escreva-o como %3</translation>
    </message>
    <message>
        <source>%1 needs a DATE</source>
        <translation>%1 precisa de uma DATA</translation>
    </message>
    <message>
        <source>%1 takes no argument &apos;%2&apos;</source>
        <translation>%1 não aceita o argumento &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs a folder</source>
        <translation>%1 precisa de uma pasta</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>nenhum comando informado</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>comando desconhecido &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--dry-run prints statements, not a summary: it takes no --json</source>
        <translation>--dry-run mostra comandos, não um resumo: não aceita --json</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Opção desconhecida &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>%1 needs --%2 DATE</source>
        <translation>%1 precisa de --%2 DATA</translation>
    </message>
    <message>
        <source>--saida needs a file name</source>
        <translation>--saida precisa de um nome de arquivo</translation>
    </message>
    <message>
        <source>--inicio %1 is after --final %2: no day lies between them. Did you mean --inicio %2 --final %1?</source>
        <translation>--inicio %1 é posterior a --final %2: não há nenhum dia entre eles. Quis dizer --inicio %2 --final %1?</translation>
    </message>
    <message>
        <source>mapa needs --saida FILE.pdf or --saida FILE.csv</source>
        <translation>mapa precisa de --saida ARQUIVO.pdf ou --saida ARQUIVO.csv</translation>
    </message>
    <message>
        <source>--numero-inicial &apos;%1&apos; is not a whole number from 1 up</source>
        <translation>--numero-inicial &apos;%1&apos; não é um número inteiro a partir de 1</translation>
    </message>
    <message>
        <source>Usage: orvek-cli export --inicio DATE --final DATE [--quiet] [--json] [--dry-run]
       orvek-cli init [--with-source]
       orvek-cli demo [--paradox] DIR
       orvek-cli sintegra --inicio DATE --final DATE [--saida FILE]
                          [--aceitar-pendencias]
       orvek-cli refazer --inicio DATE --final DATE [--serie SERIAL] [--dry-run]
       orvek-cli verificar --inicio DATE --final DATE [--json]
       orvek-cli mapa --inicio DATE --final DATE --saida FILE.pdf|FILE.csv
                      [--numero-inicial N] [--aceitar-pendencias]
       orvek-cli --help | --version
</source>
        <translation>Uso: orvek-cli export --inicio DATA --final DATA [--quiet] [--json] [--dry-run]
     orvek-cli init [--with-source]
     orvek-cli demo [--paradox] PASTA
     orvek-cli sintegra --inicio DATA --final DATA [--saida ARQUIVO]
                        [--aceitar-pendencias]
     orvek-cli refazer --inicio DATA --final DATA [--serie SERIE] [--dry-run]
     orvek-cli verificar --inicio DATA --final DATA [--json]
     orvek-cli mapa --inicio DATA --final DATA --saida ARQUIVO.pdf|ARQUIVO.csv
                    [--numero-inicial N] [--aceitar-pendencias]
     orvek-cli --help | --version
</translation>
    </message>
    <message>
        <source>--serie needs a printer&apos;s serial</source>
        <translation>--serie precisa da série de uma impressora</translation>
    </message>
    <message>
        <source>Messages are in Brazilian Portuguese when LC_ALL, LC_MESSAGES or LANG names
pt_BR, in English otherwise.
Exit status: 0 done (for export and refazer: every day and printer
summarised in full; for verificar: no finding), 1 failed (the reason on
standard error), 2 bad arguments (a --inicio after --final among them),
3 export or refazer completed with days and printers left out, 4 verificar
found something, 130 and 143 stopped by Ctrl-C or SIGTERM.
</source>
        <translation>As mensagens ficam em português do Brasil quando LC_ALL, LC_MESSAGES ou LANG
indicam pt_BR, e em inglês nos demais casos.
Código de saída: 0 concluído (no export e no refazer: todo dia e impressora
resumido por inteiro; no verificar: nenhuma constatação), 1 falhou (o motivo
na saída de erro), 2 argumentos inválidos (entre eles um --inicio posterior a
--final), 3 export ou refazer concluído com dias e impressoras deixados de
fora, 4 verificar encontrou algo, 130 e 143 interrompido por Ctrl-C ou SIGTERM.
</translation>
    </message>
    <message>
        <source>DATE is YYYY-MM-DD or the system&apos;s short date, here %1, with or without its separators.
</source>
        <translation>DATA é AAAA-MM-DD ou a data abreviada do sistema, aqui %1, com ou sem os separadores.
</translation>
    </message>
    <message>
        <source>DATE is YYYY-MM-DD or %1, with or without its separators: these regional
settings have no numeric short date, so days are day/month/year.
</source>
        <translation>DATA é AAAA-MM-DD ou %1, com ou sem os separadores: estas configurações
regionais não têm data abreviada numérica, então os dias são dia/mês/ano.
</translation>
    </message>
    <message>
        <source>Summarises the Z reductions of the database that %1 names into
OrvekMestre and OrvekAnalitico, as the Orvek window does.

  export    Summarise the days from --inicio to --final, both included. Days
            and printers already summarised are skipped, so a rerun over the
            same days writes nothing twice. Progress and warnings go to
            standard error; the summary (the days, the rows written per table,
            each item skipped with its reason) to standard output. A day and
            printer with an item the run cannot write (the engine rejects it,
            or its amount is not a number) is left out whole, its items listed
            on standard error, and the run ends with status 3; once the items
            are corrected in BR_ITENS_RZ, a run over the same days writes it.
            --quiet     print errors and left-out items only.
            --json      print the summary as one JSON object: inicio, final,
                        outcome (written, already-summarised, no-reductions
                        or failed), complete (false when a day and printer
                        was left out), rows {OrvekMestre, OrvekAnalitico},
                        skipped [{day, printer, item, reason}], leftOut
                        [{day, printer}], warnings, durationSeconds,
                        exitStatus and, on failure, error.
            --dry-run   print every statement the run would execute, exactly
                        as it would be sent, and execute none.
  init      Create whatever the database lacks of the two summary tables, their
            indexes and the day conversion; with --with-source the two source
            tables too, for a new database. Nothing is ever dropped or altered.
            A missing Confeccao.db of the embedded default is created, unless
            the folder holds Paradox tables: then their .DB files are made.
  demo DIR  Create DIR with a %2 and a Confeccao.db of demonstration
            data (four printers over the last three months), and print the
            days to try. With --paradox the folder holds Paradox tables
            (BR_REDUCAOZ.DB, BR_ITENS_RZ.DB, OrvekMestre.DB, OrvekAnalitico.DB)
            instead of Confeccao.db.
  sintegra  Write the SINTEGRA records 60M and 60A (Convenio ICMS 57/95) of the
            summary rows from --inicio to --final to --saida FILE, or to
            standard output: 126 characters and CR LF each, by day, then
            serial, each 60M followed by its 60A. Only the 60 records: the
            shop&apos;s tax-return program writes registers 10, 11 and 90 and takes
            this block into the month&apos;s complete file. A row that has no exact
            record is listed, with its day, printer, column and value, and
            nothing is written; no value is ever cut, rounded or merged.
            Nor is anything written when a day is not whole: a master row
            without analytic rows while BR_ITENS_RZ holds items the export
            summarises (correct them and run export again), or a Z reduction
            without a master row (run export first).
            --aceitar-pendencias  write the summarised days even so, leaving
                        out the reductions not summarised, each warned about
                        on standard error.
            A range without summary rows writes no file, and says so.
  refazer   Summarise the days from --inicio to --final again, after their
            source was corrected: their rows (of one printer with --serie) are
            removed from both summary tables and written afresh, in one
            transaction, so the tables hold the old summary or the new one,
            never part of each. A day and printer with an item left out keeps
            its old rows. Prints per day and printer what was removed and
            written. BR_REDUCAOZ and BR_ITENS_RZ are only read.
            --dry-run   print what it would remove and write, and the
                        statements, and change nothing.
  verificar Check the days from --inicio to --final before they are filed,
            and list each finding as day, printer, check, expected and
            found: a reduction counter (CRZ) that is not the printer&apos;s
            previous one plus 1 (a missing reduction) or is 0; operation
            counters (COO) that overlap or go back; a grand total (GT) that
            moved by other than the gross sales; a reduction not
            summarised, a master row without its analytic rows, a summary
            value the source no longer gives (corrected after it was
            summarised: run refazer), a summary row without a reduction.
            Notes (a COO gap, a CRO change, gross sales that differ from
            the items, a printer that stops) are listed and do not count.
            A table on a terminal, one line each otherwise; --json prints
            one object: inicio, final, findings and notes [{day, printer,
            check, description, expected, found}], exitStatus. It never
            writes.
  mapa      Write the Mapa Resumo ECF of the summary rows from --inicio to
            --final to --saida, as PDF (A4 landscape) or CSV (&apos;;&apos; between
            fields, decimal comma, UTF-8): one line per printer and day with
            its counters, grand totals, sales, taxed bases and ICMS per rate,
            exempt, not taxed, tax substitution, ISSQN and valor contabil,
            the totals of each day and of the range. The first day is map 1,
            or --numero-inicial N; each later day one more. Refuses a range
            that is not whole, as sintegra does (--aceitar-pendencias too).

</source>
        <translation>Resume as reduções Z do banco de dados indicado em %1 em
OrvekMestre e OrvekAnalitico, como faz a janela do Orvek.

  export    Resume os dias de --inicio a --final, ambos incluídos. Dias e
            impressoras já resumidos são pulados, então repetir a execução nos
            mesmos dias nunca grava nada duas vezes. O progresso e os avisos vão
            para a saída de erro; o resumo (os dias, as linhas gravadas por
            tabela, cada item pulado com o motivo) para a saída padrão. Um dia
            e impressora com um item que a execução não consegue gravar (o
            banco recusa a inserção, ou o valor não é um número) fica de fora
            por inteiro, seus itens listados na saída de erro, e a execução
            termina com código 3; corrigidos os itens em BR_ITENS_RZ, uma
            execução nos mesmos dias o grava.
            --quiet     mostra apenas erros e itens deixados de fora.
            --json      mostra o resumo como um objeto JSON: inicio, final,
                        outcome (written, already-summarised, no-reductions
                        ou failed), complete (false quando um dia e impressora
                        ficou de fora), rows {OrvekMestre, OrvekAnalitico},
                        skipped [{day, printer, item, reason}], leftOut
                        [{day, printer}], warnings, durationSeconds,
                        exitStatus e, em caso de falha, error.
            --dry-run   mostra cada comando que a execução enviaria, exatamente
                        como seria enviado, e não executa nenhum.
  init      Cria o que falta no banco das duas tabelas de resumo, seus índices
            e a conversão de dias; com --with-source também as duas tabelas de
            origem, para um banco novo. Nada é apagado ou alterado.
            Um Confeccao.db ausente do banco embutido padrão é criado, a menos
            que a pasta contenha tabelas Paradox: então são criados os
            arquivos .DB delas.
  demo PASTA  Cria PASTA com um %2 e um Confeccao.db de dados de
            demonstração (quatro impressoras nos últimos três meses) e mostra
            os dias para experimentar. Com --paradox a pasta contém tabelas
            Paradox (BR_REDUCAOZ.DB, BR_ITENS_RZ.DB, OrvekMestre.DB,
            OrvekAnalitico.DB) em vez do Confeccao.db.
  sintegra  Grava os registros SINTEGRA 60M e 60A (Convênio ICMS 57/95) das
            linhas de resumo de --inicio a --final em --saida ARQUIVO, ou na
            saída padrão: 126 caracteres e CR LF cada, por dia, depois por
            série, cada 60M seguido dos seus 60A. Só os registros 60: o
            programa de escrituração da loja grava os registros 10, 11 e 90 e
            inclui este bloco no arquivo completo do mês. Uma linha sem
            registro exato é listada, com dia, impressora, coluna e valor, e
            nada é gravado; nenhum valor é cortado, arredondado ou somado.
            Nem se grava nada quando um dia não está inteiro: uma linha mestre
            sem linhas analíticas enquanto BR_ITENS_RZ tem itens que a
            exportação resume (corrija-os e rode export de novo), ou uma redução
            Z sem linha mestre (rode export antes).
            --aceitar-pendencias  grava mesmo assim os dias resumidos, deixando
                        de fora as reduções não resumidas, cada uma com um
                        aviso na saída de erro.
            Um período sem linhas de resumo não grava arquivo, e o diz.
  refazer   Resume de novo os dias de --inicio a --final, depois que a
            origem foi corrigida: as linhas deles (de uma impressora com
            --serie) são removidas das duas tabelas de resumo e gravadas de
            novo, numa transação, de modo que as tabelas tenham o resumo antigo
            ou o novo, nunca parte de cada um. Um dia e impressora com um item
            deixado de fora mantém as linhas antigas. Mostra por dia e
            impressora o que foi removido e gravado. BR_REDUCAOZ e BR_ITENS_RZ
            são apenas lidas.
            --dry-run   mostra o que removeria e gravaria, e as instruções,
                        sem alterar nada.
  verificar Verifica os dias de --inicio a --final antes da entrega e lista
            cada achado com dia, impressora, verificação, esperado e
            encontrado: um contador de reduções (CRZ) que não é o anterior
            da impressora mais 1 (uma redução faltando) ou é 0; contadores
            de operação (COO) que se sobrepõem ou voltam; um totalizador
            geral (GT) que andou diferente da venda bruta; uma redução não
            resumida, uma linha mestre sem suas linhas analíticas, um valor
            de resumo que a origem não dá mais (corrigida depois de
            resumida: rode refazer), uma linha de resumo sem redução.
            Observações (um salto de COO, uma troca de CRO, venda bruta
            diferente dos itens, uma impressora que para) são listadas e
            não contam. Uma tabela no terminal, uma linha cada nos demais
            casos; --json mostra um objeto: inicio, final, findings e notes
            [{day, printer, check, description, expected, found}],
            exitStatus. Nunca grava nada.
  mapa      Grava o Mapa Resumo ECF das linhas de resumo de --inicio a
            --final em --saida, em PDF (A4 paisagem) ou CSV (&apos;;&apos; entre
            campos, vírgula decimal, UTF-8): uma linha por impressora e dia
            com contadores, totalizadores gerais, vendas, bases tributadas e
            ICMS por alíquota, isentas, não tributadas, substituição
            tributária, ISSQN e valor contábil, os totais de cada dia e do
            período. O primeiro dia é o mapa 1, ou --numero-inicial N; cada
            dia seguinte, mais um. Recusa um período que não está inteiro,
            como o sintegra (também com --aceitar-pendencias).

</translation>
    </message>
</context>
<context>
    <name>ConnectionAdvice</name>
    <message>
        <source>%1: the working folder was used because Tipo in %2 names none of Standard, Interbase and MSSQL (letter case counts). Correct Tipo rather than create a database here</source>
        <translation>%1: foi usada a pasta de trabalho porque o Tipo do %2 não é Standard, Interbase nem MSSQL (maiúsculas e minúsculas contam). Corrija o Tipo em vez de criar um banco de dados aqui</translation>
    </message>
    <message>
        <source>%1: check Caminho in %2, or create it with &apos;orvek-cli init&apos; (&apos;orvek-cli init --with-source&apos; also creates the tables the shop&apos;s system fills)</source>
        <translation>%1: confira Caminho no %2, ou crie-o com &apos;orvek-cli init&apos; (&apos;orvek-cli init --with-source&apos; também cria as tabelas que o sistema da loja preenche)</translation>
    </message>
    <message>
        <source>%1: it is the working folder&apos;s, used because Tipo in %2 names none of Standard, Interbase and MSSQL. Correct Tipo rather than create tables here.</source>
        <translation>%1: é o da pasta de trabalho, usado porque o Tipo do %2 não é Standard, Interbase nem MSSQL. Corrija o Tipo em vez de criar tabelas aqui.</translation>
    </message>
    <message>
        <source>%1. If it is a new database, create its tables with &apos;orvek-cli init --with-source&apos;; otherwise check that %2 names the shop&apos;s database.</source>
        <translation>%1. Se for um banco novo, crie as tabelas com &apos;orvek-cli init --with-source&apos;; caso contrário, confira se o %2 indica o banco da loja.</translation>
    </message>
    <message>
        <source>%1: create the summary tables with &apos;orvek-cli init&apos;.</source>
        <translation>%1: crie as tabelas de resumo com &apos;orvek-cli init&apos;.</translation>
    </message>
    <message>
        <source>%1. Create it with &apos;orvek-cli init&apos; (or from schema/firebird.sql).</source>
        <translation>%1. Crie-a com &apos;orvek-cli init&apos; (ou a partir de schema/firebird.sql).</translation>
    </message>
    <message>
        <source>Tipo=%1 in %2 is none of Standard, Interbase and MSSQL (letter case counts), so the Standard profile applies with no parameters: the database in the working folder, %3.</source>
        <translation>Tipo=%1 em %2 não é Standard, Interbase nem MSSQL (maiúsculas e minúsculas contam), então vale o perfil Standard sem parâmetros: o banco de dados na pasta de trabalho, %3.</translation>
    </message>
    <message>
        <source>There is no %1 in %2, so the defaults apply: Tipo=%3, Caminho=%4.</source>
        <translation>Não há %1 em %2; valem os padrões: Tipo=%3, Caminho=%4.</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>orvek-cli: warning: %1
</source>
        <translation>orvek-cli: aviso: %1
</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>The connection %1 names neither a driver nor an alias</source>
        <translation>A conexão %1 não indica nem um driver nem um alias</translation>
    </message>
    <message>
        <source>The database %1 is not open</source>
        <translation>O banco de dados %1 não está aberto</translation>
    </message>
</context>
<context>
    <name>DemoCommand</name>
    <message>
        <source>%1 already exists: the demo is made in a new folder and never replaces a database or its settings</source>
        <translation>%1 já existe: a demonstração é criada numa pasta nova e nunca substitui um banco de dados nem suas configurações</translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <translation>Não foi possível criar %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Não foi possível gravar %1: %2</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>Não foi possível criar a pasta %1</translation>
    </message>
    <message>
        <source>Its rates are written as Brazilian printers write them (18,00), which this system&apos;s regional settings do not read as numbers: run it under Brazilian ones.
</source>
        <translation>As alíquotas estão escritas como as impressoras brasileiras as escrevem (18,00), o que as configurações regionais deste sistema não leem como números: execute sob configurações brasileiras.
</translation>
    </message>
    <message>
        <source>Try it:
  cd %1
  %2%3 export --inicio %4 --final %5
</source>
        <translation>Experimente:
  cd %1
  %2%3 export --inicio %4 --final %5
</translation>
    </message>
    <message>
        <source>the Paradox tables %1</source>
        <translation>as tabelas Paradox %1</translation>
    </message>
    <message>
        <source>Created %1 with %2 and %3: %4 Z reductions of %5 printers, from %6 to %7.
</source>
        <translation>Criada %1 com %2 e %3: %4 reduções Z de %5 impressoras, de %6 a %7.
</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Days: %1 to %2
Master rows written: %3
Analytic rows written: %4
Analytic inserts rejected: %5
</source>
        <translation>Dias: %1 a %2
Linhas mestre gravadas: %3
Linhas analíticas gravadas: %4
Inserções analíticas recusadas: %5
</translation>
    </message>
    <message>
        <source>Nothing to write: every Z reduction of these days is already summarised.
</source>
        <translation>Nada a gravar: todas as reduções Z destes dias já estão resumidas.
</translation>
    </message>
    <message>
        <source>Nothing to write: there are no Z reductions in these days.
</source>
        <translation>Nada a gravar: não há reduções Z nestes dias.
</translation>
    </message>
    <message>
        <source>orvek-cli: another export run is writing to this database; waiting up to %1 seconds for it to end
</source>
        <translation>orvek-cli: outra execução de exportação está gravando neste banco de dados; aguardando até %1 segundos que ela termine
</translation>
    </message>
    <message numerus="yes">
        <source>orvek-cli: the summary is not complete: %n day(s) and printer(s) were left out whole, because of these items:
</source>
        <translation>
            <numerusform>orvek-cli: o resumo não está completo: %n dia e impressora ficou de fora por inteiro, por causa destes itens:
</numerusform>
            <numerusform>orvek-cli: o resumo não está completo: %n dias e impressoras ficaram de fora por inteiro, por causa destes itens:
</numerusform>
        </translation>
    </message>
    <message>
        <source>orvek-cli: correct these items in BR_ITENS_RZ and run the same days again: the days and printers left out are then summarised in full.
</source>
        <translation>orvek-cli: corrija estes itens em BR_ITENS_RZ e execute de novo os mesmos dias: os dias e impressoras que ficaram de fora serão então resumidos por inteiro.
</translation>
    </message>
    <message>
        <source>Days and printers left out: %1
</source>
        <translation>Dias e impressoras deixados de fora: %1
</translation>
    </message>
</context>
<context>
    <name>ExportPass</name>
    <message>
        <source>%1: no line starts with FROM, so its rows cannot be counted</source>
        <translation>%1: nenhuma linha começa com FROM, então suas linhas não podem ser contadas</translation>
    </message>
    <message>
        <source>%1: the count &apos;%2&apos; is not a number</source>
        <translation>%1: a contagem &apos;%2&apos; não é um número</translation>
    </message>
</context>
<context>
    <name>ExportRun</name>
    <message>
        <source>interrupted</source>
        <translation>interrompida</translation>
    </message>
</context>
<context>
    <name>FirebirdBackend</name>
    <message>
        <source>This database cannot store the days of inserts into %1: it lacks the view %1%2 that reads their day text (create it from schema/firebird.sql). Nothing was written</source>
        <translation>Este banco de dados não consegue guardar os dias das inserções em %1: falta a visão %1%2 que lê o texto do dia (crie-a a partir de schema/firebird.sql). Nada foi gravado</translation>
    </message>
    <message>
        <source>The database is not open</source>
        <translation>O banco de dados não está aberto</translation>
    </message>
    <message>
        <source>The Firebird server of %1 accepted the connection but did not answer within %2 seconds</source>
        <translation>O servidor Firebird de %1 aceitou a conexão, mas não respondeu em %2 segundos</translation>
    </message>
    <message>
        <source>The Firebird server of %1 did not answer for %2 seconds, so the run stopped waiting for it: the server may be stopped or out of reach, or another program may hold a lock the run needs</source>
        <translation>O servidor Firebird de %1 não respondeu por %2 segundos, e a execução deixou de esperá-lo: o servidor pode estar parado ou fora de alcance, ou outro programa pode estar segurando um bloqueio de que a execução precisa</translation>
    </message>
    <message>
        <source>Could not connect to the Firebird database %1 (Caminho in %3): check that its server is running and reachable, and the database path or alias and the password of SYSDBA. The server said: %2</source>
        <translation>Não foi possível conectar ao banco de dados Firebird %1 (Caminho no %3): confira se o servidor está no ar e acessível, e o caminho ou apelido do banco e a senha do SYSDBA. O servidor respondeu: %2</translation>
    </message>
    <message>
        <source>This database lacks the table %1 that keeps two export runs from writing at once. Nothing was written</source>
        <translation>Falta neste banco de dados a tabela %1, que impede duas execuções de exportação de gravarem ao mesmo tempo. Nada foi gravado</translation>
    </message>
</context>
<context>
    <name>InitCommand</name>
    <message>
        <source>Cannot create the database file %1: %2</source>
        <translation>Não foi possível criar o arquivo de banco de dados %1: %2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhum</translation>
    </message>
    <message>
        <source>Created the database file %1
</source>
        <translation>Criado o arquivo de banco de dados %1
</translation>
    </message>
    <message>
        <source>Created: %1
Already there: %2
</source>
        <translation>Criados: %1
Já existentes: %2
</translation>
    </message>
    <message>
        <source>Still missing: %1, the source tables that the point-of-sale program creates and fills; until they are there every run refuses this database. For a new database to try the tool on, run &apos;orvek-cli init --with-source&apos;.
</source>
        <translation>Ainda faltam: %1, as tabelas de origem que o programa do ponto de venda cria e preenche; enquanto não existirem, toda execução recusa este banco de dados. Para um banco novo em que experimentar a ferramenta, execute &apos;orvek-cli init --with-source&apos;.
</translation>
    </message>
</context>
<context>
    <name>Mapa</name>
    <message>
        <source>is NULL</source>
        <translation>é NULL</translation>
    </message>
    <message>
        <source>is kept as a binary floating-point number with more than 15 significant digits, so its exact value is not known</source>
        <translation>é guardado como número binário de ponto flutuante com mais de 15 dígitos significativos, então seu valor exato não é conhecido</translation>
    </message>
    <message>
        <source>is not a number</source>
        <translation>não é um número</translation>
    </message>
    <message>
        <source>has more than 2 decimals</source>
        <translation>tem mais de 2 decimais</translation>
    </message>
    <message>
        <source>has more than 16 integer digits</source>
        <translation>tem mais de 16 dígitos inteiros</translation>
    </message>
    <message>
        <source>is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate above 0 and below 100 with at most 2 decimals</source>
        <translation>não é um código de tributação (T, N, F, ISS, CANC, DESC) nem uma alíquota acima de 0 e abaixo de 100 com no máximo 2 decimais</translation>
    </message>
</context>
<context>
    <name>MapaCommand</name>
    <message>
        <source>No Mapa Resumo ECF was written: the summary of these days is not whole</source>
        <translation>Nenhum Mapa Resumo ECF foi gravado: o resumo destes dias não está inteiro</translation>
    </message>
    <message numerus="yes">
        <source>No Mapa Resumo ECF was written: %n value(s) cannot be shown exactly</source>
        <translation>
            <numerusform>Nenhum Mapa Resumo ECF foi gravado: %n valor não pode ser mostrado exatamente</numerusform>
            <numerusform>Nenhum Mapa Resumo ECF foi gravado: %n valores não podem ser mostrados exatamente</numerusform>
        </translation>
    </message>
    <message>
        <source>No summary rows from %1 to %2, so %3 was not written: run &apos;orvek-cli export --inicio %1 --final %2&apos; first.
</source>
        <translation>Não há linhas de resumo de %1 a %2, então %3 não foi gravado: rode antes &apos;orvek-cli export --inicio %1 --final %2&apos;.
</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Não foi possível gravar %1: %2</translation>
    </message>
    <message>
        <source>Wrote the Mapa Resumo ECF from %1 to %2 (maps %3 to %4) to %5
</source>
        <translation>Gravado o Mapa Resumo ECF de %1 a %2 (mapas %3 a %4) em %5
</translation>
    </message>
</context>
<context>
    <name>MapaPdf</name>
    <message>
        <source>The PDF writer could not start a new page</source>
        <translation>O gerador de PDF não conseguiu iniciar uma nova página</translation>
    </message>
    <message>
        <source>The PDF writer could not start the document</source>
        <translation>O gerador de PDF não conseguiu iniciar o documento</translation>
    </message>
    <message>
        <source>The PDF writer could not finish the document</source>
        <translation>O gerador de PDF não conseguiu terminar o documento</translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>OrvekMestre received %1 row(s) and OrvekAnalitico %2 row(s).</source>
        <translation>OrvekMestre recebeu %1 linha(s) e OrvekAnalitico %2 linha(s).</translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) and printer(s) were left out whole, because of these items:</source>
        <translation>
            <numerusform>%n dia e impressora ficou de fora por inteiro, por causa destes itens:</numerusform>
            <numerusform>%n dias e impressoras ficaram de fora por inteiro, por causa destes itens:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>... and %n more item(s).</source>
        <translation>
            <numerusform>... e mais %n item.</numerusform>
            <numerusform>... e mais %n itens.</numerusform>
        </translation>
    </message>
    <message>
        <source>Correct these items in BR_ITENS_RZ and run the same range again: the days and printers left out are then summarised in full.</source>
        <translation>Corrija estes itens em BR_ITENS_RZ e execute de novo o mesmo período: os dias e impressoras que ficaram de fora serão então resumidos por inteiro.</translation>
    </message>
    <message>
        <source>These regional settings read numbers with a decimal point (&apos;%1&apos;), so amounts written as &apos;12,00&apos; are refused. Start the program under Brazilian settings: env LC_ALL=pt_BR.UTF-8 Orvek</source>
        <translation>Estas configurações regionais leem números com ponto decimal (&apos;%1&apos;), então valores escritos como &apos;12,00&apos; são recusados. Inicie o programa sob configurações brasileiras: env LC_ALL=pt_BR.UTF-8 Orvek</translation>
    </message>
</context>
<context>
    <name>OdbcBackend</name>
    <message>
        <source>PostgreSQL cannot read days written as %1</source>
        <translation>O PostgreSQL não consegue ler dias escritos como %1</translation>
    </message>
    <message>
        <source>SQL Server cannot read days written as %1</source>
        <translation>O SQL Server não consegue ler dias escritos como %1</translation>
    </message>
    <message>
        <source>The data source %1 is neither PostgreSQL nor SQL Server, so the day text of inserts into %2 cannot be read reliably. Nothing was written</source>
        <translation>A fonte de dados %1 não é PostgreSQL nem SQL Server, então o texto do dia das inserções em %2 não pode ser lido com segurança. Nada foi gravado</translation>
    </message>
    <message>
        <source>The database is not open</source>
        <translation>O banco de dados não está aberto</translation>
    </message>
    <message>
        <source>The server of the data source %1 did not answer within %2 seconds (%3)</source>
        <translation>O servidor da fonte de dados %1 não respondeu em %2 segundos (%3)</translation>
    </message>
    <message>
        <source>The server of the data source %1 did not answer for %2 seconds, so the run stopped waiting for it: the server may be stopped or out of reach, or another program may hold a lock the run needs</source>
        <translation>O servidor da fonte de dados %1 não respondeu por %2 segundos, e a execução deixou de esperá-lo: o servidor pode estar parado ou fora de alcance, ou outro programa pode estar segurando um bloqueio de que a execução precisa</translation>
    </message>
    <message>
        <source>Could not connect to the ODBC data source %1 (Caminho in %3): check that odbc.ini (or the file ODBCINI names) defines it, that its driver is installed and that its server answers. The driver said: %2</source>
        <translation>Não foi possível conectar à fonte de dados ODBC %1 (Caminho no %3): confira se o odbc.ini (ou o arquivo indicado por ODBCINI) a define, se o driver dela está instalado e se o servidor responde. O driver respondeu: %2</translation>
    </message>
</context>
<context>
    <name>Paradox</name>
    <message>
        <source>a %1 field of %2</source>
        <translation>um campo %1 de %2</translation>
    </message>
    <message>
        <source>The database directory %1 does not exist</source>
        <translation>A pasta do banco de dados %1 não existe</translation>
    </message>
    <message>
        <source>Cannot make a temporary folder in %1: %2</source>
        <translation>Não foi possível criar uma pasta temporária em %1: %2</translation>
    </message>
    <message>
        <source>Cannot create %1</source>
        <translation>Não foi possível criar %1</translation>
    </message>
    <message>
        <source>The amount has more digits than a Paradox Number or Money field keeps exactly</source>
        <translation>O valor tem mais dígitos do que um campo Paradox Number ou Money guarda com exatidão</translation>
    </message>
    <message>
        <source>The tool writes only OrvekMestre and OrvekAnalitico in a folder of Paradox tables; %1 is not written</source>
        <translation>Numa pasta de tabelas Paradox a ferramenta grava apenas OrvekMestre e OrvekAnalitico; %1 não é gravada</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Não foi possível abrir a pasta %1: %2</translation>
    </message>
    <message>
        <source>Another run of the tool is working on the tables of %1; try again when it has finished</source>
        <translation>Outra execução da ferramenta está trabalhando nas tabelas de %1; tente de novo quando ela terminar</translation>
    </message>
    <message>
        <source>%1 shows that a Paradox program is using the tables of this folder; nothing is written while it is there (remove it only when no such program has the folder open)</source>
        <translation>%1 indica que um programa Paradox está usando as tabelas desta pasta; nada é gravado enquanto ele existir (remova-o somente quando nenhum programa desse tipo estiver com a pasta aberta)</translation>
    </message>
    <message>
        <source>%1 shows that another program has %2 open; nothing is written to it while the lock file is there</source>
        <translation>%1 indica que outro programa está com %2 aberta; nada é gravado nela enquanto o arquivo de bloqueio existir</translation>
    </message>
    <message>
        <source>%1 is a keyed table (primary index %2); the tool cannot keep that index exact, so it writes nothing to it</source>
        <translation>%1 é uma tabela com chave (índice primário %2); a ferramenta não consegue manter esse índice exato, então não grava nada nela</translation>
    </message>
    <message>
        <source>%1 was changed by another program during the run; nothing was written to it</source>
        <translation>%1 foi alterada por outro programa durante a execução; nada foi gravado nela</translation>
    </message>
    <message>
        <source>Column &apos;%1&apos; of table %2 names no Paradox field type</source>
        <translation>A coluna &apos;%1&apos; da tabela %2 não indica um tipo de campo Paradox</translation>
    </message>
    <message>
        <source>The table %1 already exists</source>
        <translation>A tabela %1 já existe</translation>
    </message>
    <message>
        <source>The database %1 is not open</source>
        <translation>O banco de dados %1 não está aberto</translation>
    </message>
    <message>
        <source>pxlib cannot start a table</source>
        <translation>A pxlib não consegue iniciar uma tabela</translation>
    </message>
    <message>
        <source>Cannot create the table %1: %2</source>
        <translation>Não foi possível criar a tabela %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Não foi possível gravar %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Não foi possível ler %1: %2</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Não foi possível abrir %1: %2</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Não foi possível abrir %1</translation>
    </message>
    <message>
        <source>%1 is encrypted; the tool reads no password-protected table</source>
        <translation>%1 é criptografada; a ferramenta não lê tabelas protegidas por senha</translation>
    </message>
    <message>
        <source>field %1 of %2</source>
        <translation>campo %1 de %2</translation>
    </message>
    <message>
        <source>Code page %1 of %2 is not known here</source>
        <translation>A página de código %1 de %2 não é conhecida aqui</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be written to %2: %3</source>
        <translation>&apos;%1&apos; não pode ser gravado em %2: %3</translation>
    </message>
    <message>
        <source>code page %1 has no place for one of its characters</source>
        <translation>a página de código %1 não tem lugar para um dos seus caracteres</translation>
    </message>
    <message>
        <source>the field holds %1 characters</source>
        <translation>o campo comporta %1 caracteres</translation>
    </message>
    <message>
        <source>it is not an integer from %1 to %2</source>
        <translation>não é um inteiro de %1 a %2</translation>
    </message>
    <message>
        <source>it is not a day</source>
        <translation>não é um dia</translation>
    </message>
    <message>
        <source>it is not a time of day</source>
        <translation>não é uma hora do dia</translation>
    </message>
    <message>
        <source>it is not a number</source>
        <translation>não é um número</translation>
    </message>
    <message>
        <source>the tool writes no %1 field</source>
        <translation>a ferramenta não grava campos %1</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Não foi possível substituir %1: %2</translation>
    </message>
    <message>
        <source>Cannot copy %1 beside itself to write it: %2</source>
        <translation>Não foi possível copiar %1 ao lado dela mesma para gravá-la: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: the line &apos;%2&apos; names no copy and table</source>
        <translation>%1 está danificado: a linha &apos;%2&apos; não indica cópia e tabela</translation>
    </message>
    <message>
        <source>Cannot remove %1</source>
        <translation>Não foi possível remover %1</translation>
    </message>
    <message>
        <source>the file has %1 bytes, fewer than a table&apos;s header</source>
        <translation>o arquivo tem %1 bytes, menos que o cabeçalho de uma tabela</translation>
    </message>
    <message>
        <source>its header cannot be read</source>
        <translation>seu cabeçalho não pode ser lido</translation>
    </message>
    <message>
        <source>its header gives the file type %1, which is no table</source>
        <translation>seu cabeçalho indica o tipo de arquivo %1, que não é uma tabela</translation>
    </message>
    <message>
        <source>its header gives the unknown file version %1</source>
        <translation>seu cabeçalho indica a versão de arquivo desconhecida %1</translation>
    </message>
    <message>
        <source>its header claims %1 bytes, more than the file&apos;s %2</source>
        <translation>seu cabeçalho declara %1 bytes, mais que os %2 do arquivo</translation>
    </message>
    <message>
        <source>its header claims %1 bytes, too few for a table</source>
        <translation>seu cabeçalho declara %1 bytes, poucos demais para uma tabela</translation>
    </message>
    <message>
        <source>its header gives the unknown block size of %1 KB</source>
        <translation>seu cabeçalho indica o tamanho de bloco desconhecido de %1 KB</translation>
    </message>
    <message>
        <source>its header gives %1 fields</source>
        <translation>seu cabeçalho indica %1 campos</translation>
    </message>
    <message>
        <source>its header of %1 bytes cannot hold the description of %2 fields</source>
        <translation>seu cabeçalho de %1 bytes não comporta a descrição de %2 campos</translation>
    </message>
    <message>
        <source>the table&apos;s name in its header has no end</source>
        <translation>o nome da tabela no cabeçalho não termina</translation>
    </message>
    <message>
        <source>the name of field %1 has no end in its header</source>
        <translation>o nome do campo %1 não termina no cabeçalho</translation>
    </message>
    <message>
        <source>field %1 has no name</source>
        <translation>o campo %1 não tem nome</translation>
    </message>
    <message>
        <source>two fields are called %1</source>
        <translation>dois campos se chamam %1</translation>
    </message>
    <message>
        <source>field %1 has the unknown type %2 or length %3</source>
        <translation>o campo %1 tem o tipo %2 ou o tamanho %3, desconhecidos</translation>
    </message>
    <message>
        <source>its header gives records of %1 bytes, but its fields take %2</source>
        <translation>seu cabeçalho indica registros de %1 bytes, mas seus campos ocupam %2</translation>
    </message>
    <message>
        <source>a record of %1 bytes does not fit in a block of %2</source>
        <translation>um registro de %1 bytes não cabe em um bloco de %2</translation>
    </message>
    <message>
        <source>its header counts %1 blocks of %2 bytes, more than the file&apos;s %3 bytes hold</source>
        <translation>seu cabeçalho conta %1 blocos de %2 bytes, mais do que cabe nos %3 bytes do arquivo</translation>
    </message>
    <message>
        <source>its header counts %1 records, more than its %2 blocks hold</source>
        <translation>seu cabeçalho conta %1 registros, mais do que cabe em seus %2 blocos</translation>
    </message>
    <message>
        <source>the chain of blocks leads to block %1 of %2</source>
        <translation>a cadeia de blocos leva ao bloco %1 de %2</translation>
    </message>
    <message>
        <source>block %1 comes twice in the chain of blocks</source>
        <translation>o bloco %1 aparece duas vezes na cadeia de blocos</translation>
    </message>
    <message>
        <source>block %1 cannot be read</source>
        <translation>o bloco %1 não pode ser lido</translation>
    </message>
    <message>
        <source>block %1 gives its last record at byte %2, which is no record</source>
        <translation>o bloco %1 indica seu último registro no byte %2, onde não há registro</translation>
    </message>
    <message>
        <source>its blocks hold %1 records, but its header counts %2</source>
        <translation>seus blocos contêm %1 registros, mas seu cabeçalho conta %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2; the table is damaged or not a Paradox table</source>
        <translation>Não foi possível ler %1: %2; a tabela está danificada ou não é uma tabela Paradox</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>sem motivo informado</translation>
    </message>
    <message>
        <source>record %1: %2</source>
        <translation>registro %1: %2</translation>
    </message>
    <message>
        <source>pxlib cannot read it</source>
        <translation>a pxlib não consegue lê-lo</translation>
    </message>
    <message>
        <source>record %1: %2 holds no timestamp</source>
        <translation>registro %1: %2 não contém data e hora</translation>
    </message>
</context>
<context>
    <name>ProgressDisplay</name>
    <message>
        <source>Rows to handle: %1
</source>
        <translation>Linhas a processar: %1
</translation>
    </message>
    <message>
        <source>Handled %1 of %2 rows (%3%)
</source>
        <translation>Processadas %1 de %2 linhas (%3%)
</translation>
    </message>
    <message>
        <source>[%1%2] %3 / %4 rows</source>
        <translation>[%1%2] %3 / %4 linhas</translation>
    </message>
</context>
<context>
    <name>QtSqlBackend</name>
    <message>
        <source>The query returns no rows</source>
        <translation>A consulta não retorna linhas</translation>
    </message>
    <message>
        <source>Column %1 holds &apos;%2&apos;, which is not a 32-bit integer</source>
        <translation>A coluna %1 contém &apos;%2&apos;, que não é um inteiro de 32 bits</translation>
    </message>
    <message>
        <source>Column %1 holds &apos;%2&apos;, which is not a date</source>
        <translation>A coluna %1 contém &apos;%2&apos;, que não é uma data</translation>
    </message>
    <message>
        <source>The Qt SQL driver %1 is not installed: install the Debian package %2</source>
        <translation>O driver Qt SQL %1 não está instalado: instale o pacote Debian %2</translation>
    </message>
    <message>
        <source>The database is not open</source>
        <translation>O banco de dados não está aberto</translation>
    </message>
    <message>
        <source> (the transaction was rolled back)</source>
        <translation> (a transação foi desfeita)</translation>
    </message>
    <message>
        <source> (and undoing it failed: %1)</source>
        <translation> (e desfazê-lo falhou: %1)</translation>
    </message>
    <message>
        <source>A transaction is already active</source>
        <translation>Já há uma transação ativa</translation>
    </message>
    <message>
        <source>No transaction is active</source>
        <translation>Não há transação ativa</translation>
    </message>
</context>
<context>
    <name>Query</name>
    <message>
        <source>Field %1 is read while the query is closed</source>
        <translation>O campo %1 é lido com a consulta fechada</translation>
    </message>
    <message>
        <source>Field %1 cannot be read as an integer</source>
        <translation>O campo %1 não pode ser lido como inteiro</translation>
    </message>
    <message>
        <source>Field %1 cannot be read as a date</source>
        <translation>O campo %1 não pode ser lido como data</translation>
    </message>
    <message>
        <source>Parameter %1 does not exist</source>
        <translation>O parâmetro %1 não existe</translation>
    </message>
    <message>
        <source>No connection is named %1</source>
        <translation>Nenhuma conexão se chama %1</translation>
    </message>
    <message>
        <source>An open query cannot be prepared</source>
        <translation>Uma consulta aberta não pode ser preparada</translation>
    </message>
    <message>
        <source>No value for parameter %1</source>
        <translation>Sem valor para o parâmetro %1</translation>
    </message>
    <message>
        <source>The result has no column %1</source>
        <translation>O resultado não tem a coluna %1</translation>
    </message>
    <message>
        <source>Column %1 is %2, but field %3 needs %4</source>
        <translation>A coluna %1 é %2, mas o campo %3 precisa de %4</translation>
    </message>
    <message>
        <source>Field %1 not found</source>
        <translation>Campo %1 não encontrado</translation>
    </message>
</context>
<context>
    <name>RefazerCommand</name>
    <message>
        <source>left out, would keep its old rows
</source>
        <translation>deixado de fora, manteria as linhas antigas
</translation>
    </message>
    <message>
        <source>left out, kept its old rows
</source>
        <translation>deixado de fora, manteve as linhas antigas
</translation>
    </message>
    <message>
        <source>would remove %1 master and %2 analytic rows, would write %3 master and %4 analytic rows
</source>
        <translation>removeria %1 linhas mestre e %2 analíticas, gravaria %3 mestre e %4 analíticas
</translation>
    </message>
    <message>
        <source>removed %1 master and %2 analytic rows, wrote %3 master and %4 analytic rows
</source>
        <translation>removeu %1 linhas mestre e %2 analíticas, gravou %3 mestre e %4 analíticas
</translation>
    </message>
    <message>
        <source>Days: %1 to %2
</source>
        <translation>Dias: %1 a %2
</translation>
    </message>
    <message>
        <source>Printer: %1
</source>
        <translation>Impressora: %1
</translation>
    </message>
    <message>
        <source>Nothing to remove or write in these days.
</source>
        <translation>Nada a remover ou gravar nestes dias.
</translation>
    </message>
    <message>
        <source>orvek-cli: left out: %1 %2 %3: %4
</source>
        <translation>orvek-cli: deixado de fora: %1 %2 %3: %4
</translation>
    </message>
</context>
<context>
    <name>RefazerRun</name>
    <message>
        <source>%1 has no condition on summarised days to leave out</source>
        <translation>%1 não tem condição sobre dias já resumidos a retirar</translation>
    </message>
</context>
<context>
    <name>RunAdvice</name>
    <message>
        <source>These regional settings read numbers with a decimal point (&apos;%1&apos;), so amounts written as &apos;12,00&apos; are refused. Run under Brazilian settings: env LC_ALL=pt_BR.UTF-8 orvek-cli ...</source>
        <translation>Estas configurações regionais leem números com ponto decimal (&apos;%1&apos;), então valores escritos como &apos;12,00&apos; são recusados. Execute sob configurações brasileiras: env LC_ALL=pt_BR.UTF-8 orvek-cli ...</translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>Another export run is writing to %1 and has not ended after %2 seconds. Nothing was written; run again once it has ended</source>
        <translation>Outra execução de exportação está gravando em %1 e não terminou após %2 segundos. Nada foi gravado; execute de novo quando ela terminar</translation>
    </message>
    <message>
        <source>Cannot lock the file %1: %2</source>
        <translation>Não foi possível bloquear o arquivo %1: %2</translation>
    </message>
    <message>
        <source>The folder %1 is read-only: the export needs to create the file %2 there</source>
        <translation>A pasta %1 é somente leitura: a exportação precisa criar nela o arquivo %2</translation>
    </message>
    <message>
        <source>Cannot open the file %1: %2</source>
        <translation>Não foi possível abrir o arquivo %1: %2</translation>
    </message>
</context>
<context>
    <name>RuntimeError</name>
    <message>
        <source>no space left on the disk</source>
        <translation>sem espaço em disco</translation>
    </message>
</context>
<context>
    <name>Schema</name>
    <message>
        <source>The schema script ends inside a statement</source>
        <translation>O script do esquema termina no meio de um comando</translation>
    </message>
    <message>
        <source>The schema %1 is not built into the program</source>
        <translation>O esquema %1 não está embutido no programa</translation>
    </message>
    <message>
        <source>The data source of %1 is neither PostgreSQL nor SQL Server: there is no schema for it</source>
        <translation>A fonte de dados de %1 não é PostgreSQL nem SQL Server: não há esquema para ela</translation>
    </message>
    <message>
        <source>the ODBC data source %1</source>
        <translation>a fonte de dados ODBC %1</translation>
    </message>
    <message>
        <source>The database %1 has no table %2</source>
        <translation>O banco de dados %1 não tem a tabela %2</translation>
    </message>
    <message>
        <source>The database %1 has no tables %2</source>
        <translation>O banco de dados %1 não tem as tabelas %2</translation>
    </message>
</context>
<context>
    <name>Sintegra</name>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Não foi possível gravar %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>No SINTEGRA records were written: %n row(s) have no exact record</source>
        <translation>
            <numerusform>Nenhum registro SINTEGRA foi gravado: %n linha não tem registro exato</numerusform>
            <numerusform>Nenhum registro SINTEGRA foi gravado: %n linhas não têm registro exato</numerusform>
        </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>aviso: </translation>
    </message>
    <message>
        <source>No summary rows from %1 to %2: run &apos;orvek-cli export --inicio %1 --final %2&apos; first.
</source>
        <translation>Não há linhas de resumo de %1 a %2: execute antes &apos;orvek-cli export --inicio %1 --final %2&apos;.
</translation>
    </message>
    <message>
        <source>Wrote %1 60M and %2 60A records to %3
</source>
        <translation>Gravados %1 registros 60M e %2 registros 60A em %3
</translation>
    </message>
    <message>
        <source>is NULL</source>
        <translation>é NULL</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>está vazio</translation>
    </message>
    <message>
        <source>holds a character that is not printable ASCII</source>
        <translation>contém um caractere que não é ASCII imprimível</translation>
    </message>
    <message>
        <source>begins or ends with a blank</source>
        <translation>começa ou termina com um espaço</translation>
    </message>
    <message>
        <source>has more than %1 characters</source>
        <translation>tem mais de %1 caracteres</translation>
    </message>
    <message>
        <source>is not 1 to %1 digits</source>
        <translation>não tem de 1 a %1 dígitos</translation>
    </message>
    <message>
        <source>is not a whole number</source>
        <translation>não é um número inteiro</translation>
    </message>
    <message>
        <source>has more than %1 digits</source>
        <translation>tem mais de %1 dígitos</translation>
    </message>
    <message>
        <source>has more than 2 decimals</source>
        <translation>tem mais de 2 casas decimais</translation>
    </message>
    <message>
        <source>has more than %1 integer digits</source>
        <translation>tem mais de %1 dígitos inteiros</translation>
    </message>
    <message>
        <source>is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate above 0 and below 100 with at most 2 decimals</source>
        <translation>não é um código tributário (T, N, F, ISS, CANC, DESC) nem uma alíquota acima de 0 e abaixo de 100 com no máximo 2 casas decimais</translation>
    </message>
    <message>
        <source>is kept as a binary floating-point number with more than 15 significant digits, so its exact value is not known</source>
        <translation>está guardado como número binário de ponto flutuante com mais de 15 dígitos significativos, então seu valor exato não é conhecido</translation>
    </message>
    <message>
        <source>is not a number</source>
        <translation>não é um número</translation>
    </message>
    <message>
        <source>is negative</source>
        <translation>é negativo</translation>
    </message>
    <message>
        <source>OrvekMestre holds more than one row for this day and printer</source>
        <translation>OrvekMestre tem mais de uma linha para este dia e impressora</translation>
    </message>
    <message>
        <source>OrvekAnalitico holds rows for this day and printer, but OrvekMestre none</source>
        <translation>OrvekAnalitico tem linhas para este dia e impressora, mas OrvekMestre nenhuma</translation>
    </message>
    <message>
        <source>a second row with the code %1 for this day and printer</source>
        <translation>uma segunda linha com o código %1 para este dia e impressora</translation>
    </message>
    <message>
        <source>differs from the sum of its 60A amounts, %1</source>
        <translation>difere da soma dos valores dos seus 60A, %1</translation>
    </message>
    <message>
        <source>The summary tables were read with an unexpected number of columns</source>
        <translation>As tabelas de resumo foram lidas com um número inesperado de colunas</translation>
    </message>
    <message>
        <source>No SINTEGRA records were written: the summary of these days is not whole</source>
        <translation>Nenhum registro SINTEGRA foi gravado: o resumo destes dias não está inteiro</translation>
    </message>
    <message>
        <source>No summary rows from %1 to %2, so %3 was not written: run &apos;orvek-cli export --inicio %1 --final %2&apos; first.
</source>
        <translation>Não há linhas de resumo de %1 a %2, então %3 não foi gravado: rode antes &apos;orvek-cli export --inicio %1 --final %2&apos;.
</translation>
    </message>
    <message>
        <source>is not one of the ECF codes 2B, 2C and 2D</source>
        <translation>não é um dos códigos de ECF 2B, 2C e 2D</translation>
    </message>
    <message>
        <source>OrvekMestre holds this day and printer, but OrvekAnalitico none of its items in BR_ITENS_RZ</source>
        <translation>OrvekMestre tem este dia e impressora, mas OrvekAnalitico nenhum dos seus itens de BR_ITENS_RZ</translation>
    </message>
    <message>
        <source>a Z reduction in BR_REDUCAOZ that OrvekMestre lacks (not summarised)</source>
        <translation>uma redução Z em BR_REDUCAOZ que falta em OrvekMestre (não resumida)</translation>
    </message>
</context>
<context>
    <name>SourceRowRefusal</name>
    <message>
        <source>NULL: a summary row with no printer serial is never recognised by later runs, and each would write it again</source>
        <translation>NULL: uma linha de resumo sem a série da impressora nunca é reconhecida pelas execuções seguintes, e cada uma a gravaria de novo</translation>
    </message>
    <message>
        <source>&apos;%1&apos; carries a time of day: its summary row would be stored under the day alone, which later runs do not recognise, and each would write it again</source>
        <translation>&apos;%1&apos; traz uma hora do dia: sua linha de resumo seria guardada só com o dia, que as execuções seguintes não reconhecem, e cada uma a gravaria de novo</translation>
    </message>
    <message>
        <source>%1 is written &apos;%2&apos; by the short date pattern %3 and would be stored as %4, which later runs do not recognise, and each would write it again</source>
        <translation>%1 é escrito &apos;%2&apos; pelo padrão de data abreviada %3 e seria guardado como %4, que as execuções seguintes não reconhecem, e cada uma o gravaria de novo</translation>
    </message>
    <message>
        <source>no day</source>
        <translation>sem dia</translation>
    </message>
    <message>
        <source>Z reduction of %1, printer %2, column %3: %4</source>
        <translation>Redução Z de %1, impressora %2, coluna %3: %4</translation>
    </message>
    <message>
        <source>Z reduction of %1, printer %2: %3</source>
        <translation>Redução Z de %1, impressora %2: %3</translation>
    </message>
    <message>
        <source>Item &apos;%1&apos; of %2, printer %3, column %4: %5</source>
        <translation>Item &apos;%1&apos; de %2, impressora %3, coluna %4: %5</translation>
    </message>
    <message>
        <source>column %1: %2</source>
        <translation>coluna %1: %2</translation>
    </message>
</context>
<context>
    <name>SqliteBackend</name>
    <message>
        <source>The database directory %1 does not exist</source>
        <translation>A pasta do banco de dados %1 não existe</translation>
    </message>
    <message>
        <source>The database file %1 cannot be used in WAL mode</source>
        <translation>O arquivo de banco de dados %1 não pode ser usado no modo WAL</translation>
    </message>
    <message>
        <source>The database is not open</source>
        <translation>O banco de dados não está aberto</translation>
    </message>
    <message>
        <source> (the transaction was rolled back)</source>
        <translation> (a transação foi desfeita)</translation>
    </message>
    <message>
        <source>A transaction is already active</source>
        <translation>Já há uma transação ativa</translation>
    </message>
    <message>
        <source>No transaction is active</source>
        <translation>Não há transação ativa</translation>
    </message>
    <message>
        <source>The database file %1 is locked: another program is writing to it, and still was after %2 seconds</source>
        <translation>O arquivo de banco de dados %1 está bloqueado: outro programa está gravando nele, e ainda estava após %2 segundos</translation>
    </message>
    <message>
        <source>The folder %1 is read-only: SQLite must create its working files there to write %2</source>
        <translation>A pasta %1 é somente leitura: o SQLite precisa criar nela seus arquivos de trabalho para gravar %2</translation>
    </message>
    <message>
        <source>The statement text holds a second statement, which is not run: %1</source>
        <translation>O texto do comando contém um segundo comando, que não é executado: %1</translation>
    </message>
    <message>
        <source>No space left on the disk of the temporary folder %1</source>
        <translation>Sem espaço em disco na pasta temporária %1</translation>
    </message>
    <message>
        <source>No space left on the disk to write %1 (or on that of the temporary folder %2)</source>
        <translation>Sem espaço em disco para gravar %1 (ou no da pasta temporária %2)</translation>
    </message>
    <message>
        <source>The database file %1 does not exist, nor the Paradox table BR_REDUCAOZ.DB beside it</source>
        <translation>O arquivo de banco de dados %1 não existe, nem a tabela Paradox BR_REDUCAOZ.DB ao lado dele</translation>
    </message>
</context>
<context>
    <name>SqliteConnection</name>
    <message>
        <source>Cannot open the database file %1: %2</source>
        <translation>Não foi possível abrir o arquivo de banco de dados %1: %2</translation>
    </message>
</context>
<context>
    <name>SqliteCursor</name>
    <message>
        <source>The statement has more parameters than values</source>
        <translation>O comando tem mais parâmetros do que valores</translation>
    </message>
    <message>
        <source>The query returns no rows</source>
        <translation>A consulta não retorna linhas</translation>
    </message>
    <message>
        <source>Column %1 holds &apos;%2&apos;, which is not a 32-bit integer</source>
        <translation>A coluna %1 contém &apos;%2&apos;, que não é um inteiro de 32 bits</translation>
    </message>
    <message>
        <source>Column %1 holds &apos;%2&apos;, which is not a date</source>
        <translation>A coluna %1 contém &apos;%2&apos;, que não é uma data</translation>
    </message>
</context>
<context>
    <name>SqliteDayConversion</name>
    <message>
        <source>&apos;%1&apos; is not a day written as %2</source>
        <translation>&apos;%1&apos; não é um dia escrito como %2</translation>
    </message>
</context>
<context>
    <name>TFOrvek</name>
    <message>
        <source>Waiting for another run...</source>
        <translation>Aguardando outra execução...</translation>
    </message>
</context>
<context>
    <name>Verificar</name>
    <message>
        <source>%1 (note)</source>
        <translation>%1 (observação)</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Dia</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Impressora</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Verificação</translation>
    </message>
    <message>
        <source>Expected</source>
        <translation>Esperado</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Encontrado</translation>
    </message>
    <message>
        <source>%1 %2 %3: expected %4, found %5
</source>
        <translation>%1 %2 %3: esperado %4, encontrado %5
</translation>
    </message>
    <message>
        <source>From %1 to %2: </source>
        <translation>De %1 a %2: </translation>
    </message>
    <message numerus="yes">
        <source>%n finding(s)</source>
        <translation>
            <numerusform>%n achado</numerusform>
            <numerusform>%n achados</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n note(s)</source>
        <translation>
            <numerusform>%n observação</numerusform>
            <numerusform>%n observações</numerusform>
        </translation>
    </message>
    <message>
        <source>A summary value differs from what the source gives now: the source was corrected after it was summarised. Summarise those days afresh with &apos;orvek-cli refazer --inicio %1 --final %2&apos;.
</source>
        <translation>Um valor de resumo difere do que a origem dá agora: a origem foi corrigida depois de resumida. Resuma esses dias de novo com &apos;orvek-cli refazer --inicio %1 --final %2&apos;.
</translation>
    </message>
</context>
<context>
    <name>Verification</name>
    <message>
        <source>more than 16 integer digits</source>
        <translation>mais de 16 dígitos inteiros</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhum</translation>
    </message>
    <message>
        <source>a counter above 0</source>
        <translation>um contador acima de 0</translation>
    </message>
    <message>
        <source>first at most the last, %1</source>
        <translation>inicial no máximo o final, %1</translation>
    </message>
    <message>
        <source>first %1</source>
        <translation>inicial %1</translation>
    </message>
    <message>
        <source>first above the previous last, %1</source>
        <translation>inicial acima do final anterior, %1</translation>
    </message>
    <message>
        <source>first %1 (a gap)</source>
        <translation>inicial %1 (um salto)</translation>
    </message>
    <message>
        <source>CRO %1</source>
        <translation>CRO %1</translation>
    </message>
    <message>
        <source>CRO %1 (restarted)</source>
        <translation>CRO %1 (reiniciado)</translation>
    </message>
    <message>
        <source>reduction counter (CRZ)</source>
        <translation>contador de reduções (CRZ)</translation>
    </message>
    <message>
        <source>operation counter (COO)</source>
        <translation>contador de operações (COO)</translation>
    </message>
    <message>
        <source>grand total (GT)</source>
        <translation>totalizador geral (GT)</translation>
    </message>
    <message>
        <source>gross sales vs items</source>
        <translation>venda bruta x itens</translation>
    </message>
    <message>
        <source>summary vs source</source>
        <translation>resumo x origem</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>parada</translation>
    </message>
    <message>
        <source>The tables were read with an unexpected number of columns</source>
        <translation>As tabelas foram lidas com um número inesperado de colunas</translation>
    </message>
    <message>
        <source>reductions up to %1, as other printers have</source>
        <translation>reduções até %1, como as outras impressoras</translation>
    </message>
    <message>
        <source>none after this day</source>
        <translation>nenhuma depois deste dia</translation>
    </message>
    <message>
        <source>a row in OrvekMestre</source>
        <translation>uma linha em OrvekMestre</translation>
    </message>
    <message>
        <source>none: not summarised</source>
        <translation>nenhuma: não resumida</translation>
    </message>
    <message>
        <source>rows in OrvekAnalitico</source>
        <translation>linhas em OrvekAnalitico</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>ilegível</translation>
    </message>
    <message>
        <source>left out: %1</source>
        <translation>deixado de fora: %1</translation>
    </message>
    <message>
        <source>VendaBruta %1</source>
        <translation>VendaBruta %1</translation>
    </message>
    <message>
        <source>sum of the analytic rows %1</source>
        <translation>soma das linhas analíticas %1</translation>
    </message>
    <message>
        <source>a Z reduction in BR_REDUCAOZ</source>
        <translation>uma redução Z em BR_REDUCAOZ</translation>
    </message>
    <message>
        <source>an OrvekMestre row without one</source>
        <translation>uma linha de OrvekMestre sem ela</translation>
    </message>
    <message>
        <source>OrvekAnalitico rows without one</source>
        <translation>linhas de OrvekAnalitico sem ela</translation>
    </message>
</context>
<context>
    <name>WholeRange</name>
    <message>
        <source>Their items were left out when they were summarised: correct those items in BR_ITENS_RZ (the export lists each one it leaves out, with the reason) and run &apos;%1&apos; again.
</source>
        <translation>Seus itens ficaram de fora quando foram resumidos: corrija esses itens em BR_ITENS_RZ (a exportação lista cada um que deixa de fora, com o motivo) e rode &apos;%1&apos; de novo.
</translation>
    </message>
    <message>
        <source>%1; left out, as --aceitar-pendencias asks</source>
        <translation>%1; deixada de fora, como pede --aceitar-pendencias</translation>
    </message>
    <message>
        <source>Run &apos;%1&apos; first, or pass --aceitar-pendencias to write the days and printers that are summarised without these.
</source>
        <translation>Rode antes &apos;%1&apos;, ou passe --aceitar-pendencias para gravar os dias e impressoras resumidos sem estes.
</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Standard output could not be written in full</source>
        <translation>A saída padrão não pôde ser gravada por completo</translation>
    </message>
    <message>
        <source>Run &apos;orvek-cli --help&apos; for more.
</source>
        <translation>Execute &apos;orvek-cli --help&apos; para mais informações.
</translation>
    </message>
    <message>
        <source>Orvek: there is no graphical display to open the window on (DISPLAY or WAYLAND_DISPLAY); orvek-cli runs the same export without one.</source>
        <translation>Orvek: não há tela gráfica em que abrir a janela (DISPLAY ou WAYLAND_DISPLAY); o orvek-cli faz a mesma exportação sem tela.</translation>
    </message>
</context>
</TS>
