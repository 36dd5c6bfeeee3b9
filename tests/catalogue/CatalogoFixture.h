#pragma once
// The main window for real, offscreen, with the catalogue installed, connected
// to a fresh copy of EMPLOYEE (or another database), and a small stand-in for
// the execution engine that runs what it is given on the main connection and
// remembers every text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/Catalogo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoSQL.h"
#include "workspace/splash.h"

class CatalogoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstalarSubsistemas(); }

    // The engine's place is taken by motor(); the last-SQL file stays the real one's.
    class MotorDeTeste final : public ServicoSQL {
    public:
        MotorDeTeste(CatalogoTest& teste, ServicoSQL& real) : teste_(teste), real_(real) {}
        bool ExecutarSQL(const QString& texto) override { return teste_.motor(texto); }
        // Each statement as it is, whole: never read for "%" or "AT_OBJ".
        bool ExecutarComandos(const QStringList& comandos, bool) override {
            bool todos = true;
            for (const QString& c : comandos) todos = teste_.motor(c, true) && todos;
            return todos;
        }
        bool ExecutarConsulta(const QString& consulta) override {
            return teste_.motor(consulta, true);
        }
        void Executar() override { real_.Executar(); }
        void CarregarUltimoSQL() override { real_.CarregarUltimoSQL(); }
        bool SalvarUltimoSQL() override { return real_.SalvarUltimoSQL(); }

    private:
        CatalogoTest& teste_;
        ServicoSQL& real_;
    };

    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        motorDeTeste.emplace(*this, Servico<ServicoSQL>::obter());
        substituto.emplace(*motorDeTeste);
    }

    static void montarObjetos() { Servico<ServicoArvore>::obter().MontarObjetos(); }

    void TearDown() override {
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        substituto.reset();
        platform::definirPastaPrograma(QString());
    }

    // The engine's rules that matter here: "%" forbids the refresh, "AT_OBJ" only
    // refreshes, a definition statement refreshes the tree after it ran.
    bool motor(const QString& recebido, bool inteiro = false) {
        enviados << recebido;
        QString texto = recebido;
        const bool atualizar = inteiro || !texto.startsWith(QLatin1Char('%'));
        if (!atualizar) texto.remove(0, 1);
        if (!inteiro && texto.toUpper() == QLatin1String("AT_OBJ")) {
            montarObjetos();
            return false;
        }
        try {
            ib::Query q(&janela->IBBanco, &janela->IBTransacao);
            q.setParamCheck(false);
            q.setSql(texto);
            if (texto.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
                q.open();
                q.last();
                linhasDoUltimoSelect = q.recordCount();
            } else {
                q.execSql();
            }
        } catch (const ib::Error& e) {
            errosDoMotor << e.message();
            return false;
        }
        if (atualizar &&
            (texto.contains(QLatin1String("CREATE")) || texto.contains(QLatin1String("ALTER")) ||
             texto.contains(QLatin1String("DROP"))))
            montarObjetos();
        return true;
    }

    void abrir() {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }

    void conectar(const QString& banco) {
        if (!janela) abrir();
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText(QStringLiteral("SYSDBA"));
        janela->EDSenha->setText(QStringLiteral("masterkey"));
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }

    void conectarEmployee() { conectar(testsupport::copyOfEmployee(pasta)); }

    // A statement on the main connection, committed.
    void executar(const QString& sql) {
        ib::Transaction t(&janela->IBBanco);
        ib::Query q(&janela->IBBanco, &t);
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
        t.commit();
    }

    // The first column of the first row of a query on the main connection.
    QString valor(const QString& sql) {
        ib::Transaction t(&janela->IBBanco);
        ib::Query q(&janela->IBBanco, &t);
        q.setSql(sql);
        q.open();
        const QString v = q.eof() ? QString() : q.asString(0);
        t.commit();
        return v;
    }

    QTreeWidget* arvore() const { return janela->TVObjetos; }

    // The root whose caption starts with the category's name and " (".
    QTreeWidgetItem* raiz(const QString& nome) const {
        for (int i = 0; i < arvore()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* r = arvore()->topLevelItem(i);
            if (r->text(0).startsWith(nome + QStringLiteral(" ("))) return r;
        }
        return nullptr;
    }

    static QTreeWidgetItem* filho(QTreeWidgetItem* pai, const QString& legenda) {
        if (!pai) return nullptr;
        for (int i = 0; i < pai->childCount(); ++i)
            if (pai->child(i)->text(0) == legenda) return pai->child(i);
        return nullptr;
    }

    static QStringList legendas(const QTreeWidgetItem* pai) {
        QStringList l;
        if (pai)
            for (int i = 0; i < pai->childCount(); ++i) l << pai->child(i)->text(0);
        return l;
    }

    void selecionar(QTreeWidgetItem* no) {
        ASSERT_NE(no, nullptr);
        arvore()->setCurrentItem(no);
    }

    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    QStringList enviados;
    QStringList errosDoMotor;
    int linhasDoUltimoSelect = -1;
    std::optional<MotorDeTeste> motorDeTeste;
    std::optional<Servico<ServicoSQL>::Substituto> substituto;
};
