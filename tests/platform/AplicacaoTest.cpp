/*
 * Checks how exceptions become error boxes: first the choice of text for an exception, then the
 * protected delivery of events, and last the running application's event loop. LancaNoEvento
 * supplies the failure, throwing for one event type and counting another, while a scripted dialog
 * object records the boxes in place of showing them. The tests need the QApplication created by
 * the test program, and the last one needs it to be an Aplicacao.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "platform/Aplicacao.h"
#include "platform/DialogosRoteirizados.h"

using platform::Aplicacao;
using platform::RoteiroDeDialogos;
using platform::TipoCaixa;

namespace {

std::string s(const QString& texto) {
    return texto.toStdString();
}

// Not derived from std::exception, so there is no what() to fall back on: its text can come only
// from the registered function.
struct ErroProprio {
    QString texto;
};

// A std::exception whose what() says less than its owner wants shown.
struct ErroComDetalhe : std::runtime_error {
    ErroComDetalhe() : std::runtime_error("curto") {}
    QString detalhe = QStringLiteral("Erro ao parar o banco.\rdetalhe completo");
};

// Qt hands out a number that no other registered type has, so throwing can't be set off by an
// ordinary event or by QEvent::User.
const QEvent::Type kEventoQueLanca = static_cast<QEvent::Type>(QEvent::registerEventType());

class LancaNoEvento : public QObject {
public:
    // Other event types go on to QObject, which keeps the object's normal handling.
    bool event(QEvent* evento) override {
        if (evento->type() == kEventoQueLanca) throw std::runtime_error("Falhou no evento.");
        if (evento->type() == QEvent::User) {
            recebidos++;
            return true;
        }
        return QObject::event(evento);
    }
    int recebidos = 0;
};

// The registrations must come before the table is checked. ErroComDetalhe is also a runtime_error,
// so it proves that a registered type wins over what(), which would give "curto". A thrown int and
// a null exception_ptr both yield the general text.
TEST(Aplicacao, MensagemDaExcecao) {
    platform::registrarMensagemDe<ErroProprio>([](const ErroProprio& e) { return e.texto; });
    platform::registrarMensagemDe<ErroComDetalhe>(
        [](const ErroComDetalhe& e) { return e.detalhe; });
    const std::pair<std::exception_ptr, const char*> casos[] = {
        {std::make_exception_ptr(std::runtime_error("Não criado.")), "Não criado."},
        {std::make_exception_ptr(std::invalid_argument("valor inválido")), "valor inválido"},
        {std::make_exception_ptr(ErroProprio{QStringLiteral("próprio")}), "próprio"},
        {std::make_exception_ptr(ErroComDetalhe()), "Erro ao parar o banco.\rdetalhe completo"},
        {std::make_exception_ptr(42), "Erro desconhecido."},
        {std::exception_ptr(), "Erro desconhecido."},
    };
    for (const auto& [excecao, esperada] : casos)
        EXPECT_EQ(s(platform::mensagemDaExcecao(excecao)), esperada);
}

// A throwing delivery returns false, as for an event nobody handled, and the next event still
// reaches the same receiver.
TEST(Aplicacao, ExcecaoNaEntregaViraUmaCaixaDeErroEAEntregaSegue) {
    RoteiroDeDialogos roteiro;
    LancaNoEvento alvo;
    QEvent lanca(kEventoQueLanca);
    QEvent normal(QEvent::User);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    EXPECT_FALSE(Aplicacao::notificarProtegido(*app, &alvo, &lanca));
    EXPECT_TRUE(Aplicacao::notificarProtegido(*app, &alvo, &normal));
    EXPECT_EQ(alvo.recebidos, 1);

    ASSERT_EQ(roteiro->exibidos().size(), 1u) << s(roteiro->relatorio());
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_EQ(s(roteiro->exibidos()[0].texto), "Falhou no evento.");
    EXPECT_TRUE(roteiro->semSurpresas());
}

// A box whose own event loop meets the same failure again must not open
// another box on top of itself.
class RoteiroQueReentra : public platform::DialogosRoteirizados {
protected:
    void caixaOk(platform::Icone icone, const QString& titulo, const QString& texto) override {
        // The base class records the box first; the failure raised next then happens while that
        // box counts as open.
        DialogosRoteirizados::caixaOk(icone, titulo, texto);
        LancaNoEvento alvo;
        QEvent lanca(kEventoQueLanca);
        Aplicacao::notificarProtegido(*qApp, &alvo, &lanca);
    }
};

TEST(Aplicacao, ErroDuranteACaixaDeErroNaoAbreOutra) {
    auto roteiro = std::make_unique<RoteiroQueReentra>();
    // Ownership moves to the platform, so this pointer serves to read the record and is valid
    // until the previous dialogs are put back.
    RoteiroQueReentra* registro = roteiro.get();
    auto anterior = platform::instalarDialogos(std::move(roteiro));
    LancaNoEvento alvo;
    QEvent lanca(kEventoQueLanca);
    Aplicacao::notificarProtegido(*qApp, &alvo, &lanca);
    // Two failures, one box: the outer one is shown and the nested one, raised during it, is not.
    EXPECT_EQ(registro->exibidos().size(), 1u);
    platform::instalarDialogos(std::move(anterior));
}

// The test programs run inside an Aplicacao (tests/support/TestMain.cpp).
TEST(Aplicacao, ExcecaoNumSlotDoLacoDeEventosViraCaixaDeErro) {
    ASSERT_NE(qobject_cast<Aplicacao*>(QCoreApplication::instance()), nullptr);
    RoteiroDeDialogos roteiro;
    bool depois = false;
    // Both timers are due at once. The first slot throws out of its event, and the second must
    // still run in the same processEvents call.
    QTimer::singleShot(0, [] { throw std::runtime_error("Erro no slot."); });
    QTimer::singleShot(0, [&] { depois = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(depois) << "the event loop carries on";
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << s(roteiro->relatorio());
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_EQ(s(roteiro->exibidos()[0].texto), "Erro no slot.");
}

}  // namespace
