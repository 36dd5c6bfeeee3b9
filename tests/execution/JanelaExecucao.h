#pragma once
// The real main window with the execution engine installed, connected to a
// fresh EMPLOYEE copy on the embedded engine. The object tree is not built
// here: its refresh is counted instead, and the exports are recorded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <memory>
#include <optional>
#include <vector>

#include "execution/Execucao.h"
#include "execution/GradeResultado.h"
#include "ib/Query.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoExportacao.h"
#include "workspace/ServicoSQL.h"
#include "workspace/splash.h"

class JanelaExecucao : public ::testing::Test {
protected:
    // The tree's loads are counted, not made.
    struct ArvoreContada final : ServicoArvore {
        int* contagem;
        void MontarObjetos() override { ++*contagem; }
    };
    // Every run the window asks for, with what it was given and its outcome.
    struct MotorGravado final : ServicoSQL {
        JanelaExecucao* t;
        ServicoSQL* real;
        bool ExecutarSQL(const QString& texto) override {
            const bool resultado = real->ExecutarSQL(texto);
            t->enviados << texto;
            t->resultados.push_back(resultado);
            return resultado;
        }
        bool ExecutarComandos(const QStringList& comandos, bool atualizar) override {
            const bool resultado = real->ExecutarComandos(comandos, atualizar);
            // The whole list is appended but only one result, so enviados and resultados do not
            // run index for index: a call with three commands adds three texts and one outcome.
            // Recording follows the real call, so a call that throws leaves no trace in either
            // list.
            t->enviados << comandos;
            t->resultados.push_back(resultado);
            return resultado;
        }
        bool ExecutarConsulta(const QString& consulta) override {
            const bool resultado = real->ExecutarConsulta(consulta);
            t->enviados << consulta;
            t->resultados.push_back(resultado);
            return resultado;
        }
        void Executar() override { real->Executar(); }
        void CarregarUltimoSQL() override { real->CarregarUltimoSQL(); }
        bool SalvarUltimoSQL() override { return real->SalvarUltimoSQL(); }
    };
    struct ExportacoesGravadas final : ServicoExportacao {
        QStringList* feitas;
        void Criarplanilha1Click() override { *feitas << "XLS"; }
        void Criartxt1Click() override { *feitas << "TXT"; }
        void Criarbanco1Click() override { *feitas << "GDB"; }
        void PlanilhaDaTabela(ib::Table&) override { *feitas << "TABELA"; }
    };

    void SetUp() override {
        InstalarSubsistemas();
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        arvoreContada_.contagem = &arvores;
        motorGravado_.t = this;
        // Looked up before motor_ is filled; afterwards the lookup could give the recorder itself,
        // which would then forward to itself without end.
        motorGravado_.real = &Servico<ServicoSQL>::obter();
        exportacoesGravadas_.feitas = &exportacoes;
        arvore_.emplace(arvoreContada_);
        motor_.emplace(motorGravado_);
        exportacao_.emplace(exportacoesGravadas_);
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        if (janela) {
            // The answer has to be scripted before close(), which would otherwise meet a question
            // with no reply waiting.
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        exportacao_.reset();
        motor_.reset();
        arvore_.reset();
        platform::definirPastaPrograma(QString());
    }

    void conectar() {
        // Copied once per test, so a second conectar() finds the same database with whatever was
        // committed earlier.
        if (banco.isEmpty()) banco = testsupport::copyOfEmployee(pasta);
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        janela->SBCClick();
        // A failed ASSERT leaves only this function; the calling test carries on unless it checks
        // for a fatal failure.
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        arvores = 0;  // the load that every connect makes
    }

    // Puts the text in the editor and presses the execute button.
    void executar(const QString& texto) {
        janela->RSQL->setPlainText(texto);
        janela->PageControl2->setCurrentIndex(0);
        // click() does nothing on a disabled button, so the states are brought up to date with the
        // new text first.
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
        // Sharing the transaction shows pending work too: after an uncommitted insert, a count
        // here includes the new row while consultarFora() does not.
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
        // Declared after the connection and before the query, so destruction runs query,
        // transaction, connection.
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        q.setSql(sql);
        q.open();
        return q.asString(0);
    }

    ModeloResultado& modelo() const { return *ModeloGridSQL(*janela); }

    // Members are destroyed in reverse order, so the folder holding the database copy outlives the
    // window and its connection.
    testsupport::TempFolder pasta;
    QString banco;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    int arvores = 0;
    QStringList enviados;
    std::vector<bool> resultados;
    QStringList exportacoes;

private:
    ArvoreContada arvoreContada_;
    MotorGravado motorGravado_;
    ExportacoesGravadas exportacoesGravadas_;
    std::optional<Servico<ServicoArvore>::Substituto> arvore_;
    std::optional<Servico<ServicoSQL>::Substituto> motor_;
    std::optional<Servico<ServicoExportacao>::Substituto> exportacao_;
};

// Each expected line is exact, except "<hora>" (a server time, hh:nn:ss) and
// "<*>" (anything, line breaks included).
inline ::testing::AssertionResult linhasConferem(const QStringList& reais,
                                                 const QStringList& esperadas) {
    // Different sizes skip the loop, which keeps esperadas[i] within range.
    bool confere = reais.size() == esperadas.size();
    for (qsizetype i = 0; confere && i < reais.size(); ++i) {
        QString padrao = QRegularExpression::escape(esperadas[i]);
        // Escaping has already turned the marker into "\<hora\>", so it is searched for in that
        // form. "Fim <hora>" thus accepts "Fim 09:15:02"; only digits are checked, not a valid
        // time.
        padrao.replace(QRegularExpression::escape("<hora>"), "\\d\\d:\\d\\d:\\d\\d");
        padrao.replace(QRegularExpression::escape("<*>"), ".*");
        // Anchoring makes the pattern cover the whole line; without it, an expected "ok" would
        // also accept "not ok".
        const QRegularExpression re(QRegularExpression::anchoredPattern(padrao),
                                    QRegularExpression::DotMatchesEverythingOption);
        confere = re.match(reais[i]).hasMatch();
    }
    if (confere) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n  got:\n    [" << reais.join("]\n    [").toStdString() << "]\n  expected:\n    ["
           << esperadas.join("]\n    [").toStdString() << "]";
}
