#pragma once
// The main window for real, offscreen, connected to a fresh EMPLOYEE copy,
// with every subsystem installed and the real execution engine behind a
// recorder: every text a builder hands to ExecutarSQL, and its outcome.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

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

// Runs `passo` on the modal dialog of type D once it is shown, then closes
// it if it is still open, so that a failing test never blocks in exec().
template <class D, class F>
inline void noModal(F passo) {
    QTimer::singleShot(0, [passo] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        passo(*d);
        if (d->isVisible()) d->reject();
    });
}

class ConstrutoresTest : public ::testing::Test {
protected:
    struct MotorGravado final : ServicoSQL {
        ConstrutoresTest* t;
        ServicoSQL* real;
        bool ExecutarSQL(const QString& texto) override {
            t->enviados << texto;
            const bool r = real->ExecutarSQL(texto);
            t->resultados.push_back(r);
            return r;
        }
        // A list of the program's own statements is recorded statement by statement.
        bool ExecutarComandos(const QStringList& comandos, bool atualizar) override {
            t->enviados << comandos;
            const bool r = real->ExecutarComandos(comandos, atualizar);
            t->resultados.push_back(r);
            return r;
        }
        bool ExecutarConsulta(const QString& consulta) override {
            t->enviados << consulta;
            const bool r = real->ExecutarConsulta(consulta);
            t->resultados.push_back(r);
            return r;
        }
        void Executar() override { real->Executar(); }
        void CarregarUltimoSQL() override { real->CarregarUltimoSQL(); }
        bool SalvarUltimoSQL() override { return real->SalvarUltimoSQL(); }
    };

    static void SetUpTestSuite() { InstalarSubsistemas(); }

    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        motor_.t = this;
        motor_.real = &Servico<ServicoSQL>::obter();
        substituto_.emplace(motor_);
        banco = testsupport::copyOfEmployee(pasta);
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText(QStringLiteral("SYSDBA"));
        janela->EDSenha->setText(QStringLiteral("masterkey"));
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }

    void TearDown() override {
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        substituto_.reset();
        platform::definirPastaPrograma(QString());
    }

    // Statements of the test's own, committed, then the tree loaded again.
    void preparar(const QStringList& comandos) {
        for (const QString& sql : comandos) {
            ib::Transaction t(&janela->IBBanco);
            ib::Query q(&janela->IBBanco, &t);
            q.setParamCheck(false);
            q.setSql(sql);
            q.execSql();
            t.commit();
        }
        // The main transaction is a snapshot: a new one sees what was made.
        if (janela->IBTransacao.inTransaction()) janela->IBTransacao.commit();
        Servico<ServicoArvore>::obter().MontarObjetos();
        enviados.clear();
        resultados.clear();
    }

    // Every row of a query (columns joined by "|"), in a transaction of its own
    // that sees what was committed.
    QStringList linhas(const QString& sql) {
        ib::Transaction t(&janela->IBBanco);
        ib::Query q(&janela->IBBanco, &t);
        q.setSql(sql);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next()) {
            QStringList colunas;
            for (int c = 0; c < q.fieldCount(); ++c)
                colunas << (q.isNull(c) ? QStringLiteral("<null>") : q.asString(c));
            r << colunas.join(u'|');
        }
        q.close();
        t.commit();
        return r;
    }
    QString valor(const QString& sql) {
        const QStringList r = linhas(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    // Whether the statement runs (and is committed) on the main connection.
    bool roda(const QString& sql) {
        try {
            preparar({sql});
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    QStringList mensagens() const {
        QStringList l;
        for (int i = 0; i < janela->LBMensagens->count(); ++i)
            l << janela->LBMensagens->item(i)->text();
        return l;
    }

    // The columns of a table, "NAME TYPE", in position order.
    QStringList colunas(const QString& tabela) {
        return linhas(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM "
                           "RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                           "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' ORDER BY "
                           "RF.RDB$FIELD_POSITION")
                .arg(tabela));
    }

    testsupport::TempFolder pasta;
    QString banco;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    QStringList enviados;
    std::vector<bool> resultados;

private:
    MotorGravado motor_;
    std::optional<Servico<ServicoSQL>::Substituto> substituto_;
};
