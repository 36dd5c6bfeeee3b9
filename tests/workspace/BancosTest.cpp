// Thousands of registered databases: the "Bancos" menu keeps to the screen and
// every entry, the last included, is reached through the chooser with the
// keyboard and with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>

#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Configuracoes.h"
#include "workspace/EscolhaBanco.h"
#include "workspace/Principal.h"
#include "workspace/Rotinas.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/splash.h"

namespace {

constexpr int kBancos = 3000;

class BancosTest : public ::testing::Test {
protected:
    struct SemArvore final : ServicoArvore {
        void MontarObjetos() override {}
    };
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        InstalarSubsistemas();
        arvore.emplace(semArvore);
        // BANCO0, the file's first, is the menu's last (the menu lists the
        // file backwards): a real database; the others are names only.
        real = testsupport::copyOfEmployee(pasta);
        std::vector<BancoRegistrado> bancos;
        for (int i = 0; i < kBancos; ++i) {
            BancoRegistrado b;
            b.banco = i == 0 ? real : QStringLiteral("servidor%1:/dados/banco_%1.fdb").arg(i);
            b.hint = QStringLiteral("SYSDBA|") + CodificarSenhaCompleta("masterkey");
            bancos.push_back(b);
        }
        GravarBancos(bancos);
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
        arvore.reset();
        platform::definirPastaPrograma(QString());
    }
    TFEscolhaBanco* abrirEscolha() {
        janela->TodosBancos1->trigger();
        QCoreApplication::processEvents();
        auto* e = janela->findChild<TFEscolhaBanco*>();
        EXPECT_NE(e, nullptr);
        if (e) {
            EXPECT_TRUE(e->isVisible());
        }
        return e;
    }

    testsupport::TempFolder pasta;
    QString real;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    SemArvore semArvore;
    std::optional<Servico<ServicoArvore>::Substituto> arvore;
};

TEST_F(BancosTest, TheMenuFitsTheScreenAndTheChooserHoldsEveryEntry) {
    const std::vector<QMenu*> entradas = janela->entradasBancos();
    ASSERT_EQ(entradas.size(), size_t(kBancos));
    int visiveis = 0;
    for (QMenu* e : entradas) visiveis += e->menuAction()->isVisible();
    EXPECT_EQ(visiveis, TFPrincipal::kBancosNoMenu);
    EXPECT_TRUE(entradas.front()->menuAction()->isVisible());
    EXPECT_EQ(janela->MenuBancos->actions().last(), janela->TodosBancos1);
    EXPECT_EQ(janela->TodosBancos1->text(), "Todos os bancos (3000)...");
    const QRect tela = janela->screen()->availableGeometry();
    const QSize menu = janela->MenuBancos->sizeHint();
    EXPECT_LE(menu.height(), tela.height());
    EXPECT_LE(menu.width(), tela.width() / 2);

    TFEscolhaBanco* e = abrirEscolha();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->LBBancos->count(), kBancos);
    for (int i = 0; i < kBancos; ++i)
        ASSERT_EQ(e->LBBancos->item(i)->text(), entradas[size_t(i)]->title());
    // A search by any part of the path, whatever the letter case.
    QTest::keyClicks(e->EDProcurar, "BANCO_2999.");
    int mostrados = 0;
    for (int i = 0; i < kBancos; ++i) mostrados += !e->LBBancos->item(i)->isHidden();
    EXPECT_EQ(mostrados, 1);
    ASSERT_NE(e->selecionada(), nullptr);
    EXPECT_EQ(e->selecionada()->title(), "servidor2999:/dados/banco_2999.fdb");
    e->reject();
    // Registering still adds at the bottom of the list; the menu stays as it was.
    janela->RegistrarBanco({"novo:/dados/novo.fdb", "SYSDBA", "x"});
    EXPECT_EQ(janela->entradasBancos().back()->title(), "novo:/dados/novo.fdb");
    EXPECT_FALSE(janela->entradasBancos().back()->menuAction()->isVisible());
    EXPECT_EQ(janela->MenuBancos->actions().last(), janela->TodosBancos1);
    // And every entry is written back at close.
    roteiro->responderSim();
    janela->close();
    EXPECT_EQ(LerBancos().size(), size_t(kBancos + 1));
}

// The last entry, reached with the keyboard alone: the chooser opens on the
// search field; Down goes into the list, End to its last line, Enter connects.
TEST_F(BancosTest, TheLastEntryConnectsWithTheKeyboard) {
    TFEscolhaBanco* e = abrirEscolha();
    ASSERT_NE(e, nullptr);
    QApplication::setActiveWindow(e);
    // Down from the search field goes into the list; End to its last entry.
    ASSERT_EQ(e->LBBancos->currentRow(), 0);
    QTest::keyClick(e->EDProcurar, Qt::Key_Down);
    EXPECT_EQ(e->LBBancos->currentRow(), 1);
    QTest::keyClick(e->EDProcurar, Qt::Key_PageDown);
    EXPECT_GT(e->LBBancos->currentRow(), 1);
    e->LBBancos->setFocus();
    QTest::keyClick(e->LBBancos, Qt::Key_End);
    ASSERT_EQ(e->LBBancos->currentRow(), kBancos - 1);
    ASSERT_EQ(e->selecionada()->title(), real);
    QTest::keyClick(e->LBBancos, Qt::Key_Return);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janela->IBBanco.databaseName, real);
    EXPECT_EQ(janela->EDBanco->text(), real);
    EXPECT_EQ(janela->painel(0), "CONECTADO");
}

// The same with the mouse: the list scrolled to its end, a double click.
TEST_F(BancosTest, TheLastEntryConnectsWithTheMouse) {
    TFEscolhaBanco* e = abrirEscolha();
    ASSERT_NE(e, nullptr);
    QListWidgetItem* ultimo = e->LBBancos->item(kBancos - 1);
    e->LBBancos->scrollToItem(ultimo);
    QCoreApplication::processEvents();
    const QPoint ponto = e->LBBancos->visualItemRect(ultimo).center();
    ASSERT_TRUE(e->LBBancos->viewport()->rect().contains(ponto));
    QTest::mouseClick(e->LBBancos->viewport(), Qt::LeftButton, {}, ponto);
    EXPECT_EQ(e->LBBancos->currentRow(), kBancos - 1);
    QTest::mouseClick(e->BTConectar, Qt::LeftButton);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janela->IBBanco.databaseName, real);
}

}  // namespace
