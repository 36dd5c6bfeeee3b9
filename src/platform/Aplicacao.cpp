#include "platform/Aplicacao.h"

#include <QIcon>
#include <QMetaObject>
#include <QThread>
#include <vector>

#include "platform/Dialogos.h"

namespace platform {

namespace {

std::vector<LeitorDeMensagem>& leitores() {
    static std::vector<LeitorDeMensagem> lista;
    return lista;
}

void mostrarErro(const QString& texto) {
    // An error while the box is open (a repaint that fails again, say) would
    // stack boxes without end; it goes to the warnings instead.
    static bool mostrando = false;
    if (mostrando) {
        qWarning("%s", qUtf8Printable(texto));
        return;
    }
    mostrando = true;
    try {
        dialogos().erro(texto);
    } catch (...) {
        qWarning("%s", qUtf8Printable(texto));
    }
    mostrando = false;
}

}  // namespace

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // Also names the per-user data folder (QStandardPaths::AppDataLocation).
    // Boxes take it for their title too. No display name is set: Qt would
    // append it to every window's own caption (" — Vandrel").
    setApplicationName(QStringLiteral("Vandrel"));
    // The desktop matches the windows to the installed entry and its icon; run
    // from a build folder the theme has no such icon and the windows keep Qt's.
    setDesktopFileName(QStringLiteral(VANDREL_ID));
    setWindowIcon(QIcon::fromTheme(QStringLiteral(VANDREL_ID)));
}

bool Aplicacao::notify(QObject* receptor, QEvent* evento) {
    return notificarProtegido(*this, receptor, evento);
}

bool Aplicacao::notificarProtegido(QApplication& aplicacao, QObject* receptor, QEvent* evento) {
    try {
        return aplicacao.QApplication::notify(receptor, evento);
    } catch (...) {
        mostrarExcecao(std::current_exception());
        return false;
    }
}

void registrarLeitorDeMensagem(LeitorDeMensagem leitor) {
    leitores().push_back(std::move(leitor));
}

QString mensagemDaExcecao(std::exception_ptr excecao) {
    if (!excecao) return QString::fromUtf16(kErroDesconhecido);
    const std::vector<LeitorDeMensagem>& lista = leitores();
    for (auto leitor = lista.rbegin(); leitor != lista.rend(); ++leitor) {
        try {
            if (std::optional<QString> mensagem = (*leitor)(excecao)) return *mensagem;
        } catch (...) {
            // A leitor that fails knows nothing of this exception.
        }
    }
    try {
        std::rethrow_exception(excecao);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf16(kErroDesconhecido);
    }
}

void mostrarExcecao(std::exception_ptr excecao) {
    const QString texto = mensagemDaExcecao(excecao);
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (aplicacao && QThread::currentThread() != aplicacao->thread()) {
        QMetaObject::invokeMethod(
            aplicacao, [texto] { mostrarErro(texto); }, Qt::QueuedConnection);
        return;
    }
    mostrarErro(texto);
}

}  // namespace platform
