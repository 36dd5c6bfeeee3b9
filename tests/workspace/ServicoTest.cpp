// The services that subsystems offer each other, and the main window's
// lifecycle signals that any number of them may follow.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/splash.h"

namespace {

struct Eco {
    static constexpr const char* kNome = "o eco de teste";
    virtual ~Eco() = default;
    virtual QString eco(const QString& s) = 0;
};
struct EcoSimples final : Eco {
    QString prefixo;
    QString eco(const QString& s) override { return prefixo + s; }
};

TEST(Servico, MissingIsAClearErrorInstalledOnceSubstitutedForAScope) {
    EXPECT_FALSE(Servico<Eco>::instalado());
    try {
        Servico<Eco>::obter();
        ADD_FAILURE() << "no error";
    } catch (const ServicoAusente& e) {
        EXPECT_STREQ(e.what(), "Recurso não disponível nesta versão: o eco de teste.");
    }
    // Static because nothing here uninstalls it, so the object must outlive the test body. The
    // check above that nothing is installed has to come before this.
    static EcoSimples real;
    real.prefixo = "real:";
    Servico<Eco>::instalar(real);
    Servico<Eco>::instalar(real);  // the same one again changes nothing
    EXPECT_EQ(Servico<Eco>::obter().eco("x"), "real:x");
    {
        // Declared before the substitute, so it is destroyed after it and still exists for as long
        // as it stands in.
        EcoSimples duble;
        duble.prefixo = "teste:";
        Servico<Eco>::Substituto s(duble);
        EXPECT_EQ(Servico<Eco>::obter().eco("x"), "teste:x");
    }
    EXPECT_EQ(Servico<Eco>::obter().eco("x"), "real:x");
}

// An interface of its own, so the double install below does not touch the one used above.
struct Outro {
    static constexpr const char* kNome = "o outro serviço";
    virtual ~Outro() = default;
};
struct OutroA final : Outro {};

TEST(ServicoDeathTest, ASecondImplementationStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both objects have the same class, so it is the second object that stops the program, not a
    // second type. The installs happen in the child process; in the parent this service stays
    // uninstalled.
    EXPECT_DEATH(
        {
            static OutroA a;
            static OutroA b;
            Servico<Outro>::instalar(a);
            Servico<Outro>::instalar(b);
        },
        "o outro serviço instalado duas vezes");
}

TEST(Ciclo, EveryListenerHearsTheWindowAndItsConnectionInOrder) {
    InstalarSubsistemas();
    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    TFsplash::duracaoMs() = 0;
    platform::definirPastaPrograma(pasta.path());
    QStringList ouvidos;
    // The window does not exist yet, so this listens on avisos() and connects the other listeners
    // through the reference it receives.
    const auto criada = QObject::connect(
        &TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada, [&](TFPrincipal& j) {
            ouvidos << "criada";
            for (int i = 0; i < 2; ++i) {  // two listeners of one signal
                QObject::connect(&j, &TFPrincipal::conectado, [&] { ouvidos << "conectado"; });
                QObject::connect(&j, &TFPrincipal::arvoreMontada, [&] { ouvidos << "arvore"; });
            }
            QObject::connect(&j, &TFPrincipal::desconectando, [&j, &ouvidos] {
                // Records "tarde" if the connection is already closed, which makes the final list
                // differ.
                ouvidos << (j.IBBanco.connected() ? "desconectando" : "tarde");
            });
            QObject::connect(&j, &TFPrincipal::desconectado, [&] { ouvidos << "desconectado"; });
            QObject::connect(&j, &TFPrincipal::fechando, [&] { ouvidos << "fechando"; });
        });
    auto janela = std::make_unique<TFPrincipal>();
    // The constructor must already have emitted janelaCriada, since the list expects "criada". The
    // lambda refers to locals of this test, so it must not stay connected for later windows.
    QObject::disconnect(criada);
    janela->show();
    QCoreApplication::processEvents();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    // The same click that connected now disconnects, so both disconnection entries come before the
    // one from close().
    janela->SBCClick();
    janela->close();
    EXPECT_EQ(ouvidos, (QStringList{"criada", "arvore", "arvore", "conectado", "conectado",
                                    "desconectando", "desconectado", "fechando"}));
    // The window goes while the program folder is still set and the folder with its database copy
    // still exists.
    janela.reset();
    platform::definirPastaPrograma(QString());
}

}  // namespace
