#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ib/Error.h"
#include "workspace/Aguarde.h"
#include "workspace/Trabalho.h"

namespace {

using namespace std::chrono_literals;

// Runs `passo` on the interface thread every 20 ms while the work runs.
struct Observador {
    QTimer timer;
    explicit Observador(std::function<void()> passo) {
        QObject::connect(&timer, &QTimer::timeout, std::move(passo));
        timer.start(20);
    }
};

// Waits on the worker for the interface thread to set `feito`, within a bound
// so that a fault ends the test instead of hanging it.
void esperar(const std::atomic<bool>& feito) {
    for (int i = 0; i < 3000 && !feito; ++i) std::this_thread::sleep_for(5ms);
}

TEST(Trabalho, RunsOffTheInterfaceThreadAndCarriesItsFailureBack) {
    const std::thread::id interface = std::this_thread::get_id();
    std::thread::id doTrabalho;
    bool emAndamentoDentro = false;
    Observador observador([&] { emAndamentoDentro = emAndamentoDentro || TrabalhoEmAndamento(); });
    std::atomic<bool> visto{false};
    Observador marca([&] {
        if (TrabalhoEmAndamento()) visto = true;
    });
    EXPECT_THROW(ExecutarTrabalho(
                     [&] {
                         doTrabalho = std::this_thread::get_id();
                         esperar(visto);
                         throw ib::Error(QStringLiteral("recusado pelo servidor"));
                     },
                     {}),
                 ib::Error);
    EXPECT_NE(doTrabalho, interface);
    EXPECT_TRUE(emAndamentoDentro);
    EXPECT_FALSE(TrabalhoEmAndamento());
    // It showed a wait window of its own, and took it away.
    EXPECT_EQ(AguardeAtual(), nullptr);
}

// The wait window shows "Cancelar" and the work's latest detail while it runs;
// afterwards it is the window it was.
TEST(Trabalho, TheWaitWindowShowsCancelarAndTheLatestDetail) {
    MostrarAguarde(true, "Vandrel", "Executando...", "");
    TFAguarde* aguarde = AguardeAtual();
    ASSERT_NE(aguarde, nullptr);
    EXPECT_FALSE(aguarde->BTCancelar->isVisible());
    std::atomic<bool> mostrado{false};
    bool botao = false;
    QString texto;
    Observador observador([&] {
        botao = aguarde->BTCancelar->isVisible();
        if (aguarde->Memo1->toPlainText() == "CAMPO_2") {
            texto = aguarde->BTCancelar->text();
            mostrado = true;
        }
    });
    ExecutarTrabalho(
        [&] {
            InformarProgresso("Montando campos...", "CAMPO_1");
            InformarProgresso("Montando campos...", "CAMPO_2");
            esperar(mostrado);
        },
        {[] {}, [] {}});
    EXPECT_TRUE(mostrado);
    EXPECT_TRUE(botao);
    EXPECT_EQ(texto, "Cancelar");
    EXPECT_EQ(AguardeAtual(), aguarde);
    EXPECT_EQ(aguarde->Label1->text(), "Montando campos...");
    EXPECT_FALSE(aguarde->BTCancelar->isVisible());
    EXPECT_EQ(aguarde->size(), QSize(281, 90));
    MostrarAguarde(false);
}

// "Cancelar" and Esc both stop the work; a cancel is sent again while the work
// has not returned, and what the work then fails with comes as the user's cancel.
TEST(Trabalho, CancelarOrEscStopsTheWork) {
    for (const bool porTecla : {false, true}) {
        SCOPED_TRACE(porTecla ? "Esc" : "Cancelar");
        QWidget outra;  // a window of the program, with the keyboard
        auto* botao = new QPushButton("Outro", &outra);
        int cliques = 0;
        QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
        outra.show();
        outra.activateWindow();
        std::atomic<int> cancelamentos{0};
        int passos = 0;
        Observador observador([&] {
            TFAguarde* aguarde = AguardeAtual();
            if (!aguarde || !aguarde->BTCancelar->isVisible()) return;
            if (++passos == 2) {
                // Input to the rest of the program waits while the work runs.
                QTest::mouseClick(botao, Qt::LeftButton);
                if (porTecla)
                    QTest::keyClick(botao, Qt::Key_Escape);
                else
                    QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
            }
        });
        EXPECT_THROW(ExecutarTrabalho(
                         [&] {
                             // Cancels that come between two calls find nothing to stop.
                             while (cancelamentos < 3) std::this_thread::sleep_for(1ms);
                             throw ib::Error(QStringLiteral("operation was cancelled"));
                         },
                         {[&] { ++cancelamentos; }, [] {}}),
                     TrabalhoCancelado);
        EXPECT_GE(cancelamentos, 3);
        EXPECT_EQ(cliques, 0);
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(cliques, 1);
    }
}

// A server that does not answer the cancel: the connection is given up, and
// the work's lost connection comes back as it is.
TEST(Trabalho, AWorkThatDoesNotStopIsGivenUpAndEndsAsALostConnection) {
    std::atomic<bool> desistiu{false};
    bool cancelou = false;
    Observador observador([&] {
        TFAguarde* aguarde = AguardeAtual();
        if (!cancelou && aguarde && aguarde->BTCancelar->isVisible()) {
            cancelou = true;
            QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
        }
    });
    try {
        ExecutarTrabalho(
            [&] {
                esperar(desistiu);
                throw ib::Error(QStringLiteral("connection lost"), -902, isc_network_error);
            },
            {[] {}, [&] { desistiu = true; }});
        ADD_FAILURE() << "the work came back as if nothing happened";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.isConnectionLost());
    }
    EXPECT_TRUE(desistiu);
}

}  // namespace
