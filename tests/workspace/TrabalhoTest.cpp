#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ib/Error.h"
#include "platform/DialogosRoteirizados.h"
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

// A window closed just before a work (its destructor frees statements the
// work may be closing) goes only once the work has ended, though the work's
// event loop runs meanwhile.
TEST(Trabalho, AWindowClosedBeforeAWorkIsDeletedOnlyAfterIt) {
    auto* janela = new QWidget;
    janela->show();
    std::atomic<bool> apagada{false};
    QObject::connect(janela, &QObject::destroyed, [&] { apagada = true; });
    QPointer<QWidget> guarda(janela);
    janela->deleteLater();
    // Posted after the deletion, so it runs after the loop has had the chance.
    std::atomic<bool> laco{false};
    QMetaObject::invokeMethod(
        qApp, [&] { laco = true; }, Qt::QueuedConnection);
    bool apagadaDurante = true;
    ExecutarTrabalho(
        [&] {
            esperar(laco);
            apagadaDurante = apagada;
        },
        {});
    EXPECT_TRUE(laco);
    EXPECT_FALSE(apagadaDurante);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarda.isNull());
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
        auto* campo = new QLineEdit(&outra);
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
                // Clicks on the rest of the program are refused while the wait
                // window shows; keys wait for the work's end.
                QTest::mouseClick(botao, Qt::LeftButton);
                QTest::keyClicks(campo, "ok");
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
        EXPECT_EQ(campo->text(), "");
        QCoreApplication::processEvents();
        EXPECT_EQ(campo->text(), "ok");
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(cliques, 1);
    }
}

// A server that does not answer the cancel: the user is asked, and once they
// agree the connection is given up; the work's lost connection comes back as
// it is. Until they agree, nothing is cut.
TEST(Trabalho, AServerThatDoesNotAnswerIsLeftOnlyWhenTheUserAgrees) {
    platform::RoteiroDeDialogos roteiro;
    roteiro->responderNao().responderSim();
    std::atomic<bool> desistiu{false};
    std::atomic<int> sondagens{0};
    bool cancelou = false;
    Observador observador([&] {
        TFAguarde* aguarde = AguardeAtual();
        if (!cancelou && aguarde && aguarde->BTCancelar->isVisible()) {
            cancelou = true;
            QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
        }
    });
    Cancelamento cancelamento([] {}, [&] { desistiu = true; });
    cancelamento.servidorResponde = [&] {
        ++sondagens;
        return false;
    };
    try {
        ExecutarTrabalho(
            [&] {
                esperar(desistiu);
                throw ib::Error(QStringLiteral("connection lost"), -902, isc_network_error);
            },
            cancelamento);
        ADD_FAILURE() << "the work came back as if nothing happened";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.isConnectionLost());
    }
    EXPECT_TRUE(desistiu);
    // Asked twice: "No" waits on, the next silence asks again.
    ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
    for (const auto& caixa : roteiro->exibidos()) {
        EXPECT_EQ(caixa.tipo, platform::TipoCaixa::Confirmacao);
        EXPECT_EQ(caixa.texto, TextoServidorNaoResponde());
    }
    EXPECT_GE(sondagens, 2);
}

// A server busy with the cancel (undoing a large statement) still answers the
// probe: the program waits for it, saying so, however long it takes; nothing
// is cut and nobody is asked.
TEST(Trabalho, AServerThatStillAnswersIsWaitedFor) {
    platform::RoteiroDeDialogos roteiro;
    std::atomic<bool> desistiu{false};
    std::atomic<int> sondagens{0};
    bool cancelou = false;
    QString mensagem;
    Observador observador([&] {
        TFAguarde* aguarde = AguardeAtual();
        if (!aguarde) return;
        if (cancelou) mensagem = aguarde->Label1->text();
        if (!cancelou && aguarde->BTCancelar->isVisible()) {
            cancelou = true;
            QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
        }
    });
    Cancelamento cancelamento([] {}, [&] { desistiu = true; });
    cancelamento.servidorResponde = [&] {
        ++sondagens;
        return true;
    };
    EXPECT_THROW(ExecutarTrabalho(
                     [&] {
                         // The undo: the call comes back once the server has asked twice.
                         while (sondagens < 2 && !desistiu) std::this_thread::sleep_for(5ms);
                         throw ib::Error(QStringLiteral("operation was cancelled"));
                     },
                     cancelamento),
                 TrabalhoCancelado);
    EXPECT_FALSE(desistiu);
    EXPECT_GE(sondagens, 2);
    EXPECT_EQ(mensagem, "Cancelando...");
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

// A short work (the clock's) shows no wait window at first: what the user
// types meanwhile waits and reaches the editor afterwards, in order, and so do
// clicks made while there was no sign of the work.
TEST(Trabalho, InputDuringAShortWorkArrivesAfterItInOrder) {
    QWidget janela;
    auto* editor = new QPlainTextEdit(&janela);
    auto* botao = new QPushButton("Outro", &janela);
    botao->move(0, 120);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    janela.show();
    editor->setFocus();
    editor->setPlainText("SELECT ");
    editor->moveCursor(QTextCursor::End);
    std::atomic<bool> digitado{false};
    bool feito = false;
    Observador observador([&] {
        if (feito || !TrabalhoEmAndamento()) return;
        feito = true;
        QTest::keyClicks(editor, "1 + 2");
        QTest::keyClick(editor, Qt::Key_Left);
        QTest::keyClicks(editor, "x");
        QTest::mouseClick(botao, Qt::LeftButton);
        // Nothing reached the editor while the work ran.
        EXPECT_EQ(editor->toPlainText(), "SELECT ");
        digitado = true;
    });
    ExecutarTrabalho([&] { esperar(digitado); }, {}, 500);
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_EQ(editor->toPlainText(), "SELECT ");
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->toPlainText(), "SELECT 1 + x2");
    EXPECT_EQ(cliques, 1);
}

// Window activation and the timers of the program's windows wait for the
// work: their handlers would reach the connection it holds. Afterwards each is
// delivered once, the activation only if the window is still the active one.
class Ativavel : public QWidget {
public:
    int ativacoes = 0;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) ++ativacoes;
        QWidget::changeEvent(e);
    }
};

TEST(Trabalho, ActivationAndWindowTimersWaitForTheWork) {
    Ativavel janela;
    QWidget outra;
    janela.show();
    outra.show();
    outra.activateWindow();
    QTRY_VERIFY(outra.isActiveWindow());
    janela.ativacoes = 0;
    QTimer relogio(&janela);  // a window's timer, as the status bar clock
    relogio.setSingleShot(true);
    int tiques = 0;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
    std::atomic<bool> visto{false};
    int ativacoesDurante = -1, tiquesDurante = -1;
    int passos = 0;
    Observador observador([&] {
        if (!TrabalhoEmAndamento()) return;
        if (++passos == 1) {
            relogio.start(5);
            QApplication::setActiveWindow(&janela);
        } else if (passos == 10) {
            ativacoesDurante = janela.ativacoes;
            tiquesDurante = tiques;
            visto = true;
        }
    });
    // No wait window (it would give the keyboard back to the window active
    // before it when it goes).
    ExecutarTrabalho([&] { esperar(visto); }, {}, 60000);
    EXPECT_EQ(ativacoesDurante, 0);
    EXPECT_EQ(tiquesDurante, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.ativacoes, 1);
    EXPECT_EQ(tiques, 1);
}

// Work asked for while another runs (from a timer of no window, a queued call)
// starts only once the first one's call has returned: one at a time.
TEST(Trabalho, WorkAskedForMeanwhileStartsWhenTheFirstHasEnded) {
    std::vector<std::string> ordem;
    std::mutex mutex;
    const auto marcar = [&](const char* o) {
        std::lock_guard lock(mutex);
        ordem.emplace_back(o);
    };
    std::atomic<bool> pedida{false};
    bool feito = false;
    Observador observador([&] {
        if (feito || !TrabalhoEmAndamento()) return;
        feito = true;
        pedida = true;
        ExecutarTrabalho([&] { marcar("segunda"); }, {});
        marcar("segunda voltou");
    });
    ExecutarTrabalho(
        [&] {
            esperar(pedida);
            std::this_thread::sleep_for(50ms);
            marcar("primeira");
        },
        {});
    marcar("primeira voltou");
    EXPECT_EQ(ordem, (std::vector<std::string>{"primeira", "segunda", "segunda voltou",
                                               "primeira voltou"}));
}

// Inside a dialog run with exec() Qt lets the mouse reach that dialog's
// windows only: the wait window shown there takes the click on "Cancelar",
// sent as the window system sends it.
TEST(Trabalho, CancelarTakesTheMouseInsideAModalDialog) {
    QDialog dialogo;
    bool cancelado = false;
    std::atomic<bool> pedido{false};
    QTimer::singleShot(0, &dialogo, [&] {
        try {
            ExecutarTrabalho(
                [&] {
                    for (int i = 0; i < 1000 && !CancelamentoPedido(); ++i)
                        std::this_thread::sleep_for(5ms);
                    if (CancelamentoPedido()) throw ib::Error(QStringLiteral("cancelled"));
                },
                {[&] { pedido = true; }});
        } catch (const TrabalhoCancelado&) {
            cancelado = true;
        }
        dialogo.accept();
    });
    bool clicou = false;
    Observador observador([&] {
        TFAguarde* aguarde = AguardeAtual();
        if (clicou || !aguarde || !aguarde->BTCancelar->isVisible()) return;
        QWindow* janela = aguarde->windowHandle();
        if (!janela || !janela->isExposed()) return;
        clicou = true;
        const QPoint centro =
            aguarde->BTCancelar->mapTo(aguarde, aguarde->BTCancelar->rect().center());
        QTest::mouseClick(janela, Qt::LeftButton, {}, centro);
    });
    dialogo.exec();
    EXPECT_TRUE(clicou);
    EXPECT_TRUE(pedido);
    EXPECT_TRUE(cancelado);
}

}  // namespace
