/*
 * Fills a fresh database with generated tables, indexes, triggers, views, procedures and
 * sequences, and turns parsed options into the sizes for it. The DDL runs in phases that share one
 * connection, transaction, query and statement counter. Tables come first because the indexes,
 * triggers and views name them.
 */
#include "BancoArvore.h"

#include <algorithm>

#include <QFile>
#include <functional>

#include "BenchSupport.h"
#include "ib/Database.h"
#include "ib/Query.h"

namespace bench {

namespace {

QString nome(const char* prefixo, int i) {
    // Pads to five digits: prefix T with 42 gives T00042, so names sort in numeric order up to
    // 99999. Longer numbers are kept whole.
    return QString::fromLatin1(prefixo) + QString::number(i).rightJustified(5, '0');
}

}  // namespace

void gerarBanco(const QString& caminho, const Tamanho& t) {
    QFile::remove(caminho);
    ib::Database::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192").arg(caminho));
    ib::Database db;
    db.databaseName = caminho;
    db.params = {QStringLiteral("user_name=SYSDBA")};
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setParamCheck(false);
    int pendentes = 0;
    const auto rodar = [&](const QString& sql) {
        q.setSql(sql);
        q.execSql();
        // Committing in batches of 200 keeps a transaction from growing with the catalogue. The
        // counter is shared with fase, which resets it.
        if (++pendentes == 200) {
            tr.commit();
            pendentes = 0;
        }
    };
    const auto fase = [&](const char* oque, int n, const std::function<void(int)>& f) {
        const double t0 = now();
        for (int i = 0; i < n; ++i) f(i);
        // A phase may end exactly on a batch: 5,000 tables make 25 full ones and leave nothing
        // open. Otherwise the remainder is committed here, before the next phase refers to it.
        if (tr.inTransaction()) tr.commit();
        pendentes = 0;
        info("catalogue: %d %s in %.1f s", n, oque, now() - t0);
    };
    // Each table references the one made before it (the first, itself).
    fase("tables", t.tabelas, [&](int i) {
        rodar(
            QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                           "VALOR NUMERIC(15,2), REF INTEGER REFERENCES %2 (ID), CRIADO TIMESTAMP)")
                .arg(nome("T", i), nome("T", i == 0 ? 0 : i - 1)));
    });
    fase("indexes", t.tabelas, [&](int i) {
        rodar(QStringLiteral("CREATE INDEX %1 ON %2 (NOME)").arg(nome("IX_T", i), nome("T", i)));
    });
    fase("triggers", t.tabelas, [&](int i) {
        rodar(QStringLiteral(
                  "CREATE TRIGGER %1 FOR %2 BEFORE INSERT AS BEGIN NEW.CRIADO = 'NOW'; END")
                  .arg(nome("BI_T", i), nome("T", i)));
        // Only the update trigger is ever inactive: on tables 0, 10, 20 and so on.
        rodar(QStringLiteral(
                  "CREATE TRIGGER %1 FOR %2 %3 BEFORE UPDATE AS BEGIN NEW.CRIADO = 'NOW'; END")
                  .arg(nome("BU_T", i), nome("T", i), i % 10 == 0 ? "INACTIVE" : "ACTIVE"));
    });
    // The modulo lets views outnumber tables by reusing them, so t.tabelas must not be zero when
    // views are asked for.
    fase("views", t.views, [&](int i) {
        rodar(QStringLiteral("CREATE VIEW %1 AS SELECT ID, NOME FROM %2")
                  .arg(nome("V", i), nome("T", i % t.tabelas)));
    });
    fase("procedures", t.procedures, [&](int i) {
        rodar(QStringLiteral("CREATE PROCEDURE %1 (A INTEGER, B VARCHAR(10), C DATE) "
                             "RETURNS (X INTEGER, Y VARCHAR(10), Z DATE) AS BEGIN X = A; Y = B; Z "
                             "= C; SUSPEND; END")
                  .arg(nome("P", i)));
    });
    fase("generators", t.generators,
         [&](int i) { rodar(QStringLiteral("CREATE SEQUENCE %1").arg(nome("G", i))); });
    db.close();
}

std::optional<Argumentos> lerArgumentos(const Options& opt) {
    Argumentos a;
    // An option that parseOptions could not use, such as a final --rows without a number, is also
    // in rest and is refused here.
    if (opt.rest.size() == 2 && opt.rest[0] == "--catalogue")
        a.guardado = QString::fromStdString(opt.rest[1]);
    else if (!opt.rest.empty())
        return std::nullopt;
    if (opt.rows > 0) {
        const Tamanho base;
        const double f = double(opt.rows) / base.tabelas;
        // With --rows 2500 the factor is 0.5: 500 views, 1,500 procedures, 150 generators. The
        // products are cut to whole numbers, so the floor of 1 keeps each kind present in tiny
        // catalogues.
        a.tamanho = {int(opt.rows), std::max(1, int(base.views * f)),
                     std::max(1, int(base.procedures * f)), std::max(1, int(base.generators * f))};
    }
    return a;
}

}  // namespace bench
