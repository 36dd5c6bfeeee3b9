/*
 * Joins two menu actions to the version window and the updater when a main window announces
 * itself. The static flag keeps a second call from connecting again, which would run each command
 * twice per click.
 */
#include "info/Versao.h"

#include <QAction>

#include "info/Atualizacao.h"
#include "info/Inf.h"
#include "workspace/Principal.h"

void Verso2Click(TFPrincipal& janela) {
    TFInf* inf = janela.findChild<TFInf*>(QString(), Qt::FindDirectChildrenOnly);
    // The main window owns it, so the next call finds it again.
    if (!inf) inf = new TFInf(&janela);
    inf->exec();
}

void InstalarVersao() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada,
                     [](TFPrincipal& janela) {
                         QObject::connect(janela.Versao1, &QAction::triggered, &janela,
                                          [&janela] { Verso2Click(janela); });
                         QObject::connect(janela.AtualizarVersao1, &QAction::triggered, &janela,
                                          [] { AtualizarVerso1Click(); });
                     });
}
