#pragma once
// The real main window with the execution engine installed, connected to a
// fresh EMPLOYEE copy on the embedded engine. The object tree is not built
// here: its refresh is counted instead, and the exports are recorded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <memory>
#include <vector>

#include "execution/Execucao.h"
#include "execution/GradeResultado.h"
#include "ib/Query.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

class JanelaExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        InstalarExecucao();
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        ganchosOriginais_ = TFPrincipal::ganchos();
        GanchosPrincipal& g = TFPrincipal::ganchos();
        g.montarObjetos = [this] { ++arvores; };
        // Every run the window asks for, with what it was given and its outcome.
        g.executarSQL = [this, motor = g.executarSQL](const QString& texto) {
            const bool resultado = motor(texto);
            enviados << texto;
            resultados.push_back(resultado);
            return resultado;
        };
        GanchosExportacao& e = ganchosExportacao();
        e.Criarplanilha1Click = [this](TFPrincipal&) { exportacoes << "XLS"; };
        e.Criartxt1Click = [this](TFPrincipal&) { exportacoes << "TXT"; };
        e.Criarbanco1Click = [this](TFPrincipal&) { exportacoes << "GDB"; };
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        TFPrincipal::ganchos() = ganchosOriginais_;
        ganchosExportacao() = {};
        platform::definirPastaPrograma(QString());
    }

    void conectar() {
        if (banco.isEmpty()) banco = testsupport::copyOfEmployee(pasta);
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        arvores = 0;  // the load that every connect makes
    }

    // Puts the text in the editor and presses the execute button.
    void executar(const QString& texto) {
        janela->RSQL->setPlainText(texto);
        janela->PageControl2->setCurrentIndex(0);
        janela->AtualizarEstados();
        janela->SBExecutar->click();
    }

    QStringList mensagens() const {
        QStringList linhas;
        for (int i = 0; i < janela->LBMensagens->count(); ++i)
            linhas << janela->LBMensagens->item(i)->text();
        return linhas;
    }

    // The first value of a query run in the window's own transaction.
    QString consultar(const QString& sql) {
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        q.setSql(sql);
        q.open();
        return q.asString(0);
    }

    // The first value of a query run on a connection of its own, which sees
    // only what was committed.
    QString consultarFora(const QString& sql) {
        ib::Database outro;
        outro.databaseName = banco;
        testsupport::setCredentials(outro, "SYSDBA", "masterkey");
        outro.open();
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        q.setSql(sql);
        q.open();
        return q.asString(0);
    }

    ModeloResultado& modelo() const { return *ModeloGridSQL(*janela); }

    testsupport::TempFolder pasta;
    QString banco;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    int arvores = 0;
    QStringList enviados;
    std::vector<bool> resultados;
    QStringList exportacoes;

private:
    GanchosPrincipal ganchosOriginais_;
};

// Each expected line is exact, except "<hora>" (a server time, hh:nn:ss) and
// "<*>" (anything, line breaks included).
inline ::testing::AssertionResult linhasConferem(const QStringList& reais,
                                                 const QStringList& esperadas) {
    bool confere = reais.size() == esperadas.size();
    for (qsizetype i = 0; confere && i < reais.size(); ++i) {
        QString padrao = QRegularExpression::escape(esperadas[i]);
        padrao.replace(QRegularExpression::escape("<hora>"), "\\d\\d:\\d\\d:\\d\\d");
        padrao.replace(QRegularExpression::escape("<*>"), ".*");
        const QRegularExpression re(QRegularExpression::anchoredPattern(padrao),
                                    QRegularExpression::DotMatchesEverythingOption);
        confere = re.match(reais[i]).hasMatch();
    }
    if (confere) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n  got:\n    [" << reais.join("]\n    [").toStdString() << "]\n  expected:\n    ["
           << esperadas.join("]\n    [").toStdString() << "]";
}
