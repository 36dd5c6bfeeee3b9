/*
 * Hooks the diagram to each main window as it is created: the janelaCriada signal hands over the
 * window, whose DER1 action then opens the dialog.
 */
#include "diagram/Diagrama.h"

#include <QAction>

#include "diagram/DER.h"
#include "workspace/Principal.h"

void InstalarDiagrama() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada,
                     [](TFPrincipal& janela) {
                         QObject::connect(janela.DER1, &QAction::triggered, &janela,
                                          [&janela] { DER1Click(&janela); });
                     });
}
