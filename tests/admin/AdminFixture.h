// The main window for real with the administration installed, and what the
// administration tests ask of the databases they work on.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>

#include "admin/Administracao.h"
#include "ib/Database.h"
#include "ib/DatabaseInfo.h"
#include "ib/Query.h"
#include "platform/ArquivoPerfil.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

namespace admintest {

// Where a database lives: the embedded engine (a path alone) or the test
// server (host/port:path, files in its folder).
struct Lugar {
    bool tcp = false;
    testsupport::TestServer servidor{};

    static Lugar embutido() { return {}; }
    static Lugar doServidor() { return {true, testsupport::TestServer::get()}; }
    QString senha() const { return tcp ? servidor.password : QStringLiteral("masterkey"); }
    // The database string the user would type.
    QString banco(const QString& caminho) const {
        return tcp ? servidor.databaseName(caminho) : caminho;
    }
    QString employee(const testsupport::TempFolder& pasta, const QString& nome) const {
        return tcp ? servidor.copyOfEmployee(nome) : testsupport::copyOfEmployee(pasta, nome);
    }
    QString arquivo(const testsupport::TempFolder& pasta, const QString& nome) const {
        return tcp ? servidor.dataDir + QLatin1Char('/') + QFileInfo(pasta.path()).fileName() +
                         QLatin1Char('-') + nome
                   : pasta.file(nome);
    }
    void abrir(ib::Database& db, const QString& caminho) const {
        db.databaseName = banco(caminho);
        testsupport::setCredentials(db, QStringLiteral("SYSDBA"), senha());
        db.open();
    }
    // Every row of the query, the columns joined by "|".
    QStringList linhas(const QString& caminho, const QString& sql) const {
        ib::Database db;
        abrir(db, caminho);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setSql(sql);
        q.open();
        QStringList linhas;
        for (; !q.eof(); q.next()) {
            QStringList campos;
            for (int i = 0; i < q.fieldCount(); ++i)
                campos << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i));
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }
    long long pagina(const QString& caminho) const {
        ib::Database db;
        abrir(db, caminho);
        return ib::DatabaseInfo::read(db).pageSize;
    }
    // Online (no shutdown state) and openable.
    bool online(const QString& caminho) const {
        return linhas(caminho, "select mon$shutdown_mode from mon$database").value(0) == "0";
    }
    QStringList indicesInativos(const QString& caminho) const {
        return linhas(caminho,
                      "select trim(rdb$index_name) from rdb$indices where "
                      "coalesce(rdb$index_inactive, 0) <> 0 order by 1");
    }
    // A new database of `pagina` bytes a page, with a table T of `linhas`
    // rows: an integer key and a UTF8 text under an index of its own, of
    // `largura` characters (4 bytes each in the key).
    QString bancoComIndice(const testsupport::TempFolder& pasta, const QString& nome, int pagina,
                           int largura, int linhas) const {
        const QString caminho = arquivo(pasta, nome);
        QFile::remove(caminho);
        ib::Database::createDatabase(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' PAGE_SIZE %3 "
                           "DEFAULT CHARACTER SET UTF8")
                .arg(banco(caminho), senha())
                .arg(pagina));
        ib::Database db;
        abrir(db, caminho);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(%1) "
                             "CHARACTER SET UTF8)")
                  .arg(largura),
              QStringLiteral("CREATE INDEX T_NOME ON T (NOME)")}) {
            q.setSql(sql);
            q.execSql();
            tr.commit();
        }
        q.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO "
                                "BEGIN INSERT INTO T VALUES (:I, 'Ação nº ' || :I || ' ' || "
                                "LPAD('', %2, 'é')); I = I + 1; END END")
                     .arg(linhas)
                     .arg(largura / 2));
        q.execSql();
        tr.commit();
        return caminho;
    }
    // The rows of T, digested, with their number.
    QString somaDeT(const QString& caminho) const {
        const QStringList l = linhas(caminho, "select id, nome from t order by id");
        return QString::number(l.size()) + ":" +
               QCryptographicHash::hash(l.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex();
    }
    // Every user table with its number of rows.
    QMap<QString, long long> contagens(const QString& caminho) const {
        QMap<QString, long long> r;
        const QStringList tabelas =
            linhas(caminho,
                   "select trim(rdb$relation_name) from rdb$relations where "
                   "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1");
        for (const QString& t : tabelas)
            r[t] = linhas(caminho, "select count(*) from " + t).value(0).toLongLong();
        return r;
    }
    // A digest of every row of the tables that hold the most varied types.
    QByteArray soma(const QString& caminho) const {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char* sql : {"select * from employee order by emp_no",
                                "select * from salary_history order by emp_no, change_date",
                                "select * from proj_dept_budget order by 1, 2, 3"})
            h.addData(linhas(caminho, sql).join(QLatin1Char('\n')).toUtf8());
        return h.result().toHex();
    }
    // The names of everything the catalogue holds that a user made.
    QStringList catalogo(const QString& caminho) const {
        QStringList r;
        const char* consultas[] = {
            "select 'REL ' || trim(rdb$relation_name) || ' ' || coalesce(rdb$relation_type, 0) "
            "from rdb$relations where coalesce(rdb$system_flag, 0) = 0 order by 1",
            "select 'COL ' || trim(rdb$relation_name) || '.' || trim(rdb$field_name) || ' ' || "
            "trim(rdb$field_source) from rdb$relation_fields where coalesce(rdb$system_flag, 0) = "
            "0 "
            "order by 1",
            "select 'PRC ' || trim(rdb$procedure_name) from rdb$procedures "
            "where coalesce(rdb$system_flag, 0) = 0 order by 1",
            "select 'TRG ' || trim(rdb$trigger_name) from rdb$triggers "
            "where coalesce(rdb$system_flag, 0) = 0 order by 1",
            "select 'GEN ' || trim(rdb$generator_name) from rdb$generators "
            "where coalesce(rdb$system_flag, 0) = 0 order by 1",
            "select 'DOM ' || trim(rdb$field_name) from rdb$fields "
            "where coalesce(rdb$system_flag, 0) = 0 and rdb$field_name not starting 'RDB$' "
            "order by 1",
            "select 'IDX ' || trim(rdb$index_name) from rdb$indices "
            "where coalesce(rdb$system_flag, 0) = 0 order by 1",
            "select 'EXC ' || trim(rdb$exception_name) from rdb$exceptions order by 1",
        };
        for (const char* sql : consultas) r << linhas(caminho, QString::fromUtf8(sql));
        return r;
    }
};

// Writes bytes into the file at a page of `tipo` (5 data, 7 index b-tree)
// that belongs to relation `relacao` (and, for an index page, to index number
// `indice` at leaf level): the pages are found by reading the file's page
// headers, and the middle one of those that match is the one spoiled, the
// same one on every run. Returns its number, or -1.
inline long long danificarPagina(const QString& arquivo, int pagina, int tipo, int relacao,
                                 int indice, bool soOTipo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return -1;
    const QByteArray todo = f.readAll();
    auto u16 = [&](qint64 at) { return int(quint8(todo[at])) | (int(quint8(todo[at + 1])) << 8); };
    QList<qint64> achadas;
    for (qint64 n = 0; (n + 1) * pagina <= todo.size(); ++n) {
        const qint64 base = n * pagina;
        if (quint8(todo[base]) != tipo) continue;
        if (tipo == 5 && u16(base + 20) == relacao) achadas << n;
        if (tipo == 7 && u16(base + 28) == relacao && quint8(todo[base + 32]) == indice &&
            quint8(todo[base + 33]) == 0)
            achadas << n;
    }
    if (achadas.isEmpty()) return -1;
    const qint64 n = achadas[achadas.size() / 2];
    if (soOTipo) {
        // A data page that says it is an index page: no reader gets past it.
        f.seek(n * pagina);
        f.write(QByteArray(1, char(7)));
    } else {
        f.seek(n * pagina + 200);
        f.write(QByteArray(1000, char(0xAA)));
    }
    f.close();
    return n;
}

class AdminTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstalarSubsistemas(); }
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        QDir().mkpath(servidorPasta());
        // Each test has its own temporary backup files: tests run side by side.
        platform::ArquivoPerfil ini(caminhoAdministracaoIni());
        ini.gravarTexto("ADMINISTRACAO", "BANCOZERO", bancoZero());
        ini.gravarTexto("ADMINISTRACAO", "CORRECAO", correcao());
        ini.salvar(platform::ArquivoPerfil::Acesso::SoDono);
    }
    void TearDown() override {
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        platform::definirPastaPrograma(QString());
    }
    // Temporary backup files where a server on this machine can write them too.
    QString bancoZero() const { return servidorPasta() + "/_BancoZero.gdb"; }
    QString correcao() const { return servidorPasta() + "/Correcao.gdb"; }
    QString servidorPasta() const {
        const QString dir = testsupport::TestServer::available()
                                ? testsupport::TestServer::get().dataDir
                                : pasta.path();
        return dir + QLatin1Char('/') + QFileInfo(pasta.path()).fileName();
    }
    // What a run left of its work files: its folders in the program's own place.
    QStringList sobras() const {
        QStringList r;
        for (const QString& d :
             {servidorPasta(), QFileInfo(servidorPasta()).absolutePath(), pasta.path()})
            for (const QString& e : QDir(d).entryList({"vandrel-trabalho-*"}, QDir::AllEntries))
                r << d + "/" + e;
        return r;
    }
    void abrir() {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the window first, then the dialog script, and the
    // folder with the files last.
    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
};

}  // namespace admintest
