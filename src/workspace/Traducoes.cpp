/*
 * Installs the first Qt translation that loads, Brazilian before plain Portuguese, and makes
 * Brazilian Portuguese the default locale. Only the first call acts, and the application object
 * must exist by then.
 */
#include "workspace/Traducoes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void CarregarTraducoes() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* nome : {"qtbase_pt_BR", "qt_pt_BR", "qtbase_pt", "qt_pt"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(QString::fromLatin1(nome), pasta)) {
            QApplication::installTranslator(t);
            break;
        }
        delete t;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
