// Activates a window while a work holds the main connection, as a running
// statement does, and reads what the window shows a few turns of the event
// loop later, still during the work.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ib/Query.h"
#include "workspace/Principal.h"
#include "workspace/Trabalho.h"

namespace testsupport {

inline QString LidoAoAtivarDuranteUmTrabalho(TFPrincipal& janela, QWidget* alvo,
                                             const std::function<QString()>& ler,
                                             const char* consultaDoTrabalho) {
    std::atomic<bool> visto{false};
    QString durante;
    int passos = 0;
    QTimer observador;
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (!TrabalhoEmAndamento()) return;
        if (++passos == 1) {
            QApplication::setActiveWindow(alvo);
        } else if (passos == 5) {
            durante = ler();
            visto = true;
        }
    });
    observador.start(10);
    ExecutarTrabalho(
        [&] {
            for (int i = 0; i < 3000 && !visto; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ib::Query q(&janela.IBBanco, &janela.IBTransacao);
            q.setSql(consultaDoTrabalho);
            q.open();
        },
        CancelamentoDoBanco(janela.IBBanco));
    observador.stop();
    return durante;
}

}  // namespace testsupport
