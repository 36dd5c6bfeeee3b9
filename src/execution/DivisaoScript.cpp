/*
 * Cuts a script at each "@": "A@B@C" gives (0, 1) and (2, 1), with resto 4.
 */
#include "execution/DivisaoScript.h"

DivisaoScript DividirScript(QStringView texto) {
    DivisaoScript d;
    qsizetype inicio = 0;
    for (qsizetype arroba; (arroba = texto.indexOf(QLatin1Char('@'), inicio)) >= 0;
         inicio = arroba + 1)
        d.comandos.emplace_back(inicio, arroba - inicio);
    d.resto = inicio;
    return d;
}
